#include "ui/report/report_pages.h"

#include <algorithm>
#include <cmath>

namespace fenno {
namespace {

double Height(const ReportBlockSize& b) {
    return std::isfinite(b.height) && b.height > 0 ? b.height : 0;
}

} // namespace

ReportPages PlaceBlocks(std::span<const ReportBlockSize> blocks, double bodyHeight, double gap) {
    ReportPages out;
    const bool paged = std::isfinite(bodyHeight) && bodyHeight > 0;
    int page = 0;
    double y = 0;
    for (size_t i = 0; i < blocks.size(); ++i) {
        const double h = Height(blocks[i]);
        const int index = int(i);
        if (!paged) {
            out.pieces.push_back({index, 0, y, 0, h});
            y += h + gap;
            continue;
        }
        // A heading goes over with what it heads, when the two fit on one page at all.
        double needed = h;
        if (blocks[i].keepWithNext && i + 1 < blocks.size()) {
            const double both = h + gap + Height(blocks[i + 1]);
            if (both <= bodyHeight) needed = both;
        }
        // One taller than a page is cut anyway: it starts right here rather than leave a hole.
        if (y > 0 && y + needed > bodyHeight && h <= bodyHeight) {
            ++page;
            y = 0;
        }
        if (y + h <= bodyHeight) {
            out.pieces.push_back({index, page, y, 0, h});
            y += h + gap;
            continue;
        }
        // Taller than the page: it runs on over as many pages as it takes.
        double top = 0;
        while (top < h) {
            const double take = std::min(bodyHeight - y, h - top);
            out.pieces.push_back({index, page, y, top, take});
            top += take;
            if (top < h) {
                ++page;
                y = 0;
            } else {
                y += take + gap;
            }
        }
    }
    out.pageCount = page + 1;
    return out;
}

} // namespace fenno
