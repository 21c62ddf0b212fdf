// Start-up from the settings, the settings store itself, the language switch and the single
// instance hand-over.
#include "app/command_ids.h"
#include "app/master_controls.h"
#include "app/network_dialog.h"
#include "app/single_instance.h"
#include "tests/app/app_rig.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLockFile>
#include <QSignalSpy>
#include <QToolButton>
#include <QUuid>

namespace fenno::test {
namespace {

// No device and no simulator: the window as it comes up before any link.
RigOptions Offline() {
    RigOptions o;
    o.demo = false;
    o.firstAttemptMs = 60000;
    return o;
}

class StartupTest : public AppTest {};

// Only a stored integer 1 selects English; no value, 0, an unknown 7 and the string "en" each fall
// back to index 0 and the Chinese captions.
TEST_F(StartupTest, StartsInTheStoredLanguage) {
    struct Case {
        std::optional<QVariant> stored;
        bool english;
    } cases[] = {{std::nullopt, false}, {0, false}, {1, true}, {7, false}, {QString("en"), false}};
    for (const Case& c : cases) {
        AppSettings settings;
        // Clearing the store first keeps each case from seeing the language left by the case
        // before it.
        settings.Store().clear();
        if (c.stored) settings.Store().setValue("language", *c.stored);
        AppRig rig(Offline());
        ASSERT_TRUE(rig.started);
        // UpdateUi runs before any caption is read, so the checks see the captions for the stored
        // language.
        rig.app->UpdateUi();
        // Names the failing case in the message, using "none" when nothing was stored.
        const QString stored = c.stored ? c.stored->toString() : QStringLiteral("none");
        EXPECT_EQ(rig.app->LanguageIndex(), c.english ? 1 : 0) << stored.toStdString();
        EXPECT_EQ(rig.Ribbon().CategoryName(0), c.english ? "Input" : "输入控制");
        // The mic label carries the factory level 50 in both languages, formatted differently in
        // each.
        EXPECT_EQ(rig.Ribbon().Label(LevelSpecs()[0].label[0])->text(),
                  c.english ? "Mic    Vol:  50" : "话筒音量: 50"); // the factory content
        EXPECT_EQ(rig.Frame().LinkPane()->text(), c.english ? "Disconnected" : "未连接");
        // The window title stays the same in both languages.
        EXPECT_EQ(rig.Frame().windowTitle(), QStringLiteral("调音软件_V24.01_20180920"));
    }
}

// Only an eight-byte byte array is taken as the stored link record; five or nine bytes, an
// eight-character string, or no value at all leave the default flags {1, 1, 1}.
TEST_F(StartupTest, QtOptionOfAnotherLengthIsIgnored) {
    struct Case {
        QVariant stored;
        LinkFlags flags;
    } cases[] = {
        {QVariant(), {1, 1, 1}},
        {QByteArray("\x00\x01\x00\x00\x00\x00\x00\x00", 8), {0, 1, 0}},
        {QByteArray("\x00\x00\x00\x00\x00", 5), {1, 1, 1}},
        {QByteArray(9, '\0'), {1, 1, 1}},
        {QString("00000000"), {1, 1, 1}}, // eight characters, but not a record
    };
    for (const Case& c : cases) {
        AppSettings settings;
        settings.Store().clear();
        // An invalid QVariant marks the case where nothing is stored.
        if (c.stored.isValid()) settings.Store().setValue("QtOption", c.stored);
        // sync writes the value out before the rig starts and reads the settings.
        settings.Store().sync();
        AppRig rig(Offline());
        // On failure the stored value is printed in hex to identify the case.
        EXPECT_EQ(rig.app->Links(), c.flags) << c.stored.toByteArray().toHex().toStdString();
    }
}

TEST_F(StartupTest, FrameWritesTheLookAndKeepsItsMinimumSize) {
    // The frame overwrites the stored look 3 with 215 at start-up, which a fresh AppSettings then
    // reads back.
    AppSettings().Store().setValue("ApplicationLook", 3);
    AppRig rig(Offline());
    EXPECT_EQ(AppSettings().ApplicationLook(), 215);
    EXPECT_EQ(rig.Frame().minimumSize(), QSize(1040, 700));
    // Qt's minimum size clamps a smaller resize, so width and height stay at least 1040 and 700.
    rig.Frame().resize(800, 500);
    EXPECT_GE(rig.Frame().width(), 1040);
    EXPECT_GE(rig.Frame().height(), 700);
}

TEST_F(StartupTest, RecentListKeepsTenMostRecentFirst) {
    AppSettings s;
    // After twelve adds the list holds 11 down to 2, newest first; 0 and 1 have dropped off the
    // end.
    for (int i = 0; i < 12; ++i)
        s.AddRecentFile(QStringLiteral("/m/%1.mode").arg(i));
    s.AddRecentFile("/m/5.mode"); // again: moves to the front, no duplicate
    // Read back through a new AppSettings, so the stored list is what is checked; the expected
    // order is 5, 11, 10, 9, 8, 7, 6, 4, 3, 2.
    QStringList list = AppSettings().RecentFiles();
    ASSERT_EQ(list.size(), 10);
    EXPECT_EQ(list.front(), "/m/5.mode");
    EXPECT_EQ(list[1], "/m/11.mode");
    EXPECT_FALSE(list.contains("/m/1.mode"));
    EXPECT_EQ(list.count("/m/5.mode"), 1);
}

TEST_F(StartupTest, NetworkSettingsDefaults) {
    AppSettings s;
    // With nothing stored, the port is 30303 and the address is empty.
    EXPECT_EQ(s.IpPort(), 30303);
    EXPECT_TRUE(s.IpAddress().isEmpty());
    s.SetIp("10.0.0.7", 4001);
    // A fresh AppSettings sees the values SetIp wrote.
    EXPECT_EQ(AppSettings().IpPort(), 4001);
    EXPECT_EQ(AppSettings().IpAddress(), "10.0.0.7");
    // A port that is not a number reads as the default 30303, not as 0.
    s.Store().setValue("IPPort", "not a port");
    EXPECT_EQ(AppSettings().IpPort(), 30303);
}

TEST_F(StartupTest, LanguageToggleTwiceReturnsAndRecaptions) {
    AppRig rig(Offline());
    // Tool 521 opens the network dialog, as the cast checks; the dialog stays open through both
    // switches to show that open dialogs are recaptioned too.
    auto* dlg = qobject_cast<CDialogIP*>(rig.app->OpenTool(521));
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->windowTitle(), "网络连接");

