/*
 * Reads and writes plug names inside fixed-size plug records, converts between UTF-16 and UTF-8,
 * and turns scene records into editor rows and back. Names are stored as little-endian UTF-16
 * units from kPlugNameOffset to the end of the record. The converters replace malformed input with
 * U+FFFD instead of failing, so every input yields some text.
 */
#include "protocol/plug_record.h"

#include <algorithm>

namespace fenno {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLowSurrogate(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// Expects a scalar value no higher than 0x10FFFF and writes one to four bytes depending on its
// range; for example, U+00E9 becomes C3 A9.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

// Code points from 0x10000 up become a surrogate pair: U+1F600 minus 0x10000 is 0xF600, which
// gives 0xD83D and then 0xDE00.
void AppendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(char16_t(c));
    } else {
        c -= 0x10000;
        out.push_back(char16_t(0xD800 | (c >> 10)));
        out.push_back(char16_t(0xDC00 | (c & 0x3FF)));
    }
}

} // namespace

std::u16string PlugName(const PlugRecord& record) {
    std::u16string name;
    for (int i = 0; i < kPlugNameUnits; ++i) {
        const size_t at = size_t(kPlugNameOffset + 2 * i);
        // Units are little-endian. The loop stops at the first zero unit or after all twelve
        // units.
        const char16_t u = char16_t(record[at] | (record[at + 1] << 8));
        if (u == 0) break;
        name.push_back(u);
    }
    return name;
}

void SetPlugName(PlugRecord& record, std::u16string_view name) {
    size_t units = 0;
    while (units < name.size() && units < size_t(kPlugNameMaxUnits) && name[units] != 0)
        ++units;
    // Half a character would show as garbage on every screen that lists the plug.
    if (units > 0 && units == size_t(kPlugNameMaxUnits) && units < name.size() &&
        IsHighSurrogate(name[units - 1]) && IsLowSurrogate(name[units]))
        --units;
    // Zeroing from the start of the name to the end of the record leaves the twelfth unit zero, so
    // the stored name is always terminated. Bytes before kPlugNameOffset, including the type, are
    // left untouched.
    std::fill(record.begin() + kPlugNameOffset, record.end(), uint8_t(0));
    for (size_t i = 0; i < units; ++i) {
        record[size_t(kPlugNameOffset) + 2 * i] = uint8_t(name[i]);
        record[size_t(kPlugNameOffset) + 2 * i + 1] = uint8_t(name[i] >> 8);
    }
}

PlugRecord MakePlugRecord(uint8_t type, std::u16string_view name) {
    PlugRecord r{};
    r[0] = type;
    SetPlugName(r, name);
    return r;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (IsHighSurrogate(u) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            AppendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (IsHighSurrogate(u) || IsLowSurrogate(u)) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    size_t i = 0;
    while (i < text.size()) {
        const auto b = uint8_t(text[i]);
        // The number of continuation bytes the lead byte announces. Stray continuation bytes and
        // five- or six-byte leads give -1.
        const int extra = b < 0x80           ? 0
                          : (b >> 5) == 0x6  ? 1
                          : (b >> 4) == 0xE  ? 2
                          : (b >> 3) == 0x1E ? 3
                                             : -1;
        // A byte that cannot start a sequence, or a sequence cut off at the end.
        if (extra < 0 || text.size() - i <= size_t(extra)) {
            out.push_back(char16_t(kReplacement));
            ++i;
            continue;
        }
        // The lead byte keeps 5, 4 or 3 payload bits. For C3 A9, the lead gives 0x03, and then
        // (0x03 << 6) | 0x29 = 0xE9.
        char32_t c = extra == 0 ? b : char32_t(b & (0x3F >> extra));
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto t = uint8_t(text[i + size_t(k)]);
            if ((t & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (t & 0x3F);
        }
        const char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        // Rejects overlong forms (C0 80 decodes to 0, which is below 0x80), values past U+10FFFF
        // and encoded surrogates. Only the lead byte is skipped, so each continuation byte after
        // it then yields its own U+FFFD.
        if (!ok || c < minimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out.push_back(char16_t(kReplacement));
            ++i;
            continue;
        }
        AppendUtf16(out, c);
        i += size_t(extra) + 1;
    }
    return out;
}

std::vector<SceneStepRow> ListedSceneSteps(const SceneRecord& scene,
                                           const std::function<bool(int node)>& present) {
    std::vector<SceneStepRow> rows;
    for (int a = 0; a < kScenePairs; ++a) {
        const ScenePair s = SceneStep(scene, a);
        if (s.node == kEmptyStepNode) break;
        // present is called only for plug node ids. If present is empty, no plug step is listed,
        // but delays still are.
        const bool plug = s.node >= kFirstPlugNode && s.node <= kZWaveMaxNode;
        if (s.node == kDelayStepNode || (plug && present && present(s.node)))
            rows.push_back({a, s});
    }
    return rows;
}

SceneRecord SceneRecordFromSteps(std::span<const ScenePair> steps) {
    SceneRecord record{};
    // Steps past the 28th are dropped. Unused pairs stay zero, which is kEmptyStepNode.
    for (size_t i = 0; i < steps.size() && i < size_t(kScenePairs); ++i)
        SetSceneStep(record, int(i), steps[i]);
    return record;
}

} // namespace fenno
