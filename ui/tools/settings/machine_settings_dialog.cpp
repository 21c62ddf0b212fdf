/*
 * Edits the device's machine settings record through a working copy, m_work. The constructor
 * builds the controls and wires each one to write its own bytes of that copy. RefreshFromStore
 * reloads the copy from the device state, clamps the volume bytes and calls ShowWorkingCopy, which
 * sets every control under signal blockers so that showing a value never writes it back. Apply
 * sends the whole record, brings the live mic and music levels down to the new maxima and emits
 * machineSettingsApplied. Closing drops unapplied edits by reloading the copy.
 */
#include "ui/tools/settings/machine_settings_dialog.h"

#include "protocol/commands.h"
#include "protocol/model_rules.h"
#include "protocol/param_address.h"
#include "protocol/param_store.h"
#include "protocol/value_convert.h"
#include "ui/controls/control_id.h"
#include "ui/controls/image_slider.h"
#include "ui/controls/page_widgets.h"
#include "ui/page/page_context.h"
#include "ui/tools/settings/wheel_forward.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

namespace fenno {
namespace {

// Slider range for start and maximum volumes; a start byte of 0 lies outside it and means the
// start volume is off.
constexpr int kVolumeMin = 1, kVolumeMax = 99;
// How long, in milliseconds, the Apply message stays shown.
constexpr int kInfoMs = 1100;

// Bytes of the machine settings record.
constexpr size_t kSaveModeBytes[] = {0, 1, 2};
// Indexed by side: kMic reads byte 3 and kMusic reads byte 4.
constexpr size_t kStartByte[] = {3, 4};
// Maximum volume bytes, indexed by side as above.
constexpr size_t kMaxByte[] = {5, 6};
constexpr size_t kPanelLockByte = 7;
constexpr size_t kPowerOnByte = 11;
constexpr size_t kHdmiRouteByte = 12;
// The low nibble of byte 12 holds the HDMI mute and the high nibble holds the route; for 0x21 the
// route is 2 and the mute is on.
constexpr uint8_t kHdmiMask = 0x0F;
// The route index is the byte shifted right by 4: 0x21 >> 4 gives 2, the third radio.
constexpr int kRouteShift = 4;
constexpr int kRouteCount = 3;
// The combo index equals the byte value, so values 5 and above match no entry.
constexpr int kPowerOnModes = 5; // Auto, M1..M4

// Live level parameters, indexed by side, that the start volume and Apply write to.
constexpr ParamAddress kVolume[] = {kMicVolume, kMusicVolume};
// Control ids, each array indexed by side.
constexpr int kStartIds[] = {1014, 1015}, kMaxIds[] = {1016, 1019};
constexpr int kStartTextIds[] = {1145, 1146}, kMaxTextIds[] = {1147, 1150};
constexpr int kEnableIds[] = {1039, 1040};
constexpr int kSaveIds[] = {1190, 1191};
constexpr int kRouteIds[] = {1192, 1195, 1199};
// Indexed by device mode.
constexpr int kFactoryIds[] = {32823, 32824, 32825, 32826};
constexpr int kHdmiGroupId = 1186, kHdmiBoxId = 1049;

// Builds an image slider limited to 1..99 and wide enough to drag finely.
CXBmpSlider* VolumeSlider(int id, QWidget* parent) {
    auto* s = MakeImageSlider(id, kStandardSliderArt, kPageBackground, parent);
    s->setRange(kVolumeMin, kVolumeMax);
    s->setMinimumWidth(200);
    return s;
}

// The label is sized to fit the English "Invalid" plus 4 pixels, so its width does not jump when a
// number replaces that text.
QLabel* ValueText(int id, QWidget* parent) {
    auto* l = new QLabel(parent);
    SetControlId(l, id);
    l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("Invalid")) + 4);
    return l;
}

// Checks the radio of id, or none when no radio has that id; sends nothing.
void CheckOnly(QButtonGroup* group, int id) {
    // The group reports toggles of its own, past a blocker on the button.
    const QSignalBlocker quietGroup(group);
    // An exclusive group refuses to uncheck its checked button, so exclusivity is turned off while
    // the buttons are set; this is what lets an unknown id leave every radio unchecked.
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons()) {
        const QSignalBlocker quiet(b);
        b->setChecked(group->id(b) == id);
    }
    // Exclusivity comes back so that user clicks switch between the radios again.
    group->setExclusive(true);
}

