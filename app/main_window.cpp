/*
 * Builds and runs the main window: a ribbon with an input and an output category, a row of shared
 * buttons, an application menu with open, save, undo, history and recent files, and a status bar
 * with link, mode and document panes. Each user action becomes an integer command id passed
 * through Command to m_hooks.command. Apart from the status texts and the save question on
 * closing, the frame leaves the device to those hooks. Language, wheel steps and close decisions
 * are also delegated through FrameHooks, and Lang() re-reads the language whenever texts are
 * built. The two-element arrays of ids, menus and panels are indexed by side: 0 for input, 1 for
 * output.
 */
#include "app/main_window.h"

#include "app/app_icons.h"
#include "app/app_settings.h"
#include "app/command_ids.h"
#include "app/file_chooser.h"
#include "app/lang/ribbon_captions.h"
#include "app/lang/shell_texts.h"
#include "app/main_view.h"
#include "app/master_controls.h"
#include "app/ribbon_bar.h"
#include "app/ui_text.h"
#include "protocol/device.h"
#include "protocol/mode_file.h"
#include "ui/controls/image_slider.h"
#include "ui/controls/page_widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QToolButton>
#include <QWheelEvent>

namespace fenno {
namespace {

constexpr int kVolumeSliderWidth = 90;
constexpr int kWideSliderWidth = 100;
// Both sides' level labels start at 100 while their sliders, whose range ends at 99, start at 99;
// the gate label and slider both start at 100.
constexpr int kInitialLevel = 100; // the labels' value before the first read

// Accessible name of both noise-gate sliders, set when the ribbon is built and again on each
// language switch.
constexpr Tr2 kNoiseGateName{"噪声门", "Noisegate"};

QString T(const Tr2& t, int language) {
    return t.pick(language);
}

// Four checkable entries captioned M1 to M4, carrying command ids firstCommand to firstCommand+3
// as data; with kLoadMode1, the third entry carries kLoadMode1+2. UpdateStatus checks the entry
// whose index is the device's current mode.
QMenu* ModeMenu(QWidget* parent, int firstCommand) {
    auto* menu = new QMenu(parent);
    for (int m = 0; m < 4; ++m) {
        QAction* a = menu->addAction(QStringLiteral("M%1").arg(m + 1));
        a->setData(firstCommand + m);
        a->setCheckable(true);
    }
    return menu;
}

} // namespace

CMainFrame::CMainFrame(AppSettings& settings, Device& dev, FileChooser& files, FrameHooks hooks)
    : m_settings(settings), m_dev(dev), m_files(files), m_hooks(std::move(hooks)) {
    setProperty(kAppKey, 1); // marks the main window, as the instance hand-over looks for it
    // The blue look is the only one; the setting is read and written back as it always was.
    (void)m_settings.ApplicationLook();
    m_settings.SetApplicationLook(kApplicationLook);
    setWindowTitle(QString::fromUtf8(texts::kMainTitle));
    setWindowIcon(ProgramIcon());
    setMinimumSize(kMinimumSize);
    setAttribute(Qt::WA_InputMethodEnabled, false);

    // Lang() gives 0 when no language hook is set, and the texts below are picked for that
    // language.
    const int lang = Lang();
    m_ribbon = new CRibbonBar(this);
    setMenuWidget(m_ribbon);
    BuildRibbon(lang);
    // BuildStatusBar creates m_bypass and m_reset, so it must run before they are connected
    // further down.
    BuildStatusBar(lang);

    m_view = new CVelkorv13View(this);
    setCentralWidget(m_view);

    // Ribbon commands go out unchanged through Command, which drops them when no command hook is
    // set.
    connect(m_ribbon, &CRibbonBar::command, this, [this](int id) { Command(id); });
    connect(m_ribbon, &CRibbonBar::categoryChanged, this, [this] {
        if (m_hooks.categoryChanged) m_hooks.categoryChanged();
    });
    // The bypass box sends the same command on every toggle, checked or unchecked; setChecked from
    // code toggles it too unless its signals are blocked.
    connect(m_bypass, &QCheckBox::toggled, this, [this] { Command(cmd::kEqBypass); });
    connect(m_reset, &QPushButton::clicked, this, [this] { Command(cmd::kEqReset); });
    // Ctrl+O and Ctrl+S belong to the frame; the application menu shows the same keys on its
    // actions but gives them widget context, so the two do not compete for the key.
    auto* open = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), this);
    connect(open, &QShortcut::activated, this, [this] { Command(cmd::kFileOpen); });
    auto* save = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    connect(save, &QShortcut::activated, this, [this] { Command(cmd::kFileSave); });

    // The wheel over the ribbon's panels is looked at before any control sees it.
    qApp->installEventFilter(this);
    resize(kMinimumSize);
}

