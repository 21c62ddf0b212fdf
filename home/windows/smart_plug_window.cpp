/*
 * The smart-plug window: a stacked page area whose page 0 is the icon list of plugs and whose
 * later pages are added through AddPage behind buttons in a top row, beside a side column with
 * power-scene, reset and help buttons. Device signals feed m_logic (ZWaveEventLogic), which calls
 * back through the ZWaveEventHost methods at the end; those forward to the context's optional
 * hooks, the home control or the key files. A single-shot timer starts a data read shortly after
 * construction when linked and not yet synced. The editor, switch and dimmer windows sit in
 * QPointers, so a deleted window reads as null. The free helpers at the top (plug box, row list,
 * icons, scene bound) serve the hosted pages.
 */
#include "home/windows/smart_plug_window.h"

#include "home/key_files.h"
#include "protocol/device.h"
#include "protocol/home_control.h"
#include "ui/controls/control_id.h"
#include "ui/controls/image_slider.h"
#include "ui/controls/page_widgets.h"
#include "ui/page/page_context.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace fenno {
namespace {

// Each step that is neither empty nor a delay adds this to a scene's bound; kSceneSlackMs is added
// once per scene.
constexpr int kSceneStepBoundMs = 6000; // the module's poll limit per step
constexpr int kSceneSlackMs = 5000;

// Icons drawn here, so that they stay sharp at any scale.
QIcon DrawPlugIcon(int type) {
    // The type picks the fill and the mark under the two pin holes: an arc for a dimmer, a
    // vertical line for a switch, and a "?" for any other byte.
    QPixmap pm(96, 96);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 70, 90), 3));
    p.setBrush(type == kPlugSwitch   ? QColor(120, 200, 120)
               : type == kPlugDimmer ? QColor(250, 200, 90)
                                     : QColor(190, 190, 190));
    p.drawRoundedRect(QRectF(14, 14, 68, 68), 14, 14);
    p.setBrush(QColor(60, 70, 90));
    p.drawEllipse(QPointF(38, 44), 5, 8);
    p.drawEllipse(QPointF(58, 44), 5, 8);
    p.setPen(QPen(QColor(60, 70, 90), 4));
    if (type == kPlugDimmer) {
        // Qt angles are in sixteenths of a degree, so 0 to 180*16 is the upper half of the
        // ellipse.
        p.drawArc(QRectF(30, 56, 36, 20), 0, 180 * 16);
    } else if (type != kPlugSwitch) {
        QFont f = p.font();
        f.setPixelSize(22);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(14, 56, 68, 26), Qt::AlignCenter, QStringLiteral("?"));
    } else {
        p.drawLine(QPointF(48, 58), QPointF(48, 74));
    }
    return QIcon(pm);
}

} // namespace

QString PlugNameText(const PlugRecord& record) {
    // PlugName gives UTF-16 text; the size is passed explicitly, so no terminator is needed.
    const std::u16string n = PlugName(record);
    return QString::fromUtf16(n.data(), qsizetype(n.size()));
}

void FillPlugBox(QComboBox* box, const HomeControl& home) {
    // The blocker keeps clear() and addItem() from emitting index-change signals to the box's
    // listeners. The index -1 set at the end means no plug is chosen, so SelectedPlugNode returns
    // 0 until the user picks one.
    const QSignalBlocker block(box);
    box->clear();
    // Node values that IsPlugNode rejects are skipped, so the box can hold fewer entries than
    // PlugNodes().
    for (int node : home.PlugNodes())
        if (IsPlugNode(node)) box->addItem(PlugNameText(home.GetPlugRecord(node)), node);
    box->setCurrentIndex(-1);
}

QTreeWidget* MakeRowList(int controlId, QWidget* parent) {
    auto* list = new QTreeWidget(parent);
    SetControlId(list, controlId);
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setAllColumnsShowFocus(true);
    return list;
}

int SelectedPlugNode(const QComboBox* box) {
    // An index of -1 means nothing is chosen.
    if (box->currentIndex() < 0) return 0;
    const int node = box->currentData().toInt();
    return IsPlugNode(node) ? node : 0;
}

