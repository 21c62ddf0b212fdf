/*
 * Drives a CEqPanel, wrapped in a menu hook and placed inside a key-recording host widget, with
 * simulated mouse, wheel and key events, then checks the signals it emits, the band values it
 * changes, hit testing, layout, language, accessibility and painting. The panel's signals become
 * short strings in log, so each case states the sequence it expects as a list of strings. The hook
 * records the menus the panel asked for in asked and answers with the command preset in answer.
 * Table tests rebuild the host and panel for every case with Build, so no case sees another's
 * state.
 */
#include "eq/eq_response.h"
#include "tests/ui/eq/eq_panel_test_util.h"
#include "tests/ui/grab_util.h"
#include "ui/eq/eq_panel.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace fenno {
namespace {

using test::Hover;
using test::NearHandle;
using test::Wheel;
using Panel = test::MenuHookPanel<CEqPanel>;
using Log = std::vector<std::string>;

constexpr QSize kPanelSize{436, 338}; // plot 394 x 300 px at (36, 18)
constexpr int kMusicBlock = 6;
constexpr int kOutputBlock = 7;
constexpr int kBand1k = 5; // 1000 Hz in the music and output blocks

// Records keys that the panel lets through to its dialog.
class KeyHost : public QWidget {
  public:
    // Key codes that reached the host, in order; an empty list after a key press means the panel
    // kept the key.
    std::vector<int> keys;

  protected:
    // Qt passes a key event the panel does not accept on to its parent, so this override sees
    // exactly the keys the panel let through.
    void keyPressEvent(QKeyEvent* e) override { keys.push_back(e->key()); }
};

class EqPanelTest : public ::testing::Test {
  public:
    void SetUp() override { Build(true); }

    void Build(bool show) {
        // Replacing host deletes the old host and, through Qt parenting, the old panel, so panel
        // must be renewed here every time.
        log.clear();
        host = std::make_unique<KeyHost>();
        host->resize(kPanelSize.width() + 20, kPanelSize.height() + 20);
        panel = new Panel(host.get());
        // The panel sits 10 px inside the host, so panel and host coordinates differ.
        panel->setGeometry(QRect(QPoint(10, 10), kPanelSize));
        // The music block is the default; output-block cases call SetBlock again in their setup.
        panel->SetBlock(kMusicBlock);
        QObject::connect(panel, &CEqPanel::BandChanged,
                         [this](int i) { log.push_back("changed " + std::to_string(i)); });
        QObject::connect(panel, &CEqPanel::BandGrabbed,
                         [this](int i) { log.push_back("grab " + std::to_string(i)); });
        QObject::connect(panel, &CEqPanel::BackgroundClicked,
                         [this] { log.push_back("background"); });
        // paste is 0 for copy and 1 for paste, so Paste EQ in the music block logs "copy 1 6".
        QObject::connect(panel, &CEqPanel::CopyPasteRequest, [this](int paste, int block) {
            log.push_back("copy " + std::to_string(paste) + " " + std::to_string(block));
        });
        if (show) {
            // show is false only for the never-painted test; otherwise the test waits until the
            // host is exposed before sending events.
            host->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        }
    }

    // Left or right drag from one point to another in a few steps.
    void Drag(Qt::MouseButton button, QPoint from, QPoint to) {
        QTest::mousePress(panel, button, Qt::NoModifier, from);
        // Four evenly spaced moves; the offset is multiplied by s before dividing by 4, so the
        // last move lands exactly on to.
        for (int s = 1; s <= 4; ++s)
            QTest::mouseMove(panel, from + (to - from) * s / 4);
        QTest::mouseRelease(panel, button, Qt::NoModifier, to);
    }

    QPoint EmptySpot() const { return {36 + 200, 18 + 40}; } // +11 dB, no band there

