// Filter-file reader: any bytes as REW or APO text, then placement on a block and on all
// outputs, and the three writers on what was placed.
#include "measure/filter_file.h"
#include "measure/placement.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const fenno::FilterFile file = fenno::ParseFilterFile(text);
    const fenno::BlockImport one = fenno::PlaceFileOnBlock(7, file);
    static const fenno::ParamStore store;
    const auto outputs = fenno::PlaceFileOnOutputs(file, store);
    std::vector<fenno::FilterBand> bands;
    for (const fenno::BandSetting& b : one.bands)
        bands.push_back({b.kind, double(b.freqHz), double(b.gainDb), double(b.q)});
    const std::string apo = fenno::WriteApo(bands, "fuzz");
    // What we write must read back with every band and nothing to report.
    const fenno::FilterFile back = fenno::ParseFilterFile(apo);
    if (!back.notes.empty() || back.sections.front().filters.size() != bands.size())
        __builtin_trap();
    (void)fenno::WriteRew(bands, "fuzz");
    (void)fenno::WriteBiquads(bands);
    (void)outputs;
    return 0;
}
