// The ribbon's master controls against the simulator: what reaches the device, what both
// categories show, the limit and mute notices, the pitch words and the wheel.
#include "app/command_ids.h"
#include "app/info_box.h"
#include "app/master_controls.h"
#include "tests/app/app_rig.h"

#include <QCheckBox>
#include <QLabel>

namespace fenno::test {
namespace {

// Category indices into the slider, label and mute arrays of a LevelSpec and into
// SetActiveCategory: 0 input, 1 output.
constexpr int kInput = 0, kOutput = 1;
// LevelSpecs entries 0, 3 and 4 are the ones these tests use as Mic, Echo and Music.
const LevelSpec& Mic() {
    return LevelSpecs()[0];
}
const LevelSpec& Echo() {
    return LevelSpecs()[3];
}
const LevelSpec& Music() {
    return LevelSpecs()[4];
}

// The fixture builds its AppRig inside each test, so a test can set the language first and, as the
// noise gate test does, rebuild the rig.
class RibbonTest : public AppTest {
  protected:
    // The language is set before the AppRig exists, so the app starts in it. An ASSERT failing
    // here returns only from this helper.
    void StartSynced(int language = 1) {
        AppSettings().SetLanguage(language);
        rig = std::make_unique<AppRig>();
        ASSERT_TRUE(rig->started);
        ASSERT_TRUE(rig->WaitSynced());
    }
    CXBmpSlider* Slider(int id) { return rig->Ribbon().Slider(id); }
    QString Label(int id) { return rig->Ribbon().Label(id)->text(); }
    // Returns an empty string when no info box exists, so an empty expected notice means no notice
    // was shown.
    QString InfoText() {
        CInfoDlg* info = rig->app->InfoBox();
        return info ? info->Text() : QString();
    }

