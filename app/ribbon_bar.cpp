/*
 * Builds the ribbon: an application button with its menu, a tab per category over a stacked page
 * of panels, and a row of buttons on the right. Panels add labels, sliders, check boxes and
 * buttons, and register each one with the bar under its command id. Every user action comes out of
 * the bar's command signal carrying that id. Slider positions are cached per id so that
 * SetSliderPos can move a slider silently and OnSliderMoved fires only on a real change. Tab index
 * and page index stay aligned because AddCategory adds one of each.
 */
#include "app/ribbon_bar.h"

#include "ui/controls/control_id.h"
#include "ui/controls/image_slider.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace fenno {
namespace {

// Labels and check boxes are 20 px high (kRowHeight - 4), and panel buttons are 26 px (kRowHeight
// + 2).
constexpr int kRowHeight = 24;
constexpr int kSliderHeight = 22;
constexpr int kTrackImage = 324;
constexpr int kThumbImage = 320;
constexpr int kFocusedThumbImage = 369;
constexpr int kDisabledThumbImage = 325;

// The blue ribbon look (ApplicationLook 215).
const char* const kRibbonStyle = R"(
QWidget#ribbon { background: #c4d8f0; }
QWidget#ribbonBody { background: #dbe7f6; border-top: 1px solid #8db2e3;
                     border-bottom: 1px solid #8db2e3; }
QWidget#ribbonCategory { background: #dbe7f6; }
QFrame#ribbonPanel { background: #dae6f6; border: 1px solid #a3bfe3; border-radius: 3px; }
QLabel#panelCaption { background: #c1d7f1; color: #15428b; border: none;
                      border-top: 1px solid #a9c6ea; padding: 1px 4px; }
QFrame#ribbonPanel QLabel { color: #15428b; background: transparent; }
QFrame#ribbonPanel QCheckBox { color: #15428b; }
QFrame#ribbonPanel QToolButton { color: #15428b; background: transparent; border: 1px solid transparent;
                           border-radius: 2px; padding: 2px 6px; }
QFrame#ribbonPanel QToolButton:hover { background: #fde9a8; border-color: #dbce99; }
QFrame#ribbonPanel QToolButton:checked { background: #ffd66b; border-color: #c2a35a; font-weight: bold; }
QFrame#ribbonPanel QToolButton::menu-button { border: none; width: 14px; }
QTabBar { background: transparent; }
QTabBar::tab { color: #15428b; background: transparent; padding: 4px 18px 5px 18px;
               margin-top: 3px; border: 1px solid transparent; border-bottom: none;
               border-top-left-radius: 3px; border-top-right-radius: 3px; }
QTabBar::tab:hover:!selected { background: #d6e5f7; border-color: #a9c6ea; }
QTabBar::tab:selected { background: #dbe7f6; border-color: #8db2e3; }
QToolButton#rowButton { color: #15428b; background: transparent; border: 1px solid transparent;
                        border-radius: 2px; padding: 3px 7px; }
QToolButton#rowButton:hover { background: #fde9a8; border-color: #dbce99; }
QToolButton#appButton { color: white; font-weight: bold; border: 1px solid #1f4f93;
                        border-radius: 4px; padding: 3px 12px;
                        background: qlineargradient(x1:0, y1:0, x2:0, y2:1,
                                    stop:0 #5b94e0, stop:1 #2a5ea8); }
QToolButton#appButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,
                                    stop:0 #74a8ec, stop:1 #3a70bd); }
QToolButton#appButton::menu-indicator { image: none; }
)";

} // namespace

QColor RibbonPanelColour() {
    // Must match the QFrame#ribbonPanel background in the style sheet above. Sliders paint their
    // own background with this colour, so changing only one of the two leaves a visible patch.
    return QColor(0xda, 0xe6, 0xf6);
}

CRibbonPanel::CRibbonPanel(CRibbonBar& bar, const QString& name, QWidget* parent)
    : QFrame(parent), m_bar(bar) {
    setObjectName(QStringLiteral("ribbonPanel"));
    // The stretch between the rows and the caption keeps the caption at the bottom edge, however
    // many rows the panel holds.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 3, 1, 1);
    outer->setSpacing(2);
    m_rows = new QVBoxLayout;
    m_rows->setContentsMargins(6, 0, 6, 0);
    m_rows->setSpacing(2);
    outer->addLayout(m_rows);
    outer->addStretch(1);
    m_caption = new QLabel(name, this);
    // The object names pick out the style-sheet rules set on the bar, which cascade to every
    // child.
    m_caption->setObjectName(QStringLiteral("panelCaption"));
    m_caption->setAlignment(Qt::AlignCenter);
    outer->addWidget(m_caption);
}

void CRibbonPanel::SetName(const QString& name) {
    m_caption->setText(name);
    // A panel's slider without a caption of its own is named by the panel; a slider that
    // shares its panel with another (the noise gate beside the pitch) keeps its own name.
    for (CXBmpSlider* s : findChildren<CXBmpSlider*>())
        if (!s->property(kOwnAccessibleName).toBool()) s->setAccessibleName(name);
}
QString CRibbonPanel::Name() const {
    return m_caption->text();
}

