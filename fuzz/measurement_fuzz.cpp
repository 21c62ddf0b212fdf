// Measurement reader: any bytes as a REW export or FRD file, then the steps a graph and the
// automatic EQ take on the curve.
#include "measure/measurement.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    fenno::TextPair why;
    const auto curve = fenno::ReadMeasurement(text, &why);
    if (!curve) return 0;
    for (size_t i = 0; i < curve->freq.size(); ++i)
        if (!(curve->freq[i] > 0) || !std::isfinite(curve->db[i]) ||
            (i > 0 && !(curve->freq[i] > curve->freq[i - 1])))
            __builtin_trap();
    const fenno::Curve smooth = fenno::Smooth(*curve, 6);
    const fenno::Curve normal = fenno::Normalise(smooth, 20, 20000);
    (void)fenno::OnGraphGrid(normal);
    return 0;
}
