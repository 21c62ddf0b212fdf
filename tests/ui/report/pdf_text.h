// Reads a written PDF back with poppler's tools, as a reader of the report would see it.
#pragma once

#include "tests/tools/process.h"

#include <filesystem>
#include <string>

namespace fenno::test {

// The text of every page, laid out as on paper (table cells of a row stay on one line).
inline std::string PdfText(const std::filesystem::path& pdf) {
    return RunProgram("/usr/bin/pdftotext", {"-layout", pdf.string(), "-"}, pdf.parent_path()).out;
}

// The page count pdfinfo reports, or -1.
inline int PdfPages(const std::filesystem::path& pdf) {
    const std::string info = RunProgram("/usr/bin/pdfinfo", {pdf.string()}, pdf.parent_path()).out;
    const auto at = info.find("Pages:");
    if (at == std::string::npos) return -1;
    return std::stoi(info.substr(at + 6));
}

// The line of the text holding `needle`, or empty.
inline std::string LineWith(const std::string& text, const std::string& needle) {
    const auto at = text.find(needle);
    if (at == std::string::npos) return {};
    const auto begin = text.rfind('\n', at);
    const auto end = text.find('\n', at);
    return text.substr(begin == std::string::npos ? 0 : begin + 1,
                       end == std::string::npos ? std::string::npos : end - begin - 1);
}

} // namespace fenno::test
