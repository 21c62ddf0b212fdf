// CRemoteDlg against the simulated amplifier: learning keys, Apply, remote files, and the
// unknown-byte, no-link and file-size mends.
#include "home/windows/remote_learning_window.h"
#include "tests/home/windows/home_rig.h"

#include <QAccessible>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace fenno {
namespace {

using test::HomeRig;

// Upper-case hex with no separators, the form the rig journal uses, so a file's bytes can be
// compared with a sent "63" payload.
std::string Hex(const QByteArray& b) {
    return b.toHex().toUpper().toStdString();
}

// Each test gets a synced rig and a shown dialog. The file chooser hook returns whatever `chosen`
// holds, so a test sets the path before SaveFile or LoadFile instead of answering a file dialog.
struct RemoteFixture : ::testing::Test {
    HomeRig home;
    std::unique_ptr<CRemoteDlg> dlg;
    QString chosen;

    void SetUp() override {
        // The key-table checks compare against the simulated device, so setup stops here if the
        // rig never synced.
        ASSERT_TRUE(home.rig.synced);
        dlg = std::make_unique<CRemoteDlg>(home.rig.context);
        dlg->SetFileChooser([this](bool) { return chosen; });
        dlg->show();
        home.SkipEvents();
    }
    QString Path(const QString& name) const { return home.docs.filePath(name); }
};

TEST_F(RemoteFixture, LearningAKeySendsItsNumberShowsTheCodeAndCloses) {
    struct Case {
        int key;
        const char* sent;
    };
    // Each learn sends command byte 60 followed by the key number in hex: key 1 gives 6001, and
    // key 25 (0x19) gives 6019.
    for (const Case c : {Case{1, "6001"}, Case{25, "6019"}}) {
        home.rig.ClearJournal();
        QTest::mouseClick(dlg->KeyButton(c.key), Qt::LeftButton);
        ASSERT_NE(dlg->StudyDialog(), nullptr);
        // The code shows only after the simulated device answers, so the test pumps events until
        // it appears.
        ASSERT_TRUE(home.PumpUntil([&] { return dlg->StudyDialog()->CodeShown(); }));
        // The expected text is the device's table byte for this key as two upper-case hex digits;
        // for example, 0x0A shows as "0A".
        const uint8_t code = home.rig.dev.Home().RemoteKeyTable()[size_t(c.key)];
        EXPECT_EQ(dlg->StudyDialog()->CodeText(),
                  QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper());
        // A learned key's byte counts as known from then on, so it no longer takes part in the
        // never-read question.
        EXPECT_TRUE(dlg->KnownBytes()[size_t(c.key)]);
        // The 3000 ms bound leaves room above the roughly one-second close delay.
        ASSERT_TRUE(home.PumpUntil([&] { return dlg->StudyDialog() == nullptr; }, 3000))
            << "closes about a second after the code";
        EXPECT_EQ(home.rig.PayloadsStarting("60"), std::vector<std::string>{c.sent});
        // A learn that ends with a code sends no 61, the payload the cancel path sends.
        EXPECT_TRUE(home.rig.PayloadsStarting("61").empty());
    }
}

TEST_F(RemoteFixture, CancellingEndsLearning) {
    QTest::mouseClick(dlg->KeyButton(7), Qt::LeftButton);
    ASSERT_NE(dlg->StudyDialog(), nullptr);
    // Language 0 labels key 7 in Chinese; the English text is checked below through
    // RemoteLearningText with language 1.
    EXPECT_EQ(dlg->StudyDialog()->findChild<QLabel*>()->text(),
              QStringLiteral("您正在学习的键：向右选择"));
    // Rejecting the study dialog is the cancel path, and it must send exactly one bare 61 payload.
    dlg->StudyDialog()->reject();
    home.rig.Drain();
    EXPECT_EQ(home.rig.PayloadsStarting("61"), std::vector<std::string>{"61"});
    EXPECT_EQ(RemoteLearningText(7, 1), QStringLiteral("Learning key:Right"));
}

TEST_F(RemoteFixture, ApplyAsksAboutBytesNeverReadAndSaysWhenThereIsNoLink) {
    // Bytes 16..29 were never reported by the device.
    home.answer = false;
    // With the answer set to No, Apply stops after its one question: there is no 63 write and no
    // info message.
    dlg->Apply();
    home.rig.Drain();
    EXPECT_EQ(home.questions.size(), 1);
    EXPECT_TRUE(home.rig.PayloadsStarting("63").empty());
    EXPECT_TRUE(home.infos.isEmpty());

    home.answer = true;
    dlg->Apply();
    home.rig.Drain();
    ASSERT_EQ(home.rig.PayloadsStarting("63").size(), 1u);
    // A 63 write is two hex characters of command plus 60 hex characters, that is, the 30-byte
    // table.
    EXPECT_EQ(home.rig.PayloadsStarting("63")[0].size(), 2u + 60u);
    EXPECT_EQ(home.infos.last(), QStringLiteral("遥控器键码保存成功!"));

    home.rig.dev.Disconnect(true);
    home.rig.ClearJournal();
    dlg->Apply();
    EXPECT_EQ(home.infos.last(), QStringLiteral("请先连接机器再进行此操作!"));
    EXPECT_TRUE(home.rig.PayloadsStarting("63").empty());
}

TEST_F(RemoteFixture, SaveWritesThirtyBytesUnderRemoAndLoadingSendsThemBack) {
    // Byte i is set to 0xA0 + i so that each position is distinct; for example, byte 5 is 0xA5, as
    // checked below.
    std::array<uint8_t, kRemoteKeyTableSize> table{};
    for (int i = 0; i < kRemoteKeyTableSize; ++i)
        table[size_t(i)] = uint8_t(0xA0 + i);
    home.rig.dev.Home().SetRemoteKeyTable(table);
    // The path ends in .bin, but the save forces the .remo extension, so the file lands at
    // keys.remo and keys.bin never appears.
    chosen = Path("keys.bin");
    dlg->SaveFile();
    // The save asks once because bytes 16..29 are still unknown.
    ASSERT_EQ(home.questions.size(), 1) << "bytes 16..29 unknown";
    QFile f(Path("keys.remo"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray saved = f.readAll();
    EXPECT_EQ(saved.size(), kRemoteKeyTableSize);
    EXPECT_EQ(uint8_t(saved[5]), 0xA5);
    EXPECT_EQ(home.infos.last(), QStringLiteral("保存遥控文件成功"));
    EXPECT_FALSE(QFile::exists(Path("keys.bin")));

    // Saving under keys.bin again would replace keys.remo: asked first, No keeps the file.
    home.questions.clear();
    home.answer = false;
    // The table is cleared so that an overwrite would change the file; declining must leave the
    // saved bytes as they were.
    home.rig.dev.Home().SetRemoteKeyTable({});
    dlg->SaveFile();
    EXPECT_EQ(home.questions.size(), 1);
    // f stays open from the first read, so seeking back rereads what is now on disk.
    f.seek(0);
    EXPECT_EQ(f.readAll(), saved);

    home.rig.ClearJournal();
    home.answer = true;
    dlg->LoadFile();
    home.rig.Drain();
    EXPECT_EQ(home.infos.last(), QStringLiteral("载入遥控文件成功"));
    // The load sends the whole 30-byte file back as a single 63 payload.
    EXPECT_EQ(home.rig.PayloadsStarting("63"), std::vector<std::string>{"63" + Hex(saved)});
    EXPECT_TRUE(dlg->KnownBytes().all()) << "a whole file makes every byte known";
}

TEST_F(RemoteFixture, LoadRefusesEmptyAndOverlongFiles) {
    const auto before = home.rig.dev.Home().RemoteKeyTable();
    // Sizes 0, 31 and 100 all fail: empty files and anything longer than the 30-byte table send
    // nothing and leave the device table unchanged.
    for (int size : {0, 31, 100}) {
        QFile f(Path("bad.remo"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(size, '\x11'));
        f.close();
        chosen = Path("bad.remo");
        home.rig.ClearJournal();
        dlg->LoadFile();
        home.rig.Drain();
        EXPECT_EQ(home.infos.last(), QStringLiteral("载入遥控文件失败")) << size;
        EXPECT_TRUE(home.rig.PayloadsStarting("63").empty()) << size;
        EXPECT_EQ(home.rig.dev.Home().RemoteKeyTable(), before) << size;
    }
    // A short file fills only its bytes.
    QFile f(Path("short.remo"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(3, '\x22'));
    f.close();
    chosen = Path("short.remo");
    dlg->LoadFile();
    const auto after = home.rig.dev.Home().RemoteKeyTable();
    EXPECT_EQ(after[2], 0x22);
    EXPECT_EQ(after[3], before[3]);
}

TEST(RemoteDialog, ForcedExtensionAndAccessibleNamesInBothLanguages) {
    // Only the file name's extension is replaced: the dot in the directory "a.b" is left alone, a
    // name without an extension gains .remo, and .remo is kept.
    EXPECT_EQ(ForceRemoExtension("/a.b/keys.bin"), "/a.b/keys.remo");
    EXPECT_EQ(ForceRemoExtension("/a.b/keys"), "/a.b/keys.remo");
    EXPECT_EQ(ForceRemoExtension("/x/keys.remo"), "/x/keys.remo");
    HomeRig home;
    // Each language gets a new dialog, built after SetLanguage, so its texts come out in that
    // language.
    for (int lang : {0, 1}) {
        home.rig.context.SetLanguage(lang);
        CRemoteDlg dlg(home.rig.context);
        dlg.show();
        for (QWidget* w : dlg.findChildren<QWidget*>()) {
            // Only widgets reachable by Tab are checked for an accessible name.
            if (!(w->focusPolicy() & Qt::TabFocus)) continue;
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            ASSERT_NE(a, nullptr);
            EXPECT_FALSE(a->text(QAccessible::Name).isEmpty())
                << lang << " " << w->metaObject()->className();
        }
        EXPECT_EQ(dlg.KeyButton(7)->text(), lang ? "Right" : "向右选择");
    }
}

} // namespace
} // namespace fenno