// The record the device applies: its last report or the last Apply.
MachineSettingsRecord ActiveCopy(const PageContext& ctx) {
    // The record is copied while the state's mutex is held, so an update made at the same time is
    // never seen half-written.
    const DeviceState& state = ctx.State();
    std::lock_guard lock(state.mutex);
    return state.machineSettingsSent;
}

} // namespace

CSetDlg::CSetDlg(PageContext& context, QWidget* parent) : QDialog(parent), m_ctx(context) {
    // Modeless: the rest of the window keeps working while the dialog is open.
    setModal(false);
    PaintBackground(this);

    m_volumeGroup = MakeCaptionGroup(this);
    auto* volumes = new QGridLayout(m_volumeGroup);
    // Each side takes two grid rows, start at side*2 and maximum below it, so mic uses rows 0 and
    // 1 and music uses rows 2 and 3.
    for (int side : {kMic, kMusic}) {
        const size_t i = size_t(side);
        m_startLabel[i] = new QLabel(m_volumeGroup);
        m_start[i] = VolumeSlider(kStartIds[i], m_volumeGroup);
        m_startText[i] = ValueText(kStartTextIds[i], m_volumeGroup);
        m_enable[i] = new QCheckBox(m_volumeGroup);
        SetControlId(m_enable[i], kEnableIds[i]);
        m_maxLabel[i] = new QLabel(m_volumeGroup);
        m_max[i] = VolumeSlider(kMaxIds[i], m_volumeGroup);
        m_maxText[i] = ValueText(kMaxTextIds[i], m_volumeGroup);
        const int row = side * 2;
        volumes->addWidget(m_startLabel[i], row, 0);
        volumes->addWidget(m_start[i], row, 1);
        volumes->addWidget(m_startText[i], row, 2);
        volumes->addWidget(m_enable[i], row, 3);
        volumes->addWidget(m_maxLabel[i], row + 1, 0);
        volumes->addWidget(m_max[i], row + 1, 1);
        volumes->addWidget(m_maxText[i], row + 1, 2);
        // Only the position argument of the signal is used; the side is captured.
        connect(m_start[i], &CXBmpSlider::positionChanged, this,
                [this, side](int, int pos) { OnStart(side, pos); });
        connect(m_max[i], &CXBmpSlider::positionChanged, this,
                [this, side](int, int pos) { OnMax(side, pos); });
        // Toggled rather than clicked, so that assistive tools reach it too.
        connect(m_enable[i], &QCheckBox::toggled, this,
                [this, side](bool on) { OnEnable(side, on); });
    }
    // Only the slider column grows when the dialog is widened.
    volumes->setColumnStretch(1, 1);

    m_saveGroup = MakeCaptionGroup(this);
    m_saveLabel = new QLabel(m_saveGroup);
    SetControlId(m_saveLabel, 1239);
    auto* saveLayout = new QHBoxLayout(m_saveGroup);
    saveLayout->addWidget(m_saveLabel);
    m_saveButtons = new QButtonGroup(this);
    for (int mode : {0, 1}) {
        m_saveMode[size_t(mode)] = new QRadioButton(m_saveGroup);
        SetControlId(m_saveMode[size_t(mode)], kSaveIds[mode]);
        m_saveButtons->addButton(m_saveMode[size_t(mode)], mode);
        saveLayout->addWidget(m_saveMode[size_t(mode)]);
    }
    saveLayout->addStretch(1);
    // idToggled fires for the radio turned off as well as the one turned on, so only the checked
    // mode is written, and it goes to all three save-mode bytes.
    connect(m_saveButtons, &QButtonGroup::idToggled, this, [this](int mode, bool on) {
        if (!on) return;
        for (size_t b : kSaveModeBytes)
            m_work[b] = uint8_t(mode);
    });

    m_lockGroup = MakeCaptionGroup(this);
    m_panelLock = new QCheckBox(m_lockGroup);
    SetControlId(m_panelLock, 1046);
    (new QHBoxLayout(m_lockGroup))->addWidget(m_panelLock);
    // The lock byte holds 1 or 0.
    connect(m_panelLock, &QCheckBox::toggled, this,
            [this](bool on) { m_work[kPanelLockByte] = on ? 1 : 0; });

    m_powerGroup = MakeCaptionGroup(this);
    m_powerLabel = new QLabel(m_powerGroup);
    m_powerOn = new QComboBox(m_powerGroup);
    SetControlId(m_powerOn, 1134);
    m_powerOn->addItems({QStringLiteral("Auto"), QStringLiteral("M1"), QStringLiteral("M2"),
                         QStringLiteral("M3"), QStringLiteral("M4")});
    m_powerLabel->setBuddy(m_powerOn);
    auto* powerLayout = new QHBoxLayout(m_powerGroup);
    powerLayout->addWidget(m_powerLabel);
    powerLayout->addWidget(m_powerOn);
    // A cleared combo reports -1; the guard keeps that from being stored as 255.
    connect(m_powerOn, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) m_work[kPowerOnByte] = uint8_t(index);
    });

    m_routeGroup = MakeCaptionGroup(this);
    auto* routeLayout = new QVBoxLayout(m_routeGroup);
    m_routeButtons = new QButtonGroup(this);
    for (int r = 0; r < kRouteCount; ++r) {
        m_route[size_t(r)] = new QRadioButton(m_routeGroup);
        SetControlId(m_route[size_t(r)], kRouteIds[r]);
        m_routeButtons->addButton(m_route[size_t(r)], r);
        routeLayout->addWidget(m_route[size_t(r)]);
    }
    // As with the save mode, only the newly checked route is applied.
    connect(m_routeButtons, &QButtonGroup::idToggled, this, [this](int route, bool on) {
        if (on) OnRoute(route);
    });

    m_hdmiGroup = MakeCaptionGroup(this);
    SetControlId(m_hdmiGroup, kHdmiGroupId);
    m_hdmiMute = new QCheckBox(m_hdmiGroup);
    SetControlId(m_hdmiMute, kHdmiBoxId);
    (new QHBoxLayout(m_hdmiGroup))->addWidget(m_hdmiMute);
    // Turning the mute on sets bit 0 and keeps the route; turning it off clears the whole low
    // nibble: 0x20 becomes 0x21, then 0x20 again.
    connect(m_hdmiMute, &QCheckBox::toggled, this, [this](bool on) {
        uint8_t& b = m_work[kHdmiRouteByte];
        b = on ? uint8_t(b | 0x01) : uint8_t(b & 0xF0);
    });

    m_factoryGroup = MakeCaptionGroup(this);
    auto* factoryLayout = new QHBoxLayout(m_factoryGroup);
    // The buttons are checkable only to show which mode the device is in; pressing one asks for a
    // restore and does not change the record.
    for (int mode = 0; mode < kDeviceModeCount; ++mode) {
        auto* b = new QPushButton(QStringLiteral("M%1").arg(mode + 1), m_factoryGroup);
        SetControlId(b, kFactoryIds[mode]);
        b->setCheckable(true);
        m_factory[size_t(mode)] = b;
        factoryLayout->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, mode] { OnFactory(mode); });
    }

    m_apply = new QPushButton(this);
    SetControlId(m_apply, 1073);
    m_cancel = new QPushButton(this);
    SetControlId(m_cancel, 2);
    connect(m_apply, &QPushButton::clicked, this, &CSetDlg::OnApply);
    // Cancel only closes the window; closeEvent is what drops the edits.
    connect(m_cancel, &QPushButton::clicked, this, &CSetDlg::close);
    // The automatic SUB decay has no ribbon button; it is reached from here.
    m_autoSub = new QPushButton(this);
    // The dialog only emits the request and does not open anything itself.
    connect(m_autoSub, &QPushButton::clicked, this, &CSetDlg::autoSubRequested);

    auto* right = new QVBoxLayout;
    right->addWidget(m_lockGroup);
    right->addWidget(m_powerGroup);
    right->addWidget(m_hdmiGroup);
    right->addWidget(m_factoryGroup);
    right->addStretch(1);
    auto* middle = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(m_saveGroup);
    left->addWidget(m_routeGroup);
    middle->addLayout(left, 1);
    middle->addLayout(right);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_autoSub);
    buttons->addStretch(1);
    buttons->addWidget(m_apply);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_volumeGroup);
    layout->addLayout(middle);
    layout->addLayout(buttons);

    // Some panels have no HDMI output; their dialog never offers the mute.
    const DeviceInfo info = m_ctx.State().Info();
    // Hides the HDMI box and its group when the model's rule list names their ids.
    for (int id : MachineSettingsHiddenControls(info.Model())) {
        if (id == kHdmiGroupId) m_hdmiGroup->hide();
        if (id == kHdmiBoxId) m_hdmiMute->hide();
    }

    // Only a visible dialog reloads when the stores are replaced, so an open dialog loses its
    // unapplied edits at that moment.
    connect(&m_ctx.Events(), &DeviceSignals::storesReplaced, this, [this] {
        if (isVisible()) RefreshFromStore();
    });
    // The language is set before the first refresh because ShowStart uses m_language for the
    // "Invalid" text.
    ApplyLanguage(m_ctx.Language());
    RefreshFromStore();
}