QLabel* CRibbonPanel::AddLabel(int id, const QString& text) {
    auto* l = new QLabel(text, this);
    l->setFixedHeight(kRowHeight - 4);
    // The labels are texts with a command that does nothing; they never take input.
    l->setTextFormat(Qt::PlainText);
    m_rows->addWidget(l);
    // Registering under an id already in use replaces the earlier element in the bar's map.
    m_bar.Register(id, l);
    return l;
}

CXBmpSlider* CRibbonPanel::AddSlider(int id, int min, int max, int width) {
    auto* s = new CXBmpSlider(id, this);
    s->setImages(kTrackImage, kThumbImage, kFocusedThumbImage, kDisabledThumbImage);
    s->setBackgroundColour(RibbonPanelColour());
    s->setMargins(2, 2, 2, 2);
    s->setRange(min, max);
    s->setFixedSize(width, kSliderHeight);
    // The name is taken from the caption as it is now; a later SetName renames the slider again.
    s->setAccessibleName(m_caption->text());
    s->setFocusPolicy(Qt::TabFocus);
    m_rows->addWidget(s, 0, Qt::AlignLeft);
    // The connection's context is the bar, so it is dropped if the bar is destroyed.
    QObject::connect(s, &CXBmpSlider::positionChanged, &m_bar,
                     [this](int sliderId, int pos) { m_bar.OnSliderMoved(sliderId, pos); });
    m_bar.Register(id, s);
    // Seeds the bar's cache with the slider's current position. A first notification that reports
    // the same position therefore fires no command.
    m_bar.SetSliderPos(id, s->getPos());
    return s;
}

QCheckBox* CRibbonPanel::AddCheckBox(int id, const QString& text) {
    auto* c = new QCheckBox(text, this);
    c->setFixedHeight(kRowHeight - 4);
    c->setFocusPolicy(Qt::TabFocus);
    m_rows->addWidget(c);
    // toggled, not clicked: assistive tools toggle without a click. The program's own
    // setChecked calls block signals.
    QObject::connect(c, &QCheckBox::toggled, &m_bar, [this, id] { m_bar.Fire(id); });
    m_bar.Register(id, c);
    return c;
}

QToolButton* CRibbonPanel::AddButton(int id, const QString& text, QMenu* menu) {
    auto* b = new QToolButton(this);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setFocusPolicy(Qt::TabFocus);
    b->setMinimumWidth(86);
    b->setFixedHeight(kRowHeight + 2);
    if (menu) {
        b->setMenu(menu);
        b->setPopupMode(QToolButton::MenuButtonPopup);
        // Menu actions fire the id stored in their data. An action whose data does not convert to
        // an int fires nothing.
        QObject::connect(menu, &QMenu::triggered, &m_bar, [this](QAction* a) {
            bool ok = false;
            int cmd = a->data().toInt(&ok);
            if (ok) m_bar.Fire(cmd);
        });
    }
    m_rows->addWidget(b);
    // A click on the main part of the button fires the button's own id, which is separate from the
    // ids carried by its menu actions.
    QObject::connect(b, &QToolButton::clicked, &m_bar, [this, id] { m_bar.Fire(id); });
    m_bar.Register(id, b);
    return b;
}

CRibbonBar::CRibbonBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ribbon"));
    // A plain QWidget paints a style-sheet background only with this attribute set; the same
    // applies to the body and category pages below.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QString::fromLatin1(kRibbonStyle));

    m_appMenu = new QMenu(this);
    m_appMenu->setMinimumWidth(300);
    m_appButton = new QToolButton(this);
    m_appButton->setObjectName(QStringLiteral("appButton"));
    m_appButton->setMenu(m_appMenu);
    // A split button keeps its menu in the accessibility tree (an instant popup does not); a click
    // on either part opens the menu, as before.
    m_appButton->setPopupMode(QToolButton::MenuButtonPopup);
    // The main part of the split button emits clicked rather than opening the menu, so this
    // connection makes it open the menu too.
    connect(m_appButton, &QToolButton::clicked, m_appButton, &QToolButton::showMenu);
    m_appButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_appButton->setFocusPolicy(Qt::TabFocus);

    m_tabs = new QTabBar(this);
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    m_tabs->setFocusPolicy(Qt::TabFocus);
    m_tabs->setContextMenuPolicy(Qt::PreventContextMenu);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(4, 3, 4, 0);
    top->setSpacing(6);
    top->addWidget(m_appButton, 0, Qt::AlignVCenter);
    top->addWidget(m_tabs, 0, Qt::AlignBottom);
    top->addStretch(1);
    m_rowButtons = new QHBoxLayout;
    m_rowButtons->setSpacing(1);
    top->addLayout(m_rowButtons);

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("ribbonBody"));
    m_pages->setAttribute(Qt::WA_StyledBackground);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(top);
    layout->addWidget(m_pages);

    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        // currentChanged reports -1 when no tab is current, and in that case the page and
        // listeners are left alone.
        if (index < 0) return;
        m_pages->setCurrentIndex(index);
        emit categoryChanged(index);
    });
}

