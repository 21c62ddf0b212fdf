/*
 * Builds the delay page, where each of the eight output channels is its own row: a switch, two
 * exclusive mode radios, a split slider, a delay box with up and down step buttons, plus a graph
 * of all delays below. RefreshRow copies each row's stored state into its controls without letting
 * the controls send it back. UpdateEnabling then derives what is usable from the widgets. Edits go
 * per row to the command object. Every delay change, whether typed, stepped, wheeled or dragged on
 * the graph, ends in OnDelayTenths. There the delay is fitted to kDelayPageTenths, shown, and sent
 * only when it differs from the store.
 */
#include "ui/channels/delay/delay_page.h"

#include "protocol/channel_logic.h"
#include "protocol/param_address.h"
#include "protocol/param_store.h"
#include "protocol/value_convert.h"
#include "ui/channels/delay/delay_graph_geometry.h"
#include "ui/channels/delay/delay_page_button.h"
#include "ui/channels/delay/delay_panel.h"
#include "ui/channels/page_bar.h"
#include "ui/channels/page_bar_links.h"
#include "ui/controls/control_id.h"
#include "ui/controls/image_slider.h"
#include "ui/controls/page_widgets.h"
#include "ui/page/page_context.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace fenno {
namespace {

constexpr BilingualText kSwitchCaption{"开关", "ON"};
// Index 0 is the high-frequency mode and 1 the channel mode, the same ids the row's button group
// uses.
constexpr std::array<BilingualText, 2> kModeCaptions{
    {{"高频延时", "High Freq "}, {"通道延时", "Channel"}}};
constexpr BilingualText kSplitName{"分频点", "Split"};
constexpr BilingualText kDelayName{"延时时间", "Delay time"};
constexpr BilingualText kDown{"减少延时", "Shorter delay"};
constexpr BilingualText kUp{"增加延时", "Longer delay"};
constexpr BilingualText kGraphName{"延时图", "Delay graph"};

QString ChannelName(int ch, int language) {
    return (language == 1 ? QStringLiteral("CH %1") : QStringLiteral("通道%1")).arg(ch + 1);
}

// Each step adds 100 Hz to 500: position 0 gives 500 Hz and position 5 gives 1000 Hz.
int SplitHz(int row) {
    return 500 + 100 * row;
}

} // namespace

CDelayDlg::CDelayDlg(PageContext& context, QWidget* parent)
    : CViewPage(parent), m_context(context), m_language(context.Language() == 1 ? 1 : 0) {
    PaintBackground(this);

    m_bar = new COutputPageBar(kDelayPage, this);
    OpenPagesFromBar(m_bar, m_context, this);

    // The rows' controls sit in one container that the caption walk looks through.
    m_rows = new QWidget(this);
    // Lets the caption walk reach the row controls through this container.
    m_rows->setProperty("captionPassThrough", true);
    auto* grid = new QGridLayout(m_rows);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(1);
    for (int row = 0; row < kDelayRows; ++row)
        BuildRow(row, grid);
    grid->setColumnStretch(4, 1);

    m_graph = new CDelayPanel(this);
    SetControlId(m_graph, kGraphId);
    // A drag on the graph takes the same path as a typed or stepped delay.
    connect(m_graph, &CDelayPanel::delayDragged, this, &CDelayDlg::OnDelayTenths);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(6, 4, 6, 6);
    page->setSpacing(4);
    page->addWidget(m_bar);
    page->addWidget(m_rows);
    page->addWidget(m_graph, 1);

    ApplyTexts();
    RefreshFromStore();
}

CDelayDlg::~CDelayDlg() = default;

