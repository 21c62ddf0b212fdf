// Reading and writing REW and Equalizer APO filter text, with the traps files from the field
// carry.
#include "eq/biquad.h"
#include "eq/eq_block.h"
#include "eq/filter_kind.h"
#include "measure/filter_file.h"

#include <cmath>
#include <gtest/gtest.h>

namespace fenno {
namespace {

// Flattens every section's filters in order, so tests that ignore channel sections can index the
// filters directly.
std::vector<FileFilter> AllFilters(const FilterFile& f) {
    std::vector<FileFilter> out;
    for (const FilterSection& s : f.sections)
        out.insert(out.end(), s.filters.begin(), s.filters.end());
    return out;
}

// One spelling of a filter line. fault labels the trace, and kind, freq, gain and q are what the
// parser must produce from text.
struct One {
    const char* fault;
    const char* text;
    int kind;
    double freq, gain, q;
};

TEST(FilterFileRead, OneFilterLineInEveryWayTheFieldWritesIt) {
    const One cases[] = {
        {"REW's padded columns", "Filter  1: ON  PK       Fc   63.10 Hz  Gain  -8.70 dB  Q  4.000",
         kFilterPeq, 63.1, -8.7, 4.0},
        {"APO without a number", "Filter: ON PK Fc 1000 Hz Gain 3 dB Q 1.41", kFilterPeq, 1000, 3,
         1.41},
        {"tabs and lower case", "filter 3:\ton\tpeq\tfc\t250\thz\tgain\t-2.5\tdb\tq\t2", kFilterPeq,
         250, -2.5, 2},
        {"REW modal filter", "Filter 2: ON Modal Fc 41.5 Hz Gain -10.0 dB Q 12.0 T60 0.30",
         kFilterPeq, 41.5, -10, 12},
        {"thousands with a blank", "Filter 1: ON PK Fc 1 000 Hz Gain 1 dB Q 1", kFilterPeq, 1000, 1,
         1},
        {"thousands with a comma", "Filter 1: ON PK Fc 1,000.0 Hz Gain 1 dB Q 1", kFilterPeq, 1000,
         1, 1},
        {"thousands with a no-break space",
         "Filter 1: ON PK Fc 12\xC2\xA0"
         "500 Hz Gain 1 dB Q 1",
         kFilterPeq, 12500, 1, 1},
        {"units glued to numbers", "Filter: ON PK Fc 2kHz Gain -1dB Q 3", kFilterPeq, 2000, -1, 3},
        {"bandwidth in octaves", "Filter: ON PK Fc 100 Hz Gain 3 dB BW Oct 1", kFilterPeq, 100, 3,
         std::sqrt(2.0)},
        {"centre shelf with Q", "Filter: ON LSC Fc 80 Hz Gain 4 dB Q 0.9", kFilterLowShelf, 80, 4,
         0.9},
        {"high centre shelf", "Filter: ON HSC Fc 8000 Hz Gain -3 dB Q 0.6", kFilterHighShelf, 8000,
         -3, 0.6},
        {"LP is Butterworth", "Filter: ON LP Fc 120 Hz", kFilterLowPass, 120, 0, 0.70710678},
        {"HPQ keeps its Q", "Filter: ON HPQ Fc 30 Hz Q 0.5", kFilterHighPass, 30, 0, 0.5},
    };
    for (const One& c : cases) {
        // SCOPED_TRACE puts the case's label on any failure, since the assertions alone would not
        // say which spelling broke.
        SCOPED_TRACE(c.fault);
        const FilterFile f = ParseFilterFile(c.text);
        const auto filters = AllFilters(f);
        ASSERT_EQ(filters.size(), 1u);
        EXPECT_EQ(filters[0].kind, c.kind);
        EXPECT_NEAR(filters[0].freqHz, c.freq, 1e-6);
        EXPECT_NEAR(filters[0].gainDb, c.gain, 1e-6);
        EXPECT_NEAR(filters[0].q, c.q, 1e-6);
        EXPECT_EQ(filters[0].line, 1);
    }
}

// A REW export from a machine with a German locale: decimal commas, and so "8.000" is 8 kHz.
constexpr const char* kRewDecimalComma =
    "Filter Settings file\r\n"
    "\r\n"
    "Room EQ V5.20.13\r\n"
    "Dated: 01.02.2024 13:16:39\r\n"
    "\r\n"
    "Notes:\r\n"
    "\r\n"
    "Equaliser: Generic\r\n"
    "Average 1\r\n"
    "Filter  1: ON  PK       Fc   8.000 Hz  Gain  -3,00 dB  Q  4,000\r\n"
    "Filter  2: ON  None\r\n"
    "Filter  5: OFF PK       Fc   100,0 Hz  Gain  -3,00 dB  Q  2,000\r\n"
    "Filter  6: ON  PK       Fc   31,5 Hz  Gain  2,5 dB  Q  0,707\r\n";

TEST(FilterFileRead, DecimalCommaFileReadsPointsAsThousands) {
    // Comma decimals in this file make "8.000 Hz" read as 8000 and "-3,00" as -3. Of four filter
    // lines only filters 1 and 6 yield filters. The None slot adds nothing, and the OFF line is
    // dropped with a note.
    const FilterFile f = ParseFilterFile(kRewDecimalComma);
    EXPECT_EQ(f.format, FilterFileFormat::Rew);
    const auto filters = AllFilters(f);
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_DOUBLE_EQ(filters[0].freqHz, 8000);
    EXPECT_DOUBLE_EQ(filters[0].gainDb, -3);
    EXPECT_DOUBLE_EQ(filters[0].q, 4);
    EXPECT_DOUBLE_EQ(filters[1].freqHz, 31.5);
    EXPECT_DOUBLE_EQ(filters[1].q, 0.707);
    EXPECT_EQ(filters[1].line, 13);
    // The OFF line is reported; the None slot is an empty slot, not a loss.
    ASSERT_EQ(f.notes.size(), 1u);
    // The note gives the line number, quotes the whole source line, then gives the reason.
    EXPECT_EQ(f.notes[0].en, "line 12: Filter  5: OFF PK       Fc   100,0 Hz  Gain  -3,00 dB  Q "
                             " 2,000: skipped: the filter is switched off");
    // The Chinese text carries the same line number as the English.
    EXPECT_NE(f.notes[0].zh.find("第 12 行"), std::string::npos);
}

TEST(FilterFileRead, PointFileReadsEightPointZeroAsEight) {
    // With no decimal commas anywhere, the point is a decimal mark, so the same "8.000" is 8 Hz.
    const FilterFile f = ParseFilterFile("Filter 1: ON PK Fc 8.000 Hz Gain -3.00 dB Q 4.0\n");
    ASSERT_EQ(AllFilters(f).size(), 1u);
    EXPECT_DOUBLE_EQ(AllFilters(f)[0].freqHz, 8.0);
}

TEST(FilterFileRead, ApoSectionsPreampAndWhatCannotBeRepresented) {
    const char* text = "# room correction\n"
                       "Preamp: -6.5 dB\n"
                       "Filter: ON PK Fc 50 Hz Gain -4 dB Q 5\n"
                       "Channel: L R\n"
                       "Filter: ON PK Fc 100 Hz Gain -3 dB Q 2\n"
                       "Filter: ON NO Fc 60 Hz\n"
                       "Filter: ON BP Fc 60 Hz Q 2\n"
                       "Filter: ON AP Fc 60 Hz Q 2\n"
                       "Channel: LFE\n"
                       "Filter: ON LPQ Fc 80 Hz Q 0.7\n"
                       "Filter: ON PK Fc abc Hz Gain 1 dB Q 1\n"
                       "Filter: ON PK Gain 1 dB Q 1\n"
                       "GraphicEQ: 25 0; 40 1\n";
    const FilterFile f = ParseFilterFile(text);
    EXPECT_EQ(f.format, FilterFileFormat::Apo);
    ASSERT_EQ(f.sections.size(), 3u);
    EXPECT_EQ(f.sections[0].filters.size(), 1u);
    EXPECT_EQ(f.sections[1].channels, (std::vector<std::string>{"L", "R"}));
    EXPECT_EQ(f.sections[1].filters.size(), 1u);
    EXPECT_EQ(f.sections[1].line, 4);
    EXPECT_EQ(f.sections[2].channels, (std::vector<std::string>{"LFE"}));
    ASSERT_EQ(f.sections[2].filters.size(), 1u);
    EXPECT_EQ(f.sections[2].filters[0].kind, kFilterLowPass);
    // Seven lines are skipped, each with a note carrying its line number: the preamp, the notch,
    // band pass and all pass filters, an unreadable value, a missing Fc, and the GraphicEQ line.
    // starts_with is used because more text may follow the reason.
    const char* expected[] = {
        "line 2: Preamp: -6.5 dB: skipped: the EQ has no preamp",
        "line 6: Filter: ON NO Fc 60 Hz: skipped: the device has no NO filter",
        "line 7: Filter: ON BP Fc 60 Hz Q 2: skipped: the device has no BP filter",
        "line 8: Filter: ON AP Fc 60 Hz Q 2: skipped: the device has no AP filter",
        "line 11: Filter: ON PK Fc abc Hz Gain 1 dB Q 1: skipped: a value could not be read",
        "line 12: Filter: ON PK Gain 1 dB Q 1: skipped: no frequency given",
        "line 13: GraphicEQ: 25 0; 40 1: skipped: not a filter command",
    };
    ASSERT_EQ(f.notes.size(), std::size(expected));
    for (size_t i = 0; i < f.notes.size(); ++i)
        EXPECT_TRUE(f.notes[i].en.starts_with(expected[i])) << f.notes[i].en;
}

TEST(FilterFileRead, CornerShelvesBecomeCentreShelvesAsApoDefinesThem) {
    // 12 dB/oct and 6 dB gain: the transition spans half an octave; the middle sits a quarter
    // octave inside the corner.
    const struct {
        const char* text;
        int kind;
        double freq, q;
    } cases[] = {
        {"Filter: ON LS Fc 200 Hz Gain 6 dB", kFilterLowShelf, 200 / std::pow(2.0, 0.25),
         0.70710678},
        {"Filter: ON HS Fc 2000 Hz Gain -6 dB", kFilterHighShelf, 2000 * std::pow(2.0, 0.25),
         0.70710678},
        {"Filter: ON LS 6dB Fc 200 Hz Gain 6 dB", kFilterLowShelf, 200 / std::pow(2.0, 0.5), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const FilterFile f = ParseFilterFile(c.text);
        const auto filters = AllFilters(f);
        ASSERT_EQ(filters.size(), 1u);
        EXPECT_EQ(filters[0].kind, c.kind);
        EXPECT_NEAR(filters[0].freqHz, c.freq, 1e-6);
        // A q of 0 in the table means this case does not check Q.
        if (c.q > 0) {
            EXPECT_NEAR(filters[0].q, c.q, 1e-6);
        }
        // Every conversion leaves exactly one note naming the centre-frequency shelf.
        ASSERT_EQ(f.notes.size(), 1u); // the conversion is reported
        EXPECT_NE(f.notes[0].en.find("centre-frequency shelf"), std::string::npos);
    }
    // A gentler slope gives a lower Q than 12 dB/oct at the same gain.
    const auto six = AllFilters(ParseFilterFile("Filter: ON LS 6dB Fc 200 Hz Gain 6 dB"));
    EXPECT_LT(six[0].q, 0.70710678);
}

TEST(FilterFileRead, TextWithoutFiltersIsNotAFilterFile) {
    // None of these texts has a filter line: empty text, prose, measurement rows, a lone UTF-8
    // byte-order mark and the bare word Filter all count zero filter lines.
    for (const char* text : {"", "hello\n", "* freq spl\n20 80\n", "\xEF\xBB\xBF", "Filter"}) {
        EXPECT_EQ(ParseFilterFile(text).filterLines, 0) << text;
    }
}

TEST(FilterFileWrite, ApoNeverWritesThreeDecimalsOnAFrequency) {
    // 31.125 may be written with fewer decimals, as long as it reads back within 0.006. Whole
    // values drop the point, 63.1 keeps two decimals, and 999.999 rounds up to "1000".
    EXPECT_NEAR(std::stod(ApoFrequency(31.125)), 31.125, 0.006);
    EXPECT_EQ(ApoFrequency(1000), "1000");
    EXPECT_EQ(ApoFrequency(63.1), "63.10");
    EXPECT_EQ(ApoFrequency(999.999), "1000");
    // Sweeps about 565 frequencies from 20 Hz upward. Any text with a point must not have exactly
    // three digits after it.
    for (double f = 20.0; f < 20000.0; f *= 1.0123) {
        const std::string s = ApoFrequency(f);
        const size_t dot = s.find('.');
        if (dot != std::string::npos) {
            EXPECT_NE(s.size() - dot - 1, 3u) << s;
        }
    }
}

TEST(FilterFileWrite, ApoAndRewTextReadBackToTheSameBands) {
    const std::vector<FilterBand> bands{
        {kFilterPeq, 63, -8.7, 4.0},       {kFilterLowShelf, 80, 3.5, 0.7},
        {kFilterHighShelf, 9000, -2, 0.6}, {kFilterLowPass, 150, 0, 0.707},
        {kFilterHighPass, 25, 0, 1.2},     {kFilterPeq, 1000.5, 0, 1.41},
    };
    // Each writer's text must parse back with no notes, giving the same kinds and values to within
    // 1e-9. This includes a 1000.5 Hz frequency and zero-gain bands.
    for (const std::string& text : {WriteApo(bands, "CH1 EQ"), WriteRew(bands, "CH1 EQ")}) {
        SCOPED_TRACE(text);
        const FilterFile f = ParseFilterFile(text);
        EXPECT_TRUE(f.notes.empty());
        const auto back = AllFilters(f);
        ASSERT_EQ(back.size(), bands.size());
        for (size_t i = 0; i < bands.size(); ++i) {
            EXPECT_EQ(back[i].kind, bands[i].kind);
            EXPECT_NEAR(back[i].freqHz, bands[i].freqHz, 1e-9);
            EXPECT_NEAR(back[i].gainDb, bands[i].gainDb, 1e-9);
            EXPECT_NEAR(back[i].q, bands[i].q, 1e-9);
        }
    }
    // Each writer's output must also be recognised as that writer's format.
    EXPECT_EQ(ParseFilterFile(WriteApo(bands, "x")).format, FilterFileFormat::Apo);
    EXPECT_EQ(ParseFilterFile(WriteRew(bands, "x")).format, FilterFileFormat::Rew);
}

TEST(FilterFileWrite, BiquadTextHasTenDigitsAndInvertedFeedback) {
    const std::vector<FilterBand> bands{{kFilterPeq, 1000, 6, 1.41}, {kFilterHighPass, 80, 0, 0.7}};
    const std::string text = WriteBiquads(bands);
    // The expected prefix uses the coefficients the filter maths gives at kSampleRate. It prints
    // them with ten significant digits and negates a1 and a2, and it stops at the second section's
    // header.
    const BiquadCoeffs c = ComputeBiquad(kFilterPeq, 1000, 6, 1.41, 0, kSampleRate);
    char expected[256];
    std::snprintf(expected, sizeof expected,
                  "biquad1,\nb0=%.10g,\nb1=%.10g,\nb2=%.10g,\na1=%.10g,\na2=%.10g,\nbiquad2,\n",
                  c.b0, c.b1, c.b2, -c.a1, -c.a2);
    EXPECT_TRUE(text.starts_with(expected)) << text;
    // The last section ends in a bare newline, with no comma before it.
    EXPECT_TRUE(text.ends_with("\n") && !text.ends_with(",\n"))
        << "the last section ends without a comma";
    // The 1000 Hz peak's negated a1 must come out positive.
    EXPECT_GT(-c.a1, 0) << "the feedback of a low section is written positive";
}

} // namespace
} // namespace fenno
