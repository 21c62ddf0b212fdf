// The shell as a person meets it: windows opened through the program's own registry and page
// switching, against the built-in simulator, the way `fenno --demo` runs.
#include "app/command_ids.h"
#include "app/info_box.h"
#include "app/master_controls.h"
#include "home/windows/smart_plug_window.h"
#include "protocol/home_control.h"
#include "protocol/param_address.h"
#include "sim/sim_zwave.h"
#include "tests/app/app_rig.h"
#include "ui/channels/advanced_eq_window.h"
#include "ui/channels/compressor/compressor_page.h"
#include "ui/channels/delay/delay_page.h"
#include "ui/channels/music/effect_eq_box.h"
#include "ui/channels/music/music_page.h"
#include "ui/effects/echo_reverb_page.h"
#include "ui/tools/settings/machine_settings_dialog.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace fenno::test {
namespace {

// Empty fixture: each test builds its own AppRig with the options it needs.
class ShellTest : public AppTest {};

// The demo rig with a simulated Z-Wave home added, so the smart-plug window finds plugs; rigs
// built without it have no Z-Wave module.
RigOptions WithPlugs() {
    RigOptions o;
    o.tweak = [](AppOptions& a) { a.demoHome = std::make_unique<SimZWave>(); };
    return o;
}

// The simulator's memory bytes of a parameter row's first words (raw rows have no host value).
std::vector<uint8_t> SimWords(const SimDevice& sim, ParamAddress a, int words) {
    // Reads raw memory, 4 bytes per word, from the row's value offset: words = 4 gives 16 bytes.
    // An unknown address gives an empty vector.
    const auto mem = sim.Memory();
    const ParamEntry* row = FindParam(a.module, a.index);
    if (!row) return {};
    const size_t from = size_t(row->ValueOffset());
    return {mem.begin() + std::ptrdiff_t(from),
            mem.begin() + std::ptrdiff_t(from + 4 * size_t(words))};
}

// Sends only a release, with no press, for the tests that open tools through function keys on the
// frame.
void ReleaseKey(QWidget* w, Qt::Key key) {
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// One step of a slider that is sure to change it: right, or left at the top.
void StepSlider(CXBmpSlider* s) {
    // Focus first, so the key goes to this slider.
    s->setFocus();
    QTest::keyClick(s, s->getPos() < s->maximum() ? Qt::Key_Right : Qt::Key_Left);
}

TEST_F(ShellTest, EffectBoxesOpenTheUnitTheyStandForAndEditItsRows) {
    AppRig rig;
    ASSERT_TRUE(rig.WaitSynced());
    // Each case pairs a music sub-page and box with the effect unit it must open: sub-page 0 opens
    // the A units, sub-page 1 the B units.
    struct Case {
        int subPage;
        bool echoBox;
        int unit;
        ParamAddress level;
    } cases[] = {
        {0, true, kEchoA, EchoParams(0).level},
        {0, false, kReverbA, ReverbParams(0).level},
        {1, true, kEchoB, EchoParams(1).level},
        {1, false, kReverbB, ReverbParams(1).level},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        // The music page is opened again in each case, because clicking a box switches the view to
        // the effect page.
        auto* music = qobject_cast<CDialogMusic*>(rig.app->OpenPage(kMusicPage));
        ASSERT_NE(music, nullptr);
        music->SetSubPage(c.subPage);
        QTest::mouseClick(c.echoBox ? music->EchoBox() : music->ReverbBox(), Qt::LeftButton);
        CDialogEfx* efx = nullptr;
        // Waits for the switch to the effect page instead of expecting it to happen at once.
        ASSERT_TRUE(WaitFor(
            [&] { return (efx = qobject_cast<CDialogEfx*>(rig.View().CurrentPage())) != nullptr; },
            3000));
        EXPECT_EQ(efx->Unit(), c.unit);

        const double before = SimValue(rig.Sim(), c.level.module, c.level.index);
        StepSlider(efx->Slider(CDialogEfx::kLevel));
        ASSERT_TRUE(rig.Drain());
        EXPECT_NE(SimValue(rig.Sim(), c.level.module, c.level.index), before);
        // The sim's value changes and ends equal to the slider's new position.
        EXPECT_DOUBLE_EQ(SimValue(rig.Sim(), c.level.module, c.level.index),
                         efx->Slider(CDialogEfx::kLevel)->getPos());
    }
}

TEST_F(ShellTest, ClosedToolWindowsAreDestroyedWithTheirChildrenAndThePollComesBack) {
    // The answerer is created before the rig, so any box during start-up or the home read is
    // answered.
    BoxAnswerer boxes;
    AppRig rig(WithPlugs());
    ASSERT_TRUE(rig.WaitSynced());
    for (int id : {kToolHomeTheater, kToolRemote}) {
        SCOPED_TRACE(id);
        QPointer<QWidget> w = rig.app->OpenTool(id);
        ASSERT_TRUE(w);
        // While a tool window is open, the status poll is paused.
        EXPECT_TRUE(rig.app->Windows().StatusPollPaused());
        QPointer<QWidget> child;
        if (auto* plugs = qobject_cast<CDialogHomeTheater*>(w.data())) {
            // Waits for the home read before looking at plug records; the first record byte is
            // compared with kPlugDimmer to find dimmer plugs.
            ASSERT_TRUE(WaitFor([&] { return rig.Dev().Home().Synced(); }, 10000));
            for (int node : rig.Dev().Home().PlugNodes())
                if (rig.Dev().Home().GetPlugRecord(node)[0] == kPlugDimmer)
                    plugs->OperatePlug(node);
            child = plugs->DimmerWindow();
            ASSERT_TRUE(child);
        }
        // No status request while the window exists (a poll already sent may still land).
        QTest::qWait(600);
        const uint64_t polls = rig.Sim().FramesIn(kCmdStatus);
        QTest::qWait(1100);
        EXPECT_EQ(rig.Sim().FramesIn(kCmdStatus), polls);

        ASSERT_TRUE(w->close());
        // A closed tool window is deleted, and its dimmer child goes with it, so both QPointers
        // become null.
        ASSERT_TRUE(WaitFor([&] { return w.isNull(); }, 3000));
        EXPECT_TRUE(child.isNull());
        EXPECT_EQ(rig.app->Windows().FindTool(id), nullptr);
        EXPECT_FALSE(rig.app->Windows().StatusPollPaused());
        // More than one new status frame is required, so a single late frame can't pass as polling
        // having resumed.
        ASSERT_TRUE(WaitFor([&] { return rig.Sim().FramesIn(kCmdStatus) > polls + 1; }, 3000))
            << "the meters move again";
    }
}

TEST_F(ShellTest, ReopenedSmartPlugWindowTriesAFailedReadAgain) {
    BoxAnswerer boxes; // the failed read says so
    AppRig rig;        // a demo amplifier without a Z-Wave module
    ASSERT_TRUE(rig.WaitSynced());
    // The window is opened twice; each opening must send new Z-Wave frames, so a read that failed
    // before is tried again.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        const uint64_t frames = rig.Sim().ZWaveFramesIn();
        QPointer<QWidget> w = rig.app->OpenTool(kToolHomeTheater);
        ASSERT_TRUE(w);
        ASSERT_TRUE(WaitFor([&] { return rig.Sim().ZWaveFramesIn() > frames; }, 5000)) << attempt;
        ASSERT_TRUE(WaitFor([&] { return !rig.app->SyncDialog(); }, 10000));
        EXPECT_FALSE(rig.Dev().Home().Synced());
        w->close();
        // Waits for the window's deletion before reopening, so the second OpenTool makes a new
        // window.
        ASSERT_TRUE(WaitFor([&] { return w.isNull(); }, 3000));
    }
}

TEST_F(ShellTest, DimmerSetsTheLevelOnKeysWheelAndClicksBesideTheThumb) {
    AppRig rig(WithPlugs());
    ASSERT_TRUE(rig.WaitSynced());
    auto* plugs = qobject_cast<CDialogHomeTheater*>(rig.app->OpenTool(kToolHomeTheater));
    ASSERT_NE(plugs, nullptr);
    ASSERT_TRUE(WaitFor([&] { return rig.Dev().Home().Synced(); }, 10000));
    // 0 means no dimmer found; if there are several, the last one in the list is used.
    int dimmer = 0;
    for (int node : rig.Dev().Home().PlugNodes())
        if (rig.Dev().Home().GetPlugRecord(node)[0] == kPlugDimmer) dimmer = node;
    ASSERT_NE(dimmer, 0);
    plugs->OperatePlug(dimmer);
    CDlgZwaveLight* light = plugs->DimmerWindow();
    ASSERT_NE(light, nullptr);
    CXBmpSlider* slider = light->Slider();
    QTest::qWait(50);
    // Each step starts from the level the step before it left, beginning at 40.
    slider->setPos(40);

    // From 40: a right key gives 41, a wheel notch down gives 40, and a click right of the thumb
    // gives 41, one step toward the click rather than a jump to it.
    struct Step {
        const char* how;
        std::function<void()> act;
        int level;
    } steps[] = {
        {"key", [&] { QTest::keyClick(slider, Qt::Key_Right); }, 41},
        {"wheel", [&] { SendWheel(slider, slider->rect().center(), -1); }, 40},
        {"click beside the thumb",
         [&] {
             const SliderGeometry g = slider->mapping();
             // The click goes at the thumb's height, 3 pixels in from the slider's right edge.
             const QRect thumb = g.thumbRect(slider->getPos());
             QTest::mouseClick(slider, Qt::LeftButton, {},
                               QPoint(slider->width() - 3, thumb.center().y()));
         },
         41},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.how);
        slider->setFocus();
        s.act();
        EXPECT_EQ(slider->getPos(), s.level);
        EXPECT_TRUE(rig.app->Plugs().Pending());
        // Each change leaves one pending plug job that carries the dimmer node as arg1 and the new
        // level as arg2.
        EXPECT_EQ(rig.app->Plugs().PendingJob().kind, 0x13);
        EXPECT_EQ(rig.app->Plugs().PendingJob().arg1, dimmer);
        EXPECT_EQ(rig.app->Plugs().PendingJob().arg2, s.level);
        // The pending wait is cancelled, so the next step's checks see the job that step made.
        rig.app->Context().Hooks().cancelPendingWait();
    }
}

