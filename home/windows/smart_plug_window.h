// CDialogHomeTheater: the smart-plug window — plug list, add and remove flows through the wait
// dialog, reset, power scenes, help; with the plug editor, switch and dimmer windows.
#pragma once

#include "home/windows/plug_windows.h"
#include "home/windows/zwave_event_logic.h"
#include "protocol/plug_record.h"
#include "ui/page/page.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSlider;
namespace fenno {
class CXBmpSlider;
}
class QStackedWidget;
class QTreeWidget;

namespace fenno {

class Device;
class HomeControl;
class KeyFiles;
class PageContext;

// The type's icon; any byte that is not a known type gets the unknown icon.
QIcon PlugTypeIcon(int type);
// An upper bound for a scene run: its delays, and the module's per-step poll limit.
int SceneRunBoundMs(const SceneRecord& scene);
// Lists the module's plugs in a plug box (name, with the node as data), none chosen.
void FillPlugBox(QComboBox* box, const HomeControl& home);
// The node chosen in a plug box; 0 when none is, or the data is not a plug's node.
int SelectedPlugNode(const QComboBox* box);
// A flat list of whole rows, one chosen at a time (the key list, the scene steps).
QTreeWidget* MakeRowList(int controlId, QWidget* parent);

// A page the smart-plug window hosts behind a page button (the scene editor, the plug keys page).
class CHomeTheaterPage : public QWidget {
  public:
    using QWidget::QWidget;
    // Part of the window's refresh of all pages.
    virtual void RefreshPage() = 0;
    virtual void ApplyPageLanguage(int language) = 0;
    // Its page button was pressed.
    virtual void PageSelected() {}
    // A key job ended or was cancelled: the plug keys page re-reads its key file.
    virtual void RebuildKeyList() {}
    // The window is closing: false keeps it open.
    virtual bool MayClose() { return true; }
};

class CDialogHomeTheater : public QWidget, public CRefreshable, private ZWaveEventHost {
    Q_OBJECT
  public:
    static constexpr int kTemplateId = 479;
    static constexpr int kFirstSyncMs = 200;

    CDialogHomeTheater(PageContext& context, KeyFiles& keys, QWidget* parent = nullptr);
    ~CDialogHomeTheater() override;

    void RefreshFromStore() override { RefreshAllPages(); }
    void ApplyLanguage(int language) override;

    ZWaveEventLogic& Logic() { return m_logic; }
    QListWidget* PlugList() const { return m_list; }
    QPushButton* DeleteButton() const { return m_delete; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* ResetButton() const { return m_reset; }
    QPushButton* PowerOnButton() const { return m_powerOn; }
    QPushButton* PowerOffButton() const { return m_powerOff; }
    CDlgZwaveEdit* Editor() const { return m_editor.data(); }
    CDlgZwaveSwitch* SwitchWindow() const { return m_switch.data(); }
    CDlgZwaveLight* DimmerWindow() const { return m_light.data(); }
    QDialog* SceneRunDialog() const { return m_sceneRun.data(); }

    // Left click and right click of a plug.
    void OperatePlug(int node);
    void OpenEditor(int node);
    void AcceptEditor();
    void DeletePlug();
    void Reset();
    void RunScene(int scene, const QString& text);
    void Help();

    // Adds a page after the plug list, behind a page button (1077 scenes, 1080 keys).
    void AddPage(int buttonId, const char* zh, const char* en, CHomeTheaterPage* page);
    // 0 is the plug list; the hosted pages follow in the order they were added.
    void SelectPage(int index);
    int CurrentPage() const;
    QPushButton* PageButton(int index) const;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    QString Pick(const char* zh, const char* en) const;
    bool NeedLink();
    void FirstSync();

    // ZWaveEventHost
    WaitState Wait() const override;
    void CancelPendingWait() override;
    void ReplacePendingWaitText(const QString& text) override;
    void SetWaitText(const QString& text) override;
    void SetWaitColour(QRgb colour) override;
    void FinishWait(int ms) override;
    void ShowInfo(const QString& text, int ms) override;
    void RemoveStop() override;
    void SendAddRequest() override;
    void WritePlugRecord(int node) override;
    void DeleteKeyFile(int node) override;
    void SetKeyStatus(int node, int slot, int status) override;
    void RebuildKeyList() override;
    void RefreshAllPages() override;
    void EndSyncDialog() override;
    void ShowSyncFailed(const QString& text) override;

    PageContext& m_context;
    KeyFiles& m_keys;
    ZWaveEventLogic m_logic;
    int m_language = 0;
    bool m_resetRunning = false;
    QTimer m_firstSync;
    QListWidget* m_list;
    QPushButton* m_listPage;
    QPushButton* m_delete;
    QPushButton* m_add;
    QPushButton* m_reset;
    QPushButton* m_help;
    QPushButton* m_powerOn;
    QPushButton* m_powerOff;
    QLabel* m_powerOnLabel;
    QLabel* m_powerOffLabel;
    QPointer<CDlgZwaveEdit> m_editor;
    QPointer<CDlgZwaveSwitch> m_switch;
    QPointer<CDlgZwaveLight> m_light;
    QPointer<QDialog> m_sceneRun;
    QStackedWidget* m_stack;
    QHBoxLayout* m_pageRow;
    struct HostedPage {
        QPushButton* button;
        const char* zh;
        const char* en;
        CHomeTheaterPage* page;
    };
    QList<HostedPage> m_hosted;
};

} // namespace fenno
