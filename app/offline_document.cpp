/*
 * Keeps a mode file as the editable stores while no device is linked. Open loads the file into a
 * fresh store built from the factory image and swaps it in keeping the pitch; the undo stack's
 * clean flag then drives Dirty and the changed signal. When a link comes up, NoteLinkUp copies the
 * stores aside; once the device's read ends, AfterLinkRead compares and, if they differ, lets the
 * user write the file to the device, keep the device's settings and close the file, or drop the
 * link. AfterLinkRead does nothing unless NoteLinkUp ran first with a file open.
 */
#include "app/offline_document.h"

#include "app/edit_history.h"
#include "protocol/device.h"
#include "protocol/mode_file.h"
#include "protocol/store_transfer.h"
#include "ui/controls/page_widgets.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace fenno {

OfflineDocument::OfflineDocument(Device& dev, EditHistory& history, Hooks hooks, QObject* parent)
    : QObject(parent), m_dev(dev), m_history(history), m_hooks(std::move(hooks)) {
    // Forwarding cleanChanged lets views update when an edit or an undo crosses the saved state.
    connect(&m_history.Stack(), &QUndoStack::cleanChanged, this, &OfflineDocument::changed);
}

QString OfflineDocument::FileName() const {
    return QFileInfo(m_path).fileName();
}

bool OfflineDocument::Dirty() const {
    return IsOpen() && !m_history.Stack().isClean();
}

bool OfflineDocument::Open(const QString& path, QString* error) {
    // A short file keeps the factory's values past its end, never the last device's.
    ParamStore store;
    store.LoadFactoryImage();
    store.ApplyDeviceImage();
    ModeFileError e;
    DeviceInfo header;
    // Loading goes into the local store, so a failed read leaves the device's stores untouched.
    if (!LoadModeFile(path.toStdString(), store, {}, &e, &header)) {
        if (error) *error = QString::fromStdString(e.message);
        return false;
    }
    ReplaceStoresKeepingPitch(m_dev.Store(), store);
    m_header = header;
    m_path = path;
    // The history restarts before being marked clean, so the freshly opened file is the saved
    // state.
    m_history.Restart();
    m_history.Stack().setClean();
    if (m_hooks.refresh) m_hooks.refresh();
    emit changed();
    return true;
}

bool OfflineDocument::Save(QString* error) {
    return IsOpen() && SaveAs(m_path, error);
}

bool OfflineDocument::SaveAs(const QString& path, QString* error) {
    m_history.Settle();
    ModeFileError e;
    // The identity is the file's own, or the device's once one is linked.
    const DeviceInfo info = m_dev.IsConnected() ? m_dev.State().Info() : m_header;
    if (!SaveModeFile(path.toStdString(), m_dev.Store(), info, &e)) {
        if (error) *error = QString::fromStdString(e.message);
        return false;
    }
    // Only a successful write adopts the new path and clears Dirty; a failure keeps the old path
    // and state.
    m_path = path;
    m_history.Stack().setClean();
    emit changed();
    return true;
}

// The stores keep their values; only the path and the aside copy go, so IsOpen and Dirty turn
// false.
void OfflineDocument::Close() {
    m_path.clear();
    m_aside.reset();
    emit changed();
}

void OfflineDocument::NoteLinkUp() {
    if (!IsOpen()) return;
    m_history.Settle();
    // Taken only while a file is open, so without an open file AfterLinkRead returns false at
    // once.
    m_aside = m_dev.Store();
}

// Requires m_aside to hold a value; each caller here calls it before resetting m_aside.
void OfflineDocument::RestoreFileStores() {
    ReplaceStoresKeepingPitch(m_dev.Store(), *m_aside);
}

bool OfflineDocument::AfterLinkRead() {
    if (!m_aside) return false;
    if (DiffStores(*m_aside, m_dev.Store()).Empty()) {
        m_aside.reset();
        return false; // equal: the link goes on without a question
    }
    const LinkChoice choice =
        m_hooks.askLinkChoice ? m_hooks.askLinkChoice(FileName()) : LinkChoice::UseDevice;
    switch (choice) {
    case LinkChoice::WriteToDevice:
        RestoreFileStores();
        m_aside.reset();
        // The write job sends the image; the EQ working copy is its first part.
        std::copy(m_dev.Store().eq.begin(), m_dev.Store().eq.end(), m_dev.Store().image.begin());
        if (m_hooks.startWrite) m_hooks.startWrite();
        return true;
    case LinkChoice::UseDevice:
        // The file stays as it was saved; from now on the program shows the device.
        m_aside.reset();
        Close();
        return false;
    case LinkChoice::Cancel:
        // The link is dropped first, then the file's settings are put back; the file stays open.
        m_dev.Disconnect(true);
        RestoreFileStores();
        m_aside.reset();
        if (m_hooks.refresh) m_hooks.refresh();
        return true;
    }
    return false;
}

OfflineDocument::LinkChoice OfflineDocument::AskWithBox(QWidget* parent, int lang,
                                                        const QString& fileName) {
    QMessageBox box(QMessageBox::Question, PickText(lang, "设备已连接", "Device connected"),
                    PickText(lang, "设备的设置与打开的文件 %1 不同。",
                             "The device's settings differ from the open file %1.")
                        .arg(fileName),
                    QMessageBox::NoButton, parent);
    QPushButton* write =
        box.addButton(PickText(lang, "写入设备", "Write to device"), QMessageBox::AcceptRole);
    QPushButton* use =
        box.addButton(PickText(lang, "使用设备", "Use device"), QMessageBox::ActionRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(write);
    box.exec();
    // Any other outcome, including the Cancel button, counts as Cancel.
    if (box.clickedButton() == write) return LinkChoice::WriteToDevice;
    if (box.clickedButton() == use) return LinkChoice::UseDevice;
    return LinkChoice::Cancel;
}

} // namespace fenno
