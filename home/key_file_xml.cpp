/*
 * A forgiving XML reader and editor for key files. XmlDocument::Parse scans m_text once and
 * records elements and attributes as byte offsets into it, links each parent to its children by
 * index, and sets reason bits for broken structure instead of failing. The accessors walk those
 * index links and offsets. SetAttribute and SetDeclaredEncodingUtf8 edit m_text in place and then
 * parse again, because every stored offset after the edit point is then stale. DetectXmlEncoding
 * works out the source encoding, XmlBuilder writes new documents, and the key-file helpers at the
 * end use both to create and read key slots.
 */
#include "home/key_file_xml.h"

#include <array>
#include <climits>
#include <cstdint>
#include <unordered_map>

namespace fenno {

namespace {

constexpr size_t npos = std::string_view::npos;

// Only the four whitespace characters XML allows; XmlToInt adds '\v' and '\f' itself.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Deliberately loose: anything that cannot end a name or start a value belongs to it.
bool IsNameChar(char c) {
    return !IsSpace(c) && c != '/' && c != '>' && c != '<' && c != '=' && c != '"' && c != '\'';
}

// substr clamps at the end of the text, so a marker that would run past it compares unequal; pos
// must not exceed t.size().
bool StartsAt(std::string_view t, size_t pos, std::string_view marker) {
    return t.substr(pos, marker.size()) == marker;
}

// Returns the offset just after the marker, or the end of the text when it never appears, so an
// unterminated comment or instruction swallows the rest of the input.
size_t SkipPast(std::string_view t, size_t from, std::string_view marker) {
    const size_t e = t.find(marker, from);
    return e == npos ? t.size() : e + marker.size();
}

// <!DOCTYPE …> and similar: ends at the first '>' outside quotes and brackets.
size_t SkipMarkupDeclaration(std::string_view t, size_t p) {
    int depth = 0;
    char quote = 0;
    for (; p < t.size(); ++p) {
        const char c = t[p];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[') {
            ++depth;
        } else if (c == ']') {
            if (depth > 0) --depth;
        } else if (c == '>' && depth == 0) {
            return p + 1;
        }
    }
    return t.size();
}

// ASCII only; bytes of multi-byte UTF-8 pass through unchanged.
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

bool StartsWithNoCase(std::string_view a, std::string_view prefix) {
    return a.size() >= prefix.size() && EqualsNoCase(a.substr(0, prefix.size()), prefix);
}

// Half-open byte range [begin, end) into the text.
struct Span {
    size_t begin = 0, end = 0;
};

// The quoted value of the declaration's encoding pseudo-attribute, when the text starts with a
// complete declaration that has one.
bool FindDeclaredEncoding(std::string_view t, Span* value) {
    // A whitespace character must follow "<?xml", so "<?xml-stylesheet" is not taken as a
    // declaration. The size test keeps t[5] in range. Pseudo-attributes are read only up to the
    // first "?>", and the first malformed one ends the search with false.
    if (!StartsAt(t, 0, "<?xml") || t.size() < 6 || !IsSpace(t[5])) return false;
    const size_t close = t.find("?>");
    if (close == npos) return false;
    size_t p = 5;
    for (;;) {
        while (p < close && IsSpace(t[p]))
            ++p;
        const size_t nameBegin = p;
        // A name also stops at '?', so the "?>" is never read as part of a name.
        while (p < close && IsNameChar(t[p]) && t[p] != '?')
            ++p;
        // Once p reaches close the name is empty, so the loop always ends here when no encoding is
        // found.
        if (p == nameBegin) return false;
        const std::string_view name = t.substr(nameBegin, p - nameBegin);
        while (p < close && IsSpace(t[p]))
            ++p;
        if (p >= close || t[p] != '=') return false;
        ++p;
        while (p < close && IsSpace(t[p]))
            ++p;
        if (p >= close || (t[p] != '"' && t[p] != '\'')) return false;
        const char quote = t[p];
        const size_t end = t.find(quote, p + 1);
        if (end == npos || end > close) return false;
        // In <?xml version="1.0" encoding='latin1'?> the version pair is skipped, and the span
        // covers latin1 without its quotes.
        if (name == "encoding") {
            *value = {p + 1, end};
            return true;
        }
        p = end + 1;
    }
}

// Callers pass at most 0x10FFFF and never a surrogate. Example: 0xE9 becomes 0xC0|(0xE9>>6) =
// 0xC3, then 0x80|(0xE9&0x3F) = 0xA9.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Decodes the entity in `body` (between '&' and ';'); false when it is not one we know.
bool DecodeEntity(std::string_view body, std::string& out) {
    // Only the five predefined entities are known, and their names are case-sensitive.
    static constexpr std::array<std::pair<std::string_view, char>, 5> kNamed{
        {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}}};
    for (const auto& [name, c] : kNamed) {
        if (body == name) {
            out += c;
            return true;
        }
    }
    // A numeric reference is '#' followed by decimal digits, or by 'x' or 'X' and hex digits.
    if (body.size() < 2 || body[0] != '#') return false;
    const bool hex = body[1] == 'x' || body[1] == 'X';
    const std::string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty()) return false;
    uint64_t cp = 0;
    for (char c : digits) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (hex && Lower(c) >= 'a' && Lower(c) <= 'f')
            d = Lower(c) - 'a' + 10;
        else
            return false;
        cp = cp * (hex ? 16 : 10) + uint64_t(d);
        // The check runs after every digit, so the value cannot overflow and anything above the
        // largest code point is refused early.
        if (cp > 0x10FFFF) return false;
    }
    // Surrogate code points are not characters and cannot be encoded.
    if (cp >= 0xD800 && cp <= 0xDFFF) return false;
    AppendUtf8(out, uint32_t(cp));
    return true;
}

} // namespace