    std::unique_ptr<KeyHost> host;
    Panel* panel = nullptr;
    Log log;
};

// Trims a log to its first and last entries plus its length, for drags whose step count varies.
Log Ends(const Log& l) {
    // A log with fewer than two entries is returned as it is, so a drag that logs only its grab
    // compares as one entry.
    if (l.size() < 2) return l;
    return {l.front(), l.back()};
}

TEST_F(EqPanelTest, MouseActionsTable) {
    struct Case {
        const char* what;
        std::function<void(EqPanelTest&)> setup;
        std::function<void(EqPanelTest&)> act;
        Log expected;
        bool endsOnly; // drags: compare first and last signal only
        std::function<void(EqPanelTest&)> check;
    };
    const auto none = [](EqPanelTest&) {};
    // The point is computed when the case runs, after Build and the setup have placed the handles.
    const auto click = [](Qt::MouseButton b, std::function<QPoint(EqPanelTest&)> at) {
        return [b, at](EqPanelTest& t) { QTest::mouseClick(t.panel, b, Qt::NoModifier, at(t)); };
    };
    const auto onBand = [](int i, int dx = 0, int dy = 0) {
        // dx and dy move the click off the handle centre to probe the grab reach: 9 px still
        // grabs, 10 px in either axis misses.
        return [=](EqPanelTest& t) { return NearHandle(*t.panel, i, dx, dy); };
    };
    const auto empty = [](EqPanelTest& t) { return t.EmptySpot(); };
    const auto selected = [](int i) {
        return [i](EqPanelTest& t) { EXPECT_EQ(t.panel->SelectedBand(), i); };
    };
    const auto menus = [](std::vector<Panel::Asked> m) {
        // Compares the whole ordered list of menus the panel asked for.
        return [m](EqPanelTest& t) { EXPECT_EQ(t.panel->asked, m); };
    };
    const auto answer = [](int command) {
        // Presets the command the hook returns the next time the panel asks for a menu.
        return [command](EqPanelTest& t) { t.panel->answer = command; };
    };

    const std::vector<Case> cases = {
        {"left click on a handle sends BandGrabbed only",
         none,
         click(Qt::LeftButton, onBand(kBand1k)),
         {"grab 5"},
         false,
         selected(kBand1k)},
        {"left click on empty space sends BackgroundClicked only",
         none,
         click(Qt::LeftButton, empty),
         {"background"},
         false,
         selected(-1)},
        {"9 px away in x and y still grabs",
         none,
         click(Qt::LeftButton, onBand(kBand1k, 9, -9)),
         {"grab 5"},
         false,
         selected(kBand1k)},
        {"10 px away in x misses",
         none,
         click(Qt::LeftButton, onBand(kBand1k, 10, 0)),
         {"background"},
         false,
         selected(-1)},
        {"10 px away in y misses",
         none,
         click(Qt::LeftButton, onBand(kBand1k, 0, -10)),
         {"background"},
         false,
         selected(-1)},
        {"kind 0 cannot be grabbed with the left button",
         [](EqPanelTest& t) { t.panel->SetBandKind(kBand1k, kFilterOff); },
         click(Qt::LeftButton, onBand(kBand1k)),
         {"background"},
         false,
         selected(-1)},
        {"overlapping handles: the left button picks the lower index",
         [](EqPanelTest& t) { t.panel->SetBandFrequency(kBand1k - 1, 1000); },
         click(Qt::LeftButton, onBand(kBand1k)),
         {"grab 4"},
         false,
         selected(kBand1k - 1)},
        {"right button 15 px away picks the band and offers the kind menu",
         none,
         click(Qt::RightButton, onBand(kBand1k, 15, 15)),
         {"changed 5", "changed 5"},
         false,
         menus({Panel::Kind})},
        {"right button on kind 0 picks it",
         [](EqPanelTest& t) { t.panel->SetBandKind(kBand1k, kFilterOff); },
         click(Qt::RightButton, onBand(kBand1k)),
         {"changed 5", "changed 5"},
         false,
         menus({Panel::Kind})},
        {"right click on empty space offers copy and paste; Copy EQ",
         answer(CEqPanel::kCmdCopyEq),
         click(Qt::RightButton, empty),
         {"copy 0 6"},
         false,
         menus({Panel::CopyPaste})},
        {"Paste EQ",
         answer(CEqPanel::kCmdPasteEq),
         click(Qt::RightButton, empty),
         {"copy 1 6"},
         false,
         menus({Panel::CopyPaste})},
        {"kind menu LP: gain 0, Q 0.7",
         [](EqPanelTest& t) {
             // Gain is set first so the check can show that choosing LP resets it to 0 and sets Q
             // to 0.7.
             t.panel->SetBandGain(kBand1k, 6);
             t.panel->answer = 2026;
         },
         click(Qt::RightButton, onBand(kBand1k)),
         {"changed 5", "changed 5", "changed 5"},
         false,
         [](EqPanelTest& t) {
             const EqBand& b = *t.panel->Band(kBand1k);
             EXPECT_EQ(b.kind, kFilterLowPass);
             EXPECT_EQ(b.gain, 0.0f);
             EXPECT_FLOAT_EQ(b.q, 0.7f);
         }},
        {"left drag of a PEQ band to the top gives +15.0 dB",
         none,
         [](EqPanelTest& t) {
             const QPoint h = NearHandle(*t.panel, kBand1k);
             // y = 18 is the plot's top edge; keeping x leaves the frequency near 1 kHz while the
             // gain goes to +15 dB.
             t.Drag(Qt::LeftButton, h, {h.x(), 18});
         },
         {"grab 5", "changed 5"},
         true,
         [](EqPanelTest& t) {
             const EqBand& b = *t.panel->Band(kBand1k);
             EXPECT_FLOAT_EQ(b.gain, 15.0f);
             EXPECT_NEAR(b.frequency, 1000.0f, 20.0f);
         }},
        {"left drag of an LP band keeps its gain at 0",
         [](EqPanelTest& t) { t.panel->SetBandKind(kBand1k, kFilterLowPass); },
         [](EqPanelTest& t) {
             const QPoint h = NearHandle(*t.panel, kBand1k);
             // Moves 40 px right and up near the top; an LP band follows the frequency change but
             // keeps 0 dB gain.
             t.Drag(Qt::LeftButton, h, {h.x() + 40, 30});
         },
         {"grab 5", "changed 5"},
         true,
         [](EqPanelTest& t) {
             const EqBand& b = *t.panel->Band(kBand1k);
             EXPECT_EQ(b.gain, 0.0f);
             EXPECT_GT(b.frequency, 1500.0f);
         }},
        {"right drag changes Q and shows no menu",
         none,
         [](EqPanelTest& t) {
             const QPoint h = NearHandle(*t.panel, kBand1k);
             // A 24 px right drag with the right button; the check expects the default Q of 1.41
             // plus 2.0, and no menu.
             t.Drag(Qt::RightButton, h, h + QPoint(24, 0));
         },
         {"changed 5", "changed 5"},
         true,
         [](EqPanelTest& t) {
             EXPECT_NEAR(t.panel->Band(kBand1k)->q, 1.41f + 2.0f, 1e-4);
             EXPECT_TRUE(t.panel->asked.empty());
         }},
        {"a right press during a left drag is ignored",
         none,
         [](EqPanelTest& t) {
             QTest::mousePress(t.panel, Qt::LeftButton, Qt::NoModifier,
                               NearHandle(*t.panel, kBand1k));
             // The right click lands on band 2's handle mid-drag; the log holds only the grab and
             // no menu is asked, so the right press neither picks band 2 nor opens a menu.
             QTest::mouseClick(t.panel, Qt::RightButton, Qt::NoModifier, NearHandle(*t.panel, 2));
             QTest::mouseRelease(t.panel, Qt::LeftButton, Qt::NoModifier,
                                 NearHandle(*t.panel, kBand1k));
         },
         {"grab 5"},
         false,
         [](EqPanelTest& t) { EXPECT_TRUE(t.panel->asked.empty()); }},
        {"output block: followers 10..12 cannot be pressed",
         [](EqPanelTest& t) {
             t.panel->SetBlock(kOutputBlock);
             t.panel->SetBandGain(9, 12); // master moves up, followers stay at 0 dB
         },
         [](EqPanelTest& t) {
             // With the master at +12 dB, the followers' handles stay behind at 0 dB, so both
             // clicks reach the background: the left click logs "background" and the right click
             // offers copy and paste.
             QTest::mouseClick(t.panel, Qt::LeftButton, Qt::NoModifier, NearHandle(*t.panel, 10));
             QTest::mouseClick(t.panel, Qt::RightButton, Qt::NoModifier, NearHandle(*t.panel, 11));
         },
         {"background"},
         false,
         menus({Panel::CopyPaste})},
        {"output block: dragging the master moves all four",
         [](EqPanelTest& t) { t.panel->SetBlock(kOutputBlock); },
         [](EqPanelTest& t) {
             const QPoint h = NearHandle(*t.panel, 9);
             // FreqToX gives the x for 2 kHz; keeping the handle's y moves only the frequency.
             const int x2k = static_cast<int>(t.panel->Geometry().FreqToX(2000));
             t.Drag(Qt::LeftButton, h, {x2k, h.y()});
         },
         {"grab 9", "changed 9"},
         true,
         [](EqPanelTest& t) {
             const float f = t.panel->Band(9)->frequency;
             EXPECT_NEAR(f, 2000.0f, 20.0f);
             // The followers must hold exactly the master's frequency, not just a value near it.
             for (int i = 10; i <= 12; ++i)
                 EXPECT_EQ(t.panel->Band(i)->frequency, f) << i;
         }},
        {"output block: kind menu LP on the master gives Butterworth 24 dB",
         [](EqPanelTest& t) {
             t.panel->SetBlock(kOutputBlock);
             t.panel->answer = 2026;
         },
         click(Qt::RightButton, onBand(9)),
         {"changed 9", "changed 9", "changed 9"},
         false,
         [](EqPanelTest& t) {
             const std::vector<int> kinds{t.panel->Band(9)->kind, t.panel->Band(10)->kind,
                                          t.panel->Band(11)->kind, t.panel->Band(12)->kind};
             // The master and its three followers get the same kinds that the group test expects
             // in the device records for this crossover.
             EXPECT_EQ(kinds, (std::vector<int>{18, 20, 1, 1}));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh host and panel; log is cleared after the setup, so only the
        // action's signals are compared.
        Build(true);
        c.setup(*this);
        log.clear();
        c.act(*this);
        // Drags compare only their first and last entries, because the number of "changed" signals
        // in between depends on the move steps.
        EXPECT_EQ(c.endsOnly ? Ends(log) : log, c.expected);
        c.check(*this);
    }
}

TEST_F(EqPanelTest, HoverShowsTheHigherOfOverlappingHandles) {
    // With band 4 moved onto band 5's 1 kHz, hovering picks the higher index, unlike the left
    // click, which picks the lower one; hover reaches 15 px in x but not 16.
    panel->SetBandFrequency(kBand1k - 1, 1000);
    Hover(panel, NearHandle(*panel, kBand1k, 15, 0));
    EXPECT_EQ(panel->HoveredBand(), kBand1k);
    Hover(panel, NearHandle(*panel, kBand1k, 16, 0));
    EXPECT_EQ(panel->HoveredBand(), -1);
    // Kind 0 is never hovered.
    panel->SetBandKind(kBand1k, kFilterOff);
    Hover(panel, NearHandle(*panel, kBand1k));
    // With band 5 off, the band under it, band 4, is hovered instead, and hovering emits no
    // signals.
    EXPECT_EQ(panel->HoveredBand(), kBand1k - 1);
    EXPECT_TRUE(log.empty());
}

TEST_F(EqPanelTest, WheelAndKeysTable) {
    struct Case {
        const char* what;
        int kind;
        float hz;
        // For keys this is read from the host, which receives only keys the panel did not accept.
        std::function<bool(EqPanelTest&)> act; // returns whether the event was accepted
        bool accepted;
        Log expected;
        float expectHz, expectGain, expectQ;
    };
    const auto wheel = [](int delta) {
        return [delta](EqPanelTest& t) {
            // Wheel reports whether the panel accepted the event; 120 is one standard wheel notch.
            return Wheel(t.panel, NearHandle(*t.panel, kBand1k), delta);
        };
    };
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        return [k, m](EqPanelTest& t) {
            QTest::keyClick(t.panel, k, m);
            // The key counts as accepted when nothing reached the host.
            return t.host->keys.empty();
        };
    };
    // Worked values from the table: one wheel notch moves gain by 0.1 dB, and Up by 0.2 dB; Right
    // at 15 kHz steps 100 Hz to 15100, Ctrl+Right only 1 Hz to 15001, and Right at 20 kHz stays
    // put yet still logs a change; keypad plus adds 0.1 to Q, Ctrl+Equal 0.01, and Minus takes 0.1
    // off.
    const std::vector<Case> cases = {
        {"wheel up on PEQ", 1, 1000, wheel(120), true, {"changed 5"}, 1000, 0.1f, 1.41f},
        {"wheel down on LS", 4, 1000, wheel(-120), true, {"changed 5"}, 1000, -0.1f, 0.7f},
        {"wheel on LP is left to default handling", 2, 1000, wheel(120), false, {}, 1000, 0, 0.7f},
        {"Ctrl+Right at 15 kHz",
         1,
         15000,
         key(Qt::Key_Right, Qt::ControlModifier),
         true,
         {"changed 5"},
         15001,
         0,
         1.41f},
        {"Right at 15 kHz", 1, 15000, key(Qt::Key_Right), true, {"changed 5"}, 15100, 0, 1.41f},
        {"Right at 20 kHz stays",
         1,
         20000,
         key(Qt::Key_Right),
         true,
         {"changed 5"},
         20000,
         0,
         1.41f},
        {"Up on PEQ", 1, 1000, key(Qt::Key_Up), true, {"changed 5"}, 1000, 0.2f, 1.41f},
        {"keypad plus raises Q",
         1,
         1000,
         key(Qt::Key_Plus, Qt::KeypadModifier),
         true,
         {"changed 5"},
         1000,
         0,
         1.51f},
        {"main-keyboard equals with Ctrl",
         1,
         1000,
         key(Qt::Key_Equal, Qt::ControlModifier),
         true,
         {"changed 5"},
         1000,
         0,
         1.42f},
        {"minus lowers Q", 1, 1000, key(Qt::Key_Minus), true, {"changed 5"}, 1000, 0, 1.31f},
        {"other keys change nothing and stay in the panel",
         1,
         1000,
         key(Qt::Key_Escape),
         true,
         {},
         1000,
         0,
         1.41f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Build(true);
        // Kind, frequency and selection are set fresh for band 5 before each case; expectQ differs
        // by kind, 1.41 for the PEQ cases and 0.7 for the others.
        panel->SetBandKind(kBand1k, c.kind);
        panel->SetBandFrequency(kBand1k, c.hz);
        panel->SetSelectedBand(kBand1k);
        log.clear();
        EXPECT_EQ(c.act(*this), c.accepted);
        EXPECT_EQ(log, c.expected);
        const EqBand& b = *panel->Band(kBand1k);
        EXPECT_FLOAT_EQ(b.frequency, c.expectHz);
        EXPECT_FLOAT_EQ(b.gain, c.expectGain);
        EXPECT_NEAR(b.q, c.expectQ, 1e-5);
    }
}

TEST_F(EqPanelTest, KeysAndWheelWithoutSelectionDoNothing) {
    // With no band selected, the wheel is not accepted, yet Right and Return still do not reach
    // the host, and no signal is logged.
    QTest::keyClick(panel, Qt::Key_Right);
    QTest::keyClick(panel, Qt::Key_Return);
    EXPECT_FALSE(Wheel(panel, NearHandle(*panel, kBand1k), 120));
    EXPECT_TRUE(host->keys.empty());
    EXPECT_TRUE(log.empty());
}

TEST_F(EqPanelTest, NeverPaintedPanelHitTestsAndComputesCurves) {
    // Build(false) leaves the panel unshown, so handles and curves must come from the geometry
    // alone, without a paint.
    Build(false);
    ASSERT_FALSE(panel->isVisible());
    panel->SetBandGain(kBand1k, 6);
    const EqBand& b = *panel->Band(kBand1k);
    // CentreIndex picks the response sample at 1 kHz for the plot width, where this band's curve
    // reaches its full +6 dB.
    EXPECT_FLOAT_EQ(b.response[CentreIndex(1000, panel->Geometry().Width())], 6.0f);
    QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier, NearHandle(*panel, kBand1k, 9, 9));
    EXPECT_EQ(log, Log{"grab 5"});
    // A resize while hidden moves the handles too.
    panel->resize(kPanelSize * 2);
    log.clear();
    // NearHandle reads the doubled geometry, so this click grabs band 2 only if the panel
    // recomputed its handles on the resize.
    QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier, NearHandle(*panel, 2));
    EXPECT_EQ(log, Log{"grab 2"});
}

TEST_F(EqPanelTest, TooSmallPanelIgnoresTheMouse) {
    // At full size the plot starts 36 px in and 18 px down, so a 40 x 30 panel leaves little or no
    // plot; every click, right click and drag below must log nothing, ask for no menu and leave
    // the band as it was.
    panel->resize(40, 30);
    panel->SetBandGain(kBand1k, 3);
    const EqBand before = *panel->Band(kBand1k);
    for (QPoint at : {QPoint(5, 5), QPoint(38, 20), QPoint(20, 10)}) {
        QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseClick(panel, Qt::RightButton, Qt::NoModifier, at);
        // Each drag moves 15 px down from its point, which would change the gain of any band it
        // grabbed.
        Drag(Qt::LeftButton, at, at + QPoint(1, 15));
    }
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(panel->asked.empty());
    EXPECT_EQ(panel->Band(kBand1k)->gain, before.gain);
    EXPECT_EQ(panel->Band(kBand1k)->frequency, before.frequency);
    panel->grab(); // painting an empty plot must not fail
}

TEST_F(EqPanelTest, TitleGivesWayToTheInfoLineWhenBothDoNotFit) {
    struct Case {
        int width;
        int language;
        int selected;
        bool titleShown;
    };
    // At 900 px both fit in either language; at 436 px with a selection the title gives way; with
    // no selection there is no info line, so the title stays; at 300 px it gives way again.
    const Case cases[] = {
        {900, 0, kBand1k, true},  {900, 1, kBand1k, true}, // room for both
        {436, 1, kBand1k, false}, {436, 0, -1, true},      // no info line without a selection
        {300, 0, kBand1k, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " px, language " << c.language);
        panel->resize(c.width, kPanelSize.height());
        panel->SetLanguage(c.language);
        panel->SetSelectedBand(c.selected);
        EXPECT_EQ(panel->TitleVisible(), c.titleShown);
        // Painting each layout checks that the drawing path copes with that width and language.
        panel->grab();
    }
}

TEST_F(EqPanelTest, MenusFollowTheLanguage) {
    panel->SetLanguage(1);
    QStringList texts;
    for (QAction* a : panel->KindMenu()->actions())
        texts << a->text();
    // Language 1 gives English texts, and the kind menu lists five kinds in this order.
    EXPECT_EQ(texts, (QStringList{"PEQ", "LP", "HP", "LS", "HS"}));
    EXPECT_EQ(panel->CopyPasteMenu()->actions().at(1)->text(), QStringLiteral("Paste EQ"));
    panel->SetLanguage(0);
    EXPECT_EQ(panel->KindMenu()->actions().at(0)->text(), QStringLiteral("参量(PEQ)"));
    EXPECT_EQ(panel->CopyPasteMenu()->actions().at(0)->text(), QStringLiteral("复制均衡"));
}

TEST_F(EqPanelTest, AccessibleNameAndDescription) {
    // Strong focus lets both tab and click give the panel the keyboard.
    EXPECT_EQ(panel->focusPolicy(), Qt::StrongFocus);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(panel);
    ASSERT_NE(a, nullptr);
    // The accessible name follows the language and the block; the description counts bands from
    // one, so index 5 reads as band 6 and index 9 as band 10.
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("音乐均衡"));
    panel->SetLanguage(1);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Music EQ"));
    EXPECT_TRUE(a->text(QAccessible::Description).contains("10 bands"));
    QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier, NearHandle(*panel, kBand1k));
    EXPECT_TRUE(a->text(QAccessible::Description).contains("selected band 6 (PEQ, 1000Hz"))
        << a->text(QAccessible::Description).toStdString();
    panel->SetBlock(kOutputBlock);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("CH1 EQ"));
    // A crossover master reads as the filter it forms.
    panel->SetBandKind(9, kFilterLowPass);
    panel->SetGroupCrossover(9, 3);
    panel->SetSelectedBand(9);
    EXPECT_TRUE(a->text(QAccessible::Description).contains("selected band 10 (LP,"))
        << a->text(QAccessible::Description).toStdString();
}

