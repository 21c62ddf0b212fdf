// REW "Generic" filter settings and Equalizer APO configuration text: reading and writing.
#pragma once

#include "protocol/sync_outcome.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fenno {

enum class FilterFileFormat { Rew, Apo };

// One filter read from a file, already in the device's terms: kind 1..5 (PEQ, LP, HP, LS, HS),
// centre frequency, gain and Q as the device's sections define them. Values are not yet held
// to the band rules; placement does that and says so.
struct FileFilter {
    int line = 0;     // 1-based line in the file
    std::string text; // the line as written, for notes
    int kind = 1;
    double freqHz = 1000;
    double gainDb = 0;
    double q = 1.41;
};

// Filters under one APO "Channel:" selection. The part before any Channel: line selects all
// channels, as APO does; names are kept as written (upper-cased), e.g. {"L", "R"} or {"ALL"}.
struct FilterSection {
    int line = 0; // of the Channel: line; 0 for the part before any
    std::string text;
    std::vector<std::string> channels;
    std::vector<FileFilter> filters;
};

struct FilterFile {
    FilterFileFormat format = FilterFileFormat::Rew;
    std::vector<FilterSection> sections; // at least one
    // "line N: <the line>: <what was done and why>" for every line skipped or changed.
    std::vector<TextPair> notes;
    int filterLines = 0; // filter lines seen, active or not; 0 means "not a filter file"
};

// Detects the format by content and reads every line it can. Never fails: a text without any
// filter line gives filterLines == 0, which callers report as a bad file.
FilterFile ParseFilterFile(std::string_view text);

// The note text for a line: "line N: <line>: <why>" in both languages.
TextPair LineNote(int line, std::string_view text, const TextPair& why);

// One band to write out, in the device's terms.
struct FilterBand {
    int kind = 1; // 0 OFF, 1..5; other kinds are written as comments
    double freqHz = 1000;
    double gainDb = 0;
    double q = 1.41;
};

// APO text: one "Filter N: ON PK Fc … Hz Gain … dB Q …" line per band. Shelves as LSC/HSC with
// Q; no frequency is ever written with exactly three decimals (APO reads "31.125" as 31125).
std::string WriteApo(std::span<const FilterBand> bands, std::string_view title);
// REW "Generic" filter settings text, readable by REW's import.
std::string WriteRew(std::span<const FilterBand> bands, std::string_view title);
// Biquad coefficient text at 48 kHz: "biquadN," then b0, b1, b2, a1, a2 with a1 and a2 of
// inverted sign, ten significant digits.
std::string WriteBiquads(std::span<const FilterBand> bands);

// A frequency as APO text: whole Hz when whole, else one or two decimals, never three.
std::string ApoFrequency(double hz);

} // namespace fenno