void CMainFrame::Command(int id) {
    if (m_hooks.command) m_hooks.command(id);
}

// The filter was installed on the whole application, which would otherwise keep calling into this
// object after it is gone.
CMainFrame::~CMainFrame() {
    qApp->removeEventFilter(this);
}

void CMainFrame::BuildRibbon(int lang) {
    // Side 0 builds the input category and side 1 the output one; each id array below is picked by
    // side, so both categories hold the same controls under different ids.
    for (const int side : {0, 1}) {
        int c =
            m_ribbon->AddCategory(T(side ? texts::kCategoryOutput : texts::kCategoryInput, lang));
        const auto& specs = LevelSpecs();
        // Level panels come first, one per channel, so a panel's index in its category equals its
        // channel; MasterControls::Wheel relies on that.
        for (int ch = 0; ch < kLevelChannels; ++ch) {
            const LevelSpec& s = specs[size_t(ch)];
            CRibbonPanel* p = m_ribbon->AddPanel(c, T(texts::kPanelNames[size_t(ch)], lang));
            p->AddLabel(s.label[side], LevelLabelText(LevelChannel(ch), lang, kInitialLevel));
            p->AddSlider(s.slider[side], 0, 99, kVolumeSliderWidth);
            m_ribbon->SetSliderPos(s.slider[side], 99); // beside the labels' initial 100
            p->AddCheckBox(s.mute[side], T(texts::kMute, lang));
        }
        // The pitch panel follows the level panels; its position must match texts::kPitchPanel,
        // the index ShowPitchName and ApplyLanguage look it up by.
        CRibbonPanel* pitch =
            m_ribbon->AddPanel(c, T(texts::kPanelNames[texts::kPitchPanel], lang));
        pitch->AddLabel(cmd::kGateLabel[side], NoiseGateLabel(lang, kInitialLevel));
        // The gate slider runs 0 to 100, one step more than the level sliders' 0 to 99.
        CXBmpSlider* gate = pitch->AddSlider(cmd::kGateSlider[side], 0, 100, kWideSliderWidth);
        gate->setProperty(kOwnAccessibleName, true);
        gate->setAccessibleName(T(kNoiseGateName, lang));
        m_ribbon->SetSliderPos(cmd::kGateSlider[side], 100);
        // Pitch runs -5 to 5 with 0 in the middle, the same range MasterControls clamps to.
        pitch->AddSlider(cmd::kPitchSlider[side], -5, 5, kWideSliderWidth);
        m_ribbon->SetSliderPos(cmd::kPitchSlider[side], 0);

        // Both sides' mode menus carry the same command ids, so a mode command does not tell which
        // side it came from.
        m_loadMenus[side] = ModeMenu(m_ribbon, cmd::kLoadMode1);
        m_saveMenus[side] = ModeMenu(m_ribbon, cmd::kStoreMode1);
        // Load and store panels take indexes 6 and 7, the indexes MasterControls::ApplyLanguage
        // re-captions as Load and Save.
        CRibbonPanel* load = m_ribbon->AddPanel(c, T(texts::kPanelNames[6], lang));
        load->AddButton(cmd::kLoadModeSplit[side], T(texts::kLoadMode, lang), m_loadMenus[side]);
        load->AddButton(cmd::kLoadFile[side], T(texts::kLoadFile, lang));
        CRibbonPanel* store = m_ribbon->AddPanel(c, T(texts::kPanelNames[7], lang));
        store->AddButton(cmd::kSaveModeSplit[side], T(texts::kSaveMode, lang), m_saveMenus[side]);
        store->AddButton(cmd::kSaveFile[side], T(texts::kSaveFile, lang));

        // The copy entries are added A→B first and B→A second; ApplyLanguage re-captions them by
        // that position.
        m_compareMenus[side] = new QMenu(m_ribbon);
        m_compareMenus[side]
            ->addAction(PickText(lang, "复制 A→B", "Copy A→B"))
            ->setData(cmd::kCopyAToB);
        m_compareMenus[side]
            ->addAction(PickText(lang, "复制 B→A", "Copy B→A"))
            ->setData(cmd::kCopyBToA);
        m_comparePanels[side] = m_ribbon->AddPanel(c, PickText(lang, "对比", "Compare"));
        // Slot 0 is the A button, which holds the copy menu and starts checked; slot 1 is B, with
        // no menu.
        for (const int slot : {0, 1}) {
            QToolButton* b = m_comparePanels[side]->AddButton(
                slot ? cmd::kCompareB[side] : cmd::kCompareA[side], QString(QChar(u'A' + slot)),
                slot ? nullptr : m_compareMenus[side]);
            b->setCheckable(true);
            b->setChecked(slot == 0);
        }
    }

    // Row buttons sit outside both categories and exist once, not per side.
    m_ribbon->AddRowButton(cmd::kConnectIp, T(texts::kConnectIp, lang));
    m_ribbon->AddRowButton(cmd::kFeatures, T(texts::kFeatures, lang));
    m_ribbon->AddRowButton(cmd::kInputSource, T(texts::kInputSource, lang));
    m_ribbon->AddRowButton(cmd::kMachineReset, T(texts::kReset, lang));
    m_ribbon->AddRowButton(cmd::kRemoteControl, T(texts::kRemoteControl, lang));
    m_ribbon->AddRowButton(cmd::kHomeTheater, T(texts::kSmartPlug, lang));
    m_ribbon->AddRowButton(cmd::kLanguage, QString::fromUtf8(texts::kLanguageButton));
    // About shows only an icon, so its accessible name carries the translated word while the
    // tooltip stays English.
    QToolButton* about = m_ribbon->AddRowButton(cmd::kAbout, QString());
    about->setIcon(AboutIcon());
    about->setToolTip(QStringLiteral("About"));
    about->setAccessibleName(PickText(lang, "关于", "About"));

    QToolButton* appButton = m_ribbon->ApplicationButton();
    appButton->setIcon(ProgramIcon());
    appButton->setText(QStringLiteral("Fenno"));
    appButton->setAccessibleName(PickText(lang, "应用程序菜单", "Application menu"));
    QMenu* menu = m_ribbon->ApplicationMenu();
    m_openAction = menu->addAction(T(texts::kMenuOpen, lang));
    m_openAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    m_saveAction = menu->addAction(T(texts::kMenuSave, lang));
    m_saveAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    m_saveAsAction = menu->addAction(PickText(lang, "另存为…", "Save As…"));
    menu->addSeparator();
    m_undoAction = menu->addAction(PickText(lang, "撤销", "Undo"));
    m_undoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_redoAction = menu->addAction(PickText(lang, "重做", "Redo"));
    m_redoAction->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    m_historyAction = menu->addAction(PickText(lang, "历史记录…", "History…"));
    m_reportAction = menu->addAction(PickText(lang, "导出报告…", "Export report…"));
    // Undo and redo reach every window of the program, tool windows included.
    for (QAction* a : {m_undoAction, m_redoAction}) {
        // An action's shortcut fires only while the action belongs to a shown widget, hence
        // addAction on the frame as well as in the menu.
        a->setShortcutContext(Qt::ApplicationShortcut);
        addAction(a);
    }
    connect(m_saveAsAction, &QAction::triggered, this, [this] { Command(cmd::kFileSaveAs); });
    connect(m_undoAction, &QAction::triggered, this, [this] { Command(cmd::kUndo); });
    connect(m_redoAction, &QAction::triggered, this, [this] { Command(cmd::kRedo); });
    connect(m_historyAction, &QAction::triggered, this, [this] { Command(cmd::kHistory); });
    connect(m_reportAction, &QAction::triggered, this, [this] { Command(cmd::kExportReport); });
    // Recent-file entries are inserted between this section and the separator above Exit, each
    // time the menu is about to show.
    m_recentTitle = menu->addSection(T(texts::kRecentFiles, lang));
    menu->addSeparator();
    m_exitAction = menu->addAction(T(texts::kMenuExit, lang));
    // The shortcuts are the frame's; in the menu they are only shown.
    for (QAction* a : {m_openAction, m_saveAction})
        a->setShortcutContext(Qt::WidgetShortcut);
    connect(m_openAction, &QAction::triggered, this, [this] { Command(cmd::kFileOpen); });
    connect(m_saveAction, &QAction::triggered, this, [this] { Command(cmd::kFileSave); });
    connect(m_exitAction, &QAction::triggered, this, [this] { Command(cmd::kExit); });
    connect(menu, &QMenu::aboutToShow, this, &CMainFrame::RebuildRecentMenu);
    RebuildRecentMenu();
}