TEST_F(ShellTest, SliderSetThroughTheAccessibilityInterfaceSendsOnlyTheNewValue) {
    AppRig rig;
    ASSERT_TRUE(rig.WaitSynced());
    CXBmpSlider* mic = rig.Ribbon().Slider(LevelSpecs()[0].slider[0]);
    const ParamAddress a = LevelSpecs()[0].level;
    // The target always differs from the current position: 20 if the slider is at 30, otherwise
    // 30.
    const int target = mic->getPos() == 30 ? 20 : 30;
    ASSERT_TRUE(rig.Drain());
    // The journal is cleared after draining, so only frames caused by the accessibility call are
    // looked at.
    rig.Sim().ClearJournal();
    QAccessible::queryAccessibleInterface(mic)->valueInterface()->setCurrentValue(target);
    ASSERT_TRUE(rig.Drain());
    int sent = 0;
    for (const SimJournalEntry& e : rig.Sim().Journal()) {
        const std::vector<uint8_t>& b = e.bytes;
        // Keeps frames of at least 10 bytes whose byte 1 is 0x09 and whose bytes 3 and 4 hold this
        // parameter's address; bytes 6 to 9 carry the value, big-endian, and it is converted by
        // the row's kind.
        if (b.size() < 10 || b[1] != 0x09 || b[3] != a.module || b[4] != a.index) continue;
        ++sent;
        // Every matching frame must carry the target, so no value on the way to it was sent.
        EXPECT_NEAR(DeviceToHost(FindParam(a.module, a.index)->kind, LoadBe32(&b[6])), target,
                    1e-3);
    }
    EXPECT_GE(sent, 1);
    EXPECT_DOUBLE_EQ(SimValue(rig.Sim(), a.module, a.index), target);
}