int CRibbonBar::AddCategory(const QString& name) {
    auto* page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("ribbonCategory"));
    page->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(4);
    // The trailing stretch keeps panels packed to the left. AddPanel inserts each new panel just
    // before it, so panels appear in the order they were added.
    row->addStretch(1);
    m_pages->addWidget(page);
    m_panels.emplace_back();
    // Adding the first tab makes it current and would emit categoryChanged while the ribbon is
    // still being built; the blocker stops that for this call only.
    QSignalBlocker block(m_tabs);
    return m_tabs->addTab(name);
}

CRibbonPanel* CRibbonBar::AddPanel(int category, const QString& name) {
    // The category must be an index returned by AddCategory, since both the page lookup and
    // m_panels are indexed with it directly.
    QWidget* page = m_pages->widget(category);
    auto* row = static_cast<QHBoxLayout*>(page->layout());
    auto* panel = new CRibbonPanel(*this, name, page);
    row->insertWidget(row->count() - 1, panel);
    m_panels[size_t(category)].push_back(panel);
    return panel;
}

QToolButton* CRibbonBar::AddRowButton(int id, const QString& text) {
    auto* b = new QToolButton(this);
    b->setObjectName(QStringLiteral("rowButton"));
    b->setText(text);
    b->setFocusPolicy(Qt::TabFocus);
    m_rowButtons->addWidget(b);
    connect(b, &QToolButton::clicked, this, [this, id] { emit command(id); });
    Register(id, b);
    return b;
}

int CRibbonBar::CategoryCount() const {
    return m_tabs->count();
}
int CRibbonBar::ActiveCategory() const {
    return m_tabs->currentIndex();
}
void CRibbonBar::SetActiveCategory(int category) {
    m_tabs->setCurrentIndex(category);
}
QString CRibbonBar::CategoryName(int category) const {
    return m_tabs->tabText(category);
}
void CRibbonBar::SetCategoryName(int category, const QString& name) {
    m_tabs->setTabText(category, name);
}

CRibbonPanel* CRibbonBar::Panel(int category, int index) const {
    if (category < 0 || size_t(category) >= m_panels.size()) return nullptr;
    const auto& panels = m_panels[size_t(category)];
    // An index outside either range gives nullptr rather than failing.
    return index >= 0 && size_t(index) < panels.size() ? panels[size_t(index)] : nullptr;
}

int CRibbonBar::PanelCount(int category) const {
    return category >= 0 && size_t(category) < m_panels.size()
               ? int(m_panels[size_t(category)].size())
               : 0;
}

// Looks only at the panels of the active category and compares each panel's rectangle in ribbon
// coordinates. Example: a panel at x 120..220 in the ribbon contains the point (150, 40) if 40
// falls within its height, and its index is returned.
int CRibbonBar::PanelAt(QPoint ribbonPos) const {
    int cat = ActiveCategory();
    for (int i = 0; i < PanelCount(cat); ++i) {
        CRibbonPanel* p = Panel(cat, i);
        QRect r(p->mapTo(this, QPoint(0, 0)), p->size());
        if (r.contains(ribbonPos)) return i;
    }
    return -1;
}

QWidget* CRibbonBar::Element(int id) const {
    auto it = m_elements.find(id);
    // The QPointer yields null for a registered widget that has since been deleted, and ElementAs
    // also yields null when the type does not match.
    return it == m_elements.end() ? nullptr : it->second.data();
}

CXBmpSlider* CRibbonBar::Slider(int id) const {
    return ElementAs<CXBmpSlider>(id);
}
QLabel* CRibbonBar::Label(int id) const {
    return ElementAs<QLabel>(id);
}
QCheckBox* CRibbonBar::CheckBox(int id) const {
    return ElementAs<QCheckBox>(id);
}
QToolButton* CRibbonBar::Button(int id) const {
    return ElementAs<QToolButton>(id);
}

void CRibbonBar::Relayout() {
    // Captions set the panels' widths, so each panel's size hint is invalidated before the bar's
    // layout is redone.
    for (auto& panels : m_panels)
        for (CRibbonPanel* p : panels)
            p->updateGeometry();
    if (layout()) layout()->invalidate();
    update();
}

void CRibbonBar::SetSliderPos(int id, int pos) {
    // An unknown id, or an id that belongs to something other than a slider, does nothing and
    // leaves the cache untouched.
    if (CXBmpSlider* s = Slider(id)) {
        s->setPos(pos);
        // Stores what the slider reports after the move, not the requested value, so OnSliderMoved
        // compares against the slider's own position.
        m_sliderPos[id] = s->getPos();
    }
}

void CRibbonBar::OnSliderMoved(int id, int pos) {
    auto it = m_sliderPos.find(id);
    // Example: with 40 cached, a notification of 40 does nothing, while 45 is cached and fires the
    // command. A slider with no cached position always fires.
    if (it != m_sliderPos.end() && it->second == pos) return;
    m_sliderPos[id] = pos;
    emit command(id);
}

void CRibbonBar::Register(int id, QWidget* element) {
    // The control id is set on the widget itself as well as being recorded in the bar's map.
    SetControlId(element, id);
    m_elements[id] = element;
}

} // namespace fenno