// Drops the previous recent-file actions and inserts one per path from the settings, in the
// settings' order. Accelerators cycle through the digits: the first nine files get &1 to &9, the
// tenth gets &0 and an eleventh &1 again. A first entry /a/b/song.preset reads "&1 song.preset",
// with the full path as tooltip and status tip.
void CMainFrame::RebuildRecentMenu() {
    QMenu* menu = m_ribbon->ApplicationMenu();
    for (QAction* a : m_recentActions) {
        menu->removeAction(a);
        // deleteLater defers deletion to the event loop, since this runs from the menu's own
        // aboutToShow signal.
        a->deleteLater();
    }
    m_recentActions.clear();
    const QStringList files = m_settings.RecentFiles();
    QAction* before = m_exitAction;
    // Exit stays at the bottom below a separator; the list goes just above it.
    const QList<QAction*> all = menu->actions();
    const qsizetype exitAt = all.indexOf(m_exitAction);
    // When Exit has an item above it, normally the separator added after the recent section,
    // entries go above that item; if Exit is first or not found, they go straight above Exit.
    // Inserting each new entry before the same item keeps the list in order.
    if (exitAt > 0) before = all[exitAt - 1];
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString& path = files[i];
        auto* a = new QAction(
            QStringLiteral("&%1 %2").arg((i + 1) % 10).arg(QFileInfo(path).fileName()), menu);
        a->setToolTip(path);
        a->setStatusTip(path);
        // The path is captured by value, so the entry keeps its file after the settings list
        // changes.
        connect(a, &QAction::triggered, this, [this, path] {
            if (m_hooks.openDocument) m_hooks.openDocument(path);
        });
        menu->insertAction(before, a);
        m_recentActions << a;
    }
}

