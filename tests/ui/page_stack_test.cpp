/*
 * Tests for CTabWnd, which shows one page at a time. The fixture adds three plain pages and shows
 * the stack, and shown() reads back which of them is visible. The tests check that the first page
 * is selected after adding, that select() returns the index or -1 and changes nothing on a bad
 * index, and that every page, shown or hidden, is resized with the stack.
 */
#include "ui/controls/page_stack.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace fenno {
namespace {

class TabTest : public ::testing::Test {
  protected:
    void SetUp() override {
        tabs.resize(300, 200);
        // The reference to the pointer fills the array slot with each new page.
        for (auto*& p : pages) {
            p = new QWidget;
            tabs.addPage(p);
        }
        tabs.show();
    }

    std::vector<bool> shown() const {
        std::vector<bool> v;
        for (auto* p : pages)
            v.push_back(p->isVisible());
        return v;
    }

    CTabWnd tabs;
    std::array<QWidget*, 3> pages{};
};

TEST_F(TabTest, FirstPageShownAfterAdding) {
    EXPECT_EQ(tabs.count(), 3);
    EXPECT_EQ(tabs.currentIndex(), 0);
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));
    // The last page is hidden yet already has the stack's full rectangle, so pages are sized when
    // they are added.
    EXPECT_EQ(pages[2]->geometry(), tabs.rect());
}

TEST_F(TabTest, SelectShowsOnePageAndRefusesOutOfRange) {
    QSignalSpy spy(&tabs, &CTabWnd::currentChanged);
    EXPECT_EQ(tabs.select(2), 2);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true}));
    // Out-of-range indices on both sides return -1 and keep page 2; the one currentChanged comes
    // from select(2).
    for (int bad : {3, 99, -1}) {
        EXPECT_EQ(tabs.select(bad), -1) << bad;
        EXPECT_EQ(tabs.currentIndex(), 2) << bad;
        EXPECT_EQ(shown(), (std::vector<bool>{false, false, true})) << bad;
    }
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(TabTest, ResizeFillsEveryPageAndKeepsTheSelection) {
    tabs.select(1);
    tabs.resize(420, 260);
    // Hidden pages are resized too, not only the one showing.
    for (auto* p : pages)
        EXPECT_EQ(p->geometry(), QRect(0, 0, 420, 260));
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
}

} // namespace
} // namespace fenno