// Shown in place of a number while a start volume is off.
QString CSetDlg::InvalidText() const {
    return PickText(m_language, "无效", "Invalid");
}

void CSetDlg::RefreshFromStore() {
    m_work = ActiveCopy(m_ctx);
    // The sliders cannot show a maximum outside 1..99 or a start volume above its maximum; the
    // working copy holds what they show, so Apply sends what the user saw.
    for (int side : {kMic, kMusic}) {
        // Example: a maximum of 0 becomes 1 and 120 becomes 99; a start of 50 under a maximum of
        // 30 becomes 30, and a start of 0 stays off.
        uint8_t& max = m_work[kMaxByte[side]];
        max = uint8_t(std::clamp<int>(max, kVolumeMin, kVolumeMax));
        uint8_t& start = m_work[kStartByte[side]];
        if (start != 0) start = std::min(start, max);
    }
    ShowWorkingCopy();
}

void CSetDlg::ShowWorkingCopy() {
    for (int side : {kMic, kMusic}) {
        const size_t i = size_t(side);
        const int max = m_work[kMaxByte[i]];
        {
            // Blocked so that showing a value does not run OnMax, which could send a new live
            // volume through OnStart.
            const QSignalBlocker quiet(m_max[i]);
            m_max[i]->setPos(max);
        }
        m_maxText[i]->setText(QString::number(max));
        // The start row is shown after its maximum is stored, because its slider range comes from
        // that maximum.
        ShowStart(side);
    }
    {
        const QSignalBlocker quiet(m_panelLock);
        m_panelLock->setChecked(m_work[kPanelLockByte] != 0);
    }
    {
        const QSignalBlocker quiet(m_powerOn);
        const int mode = m_work[kPowerOnByte];
        // An index of -1 leaves the combo empty for an unknown mode.
        m_powerOn->setCurrentIndex(mode < kPowerOnModes ? mode : -1);
    }
    // Only byte 0 is read back; bytes 1 and 2 are rewritten only when a radio is toggled.
    CheckOnly(m_saveButtons, m_work[kSaveModeBytes[0]]);
    {
        const QSignalBlocker quiet(m_hdmiMute);
        // The box shows checked when any bit of the low nibble is set, not only bit 0.
        m_hdmiMute->setChecked((m_work[kHdmiRouteByte] & kHdmiMask) != 0);
    }
    // A routing the dialog does not know checks no radio.
    CheckOnly(m_routeButtons, m_work[kHdmiRouteByte] >> kRouteShift);
    ShowFactoryButtons();
}