// Joins the names of the set bits in this fixed order; unknown bits are ignored and 0 gives an
// empty string. Example: kXmlNoRootElement|kXmlLoneEndTag gives "no_root_element, lone_end_tag".
std::string XmlReasonText(unsigned reasons) {
    static constexpr std::array<std::pair<unsigned, std::string_view>, 4> kNames{{
        {kXmlNoRootElement, "no_root_element"},
        {kXmlRootHasSibling, "root_has_sibling"},
        {kXmlUnendedStartTag, "unended_start_tag"},
        {kXmlLoneEndTag, "lone_end_tag"},
    }};
    std::string text;
    for (const auto& [bit, name] : kNames) {
        if (!(reasons & bit)) continue;
        if (!text.empty()) text += ", ";
        text += name;
    }
    return text;
}

XmlSourceEncoding DetectXmlEncoding(std::string_view bytes) {
    // Gives -1 past the end, so a pattern can never match beyond the data.
    auto at = [&](size_t i) { return i < bytes.size() ? uint8_t(bytes[i]) : -1; };
    auto starts = [&](std::initializer_list<int> pattern) {
        size_t i = 0;
        for (int b : pattern)
            if (at(i++) != b) return false;
        return true;
    };
    // The second value is the length of the byte-order mark, zero when there is none. UTF-32 marks
    // are tested before UTF-16 ones because FF FE 00 00 also begins with the UTF-16LE mark FF FE.
    if (starts({0xEF, 0xBB, 0xBF})) return {XmlEncoding::Utf8, 3, {}};
    if (starts({0x00, 0x00, 0xFE, 0xFF})) return {XmlEncoding::Utf32BE, 4, {}};
    if (starts({0xFF, 0xFE, 0x00, 0x00})) return {XmlEncoding::Utf32LE, 4, {}};
    if (starts({0xFE, 0xFF})) return {XmlEncoding::Utf16BE, 2, {}};
    if (starts({0xFF, 0xFE})) return {XmlEncoding::Utf16LE, 2, {}};
    // With no mark, the bytes of a leading '<' (0x3C) show the width and byte order. The four-byte
    // patterns come first because 3C 00 00 00 also matches 3C 00.
    if (starts({0x3C, 0x00, 0x00, 0x00})) return {XmlEncoding::Utf32LE, 0, {}};
    if (starts({0x00, 0x00, 0x00, 0x3C})) return {XmlEncoding::Utf32BE, 0, {}};
    if (starts({0x3C, 0x00})) return {XmlEncoding::Utf16LE, 0, {}};
    if (starts({0x00, 0x3C})) return {XmlEncoding::Utf16BE, 0, {}};

    Span v;
    // No complete declaration, or one without an encoding, leaves the default result.
    if (!FindDeclaredEncoding(bytes, &v)) return {};
    const std::string_view name = bytes.substr(v.begin, v.end - v.begin);
    // A declaration that names a wide encoding over bytes that are plainly 8-bit is wrong about
    // itself; the bytes decide.
    if (name.empty() || EqualsNoCase(name, "UTF-8") || EqualsNoCase(name, "UTF8") ||
        StartsWithNoCase(name, "UTF-16") || StartsWithNoCase(name, "UTF-32") ||
        StartsWithNoCase(name, "UCS-2") || StartsWithNoCase(name, "UCS-4"))
        return {};
    // Any other name is returned as written, for example "ISO-8859-1".
    return {XmlEncoding::Named, 0, std::string(name)};
}

