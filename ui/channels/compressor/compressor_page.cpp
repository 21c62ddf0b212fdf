/*
 * Builds the compressor page for one output channel: a channel list, the compressor switch, four
 * sliders with value labels, and the transfer curve graph. RefreshFromStore is the only path from
 * the parameter store into the controls, and it runs under signal blockers so that loading values
 * sends nothing. User edits go through OnSwitch and OnSlider to the context's command object for
 * m_channel. The chosen channel lives in a shared int that outlives the page, so a new page opens
 * on the previous choice. The constructor fills the channel list before connecting it, then
 * applies texts, then reads the store.
 */
#include "ui/channels/compressor/compressor_page.h"

#include "protocol/channel_logic.h"
#include "protocol/param_address.h"
#include "protocol/param_store.h"
#include "protocol/value_convert.h"
#include "ui/channels/compressor/compress_panel.h"
#include "ui/channels/compressor_group.h"
#include "ui/channels/delay/delay_page_button.h"
#include "ui/channels/page_bar.h"
#include "ui/channels/page_bar_links.h"
#include "ui/controls/control_id.h"
#include "ui/controls/image_slider.h"
#include "ui/controls/page_widgets.h"
#include "ui/page/page_context.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace fenno {
namespace {

constexpr BilingualText kChannelCaption{"选择通道", "Select CH"};
constexpr BilingualText kSwitchCaption{"压限启用", "Comp ON"};
constexpr BilingualText kGraphName{"压限曲线", "Compressor curve"};
constexpr std::array<BilingualText, 4> kSliderCaptions{{
    {"阀(阈)", "Threshold"},
    {"衰减比例", "Ratio"},
    {"启动时间", "Attack time"},
    {"释放时间", "Release time"},
}};

// Channels are 0-based inside and 1-based on screen, so ch 0 shows as "CH 1". Language 1 selects
// the English form and any other value the Chinese form.
QString ChannelName(int ch, int language) {
    return (language == 1 ? QStringLiteral("CH %1") : QStringLiteral("通道%1")).arg(ch + 1);
}

} // namespace