// Link pane, separator and mode pane sit on the left. The document pane stretches with factor 1
// and stays hidden until SetDocumentText gives it text. Bypass and reset are permanent widgets on
// the right and start disabled. The panes' first Chinese texts stay until UpdateStatus replaces
// them.
void CMainFrame::BuildStatusBar(int lang) {
    QStatusBar* bar = statusBar();
    bar->setSizeGripEnabled(false);
    bar->setStyleSheet(QStringLiteral("QStatusBar QLabel { padding: 0 6px; }"));
    m_linkPane = new QLabel(QStringLiteral("USB:未连接"), bar);
    m_linkPane->setProperty("controlId", cmd::kLinkPane);
    m_linkPane->setMinimumWidth(fontMetrics().averageCharWidth() * 26);
    m_modePane = new QLabel(QStringLiteral("当前模式：模式一"), bar);
    m_modePane->setProperty("controlId", cmd::kModePane);
    auto* separator = new QFrame(bar);
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);
    bar->addWidget(m_linkPane);
    bar->addWidget(separator);
    bar->addWidget(m_modePane);
    m_documentPane = new QLabel(bar);
    m_documentPane->hide();
    bar->addWidget(m_documentPane, 1);
    m_bypass = new QCheckBox(bar);
    m_bypass->setProperty("controlId", cmd::kEqBypass);
    // Both controls take focus by Tab only, not by a click.
    m_bypass->setFocusPolicy(Qt::TabFocus);
    m_reset = new QPushButton(bar);
    m_reset->setProperty("controlId", cmd::kEqReset);
    m_reset->setFocusPolicy(Qt::TabFocus);
    bar->addPermanentWidget(m_bypass);
    bar->addPermanentWidget(m_reset);
    m_bypass->setText(PickText(lang, "均衡旁路", "Bypass"));
    m_reset->setText(PickText(lang, "重置均衡", "Reset EQ"));
    m_bypass->setEnabled(false);
    m_reset->setEnabled(false);
}

