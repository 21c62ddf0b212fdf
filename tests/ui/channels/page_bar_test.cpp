/*
 * Tests the channel page bar that each channel page carries, checking which buttons it shows and
 * presses, what its clicks ask for, its captions in both languages and what assistive tools see. A
 * bar is built for one page id and left unshown for the pure layout checks, and shown only where a
 * real mouse click is needed. Clicks never change the bar itself; they are observed through the
 * ChannelRequested and PageRequested signals. Expected ids follow the channel order in kChannels,
 * in which button 1072, not 1070, is the second channel.
 */
#include "ui/channels/page_bar.h"
#include "ui/controls/image_button.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLayout>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace fenno {
namespace {

using namespace pagebar;

// Ids of the visible buttons, left to right.
std::vector<int> VisibleIds(const COutputPageBar& bar) {
    // Walks the layout rather than the children so the ids come out in on-screen order, left to
    // right. Layout items that hold no CGdipButton are skipped, and isVisibleTo(&bar) works even
    // when the bar itself was never shown.
    std::vector<int> ids;
    for (int i = 0; i < bar.layout()->count(); ++i) {
        auto* button = qobject_cast<CGdipButton*>(bar.layout()->itemAt(i)->widget());
        if (button && button->isVisibleTo(&bar)) ids.push_back(button->controlId());
    }
    return ids;
}

// Takes children in findChildren order, not layout order; that is enough because at most one
// button is ever expected to be pressed.
std::vector<int> PressedIds(const COutputPageBar& bar) {
    std::vector<int> ids;
    for (CGdipButton* button : bar.findChildren<CGdipButton*>())
        if (button->isSelected()) ids.push_back(button->controlId());
    return ids;
}

// Channel buttons indexed by channel number 0..7, so index 1 is 1072 and index 4 is 1076, matching
// ChannelOfButton.
const std::vector<int> kChannels{1069, 1072, 1070, 1071, 1076, 1077, 1078, 1079};

// Every page's bar starts with all eight channel buttons; the tail holds the page buttons that
// follow them, such as {1074, 1073} on the record page, where the order differs.
std::vector<int> Channels(std::initializer_list<int> tail) {
    std::vector<int> ids = kChannels;
    ids.insert(ids.end(), tail);
    return ids;
}

TEST(PageBarTest, EachPageShowsItsButtonsAndItsOwnPressed) {
    struct Case {
        const char* what;
        int page;
        std::vector<int> visible;
        std::vector<int> pressed; // before any channel is set
    };
    const std::vector<Case> cases = {
        {"output: record and compressor reachable", kOutputPage, Channels({1073, 1074, 1075}), {}},
        {"surround", kSurroundPage, Channels({1073, 1074, 1075}), {1073}},
        {"record: Record where Location stands elsewhere, no Comp",
         kRecordPage,
         Channels({1074, 1073}),
         {1074}},
        {"compressor", kCompressorPage, Channels({1073, 1074, 1075}), {1075}},
        {"delay", kDelayPage, Channels({1073, 1074, 1075}), {1074}},
    };
    // Every page builds the same 11 buttons (8 channels plus 1073, 1074 and 1075); the record page
    // only hides 1075, so its visible list has 10 while the child count stays 11.
    for (const auto& c : cases) {
        COutputPageBar bar(c.page);
        EXPECT_EQ(VisibleIds(bar), c.visible) << c.what;
        EXPECT_EQ(PressedIds(bar), c.pressed) << c.what;
        EXPECT_EQ(bar.findChildren<CGdipButton*>().size(), 11) << c.what;
    }
}

TEST(PageBarTest, PressedChannelOnlyWhereTheChannelIsThePage) {
    // On the output page the index maps through kChannels: 2 presses 1070 and 1 presses 1072; 8
    // lies past the last index 7 and leaves nothing pressed.
    COutputPageBar output(kOutputPage);
    output.SetPressedChannel(2);
    EXPECT_EQ(PressedIds(output), std::vector<int>{1070}) << "CH 3 is 1070";
    output.SetPressedChannel(1);
    EXPECT_EQ(PressedIds(output), std::vector<int>{1072}) << "CH 2 is 1072";
    output.SetPressedChannel(8);
    EXPECT_TRUE(PressedIds(output).empty());

    // On the surround page a channel never takes the pressed state, so its own 1073 stays pressed
    // after SetPressedChannel(3).
    COutputPageBar surround(kSurroundPage);
    surround.SetPressedChannel(3);
    EXPECT_EQ(PressedIds(surround), std::vector<int>{1073});
}

TEST(PageBarTest, ClicksAskForChannelsAndPages) {
    struct Case {
        const char* what;
        int page;
        int id;
        int channel; // -1: a page is asked for
        int opens;
    };
    const std::vector<Case> cases = {
        {"CH 1", kOutputPage, 1069, 0, 0},
        {"CH 2 is 1072", kOutputPage, 1072, 1, 0},
        {"CH 3 is 1070", kRecordPage, 1070, 2, 0},
        {"CH 8", kDelayPage, 1079, 7, 0},
        {"location from output", kOutputPage, 1073, -1, kSurroundPage},
        {"record from output", kOutputPage, 1074, -1, kRecordPage},
        {"compressor from output", kOutputPage, 1075, -1, kCompressorPage},
        {"record from surround", kSurroundPage, 1074, -1, kRecordPage},
        {"location from record", kRecordPage, 1073, -1, kSurroundPage},
        {"1074 on the compressor page leads to the delay page", kCompressorPage, 1074, -1,
         kDelayPage},
        {"compressor from the delay page", kDelayPage, 1075, -1, kCompressorPage},
        {"the delay page's own button", kDelayPage, 1074, -1, kDelayPage},
    };
    for (const auto& c : cases) {
        // The bar is sized and shown and the test waits for exposure so that mouseClick lands on a
        // laid-out, visible button.
        COutputPageBar bar(c.page);
        bar.resize(900, 30);
        bar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
        QSignalSpy channels(&bar, &COutputPageBar::ChannelRequested);
        QSignalSpy pages(&bar, &COutputPageBar::PageRequested);
        // Button(id) is looked up by control id; a null result stops this case before the click.
        CGdipButton* button = bar.Button(c.id);
        ASSERT_NE(button, nullptr) << c.what;
        QTest::mouseClick(button, Qt::LeftButton);
        if (c.channel >= 0) {
            ASSERT_EQ(channels.count(), 1) << c.what;
            EXPECT_EQ(channels[0][0].toInt(), c.channel) << c.what;
            EXPECT_EQ(pages.count(), 0) << c.what;
        } else {
            ASSERT_EQ(pages.count(), 1) << c.what;
            EXPECT_EQ(pages[0][0].toInt(), c.opens) << c.what;
            EXPECT_EQ(channels.count(), 0) << c.what;
        }
        // The bar never changes its own pressed button; the page that opens does.
        EXPECT_EQ(PressedIds(bar), PressedIds(COutputPageBar(c.page))) << c.what;
    }
}

TEST(PageBarTest, CaptionsAndAccessibleNamesInBothLanguages) {
    struct Case {
        int page;
        int language;
        int id;
        const char* caption;
    };
    // Language 0 and 1 give different captions. The 1073 caption on the compressor page differs
    // from the output page's in language 0, and 1074 turns into the delay caption on the
    // compressor and delay pages, matching the click table where it opens the delay page.
    const std::vector<Case> cases = {
        {kOutputPage, 0, 1069, "通道1"},        {kOutputPage, 1, 1069, "CH 1"},
        {kOutputPage, 1, 1072, "CH 2"},         {kOutputPage, 0, 1079, "通道8"},
        {kOutputPage, 0, 1073, "声场定位"},     {kOutputPage, 1, 1073, "Location"},
        {kOutputPage, 0, 1074, "录音输出"},     {kOutputPage, 1, 1074, "Record"},
        {kOutputPage, 0, 1075, "输出压限"},     {kOutputPage, 1, 1075, "Comp"},
        {kCompressorPage, 0, 1073, "声道定位"}, {kCompressorPage, 1, 1073, "Location"},
        {kDelayPage, 1, 1074, "Delay"},         {kCompressorPage, 0, 1074, "延时"},
    };
    for (const auto& c : cases) {
        COutputPageBar bar(c.page);
        bar.ApplyLanguage(c.language);
        CGdipButton* button = bar.Button(c.id);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromUtf8(c.caption)) << c.id;
        // The accessible name must equal the caption and the role must be PushButton, so screen
        // readers read the same text that is drawn.
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), QAccessible::PushButton);
        EXPECT_EQ(a->text(QAccessible::Name), QString::fromUtf8(c.caption)) << c.id;
    }
}