// Control bytes below 0x20 become decimal references, so '\n' is written as "&#10;"; XmlUnescape
// turns them back. Bytes from 0x80 up are copied unchanged.
std::string XmlEscape(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            if (uint8_t(c) < 0x20) {
                out += "&#";
                out += std::to_string(int(uint8_t(c)));
                out += ';';
            } else {
                out += c;
            }
        }
    }
    return out;
}

std::string XmlUnescape(std::string_view raw) {
    // Longest entity we decode: "&#x10FFFF;" and leading zeros are not worth more.
    constexpr size_t kMaxEntity = 12;
    std::string out;
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '&') {
            // Only the next kMaxEntity characters are searched for ';', so a stray '&' costs
            // constant work. An unknown or malformed entity leaves the '&' as a literal: "a&b;c"
            // stays as it is, while "&lt;" becomes "<".
            const size_t semi = raw.substr(i + 1, kMaxEntity).find(';');
            if (semi != npos && DecodeEntity(raw.substr(i + 1, semi), out)) {
                // Moves i onto the ';'; the loop's ++i then steps past it.
                i += semi + 1;
                continue;
            }
        }
        out += raw[i];
    }
    return out;
}

// A saturating atoi. It skips leading whitespace, reads an optional sign, then reads digits up to
// the first non-digit; no digits gives 0.
int XmlToInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (IsSpace(text[i]) || text[i] == '\v' || text[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10 + (text[i] - '0');
        // Clamping at INT_MAX+1 keeps "-2147483648" exact as INT_MIN, while longer digit runs
        // saturate to INT_MIN or INT_MAX.
        if (v > int64_t(INT_MAX) + 1) v = int64_t(INT_MAX) + 1;
    }
    if (negative) return int(-v);
    return v > INT_MAX ? INT_MAX : int(v);
}

std::string_view XmlDocument::Name(int element) const {
    // An index that is out of range, including -1, gives an empty name, so -1 results can be
    // chained without checks.
    if (element < 0 || size_t(element) >= m_elements.size()) return {};
    const XmlElement& e = m_elements[size_t(element)];
    return Slice(e.nameBegin, e.nameEnd);
}

// Returns the first direct child whose name matches exactly (case-sensitive), or -1. It follows
// the sibling chain in document order.
int XmlDocument::FirstChild(int element, std::string_view name) const {
    if (element < 0 || size_t(element) >= m_elements.size()) return -1;
    int c = m_elements[size_t(element)].firstChild;
    while (c >= 0 && Name(c) != name)
        c = m_elements[size_t(c)].nextSibling;
    return c;
}

// Returns the first later sibling with that name, so it pairs with FirstChild to visit every
// match.
int XmlDocument::NextSibling(int element, std::string_view name) const {
    if (element < 0 || size_t(element) >= m_elements.size()) return -1;
    int c = m_elements[size_t(element)].nextSibling;
    while (c >= 0 && Name(c) != name)
        c = m_elements[size_t(c)].nextSibling;
    return c;
}

// Returns an index into m_attrs, not into the element; when a name is repeated the first attribute
// wins.
int XmlDocument::Find(int element, std::string_view name) const {
    if (element < 0 || size_t(element) >= m_elements.size()) return -1;
    const XmlElement& e = m_elements[size_t(element)];
    for (uint32_t i = e.firstAttr; i < e.firstAttr + e.attrCount; ++i) {
        const XmlAttribute& a = m_attrs[i];
        if (Slice(a.nameBegin, a.nameEnd) == name) return int(i);
    }
    return -1;
}