// The power-scene buttons: the power symbol, green for on, grey for off. Fonts on a fresh
// machine may lack the Unicode power glyphs, so it is drawn.
static QIcon DrawPowerIcon(bool on) {
    constexpr int kSize = 64;
    QPixmap pm(kSize, kSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(on ? QColor(0, 150, 60) : QColor(120, 120, 120), 6, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    const QRectF ring(12, 14, 40, 40);
    // The arc starts at 120 degrees and spans 300, leaving a 60-degree gap centred on the top (90
    // degrees). The vertical stroke from y 8 to 32 passes through that gap towards the ring's
    // centre at (32, 34).
    p.drawArc(ring, 120 * 16, 300 * 16); // open at the top
    p.drawLine(QPointF(32, 8), QPointF(32, 32));
    return QIcon(pm);
}

QIcon PlugTypeIcon(int type) {
    // The icons are drawn once, on the first call. kIcons[type] depends on kPlugSwitch and
    // kPlugDimmer being the array positions they are stored at; any other type falls back to the
    // unknown icon in slot 0.
    static const QIcon kIcons[3] = {DrawPlugIcon(kPlugNoType), DrawPlugIcon(kPlugSwitch),
                                    DrawPlugIcon(kPlugDimmer)};
    return type == kPlugSwitch || type == kPlugDimmer ? kIcons[type] : kIcons[0];
}

int SceneRunBoundMs(const SceneRecord& scene) {
    // Example: a 3 s delay step and two device steps give 5000 + 3000 + 2 * 6000 = 20000 ms. Empty
    // steps are skipped wherever they lie, because the loop does not stop at the first one.
    int ms = kSceneSlackMs;
    for (int i = 0; i < kScenePairs; ++i) {
        const ScenePair s = SceneStep(scene, i);
        if (s.node == kEmptyStepNode) continue;
        ms += s.node == kDelayStepNode ? 1000 * s.value : kSceneStepBoundMs;
    }
    return ms;
}

// ---- smart-plug window ----

CDialogHomeTheater::CDialogHomeTheater(PageContext& context, KeyFiles& keys, QWidget* parent)
    : QWidget(parent, Qt::Window), m_context(context), m_keys(keys), m_logic(*this),
      m_language(context.Language()) {
    PaintBackground(this, QColor(240, 240, 240));

    m_listPage = new QPushButton(this);
    SetControlId(m_listPage, 1074);
    // The stack starts on page 0, so its button starts blue, matching SelectPage's colour for the
    // current page.
    m_listPage->setStyleSheet(QStringLiteral("color: rgb(0,0,255)"));
    // Page 0 holds the plug list and its two buttons; the caption walker reaches through it.
    auto* listPage = new QWidget(this);
    listPage->setProperty("captionPassThrough", true);
    m_list = new QListWidget(listPage);
    m_list->setViewMode(QListView::IconMode);
    m_list->setIconSize(QSize(48, 48));
    m_list->setGridSize(QSize(96, 84));
    m_list->setMovement(QListView::Static);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setStyleSheet(QStringLiteral("QListWidget{background:white}"));
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* it) { OperatePlug(it->data(Qt::UserRole).toInt()); });
    connect(m_list, &QListWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (QListWidgetItem* it = m_list->itemAt(pos)) OpenEditor(it->data(Qt::UserRole).toInt());
    });

    m_delete = new QPushButton(listPage);
    SetControlId(m_delete, 1075);
    m_add = new QPushButton(listPage);
    SetControlId(m_add, 1076);
    m_reset = new QPushButton(this);
    SetControlId(m_reset, 1078);
    m_help = new QPushButton(this);
    SetControlId(m_help, 1079);
    m_powerOn = new QPushButton(this);
    m_powerOn->setIcon(DrawPowerIcon(true));
    SetControlId(m_powerOn, 1068);
    m_powerOff = new QPushButton(this);
    m_powerOff->setIcon(DrawPowerIcon(false));
    SetControlId(m_powerOff, 1069);
    for (QPushButton* b : {m_powerOn, m_powerOff}) {
        b->setMinimumSize(56, 56);
        b->setIconSize(QSize(32, 32));
    }
    m_powerOnLabel = new QLabel(this);
    SetControlId(m_powerOnLabel, 1005);
    m_powerOffLabel = new QLabel(this);
    SetControlId(m_powerOffLabel, 1007);

    connect(m_listPage, &QPushButton::clicked, this, [this] { SelectPage(0); });
    connect(m_delete, &QPushButton::clicked, this, &CDialogHomeTheater::DeletePlug);
    connect(m_add, &QPushButton::clicked, this, [this] {
        // Node 0 asks the editor for a new plug.
        if (!NeedLink()) OpenEditor(0);
    });
    connect(m_reset, &QPushButton::clicked, this, &CDialogHomeTheater::Reset);
    connect(m_help, &QPushButton::clicked, this, &CDialogHomeTheater::Help);
    connect(m_powerOn, &QPushButton::clicked, this,
            [this] { RunScene(kPowerOnScene, Pick("调用开机情景……", "Power on ")); });
    connect(m_powerOff, &QPushButton::clicked, this,
            [this] { RunScene(kPowerOffScene, Pick("调用关机情景……", "Power off")); });

    m_pageRow = new QHBoxLayout;
    m_pageRow->addWidget(m_listPage);
    // The trailing stretch keeps the page buttons packed to the left, because AddPage inserts each
    // new button just before it.
    m_pageRow->addStretch();
    auto* listButtons = new QHBoxLayout;
    listButtons->addStretch();
    listButtons->addWidget(m_delete);
    listButtons->addWidget(m_add);
    auto* side = new QVBoxLayout;
    side->addWidget(m_powerOn, 0, Qt::AlignHCenter);
    side->addWidget(m_powerOnLabel, 0, Qt::AlignHCenter);
    side->addSpacing(12);
    side->addWidget(m_powerOff, 0, Qt::AlignHCenter);
    side->addWidget(m_powerOffLabel, 0, Qt::AlignHCenter);
    side->addStretch();
    side->addWidget(m_reset);
    side->addWidget(m_help);
    auto* listLayout = new QVBoxLayout(listPage);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(m_list, 1);
    listLayout->addLayout(listButtons);
    m_stack = new QStackedWidget(this);
    m_stack->setProperty("captionPassThrough", true);
    m_stack->addWidget(listPage);
    auto* centre = new QVBoxLayout;
    centre->addLayout(m_pageRow);
    centre->addWidget(m_stack, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(centre, 1);
    layout->addLayout(side);
    resize(640, 420);

    const DeviceSignals& ev = m_context.Events();
    connect(&ev, &DeviceSignals::zwaveEvent, this,
            [this](intptr_t w, intptr_t l) { m_logic.OnEvent(w, l); });
    connect(&ev, &DeviceSignals::zwaveProgress, this, [this](intptr_t w, intptr_t l) {
        // The exchange clears m_resetRunning on any progress signal, whatever w is. Key files are
        // deleted only when the flag was set, the signal is for kZWaveProgressJob and the home
        // reports synced. m_logic handles the progress in every case.
        const bool wasReset = std::exchange(m_resetRunning, false) && w == kZWaveProgressJob;
        // Key files go only when the module came back from its reset.
        if (wasReset && m_context.Home().Synced()) m_keys.DeleteAllKeyFiles();
        m_logic.OnProgress(w, l, m_context.Home().Synced(),
                           QString::fromUtf8(m_context.State().Info().Model()));
    });
    connect(&ev, &DeviceSignals::languageChanged, this, &CDialogHomeTheater::ApplyLanguage);

    ApplyLanguage(m_language);
    RefreshAllPages();
    m_firstSync.setSingleShot(true);
    connect(&m_firstSync, &QTimer::timeout, this, &CDialogHomeTheater::FirstSync);
    // The first sync runs kFirstSyncMs (200 ms) after construction, once.
    m_firstSync.start(kFirstSyncMs);
}