// ---------------------------------------------------------------- painting

bool Near(QColor a, QRgb b, int tolerance = 8) {
    // Each channel is compared separately, e.g. 0x141414 matches 0x1A1A1A at tolerance 8 but not
    // 0x1D1D1D.
    const QColor c = QColor::fromRgb(b);
    return std::abs(a.red() - c.red()) <= tolerance &&
           std::abs(a.green() - c.green()) <= tolerance &&
           std::abs(a.blue() - c.blue()) <= tolerance;
}

// Counts pixels in a logical rectangle that match a colour.
int CountNear(const QImage& img, QRect logical, QRgb colour, int tolerance = 40) {
    // The default tolerance of 40 per channel is wider than Near's 8, so blended pixels at the
    // edges of a stroke count too.
    const QImage part = test::Region(img, logical);
    int n = 0;
    for (int y = 0; y < part.height(); ++y)
        for (int x = 0; x < part.width(); ++x)
            n += Near(part.pixelColor(x, y), colour, tolerance) ? 1 : 0;
    return n;
}

// Checks, in logical pixels, the background colour, a grid line, the sum curve near its peak, the
// title, the info line once a band is selected, and white pixels in the middle of the plot once
// bypass is shown.
TEST_F(EqPanelTest, PaintsGridCurveHandlesAndOverlays) {
    panel->SetLanguage(1);
    panel->SetBandGain(kBand1k, 9);
    const EqPlotGeometry g = panel->Geometry();
    QImage img = test::Grab(panel);
    EXPECT_TRUE(Near(test::PixelAt(img, {2, 2}), 0x141414));
    // The -12 dB grid line is one crisp logical pixel at every pixel ratio.
    const int y12 = static_cast<int>(std::lround(g.GainToY(-12)));
    EXPECT_TRUE(Near(test::PixelAt(img, {60, y12}), 0x404040));
    EXPECT_TRUE(Near(test::PixelAt(img, {60, y12 + 1}), 0x141414));
    EXPECT_TRUE(Near(test::PixelAt(img, {60, y12 - 1}), 0x141414));
    // Sum curve (FF00C8FF) near the +9 dB peak at 1 kHz.
    const PlotPoint peak = g.HandleCentre(*panel->Band(kBand1k));
    EXPECT_GT(CountNear(img, QRect(peak.x - 30, peak.y - 4, 60, 8), 0x00C8FF), 0);
    // Title in yellow above the plot's right end; no info line without a selection.
    EXPECT_GT(CountNear(img, QRect(g.Plot().right - 80, 0, 80, 18), 0xFFFF00), 0);
    // Nothing green may appear in the info-line area while no band is selected.
    EXPECT_EQ(CountNear(img, QRect(36, 2, 200, 14), 0x00FF00), 0);

    panel->SetSelectedBand(kBand1k);
    img = test::Grab(panel);
    EXPECT_GT(CountNear(img, QRect(36, 2, 200, 14), 0x00FF00), 0);
    // +9.0 dB is yellow in the info line.
    EXPECT_GT(CountNear(img, QRect(200, 2, 230, 14), 0xFFFF00), 0);

    // White must be absent from this middle area before bypass is shown and present in more than
    // 20 pixels after.
    EXPECT_EQ(CountNear(img, QRect(150, 140, 140, 60), 0xFFFFFF, 10), 0);
    panel->SetBypassShown(true);
    img = test::Grab(panel);
    EXPECT_GT(CountNear(img, QRect(150, 140, 140, 60), 0xFFFFFF, 10), 20);
}

} // namespace
} // namespace fenno
