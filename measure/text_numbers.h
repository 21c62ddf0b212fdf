// Numbers as people and locales write them in filter and measurement text files.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fenno {

// Which character separates the decimals in a file. Commas as decimals make '.' a thousands
// separator in that file ("8.000" is 8000 there).
enum class DecimalMark { Point, Comma };

// A whole token as a number: optional sign, digits with thousands separators of the other mark,
// one decimal mark. No exponent, no trailing text. nullopt for anything else or a non-finite value.
std::optional<double> ParseNumberToken(std::string_view token, DecimalMark mark);

// What a number token says about the file's decimal mark: Comma for "-3,00" or "0,5" (a comma
// not followed by exactly three digits, or after a lone 0), Point for "63.10", nullopt when it
// could be either ("1,000", "8.000", "12").
std::optional<DecimalMark> MarkEvidence(std::string_view token);

// Splits a line at ASCII blanks and the Unicode no-break and thin spaces.
std::vector<std::string> SplitBlanks(std::string_view line);

// Lines without their CR or LF endings; a final line without an ending is kept.
std::vector<std::string_view> SplitLines(std::string_view text);

// Lower-case ASCII copy.
std::string AsciiLower(std::string_view s);

} // namespace fenno
