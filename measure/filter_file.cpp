/*
 * Reads equaliser filter text files, in the APO command style ("Preamp:", "Channel:", "Filter:")
 * or REW's numbered "Filter 1:" style, into sections of device filters. Every line it skips or
 * changes gets a note in Chinese and English. It can also write band lists back out as APO text,
 * REW text or biquad coefficient lists. The Parser first scans all lines to find the format and
 * the decimal mark, then reads each line in order. Filters are added to the last section, which is
 * the initial "ALL" section until a Channel line opens a new one. The writers share ApoType and
 * FilterBody, so APO and REW output spell a filter the same way.
 */
#include "measure/filter_file.h"

#include "eq/biquad.h"
#include "eq/eq_block.h"
#include "eq/filter_kind.h"
#include "measure/text_numbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>

namespace fenno {
namespace {

// Equal to 1/sqrt(2). It is the Q for LP/HP lines, and for LSC/HSC lines that give neither Q nor
// slope.
constexpr double kButterworthQ = 0.7071067811865476;
// A 12 dB/oct slope is S = 1, which ShelfQFromSlope turns into Q = 1/sqrt(2) at any gain.
constexpr double kDefaultShelfSlopeDb = 12.0; // an LS or HS without a slope

// The format may use up to three doubles. snprintf cuts the output to 127 characters.
std::string Format(const char* fmt, double a, double b = 0, double c = 0) {
    std::array<char, 128> buf{};
    std::snprintf(buf.data(), buf.size(), fmt, a, b, c);
    return buf.data();
}

// Only spaces and tabs are removed; any other character at either end stays.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// An empty string is false here, so a bare "filter" command has to be accepted separately by
// IsFilterCommand.
bool AllDigits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// APO commands that are no filter: reported when skipped, unlike REW's header lines.
constexpr std::array<std::string_view, 15> kOtherApoCommands{
    "include", "device", "graphiceq", "copy", "delay",     "convolution",        "stage", "if",
    "elseif",  "else",   "endif",     "eval", "vstplugin", "loudnesscorrection", "iir"};

// Text before the first ':' when it names a command, lower-cased and without blanks.
std::string CommandOf(std::string_view line) {
    // A line without a colon gives an empty command, so ReadLine ignores it without a note. Blanks
    // are dropped, so REW's "Filter 1:" becomes "filter1".
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return {};
    std::string name;
    for (char c : line.substr(0, colon))
        if (c != ' ' && c != '\t') name += c;
    return AsciiLower(name);
}

// "filter", "filter12": a filter line's command, numbered or not.
bool IsFilterCommand(const std::string& cmd) {
    // "filter12" is accepted because its suffix is all digits; "filters" is rejected.
    return cmd.starts_with("filter") && (cmd.size() == 6 || AllDigits(cmd.substr(6)));
}

// Tokens of a filter line after its command, with units split off numbers ("100Hz") and
// thousands written with blanks joined again ("1 000" → "1000").
std::vector<std::string> ValueTokens(std::string_view rest) {
    // "khz" is tried before "hz", so "2kHz" splits into "2" and "kHz" and keeps the scale in the
    // unit. A split happens only after a digit, '.' or ','. A lone "dB" is no longer than its unit
    // and stays whole.
    std::vector<std::string> raw = SplitBlanks(rest);
    std::vector<std::string> split;
    for (std::string& t : raw) {
        const std::string low = AsciiLower(t);
        for (std::string_view unit : {"khz", "hz", "db"}) {
            if (low.size() > unit.size() && low.ends_with(unit)) {
                const char before = low[low.size() - unit.size() - 1];
                if ((before >= '0' && before <= '9') || before == '.' || before == ',') {
                    split.push_back(t.substr(0, t.size() - unit.size()));
                    t = t.substr(t.size() - unit.size());
                    break;
                }
            }
        }
        split.push_back(t);
    }
    std::vector<std::string> out;
    for (size_t i = 0; i < split.size(); ++i) {
        std::string t = split[i];
        std::string_view digits = t;
        if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) digits.remove_prefix(1);
        // A token of up to three digits, optionally signed, absorbs following tokens that start
        // with exactly three digits. For example "12 345 678" becomes "12345678", and "1 000,5"
        // becomes "1000,5".
        if (AllDigits(digits) && digits.size() <= 3) {
            while (i + 1 < split.size()) {
                const std::string& next = split[i + 1];
                const std::string_view group = std::string_view(next).substr(0, 3);
                const bool threeDigits = AllDigits(group) && group.size() == 3 &&
                                         (next.size() == 3 || next[3] == '.' || next[3] == ',');
                if (!threeDigits) break;
                t += next;
                ++i;
                // A group longer than three characters carries a decimal part, so no further group
                // can belong to this number.
                if (next.size() > 3) break; // a decimal part ends the number
            }
        }
        out.push_back(t);
    }
    return out;
}

struct LineText {
    int line;
    std::string text;
};

TextPair Why(std::string zh, std::string en) {
    return {std::move(zh), std::move(en)};
}

// Q of the device's shelf for a shelf slope S (12 dB/oct is S = 1) at a gain.
double ShelfQFromSlope(double gainDb, double slopeDb) {
    // The formula is Q = 1/sqrt((A + 1/A)(1/S - 1) + 2) with A = 10^(gain/40). For 6 dB at 6
    // dB/oct, S = 0.5, A + 1/A ≈ 2.1205, the radicand ≈ 4.1205 and Q ≈ 0.493.
    const double a = std::pow(10.0, gainDb / 40.0);
    // The floor of 1e-3 keeps 1/S finite for a zero or negative slope.
    double s = std::max(slopeDb / 12.0, 1e-3);
    // Slopes steeper than the gain allows would need an imaginary Q: use the steepest one.
    const double limit = 1.0 / (1.0 - 2.0 / (a + 1.0 / a));
    // At 0 dB gain A + 1/A = 2, so the limit is infinite and no clamp applies. At the clamped
    // slope the radicand comes to about zero, and the guard below returns 2.0.
    if (std::isfinite(limit) && limit > 0 && s > limit) s = limit;
    const double radicand = (a + 1.0 / a) * (1.0 / s - 1.0) + 2.0;
    if (!(radicand > 1e-12)) return 2.0;
    return 1.0 / std::sqrt(radicand);
}

class Parser {
  public:
    // The lines are views into the given text, so the text must outlive the parser. Run moves the
    // result out, so it is meant to be called once.
    explicit Parser(std::string_view text) : m_lines(SplitLines(text)) {}