// Shows one side's start volume: when the byte is 0 the slider rests at 1 and is disabled, the
// checkbox is cleared and the text reads "Invalid".
void CSetDlg::ShowStart(int side) {
    const size_t i = size_t(side);
    const int start = m_work[kStartByte[i]];
    const bool on = start != 0;
    {
        const QSignalBlocker quiet(m_start[i]);
        // The range first, so the position is not cut by the range of another maximum.
        m_start[i]->setRange(kVolumeMin, m_work[kMaxByte[i]]);
        m_start[i]->setPos(on ? start : kVolumeMin);
        m_start[i]->setSliderEnabled(on);
    }
    {
        const QSignalBlocker quiet(m_enable[i]);
        m_enable[i]->setChecked(on);
    }
    m_startLabel[i]->setEnabled(on);
    m_startText[i]->setEnabled(on);
    m_startText[i]->setText(on ? QString::number(start) : InvalidText());
}

void CSetDlg::ShowFactoryButtons() {
    // currentMode is read atomically and clamped, so a value out of range checks the nearest end
    // button rather than none.
    const int current = std::clamp(m_ctx.State().currentMode.load(), 0, kDeviceModeCount - 1);
    for (int mode = 0; mode < kDeviceModeCount; ++mode)
        m_factory[size_t(mode)]->setChecked(mode == current);
}