TEST_F(ShellTest, NoiseGateAndPitchSlidersHaveTheirOwnNames) {
    AppRig rig;
    for (int lang : {0, 1}) {
        // The language is switched in place on the same app, so the names must follow the switch
        // without a rebuild.
        if (lang == 1) rig.app->ToggleLanguage();
        for (int side : {0, 1}) {
            const QString gate = rig.Ribbon().Slider(cmd::kGateSlider[side])->accessibleName();
            const QString pitch = rig.Ribbon().Slider(cmd::kPitchSlider[side])->accessibleName();
            EXPECT_EQ(gate, lang == 1 ? QStringLiteral("Noisegate") : QStringLiteral("噪声门"));
            EXPECT_NE(pitch, gate);
            EXPECT_FALSE(pitch.isEmpty());
        }
    }
}

TEST_F(ShellTest, BeforeAnyLinkTheRibbonShowsTheStores) {
    // There is no demo device, so the sliders and labels are checked against the store before any
    // link exists.
    RigOptions o;
    o.demo = false;
    o.firstAttemptMs = 60000;
    AppRig rig(o);
    for (int i = 0; i < kLevelChannels; ++i) {
        const LevelSpec& s = LevelSpecs()[size_t(i)];
        const double stored = rig.Dev().Store().Host(s.level.module, s.level.index);
        for (int side : {0, 1}) {
            CXBmpSlider* slider = rig.Ribbon().Slider(s.slider[side]);
            // Each slider shows the stored value rounded with lround, for example 29.5 shows as
            // 30; the label is built from that position.
            EXPECT_EQ(slider->getPos(), int(std::lround(stored))) << i << " side " << side;
            EXPECT_EQ(rig.Ribbon().Label(s.label[side])->text(),
                      LevelLabelText(LevelChannel(i), 0, slider->getPos()))
                << i << " side " << side;
        }
    }
}

