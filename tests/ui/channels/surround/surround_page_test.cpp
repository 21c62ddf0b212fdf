// CSSVCDlg against the simulated amplifier: drags on the room, typed positions, spinners,
// locate, reset, and what reached the device's memory and parameters.
#include "protocol/channel_logic.h"
#include "protocol/commands.h"
#include "protocol/param_address.h"
#include "protocol/value_kind.h"
#include "tests/support/page_rig.h"
#include "tests/support/page_test_util.h"
#include "ui/channels/page_bar.h"
#include "ui/channels/surround/spin_button.h"
#include "ui/channels/surround/surround_page.h"
#include "ui/channels/surround/surround_room_panel.h"
#include "ui/controls/control_id.h"
#include "ui/controls/image_button.h"
#include "ui/controls/image_slider.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace fenno {
namespace {

using test::DrainedPayloads;
using test::ExpectReachableControlsNamed;
using test::ExpectSlidersInRange;
using test::Hex;
using test::PageRig;
using test::SetStoreHost;
using test::ShowSettled;

// Payload prefix that selects what the tests count as writes of the surround layout block.
const std::string kLayoutWrite = Hex({0x85, 0x07, 0x0B, 0x14});
const std::string kLevelWrite = Hex({0x85, 0x06, 0xEB, 0x20});

// The third word of a filter message is the channel plus 5, so channel 0 is 5 and channel 3 is 8.
// The volume message in VolumeSliderSendsIndex24 uses the same offset.
std::string FilterPrefix(int ch) {
    return Hex({0x09, 0x00, uint32_t(ch + 5), 29, 6});
}

// The whole expected message is the FilterPrefix header followed by the six words
// SurroundDistanceFilter derives from a level in dB. This lets a sent payload be compared in full.
std::string FilterPayload(int ch, float level) {
    const std::array<uint32_t, 6> w = SurroundDistanceFilter(level);
    return Hex({0x09, 0x00, uint32_t(ch + 5), 29, 6}, w);
}

// Channel k plays role k: L, R, SL, SR, SUB, CEN, SBL, SBR.
constexpr std::array<int, 8> kRoles{kRoleL,   kRoleR,   kRoleSL,  kRoleSR,
                                    kRoleSub, kRoleCen, kRoleSBL, kRoleSBR};

// Each test starts with a synced rig and identity roles. Any device setup a test needs goes before
// Open, because the page takes what it shows from the store. Store changes made after Open need
// RefreshFromStore.
class SurroundPageTest : public ::testing::Test {
  public:
    void SetUp() override {
        ASSERT_TRUE(rig.synced);
        // openPage is replaced, so a page-bar click is recorded in opened instead of opening
        // anything.
        rig.context.Hooks().openPage = [this](int page, int) { opened.push_back(page); };
        SetRoles(kRoles);
    }

    // Writes each output channel's role parameter through the device commands. A page opened
    // afterwards maps sources to channels by these roles.
    void SetRoles(const std::array<int, 8>& roles) {
        for (int ch = 0; ch < kOutputChannels; ++ch) {
            const ParamAddress a = OutputChannelParams(ch).role;
            rig.dev.Cmd().SetParam(a.module, a.index, roles[size_t(ch)]);
        }
    }
    const ParamStore& Store() { return rig.dev.Store(); }

    // The language is set on the context before the page is built, and ShowSettled shows the page
    // and lets it settle. The fixture owns the page, so the returned reference is only valid until
    // the next Open.
    CSSVCDlg& Open(int language = 0) {
        rig.context.SetLanguage(language);
        page = std::make_unique<CSSVCDlg>(rig.context);
        ShowSettled(*page, rig);
        return *page;
    }

