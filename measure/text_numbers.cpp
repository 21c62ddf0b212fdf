/*
 * Reads numbers and tokens out of text files. SplitLines cuts text into lines and SplitBlanks cuts
 * a line into tokens. MarkEvidence looks at one token for a hint about the file's decimal mark,
 * and ParseNumberToken checks a token's shape against a chosen mark before handing a normalised
 * copy to std::from_chars. A caller that does not know the mark can gather it with MarkEvidence
 * over a file's tokens and then pass it to ParseNumberToken. Nothing is shared between calls:
 * every function works on its arguments alone.
 */
#include "measure/text_numbers.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>

namespace fenno {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// UTF-8 spaces people paste into numbers and between columns: no-break, narrow no-break, thin.
constexpr std::array<std::string_view, 3> kWideBlanks{"\xC2\xA0", "\xE2\x80\xAF", "\xE2\x80\x89"};

// Returns how many bytes the blank at `at` spans: 1 for an ASCII blank, the sequence's length for
// a wide blank, 0 when no blank starts there. `at` must be inside s. substr stops at the end of s,
// so a cut-off wide blank at the end never matches.
size_t BlankLength(std::string_view s, size_t at) {
    const char c = s[at];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f') return 1;
    for (std::string_view w : kWideBlanks)
        if (s.substr(at, w.size()) == w) return w.size();
    return 0;
}

} // namespace

std::optional<double> ParseNumberToken(std::string_view token, DecimalMark mark) {
    const char decimal = mark == DecimalMark::Comma ? ',' : '.';
    const char group = mark == DecimalMark::Comma ? '.' : ',';
    // clean is the token rewritten for from_chars: sign kept, group marks dropped, decimal mark
    // turned into '.'. With Comma, "-1.234,5" becomes "-1234.5".
    std::string clean;
    size_t i = 0;
    if (i < token.size() && (token[i] == '-' || token[i] == '+')) clean += token[i++];
    // Integer part: digits, groups of exactly three after a separator.
    size_t digitsInGroup = 0;
    bool sawGroup = false, sawDigit = false;
    for (; i < token.size(); ++i) {
        const char c = token[i];
        if (IsDigit(c)) {
            clean += c;
            ++digitsInGroup;
            sawDigit = true;
        } else if (c == group || c == '\'') {
            // A separator (the group mark or an apostrophe) needs digits before it. The first
            // group may have 1..3 digits and every later group exactly 3, so "1234,567" is refused
            // here with Point.
            if (digitsInGroup == 0 || (sawGroup && digitsInGroup != 3) ||
                (!sawGroup && digitsInGroup > 3))
                return std::nullopt;
            sawGroup = true;
            digitsInGroup = 0;
        } else {
            // Anything else ends the integer part. Only the decimal mark may follow; the
            // end-of-token check refuses the rest.
            break;
        }
    }
    // The last group must also be complete, so "1,23" is refused rather than read as 123.
    if (sawGroup && digitsInGroup != 3) return std::nullopt;
    if (i < token.size() && token[i] == decimal) {
        clean += '.';
        ++i;
        // The fraction takes plain digits only. A group mark or a second decimal mark there is
        // left unread and fails the end check.
        for (; i < token.size() && IsDigit(token[i]); ++i) {
            clean += token[i];
            sawDigit = true;
        }
    }
    // The whole token must be used and must hold at least one digit, so "-", "." and "1e3" all
    // give nullopt.
    if (i != token.size() || !sawDigit) return std::nullopt;
    double v = 0;
    const char* first = clean.data();
    // from_chars does not accept a leading '+', so it is stepped over; a '-' stays for from_chars
    // to read.
    if (*first == '+') ++first;
    const auto [end, ec] = std::from_chars(first, clean.data() + clean.size(), v);
    // from_chars must read to the end of clean. An out-of-range result comes back as an error
    // code, and a non-finite value is refused as well.
    if (ec != std::errc() || end != clean.data() + clean.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<DecimalMark> MarkEvidence(std::string_view token) {
    if (!token.empty() && (token[0] == '-' || token[0] == '+')) token.remove_prefix(1);
    const size_t comma = token.find(',');
    const size_t point = token.find('.');
    if (comma != std::string_view::npos && point != std::string_view::npos)
        return comma > point ? DecimalMark::Comma : DecimalMark::Point; // the last one is decimal
    // Only one kind of mark is present from here on, and `at` is its first occurrence.
    const size_t at = comma != std::string_view::npos ? comma : point;
    if (at == std::string_view::npos) return std::nullopt;
    const std::string_view head = token.substr(0, at);
    const std::string_view tail = token.substr(at + 1);
    // The tail can hold only the same kind of mark, so that mark is a group separator and the
    // other mark must be the decimal.
    if (tail.find_first_of(",.") != std::string_view::npos) {
        // "1.000.000" or "1,000,000": repeated marks are thousands separators.
        return comma != std::string_view::npos ? DecimalMark::Point : DecimalMark::Comma;
    }
    for (char c : head)
        if (!IsDigit(c)) return std::nullopt;
    size_t digits = 0;
    while (digits < tail.size() && IsDigit(tail[digits]))
        ++digits;
    // The tail must be all digits and the head must not be empty: ",5" and "12,5x" give nullopt.
    if (digits != tail.size() || head.empty()) return std::nullopt;
    // Three digits after a head other than "0" look like a thousands group, so "8.000" proves
    // nothing. Any other digit count makes the mark decimal, including none: "12," gives Comma. A
    // head of "0" also makes it decimal: "0,500" gives Comma.
    const bool decimalShape = digits != 3 || head == "0";
    if (!decimalShape) return std::nullopt;
    return comma != std::string_view::npos ? DecimalMark::Comma : DecimalMark::Point;
}

// Runs of blanks produce no empty tokens. A wide blank is skipped as a whole, so its bytes never
// join a token.
std::vector<std::string> SplitBlanks(std::string_view line) {
    std::vector<std::string> out;
    std::string cur;
    for (size_t i = 0; i < line.size();) {
        if (size_t n = BlankLength(line, i)) {
            if (!cur.empty()) out.push_back(std::move(cur));
            cur.clear();
            i += n;
        } else {
            cur += line[i++];
        }
    }
    if (!cur.empty()) out.push_back(std::move(cur));
    return out;
}

// CR, LF and CR LF each end one line, and CR LF counts once. "a\r\nb" gives two lines, "a\n\nb"
// keeps an empty line in between, and an ending after the last line adds no empty line.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || text[i] == '\r') {
            lines.push_back(text.substr(start, i - start));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

std::string AsciiLower(std::string_view s) {
    std::string r(s);
    // Each char goes through unsigned char first because tolower on a negative value, as UTF-8
    // bytes give, is undefined.
    for (char& c : r)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

} // namespace fenno