// A null holder gets a fresh shared int of 0, so m_chosen is never null afterwards.
CCompDlg::CCompDlg(PageContext& context, QWidget* parent, std::shared_ptr<int> chosen)
    : CViewPage(parent), m_context(context),
      m_chosen(chosen ? std::move(chosen) : std::make_shared<int>(0)),
      m_language(context.Language() == 1 ? 1 : 0) {
    // The page keeps its own target channel (the previous choice, else CH 1); it does not
    // follow the output page.
    m_channel = *m_chosen >= 0 && *m_chosen < kOutputChannels ? *m_chosen : 0;

    PaintBackground(this);

    m_bar = new COutputPageBar(kCompressorPage, this);
    OpenPagesFromBar(m_bar, m_context, this);

    // Every control is a direct child of the page so that the caption walk reaches it.
    m_channelCaption = new QLabel(this);
    SetControlId(m_channelCaption, kChannelCaptionId);
    m_channelList = new QComboBox(this);
    SetControlId(m_channelList, kChannelListId);
    m_channelCaption->setBuddy(m_channelList);
    m_switch = new QCheckBox(this);
    SetControlId(m_switch, kSwitchId);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(10);
    auto* channelRow = new QHBoxLayout;
    channelRow->addWidget(m_channelCaption);
    channelRow->addWidget(m_channelList);
    channelRow->addStretch(1);
    grid->addLayout(channelRow, 0, 0, 1, 3);
    grid->addWidget(m_switch, 1, 0, 1, 3, Qt::AlignLeft);
    // Ranges and start positions come from CCompressorGroup's tables, so this page and the group
    // start the same; each lambda carries its slider index into OnSlider.
    for (int i = 0; i < 4; ++i) {
        const SliderRange& r = CCompressorGroup::kSliderRanges[size_t(i)];
        m_captions[size_t(i)] = new QLabel(this);
        SetControlId(m_captions[size_t(i)], kCaptionIds[size_t(i)]);
        auto* s = MakeImageSlider(kSliderIds[size_t(i)], kStandardSliderArt, kPageBackground, this);
        s->setRange(r.min, r.max);
        s->setPos(CCompressorGroup::kInitialPositions[size_t(i)]);
        s->setMinimumWidth(180);
        m_sliders[size_t(i)] = s;
        m_captions[size_t(i)]->setBuddy(s);
        auto* value = new QLabel(this);
        SetControlId(value, kValueIds[size_t(i)]);
        value->setMinimumWidth(56);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setFrameShape(QFrame::StyledPanel);
        m_values[size_t(i)] = value;
        grid->addWidget(m_captions[size_t(i)], i + 2, 0);
        grid->addWidget(s, i + 2, 1);
        grid->addWidget(value, i + 2, 2);
        connect(s, &CXBmpSlider::positionChanged, this,
                [this, i](int, int pos) { OnSlider(i, pos); });
    }
    grid->setColumnStretch(1, 1);
    // Rows 0 to 5 hold the controls; the empty row 6 takes the spare height and keeps them at the
    // top.
    grid->setRowStretch(6, 1);
    // Room for the longest caption of either language.
    grid->setColumnMinimumWidth(0, 96);

    m_graph = new CCompressPanelPlus(this);
    SetControlId(m_graph, kGraphId);
    // The knee stays fixed for the page; only threshold and ratio change the curve later.
    m_graph->SetKnee(kKneeDb, kKneeSlope);

    auto* body = new QHBoxLayout;
    body->setSpacing(10);
    body->addLayout(grid, 0);
    body->addWidget(m_graph, 1);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(6, 4, 6, 6);
    page->setSpacing(6);
    page->addWidget(m_bar);
    page->addLayout(body, 1);

    // The list is filled before it is connected: filling it is no channel change.
    FillChannelList();
    // The list holds one item per channel in order, so its index is the channel number SetChannel
    // expects.
    connect(m_channelList, &QComboBox::currentIndexChanged, this, &CCompDlg::SetChannel);
    // toggled, not clicked: assistive tools toggle without a click.
    connect(m_switch, &QCheckBox::toggled, this, &CCompDlg::OnSwitch);

    // Texts come before the store read because ApplyTexts refills the list, and RefreshFromStore
    // then selects m_channel again.
    ApplyTexts();
    RefreshFromStore();
}

CCompDlg::~CCompDlg() = default;

// The blocker keeps clear and setCurrentIndex from calling SetChannel. Items are rebuilt only when
// the count differs; otherwise the existing items are renamed in place for the current language.
void CCompDlg::FillChannelList() {
    const QSignalBlocker quiet(m_channelList);
    if (m_channelList->count() != kOutputChannels) {
        m_channelList->clear();
        for (int ch = 0; ch < kOutputChannels; ++ch)
            m_channelList->addItem(QString());
    }
    for (int ch = 0; ch < kOutputChannels; ++ch)
        m_channelList->setItemText(ch, ChannelName(ch, m_language));
    m_channelList->setCurrentIndex(m_channel);
}

// Any language other than 1 is treated as 0. The store is read again afterwards so that the value
// texts are formatted anew.
void CCompDlg::ApplyLanguage(int language) {
    m_language = language == 1 ? 1 : 0;
    ApplyTexts();
    RefreshFromStore();
}