    std::vector<std::string> Sent(const std::string& prefix) {
        return DrainedPayloads(rig, prefix);
    }
    // The 20 layout bytes in the simulator's memory.
    std::vector<uint8_t> DeviceLayout() {
        // Draining first makes every queued write reach the simulator before its memory is read.
        EXPECT_TRUE(rig.Drain());
        const auto memory = rig.sim.Memory();
        // Byte 0 holds the width and byte 1 the length in whole metres. Point i's x sits at byte 2
        // + 2i in tenths of a metre, for example 0x0A for +1.0 and 0x14 for 2.0.
        return {memory.begin() + kSurroundLayoutOffset,
                memory.begin() + kSurroundLayoutOffset + kSurroundLayoutSize};
    }
    float DeviceLevel(int ch) {
        EXPECT_TRUE(rig.Drain());
        const auto memory = rig.sim.Memory();
        // Each channel's level takes four bytes starting at kSurroundLevelOffset, most significant
        // byte first. The assembled word's bits are copied unchanged into a float.
        const uint8_t* p = memory.data() + kSurroundLevelOffset + 4 * ch;
        const uint32_t w = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
        float f;
        std::memcpy(&f, &w, 4);
        return f;
    }

    // Types into a position field and presses Enter.
    void TypeRow(int row, int axis, const QString& text) {
        // Selecting all makes the typed text replace the old contents. Return commits it, and the
        // page then clamps, shows and writes the value.
        QLineEdit* f = page->PositionField(row, axis);
        f->setFocus();
        f->selectAll();
        QTest::keyClicks(f, text);
        QTest::keyClick(f, Qt::Key_Return);
    }

    // Drags a panel point to a room position along `steps` moves.
    void DragPoint(int index, RoomPoint to, int steps = 2) {
        // The drag starts from the point's current pixel centre and moves toward the target in
        // equal integer steps. The release lands exactly on ToPixel(to).
        CSSVolumePanel* panel = page->Panel();
        const QPoint from = panel->pixelCentre(index);
        const QPoint target = panel->roomGeometry().ToPixel(to);
        QTest::mousePress(panel, Qt::LeftButton, {}, from);
        for (int i = 1; i <= steps; ++i)
            QTest::mouseMove(panel, from + (target - from) * i / steps);
        QTest::mouseRelease(panel, Qt::LeftButton, {}, target);
    }