// Stores the new start volume and sends it as the live level at the same time.
void CSetDlg::OnStart(int side, int position) {
    const size_t i = size_t(side);
    m_work[kStartByte[i]] = uint8_t(position);
    // The volume follows at once, so the user hears the start volume being set.
    m_ctx.Cmd().SetParam(kVolume[i].module, kVolume[i].index, position);
    m_startText[i]->setText(QString::number(position));
}

// Stores the new maximum and narrows the start slider's range to it; a start above it is pulled
// down and sent live through OnStart. Example: start 60, maximum dragged to 40, start becomes 40
// and the level is set to 40. An off start (0) is never above the maximum and stays off.
void CSetDlg::OnMax(int side, int position) {
    const size_t i = size_t(side);
    m_work[kMaxByte[i]] = uint8_t(position);
    m_maxText[i]->setText(QString::number(position));
    const int start = m_work[kStartByte[i]];
    {
        // Blocked because narrowing the range can move the slider, and that move must not run
        // OnStart on its own.
        const QSignalBlocker quiet(m_start[i]);
        m_start[i]->setRange(kVolumeMin, position);
    }
    if (start > position) {
        const QSignalBlocker quiet(m_start[i]);
        m_start[i]->setPos(position);
        OnStart(side, position);
    }
}

void CSetDlg::OnEnable(int side, bool on) {
    const size_t i = size_t(side);
    // When enabled, the start comes from the live host level, passed through SafeSliderPosition
    // with the range 1..maximum.
    if (on) {
        const int max = m_work[kMaxByte[i]];
        const double volume = m_ctx.Store().Host(kVolume[i].module, kVolume[i].index);
        m_work[kStartByte[i]] = uint8_t(SafeSliderPosition(volume, 1, kVolumeMin, max));
    } else {
        // 0 marks the start volume as off in the record.
        m_work[kStartByte[i]] = 0;
    }
    ShowStart(side);
}

void CSetDlg::OnRoute(int route) {
    uint8_t& b = m_work[kHdmiRouteByte];
    // The mute nibble is kept and the route goes into the high bits: route 1 on byte 0x01 gives
    // 0x11.
    b = uint8_t((b & kHdmiMask) | (route << kRouteShift));
}

void CSetDlg::OnApply() {
    // The whole record is sent, including bytes the dialog has no control for, exactly as they
    // were loaded.
    m_ctx.Cmd().SendMachineSettings(m_work);
    // Levels above the new maxima come down to them, as the ribbon would cut them.
    for (int side : {kMic, kMusic}) {
        const ParamAddress a = kVolume[size_t(side)];
        const int max = m_work[kMaxByte[size_t(side)]];
        const double volume = m_ctx.Store().Host(a.module, a.index);
        // The negated test also catches a NaN level. Example: music level 80 with a new maximum of
        // 60 sends 60.
        if (!(volume <= max)) m_ctx.Cmd().SetParam(a.module, a.index, max);
    }
    // The message reports "valid" only when connected; otherwise it asks the user to connect
    // first.
    if (m_ctx.IsConnected())
        m_ctx.ShowInfo(PickText(m_language, "机器设置已生效!", "Setting valid"), kInfoMs);
    else
        m_ctx.ShowInfo(PickText(m_language, "请先连接设备!", "Please connect device!"), kInfoMs);
    emit machineSettingsApplied();
}

// The restore is asked for only while connected, with the mode clamped to 0..3.
void CSetDlg::OnFactory(int mode) {
    if (m_ctx.IsConnected())
        emit restoreFactoryModeRequested(std::clamp(mode, 0, kDeviceModeCount - 1));
    // The pressed button follows the device's current mode, not the click.
    ShowFactoryButtons();
}