    // Each kLanguage command flips the stored language between 0 and 1.
    rig.app->OnCommand(cmd::kLanguage);
    EXPECT_EQ(AppSettings().Language(), 1);
    EXPECT_EQ(rig.Ribbon().CategoryName(0), "Input");
    EXPECT_EQ(rig.Ribbon().CategoryName(1), "Output");
    // Both categories carry the same panel names, so each one is checked.
    for (int c : {0, 1}) {
        EXPECT_EQ(rig.Ribbon().Panel(c, 0)->Name(), "Mic  Vol");
        EXPECT_EQ(rig.Ribbon().Panel(c, 1)->Name(), "Effect Vol");
        EXPECT_EQ(rig.Ribbon().Panel(c, 5)->Name(), "Music Pitch+0");
    }
    EXPECT_EQ(rig.Ribbon().CheckBox(LevelSpecs()[2].mute[1])->text(), "Mute");
    EXPECT_EQ(rig.Ribbon().Button(cmd::kLoadFile[0])->text(), "LoadFile");
    EXPECT_EQ(rig.Ribbon().Button(cmd::kConnectIp)->text(), "Connect IP");
    EXPECT_EQ(rig.Frame().LinkPane()->text(), "Disconnected");
    EXPECT_EQ(dlg->windowTitle(), "Connect IP");