    std::unique_ptr<AppRig> rig;
};

TEST_F(RibbonTest, OutputMicSliderAt40SendsOnceAndSetsBothCategories) {
    StartSynced(1);
    rig->Ribbon().SetActiveCategory(kOutput);
    // The count of set-parameter frames before the drag, so that only the writes caused by the
    // drag are measured.
    const uint64_t writesBefore = rig->Sim().FramesIn(kCmdSetParam);

    // DragSlider returns the position it reached; the assert checks the drag got all the way to
    // 40.
    ASSERT_EQ(DragSlider(Slider(Mic().slider[kOutput]), 40), 40);
    ASSERT_TRUE(rig->Drain());

    // A whole drag sends a single write, not one for each position passed on the way.
    EXPECT_EQ(rig->Sim().FramesIn(kCmdSetParam) - writesBefore, 1u);
    EXPECT_DOUBLE_EQ(SimValue(rig->Sim(), 1, 14), 40.0);
    EXPECT_EQ(Slider(Mic().slider[kInput])->getPos(), 40);
    EXPECT_EQ(Slider(Mic().slider[kOutput])->getPos(), 40);
    // Every label of the mic channel, in both categories, shows the same padded text.
    for (int id : Mic().label)
        EXPECT_EQ(Label(id), QStringLiteral("Mic    Vol:  40"));
}

TEST_F(RibbonTest, LevelAboveTheDeviceMaximumIsCutToItWithANotice) {
    StartSynced(1);
    {
        // The device's machine settings say: microphone at most 60, music at most 30.
        std::lock_guard lock(rig->Dev().State().mutex);
        rig->Dev().State().machineSettings[5] = 60;
        rig->Dev().State().machineSettings[6] = 30;
    }
    rig->Dev().Cmd().SendMachineSettings();
    ASSERT_TRUE(rig->Drain());

    // Each case gives the asked drag position, the value the sim must hold and the other category
    // must show, and the notice expected. For example, Mic asked 80 with a maximum of 60 gives 60
    // and the notice; asked 55 gives 55 and no notice.
    struct Case {
        const LevelSpec& spec;
        int asked;
        int sent;
        const char* notice;
    } cases[] = {
        {Mic(), 80, 60, "Mic vol can't over max value!"},
        {Music(), 33, 30, "Music vol can't over max value!"},
        {Mic(), 55, 55, ""}, // below the maximum: no notice, the value as asked
    };
    for (const Case& c : cases) {
        // Any earlier notice is closed first, and a short wait lets the close happen, so each case
        // reads only its own notice.
        if (CInfoDlg* info = rig->app->InfoBox()) info->close();
        QTest::qWait(10);
        DragSlider(Slider(c.spec.slider[kInput]), c.asked);
        ASSERT_TRUE(rig->Drain());
        EXPECT_DOUBLE_EQ(SimValue(rig->Sim(), c.spec.level.module, c.spec.level.index), c.sent)
            << c.asked;
        // The slider in the other category follows the cut value, not the asked one.
        EXPECT_EQ(Slider(c.spec.slider[kOutput])->getPos(), c.sent);
        EXPECT_EQ(InfoText(), QString::fromUtf8(c.notice)) << c.asked;
    }
}

TEST_F(RibbonTest, MuteBoxFlipsTheOnParameterAndBothBoxesFollow) {
    StartSynced(1);
    const LevelSpec& m = Music();
    // sounding → muted → sounding, clicking alternately in the two categories
    const struct {
        int category;
        double expected;
    } steps[] = {{kInput, 0}, {kOutput, 100}, {kOutput, 0}};
    for (auto step : steps) {
        rig->Ribbon().SetActiveCategory(step.category);
        QCheckBox* box = rig->Ribbon().CheckBox(m.mute[step.category]);
        // x = 6 clicks near the box's left edge rather than on its text.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        ASSERT_TRUE(rig->Drain());
        EXPECT_DOUBLE_EQ(SimValue(rig->Sim(), m.on.module, m.on.index), step.expected);
        // Every mute box of the channel, in both categories, follows the parameter.
        for (int id : m.mute)
            EXPECT_EQ(rig->Ribbon().CheckBox(id)->isChecked(), step.expected == 0);
    }
    // A level change on the muted channel is sent and only noted.
    ASSERT_EQ(DragSlider(Slider(m.slider[kOutput]), 25), 25);
    ASSERT_TRUE(rig->Drain());
    EXPECT_DOUBLE_EQ(SimValue(rig->Sim(), m.level.module, m.level.index), 25.0);
    EXPECT_EQ(InfoText(), QStringLiteral("vol is mute"));
}

TEST_F(RibbonTest, PitchEndsSendTheBiasedWordAndNameTheActivePanel) {
    StartSynced(1);
    const struct {
        int pitch;
        uint8_t last;
        const char* name;
    } cases[] = {{-5, 0, "Music Pitch:-5"}, {5, 10, "Music Pitch:+5"}, {0, 5, "Music Pitch:+0"}};
    for (auto c : cases) {
        ASSERT_EQ(DragSlider(Slider(cmd::kPitchSlider[kInput]), c.pitch), c.pitch);
        ASSERT_TRUE(rig->Drain());
        EXPECT_EQ(SimWord(rig->Sim(), 4, 16), (std::array<uint8_t, 4>{0, 0, 0, c.last}));
        // The store keeps the unbiased pitch.
        EXPECT_EQ(rig->Dev().Store().musicPitch, c.pitch);
        EXPECT_EQ(Slider(cmd::kPitchSlider[kOutput])->getPos(), c.pitch);
        // Only the active category's pitch panel shows the value in its name, with a sign even for
        // zero ("+0").
        EXPECT_EQ(rig->Ribbon().Panel(kInput, 5)->Name(), QString::fromUtf8(c.name));
    }
    // The other category's pitch panel keeps its name.
    EXPECT_EQ(rig->Ribbon().Panel(kOutput, 5)->Name(), QStringLiteral("Music Pitch"));
}

TEST_F(RibbonTest, OneWheelNotchOverTheEchoPanelMovesTheChannelOneStep) {
    StartSynced(1);
    const int before = Slider(Echo().slider[kInput])->getPos();
    CRibbonPanel* echo = rig->Ribbon().Panel(kInput, 3);
    // Over the panel's label, not over the slider itself: the whole panel takes the wheel.
    QLabel* label = rig->Ribbon().Label(Echo().label[kInput]);
    // One notch up over the label moves the channel from before to before + 1 in both categories
    // and on the sim.
    SendWheel(label, label->rect().center(), 1);
    ASSERT_TRUE(rig->Drain());
    EXPECT_EQ(Slider(Echo().slider[kInput])->getPos(), before + 1);
    EXPECT_EQ(Slider(Echo().slider[kOutput])->getPos(), before + 1);
    EXPECT_DOUBLE_EQ(SimValue(rig->Sim(), 2, 34), before + 1);

    // A notch down over the panel itself brings it back to before.
    SendWheel(echo, echo->rect().center(), -1);
    ASSERT_TRUE(rig->Drain());
    EXPECT_EQ(Slider(Echo().slider[kOutput])->getPos(), before);
    // Over the tabs the wheel does nothing: it never switches categories.
    SendWheel(rig->Ribbon().Tabs(), QPoint(5, 5), -1);
    // The category is still 0 (input) after the wheel over the tabs.
    EXPECT_EQ(rig->Ribbon().ActiveCategory(), kInput);
}

// Each language gets a fresh app: StartSynced sets the language before the rig is built, and the
// reset at the end of the loop clears the rig for the next one.
TEST_F(RibbonTest, NoiseGateLabelWidthsDifferByLanguage) {
    for (int lang : {0, 1}) {
        StartSynced(lang);
        ASSERT_EQ(DragSlider(Slider(cmd::kGateSlider[kInput]), 8), 8);
        ASSERT_TRUE(rig->Drain());
        EXPECT_DOUBLE_EQ(SimValue(rig->Sim(), 4, 17), 8.0);
        // The padding after the colon differs by language: six spaces in English, two after the
        // Chinese label.
        EXPECT_EQ(Label(cmd::kGateLabel[kOutput]),
                  lang ? QStringLiteral("Noisegate:      8") : QStringLiteral("音乐噪声门:  8"));
        rig.reset();
    }
}

} // namespace
} // namespace fenno::test
