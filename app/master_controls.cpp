/*
 * Connects the ribbon's master controls to device parameters: the level channels listed in kSpecs,
 * each with slider, label and mute box, plus the noise gate and the music pitch, each present once
 * per side. OnCommand routes a control id to a handler. The handler reads the slider on the active
 * side, copies its value to the other side, sends the parameter through the device's command
 * interface and updates the labels. RefreshFromStore and ApplyLanguage work the other way, from
 * the device store into the controls and captions. Wheel moves sliders a step and fires their ids,
 * so it ends in the same handlers.
 */
#include "app/master_controls.h"

#include "app/command_ids.h"
#include "app/lang/ribbon_captions.h"
#include "app/lang/shell_texts.h"
#include "app/ribbon_bar.h"
#include "protocol/device.h"
#include "protocol/param_address.h"
#include "protocol/value_convert.h"
#include "ui/controls/image_slider.h"

#include <QCheckBox>
#include <QLabel>
#include <QPoint>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>

namespace fenno {
namespace {

// Ranges the controls are clamped to; kMuted and kSounding are the two values OnMute writes to a
// channel's on parameter.
constexpr int kLevelMin = 0, kLevelMax = 99;
constexpr int kGateMin = 0, kGateMax = 100;
constexpr int kPitchMin = -5, kPitchMax = 5;
constexpr int kMuted = 0, kSounding = 100;
constexpr int kNoticeMs = 1100;

// Empty notice for channels without a limit byte; OnLevel picks a notice only when limitByte is
// not negative.
constexpr Tr2 kNoLimit{"", ""};
// clang-format off
const std::array<LevelSpec, kLevelChannels> kSpecs{{
    {kMicVolume, kMicOn, texts::kMicVolLabel, {32832, 32857}, {32829, 32858}, {32847, 32859}, 5,
     texts::kMicOverMax, true},
    {kEffectVolume, kEffectOn, texts::kEffectVolLabel, {32833, 32860}, {32830, 32861}, {32939, 32940}, -1,
     kNoLimit, false},
    {kReverbVolume, kReverbOn, texts::kReverbVolLabel, {32920, 32921}, {32918, 32919}, {32848, 32862}, -1,
     kNoLimit, true},
    {kEchoVolume, kEchoOn, texts::kEchoVolLabel, {32837, 32863}, {32806, 32864}, {32849, 32865}, -1,
     kNoLimit, true},
    {kMusicVolume, kMusicOn, texts::kMusicVolLabel, {32834, 32866}, {32831, 32867}, {32850, 32868}, 6,
     texts::kMusicOverMax, true},
}};
// clang-format on

// Panel names a language switch sets; they differ a little from the names the ribbon is
// built with (texts::kPanelNames).
constexpr std::array<Tr2, 8> kSwitchedPanelNames{{
    {"话筒音量", "Mic  Vol"},
    {"效果总音量", "Effect Vol"},
    {"混响音量", "Reverb Vol"},
    {"回声音量", "Echo Vol"},
    {"音乐音量", "Music Vol"},
    {"音乐变调", "Music Pitch"},
    {"调用", "Load"},
    {"保存", "Save"},
}};

const LevelSpec& Spec(LevelChannel ch) {
    return kSpecs[size_t(ch)];
}

// Matches a caption in either language, so category checks hold whichever language the ribbon
// shows.
bool IsName(const QString& n, const Tr2& pair) {
    return n == QString::fromUtf8(pair.en) || n == QString::fromUtf8(pair.zh);
}
bool IsOutputName(const QString& n) {
    return IsName(n, texts::kCategoryOutput);
}
bool IsInputName(const QString& n) {
    return IsName(n, texts::kCategoryInput);
}

// A host value as a control shows it. The device or a file may hold any float, so a value
// that is not finite or out of range never reaches a slider or a label as it is.
int HostInt(Device& d, ParamAddress a, int min, int max) {
    return SafeSliderPosition(d.Store().Host(a.module, a.index), 1.0, min, max);
}
// Muted only when the clamped host value is exactly 0; any other value, such as 50, counts as
// sounding.
bool IsMuted(Device& d, ParamAddress on) {
    return HostInt(d, on, kMuted, kSounding) == kMuted;
}

} // namespace

const std::array<LevelSpec, kLevelChannels>& LevelSpecs() {
    return kSpecs;
}

QString LevelLabelText(LevelChannel ch, int language, int value) {
    return LevelLabel(Spec(ch).prefix, language, value);
}

// %+-d always prints a sign: pitch 3 gives the English name followed by +3, 0 gives +0, and -2
// gives -2.
QString SwitchedPitchPanelName(int language, int pitch) {
    return kSwitchedPanelNames[texts::kPitchPanel].pick(language) +
           QString::asprintf("%+-d", pitch);
}

MasterControls::MasterControls(CRibbonBar& ribbon, Device& device, Hooks hooks)
    : m_ribbon(ribbon), m_dev(device), m_hooks(std::move(hooks)) {}

bool MasterControls::OutputActive() const {
    return IsOutputName(m_ribbon.ActiveCategoryName());
}

// Pitch and wheel handling do nothing unless the active category is the input or the output one.
bool MasterControls::MasterCategoryActive() const {
    QString n = m_ribbon.ActiveCategoryName();
    return IsInputName(n) || IsOutputName(n);
}

CXBmpSlider* MasterControls::SliderOf(const int (&ids)[2], int side) const {
    return m_ribbon.Slider(ids[side]);
}

void MasterControls::SetBoth(const int (&ids)[2], int value) {
    for (int side : {0, 1})
        m_ribbon.SetSliderPos(ids[side], value);
}

void MasterControls::SetLabels(LevelChannel ch, int value) {
    QString text = LevelLabelText(ch, Lang(), value);
    for (int id : Spec(ch).label)
        if (QLabel* l = m_ribbon.Label(id)) l->setText(text);
}

void MasterControls::SetGateLabels(int value) {
    QString text = NoiseGateLabel(Lang(), value);
    for (int id : cmd::kGateLabel)
        if (QLabel* l = m_ribbon.Label(id)) l->setText(text);
}

// A channel with a negative limitByte gets the full 99. Otherwise the limit is one byte of the
// last machine-settings record, read under the state's mutex, such as byte 5 for the microphone.
int MasterControls::Limit(const LevelSpec& spec) const {
    if (spec.limitByte < 0) return kLevelMax;
    // The maximum the device applies is the record last sent to it or reported by it.
    std::lock_guard lock(m_dev.State().mutex);
    return m_dev.State().machineSettingsSent[size_t(spec.limitByte)];
}

// Returns true for any master-control id, labels included, so the caller can stop there; false
// leaves the id to other handlers.
bool MasterControls::OnCommand(int id) {
    for (int c = 0; c < kLevelChannels; ++c) {
        const LevelSpec& s = kSpecs[size_t(c)];
        if (id == s.slider[0] || id == s.slider[1]) {
            OnLevel(LevelChannel(c));
            return true;
        }
        if (id == s.mute[0] || id == s.mute[1]) {
            OnMute(LevelChannel(c));
            return true;
        }
        if (id == s.label[0] || id == s.label[1]) return true; // labels do nothing
    }
    if (id == cmd::kGateSlider[0] || id == cmd::kGateSlider[1]) {
        OnNoiseGate();
        return true;
    }
    if (id == cmd::kPitchSlider[0] || id == cmd::kPitchSlider[1]) {
        OnPitch();
        return true;
    }
    return id == cmd::kGateLabel[0] || id == cmd::kGateLabel[1];
}

// Example: with a limit of 80, moving the microphone slider to 90 shows the limit notice, sets
// both sides to 80, sends 80 and labels both with 80. A channel with muteNotice set that is muted
// also gets the muted notice after the value is sent.
void MasterControls::OnLevel(LevelChannel ch) {
    const LevelSpec& s = Spec(ch);
    CXBmpSlider* source = SliderOf(s.slider, Side());
    if (!source) return;
    int v = source->getPos();
    if (s.limitByte >= 0) {
        int max = Limit(s);
        if (v > max) {
            if (m_hooks.showInfo) m_hooks.showInfo(s.limitNotice.pick(Lang()), kNoticeMs);
            v = max;
        }
    }
    SetBoth(s.slider, v);
    m_dev.Cmd().SetParam(s.level.module, s.level.index, v);
    if (s.muteNotice && IsMuted(m_dev, s.on) && m_hooks.showInfo)
        m_hooks.showInfo(texts::kChannelMuted.pick(Lang()), kNoticeMs);
    SetLabels(ch, v);
}

void MasterControls::OnMute(LevelChannel ch) {
    const LevelSpec& s = Spec(ch);
    // Toggles from the stored on value, not from the box's check state, then sets every channel's
    // boxes from the store.
    m_dev.Cmd().SetParam(s.on.module, s.on.index, IsMuted(m_dev, s.on) ? kSounding : kMuted);
    UpdateMuteBoxes();
}

void MasterControls::UpdateMuteBoxes() {
    for (const LevelSpec& s : kSpecs) {
        bool muted = IsMuted(m_dev, s.on);
        for (int id : s.mute)
            if (QCheckBox* c = m_ribbon.CheckBox(id)) {
                // Blocks toggled while setting the box; otherwise the box would fire its command
                // and OnMute would toggle the channel again.
                const QSignalBlocker quiet(c);
                c->setChecked(muted);
            }
    }
}

// Same flow as OnLevel without a limit: both gate sliders, the parameter and both labels take the
// active side's value.
void MasterControls::OnNoiseGate() {
    CXBmpSlider* source = SliderOf(cmd::kGateSlider, Side());
    if (!source) return;
    int v = source->getPos();
    SetBoth(cmd::kGateSlider, v);
    m_dev.Cmd().SetParam(kMusicNoiseGate.module, kMusicNoiseGate.index, v);
    SetGateLabels(v);
}

void MasterControls::ShowPitchName(int pitch) {
    if (CRibbonPanel* p = m_ribbon.Panel(m_ribbon.ActiveCategory(), texts::kPitchPanel))
        p->SetName(PitchPanelName(Lang(), pitch));
    m_ribbon.Relayout();
}

// Ignored outside the master categories. The clamped pitch is stored, then sent as a four-byte
// word whose last byte is the pitch plus kMusicPitchBias, with a count of 1. pitchChanged is
// called only while connected, and before the store changes.
void MasterControls::OnPitch() {
    if (!MasterCategoryActive()) return;
    CXBmpSlider* source = SliderOf(cmd::kPitchSlider, Side());
    if (!source) return;
    int p = std::clamp(source->getPos(), kPitchMin, kPitchMax);
    if (m_dev.IsConnected() && m_hooks.pitchChanged) m_hooks.pitchChanged();
    m_dev.Store().musicPitch = p;
    const uint8_t word[4] = {0, 0, 0, uint8_t(p + kMusicPitchBias)};
    m_dev.Cmd().SetParamArray(kMusicPitch.module, kMusicPitch.index, word, 1);
    SetBoth(cmd::kPitchSlider, p);
    ShowPitchName(p);
}

void MasterControls::RefreshPitch() {
    if (!MasterCategoryActive()) return;
    const int p = std::clamp(int(m_dev.Store().musicPitch), kPitchMin, kPitchMax);
    SetBoth(cmd::kPitchSlider, p);
    ShowPitchName(p);
}

// Levels and gate are refreshed in any category; the pitch range is reset and the pitch shown only
// while a master category is active.
void MasterControls::RefreshFromStore() {
    for (int c = 0; c < kLevelChannels; ++c) {
        const LevelSpec& s = kSpecs[size_t(c)];
        int v = HostInt(m_dev, s.level, kLevelMin, kLevelMax);
        SetBoth(s.slider, v);
        SetLabels(LevelChannel(c), v);
    }
    int gate = HostInt(m_dev, kMusicNoiseGate, kGateMin, kGateMax);
    SetBoth(cmd::kGateSlider, gate);
    SetGateLabels(gate);
    if (MasterCategoryActive()) {
        for (int side : {0, 1})
            if (CXBmpSlider* s = SliderOf(cmd::kPitchSlider, side))
                s->setRange(kPitchMin, kPitchMax);
        RefreshPitch();
    }
    UpdateMuteBoxes();
    m_ribbon.update();
}

// Categories for which RecaptionedCategory returns no name are left as they are. In a renamed
// category, the first eight panels get kSwitchedPanelNames captions, and the pitch panel has the
// stored pitch appended.
void MasterControls::ApplyLanguage(int language) {
    for (int c = 0; c < m_ribbon.CategoryCount(); ++c) {
        const QString renamed = RecaptionedCategory(m_ribbon.CategoryName(c), language);
        if (renamed.isEmpty()) continue;
        m_ribbon.SetCategoryName(c, renamed);
        for (int i = 0; i < int(kSwitchedPanelNames.size()); ++i) {
            CRibbonPanel* p = m_ribbon.Panel(c, i);
            if (!p) continue;
            p->SetName(i == texts::kPitchPanel
                           ? SwitchedPitchPanelName(language, m_dev.Store().musicPitch)
                           : kSwitchedPanelNames[size_t(i)].pick(language));
        }
    }
    for (int c = 0; c < kLevelChannels; ++c) {
        const LevelSpec& s = kSpecs[size_t(c)];
        SetLabels(LevelChannel(c), HostInt(m_dev, s.level, kLevelMin, kLevelMax));
        for (int id : s.mute)
            if (QCheckBox* box = m_ribbon.CheckBox(id)) box->setText(texts::kMute.pick(language));
    }
    SetGateLabels(HostInt(m_dev, kMusicNoiseGate, kGateMin, kGateMax));
    m_ribbon.Relayout();
}

// Only the sign of angleDelta counts, so each call moves one step. Side 1 is used when category 1
// is active, otherwise side 0. A point over one of the first kLevelChannels panels picks that
// level channel; otherwise the active side's pitch slider, then its gate slider, is hit-tested.
// Example: a microphone slider at 40 with step +1 goes to 41 on both sides, then both ids are
// fired.
bool MasterControls::Wheel(QPoint ribbonPos, int angleDelta) {
    if (!MasterCategoryActive()) return false;
    const int step = angleDelta > 0 ? 1 : -1;
    const int side = m_ribbon.ActiveCategory() == 1 ? 1 : 0;
    const int(*ids)[2] = nullptr;
    int panel = m_ribbon.PanelAt(ribbonPos);
    if (panel >= 0 && panel < kLevelChannels) {
        ids = &kSpecs[size_t(panel)].slider;
    } else {
        auto over = [&](const int(&sliders)[2]) {
            CXBmpSlider* s = SliderOf(sliders, side);
            return s && s->isVisible() &&
                   QRect(s->mapTo(&m_ribbon, QPoint(0, 0)), s->size()).contains(ribbonPos);
        };
        if (over(cmd::kPitchSlider))
            ids = &cmd::kPitchSlider;
        else if (over(cmd::kGateSlider))
            ids = &cmd::kGateSlider;
    }
    if (!ids) return false;
    // Both sliders move first; each then fires its command, as two posted notifications would.
    for (int s : {0, 1})
        if (CXBmpSlider* slider = SliderOf(*ids, s))
            m_ribbon.SetSliderPos((*ids)[s], slider->getPos() + step);
    for (int s : {0, 1})
        m_ribbon.Fire((*ids)[s]);
    return true;
}

} // namespace fenno