// A missing attribute and an empty value both give ""; the value comes back unescaped.
std::string XmlDocument::Attribute(int element, std::string_view name) const {
    const int i = Find(element, name);
    if (i < 0) return {};
    const XmlAttribute& a = m_attrs[size_t(i)];
    return XmlUnescape(Slice(a.valueBegin, a.valueEnd));
}

// Returns false only for a bad element index. Example: <Key Index="0"/> with Status=1 becomes <Key
// Index="0" Status="1"/>, because the new text goes in at attrEnd, after the last attribute and
// before "/>".
bool XmlDocument::SetAttribute(int element, std::string_view name, std::string_view value) {
    if (element < 0 || size_t(element) >= m_elements.size()) return false;
    // Built by appending: GCC 12 at -O3 reports a bogus overlap (-Wrestrict) for
    // "literal" + std::string, which inserts at the front.
    std::string quoted(1, '"');
    quoted += XmlEscape(value);
    quoted += '"';
    const int i = Find(element, name);
    if (i < 0) {
        std::string attr(1, ' ');
        attr.append(name);
        attr += '=';
        attr += quoted;
        m_text.insert(m_elements[size_t(element)].attrEnd, attr);
    } else {
        // An unquoted value is replaced by a quoted one. A name-only attribute gets "=" and a
        // quoted value inserted right after its name.
        const XmlAttribute& a = m_attrs[size_t(i)];
        if (a.quote) // keep the file's own quotes; the escaping covers either kind
            m_text.replace(a.valueBegin, a.valueEnd - a.valueBegin, XmlEscape(value));
        else if (a.hasValue)
            m_text.replace(a.valueBegin, a.valueEnd - a.valueBegin, quoted);
        else
            m_text.insert(a.nameEnd, "=" + quoted);
    }
    // The edit adds no markup, so the new parse has the same elements, shifted.
    Parse();
    return true;
}

// Rewrites only the encoding value and keeps its quotes. With no declared encoding nothing changes
// and there is no new parse.
void XmlDocument::SetDeclaredEncodingUtf8() {
    Span v;
    if (!FindDeclaredEncoding(m_text, &v)) return;
    m_text.replace(v.begin, v.end - v.begin, "UTF-8");
    Parse();
}