CDialogHomeTheater::~CDialogHomeTheater() {
    // Each QPointer is null if its window is already gone; the editor deletes itself on close.
    // Deleting null does nothing.
    delete m_editor.data();
    delete m_switch.data();
    delete m_light.data();
}

void CDialogHomeTheater::closeEvent(QCloseEvent* event) {
    // Hosted page i is stack page i + 1. The first page that refuses is brought to the front and
    // the close is ignored.
    for (int i = 0; i < m_hosted.size(); ++i) {
        if (!m_hosted[i].page->MayClose()) {
            SelectPage(i + 1);
            event->ignore();
            return;
        }
    }
    QWidget::closeEvent(event);
}

QString CDialogHomeTheater::Pick(const char* zh, const char* en) const {
    return PickText(m_language, zh, en);
}

bool CDialogHomeTheater::NeedLink() {
    if (m_context.IsConnected()) return false;
    m_context.ShowInfo(NeedDeviceText(m_language), kInfoMs);
    return true;
}

void CDialogHomeTheater::ApplyLanguage(int language) {
    m_language = language;
    m_logic.SetLanguage(language);
    m_context.ApplyCaptions(this, kTemplateId);
    setWindowTitle(Pick("智能插座", "Smart plug"));
    m_listPage->setText(Pick("插座列表", "Plug list"));
    m_delete->setText(Pick("删除插座", "Delete plug"));
    m_add->setText(Pick("添加插座", "Add plug"));
    m_reset->setText(Pick("复位插座", "Reset"));
    m_help->setText(Pick("查看帮助", "Help"));
    m_powerOnLabel->setText(Pick("开机情景", "Power ON"));
    m_powerOffLabel->setText(Pick("关机情景", "Power OFF"));
    m_powerOn->setAccessibleName(m_powerOnLabel->text());
    m_powerOff->setAccessibleName(m_powerOffLabel->text());
    m_list->setAccessibleName(Pick("插座列表", "Plug list"));
    for (const HostedPage& h : m_hosted) {
        h.button->setText(Pick(h.zh, h.en));
        h.page->ApplyPageLanguage(language);
    }
}