    rig.app->OnCommand(cmd::kLanguage);
    EXPECT_EQ(AppSettings().Language(), 0);
    EXPECT_EQ(rig.app->LanguageIndex(), 0);
    EXPECT_EQ(rig.Ribbon().CategoryName(0), "输入控制");
    EXPECT_EQ(rig.Ribbon().CategoryName(1), "输出调节");
    EXPECT_EQ(rig.Ribbon().Panel(1, 5)->Name(), "音乐变调+0");
    // Labels are rewritten with the current values, here the factory ones.
    const int effect = int(rig.Dev().Store().Host(1, 16));
    EXPECT_EQ(rig.Ribbon().Label(LevelSpecs()[1].label[0])->text(),
              QString::asprintf("效果总音量:%3d", effect));
    EXPECT_EQ(rig.Ribbon().Button(cmd::kConnectIp)->text(), "网络连接");
    EXPECT_EQ(dlg->windowTitle(), "网络连接");
}

QString UniqueName() {
    // A fresh UUID per call keeps the lock and listener names apart from other tests and runs.
    return QStringLiteral("fenno-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

TEST(SingleInstanceTest, SecondCopyHandsOverOrReportsAMissingWindow) {
    const QString name = UniqueName();
    SingleInstance first(name);
    // The first claim on a new name owns it.
    ASSERT_EQ(first.TryClaim(), SingleInstance::Claim::First);
    QSignalSpy activated(&first, &SingleInstance::activateRequested);
    {
        // The second copy is scoped so that it is destroyed before the test waits for the first
        // copy's signal.
        SingleInstance second(name);
        EXPECT_EQ(second.TryClaim(), SingleInstance::Claim::HandedOver);
    }
    // wait returns false if the signal already arrived before the call, hence the count check as
    // the alternative.
    EXPECT_TRUE(activated.wait(3000) || activated.count() == 1);
    EXPECT_EQ(activated.count(), 1);

    // A lock held by a copy that does not listen: no window to hand over to.
    const QString orphan = UniqueName();
    // The lock file is made under the runtime directory, or the temp directory when there is none,
    // so that a SingleInstance with the same name finds it held.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    QDir().mkpath(dir);
    QLockFile held(QDir(dir).filePath(orphan + ".lock"));
    // tryLock(0) takes the lock without waiting; since nothing listens under this name, the late
    // copy can only report NoWindow.
    ASSERT_TRUE(held.tryLock(0));
    SingleInstance late(orphan);
    EXPECT_EQ(late.TryClaim(), SingleInstance::Claim::NoWindow);
    EXPECT_EQ(SingleInstanceMessage(SingleInstance::Claim::NoWindow),
              QStringLiteral("已有一个实例在运行，但找不到它的主窗口！"));
}

TEST_F(StartupTest, SecondCopyRestoresTheMinimisedFirstWindow) {
    const QString name = UniqueName();
    RigOptions o = Offline();
    // The tweak enables single-instance handling under the shared name for the first app only.
    o.tweak = [&](AppOptions& a) {
        a.singleInstance = true;
        a.instanceName = name;
    };
    AppRig first(o);
    ASSERT_TRUE(first.started);
    first.Frame().showMinimized();
    ASSERT_TRUE(first.Frame().windowState() & Qt::WindowMinimized);
    QSignalSpy activated(first.app.get(), &CVelkorv13App::activated);

    AppOptions secondOptions;
    secondOptions.instanceName = name;
    secondOptions.systemHotplug = false;
    CVelkorv13App second(std::move(secondOptions));
    // Start returns false once the claim has been handed over to the first copy.
    EXPECT_FALSE(second.Start()); // ends at once, no message, no window
    EXPECT_EQ(second.Frame(), nullptr);

    // Activation arrives asynchronously, so the test waits up to three seconds for it before
    // checking the window state.
    ASSERT_TRUE(WaitFor([&] { return activated.count() == 1; }, 3000));
    EXPECT_FALSE(first.Frame().windowState() & Qt::WindowMinimized);
}

} // namespace
} // namespace fenno::test