    FilterFile Run() {
        // Both scans read every line before any value is parsed, because each number on every line
        // is read with the decimal mark found here.
        DetectFormat();
        DetectDecimalMark();
        m_file.sections.push_back(FilterSection{0, {}, {"ALL"}, {}});
        for (size_t i = 0; i < m_lines.size(); ++i)
            ReadLine(int(i) + 1, m_lines[i]);
        return std::move(m_file);
    }

  private:
    void DetectFormat() {
        // Only the unnumbered "filter" command, preamp, channel or a listed APO command selects
        // APO. REW's "filter1" lines leave the format as REW.
        m_file.format = FilterFileFormat::Rew;
        for (std::string_view l : m_lines) {
            const std::string cmd = CommandOf(Trim(l));
            if (cmd == "preamp" || cmd == "channel" || cmd == "filter" ||
                std::find(kOtherApoCommands.begin(), kOtherApoCommands.end(), cmd) !=
                    kOtherApoCommands.end()) {
                m_file.format = FilterFileFormat::Apo;
                return;
            }
        }
    }

    // A file written with decimal commas shows it in some number ("-3,00", "0,707"); then
    // its points are thousands separators. Only value lines count: headers hold dates.
    void DetectDecimalMark() {
        bool comma = false, point = false;
        for (std::string_view l : m_lines) {
            l = Trim(l);
            const std::string cmd = CommandOf(l);
            if (!IsFilterCommand(cmd) && cmd != "preamp") continue;
            for (const std::string& t : SplitBlanks(l.substr(l.find(':') + 1))) {
                const auto e = MarkEvidence(t);
                if (e == DecimalMark::Comma) comma = true;
                if (e == DecimalMark::Point) point = true;
            }
        }
        // The comma is chosen only when some token shows it and none shows a point; mixed or
        // absent evidence means a point.
        m_mark = comma && !point ? DecimalMark::Comma : DecimalMark::Point;
    }

    void Note(int line, std::string_view text, const TextPair& why) {
        m_file.notes.push_back(LineNote(line, text, why));
    }