void CDialogHomeTheater::AddPage(int buttonId, const char* zh, const char* en,
                                 CHomeTheaterPage* page) {
    auto* button = new QPushButton(Pick(zh, en), this);
    SetControlId(button, buttonId);
    // Inserting at count() - 1 places the button before the stretch.
    m_pageRow->insertWidget(m_pageRow->count() - 1, button);
    // zh and en are kept as raw pointers so ApplyLanguage can pick the text again; they must
    // outlive the window, as string literals do.
    m_hosted.append({button, zh, en, page});
    // The size after the append is the page's stack index, because page 0 is the list. For
    // example, the first page added gets index 1. This holds only while every hosted page is added
    // through this method.
    const int index = int(m_hosted.size());
    m_stack->addWidget(page);
    connect(button, &QPushButton::clicked, this, [this, index] { SelectPage(index); });
    page->ApplyPageLanguage(m_language);
    page->RefreshPage();
}

void CDialogHomeTheater::SelectPage(int index) {
    // An out-of-range index is ignored.
    if (index < 0 || index >= m_stack->count()) return;
    m_stack->setCurrentIndex(index);
    // The pressed page button's text is blue, the others black.
    for (int i = 0; i < m_stack->count(); ++i)
        PageButton(i)->setStyleSheet(i == index ? QStringLiteral("color: rgb(0,0,255)")
                                                : QStringLiteral("color: rgb(0,0,0)"));
    // Page 0, the plug list, has no hosted page to notify.
    if (index > 0) m_hosted[index - 1].page->PageSelected();
}

int CDialogHomeTheater::CurrentPage() const {
    return m_stack->currentIndex();
}

QPushButton* CDialogHomeTheater::PageButton(int index) const {
    if (index == 0) return m_listPage;
    return index > 0 && index <= m_hosted.size() ? m_hosted[index - 1].button : nullptr;
}

void CDialogHomeTheater::RebuildKeyList() {
    for (const HostedPage& h : m_hosted)
        h.page->RebuildKeyList();
}

void CDialogHomeTheater::FirstSync() {
    // Runs only when linked and not already synced; the sync dialog is shown only if its hook is
    // set.
    if (!m_context.IsConnected() || m_context.Home().Synced()) return;
    qDebug("Start thread:SynchronizeData");
    m_context.Home().StartReadJob();
    if (auto& h = m_context.Hooks(); h.runSyncDialog)
        h.runSyncDialog(Pick("同步插座数据，请稍等……", "synchronize data..."));
}

void CDialogHomeTheater::RefreshAllPages() {
    m_list->clear();
    for (int node : m_context.Home().PlugNodes()) {
        if (!IsPlugNode(node)) continue;
        const PlugRecord r = m_context.Home().GetPlugRecord(node);
        auto* it = new QListWidgetItem(PlugTypeIcon(r[0]), PlugNameText(r), m_list);
        it->setData(Qt::UserRole, node);
        // Qt::UserRole holds the node and Qt::UserRole + 1 the type byte r[0], the same byte that
        // chooses the icon.
        it->setData(Qt::UserRole + 1, int(r[0]));
    }
    for (const HostedPage& h : m_hosted)
        h.page->RefreshPage();
}

