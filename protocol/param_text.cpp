/*
 * Formats filter-kind names and stored EQ bands as text, falling back to a numbered label when a
 * kind has no caption.
 */
#include "protocol/param_text.h"

#include "eq/filter_kind.h"

#include <cstdio>

namespace fenno {

std::string KindName(int kind, int language) {
    const char* c = KindListCaption(kind, language);
    if (c && *c) return c;
    return (language == 0 ? "类型 " : "kind ") + std::to_string(kind);
}

std::string BandText(const EqRecord& r, int language) {
    // snprintf cuts any longer text to 95 characters.
    char b[96];
    std::snprintf(b, sizeof b, "%s %dHz %+.1fdB Q %.2f", KindName(r.type, language).c_str(),
                  r.freqHz, r.gainDb, r.q);
    return b;
}

} // namespace fenno
