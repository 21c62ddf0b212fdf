// CRemoteDlg: the remote-control learning window — 25 key buttons on a drawn remote, the
// learning progress dialog, Apply, and remote files (*.remo).
#pragma once

#include "protocol/device_state.h"
#include "ui/page/page.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <bitset>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace fenno {

class Device;
class PageContext;

inline constexpr int kRemoteKeyCount = 25;
inline constexpr int kRemoteFirstKeyButton = 1599; // key k has button 1598 + k

// The caption of key k (1..25) and the text shown while it is learned.
QString RemoteKeyCaption(int k, int language);
QString RemoteLearningText(int k, int language);
// The path with everything after its last dot (in the file name) replaced by "remo".
QString ForceRemoExtension(const QString& path);

// The modal progress dialog of one key (template 372).
class CRemoteStudyDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kAutoCloseMs = 1000;
    CRemoteStudyDlg(const QString& learningText, int language, QWidget* parent);

    // The device reported code v: show it and close a second later.
    void ShowCode(int code);
    QString CodeText() const;
    bool CodeShown() const { return m_codeShown; }

  private:
    QLabel* m_learning;
    QLineEdit* m_code;
    QLabel* m_closing;
    QPushButton* m_cancel;
    QPushButton* m_close;
    QTimer m_autoClose;
    bool m_codeShown = false;
};

class CRemoteDlg : public QWidget, public CRefreshable {
    Q_OBJECT
  public:
    static constexpr int kTemplateId = 373;
    // Chooses a file: save true for the save dialog; empty when the user cancelled.
    using FileChooser = std::function<QString(bool save)>;

    CRemoteDlg(PageContext& context, QWidget* parent = nullptr);
    ~CRemoteDlg() override;

    void RefreshFromStore() override;
    void ApplyLanguage(int language) override;

    void SetFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    QPushButton* KeyButton(int k) const;
    QPushButton* ApplyButton() const { return m_apply; }
    QPushButton* LoadButton() const { return m_load; }
    QPushButton* SaveButton() const { return m_save; }
    CRemoteStudyDlg* StudyDialog() const { return m_study.data(); }
    // Which table bytes the host really knows: read from the device, learned, or loaded.
    std::bitset<kRemoteKeyTableSize> KnownBytes() const { return m_known; }

    void LearnKey(int k);
    void Apply();
    void LoadFile();
    void SaveFile();

  private:
    void OnRemoteKey(intptr_t code);
    void OnStudyFinished(int result);
    // False when bytes are unknown and the user did not agree to write them as zeros.
    bool ConfirmUnknownBytes();
    QString Pick(const char* zh, const char* en) const;

    PageContext& m_context;
    int m_language = 0;
    std::bitset<kRemoteKeyTableSize> m_known;
    QPushButton* m_keys[kRemoteKeyCount] = {};
    QPushButton* m_apply;
    QPushButton* m_load;
    QPushButton* m_save;
    QWidget* m_body;
    QPointer<CRemoteStudyDlg> m_study;
    int m_learningKey = 0;
    FileChooser m_chooseFile;
};

} // namespace fenno