    void ReadLine(int number, std::string_view raw) {
        const std::string_view line = Trim(raw);
        // Lines starting with '#' or ';' are comments and get no note.
        if (line.empty() || line[0] == '#' || line[0] == ';') return;
        const std::string cmd = CommandOf(line);
        const std::string_view rest = line.find(':') == std::string_view::npos
                                          ? std::string_view{}
                                          : line.substr(line.find(':') + 1);
        if (IsFilterCommand(cmd)) {
            ReadFilter(number, line, rest);
        } else if (cmd == "preamp") {
            ReadPreamp(number, line, rest);
        } else if (cmd == "channel") {
            FilterSection s;
            s.line = number;
            s.text = std::string(line);
            for (const std::string& t : SplitBlanks(rest)) {
                std::string up = t;
                for (char& c : up)
                    c = char(std::toupper(static_cast<unsigned char>(c)));
                // Channel names are upper-cased. A Channel line with no names applies to ALL.
                s.channels.push_back(up);
            }
            if (s.channels.empty()) s.channels.push_back("ALL");
            m_file.sections.push_back(std::move(s));
        } else if (std::find(kOtherApoCommands.begin(), kOtherApoCommands.end(), cmd) !=
                   kOtherApoCommands.end()) {
            // Commands that are not listed, such as REW's "Notes:", are ignored silently.
            Note(number, line, Why("已跳过：不是滤波器命令", "skipped: not a filter command"));
        }
    }

    void ReadPreamp(int number, std::string_view line, std::string_view rest) {
        const std::vector<std::string> t = ValueTokens(rest);
        const std::optional<double> db = t.empty() ? std::nullopt : ParseNumberToken(t[0], m_mark);
        if (!db) {
            Note(number, line, Why("已跳过：无法读取数值", "skipped: the value could not be read"));
        } else if (*db != 0.0) {
            Note(number, line,
                 Why("已跳过：均衡没有前级增益，请改调通道音量",
                     "skipped: the EQ has no preamp; set the channel's level instead"));
        }
    }

    std::optional<double> Number(const std::vector<std::string>& t, size_t& i) {
        // The index moves only when a token was there to read.
        if (i >= t.size()) return std::nullopt;
        return ParseNumberToken(t[i++], m_mark);
    }

    void ReadFilter(int number, std::string_view line, std::string_view rest) {
        // Every filter line is counted, including empty slots, "None" slots and lines later
        // skipped.
        ++m_file.filterLines;
        const std::vector<std::string> t = ValueTokens(rest);
        size_t i = 0;
        bool on = true;
        // The ON/OFF word is optional; without it the filter counts as on.
        if (i < t.size()) {
            const std::string s = AsciiLower(t[i]);
            if (s == "on" || s == "off") {
                on = s == "on";
                ++i;
            }
        }
        if (i >= t.size()) return; // an empty slot
        std::string type = AsciiLower(t[i++]);
        // REW writes unused slots as "OFF None", which are dropped without a note. A real type
        // switched off is reported below.
        if (type == "none") return;
        if (!on) {
            Note(number, line,
                 Why("已跳过：滤波器处于关闭状态", "skipped: the filter is switched off"));
            return;
        }
        // A slope after the type: "LS 6dB", "LSC 12 dB", "HS 6 dB".
        std::optional<double> slope;
        // A slope is recognised only as a number directly followed by "dB" after the type, as in
        // "LS 6dB Fc …", once ValueTokens has split the unit off.
        if (i < t.size() && AsciiLower(t[i]) != "fc") {
            size_t j = i;
            const auto v = ParseNumberToken(t[j], m_mark);
            if (v && j + 1 < t.size() && AsciiLower(t[j + 1]) == "db") {
                slope = *v;
                i = j + 2;
            }
        }
        std::optional<double> fc, gain, q, bw;
        bool bad = false;
        // Keys are matched one token at a time, and unknown tokens are stepped over. A key whose
        // number is missing or unreadable marks the whole line as bad.
        while (i < t.size()) {
            const std::string key = AsciiLower(t[i++]);
            if (key == "fc") {
                fc = Number(t, i);
                if (!fc) bad = true;
                if (i < t.size() && AsciiLower(t[i]) == "khz") {
                    // For example "Fc 1.5 kHz" gives 1500 Hz.
                    if (fc) *fc *= 1000.0;
                    ++i;
                } else if (i < t.size() && AsciiLower(t[i]) == "hz") {
                    ++i;
                }
            } else if (key == "gain") {
                gain = Number(t, i);
                if (!gain) bad = true;
                if (i < t.size() && AsciiLower(t[i]) == "db") ++i;
            } else if (key == "q") {
                q = Number(t, i);
                if (!q) bad = true;
            } else if (key == "bw") {
                // Both "BW 1" and "BW Oct 1" are read.
                if (i < t.size() && AsciiLower(t[i]) == "oct") ++i;
                bw = Number(t, i);
                if (!bw) bad = true;
            }
            // Anything else (REW's "T60", units, words) carries nothing the device can use.
        }
        if (bad) {
            Note(number, line, Why("已跳过：无法读取数值", "skipped: a value could not be read"));
            return;
        }
        Build(number, line, type, slope, fc, gain, q, bw);
    }