// The levels hook goes first and handles level, mute, gate and pitch captions; this method
// re-captions the rest. Undo and redo texts are left alone, since SetUndoTexts supplies them.
// Relayout runs once all captions have changed, then UpdateStatus re-words the link and mode
// panes.
void CMainFrame::ApplyLanguage(int lang) {
    if (m_hooks.levelsLanguage) m_hooks.levelsLanguage(lang);
    for (int side : {0, 1}) {
        m_ribbon->Button(cmd::kLoadModeSplit[side])->setText(T(texts::kLoadMode, lang));
        m_ribbon->Button(cmd::kLoadFile[side])->setText(T(texts::kLoadFile, lang));
        m_ribbon->Button(cmd::kSaveModeSplit[side])->setText(T(texts::kSaveMode, lang));
        m_ribbon->Button(cmd::kSaveFile[side])->setText(T(texts::kSaveFile, lang));
    }
    for (int side : {0, 1})
        m_ribbon->Slider(cmd::kGateSlider[side])->setAccessibleName(T(kNoiseGateName, lang));
    m_ribbon->Button(cmd::kConnectIp)->setText(T(texts::kConnectIp, lang));
    m_ribbon->Button(cmd::kFeatures)->setText(T(texts::kFeatures, lang));
    m_ribbon->Button(cmd::kInputSource)->setText(T(texts::kInputSource, lang));
    m_ribbon->Button(cmd::kMachineReset)->setText(T(texts::kReset, lang));
    m_ribbon->Button(cmd::kRemoteControl)->setText(T(texts::kRemoteControl, lang));
    m_ribbon->Button(cmd::kHomeTheater)->setText(T(texts::kSmartPlug, lang));
    m_ribbon->Button(cmd::kLanguage)->setText(QString::fromUtf8(texts::kLanguageButton));
    m_ribbon->Button(cmd::kAbout)->setAccessibleName(PickText(lang, "关于", "About"));
    m_ribbon->ApplicationButton()->setAccessibleName(
        PickText(lang, "应用程序菜单", "Application menu"));
    m_openAction->setText(T(texts::kMenuOpen, lang));
    m_saveAction->setText(T(texts::kMenuSave, lang));
    m_exitAction->setText(T(texts::kMenuExit, lang));
    m_recentTitle->setText(T(texts::kRecentFiles, lang));
    m_bypass->setText(PickText(lang, "均衡旁路", "Bypass"));
    m_saveAsAction->setText(PickText(lang, "另存为…", "Save As…"));
    m_historyAction->setText(PickText(lang, "历史记录…", "History…"));
    m_reportAction->setText(PickText(lang, "导出报告…", "Export report…"));
    for (int side : {0, 1}) {
        m_comparePanels[side]->SetName(PickText(lang, "对比", "Compare"));
        // Relies on the two copy entries BuildRibbon added, in that order.
        const QList<QAction*> copy = m_compareMenus[side]->actions();
        copy[0]->setText(PickText(lang, "复制 A→B", "Copy A→B"));
        copy[1]->setText(PickText(lang, "复制 B→A", "Copy B→A"));
    }
    m_reset->setText(PickText(lang, "重置均衡", "Reset EQ"));
    m_ribbon->Relayout();
    UpdateStatus();
}

void CMainFrame::SetDocumentText(const QString& text, const QString& title) {
    m_documentPane->setText(text);
    // Empty text hides the document pane; the title is set in either case.
    m_documentPane->setVisible(!text.isEmpty());
    setWindowTitle(title);
}

// Slot 0 checks A on both sides and slot 1 checks B; any other slot leaves all four buttons
// unchecked.
void CMainFrame::SetCompareSlot(int slot) {
    for (int side : {0, 1}) {
        m_ribbon->Button(cmd::kCompareA[side])->setChecked(slot == 0);
        m_ribbon->Button(cmd::kCompareB[side])->setChecked(slot == 1);
    }
}

void CMainFrame::SetUndoTexts(const QString& undo, bool canUndo, const QString& redo,
                              bool canRedo) {
    m_undoAction->setText(undo);
    m_undoAction->setEnabled(canUndo);
    m_redoAction->setText(redo);
    m_redoAction->setEnabled(canRedo);
}

