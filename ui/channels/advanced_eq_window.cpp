/*
 * Builds the advanced EQ tool window: a channel bar, a bypass box, a reset button and a
 * CEqEditorGroup showing the advanced EQ block of one output channel. Band edits, bypass and reset
 * apply to the current channel and to every channel linked with it, with the link set worked out
 * afresh at each edit. A paste goes to the shown channel only. The window shows what the parameter
 * store holds, reloading when the channel changes or, while visible, when the stores are replaced.
 */
#include "ui/channels/advanced_eq_window.h"

#include "eq/eq_block.h"
#include "protocol/channel_logic.h"
#include "protocol/commands.h"
#include "protocol/param_address.h"
#include "protocol/param_store.h"
#include "protocol/value_convert.h"
#include "ui/channels/page_bar.h"
#include "ui/controls/control_id.h"
#include "ui/controls/page_widgets.h"
#include "ui/eq/eq_editor_group.h"
#include "ui/eq/eq_panel.h"
#include "ui/page/page_context.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace fenno {
namespace {

// The reset notice stays up for this long per channel reset. Three linked channels, for example,
// keep it up for 3000 ms.
constexpr int kResetNoticeMsPerChannel = 1000;

// The bar of the output pages with only its channel buttons.
PageBarSpec ChannelButtonsOnly() {
    PageBarSpec spec = PageBarSpecFor(pagebar::kOutputPage);
    spec.page = CAdvEQDlg::kTemplateId;
    spec.pressedId = kPressedIsChannel;
    // Only the page buttons are hidden; the channel buttons stay, and the pressed state follows
    // the channel.
    for (PageBarButton& b : spec.pageButtons)
        b.visible = false;
    return spec;
}

} // namespace

CAdvEQDlg::CAdvEQDlg(PageContext& context, QWidget* parent) : QDialog(parent), m_ctx(context) {
    setModal(false);
    PaintBackground(this);

    m_channels = new COutputPageBar(ChannelButtonsOnly(), this);
    m_bypass = new QCheckBox(this);
    SetControlId(m_bypass, kBypassId);
    m_reset = new QPushButton(this);
    SetControlId(m_reset, kResetId);
    m_group = new CEqEditorGroup(m_ctx.Cmd(), m_ctx.Store(), EqEditorOptions{}, this);
    // The targets are worked out on each edit, so a link change takes effect without reopening. If
    // channel 2 is linked with channel 5, an edit goes to blocks kFirstAdvancedBlock + 2 and
    // kFirstAdvancedBlock + 5.
    m_group->SetTargets([this](int) {
        std::vector<int> blocks;
        for (int ch : LinkedChannels())
            blocks.push_back(kFirstAdvancedBlock + ch);
        return blocks;
    });
    // A paste goes to the shown channel only; band edits follow the link set.
    m_group->SetPasteHandler([this](int source, int) {
        m_ctx.Cmd().CopyEqBlock(source, kFirstAdvancedBlock + m_channel);
    });
    m_group->SetClipboard([this] { return m_ctx.CopiedEqBlock(); },
                          [this](int block) { m_ctx.SetCopiedEqBlock(block); });
    m_group->SetFileChooser(
        [this](bool save, const QString& title, const QString& filters, QString* selected) {
            return m_ctx.ChooseFile(save, title, filters, selected);
        });

    auto* top = new QHBoxLayout;
    top->addWidget(m_channels, 1);
    top->addWidget(m_bypass);
    top->addWidget(m_reset);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(top);
    layout->addWidget(m_group, 1);
    resize(980, 460);

    connect(m_channels, &COutputPageBar::ChannelRequested, this, &CAdvEQDlg::SetChannel);
    connect(m_bypass, &QCheckBox::toggled, this, &CAdvEQDlg::OnBypassToggled);
    connect(m_reset, &QPushButton::clicked, this, &CAdvEQDlg::OnReset);
    // Replaced stores are picked up only while the window is visible.
    connect(&m_ctx.Events(), &DeviceSignals::storesReplaced, this, [this] {
        if (isVisible()) RefreshFromStore();
    });
    ApplyLanguage(m_ctx.Language());
}

std::vector<int> CAdvEQDlg::LinkedChannels() const {
    return MaskChannels(LinkSet(m_ctx.Store(), m_ctx.Links(), m_channel));
}

void CAdvEQDlg::SetChannel(int channel) {
    // Out-of-range requests are clamped: -1 shows channel 0, and kOutputChannels shows the last
    // channel.
    m_channel = std::clamp(channel, 0, kOutputChannels - 1);
    RefreshFromStore();
}

void CAdvEQDlg::RefreshFromStore() {
    m_channels->SetPressedChannel(m_channel);
    m_group->SetBlock(kFirstAdvancedBlock + m_channel);
    const ParamAddress bypass = OutputChannelParams(m_channel).advancedEqBypass;
    const bool on = SafeSliderPosition(m_ctx.Store().Host(bypass.module, bypass.index), 1, 0, 1);
    // The blocker keeps setChecked from firing OnBypassToggled, which would otherwise send bypass
    // parameters back to the device on every refresh.
    const QSignalBlocker quiet(m_bypass);
    m_bypass->setChecked(on);
    m_group->SetBypassShown(on);
}

void CAdvEQDlg::ApplyLanguage(int language) {
    m_language = language;
    setWindowTitle(PickText(language, "高级均衡", "Advanced EQ"));
    m_bypass->setText(PickText(language, "均衡绕过", "EQ BYPASS"));
    m_reset->setText(PickText(language, "均衡复位", "RESET EQ"));
    m_ctx.ApplyCaptions(this, kTemplateId);
    m_channels->ApplyLanguage(language);
    m_group->ApplyLanguage(language);
}

void CAdvEQDlg::OnBypassToggled(bool on) {
    // The bypass value is sent once for each linked channel, as 1 or 0.
    for (int ch : LinkedChannels()) {
        const ParamAddress a = OutputChannelParams(ch).advancedEqBypass;
        m_ctx.Cmd().SetParam(a.module, a.index, on ? 1 : 0);
    }
    // The panel's bypass display is changed only when it differs, which avoids a redundant update.
    if (m_group->Panel()->BypassShown() != on) m_group->SetBypassShown(on);
}

// The button says what it does and the notice confirms it; it asks nothing.
void CAdvEQDlg::OnReset() {
    const std::vector<int> channels = LinkedChannels();
    m_ctx.ShowInfo(PickText(m_language, "正在复位均衡...", "Reset EQ..."),
                   kResetNoticeMsPerChannel * int(channels.size()));
    for (int ch : channels)
        m_ctx.Cmd().ResetEqBlock(kFirstAdvancedBlock + ch);
    // The group reloads after all reset commands have gone out, so it shows the reset block and
    // not the old bands.
    m_group->Reload();
}

} // namespace fenno