void CDialogHomeTheater::OperatePlug(int node) {
    if (!IsPlugNode(node)) return;
    const PlugRecord r = m_context.Home().GetPlugRecord(node);
    // Only one of the switch and dimmer windows is kept: opening one deletes the other. A plug of
    // any other type opens nothing.
    if (r[0] == kPlugSwitch) {
        delete m_light.data();
        if (!m_switch) m_switch = new CDlgZwaveSwitch(m_context, this);
        m_switch->Target(node, PlugNameText(r));
        m_switch->show();
    } else if (r[0] == kPlugDimmer) {
        delete m_switch.data();
        // An existing dimmer window is reused and retargeted; fresh tells it whether it has just
        // been created.
        const bool fresh = !m_light;
        if (fresh) m_light = new CDlgZwaveLight(m_context, this);
        m_light->Target(node, PlugNameText(r), m_context.Home().NodeState(node), fresh);
        m_light->show();
    }
}

void CDialogHomeTheater::OpenEditor(int node) {
    // Only one editor exists at a time. A second request, even for another node, only re-shows the
    // open editor, which keeps its node.
    if (m_editor) {
        m_editor->show();
        return;
    }
    QStringList names;
    for (int n : m_context.Home().PlugNodes())
        names << PlugNameText(m_context.Home().GetPlugRecord(n));
    // Node 0 edits an empty record, a new plug.
    const PlugRecord r = node ? m_context.Home().GetPlugRecord(node) : PlugRecord{};
    m_editor = new CDlgZwaveEdit(node, r, names, m_language, this);
    m_editor->setAttribute(Qt::WA_DeleteOnClose);
    // Saving runs only from the OK button; closing the editor any other way drops the edits.
    connect(m_editor->OkButton(), &QPushButton::clicked, this, &CDialogHomeTheater::AcceptEditor);
    m_editor->show();
}

void CDialogHomeTheater::AcceptEditor() {
    if (!m_editor) return;
    // If the link was lost while editing, the editor is closed and the edits are dropped.
    if (!m_context.IsConnected()) {
        m_context.ShowInfo(NeedDeviceText(m_language), kInfoMs);
        m_editor->close();
        return;
    }
    const QString name = m_editor->NameBox()->text();
    // An empty name keeps the editor open.
    if (name.isEmpty()) {
        QMessageBox::information(m_editor, QStringLiteral("提示"), QStringLiteral("名称不能为空"));
        return;
    }
    // A long name only warns; the accept continues.
    if (name.size() > CDlgZwaveEdit::kMaxNameChars)
        QMessageBox::information(m_editor, QStringLiteral("提示"),
                                 QStringLiteral("名字太长，只保留12个字符长度"));
    // Record and node are read before close(), because WA_DeleteOnClose schedules the editor's
    // deletion, after which m_editor turns null.
    const PlugRecord record = m_editor->BuildRecord();
    const int node = m_editor->Node();
    m_editor->close();
    // A known node has its record stored directly. A new plug stores the record as a template and
    // marks an add as pending before the wait job runs.
    if (node != 0) {
        m_context.Home().SetPlugRecord(node, record);
    } else {
        m_context.Home().SetNewPlugTemplate(record);
        m_logic.SetAddPending(true);
        if (auto& h = m_context.Hooks(); h.runWaitJob)
            h.runWaitJob(QStringLiteral("添加设备……"), 0x4B, 0, 0, 0);
    }
    RefreshAllPages();
}

void CDialogHomeTheater::DeletePlug() {
    if (NeedLink()) return;
    // This is the same wait job that AcceptEditor runs for an add; only the add-pending flag given
    // to m_logic tells the two apart.
    m_logic.SetAddPending(false);
    if (auto& h = m_context.Hooks(); h.runWaitJob)
        h.runWaitJob(QStringLiteral("删除设备"), 0x4B, 0, 0, 0);
}

void CDialogHomeTheater::Reset() {
    // Unlike NeedLink, an unlinked reset returns without any message.
    if (!m_context.IsConnected()) return;
    if (!m_context.Ask(Pick("提示", "Notice"),
                       Pick("复位将清除所有插座、情景和遥控键，确定复位吗？",
                            "Reset removes every plug, scene and remote key. Reset now?")))
        return;
    qDebug("Start thread:SynchronizeData");
    // The flag is set before the job starts, so the progress handler in the constructor sees it
    // when the job reports.
    m_resetRunning = true;
    m_context.Home().StartResetJob();
    if (auto& h = m_context.Hooks(); h.runSyncDialog)
        h.runSyncDialog(Pick("正在复位，请稍等……", "Resetting, wait a moment"));
}

