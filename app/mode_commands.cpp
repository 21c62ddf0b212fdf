/*
 * Turns ribbon command ids into device mode actions: loading, storing and restoring one of four
 * device modes, and reading or writing mode files. Load and restore share one sequence: clear the
 * device status, stop the status poll, pause, record the current mode, send the device command,
 * then run the sync dialog. Loading a file reads it into the device's stores, hands a pending mode
 * taken from the file name to the connection controller, starts the write job and runs the same
 * sync dialog. Each action returns early when no link is up; the file commands say so, the mode
 * commands stay silent.
 */
#include "app/mode_commands.h"

#include "app/application.h"
#include "app/command_ids.h"
#include "app/connection_controller.h"
#include "app/main_window.h"
#include "app/sync_dialog.h"
#include "app/ui_text.h"
#include "protocol/device.h"
#include "protocol/mode_file.h"
#include "ui/controls/page_widgets.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

namespace fenno {
namespace {

constexpr int kModeSettleMs = 50; // lets a status poll in flight finish before the mode changes
// Indexed by the zero-based mode, so only 0..3 are valid indexes, which is what each four-id
// command range yields.
constexpr const char* kChineseNumbers[4] = {"一", "二", "三", "四"};

QString VersionNotSupported() {
    return QStringLiteral("Mode file version not support!");
}

} // namespace

// English gives the one-based number, e.g. mode 2 gives "3?"; any other language gives the numeral
// from kChineseNumbers followed by "?".
QString ModeQuestionSuffix(int language, int mode) {
    return language == kEnglish ? QStringLiteral("%1?").arg(mode + 1)
                                : QString::fromUtf8(kChineseNumbers[mode]) + QStringLiteral("?");
}

QWidget* ModeCommands::Parent() const {
    return m_app.Frame();
}
int ModeCommands::Lang() const {
    return m_app.LanguageIndex();
}

bool ModeCommands::RequireLink() {
    if (m_app.Dev().IsConnected()) return true;
    m_app.ShowInfo(PickText(Lang(), "请先连接设备!", "Please connect device!"), kNoteMs);
    return false;
}

// Each range spans four consecutive ids, and the offset from its first id is the zero-based mode:
// kStoreMode1 + 2 stores mode 2, shown to the user as "3". The file commands accept either of two
// ribbon ids or the menu command.
bool ModeCommands::OnCommand(int id) {
    if (id >= cmd::kLoadMode1 && id < cmd::kLoadMode1 + 4) {
        LoadMode(id - cmd::kLoadMode1);
    } else if (id >= cmd::kStoreMode1 && id < cmd::kStoreMode1 + 4) {
        StoreMode(id - cmd::kStoreMode1);
    } else if (id >= cmd::kRestoreMode1 && id < cmd::kRestoreMode1 + 4) {
        RestoreMode(id - cmd::kRestoreMode1);
    } else if (id == cmd::kLoadFile[0] || id == cmd::kLoadFile[1] || id == cmd::kFileOpen) {
        LoadModeFile();
    } else if (id == cmd::kSaveFile[0] || id == cmd::kSaveFile[1] || id == cmd::kFileSave) {
        SaveModeFile();
    } else {
        return false;
    }
    return true;
}

void ModeCommands::LoadMode(int mode) {
    Device& dev = m_app.Dev();
    if (!dev.IsConnected()) return;
    // The question appears only when settings have changed; otherwise the mode loads with no
    // confirmation. Any answer but Yes leaves the device untouched.
    if (dev.State().settingsChanged) {
        QString text = PickText(Lang(), "参数已更改，确定要直接载入模式",
                                "Setting changed ! Are you sure load mode") +
                       ModeQuestionSuffix(Lang(), mode);
        if (QMessageBox::question(Parent(), PickText(Lang(), "信息", "Information"), text,
                                  QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return;
    }
    // Status is cleared and the poll stopped before the pause, so only a poll already in flight
    // can finish during it.
    dev.State().ClearStatus();
    dev.Link().statusPoll = false;
    QThread::msleep(kModeSettleMs);
    dev.State().currentMode = mode;
    dev.Cmd().LoadDeviceMode(mode);
    // The device answers 0x05, which starts the read job that ends this dialog.
    m_app.RunSyncDialog({});
}

void ModeCommands::StoreMode(int mode) {
    Device& dev = m_app.Dev();
    if (!dev.IsConnected()) return;
    QString text = PickText(Lang(), "确定要保存至机器模式", "Save to machine mode ") +
                   ModeQuestionSuffix(Lang(), mode);
    if (QMessageBox::question(Parent(), PickText(Lang(), "信息", "Information"), text,
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    // The save command goes out right after Yes; the progress note appears 500 ms later and stays
    // 2500 ms. Tying the timer to m_app drops the note if that object is destroyed first.
    dev.Cmd().SaveDeviceMode(mode);
    QString info =
        Lang() == 1
            ? QStringLiteral("Saving Mode %1 ……").arg(mode + 1)
            : QStringLiteral("正在储存模式%1,请稍等").arg(QString::fromUtf8(kChineseNumbers[mode]));
    QTimer::singleShot(kStoreInfoDelayMs, &m_app,
                       [this, info] { m_app.ShowInfo(info, kStoreInfoMs); });
}

void ModeCommands::RestoreMode(int mode) {
    Device& dev = m_app.Dev();
    if (!dev.IsConnected()) return;
    // Unlike LoadMode, the mode is clamped, so e.g. 5 restores mode 3 and -1 restores mode 0.
    mode = std::clamp(mode, 0, 3);
    dev.State().ClearStatus();
    dev.Link().statusPoll = false;
    QThread::msleep(kModeSettleMs);
    dev.State().currentMode = mode;
    dev.Cmd().RestoreDeviceMode(mode);
    m_app.RunSyncDialog({});
}

// A bad version, or a failure with no message, shows the fixed version text; any other failure
// shows the loader's message. Only after success does anything reach the device side, the
// recent-file list or the sync dialog.
bool ModeCommands::LoadAndWrite(const QString& path) {
    Device& dev = m_app.Dev();
    ModeFileError error;
    std::string model(dev.State().Info().Model());
    if (!fenno::LoadModeFile(path.toStdString(), dev.Store(), model, &error)) {
        if (error.badVersion || error.message.empty())
            QMessageBox::information(Parent(), QStringLiteral("Info"), VersionNotSupported());
        else
            QMessageBox::warning(Parent(), QStringLiteral("Info"),
                                 QString::fromStdString(error.message));
        return false;
    }
    auto pending = PendingModeFromName(path.toStdString());
    // When the file name yields no mode, -1 is passed instead.
    m_app.Connection().SetPendingMode(pending ? *pending : -1);
    dev.Jobs().StartWriteJob();
    m_app.Settings().AddRecentFile(path);
    m_app.RunSyncDialog({});
    return true;
}

void ModeCommands::LoadModeFile() {
    if (!RequireLink()) return;
    QString path = m_app.Files().open(Parent(), PickText(Lang(), "载入文件", "LoadFile"));
    // An empty path means the user cancelled the dialog.
    if (path.isEmpty()) return;
    LoadAndWrite(path);
}

void ModeCommands::SaveModeFile() {
    if (!RequireLink()) return;
    QString path = m_app.Files().save(Parent(), PickText(Lang(), "保存文件", "SaveFile"),
                                      QStringLiteral("name"));
    if (path.isEmpty()) return;
    Device& dev = m_app.Dev();
    // The device is told to save its current mode before the file is written from the stores.
    dev.Cmd().SaveDeviceMode(dev.State().currentMode);
    ModeFileError error;
    // On failure the path is not added to the recent files.
    if (!fenno::SaveModeFile(path.toStdString(), dev.Store(), dev.State().Info(), &error)) {
        QMessageBox::warning(Parent(), QStringLiteral("Can't write to file"),
                             QString::fromStdString(error.message));
        return;
    }
    m_app.Settings().AddRecentFile(path);
}

// A missing file is reported; a file whose suffix is not "mode" (compared case-insensitively, so
// "A.MODE" qualifies) or that arrives with no link is ignored without any message.
void ModeCommands::OpenDocument(const QString& path) {
    QFileInfo info(path);
    if (!info.exists()) {
        QMessageBox::warning(Parent(), QStringLiteral("文件打开错误"),
                             QStringLiteral("文件不存在！"));
        return;
    }
    if (info.suffix().compare(QLatin1String("mode"), Qt::CaseInsensitive) != 0) return;
    if (!m_app.Dev().IsConnected()) return;
    LoadAndWrite(path);
}

} // namespace fenno