    void Build(int number, std::string_view line, const std::string& type,
               std::optional<double> slope, std::optional<double> fc, std::optional<double> gain,
               std::optional<double> q, std::optional<double> bw) {
        FileFilter f;
        f.line = number;
        f.text = std::string(line);
        const auto missing = [&](const char* zh, const char* en) {
            Note(number, line,
                 Why(std::string("已跳过：缺少") + zh, std::string("skipped: no ") + en));
        };
        // The !(x > 0) form also rejects NaN.
        if (!fc || !(*fc > 0)) return missing("频率", "frequency given");
        f.freqHz = *fc;
        if (bw && !q) {
            if (!(*bw > 0)) return missing("带宽", "usable bandwidth given");
            // An explicit Q wins over BW. For BW = 1 octave, p = 2 and Q = sqrt(2)/1 ≈ 1.414.
            const double p = std::pow(2.0, *bw);
            q = std::sqrt(p) / (p - 1.0);
        }
        if (type == "pk" || type == "peq" || type == "modal") {
            if (!gain) return missing("增益", "gain given");
            if (!q) return missing("Q值", "Q given");
            f.kind = kFilterPeq;
            f.gainDb = *gain;
            f.q = *q;
        } else if (type == "lp" || type == "hp" || type == "lpq" || type == "hpq") {
            f.kind = type[0] == 'l' ? kFilterLowPass : kFilterHighPass;
            f.gainDb = 0;
            // Only the three-letter LPQ/HPQ use a given Q. Plain LP/HP always get the Butterworth
            // Q.
            f.q = (type.size() == 3 && q) ? *q : kButterworthQ;
        } else if (type == "lsc" || type == "hsc") {
            if (!gain) return missing("增益", "gain given");
            f.kind = type[0] == 'l' ? kFilterLowShelf : kFilterHighShelf;
            f.gainDb = *gain;
            // An explicit Q comes first, then a slope, then the Butterworth Q.
            f.q = q ? *q : (slope ? ShelfQFromSlope(*gain, *slope) : kButterworthQ);
        } else if (type == "ls" || type == "hs") {
            if (!gain) return missing("增益", "gain given");
            const bool low = type[0] == 'l';
            const double s = slope.value_or(kDefaultShelfSlopeDb);
            if (!(s > 0)) return missing("斜率", "usable slope given");
            f.kind = low ? kFilterLowShelf : kFilterHighShelf;
            f.gainDb = *gain;
            f.q = ShelfQFromSlope(*gain, s);
            // The corner sits where the shelf's asymptotes meet 0 dB; the device's shelf is
            // set by its middle, half the transition of |gain|/slope octaves away.
            const double octaves = std::fabs(*gain) / (2.0 * s);
            // For 6 dB at 12 dB/oct the offset is 0.25 octave. A corner at 100 Hz then becomes
            // about 84.1 Hz for a low shelf and 118.9 Hz for a high shelf. This replaces the
            // frequency set before.
            f.freqHz = low ? *fc / std::pow(2.0, octaves) : *fc * std::pow(2.0, octaves);
            Note(number, line,
                 Why(Format("已转换：转角频率架式滤波器（%.0f dB/oct）改为中心频率 %.1f Hz、Q %.3f",
                            s, f.freqHz, f.q),
                     Format("changed: the corner-frequency shelf (%.0f dB/oct) became a "
                            "centre-frequency shelf at %.1f Hz, Q %.3f",
                            s, f.freqHz, f.q)));
        } else if (type == "lp1" || type == "hp1") {
            Note(number, line,
                 Why("已跳过：一阶滤波器只能用于分频组",
                     "skipped: a first-order pass filter fits only the crossover group"));
            return;
        } else {
            std::string name = type;
            for (char& c : name)
                c = char(std::toupper(static_cast<unsigned char>(c)));
            Note(number, line,
                 Why("已跳过：设备没有此类滤波器（" + name + "）",
                     "skipped: the device has no " + name + " filter"));
            return;
        }
        // The filter goes into the section opened by the latest Channel line, or into the initial
        // "ALL" section.
        m_file.sections.back().filters.push_back(std::move(f));
    }

