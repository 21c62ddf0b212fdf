/*
 * Runs the output page for eight output channels: the current channel's four send levels, delay,
 * compressor and EQ editor, plus mute, phase and speaker role for all eight channels and the link
 * pairs. The constructor builds each group and wires its controls to an On handler. Each handler
 * writes straight to the device through the context's command layer. Most handlers send the write
 * to every channel returned by LinkedChannels; split and delay time go only to the current
 * channel. RefreshFromStore is where the page reads back what it shows, after a channel change,
 * language change, link change or reset. The current channel is mirrored into the context, so the
 * page reopens on it.
 */
#include "ui/channels/output_page.h"

#include "protocol/param_store.h"
#include "protocol/value_convert.h"
#include "ui/channels/page_bar.h"
#include "ui/controls/control_id.h"
#include "ui/controls/image_slider.h"
#include "ui/controls/page_widgets.h"
#include "ui/eq/eq_editor_group.h"
#include "ui/eq/eq_panel.h"
#include "ui/page/page_context.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

namespace fenno {
namespace {

// Index i here, the level slider i and LevelAddress's which all use the same order: direct,
// reverb, echo, music.
constexpr std::array<BilingualText, 4> kLevelCaptions{{
    {"直达声音量", "Direct"},
    {"混响音量", "Reverb"},
    {"回声音量", "Echo"},
    {"音乐音量", "Music"},
}};
constexpr std::array<BilingualText, 3> kLinkCaptions{{
    {"前置左右齐调", "FL+FR Linked"},
    {"侧环绕左右齐调", "SL+SR Linked"},
    {"后环绕左右齐调", "SBL+SBR Linked"},
}};
constexpr std::array<BilingualText, 2> kDelayModeCaptions{{
    {"高频延时", "H.Freq Delay"},
    {"通道延时", "Channel delay"},
}};
constexpr BilingualText kMute{"静音", "Mute"};
constexpr BilingualText kPhase{"相位180°", "Phase 180°"};
constexpr BilingualText kDelaySwitch{"延时开关", "Delay Switch"};
constexpr BilingualText kSplit{"分频点", "Split"};
constexpr BilingualText kDelayTime{"延时时间", "Delay time"};
constexpr BilingualText kRole{"角色", "role"};
constexpr BilingualText kResetInfo{"正在复位均衡...", "Reset EQ..."};
constexpr BilingualText kSetSame{"参数不一致，同步参数吗？", "Set same?"};

// Channels are zero-based inside and one-based on screen. Language 1 is English and anything else
// Chinese; channel 0 shows "CH 1" or "通道1".
QString ChannelName(int ch, int language) {
    return (language == 1 ? QStringLiteral("CH %1") : QStringLiteral("通道%1")).arg(ch + 1);
}

// Picks the channel's level address for which 0..3, in the same order as kLevelCaptions.
ParamAddress LevelAddress(int ch, int which) {
    const OutputChannelAddresses a = OutputChannelParams(ch);
    const std::array<ParamAddress, 4> levels{a.directLevel, a.reverbLevel, a.echoLevel,
                                             a.musicLevel};
    return levels[which];
}

// Maps a split slider row to its crossover in 100 Hz steps from 500 Hz: row 0 is 500 Hz, row 5 is
// 1000 Hz.
int SplitHz(int row) {
    return 500 + 100 * row;
}

} // namespace

// Starts on the output channel and language the context holds, so a reopened page shows the same
// channel.
CDialogOutput::CDialogOutput(PageContext& context, QWidget* parent)
    : CViewPage(parent), m_context(context), m_channel(context.OutputChannel()),
      m_language(context.Language()) {
    PaintBackground(this);

    m_bar = new COutputPageBar(kOutputPage, this);
    connect(m_bar, &COutputPageBar::ChannelRequested, this, &CDialogOutput::SetChannel);
    connect(m_bar, &COutputPageBar::PageRequested, this,
            [this](int page) { m_context.OpenPage(page); });

    m_title = MakePageTitle(this);

    m_eq = new CEqEditorGroup(m_context.Cmd(), m_context.Store(),
                              EqEditorOptions{.crossoverSelector = true, .listRows = 10}, this);
    // The EQ editor's edits go to the EQ blocks of every channel in LinkedChannels, ignoring the
    // argument. Output channel j uses block j + 7, so channel 0 is block 7 and channel 7 is block
    // 14.
    m_eq->SetTargets([this](int) {
        std::vector<int> blocks;
        for (int j : LinkedChannels())
            blocks.push_back(j + 7);
        return blocks;
    });
    // The copied-block clipboard lives in the context, so a block copied on one page can be pasted
    // on another.
    m_eq->SetClipboard([this] { return m_context.CopiedEqBlock(); },
                       [this](int block) { m_context.SetCopiedEqBlock(block); });
    m_eq->SetFileChooser(
        [this](bool save, const QString& title, const QString& filters, QString* selected) {
            return m_context.ChooseFile(save, title, filters, selected);
        });
    m_eq->SetAllOutputsImport(true);

    QWidget* levels = BuildLevels();
    QWidget* channels = BuildChannels();
    QWidget* delay = BuildDelay();
    m_compGroup = new CCompressorGroup(100, Qt::AlignLeft, this);
    connect(m_compGroup, &CCompressorGroup::sliderMoved, this, &CDialogOutput::OnCompressor);
    connect(m_compGroup, &CCompressorGroup::switchToggled, this,
            &CDialogOutput::OnCompressorSwitch);

    // The eight channels across the page; the current channel's groups beside its EQ.
    auto* left = new QVBoxLayout;
    left->setSpacing(4);
    left->addWidget(levels);
    left->addWidget(delay);
    left->addWidget(m_compGroup);
    left->addStretch(1);

    auto* body = new QHBoxLayout;
    body->setSpacing(6);
    body->addLayout(left);
    body->addWidget(m_eq, 1);

    auto* top = new QHBoxLayout;
    top->addWidget(m_title);
    top->addWidget(m_bar, 1);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(6, 4, 6, 6);
    page->setSpacing(4);
    page->addLayout(top);
    page->addWidget(channels);
    page->addLayout(body, 1);

    // Comes last because ApplyTexts and RefreshFromStore dereference every control the Build
    // methods created.
    ApplyTexts();
    RefreshFromStore();
}

CDialogOutput::~CDialogOutput() = default;

// Every slider on this page shares one art set and a 100-pixel minimum width; the caller gives the
// range.
CXBmpSlider* CDialogOutput::MakeSlider(int id, int min, int max, QWidget* parent) {
    auto* s = MakeImageSlider(id, kStandardSliderArt, kPageBackground, parent);
    s->setRange(min, max);
    s->setMinimumWidth(100);
    return s;
}

QWidget* CDialogOutput::BuildLevels() {
    m_levelGroup = MakeCaptionGroup(this);
    auto* grid = new QGridLayout(m_levelGroup);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(2);
    // One row per level: caption, slider, percent label. Column 1 stretches, so only the sliders
    // grow.
    for (int i = 0; i < 4; ++i) {
        m_levelCaptions[i] = MakeCaptionLabel(kLevelCaptionIds[i], m_levelGroup);
        m_levels[i] =
            MakeSlider(kLevelSliderIds[i], kLevelSlider.min, kLevelSlider.max, m_levelGroup);
        m_levelValues[i] = MakeValueLabel(kLevelValueIds[i], 52, m_levelGroup);
        grid->addWidget(m_levelCaptions[i], i, 0);
        grid->addWidget(m_levels[i], i, 1);
        grid->addWidget(m_levelValues[i], i, 2);
        // The lambda captures i so that one handler serves all four sliders.
        connect(m_levels[i], &CXBmpSlider::positionChanged, this,
                [this, i](int, int pos) { OnLevel(i, pos); });
    }
    grid->setColumnStretch(1, 1);
    return m_levelGroup;
}

QWidget* CDialogOutput::BuildChannels() {
    m_channelGroup = MakeCaptionGroup(this);
    auto* grid = new QGridLayout(m_channelGroup);
    grid->setContentsMargins(6, 2, 6, 4);
    grid->setVerticalSpacing(1);
    grid->setHorizontalSpacing(4);
    // One grid column per channel, with rows for the heading, mute, phase and role. Row 4 holds
    // the link boxes across all columns.
    for (int ch = 0; ch < kOutputChannels; ++ch) {
        m_channelHeads[ch] = new QLabel(m_channelGroup);
        m_channelHeads[ch]->setAlignment(Qt::AlignCenter);
        m_mutes[ch] = new QCheckBox(m_channelGroup);
        SetControlId(m_mutes[ch], kMuteIds[ch]);
        m_phases[ch] = new QCheckBox(m_channelGroup);
        SetControlId(m_phases[ch], kPhaseIds[ch]);
        m_roles[ch] = new QComboBox(m_channelGroup);
        SetControlId(m_roles[ch], kRoleIds[ch]);
        // The items start empty. ApplyTexts names them, so both loops rely on kSpeakerRoleCount
        // matching the items.
        for (int r = 0; r < kSpeakerRoleCount; ++r)
            m_roles[ch]->addItem(QString());
        // Narrow enough for eight columns beside the level sliders at 1024 pixels.
        m_roles[ch]->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        m_roles[ch]->setMinimumContentsLength(6);
        grid->addWidget(m_channelHeads[ch], 0, ch);
        grid->addWidget(m_mutes[ch], 1, ch, Qt::AlignLeft);
        grid->addWidget(m_phases[ch], 2, ch, Qt::AlignLeft);
        grid->addWidget(m_roles[ch], 3, ch);
        // toggled, not clicked: assistive tools toggle without a click.
        connect(m_mutes[ch], &QCheckBox::toggled, this, [this, ch](bool on) { OnMute(ch, on); });
        connect(m_phases[ch], &QCheckBox::toggled, this, [this, ch](bool on) { OnPhase(ch, on); });
        connect(m_roles[ch], &QComboBox::currentIndexChanged, this,
                [this, ch](int index) { OnRole(ch, index); });
    }
    auto* links = new QHBoxLayout;
    for (int p = 0; p < kLinkPairCount; ++p) {
        m_links[p] = new QCheckBox(m_channelGroup);
        SetControlId(m_links[p], kLinkIds[p]);
        links->addWidget(m_links[p]);
        connect(m_links[p], &QCheckBox::toggled, this, [this, p](bool on) { OnLink(p, on); });
    }
    links->addStretch(1);
    grid->addLayout(links, 4, 0, 1, kOutputChannels);
    return m_channelGroup;
}

QWidget* CDialogOutput::BuildDelay() {
    m_delayGroup = MakeCaptionGroup(this);
    auto* grid = new QGridLayout(m_delayGroup);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(2);

    m_delaySwitch = new QCheckBox(m_delayGroup);
    SetControlId(m_delaySwitch, kDelaySwitchId);
    // The group gives the radios ids 0 and 1 and makes them exclusive: 0 is high-frequency delay,
    // 1 is channel delay.
    m_delayModeGroup = new QButtonGroup(m_delayGroup);
    auto* modes = new QHBoxLayout;
    modes->addWidget(m_delaySwitch);
    for (int mode = 0; mode < 2; ++mode) {
        m_delayModes[mode] = new QRadioButton(m_delayGroup);
        SetControlId(m_delayModes[mode], mode == 0 ? kHighFreqDelayId : kChannelDelayId);
        m_delayModeGroup->addButton(m_delayModes[mode], mode);
        modes->addWidget(m_delayModes[mode]);
    }
    modes->addStretch(1);
    grid->addLayout(modes, 0, 0, 1, 3);

    m_splitCaption = MakeCaptionLabel(-1, m_delayGroup);
    m_split = MakeSlider(kSplitSliderId, kSplitSlider.min, kSplitSlider.max, m_delayGroup);
    m_splitValue = MakeValueLabel(kSplitValueId, 52, m_delayGroup);
    m_delayCaption = MakeCaptionLabel(-1, m_delayGroup);
    m_delay = MakeSlider(kDelaySliderId, kDelaySlider.min, kDelaySlider.max, m_delayGroup);
    m_delayValue = MakeValueLabel(kDelayValueId, 52, m_delayGroup);
    grid->addWidget(m_splitCaption, 1, 0);
    grid->addWidget(m_split, 1, 1);
    grid->addWidget(m_splitValue, 1, 2);
    grid->addWidget(m_delayCaption, 2, 0);
    grid->addWidget(m_delay, 2, 1);
    grid->addWidget(m_delayValue, 2, 2);
    grid->setColumnStretch(1, 1);

    connect(m_delaySwitch, &QCheckBox::toggled, this, &CDialogOutput::OnDelaySwitch);
    // The buttons' own signals: the group's would slip past the blockers of a refresh.
    for (int mode = 0; mode < 2; ++mode)
        connect(m_delayModes[mode], &QRadioButton::toggled, this, [this, mode](bool on) {
            if (on) OnDelayMode(mode);
        });
    connect(m_split, &CXBmpSlider::positionChanged, this, [this](int, int pos) { OnSplit(pos); });
    connect(m_delay, &CXBmpSlider::positionChanged, this,
            [this](int, int pos) { OnDelayTime(pos); });
    return m_delayGroup;
}

// ---- language ----

void CDialogOutput::ApplyLanguage(int language) {
    // Any value other than 1 falls back to Chinese.
    m_language = language == 1 ? 1 : 0;
    ApplyTexts();
    RefreshFromStore();
}

void CDialogOutput::ApplyTexts() {
    const int lang = m_language;
    for (int i = 0; i < 4; ++i)
        m_levelCaptions[i]->setText(kLevelCaptions[i].Text(lang));
    for (int ch = 0; ch < kOutputChannels; ++ch) {
        m_channelHeads[ch]->setText(ChannelName(ch, lang));
        m_mutes[ch]->setText(kMute.Text(lang));
        m_phases[ch]->setText(kPhase.Text(lang));
    }
    for (int p = 0; p < kLinkPairCount; ++p)
        m_links[p]->setText(kLinkCaptions[p].Text(lang));
    m_delaySwitch->setText(kDelaySwitch.Text(lang));
    for (int mode = 0; mode < 2; ++mode)
        m_delayModes[mode]->setText(kDelayModeCaptions[mode].Text(lang));
    m_splitCaption->setText(kSplit.Text(lang));
    m_delayCaption->setText(kDelayTime.Text(lang));
    m_compGroup->SetBuiltInTexts(lang);

    // The language table has the last word on every caption it knows.
    m_context.ApplyCaptions(this, kOutputPage);

    // Names for assistive tools follow the captions shown; the eight boxes of a kind also say
    // which channel they belong to.
    for (int i = 0; i < 4; ++i)
        m_levels[i]->setAccessibleName(m_levelCaptions[i]->text());
    m_compGroup->NameSliders();
    m_split->setAccessibleName(m_splitCaption->text());
    m_delay->setAccessibleName(m_delayCaption->text());
    for (int ch = 0; ch < kOutputChannels; ++ch) {
        const QString name = ChannelName(ch, lang);
        m_mutes[ch]->setAccessibleName(name + QLatin1Char(' ') + m_mutes[ch]->text());
        m_phases[ch]->setAccessibleName(name + QLatin1Char(' ') + m_phases[ch]->text());
        m_roles[ch]->setAccessibleName(name + QLatin1Char(' ') + kRole.Text(lang));
        // Blocked so that relabelling the role items cannot reach OnRole and write a role to the
        // device.
        const QSignalBlocker quiet(m_roles[ch]);
        for (int r = 0; r < kSpeakerRoleCount; ++r) {
            const std::string_view role = RoleName(r, lang);
            m_roles[ch]->setItemText(r, QString::fromUtf8(role.data(), qsizetype(role.size())));
        }
    }
    m_bar->ApplyLanguage(lang);
    m_eq->ApplyLanguage(lang);
}

// ---- refresh ----

double CDialogOutput::Host(ParamAddress a) const {
    // Reads a parameter's stored host value; the page shows nothing else from the device.
    return m_context.Store().Host(a.module, a.index);
}

// Recomputed on every call from the store and the context's link flags, so a link change affects
// the next edit with no cached copy to update.
std::vector<int> CDialogOutput::LinkedChannels() const {
    return MaskChannels(LinkSet(m_context.Store(), m_context.Links(), m_channel));
}

void CDialogOutput::RefreshFromStore() {
    const int k = m_channel;
    const OutputChannelAddresses a = OutputChannelParams(k);
    m_title->setText(ChannelName(k, m_language));

    for (int i = 0; i < 4; ++i) {
        // The label shows the slider position as a percent, not the raw host value, so it matches
        // what OnLevel later writes.
        const int pos = ToSlider(Host(LevelAddress(k, i)), kLevelSlider);
        m_levels[i]->setPos(pos);
        m_levelValues[i]->setText(QString::fromStdString(FormatPercent(pos)));
    }

    ReloadEq();
    m_bar->SetPressedChannel(k);

    for (int ch = 0; ch < kOutputChannels; ++ch) {
        const OutputChannelAddresses c = OutputChannelParams(ch);
        // A stored mute of 0 means muted and a negative phase means inverted. These mirror OnMute
        // writing 0 or 100 and OnPhase writing -100 or 100.
        SetCheckedQuietly(m_mutes[ch], Host(c.mute) == 0);
        SetCheckedQuietly(m_phases[ch], Host(c.phase) < 0);
    }
    for (int ch = 0; ch < kOutputChannels; ++ch) {
        const QSignalBlocker quiet(m_roles[ch]);
        // A role the selector does not have shows no selection.
        m_roles[ch]->setCurrentIndex(RoleSelectorIndex(ChannelRole(m_context.Store(), ch)));
    }
    for (int p = 0; p < kLinkPairCount; ++p)
        SetCheckedQuietly(m_links[p], m_context.Links()[p] != 0);

    // A compressor switch value of 0 means on, the same convention OnCompressorSwitch writes.
    m_compGroup->ShowStore(m_context.Store(), k, Host(a.compressorSwitch) == 0);

    RefreshDelay();
}

void CDialogOutput::ReloadEq() {
    m_eq->SetBlock(m_channel + 7);
    m_eq->SetBypassShown(EqBypass());
}

void CDialogOutput::RefreshDelay() {
    const OutputChannelAddresses a = OutputChannelParams(m_channel);
    // The split row comes from the command layer, not a stored parameter. The label reads the
    // position back from the slider, so it matches where the slider actually sits; row 3 shows 800
    // Hz.
    const int row = m_context.Cmd().FindDelaySplitRow(m_channel);
    m_split->setPos(row);
    m_splitValue->setText(QString::fromStdString(FormatHz(SplitHz(m_split->getPos()))));
    m_delay->setPos(DelayToTenths(Host(a.delayTime)));
    m_delayValue->setText(QString::fromStdString(FormatDelayTenths(m_delay->getPos())));
    // Delay switch 0 means on, matching OnDelaySwitch.
    SetCheckedQuietly(m_delaySwitch, Host(a.delaySwitch) == 0);
    const int mode = m_context.Store().delayMode[size_t(m_channel)] ? 1 : 0;
    // A nonzero stored delayMode selects channel delay. Checking one radio in the exclusive group
    // unchecks the other.
    SetCheckedQuietly(m_delayModes[mode], true);
    UpdateDelayEnabling();
}

// The mode radios work only while the delay is on, and the split only in high-frequency mode. With
// the switch on in channel-delay mode the split slider and label are disabled. The delay slider
// itself stays enabled; only its label follows the switch.
void CDialogOutput::UpdateDelayEnabling() {
    const bool on = m_delaySwitch->isChecked();
    const bool highFreq = m_delayModes[0]->isChecked();
    for (QRadioButton* r : m_delayModes)
        r->setEnabled(on);
    m_split->setSliderEnabled(on && highFreq);
    m_splitValue->setEnabled(on && highFreq);
    m_delayValue->setEnabled(on);
}

void CDialogOutput::SetChannel(int ch) {
    // Out-of-range channels are ignored. A valid one is stored here and in the context, then the
    // texts and the store view are rebuilt.
    if (ch < 0 || ch >= kOutputChannels) return;
    m_channel = ch;
    m_context.SetOutputChannel(ch);
    ApplyTexts();
    RefreshFromStore();
}

// ---- EQ commands from the main window ----

bool CDialogOutput::EqBypass() const {
    // A nonzero stored value means the current channel's EQ is bypassed.
    return Host(OutputChannelParams(m_channel).eqBypass) != 0;
}

void CDialogOutput::ToggleEqBypass() {
    // The new flag comes from the current channel alone. Linked channels whose bypass differed all
    // end up at the inverse of the current channel's state.
    const int flag = EqBypass() ? 0 : 1;
    for (int j : LinkedChannels())
        m_context.Cmd().SetParam(OutputChannelParams(j).eqBypass.module,
                                 OutputChannelParams(j).eqBypass.index, flag);
    // The shown state is read back from the store after the writes instead of assuming the flag
    // took.
    m_eq->SetBypassShown(EqBypass());
}

void CDialogOutput::ResetEq() {
    const std::vector<int> channels = LinkedChannels();
    // The notice lasts kInfoMsPerChannel for each channel being reset; three linked channels keep
    // it three times as long.
    m_context.ShowInfo(kResetInfo.Text(m_language), kInfoMsPerChannel * int(channels.size()));
    // A SUB channel's reset keeps a low-pass crossover instead of flat bands.
    for (int j : channels) {
        if (ChannelRole(m_context.Store(), j) == kRoleSub)
            m_context.Cmd().ResetSubEqBlock(j + 7);
        else
            m_context.Cmd().ResetEqBlock(j + 7);
    }
    // Reloaded so the editor shows the reset blocks.
    ReloadEq();
}

// ---- handlers ----

void CDialogOutput::OnLevel(int which, int pos) {
    m_levelValues[which]->setText(QString::fromStdString(FormatPercent(pos)));
    for (int j : LinkedChannels()) {
        const ParamAddress a = LevelAddress(j, which);
        m_context.Cmd().SetParam(a.module, a.index, pos);
    }
}

void CDialogOutput::OnMute(int ch, bool checked) {
    const ParamAddress a = OutputChannelParams(ch).mute;
    m_context.Cmd().SetParam(a.module, a.index, checked ? 0 : 100);
}

void CDialogOutput::OnPhase(int ch, bool checked) {
    const ParamAddress a = OutputChannelParams(ch).phase;
    m_context.Cmd().SetParam(a.module, a.index, checked ? -100 : 100);
}

void CDialogOutput::OnRole(int ch, int index) {
    // Index -1, an empty selection, is skipped. After writing the role the page switches to that
    // channel, so the EQ view follows the channel whose role changed.
    if (index < 0 || index >= kSpeakerRoleCount) return;
    const ParamAddress a = OutputChannelParams(ch).role;
    m_context.Cmd().SetParam(a.module, a.index, index);
    SetChannel(ch);
}

void CDialogOutput::OnLink(int pair, bool checked) {
    // Switching a link on when its members differ asks first. Yes copies the group's first member
    // onto the others; no unchecks the box quietly. Either way the flags are rebuilt from all link
    // boxes, so a refused link stays off.
    if (checked) {
        const std::vector<int> group = LinkGroup(m_context.Store(), pair);
        const std::vector<int> differing = DifferingMembers(m_context.Store(), group);
        if (!differing.empty()) {
            if (m_context.Ask(QString(), kSetSame.Text(m_language))) {
                for (int d : differing)
                    CopyChannel(m_context.Cmd(), m_context.Store(), group.front(), d);
            } else {
                SetCheckedQuietly(m_links[pair], false);
            }
        }
    }
    LinkFlags flags{};
    for (int p = 0; p < kLinkPairCount; ++p)
        flags[p] = m_links[p]->isChecked() ? 1 : 0;
    m_context.SetLinks(flags);
    RefreshFromStore();
}

void CDialogOutput::OnDelaySwitch(bool checked) {
    const ParamAddress a = OutputChannelParams(m_channel).delaySwitch;
    // The device uses 0 for on here. The enabling is redone because the split and mode controls
    // depend on this switch.
    m_context.Cmd().SetParam(a.module, a.index, checked ? 0 : 1);
    UpdateDelayEnabling();
}

void CDialogOutput::OnDelayMode(int mode) {
    // Each channel keeps its own split row; the mode change rewrites its two split filters.
    for (int j : LinkedChannels())
        m_context.Cmd().SetDelayMode(j, mode);
    // Called from toggled, so the radio's checked state has already changed and the enabling sees
    // the new mode.
    UpdateDelayEnabling();
}

void CDialogOutput::OnSplit(int pos) {
    m_splitValue->setText(QString::fromStdString(FormatHz(SplitHz(pos))));
    // The split goes only to the current channel, unlike the mode change, which goes to every
    // linked channel.
    m_context.Cmd().SetDelaySplit(m_channel, pos);
}

void CDialogOutput::OnDelayTime(int pos) {
    m_delayValue->setText(QString::fromStdString(FormatDelayTenths(pos)));
    const ParamAddress a = OutputChannelParams(m_channel).delayTime;
    // The write is sent only when the converted time differs from the stored one, so a position
    // that maps to the stored delay sends nothing.
    const float ms = TenthsToDelay(pos);
    if (float(Host(a)) != ms) m_context.Cmd().SetParam(a.module, a.index, ms);
}

void CDialogOutput::OnCompressorSwitch(bool checked) {
    for (int j : LinkedChannels()) {
        const ParamAddress a = OutputChannelParams(j).compressorSwitch;
        m_context.Cmd().SetParam(a.module, a.index, checked ? 0 : 1);
    }
}

void CDialogOutput::OnCompressor(int which, int pos) {
    // ValuesFor combines the moved slider (which, pos) with the current channel's stored settings
    // into a full set. That same set is written to each linked channel.
    const CompressorValues v =
        CCompressorGroup::ValuesFor(m_context.Store(), m_channel, which, pos);
    for (int j : LinkedChannels())
        m_context.Cmd().SetChannelCompressor(j, v.threshold, v.ratio, v.attackMs, v.releaseMs);
}

// Wheel turns anywhere over the page move the focused graph or slider by its own steps.
void CDialogOutput::wheelEvent(QWheelEvent* event) {
    QWidget* focus = focusWidget();
    // Any focus other than a slider or EQ graph is dropped. If ForwardWheel does not handle the
    // event, it goes to the base page; m_forwardingWheel is the flag kept for ForwardWheel across
    // calls.
    if (!(qobject_cast<CXBmpSlider*>(focus) || qobject_cast<CEqPanel*>(focus))) focus = nullptr;
    if (!ForwardWheel(this, focus, event, m_forwardingWheel)) CViewPage::wheelEvent(event);
}

} // namespace fenno
