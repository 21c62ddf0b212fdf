// OfflineDocument: a mode file opened for editing without an amplifier (`fenno FILE.mode`).
//
// The file's settings are the stores; every page edits them as it would a device's. Saving
// writes the file in place. When a link comes up, the device's read would replace them: the
// file's settings are kept aside and, when the device's differ, the user decides which win.
#pragma once

#include "protocol/device_info.h"
#include "protocol/param_store.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace fenno {

class Device;
class EditHistory;

class OfflineDocument : public QObject {
    Q_OBJECT
  public:
    // What to do with a file whose settings differ from a newly linked device's.
    enum class LinkChoice { WriteToDevice, UseDevice, Cancel };

    struct Hooks {
        std::function<int()> language;
        std::function<QWidget*()> parent;
        std::function<void()> refresh; // the stores were replaced
        // Asks the three-way question; tests answer it without a box.
        std::function<LinkChoice(const QString& fileName)> askLinkChoice;
        std::function<void()> startWrite; // the write job with its dialog
    };

    OfflineDocument(Device& dev, EditHistory& history, Hooks hooks, QObject* parent = nullptr);

    bool IsOpen() const { return !m_path.isEmpty(); }
    QString Path() const { return m_path; }
    QString FileName() const;
    // Unsaved edits since the file was opened or saved.
    bool Dirty() const;

    // Reads the file into the stores; false (with the reason) when it cannot be read.
    bool Open(const QString& path, QString* error = nullptr);
    // Saves in place (crash-safe); false with the reason.
    bool Save(QString* error = nullptr);
    bool SaveAs(const QString& path, QString* error = nullptr);
    void Close();

    // A link came up: the stores are about to be replaced by the device's.
    void NoteLinkUp();
    // The read of the new link ended. True when it was handled here (the stores may have been
    // set back to the file's, or a write job started, or the link dropped).
    bool AfterLinkRead();
    bool WaitsForLinkRead() const { return m_aside.has_value(); }

    // The default question box.
    static LinkChoice AskWithBox(QWidget* parent, int language, const QString& fileName);

  signals:
    void changed();

  private:
    void RestoreFileStores();

    Device& m_dev;
    EditHistory& m_history;
    Hooks m_hooks;
    QString m_path;
    DeviceInfo m_header;
    std::optional<ParamStore> m_aside; // the file's settings while a link's read runs
};

} // namespace fenno