    std::vector<std::string_view> m_lines;
    DecimalMark m_mark = DecimalMark::Point;
    FilterFile m_file;
};

// Ten significant digits, as the field's biquad import reads them.
std::string Sig10(double v) {
    // -0.0 compares equal to 0.0, so the assignment turns it into +0.
    if (v == 0.0) v = 0.0; // no "-0"
    return Format("%.10g", v);
}

const char* ApoType(int kind) {
    switch (kind) {
    case kFilterPeq:
        return "PK";
    case kFilterLowPass:
        return "LPQ";
    case kFilterHighPass:
        return "HPQ";
    case kFilterLowShelf:
        return "LSC";
    case kFilterHighShelf:
        return "HSC";
    default:
        // Callers check for nullptr before use, so such bands are omitted from APO output and
        // written as "OFF None" in REW output.
        return nullptr;
    }
}

std::string FilterBody(const FilterBand& b) {
    std::string s = std::string(ApoType(b.kind)) + " Fc " + ApoFrequency(b.freqHz) + " Hz";
    // Gain is written only for kinds that carry it, so pass filters show just Fc and Q.
    if (KindCarriesGain(b.kind)) s += Format(" Gain %.1f dB", b.gainDb);
    s += Format(" Q %.3f", b.q);
    return s;
}

} // namespace

TextPair LineNote(int line, std::string_view text, const TextPair& why) {
    const std::string head = "line " + std::to_string(line) + ": " + std::string(text) + ": ";
    return {"第 " + std::to_string(line) + " 行：" + std::string(text) + "：" + why.zh,
            head + why.en};
}

FilterFile ParseFilterFile(std::string_view text) {
    // A UTF-8 byte order mark is no part of the first line.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    return Parser(text).Run();
}

std::string ApoFrequency(double hz) {
    // A non-finite frequency is written as 0.
    if (!std::isfinite(hz)) hz = 0;
    const double whole = std::round(hz);
    // Values within 0.005 of a whole number print as an integer: 99.996 gives "100".
    if (std::fabs(hz - whole) < 0.005) return Format("%.0f", whole);
    // Two decimals at most; "31.10" stays two decimals, which APO reads as 31.1.
    return Format("%.2f", hz);
}

std::string WriteApo(std::span<const FilterBand> bands, std::string_view title) {
    // Lines end in CRLF. Only kinds with an APO type are written.
    std::string out = "# " + std::string(title) + "\r\n";
    for (const FilterBand& b : bands)
        if (ApoType(b.kind)) out += "Filter: ON " + FilterBody(b) + "\r\n";
    return out;
}

std::string WriteRew(std::span<const FilterBand> bands, std::string_view title) {
    std::string out = "Filter Settings file\r\n\r\nNotes: " + std::string(title) +
                      "\r\n\r\nEqualiser: Generic\r\n";
    // Every band takes a slot number, including those written as OFF, so slot n is always the n-th
    // band.
    int n = 0;
    for (const FilterBand& b : bands) {
        ++n;
        out += "Filter " + std::to_string(n) + ": ";
        out += ApoType(b.kind) ? "ON " + FilterBody(b) : std::string("OFF None");
        out += "\r\n";
    }
    return out;
}

std::string WriteBiquads(std::span<const FilterBand> bands) {
    std::string out;
    int n = 0;
    for (const FilterBand& b : bands) {
        const BiquadCoeffs c = ComputeBiquad(b.kind, b.freqHz, b.gainDb, b.q, 0.0, kSampleRate);
        ++n;
        out += "biquad" + std::to_string(n) + ",\n";
        out += "b0=" + Sig10(c.b0) + ",\n";
        out += "b1=" + Sig10(c.b1) + ",\n";
        out += "b2=" + Sig10(c.b2) + ",\n";
        // a1 and a2 are written with their signs flipped. Every entry but the last ends with a
        // comma.
        out += "a1=" + Sig10(-c.a1) + ",\n";
        out += "a2=" + Sig10(-c.a2) + (n == int(bands.size()) ? "\n" : ",\n");
    }
    return out;
}

} // namespace fenno
