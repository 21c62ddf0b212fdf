// CRemoteLearnDlg: the smart-plug window's plug remote keys page — names the 32 infrared key
// slots of a plug, learns and transmits a slot through the plug, marks a slot not learned.
#pragma once

#include "home/windows/smart_plug_window.h"

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace fenno {

class Device;
class KeyFiles;
class PageContext;
class ZWaveEventLogic;

// Status column text of a key slot.
QString KeyStatusText(int status, int language);

class CRemoteLearnDlg : public CHomeTheaterPage {
    Q_OBJECT
  public:
    static constexpr int kTemplateId = 516;
    // The modal notice of an empty name; replaceable so that tests need no modal loop.
    using MessageBox = std::function<void(QWidget* parent, const QString& text)>;

    CRemoteLearnDlg(PageContext& context, KeyFiles& keys, ZWaveEventLogic& logic,
                    QWidget* parent = nullptr);

    // Refills the plug box and leaves it without a selection; the rows stay until a rebuild.
    void RefreshPage() override;
    void ApplyPageLanguage(int language) override;
    // Re-reads the plug's key file, only when a plug change, Learn or Clear asked for it.
    void RebuildKeyList() override;
    void SetMessageBox(MessageBox box) { m_messageBox = std::move(box); }

    void Learn();
    void Transmit();
    void Rename();
    void Clear();

    QComboBox* PlugBox() const { return m_plugs; }
    QTreeWidget* KeyList() const { return m_list; }
    QLineEdit* NameBox() const { return m_name; }
    QPushButton* LearnButton() const { return m_learn; }
    QPushButton* TransmitButton() const { return m_transmit; }
    QPushButton* RenameButton() const { return m_rename; }
    QPushButton* ClearButton() const { return m_clear; }
    // The selected plug's node, 0 without one.
    int SelectedNode() const;
    // The key file's Index of the selected row; -1 without a row of the selected plug.
    int SelectedSlot() const;

  private:
    QString Pick(const char* zh, const char* en) const;
    // Shows the first failing precondition; true when all hold.
    bool Check(bool needLink, const char* rowZh, const char* rowEn);
    void PlugChanged();
    void Headers();

    PageContext& m_context;
    KeyFiles& m_keys;
    ZWaveEventLogic& m_logic;
    int m_language = 0;
    bool m_rebuild = false;
    int m_listNode = 0; // the plug whose key file the rows show
    MessageBox m_messageBox;
    QLabel* m_plugLabel;
    QComboBox* m_plugs;
    QTreeWidget* m_list;
    QLabel* m_nameLabel;
    QLineEdit* m_name;
    QPushButton* m_learn;
    QPushButton* m_transmit;
    QPushButton* m_rename;
    QPushButton* m_clear;
};

} // namespace fenno