void CSetDlg::closeEvent(QCloseEvent* event) {
    // Edits not applied are dropped: the next opening starts from the device's settings.
    m_work = ActiveCopy(m_ctx);
    QDialog::closeEvent(event);
}

void CSetDlg::wheelEvent(QWheelEvent* event) {
    // A wheel turn anywhere in the dialog moves the focused slider; the guard stops the slider's
    // unused turn from being forwarded again.
    if (!ForwardWheelToFocusedSlider(this, event, m_forwardingWheel)) QDialog::wheelEvent(event);
}

void CSetDlg::ApplyLanguage(int language) {
    m_language = language;
    setWindowTitle(PickText(language, "机器设置", "Machine Set"));
    m_autoSub->setText(PickText(language, "自动超低音量衰减…", "Auto SUB vol decay…"));
    m_volumeGroup->setTitle(PickText(language, "开机音量", "Start vol"));
    // Text pairs indexed by side.
    const char* startZh[] = {"话筒开机音量", "音乐开机音量"};
    const char* startEn[] = {"Mic start vol", "Music start vol"};
    const char* maxZh[] = {"话筒最大音量", "音乐最大音量"};
    const char* maxEn[] = {"Mic max vol", "Music max vol"};
    for (size_t i : {size_t(0), size_t(1)}) {
        m_startLabel[i]->setText(PickText(language, startZh[i], startEn[i]));
        m_maxLabel[i]->setText(PickText(language, maxZh[i], maxEn[i]));
        m_enable[i]->setText(PickText(language, "启用", "Enable"));
        // Sliders and checkboxes take their accessible names from the label texts just set.
        m_start[i]->setAccessibleName(m_startLabel[i]->text());
        m_max[i]->setAccessibleName(m_maxLabel[i]->text());
        m_enable[i]->setAccessibleName(m_startLabel[i]->text() + QLatin1Char(' ') +
                                       PickText(language, "启用", "Enable"));
    }
    m_saveGroup->setTitle(PickText(language, "音量保存模式", "Vol save mode"));
    m_saveLabel->setText(PickText(language, "主音量和输入源：", "Master vol and Music Input："));
    m_saveMode[0]->setText(PickText(language, "随开关机保存", "By power"));
    m_saveMode[1]->setText(PickText(language, "随模式保存", "By mode"));
    m_lockGroup->setTitle(PickText(language, "锁定", "Lock"));
    m_panelLock->setText(PickText(language, "锁定面板", "Lock panel"));
    m_powerGroup->setTitle(PickText(language, "开机指定模式", "Power on mode"));
    m_powerLabel->setText(PickText(language, "机器开机指定模式", "Power on mode"));
    m_powerOn->setAccessibleName(m_powerLabel->text());
    m_routeGroup->setTitle(PickText(language, "DTS/AC3 环绕输出路由", "DTS/AC3 Route Options"));
    m_route[0]->setText(PickText(language, "输出至SL/SR", "Route to SL/SR"));
    m_route[1]->setText(PickText(language, "输出至SBL/SBR", "Route to SBL/SBR"));
    m_route[2]->setText(PickText(language, "输出至SL/SR和SBL/SBR", "Route to SL/SR和SBL/SBR"));
    m_hdmiGroup->setTitle(PickText(language, "HDMI静音", "HDMI Mute"));
    m_hdmiMute->setText(PickText(language, "HDMI输出口静音", "HDMI Mute Options"));
    m_factoryGroup->setTitle(PickText(language, "出厂机器模式", "Default mode"));
    for (int mode = 0; mode < kDeviceModeCount; ++mode)
        m_factory[size_t(mode)]->setAccessibleName(
            PickText(language, "恢复出厂模式 M%1", "Factory mode M%1").arg(mode + 1));
    m_apply->setText(PickText(language, "应用", "Apply"));
    m_cancel->setText(PickText(language, "取消", "Cancel"));
    m_ctx.ApplyCaptions(this, kTemplateId);
    // Texts that depend on the language and on the values.
    for (int side : {kMic, kMusic})
        if (m_work[kStartByte[size_t(side)]] == 0)
            m_startText[size_t(side)]->setText(InvalidText());
}

} // namespace fenno