// Order matters: built-in texts first, then the caption table may override them, then the
// accessible names copy the captions as finally shown.
void CCompDlg::ApplyTexts() {
    const int lang = m_language;
    FillChannelList();
    m_channelCaption->setText(kChannelCaption.Text(lang));
    m_switch->setText(kSwitchCaption.Text(lang));
    for (int i = 0; i < 4; ++i)
        m_captions[size_t(i)]->setText(kSliderCaptions[size_t(i)].Text(lang));
    m_bar->ApplyLanguage(lang);

    // The language table has the last word on the captions it knows.
    m_context.ApplyCaptions(this, kCompressorPage);
    CaptionDelayButton(m_bar, lang);

    m_channelList->setAccessibleName(m_channelCaption->text());
    for (int i = 0; i < 4; ++i)
        m_sliders[size_t(i)]->setAccessibleName(m_captions[size_t(i)]->text());
    m_graph->setAccessibleName(kGraphName.Text(lang));
}

// Index -1, which an emptied combo box reports, and any other out-of-range value are ignored.
// Writing through m_chosen lets the holder remember the choice after this page is gone.
void CCompDlg::SetChannel(int ch) {
    if (ch < 0 || ch >= kOutputChannels) return;
    m_channel = ch;
    *m_chosen = ch;
    // The chosen channel's own values are shown, so a move never carries another channel's.
    RefreshFromStore();
}

void CCompDlg::RefreshFromStore() {
    {
        const QSignalBlocker quiet(m_channelList);
        m_channelList->setCurrentIndex(m_channel);
    }
    const ParamAddress sw = OutputChannelParams(m_channel).compressorSwitch;
    // A stored 0 means the compressor is on; OnSwitch writes the same encoding.
    const bool on = m_context.Store().Host(sw.module, sw.index) == 0;
    {
        const QSignalBlocker quiet(m_switch);
        // Blocked so that loading the state does not run OnSwitch and send it back.
        m_switch->setChecked(on);
    }
    m_graph->SetEnabledFlag(on);

    // The shown channel's own values, so that the next move sends them and not stale ones.
    const std::array<int, 4> pos = CompressorPositions(m_context.Store(), m_channel);
    for (int i = 0; i < 4; ++i) {
        m_sliders[size_t(i)]->setPos(pos[size_t(i)]);
        // The text and graph follow the position the slider actually holds, read back after
        // setPos.
        ShowPosition(i, m_sliders[size_t(i)]->getPos());
    }
}

// Only threshold and ratio shape the graph; attack and release change the value text alone. The
// graph takes 1/ratio, so a ratio of 4 becomes 0.25.
void CCompDlg::ShowPosition(int which, int pos) {
    m_values[size_t(which)]->setText(CCompressorGroup::ValueText(which, pos));
    if (which == 0) m_graph->SetThreshold(pos);
    if (which == 1) m_graph->SetInverseRatio(1.0 / TenthsToRatio(pos));
}

// The target channel only: the link set is the output page's rule, not this page's.
void CCompDlg::OnSwitch(bool checked) {
    const ParamAddress a = OutputChannelParams(m_channel).compressorSwitch;
    // Checked sends 0 and unchecked sends 1, matching the on == 0 test in RefreshFromStore.
    m_context.Cmd().SetParam(a.module, a.index, checked ? 0 : 1);
    m_graph->SetEnabledFlag(checked);
}

void CCompDlg::OnSlider(int which, int pos) {
    ShowPosition(which, pos);
    // ValuesFor combines the moved slider's position with the channel's stored values for the
    // other three, and all four are sent together.
    const CompressorValues v =
        CCompressorGroup::ValuesFor(m_context.Store(), m_channel, which, pos);
    m_context.Cmd().SetChannelCompressor(m_channel, v.threshold, v.ratio, v.attackMs, v.releaseMs);
}

// Wheel turns anywhere over the page move the focused slider by its own steps.
void CCompDlg::wheelEvent(QWheelEvent* event) {
    auto* focus = qobject_cast<CXBmpSlider*>(QApplication::focusWidget());
    // Only a focused image slider is eligible; when ForwardWheel does not take the event, the base
    // page handles it.
    if (!ForwardWheel(this, focus, event, m_forwardingWheel)) CViewPage::wheelEvent(event);
}

} // namespace fenno