void CDelayDlg::BuildRow(int row, QGridLayout* grid) {
    const size_t i = size_t(row);
    m_labels[i] = new QLabel(m_rows);
    SetControlId(m_labels[i], kLabelIds[i]);
    m_switches[i] = new QCheckBox(m_rows);
    SetControlId(m_switches[i], kSwitchIds[i]);
    m_highFreq[i] = new QRadioButton(m_rows);
    SetControlId(m_highFreq[i], kHighFreqIds[i]);
    m_channelMode[i] = new QRadioButton(m_rows);
    SetControlId(m_channelMode[i], kChannelModeIds[i]);
    // The group makes the two radios exclusive, with id 0 for high frequency and id 1 for channel
    // mode.
    m_modeGroups[i] = new QButtonGroup(m_rows);
    m_modeGroups[i]->addButton(m_highFreq[i], 0);
    m_modeGroups[i]->addButton(m_channelMode[i], 1);

    m_splits[i] = MakeImageSlider(kSplitIds[i], kStandardSliderArt, kPageBackground, m_rows);
    m_splits[i]->setRange(kSplitSlider.min, kSplitSlider.max);
    m_splits[i]->setMinimumWidth(140);
    m_splitValues[i] = new QLabel(m_rows);
    SetControlId(m_splitValues[i], kSplitValueIds[i]);
    m_splitValues[i]->setMinimumWidth(52);
    m_splitValues[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_boxes[i] = new QLineEdit(m_rows);
    SetControlId(m_boxes[i], kDelayBoxIds[i]);
    m_boxes[i]->setFixedWidth(72);
    m_boxes[i]->setAlignment(Qt::AlignRight);

    // Two step buttons stand in for the spin control.
    m_spinBoxes[i] = new QWidget(m_rows);
    SetControlId(m_spinBoxes[i], kSpinIds[i]);
    auto* spinLayout = new QVBoxLayout(m_spinBoxes[i]);
    spinLayout->setContentsMargins(0, 0, 0, 0);
    spinLayout->setSpacing(0);
    // Up is added first so it stands on top; m_spins[i][1] is the up button and [0] the down one.
    for (int up : {1, 0}) {
        auto* b = new QToolButton(m_spinBoxes[i]);
        b->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
        b->setAutoRepeat(true);
        b->setFixedSize(18, 11);
        m_spins[i][size_t(up)] = b;
        spinLayout->addWidget(b);
        // Each click steps one tenth of a ms from the stored delay, not from the box text.
        // Auto-repeat keeps stepping while the button is held.
        connect(b, &QToolButton::clicked, this,
                [this, row, up] { OnDelayTenths(row, StoredTenths(row) + (up ? 1 : -1)); });
    }

    grid->addWidget(m_labels[i], row, 0);
    grid->addWidget(m_switches[i], row, 1);
    grid->addWidget(m_highFreq[i], row, 2);
    grid->addWidget(m_channelMode[i], row, 3);
    grid->addWidget(m_splits[i], row, 4);
    grid->addWidget(m_splitValues[i], row, 5);
    grid->addWidget(m_boxes[i], row, 6);
    grid->addWidget(m_spinBoxes[i], row, 7);

    connect(m_switches[i], &QCheckBox::toggled, this, [this, row](bool on) { OnSwitch(row, on); });
    // The buttons' own signals: the group's would slip past the blockers of a refresh.
    for (int mode = 0; mode < 2; ++mode)
        connect(ModeRadio(row, mode), &QRadioButton::toggled, this, [this, row, mode](bool on) {
            // Only the radio turning on reports, so one mode change sends one command, not two.
            if (on) OnMode(row, mode);
        });
    connect(m_splits[i], &CXBmpSlider::positionChanged, this,
            [this, row](int, int pos) { OnSplit(row, pos); });
    connect(m_boxes[i], &QLineEdit::returnPressed, this, [this, row] { OnDelayTyped(row); });
}

// ---- language ----

void CDelayDlg::ApplyLanguage(int language) {
    m_language = language == 1 ? 1 : 0;
    ApplyTexts();
    RefreshFromStore();
}

// Built-in texts are set first, the caption table may then override them, and the accessible names
// below are built from the final texts.
void CDelayDlg::ApplyTexts() {
    const int lang = m_language;
    for (int row = 0; row < kDelayRows; ++row) {
        const size_t i = size_t(row);
        m_labels[i]->setText(ChannelName(row, lang));
        m_switches[i]->setText(kSwitchCaption.Text(lang));
        for (int mode = 0; mode < 2; ++mode)
            ModeRadio(row, mode)->setText(kModeCaptions[size_t(mode)].Text(lang));
    }
    m_bar->ApplyLanguage(lang);
    m_context.ApplyCaptions(this, kDelayPage);
    CaptionDelayButton(m_bar, lang);

    // Eight rows of alike controls: each name also says its channel.
    for (int row = 0; row < kDelayRows; ++row) {
        const size_t i = size_t(row);
        const QString ch = ChannelName(row, lang) + QLatin1Char(' ');
        // trimmed drops padding such as the trailing space in the "High Freq " caption before the
        // channel prefix is added.
        m_switches[i]->setAccessibleName(ch + m_switches[i]->text().trimmed());
        for (int mode = 0; mode < 2; ++mode)
            ModeRadio(row, mode)->setAccessibleName(ch + ModeRadio(row, mode)->text().trimmed());
        m_splits[i]->setAccessibleName(ch + kSplitName.Text(lang));
        m_boxes[i]->setAccessibleName(ch + kDelayName.Text(lang));
        m_spinBoxes[i]->setAccessibleName(ch + kDelayName.Text(lang));
        m_spins[i][0]->setAccessibleName(ch + kDown.Text(lang));
        m_spins[i][1]->setAccessibleName(ch + kUp.Text(lang));
    }
    m_graph->setAccessibleName(kGraphName.Text(lang));
}

// ---- refresh ----

int CDelayDlg::StoredTenths(int row) const {
    const ParamAddress a = OutputChannelParams(row).delayTime;
    // The host value goes to tenths of a ms and then through ToSlider with the page's 15..1000
    // range, so boxes and steps start from a page value.
    return ToSlider(DelayToTenths(m_context.Store().Host(a.module, a.index)), kDelayPageTenths);
}

void CDelayDlg::RefreshFromStore() {
    for (int row = 0; row < kDelayRows; ++row)
        RefreshRow(row);
}

void CDelayDlg::RefreshRow(int row) {
    const size_t i = size_t(row);
    const OutputChannelAddresses a = OutputChannelParams(row);
    const ParamStore& store = m_context.Store();
    // The split position comes from the command object, not from a store field.
    m_splits[i]->setPos(m_context.Cmd().FindDelaySplitRow(row));
    m_splitValues[i]->setText(QString::fromStdString(FormatHz(SplitHz(m_splits[i]->getPos()))));
    const int tenths = StoredTenths(row);
    m_boxes[i]->setText(QString::fromStdString(FormatDelayTenths(tenths)));
    m_graph->SetRowValue(row, TenthsToDelay(tenths));
    // A stored 0 means the delay is on, as OnSwitch writes.
    SetCheckedQuietly(m_switches[i], store.Host(a.delaySwitch.module, a.delaySwitch.index) == 0);
    // Checking the stored mode's radio unchecks the other through the exclusive group, with no
    // OnMode call.
    SetCheckedQuietly(ModeRadio(row, store.delayMode[i] ? 1 : 0), true);
    // Must come last: UpdateEnabling reads the switch and radio states just set.
    UpdateEnabling(row);
}

// The output page's rules: the switch opens the row, the split belongs to the high-frequency mode.
void CDelayDlg::UpdateEnabling(int row) {
    // The state is taken from the widgets, so callers set those first. The split controls need
    // both the row switched on and the high-frequency mode.
    const size_t i = size_t(row);
    const bool on = m_switches[i]->isChecked();
    const bool highFreq = m_highFreq[i]->isChecked();
    m_highFreq[i]->setEnabled(on);
    m_channelMode[i]->setEnabled(on);
    m_splits[i]->setSliderEnabled(on && highFreq);
    m_splitValues[i]->setEnabled(on && highFreq);
    m_boxes[i]->setEnabled(on);
    m_spinBoxes[i]->setEnabled(on);
    m_graph->SetRowEnabled(row, on);
}

// ---- handlers ----

void CDelayDlg::OnSwitch(int row, bool checked) {
    const ParamAddress a = OutputChannelParams(row).delaySwitch;
    // Checked sends 0 and unchecked sends 1, the inverse of the on flag.
    m_context.Cmd().SetParam(a.module, a.index, checked ? 0 : 1);
    UpdateEnabling(row);
}

// Each row is its own channel here: the mode goes to row i only, whatever the link flags say.
void CDelayDlg::OnMode(int row, int mode) {
    m_context.Cmd().SetDelayMode(row, mode);
    // The radios are reset to the mode the store now holds, so they show the stored mode even if
    // it differs from the request.
    SetCheckedQuietly(ModeRadio(row, m_context.Store().delayMode[size_t(row)] ? 1 : 0), true);
    UpdateEnabling(row);
}

void CDelayDlg::OnSplit(int row, int pos) {
    m_splitValues[size_t(row)]->setText(QString::fromStdString(FormatHz(SplitHz(pos))));
    // The label changes at once from the position, and the command carries the raw position.
    m_context.Cmd().SetDelaySplit(row, pos);
}

// Rows outside 0..7 are ignored. The requested tenths go through ToSlider first, so the box, the
// graph and the sent value all use the fitted position.
void CDelayDlg::OnDelayTenths(int row, int tenths) {
    if (row < 0 || row >= kDelayRows) return;
    const int pos = ToSlider(tenths, kDelayPageTenths);
    m_boxes[size_t(row)]->setText(QString::fromStdString(FormatDelayTenths(pos)));
    m_graph->SetRowValue(row, TenthsToDelay(pos));
    const ParamAddress a = OutputChannelParams(row).delayTime;
    const float ms = TenthsToDelay(pos);
    // Comparing as float skips a send when the fitted delay already equals the stored one, for
    // example a step that ToSlider brings back to the stored value.
    if (float(m_context.Store().Host(a.module, a.index)) != ms)
        m_context.Cmd().SetParam(a.module, a.index, ms);
}

void CDelayDlg::OnDelayTyped(int row) {
    QLineEdit* box = m_boxes[size_t(row)];
    const std::optional<int> tenths = TypedDelayTenths(box->text().toStdString());
    // Focus stays on the box after Return, so the wheel handler still steps it.
    box->setFocus();
    if (!tenths) {
        // Not a number: the box goes back to the delay in force and nothing is sent.
        box->setText(QString::fromStdString(FormatDelayTenths(StoredTenths(row))));
        return;
    }
    OnDelayTenths(row, *tenths);
}

// Wheel turns over the page move the focused split slider, or step the focused delay box.
void CDelayDlg::wheelEvent(QWheelEvent* event) {
    QWidget* focus = QApplication::focusWidget();
    // A focus outside this page, or a wheel event arriving while one is already being forwarded,
    // goes to the base page.
    if (!focus || !isAncestorOf(focus) || m_forwardingWheel) {
        CViewPage::wheelEvent(event);
        return;
    }
    if (ForwardWheel(this, qobject_cast<CXBmpSlider*>(focus), event, m_forwardingWheel)) return;
    for (int row = 0; row < kDelayRows; ++row) {
        // A disabled box, meaning the row is switched off, does not take wheel steps.
        if (focus != m_boxes[size_t(row)] || !focus->isEnabled()) continue;
        // 120 units make one notch and each notch is one tenth: 240 steps +0.2 ms. A partial turn
        // below 120 gives 0, and the event is still accepted with nothing sent.
        const int notches = event->angleDelta().y() / 120;
        if (notches != 0) OnDelayTenths(row, StoredTenths(row) + notches);
        event->accept();
        return;
    }
    // A focused widget that is neither a slider nor a delay box leaves the event to the base page.
    CViewPage::wheelEvent(event);
}

} // namespace fenno