// Words the link pane by connection type and colours it, then shows the current mode.
void CMainFrame::UpdateStatus() {
    const int lang = Lang();
    Device& dev = m_dev;
    QPalette pal = m_linkPane->palette();
    if (dev.IsConnected()) {
        m_linkPane->setText(dev.IsNetwork() ? PickText(lang, "IP：已连接", "IP:Connected")
                                            : PickText(lang, "USB：已连接", "USB:Connected"));
        pal.setColor(QPalette::WindowText, LinkUpColour());
    } else {
        m_linkPane->setText(PickText(lang, "未连接", "Disconnected"));
        pal.setColor(QPalette::WindowText, LinkDownColour());
    }
    m_linkPane->setPalette(pal);
    // The mode is clamped to 0..3 first, so a stored mode of 7 shows M4 and a negative one shows
    // M1.
    const int mode = std::clamp(int(dev.State().currentMode), 0, 3);
    m_modePane->setText(
        PickText(lang, "当前模式:%1", "Current Mode:%1").arg(QStringLiteral("M%1").arg(mode + 1)));
    // Each of the four mode menus ends with one check, on the entry at the clamped mode index.
    for (QMenu* menu : {m_loadMenus[0], m_loadMenus[1], m_saveMenus[0], m_saveMenus[1]}) {
        const QList<QAction*> actions = menu->actions();
        for (int i = 0; i < actions.size(); ++i)
            actions[i]->setChecked(i == mode);
    }
}

// Returns true at once when the device state records no changes. Cancel or Escape returns false
// and stops the close; No returns true without saving. Yes asks for a file name, and an empty name
// also returns true.
bool CMainFrame::AskSaveChanges() {
    Device& dev = m_dev;
    if (!dev.State().settingsChanged) return true;
    const int lang = Lang();
    auto answer = QMessageBox::question(
        this, PickText(lang, "保存?", "Save?"),
        PickText(lang,
                 "参数已改动，请问是否需要保存?\r\n提示：保存成电脑文件并同时保存至机器的当前模式",
                 "parameter value is changed, do you want save it ?"),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Cancel || answer == QMessageBox::Escape) return false;
    if (answer != QMessageBox::Yes) return true;
    QString path = m_files.save(this, PickText(lang, "保存?", "Save?"), QStringLiteral("preset"));
    if (path.isEmpty()) return true;
    // Stores the current mode on the device before writing the file; a failed write only shows a
    // warning, and only a written file joins the recent list.
    dev.Cmd().SaveDeviceMode(dev.State().currentMode);
    ModeFileError error;
    if (!SaveModeFile(path.toStdString(), dev.Store(), dev.State().Info(), &error))
        QMessageBox::warning(this, QStringLiteral("Can't write to file"),
                             QString::fromStdString(error.message));
    else
        m_settings.AddRecentFile(path);
    return true;
}

// m_closing lets a later close event through without asking again. documentClosing is called
// first, before closeTools. Then the tool windows are asked to close, then the open file's answer
// decides, and only when no file is open does the device's save question run. Any refusal ignores
// the event and keeps the window open.
void CMainFrame::closeEvent(QCloseEvent* e) {
    if (!m_closing) {
        // A tool window with unsaved edits asks first; quitting would lose them silently.
        std::optional<bool> document;
        if (m_hooks.documentClosing) document = m_hooks.documentClosing();
        if ((m_hooks.closeTools && !m_hooks.closeTools()) || (document && !*document) ||
            (!document && !AskSaveChanges())) {
            e->ignore();
            return;
        }
        m_closing = true;
        // The closing hook runs once, just before the window's own close handling.
        if (m_hooks.closing) m_hooks.closing();
    }
    QMainWindow::closeEvent(e);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* e) {
    // Runs for every object in the application. Wheel events over the ribbon or any widget inside
    // it are consumed here whatever the wheel hook does, so no ribbon control scrolls by itself.
    if (e->type() == QEvent::Wheel && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (w == m_ribbon || m_ribbon->isAncestorOf(w)) {
            auto* wheel = static_cast<QWheelEvent*>(e);
            const QPoint pos = m_ribbon->mapFromGlobal(wheel->globalPosition().toPoint());
            // Fine-grained wheels send parts of a notch; a notch is 120.
            m_wheelRemainder += wheel->angleDelta().y();
            while (std::abs(m_wheelRemainder) >= QWheelEvent::DefaultDeltasPerStep) {
                const int step = m_wheelRemainder > 0 ? 1 : -1;
                m_wheelRemainder -= step * QWheelEvent::DefaultDeltasPerStep;
                if (m_hooks.wheel) m_hooks.wheel(pos, step);
            }
            // Away from the channels the ribbon ignores the wheel: it never switches
            // categories with it.
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

} // namespace fenno