TEST_F(ShellTest, CompressorAndDelayPagesWriteOneChannelWhateverTheLinks) {
    AppRig rig;
    ASSERT_TRUE(rig.WaitSynced());
    // With all links on and the output page's channel set to 5, the compressor page still starts
    // on channel 0 and writes only that channel.
    rig.app->Context().SetLinks({1, 1, 1});
    rig.app->SetOutputChannel(5);

    auto* comp = qobject_cast<CCompDlg*>(rig.app->OpenPage(kCompressorPage));
    ASSERT_NE(comp, nullptr);
    // The page keeps its own channel choice: CH 1 at first, not the output page's.
    EXPECT_EQ(comp->Channel(), 0);
    // Snapshots of 4 words (16 bytes) for channel 1 and channel 0, so the check shows that only
    // the page's own channel changed.
    const auto partner = SimWords(rig.Sim(), OutputChannelParams(1).compressor, 4);
    const auto own = SimWords(rig.Sim(), OutputChannelParams(0).compressor, 4);
    StepSlider(comp->Slider(0));
    ASSERT_TRUE(rig.Drain());
    EXPECT_NE(SimWords(rig.Sim(), OutputChannelParams(0).compressor, 4), own);
    EXPECT_EQ(SimWords(rig.Sim(), OutputChannelParams(1).compressor, 4), partner);
    // Another channel chosen there is the one the page opens on next time.
    comp->ChannelList()->setCurrentIndex(3);
    rig.app->OpenPage(kOutputPage);
    comp = qobject_cast<CCompDlg*>(rig.app->OpenPage(kCompressorPage));
    ASSERT_NE(comp, nullptr);
    EXPECT_EQ(comp->Channel(), 3);

    auto* delay = qobject_cast<CDelayDlg*>(rig.app->OpenPage(kDelayPage));
    ASSERT_NE(delay, nullptr);
    for (int row : {0, 2})
        if (!delay->Switch(row)->isChecked()) QTest::mouseClick(delay->Switch(row), Qt::LeftButton);
    const auto partnerMode = SimWords(rig.Sim(), OutputChannelParams(1).delayMode, 2);
    const auto ownMode = SimWords(rig.Sim(), OutputChannelParams(0).delayMode, 2);
    // Clicks the mode radio that isn't checked, so the click is sure to change the mode: (0,0) if
    // (0,1) is checked, otherwise (0,1).
    const int mode = delay->ModeRadio(0, 1)->isChecked() ? 0 : 1;
    QTest::mouseClick(delay->ModeRadio(0, mode), Qt::LeftButton);
    ASSERT_TRUE(rig.Drain());
    EXPECT_NE(SimWords(rig.Sim(), OutputChannelParams(0).delayMode, 2), ownMode);
    EXPECT_EQ(SimWords(rig.Sim(), OutputChannelParams(1).delayMode, 2), partnerMode);

    // The page's rows start at 1.5 ms.
    QLineEdit* box = delay->DelayBox(2);
    box->setFocus();
    box->selectAll();
    // Typing 0.5, below the row's minimum, is raised to 1.5: the box shows "1.5ms" and the sim
    // holds 1.5 for channel 2's delay time.
    QTest::keyClicks(box, QStringLiteral("0.5"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->text(), QStringLiteral("1.5ms"));
    ASSERT_TRUE(rig.Drain());
    const ParamAddress time = OutputChannelParams(2).delayTime;
    EXPECT_NEAR(SimValue(rig.Sim(), time.module, time.index), 1.5, 1e-4);
}

TEST_F(ShellTest, AdvancedEqResetAsksNothing) {
    AppRig rig;
    ASSERT_TRUE(rig.WaitSynced());
    BoxAnswerer boxes;
    // A released F6 on the main frame opens the advanced EQ tool.
    ReleaseKey(&rig.Frame(), Qt::Key_F6);
    auto* eq = qobject_cast<CAdvEQDlg*>(rig.app->Windows().FindTool(kToolAdvEq));
    ASSERT_NE(eq, nullptr);
    eq->ResetButton()->click();
    QTest::qWait(100);
    // Within 100 ms no box was asked; only the info text appears.
    EXPECT_EQ(boxes.Count(), 0u);
    ASSERT_NE(rig.app->InfoBox(), nullptr);
    EXPECT_EQ(rig.app->InfoBox()->Text(), QStringLiteral("正在复位均衡..."));
}

TEST_F(ShellTest, MachineSettingsOpenTheAutomaticSubDialog) {
    AppRig rig;
    ASSERT_TRUE(rig.WaitSynced());
    ReleaseKey(&rig.Frame(), Qt::Key_F7);
    auto* settings = qobject_cast<CSetDlg*>(rig.app->Windows().FindTool(kToolMachineSettings));
    ASSERT_NE(settings, nullptr);
    // Fails only when both the accessible name and the text are empty, so the button has at least
    // one name.
    EXPECT_FALSE(settings->AutoSubButton()->accessibleName().isEmpty() &&
                 settings->AutoSubButton()->text().isEmpty());
    QTest::mouseClick(settings->AutoSubButton(), Qt::LeftButton);
    // The automatic sub dialog is registered as a tool of its own, found through the registry once
    // the button is clicked.
    QWidget* autoSub = rig.app->Windows().FindTool(kToolAutoSub);
    ASSERT_NE(autoSub, nullptr);
    EXPECT_TRUE(autoSub->isVisible());
}

TEST_F(ShellTest, ReadCutShortSaysSoAndLeavesTheLinkDown) {
    AppSettings().SetLanguage(1);
    RigOptions o;
    // The device falls silent in the middle of the image read.
    o.tweak = [](AppOptions& a) { a.demoServer.silentAfter = 30; };
    BoxAnswerer boxes;
    AppRig rig(o);
    // Allows up to 20 s for the read to stall and for the box reporting it.
    ASSERT_TRUE(WaitFor([&] { return boxes.Count() >= 1; }, 20000));
    EXPECT_EQ(boxes.Boxes().front().text,
              QStringLiteral("Synchronisation did not finish; please connect again"));
    ASSERT_TRUE(WaitFor([&] { return !rig.app->SyncDialog(); }, 3000));
    // After the failed read the link is down, the connection notice isn't shown and the status
    // poll isn't running.
    EXPECT_FALSE(rig.Dev().IsConnected());
    EXPECT_FALSE(rig.app->Notifier().Shown());
    EXPECT_EQ(rig.Frame().LinkPane()->text(), QStringLiteral("Disconnected"));
    EXPECT_FALSE(rig.app->Connection().StatusPollRunning());
    // A further 300 ms, so a second box for the same failure would be caught.
    QTest::qWait(300);
    EXPECT_EQ(boxes.Count(), 1u) << "one box, not a second one for the same failure";
}

} // namespace
} // namespace fenno::test
