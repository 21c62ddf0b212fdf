// Where the blocks of a report go on its pages: a value type, so it is tested without a PDF.
#pragma once

#include <span>
#include <vector>

namespace fenno {

struct ReportBlockSize {
    double height = 0;
    bool keepWithNext = false; // a heading is not left alone at the foot of a page
};

// One piece of a block on a page: the part of the block from sliceTop, sliceHeight tall, drawn
// at y of the page body. A block taller than a whole page is cut into several pieces.
struct BlockPlacement {
    int block = 0;
    int page = 0;
    double y = 0;
    double sliceTop = 0;
    double sliceHeight = 0;
};

struct ReportPages {
    std::vector<BlockPlacement> pieces;
    int pageCount = 1; // an empty report is still one page
};

// Blocks in order, gap between blocks on a page, a body of bodyHeight per page. A block that
// does not fit below what is already on the page starts the next one. Negative or non-finite
// heights count as 0; a body that is not positive puts everything on one page.
ReportPages PlaceBlocks(std::span<const ReportBlockSize> blocks, double bodyHeight, double gap);

} // namespace fenno
