// CMainFrame: the main window — ribbon, status bar, the view, the close question.
#pragma once

#include <QMainWindow>
#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;

namespace fenno {

class AppSettings;
class CRibbonBar;
class CRibbonPanel;
class CVelkorv13View;
class Device;
struct FileChooser;

// What the main window asks of the rest of the program.
struct FrameHooks {
    std::function<int()> language;
    std::function<void(int id)> command;
    std::function<void()> categoryChanged;
    std::function<void(const QString& path)> openDocument;
    // The ribbon side of a language switch (levels, mutes, gate and pitch labels).
    std::function<void(int language)> levelsLanguage;
    // One notch over the ribbon at a point; false when over no panel.
    std::function<bool(QPoint ribbonPos, int step)> wheel;
    // Asks every shown tool window to close; false when one stays (unsaved edits).
    std::function<bool()> closeTools;
    // An open file's unsaved edits on closing: nullopt when no file is open (the device's
    // question follows), else whether to close.
    std::function<std::optional<bool>()> documentClosing;
    // The window is going: the link is closed with its farewell, notices withdrawn.
    std::function<void()> closing;
};

class CMainFrame : public QMainWindow {
    Q_OBJECT
  public:
    static constexpr QSize kMinimumSize{1040, 700};

    CMainFrame(AppSettings& settings, Device& dev, FileChooser& files, FrameHooks hooks);
    ~CMainFrame() override;

    CRibbonBar& Ribbon() const { return *m_ribbon; }
    CVelkorv13View& View() const { return *m_view; }
    QLabel* LinkPane() const { return m_linkPane; }
    QLabel* ModePane() const { return m_modePane; }
    QCheckBox* EqBypassBox() const { return m_bypass; }
    QPushButton* EqResetButton() const { return m_reset; }
    QMenu* LoadModeMenu(int category) const { return m_loadMenus[category]; }
    QMenu* SaveModeMenu(int category) const { return m_saveMenus[category]; }

    // Re-captions buttons, menus and status bar controls for the language.
    void ApplyLanguage(int language);
    // Link pane, mode pane and the mode menus' check marks.
    void UpdateStatus();
    void RebuildRecentMenu();
    // The Compare panels' A and B buttons show the active slot.
    void SetCompareSlot(int slot);
    // The application menu's undo and redo entries, named after the steps they would take.
    void SetUndoTexts(const QString& undo, bool canUndo, const QString& redo, bool canRedo);
    // The open file's name and state in the status bar and the title; empty for none.
    void SetDocumentText(const QString& text, const QString& title);
    QLabel* DocumentPane() const { return m_documentPane; }
    QAction* UndoAction() const { return m_undoAction; }
    QAction* RedoAction() const { return m_redoAction; }

  protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void Command(int id);
    void BuildRibbon(int language);
    void BuildStatusBar(int language);
    // The save-changes question; false when the user chose Cancel.
    bool AskSaveChanges();

    int Lang() const { return m_hooks.language ? m_hooks.language() : 0; }

    AppSettings& m_settings;
    Device& m_dev;
    FileChooser& m_files;
    FrameHooks m_hooks;
    CRibbonBar* m_ribbon;
    CVelkorv13View* m_view;
    QLabel* m_linkPane;
    QLabel* m_modePane;
    QLabel* m_documentPane = nullptr;
    QCheckBox* m_bypass;
    QPushButton* m_reset;
    QMenu* m_loadMenus[2] = {};
    QMenu* m_saveMenus[2] = {};
    QAction* m_openAction = nullptr;
    QAction* m_saveAction = nullptr;
    QAction* m_exitAction = nullptr;
    QAction* m_saveAsAction = nullptr;
    QAction* m_undoAction = nullptr;
    QAction* m_redoAction = nullptr;
    QAction* m_historyAction = nullptr;
    QAction* m_reportAction = nullptr;
    QMenu* m_compareMenus[2] = {};
    CRibbonPanel* m_comparePanels[2] = {};
    QAction* m_recentTitle = nullptr;
    QList<QAction*> m_recentActions;
    bool m_closing = false;
    int m_wheelRemainder = 0;
};

} // namespace fenno