void CDialogHomeTheater::RunScene(int scene, const QString& text) {
    // One scene run at a time: m_sceneRun turns null once its dialog, which deletes itself on
    // close, is gone.
    if (NeedLink() || m_sceneRun) return;
    // Not the synchronisation dialog: its 30 s limit would drop the link under a long scene.
    auto* dlg = new QDialog(this);
    dlg->setWindowTitle(text);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    PaintBackground(dlg);
    auto* label = new QLabel(text, dlg);
    auto* layout = new QVBoxLayout(dlg);
    layout->addWidget(label);
    auto* bound = new QTimer(dlg);
    bound->setSingleShot(true);
    connect(bound, &QTimer::timeout, dlg, &QDialog::accept);
    // If nothing ends the run sooner, the timer accepts the dialog after the computed bound. The
    // timer is the dialog's child and dies with it.
    bound->start(SceneRunBoundMs(m_context.Home().GetScene(scene)));
    m_sceneRun = dlg;
    // Registered before the run starts, so that a run that ends at once still closes it.
    dlg->open();
    m_context.Home().StartSceneRun(scene);
}

void CDialogHomeTheater::Help() {
    // Language 1 gets the English page; any other value gets the Chinese page.
    const QString file = m_language == 1 ? QStringLiteral("smart_plug_en.html")
                                         : QStringLiteral("smart_plug_zh.html");
    const QString dir = QCoreApplication::applicationDirPath();
    // The shared install path is tried before the help folder beside the executable.
    for (const QString& candidate : {dir + QStringLiteral("/../share/fenno/help/") + file,
                                     dir + QStringLiteral("/help/") + file}) {
        if (QFile::exists(candidate)) {
            QDesktopServices::openUrl(QUrl::fromLocalFile(QDir::cleanPath(candidate)));
            return;
        }
    }
    m_context.ShowInfo(Pick("找不到帮助文件", "The help file is missing"), kInfoMs);
}

// ---- event host ----

WaitState CDialogHomeTheater::Wait() const {
    // Wait() is const, but Hooks() is reached through a non-const context, hence the cast.
    auto& h = const_cast<PageContext&>(m_context).Hooks();
    // With no waitState hook, a default WaitState is returned.
    return h.waitState ? h.waitState() : WaitState{};
}
void CDialogHomeTheater::CancelPendingWait() {
    // Each hook forwarder below does nothing when its hook is unset.
    if (auto& h = m_context.Hooks(); h.cancelPendingWait) h.cancelPendingWait();
}
void CDialogHomeTheater::ReplacePendingWaitText(const QString& text) {
    if (auto& h = m_context.Hooks(); h.replacePendingWaitText) h.replacePendingWaitText(text);
}
void CDialogHomeTheater::SetWaitText(const QString& text) {
    if (auto& h = m_context.Hooks(); h.setWaitText) h.setWaitText(text);
}
void CDialogHomeTheater::SetWaitColour(QRgb colour) {
    if (auto& h = m_context.Hooks(); h.setWaitColour) h.setWaitColour(colour);
}
void CDialogHomeTheater::FinishWait(int ms) {
    if (auto& h = m_context.Hooks(); h.finishWait) h.finishWait(ms);
}
void CDialogHomeTheater::ShowInfo(const QString& text, int ms) {
    m_context.ShowInfo(text, ms);
}
void CDialogHomeTheater::RemoveStop() {
    m_context.Home().ZWaveRemoveStop();
}
void CDialogHomeTheater::SendAddRequest() {
    m_context.Home().ZWaveAddNode();
}
void CDialogHomeTheater::WritePlugRecord(int node) {
    m_context.Home().WritePlugRecord(node);
}
void CDialogHomeTheater::DeleteKeyFile(int node) {
    m_keys.DeleteKeyFile(node);
}
void CDialogHomeTheater::SetKeyStatus(int node, int slot, int status) {
    m_keys.SetKeyStatus(node, slot, status);
}
void CDialogHomeTheater::EndSyncDialog() {
    // While a scene run is showing, the end of a sync closes that dialog instead of going through
    // the sync-dialog hook.
    if (m_sceneRun) {
        m_sceneRun->accept();
        return;
    }
    if (auto& h = m_context.Hooks(); h.endSyncDialog) h.endSyncDialog();
}
void CDialogHomeTheater::ShowSyncFailed(const QString& text) {
    QMessageBox::information(this, QString(), text);
}

} // namespace fenno