    PageRig rig;
    std::unique_ptr<CSSVCDlg> page;
    // Page numbers passed to openPage, in call order.
    std::vector<int> opened;
};

// ---- positions and levels ----

TEST_F(SurroundPageTest, MovingTheListenerOneMetreResendsAllEightLevels) {
    Open();
    // The spinner counts tenths, so listener x = 1 m shows as 10 and is written to layout byte 2
    // as 0x0A.
    DragPoint(0, {1, 0});
    EXPECT_EQ(page->PositionField(0, 0)->text(), "+1.0m");
    EXPECT_EQ(page->PositionSpin(0, 0)->value(), 10);
    EXPECT_FLOAT_EQ(Store().surround.pos[0][0], 1.0f);
    EXPECT_EQ(DeviceLayout()[2], 0x0A) << "listener X in tenths";
    // Source s sits in row s. The role it gets from kSurroundSourceTable is also its channel,
    // because the roles are the identity map. Each expected level comes from the listener's new
    // place and the source's stored position.
    for (int s = 1; s <= 8; ++s) {
        const int ch = kSurroundSourceTable[size_t(s - 1)].role; // channel k plays role k
        const auto& p = Store().surround.pos[size_t(s)];
        const float level = DistanceLevel({1, 0}, {p[0], p[1]});
        const std::vector<std::string> sent = Sent(FilterPrefix(ch));
        ASSERT_FALSE(sent.empty()) << "source " << s;
        EXPECT_EQ(sent.back(), FilterPayload(ch, level)) << "source " << s;
        EXPECT_FLOAT_EQ(DeviceLevel(ch), level) << "source " << s;
    }
}

TEST_F(SurroundPageTest, TypedSpeakerPositionIsClampedToTheRoom) {
    Open();
    // An x of 9.9 typed into row 1 of the default 4 m room is clamped to half the width, 2.0 m.
    // The spinner then shows 20, layout byte 4 (2 + 2·1) holds 0x14, and the panel point moves
    // with its y unchanged.
    TypeRow(1, 0, "9.9");
    EXPECT_EQ(page->PositionField(1, 0)->text(), "+2.0m");
    EXPECT_EQ(page->PositionSpin(1, 0)->value(), 20);
    EXPECT_FLOAT_EQ(Store().surround.pos[1][0], 2.0f);
    EXPECT_EQ(DeviceLayout()[4], 0x14);
    EXPECT_EQ(page->Panel()->point(1), (RoomPoint{2.0, Store().surround.pos[1][1]}));
}

// Every case expects -3 dB: the listener at (0,0) and the source at (2,0) give 3 - 3·2.
struct LevelCase {
    const char* name;
    std::array<int, 8> roles;
    int source;        // moved to 2 m right of the listener at the centre
    int expectChannel; // -1: no level sent
};

class SurroundLevels : public SurroundPageTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(SurroundLevels, GoToTheFirstChannelOfTheSourcesRole) {
    const LevelCase& c = GetParam();
    SetRoles(c.roles);
    Open();
    // The listener is centred and the traffic drained and cleared, so only the writes caused by
    // the source's move are counted.
    TypeRow(0, 0, "0");
    TypeRow(0, 1, "0");
    EXPECT_TRUE(rig.Drain());
    rig.ClearJournal();
    // Y is typed first, so once x becomes 2 the source is exactly 2 m from the listener.
    TypeRow(c.source, 1, "0");
    TypeRow(c.source, 0, "2");
    EXPECT_FALSE(Sent(kLayoutWrite).empty()) << "the layout is written in any case";
    // Only the first channel that plays the source's role receives a filter. Every other channel
    // gets none, and so does every channel when no channel plays the role.
    for (int ch = 0; ch < kOutputChannels; ++ch) {
        const std::vector<std::string> sent = Sent(FilterPrefix(ch));
        if (ch == c.expectChannel) {
            ASSERT_FALSE(sent.empty());
            EXPECT_EQ(sent.back(), FilterPayload(ch, -3.0f));
            EXPECT_FLOAT_EQ(DeviceLevel(ch), -3.0f);
        } else {
            EXPECT_TRUE(sent.empty()) << "channel " << ch;
        }
    }
}

// Source 2 is CEN, played by channel 5. Source 5 is SUB: in the second row channels 4 and 5 both
// play SUB, so only channel 4 gets the level. The third row gives SUB to no channel.
INSTANTIATE_TEST_SUITE_P(Table, SurroundLevels,
                         ::testing::Values(LevelCase{"CenSpeakerToCenChannel", kRoles, 2, 5},
                                           LevelCase{"TwoChannelsWithTheRoleOnlyTheFirst",
                                                     {kRoleL, kRoleR, kRoleSL, kRoleSR, kRoleSub,
                                                      kRoleSub, kRoleSBL, kRoleSBR},
                                                     5,
                                                     4},
                                           LevelCase{"NoChannelWithTheRoleSendsNoLevel",
                                                     {kRoleL, kRoleR, kRoleSL, kRoleSR, kRoleL,
                                                      kRoleCen, kRoleSBL, kRoleSBR},
                                                     5,
                                                     -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SurroundPageTest, PositionSpinnerStepsATenthAndApplies) {
    Open();
    const float y = Store().surround.pos[2][1];
    // One click on the up arrow adds a tenth to row 2's x and leaves y alone. Layout byte 6 (2 +
    // 2·2) becomes 0x01.
    QTest::mouseClick(page->PositionSpin(2, 0)->upButton(), Qt::LeftButton);
    EXPECT_EQ(page->PositionField(2, 0)->text(), "+0.1m");
    EXPECT_FLOAT_EQ(Store().surround.pos[2][0], 0.1f);
    EXPECT_FLOAT_EQ(Store().surround.pos[2][1], y);
    EXPECT_EQ(DeviceLayout()[6], 0x01);
}

TEST_F(SurroundPageTest, CenterPutsTheListenerBackAndResendsEveryLevel) {
    Open();
    TypeRow(0, 0, "1.5");
    EXPECT_TRUE(rig.Drain());
    rig.ClearJournal();
    // Center puts the listener back at (0,0). Every source's distance changes, so exactly one
    // filter goes to each output channel.
    QTest::mouseClick(page->CenterButton(), Qt::LeftButton);
    EXPECT_EQ(page->PositionField(0, 0)->text(), "+0.0m");
    EXPECT_EQ(page->PositionSpin(0, 0)->value(), 0);
    EXPECT_EQ(page->Panel()->point(0), (RoomPoint{0, 0}));
    EXPECT_EQ(DeviceLayout()[2], 0x80) << "a zero coordinate is written as 0x80";
    for (int ch = 0; ch < kOutputChannels; ++ch)
        EXPECT_EQ(Sent(FilterPrefix(ch)).size(), 1u) << ch;
}

TEST_F(SurroundPageTest, ResetRestoresTheFactoryLayoutAndZeroLevels) {
    Open();
    // Row 3 is moved and the room width stepped to 5, so Reset has something to restore.
    TypeRow(3, 0, "-1.7");
    QTest::mouseClick(page->RoomSpin(0)->upButton(), Qt::LeftButton);
    EXPECT_TRUE(rig.Drain());
    QTest::mouseClick(page->ResetButton(), Qt::LeftButton);
    // The block starts with a 4 × 4 room. Byte 8 (row 3's x) and byte 16 (row 7's x) are checked
    // against the fields at the end, which show +1.0 m and -0.5 m.
    const std::vector<uint8_t> want{0x04, 0x04, 0x80, 0x80, 0x8A, 0x0A, 0x80, 0x0A, 0x0A, 0x0A,
                                    0x8A, 0x8A, 0x80, 0x8A, 0x0A, 0x8A, 0x85, 0x80, 0x05, 0x80};
    EXPECT_EQ(DeviceLayout(), want);
    for (int ch = 0; ch < kOutputChannels; ++ch) {
        // After Reset every channel holds 0 dB in memory and got a 0 dB filter, not a level
        // derived from distance.
        EXPECT_EQ(DeviceLevel(ch), 0.0f) << ch;
        ASSERT_FALSE(Sent(FilterPrefix(ch)).empty());
        EXPECT_EQ(Sent(FilterPrefix(ch)).back(), FilterPayload(ch, 0.0f));
    }
    EXPECT_EQ(page->RoomField(0)->text(), "4m");
    EXPECT_EQ(page->RoomSpin(0)->value(), 4);
    EXPECT_EQ(page->PositionField(3, 0)->text(), "+1.0m");
    EXPECT_EQ(page->PositionField(7, 0)->text(), "-0.5m");
    EXPECT_EQ(page->Panel()->point(3), (RoomPoint{1.0, 1.0}));
}

// ---- dragging ----

TEST_F(SurroundPageTest, DragShowsAtOnceSendsAtMostEvery50msAndTheFinalStateOnRelease) {
    Open();
    CSSVolumePanel* panel = page->Panel();
    const RoomGeometry g = panel->roomGeometry();
    // Row 5 is dragged along y = -1 m from -1.5 m to +1.5 m in 40 moves.
    const QPoint from = panel->pixelCentre(5);
    QElapsedTimer clock;
    clock.start();
    QTest::mousePress(panel, Qt::LeftButton, {}, from);
    constexpr int kMoves = 40;
    for (int i = 1; i <= kMoves; ++i) {
        const QPoint at = g.ToPixel({-1.5 + 3.0 * i / kMoves, -1.0});
        QTest::mouseMove(panel, at);
        const RoomPoint shown = g.ToMetres(at);
        // The field follows every move at once, showing what ToMetres gives for the pointer pixel,
        // while the device writes are throttled.
        ASSERT_EQ(page->PositionField(5, 0)->text(), FormatMetres(shown.x)) << "move " << i;
    }
    const QPoint last = g.ToPixel({1.5, -1.0});
    QTest::mouseRelease(panel, Qt::LeftButton, {}, last);
    const qint64 elapsed = clock.elapsed();
    const size_t writes = Sent(kLayoutWrite).size();
    EXPECT_GE(writes, 1u);
    // The bound allows one layout write per elapsed kDragSendIntervalMs plus two, so 40 fast moves
    // cannot each produce a write.
    EXPECT_LE(writes, size_t(2 + elapsed / CSSVCDlg::kDragSendIntervalMs)) << elapsed << " ms";
    const RoomPoint final = g.ToMetres(last);
    EXPECT_FLOAT_EQ(Store().surround.pos[5][0], float(final.x));
    const std::vector<uint8_t> device = DeviceLayout();
    // The release writes the final state: byte 12 (2 + 2·5) equals the encoder's byte for the
    // store, which is 1.5 m.
    EXPECT_EQ(device[2 + 2 * 5], EncodeSurroundLayout(Store().surround)[2 + 2 * 5]);
    EXPECT_EQ(device[2 + 2 * 5], 0x0F) << "1.5 m in tenths";
    // A pending throttled write must not fire after the release.
    QTest::qWait(2 * CSSVCDlg::kDragSendIntervalMs);
    EXPECT_EQ(Sent(kLayoutWrite).size(), writes);
}

TEST_F(SurroundPageTest, RightButtonAndEmptySpotsDragNothing) {
    Open();
    CSSVolumePanel* panel = page->Panel();
    const QPoint listener = panel->pixelCentre(0);
    // A right-button drag on the listener moves nothing. A left press 2 px inside the area's
    // top-left corner picks no point, so that drag moves nothing either.
    QTest::mousePress(panel, Qt::RightButton, {}, listener);
    QTest::mouseMove(panel, listener + QPoint(40, 0));
    QTest::mouseRelease(panel, Qt::RightButton, {}, listener + QPoint(40, 0));
    const QPoint corner = panel->roomGeometry().Area().topLeft() + QPoint(2, 2);
    QTest::mousePress(panel, Qt::LeftButton, {}, corner);
    QTest::mouseMove(panel, corner + QPoint(30, 30));
    QTest::mouseRelease(panel, Qt::LeftButton, {}, corner + QPoint(30, 30));
    EXPECT_TRUE(Sent(kLayoutWrite).empty());
    EXPECT_EQ(panel->pixelCentre(0), listener);
}

// ---- room size ----

struct RoomCase {
    const char* name;
    // Runs on the opened page and may make checks of its own.
    std::function<void(SurroundPageTest&, CSSVCDlg&)> act;
    // The clamped sizes expected once act has run.
    int width, length;
};

class SurroundRoom : public SurroundPageTest, public ::testing::WithParamInterface<RoomCase> {};

TEST_P(SurroundRoom, IsClampedShownAndWritten) {
    const RoomCase& c = GetParam();
    CSSVCDlg& p = Open();
    c.act(*this, p);
    EXPECT_EQ(p.RoomField(0)->text(), QStringLiteral("%1m").arg(c.width));
    EXPECT_EQ(p.RoomField(1)->text(), QStringLiteral("%1m").arg(c.length));
    EXPECT_EQ(p.RoomSpin(0)->value(), c.width);
    EXPECT_EQ(p.RoomSpin(1)->value(), c.length);
    EXPECT_EQ(p.Panel()->roomGeometry().Width(), c.width);
    EXPECT_EQ(p.Panel()->roomGeometry().Length(), c.length);
    // Position spinners count tenths over half the room, so a width of 7 gives a maximum of 35
    // (3.5 m) and a length of 3 gives a minimum of -15.
    EXPECT_EQ(p.PositionSpin(4, 0)->maximum(), 5 * c.width);
    EXPECT_EQ(p.PositionSpin(4, 1)->minimum(), -5 * c.length);
}

// Typed sizes take effect only when Modify is clicked.
void TypeRoom(CSSVCDlg& p, const QString& w, const QString& l) {
    p.RoomField(0)->setText(w);
    p.RoomField(1)->setText(l);
    QTest::mouseClick(p.ModifyButton(), Qt::LeftButton);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SurroundRoom,
    ::testing::Values(RoomCase{"ModifyWithTypedSizes",
                               [](SurroundPageTest& t, CSSVCDlg& p) {
                                   // A trailing "m" in the length field is accepted.
                                   TypeRoom(p, "7", "3m");
                                   EXPECT_EQ(t.DeviceLayout()[0], 7);
                                   EXPECT_EQ(t.DeviceLayout()[1], 3);
                               },
                               7, 3},
                      RoomCase{"NonNumericIsTheSmallestRoomAndTwelveTheLargest",
                               [](SurroundPageTest&, CSSVCDlg& p) { TypeRoom(p, "abc", "12"); }, 1,
                               10},
                      RoomCase{"SpinnerClickWritesItsField",
                               [](SurroundPageTest& t, CSSVCDlg& p) {
                                   // A room spinner click writes at once without Modify: the
                                   // length goes from 4 to 5 in layout byte 1.
                                   QTest::mouseClick(p.RoomSpin(1)->upButton(), Qt::LeftButton);
                                   EXPECT_EQ(t.DeviceLayout()[1], 5);
                               },
                               4, 5},
                      RoomCase{"DeviceRoomOfZeroAndTwoHundred",
                               [](SurroundPageTest& t, CSSVCDlg& p) {
                                   t.rig.dev.Store().surround.width = 0;
                                   t.rig.dev.Store().surround.length = 200;
                                   // The store is changed directly and refreshed. The page shows
                                   // the sizes clamped to 1 and 10 but sends nothing.
                                   p.RefreshFromStore();
                                   EXPECT_TRUE(t.rig.Drain());
                                   EXPECT_TRUE(t.rig.Payloads().empty())
                                       << "a refresh sends nothing";
                               },
                               1, 10},
                      RoomCase{"DeviceRoomOfZeroIsWrittenBackClamped",
                               [](SurroundPageTest& t, CSSVCDlg& p) {
                                   t.rig.dev.Store().surround.width = 0;
                                   p.RefreshFromStore();
                                   // A later position edit writes the whole layout again, so the
                                   // width reaches the device as the clamped 1.
                                   t.TypeRow(1, 0, "0");
                                   EXPECT_EQ(t.DeviceLayout()[0], 1);
                               },
                               1, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SurroundPageTest, ShrinkingTheRoomLeavesSpeakersWhereTheyAre) {
    Open();
    TypeRoom(*page, "10", "10");
    // Row 1 is put at 4.5 m inside a 10 m room. Shrinking the room to 2 m keeps it at 4.5 m, and
    // its pixel lies right of the area.
    TypeRow(1, 0, "4.5");
    ASSERT_FLOAT_EQ(Store().surround.pos[1][0], 4.5f);
    TypeRoom(*page, "2", "2");
    EXPECT_FLOAT_EQ(Store().surround.pos[1][0], 4.5f);
    EXPECT_EQ(page->PositionField(1, 0)->text(), "+4.5m");
    EXPECT_GT(page->Panel()->pixelCentre(1).x(), page->Panel()->roomGeometry().Area().right());
}

// ---- volumes and locate ----

TEST_F(SurroundPageTest, VolumeSliderSendsIndex24) {
    const ParamAddress a = OutputChannelParams(3).surroundVolume;
    // Channel 3's surround volume is set before Open so the page starts at 250%. One Right key
    // press shows 251% and sends exactly one message, with channel word 8 and the value converted
    // as hundredths.
    rig.dev.Cmd().SetParam(a.module, a.index, 250);
    Open();
    EXPECT_EQ(page->VolumeValue(3)->text(), "250%");
    QTest::keyClick(page->VolumeSlider(3), Qt::Key_Right);
    EXPECT_EQ(page->VolumeValue(3)->text(), "251%");
    const std::vector<std::string> sent = Sent(Hex({0x09, 0x00, 8, 24}));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.back(), Hex({0x09, 0x00, 8, 24, 1},
                               std::array<uint32_t, 1>{HostToDevice(ValueKind::Hundredths, 251)}));
}

TEST_F(SurroundPageTest, LocateTicksOneBoxAndSendsItsRole) {
    // Channels 0 and 1 swap roles, so box 1 belongs to channel 1, which now plays L. The click
    // lands near the box's left edge at mid-height. Both messages must carry kRoleL, the channel's
    // role rather than its number.
    SetRoles({kRoleR, kRoleL, kRoleSL, kRoleSR, kRoleSub, kRoleCen, kRoleSBL, kRoleSBR});
    Open();
    QTest::mouseClick(page->LocateBox(1), Qt::LeftButton, {},
                      QPoint(8, page->LocateBox(1)->height() / 2));
    EXPECT_EQ(Sent(Hex({0x85, 0x07, 0x23, 0x01})).back(), Hex({0x85, 0x07, 0x23, 0x01, kRoleL}));
    EXPECT_EQ(Sent(Hex({0x09, 0x00, 4, 33})).back(),
              Hex({0x09, 0x00, 4, 33, 1}, std::array<uint32_t, 1>{uint32_t(kRoleL)}));
    // Ticking box 6 unticks every other box. Clicking it again unticks it, sends kLocateNone, and
    // leaves kLocateNone in the config byte of memory.
    QTest::mouseClick(page->LocateBox(6), Qt::LeftButton, {},
                      QPoint(8, page->LocateBox(6)->height() / 2));
    for (int k = 0; k < kOutputChannels; ++k)
        EXPECT_EQ(page->LocateBox(k)->isChecked(), k == 6) << k;
    QTest::mouseClick(page->LocateBox(6), Qt::LeftButton, {},
                      QPoint(8, page->LocateBox(6)->height() / 2));
    EXPECT_EQ(Sent(Hex({0x09, 0x00, 4, 33})).back(),
              Hex({0x09, 0x00, 4, 33, 1}, std::array<uint32_t, 1>{uint32_t(kLocateNone)}));
    EXPECT_EQ(rig.sim.Memory()[kSurroundConfigOffset], kLocateNone);

    // A device config of SR ticks box 3, the channel that plays SR.
    rig.dev.Cmd().SetSurroundConfig(kRoleSR);
    page->RefreshFromStore();
    for (int k = 0; k < kOutputChannels; ++k)
        EXPECT_EQ(page->LocateBox(k)->isChecked(), k == 3) << k;
}

TEST_F(SurroundPageTest, RefreshShowsRoleLabelsAndThePageBar) {
    // In language 1 the role label is the role's name in parentheses and the bar shows the
    // location button selected. A channel button goes through openPage with kOutputPage and also
    // selects that output channel.
    Open(1);
    EXPECT_EQ(page->RoleLabel(0)->text(),
              QStringLiteral("(%1)").arg(QString::fromUtf8(RoleName(kRoleL, 1).data())));
    EXPECT_TRUE(page->PageBar()->Button(kLocationButtonId)->isSelected());
    QTest::mouseClick(page->PageBar()->Button(kChannelButtonIds[2]), Qt::LeftButton);
    EXPECT_EQ(opened, std::vector<int>{kOutputPage});
    EXPECT_EQ(rig.context.OutputChannel(), 2);
}

// ---- hostile values and names ----

TEST_F(SurroundPageTest, HostileVolumesKeepEverySliderInRange) {
    Open();
    ParamStore& s = rig.dev.Store();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // For each hostile volume, the width is also set to 255 and point 1 to ±12.7 m. After a
    // refresh every slider must stay in range. The width clamps to 10, so x tops out at 50 tenths;
    // the length stays 4, so y stops at -20.
    for (double v : {nan, 1e30, -1e30, std::numeric_limits<double>::infinity()}) {
        for (int ch = 0; ch < kOutputChannels; ++ch)
            SetStoreHost(s, OutputChannelParams(ch).surroundVolume, v);
        s.surround.width = 255;
        s.surround.pos[1] = {12.7f, -12.7f};
        page->RefreshFromStore();
        ExpectSlidersInRange(page.get());
        EXPECT_EQ(page->PositionSpin(1, 0)->value(), 50);
        EXPECT_EQ(page->PositionSpin(1, 1)->value(), -20);
    }
}

TEST_F(SurroundPageTest, EveryInteractiveControlIsNamedAndCaptionsHaveDefaults) {
    Open();
    // Language 1 shows English captions and 0 Chinese ones. The loop ends on language 1, so the
    // accessible name reads "CEN Y" until the switch back to 0.
    for (int language : {0, 1}) {
        page->ApplyLanguage(language);
        ExpectReachableControlsNamed<QComboBox>(page.get(), std::to_string(language));
        std::vector<QString> texts;
        for (QLabel* l : page->findChildren<QLabel*>())
            texts.push_back(l->text());
        auto shows = [&](const char* t) {
            return std::find(texts.begin(), texts.end(), QString::fromUtf8(t)) != texts.end();
        };
        if (language == 1) {
            EXPECT_TRUE(shows("Width(m)") && shows("Length(m)") && shows("Unit:m") &&
                        shows("Audience source") && shows("Sound source"));
        } else {
            EXPECT_TRUE(shows("宽(m)") && shows("长(m)") && shows("长度单位:米(m)") &&
                        shows("听众位置") && shows("声源的位置"));
        }
    }
    EXPECT_EQ(page->PositionField(2, 1)->accessibleName(), "CEN Y");
    page->ApplyLanguage(0);
    EXPECT_EQ(page->PositionField(2, 1)->accessibleName(), QString::fromUtf8("中置 Y"));
}

} // namespace
} // namespace fenno