TEST(PageBarTest, AssistiveToolsSeeThePressedButtonAndCanPressOthers) {
    COutputPageBar bar(kOutputPage);
    // Channel 4 presses 1076; the accessible state must report it as checkable and checked, while
    // 1077 stays unchecked.
    bar.SetPressedChannel(4);
    QAccessibleInterface* pressed = QAccessible::queryAccessibleInterface(bar.Button(1076));
    QAccessibleInterface* other = QAccessible::queryAccessibleInterface(bar.Button(1077));
    ASSERT_NE(pressed, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(pressed->state().checkable);
    EXPECT_TRUE(pressed->state().checked);
    EXPECT_FALSE(other->state().checked);

    QSignalSpy channels(&bar, &COutputPageBar::ChannelRequested);
    ASSERT_NE(other->actionInterface(), nullptr);
    // The accessible press action on 1077 must request channel 5, just as a mouse click would.
    other->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_EQ(channels.count(), 1);
    EXPECT_EQ(channels[0][0].toInt(), 5);
}

TEST(PageBarTest, SpecTableLookups) {
    EXPECT_EQ(ChannelOfButton(1072), 1);
    EXPECT_EQ(ChannelOfButton(1076), 4);
    EXPECT_EQ(ChannelOfButton(1073), -1);
    // An unknown page id such as 12345 falls back to the output page's spec instead of failing.
    EXPECT_EQ(PageBarSpecFor(kRecordPage).page, kRecordPage);
    EXPECT_EQ(PageBarSpecFor(12345).page, kOutputPage);
}

} // namespace
} // namespace fenno
