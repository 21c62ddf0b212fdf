// Where report blocks land on pages: a table of layouts, each named for the fault it catches.
#include "ui/report/report_pages.h"

#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace fenno {
namespace {

// One expected slice of a block: its index in the input, the page it lands on, its top on that
// page, how far into the block the slice starts and how tall it is; a block that fits whole gives
// one piece with sliceTop 0.
struct Piece {
    int block, page;
    double y, sliceTop, sliceHeight;
};

// The 5-unit gap shows in each case. A 60 block ends at 60, so the next would start at 65 and end
// at 115, past a 100 body, and opens page 1 at y 0, while a 35 block ending exactly at 100 stays.
// A 230 block splits into 100, 100 and 30, and the next block starts at 30 + 5 = 35. A heading
// moves down with the block after it when that block would not fit, but not when that block needs
// several pages anyway: 85 + 100 + 65 = 250.
TEST(ReportPagesTest, BlocksGoWhereTheyFit) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* fault;
        std::vector<ReportBlockSize> blocks;
        double body;
        std::vector<Piece> pieces;
        int pages;
    } cases[] = {
        {"blocks that fit share a page, with the gap between them",
         {{30, false}, {40, false}},
         100,
         {{0, 0, 0, 0, 30}, {1, 0, 35, 0, 40}},
         1},
        {"a block that does not fit below the others starts a new page",
         {{60, false}, {50, false}},
         100,
         {{0, 0, 0, 0, 60}, {1, 1, 0, 0, 50}},
         2},
        {"a block that fills the page exactly stays on it",
         {{60, false}, {35, false}},
         100,
         {{0, 0, 0, 0, 60}, {1, 0, 65, 0, 35}},
         1},
        {"a heading is not left alone at the foot of a page",
         {{70, false}, {10, true}, {30, false}},
         100,
         {{0, 0, 0, 0, 70}, {1, 1, 0, 0, 10}, {2, 1, 15, 0, 30}},
         2},
        {"a heading with a block taller than a page stays where it is",
         {{10, true}, {250, false}},
         100,
         {{0, 0, 0, 0, 10}, {1, 0, 15, 0, 85}, {1, 1, 0, 85, 100}, {1, 2, 0, 185, 65}},
         3},
        {"a block taller than a page runs on over the pages it needs",
         {{230, false}, {10, false}},
         100,
         {{0, 0, 0, 0, 100}, {0, 1, 0, 100, 100}, {0, 2, 0, 200, 30}, {1, 2, 35, 0, 10}},
         3},
        {"heights that are not numbers take no room",
         {{kNaN, false}, {-5, false}, {20, false}},
         100,
         {{0, 0, 0, 0, 0}, {1, 0, 5, 0, 0}, {2, 0, 10, 0, 20}},
         1},
        {"no body height keeps everything on one page instead of looping",
         {{30, false}, {40, false}},
         0,
         {{0, 0, 0, 0, 30}, {1, 0, 35, 0, 40}},
         1},
        {"an empty report is one page", {}, 100, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // The last argument is the gap between blocks; the expected y values add it after every
        // piece, even one of zero height, as the NaN case shows with y 0, 5, 10.
        const ReportPages r = PlaceBlocks(c.blocks, c.body, 5);
        EXPECT_EQ(r.pageCount, c.pages);
        // Fatal, so that the per-piece loop below never indexes past the result.
        ASSERT_EQ(r.pieces.size(), c.pieces.size());
        for (size_t i = 0; i < c.pieces.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(r.pieces[i].block, c.pieces[i].block);
            EXPECT_EQ(r.pieces[i].page, c.pieces[i].page);
            EXPECT_DOUBLE_EQ(r.pieces[i].y, c.pieces[i].y);
            EXPECT_DOUBLE_EQ(r.pieces[i].sliceTop, c.pieces[i].sliceTop);
            EXPECT_DOUBLE_EQ(r.pieces[i].sliceHeight, c.pieces[i].sliceHeight);
        }
    }
}

} // namespace
} // namespace fenno
