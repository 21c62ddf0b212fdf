// House-curve reader: any bytes as a REW house curve, then the target on the graph grid.
#include "measure/measurement.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto curve = fenno::ReadHouseCurve(text);
    if (!curve) return 0;
    fenno::Target t;
    t.kind = fenno::Target::House;
    t.house = *curve;
    for (float v : fenno::TargetOnGraphGrid(t))
        if (!std::isfinite(v)) __builtin_trap();
    return 0;
}