void XmlDocument::Parse() {
    m_elements.clear();
    m_attrs.clear();
    m_reasons = 0;
    m_root = -1;

    const std::string_view t = m_text;
    const size_t n = t.size();
    // Each element whose start tag ended without "/>" is pushed here and popped by its end tag or
    // by an outer end tag.
    std::vector<int> open; // elements whose end tag is still to come, innermost last
    // Counts open elements per name, so an end tag that matches nothing is found without scanning
    // the stack. The keys are views into m_text, which does not change during a parse.
    std::unordered_map<std::string_view, int> openNames;
    // Counts parentless elements, including self-closing and unended ones; the first becomes the
    // root.
    int topLevel = 0;

    // Appending through lastChild is constant-time and keeps children in document order.
    auto addElement = [&](XmlElement e) {
        const int idx = int(m_elements.size());
        e.parent = open.empty() ? -1 : open.back();
        if (e.parent < 0) {
            ++topLevel;
            if (m_root < 0) m_root = idx;
        } else {
            XmlElement& parent = m_elements[size_t(e.parent)];
            if (parent.lastChild >= 0)
                m_elements[size_t(parent.lastChild)].nextSibling = idx;
            else
                parent.firstChild = idx;
            parent.lastChild = idx;
        }
        m_elements.push_back(e);
        return idx;
    };

    size_t pos = 0;
    while (pos < n) {
        if (t[pos] != '<') { // text and anything else outside markup is of no interest
            const size_t next = t.find('<', pos);
            pos = next == npos ? n : next;
            continue;
        }
        // "<!--" and "<![CDATA[" must be tested before the general "<!" case.
        if (StartsAt(t, pos, "<?")) {
            pos = SkipPast(t, pos + 2, "?>");
            continue;
        }
        if (StartsAt(t, pos, "<!--")) {
            pos = SkipPast(t, pos + 4, "-->");
            continue;
        }
        if (StartsAt(t, pos, "<![CDATA[")) {
            pos = SkipPast(t, pos + 9, "]]>");
            continue;
        }
        if (StartsAt(t, pos, "<!")) {
            pos = SkipMarkupDeclaration(t, pos + 2);
            continue;
        }
        // An end tag is its name followed by a '>' that comes before any '<'. In "</a <b>" the tag
        // is cut off, and parsing resumes at the '<' of <b>.
        if (StartsAt(t, pos, "</")) {
            size_t p = pos + 2;
            while (p < n && IsNameChar(t[p]))
                ++p;
            const std::string_view name = t.substr(pos + 2, p - pos - 2);
            const size_t close = t.find_first_of("<>", p);
            if (close == npos || t[close] == '<' || name.empty()) {
                // A cut-off end tag closes nothing.
                m_reasons |= kXmlLoneEndTag;
                pos = close == npos ? n : (t[close] == '<' ? close : close + 1);
                continue;
            }
            pos = close + 1;
            // Counting open names keeps a run of lone end tags under deep nesting linear.
            const auto it = openNames.find(name);
            // An end tag with no open element of that name is flagged and ignored; the stack stays
            // as it was.
            if (it == openNames.end() || it->second == 0) {
                m_reasons |= kXmlLoneEndTag;
                continue;
            }
            // Pops up to the matching element. Each element popped on the way lacked its own end
            // tag: in <a><b></a>, b is flagged and then a closes. The loop ends because openNames
            // shows the name is open.
            for (;;) {
                const int top = open.back();
                open.pop_back();
                --openNames[Name(top)];
                if (Name(top) == name) break;
                m_reasons |= kXmlUnendedStartTag;
            }
            continue;
        }
        // A '<' at the end or before a non-name character is plain text.
        if (pos + 1 >= n || !IsNameChar(t[pos + 1])) { // a bare '<' in text
            ++pos;
            continue;
        }

        // attrEnd starts at the end of the name and moves past each attribute, so SetAttribute can
        // insert there.
        XmlElement e;
        e.begin = pos;
        e.nameBegin = pos + 1;
        size_t p = e.nameBegin;
        while (p < n && IsNameChar(t[p]))
            ++p;
        e.nameEnd = e.attrEnd = p;
        e.firstAttr = uint32_t(m_attrs.size());
        bool ended = false, selfClosing = false;
        for (;;) {
            while (p < n && IsSpace(t[p]))
                ++p;
            // Running out of input leaves the tag unended.
            if (p >= n) break;
            const char c = t[p];
            if (c == '>') {
                ++p;
                ended = true;
                break;
            }
            // A '/' that is not followed by '>' is skipped.
            if (c == '/') {
                if (p + 1 < n && t[p + 1] == '>') {
                    p += 2;
                    ended = selfClosing = true;
                    break;
                }
                ++p;
                continue;
            }
            if (c == '<') break;         // the next tag starts before this one ended
            // A quoted value with no name is skipped up to its closing quote, or ends the tag when
            // a '<' comes first.
            if (c == '"' || c == '\'') { // a value without a name
                const char stop[] = {c, '<', 0};
                const size_t q = t.find_first_of(stop, p + 1);
                if (q == npos || t[q] == '<') {
                    p = q == npos ? n : q;
                    break;
                }
                p = q + 1;
                continue;
            }
            if (c == '=') {
                ++p;
                continue;
            }

            // Every character that cannot start a name is handled above, so the name has at least
            // one character and p always advances.
            XmlAttribute a;
            a.nameBegin = p;
            while (p < n && IsNameChar(t[p]))
                ++p;
            // Without an '=', the attribute has only a name: hasValue stays false and its value
            // span is empty at the end of the name.
            a.nameEnd = a.valueBegin = a.valueEnd = p;
            size_t q = p;
            while (q < n && IsSpace(t[q]))
                ++q;
            if (q < n && t[q] == '=') {
                const size_t afterEquals = ++q;
                while (q < n && IsSpace(t[q]))
                    ++q;
                if (q < n && (t[q] == '"' || t[q] == '\'')) {
                    // '<' cannot stand in a value: seeing one means the tag was cut off.
                    const char stop[] = {t[q], '<', 0};
                    const size_t close = t.find_first_of(stop, q + 1);
                    // A cut-off value ends the tag unended, and the attribute is not recorded.
                    if (close == npos || t[close] == '<') {
                        p = close == npos ? n : close;
                        break;
                    }
                    a.quote = t[q];
                    a.valueBegin = q + 1;
                    a.valueEnd = close;
                    p = close + 1;
                } else {
                    // An unquoted value starts right at the '='. Were "b= c" read as b="c", an
                    // attribute added after an empty "b=" would turn into b's value.
                    q = a.valueBegin = afterEquals;
                    // An unquoted value stops at whitespace, '>', '<' or "/>". So <k a=1/> gives a
                    // the value "1" and still closes itself.
                    while (q < n && !IsSpace(t[q]) && t[q] != '>' && t[q] != '<' &&
                           !(t[q] == '/' && q + 1 < n && t[q + 1] == '>'))
                        ++q;
                    a.valueEnd = p = q;
                }
                a.hasValue = true;
            }
            m_attrs.push_back(a);
            ++e.attrCount;
            e.attrEnd = p;
        }

        // An unended element is still recorded but never opened, so it gets no children.
        const int idx = addElement(e);
        if (!ended) {
            m_reasons |= kXmlUnendedStartTag;
        } else if (!selfClosing) {
            open.push_back(idx);
            ++openNames[Name(idx)];
        }
        pos = p;
    }

    // Elements still open when the input ends were never closed.
    if (!open.empty()) m_reasons |= kXmlUnendedStartTag;
    if (topLevel == 0) m_reasons |= kXmlNoRootElement;
    if (topLevel > 1) m_reasons |= kXmlRootHasSibling;
}

XmlBuilder::XmlBuilder(std::string_view rootName) : m_root(rootName) {}

// Writes a self-closing child with its values escaped; names are written as given. Each line ends
// with CRLF.
void XmlBuilder::AddChild(std::string_view name, std::initializer_list<Attr> attrs) {
    m_body += '<';
    m_body += name;
    for (const auto& [key, value] : attrs) {
        m_body += ' ';
        m_body += key;
        m_body += "=\"";
        m_body += XmlEscape(value);
        m_body += '"';
    }
    m_body += "/>\r\n";
}

// Always declares UTF-8. It is const, so it can be called more than once; with no children the
// root holds only line breaks.
std::string XmlBuilder::Finish() const {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<" + m_root + ">\r\n" + m_body + "</" +
           m_root + ">\r\n";
}

// Indexes are 0-based and names 1-based: slot k=0 gets Index "0", Name "Key1" and Status "0".
std::string NewKeyFileText() {
    XmlBuilder b(kKeysRootName);
    for (int k = 0; k < kKeySlotCount; ++k) {
        const std::string index = std::to_string(k);
        const std::string name = "Key" + std::to_string(k + 1);
        b.AddChild(kKeyElementName, {{"Index", index}, {"Name", name}, {"Status", "0"}});
    }
    return b.Finish();
}

// Reads only direct children of the root with the key element name, in document order. A missing
// or non-numeric Index or Status reads as 0. A negative root gives -1 from FirstChild, so the list
// is empty.
std::vector<KeyRecord> ReadKeyRecords(const XmlDocument& doc) {
    std::vector<KeyRecord> keys;
    const int root = doc.Root();
    for (int c = doc.FirstChild(root, kKeyElementName); c >= 0;
         c = doc.NextSibling(c, kKeyElementName))
        keys.push_back({XmlToInt(doc.Attribute(c, "Index")), doc.Attribute(c, "Name"),
                        XmlToInt(doc.Attribute(c, "Status"))});
    return keys;
}

// Index text goes through XmlToInt first, so " 03" matches 3. The first match wins, and -1 means
// none.
int FindKeyElement(const XmlDocument& doc, int index) {
    const int root = doc.Root();
    for (int c = doc.FirstChild(root, kKeyElementName); c >= 0;
         c = doc.NextSibling(c, kKeyElementName))
        if (XmlToInt(doc.Attribute(c, "Index")) == index) return c;
    return -1;
}

} // namespace fenno
