/*
 * A dialog for four device features: max bass, automatic sub decay, automatic music input level
 * and the microphone exciter. RefreshFromStore loads every slider and check box from the
 * ParamStore. As the user moves a control, it sends its own command through the context and
 * updates its value text and the two exciter graphs locally. The store is reloaded at construction
 * and whenever the stores are replaced while the dialog is visible. Captions come from bilingual
 * tables and then the language table, and wheel turns over any slider are routed to the focused
 * slider.
 */
#include "ui/tools/features/features_window.h"

#include "eq/filter_kind.h"
#include "protocol/channel_logic.h"
#include "protocol/commands.h"
#include "protocol/param_address.h"
#include "protocol/param_store.h"
#include "protocol/value_convert.h"
#include "ui/controls/control_id.h"
#include "ui/controls/image_slider.h"
#include "ui/controls/page_widgets.h"
#include "ui/eq/exciter_eq_panel.h"
#include "ui/page/page_context.h"
#include "ui/tools/features/exciter_panel.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

namespace fenno {
namespace {

// Row order matters: the index is both the exciter parameter index in kExciterModule and the
// slider row. Band b's frequency is at row 2b and its gain at 2b+1.
constexpr std::array<BilingualText, CloudnessDlg::kExciterRows> kExciterCaptions{{
    {"低频", "LowF"},
    {"增益", "Gain"},
    {"中频", "MidF"},
    {"增益", "Gain"},
    {"高频", "HighF"},
    {"增益", "Gain"},
    {"谐波增益", "Gain"},
    {"谐波次数比", "Harmony"},
    {"谐波混合比", "Mix"},
    {"谐波总音量", "Level"},
}};
// The four level rows, threshold to release, must stay consecutive and in this order, because
// RefreshFromStore writes the compressor positions to kThreshold + i.
constexpr std::array<BilingualText, CloudnessDlg::kFeatureRows> kFeatureCaptions{{
    {"音乐低频频率", "LPF Frequency"},
    {"音乐低频延时", "LPF Delay"},
    {"音乐低频增益", "LPF Gain"},
    {"超低比例", "SUB Vol"},
    {"输入电平限制", "Valid Level"},
    {"比率", "Ratio"},
    {"启动时间", "Attack time"},
    {"释放时间", "Release time"},
}};
constexpr std::array<BilingualText, CloudnessDlg::kGroupCount> kGroupTitles{{
    {"音乐超级低音", "Music Max Bass"},
    {"自动超低", "Auto SUB vol decay"},
    {"音乐输入电平自动控制", "Auto Music Input Level"},
    {"话筒激励", "Mic Exciter"},
}};
constexpr BilingualText kTitle{"特色功能", "Features"};
constexpr BilingualText kEqOn{"均衡启用", "EQ ON"};
constexpr BilingualText kExciterOn{"激励启用", "Exciter ON "};
constexpr BilingualText kSwitchOn{"启用", "ON"};
constexpr BilingualText kExplanation{
    "当检测到话筒信号时，超低音量自动调节成所设置的超低比例，1秒之后，"
    "超低音量逐渐恢复成正常比例",
    "When detected mic level,the SUB vol is auto decay."};
constexpr BilingualText kExciterEqName{"激励均衡曲线", "Exciter EQ graph"};

// Exciter rows map one-to-one onto this module's parameter indexes, for loading and for sending.
constexpr int kExciterModule = 14;
// The EQ block and band that the max-bass frequency is read from and sent to as a low-pass with Q
// kMaxBassQ.
constexpr int kMaxBassBlock = 6;
constexpr int kMaxBassBand = 10;
constexpr float kMaxBassQ = 0.707f;

constexpr SliderRange kPercent{0, 100, 1};
constexpr SliderRange kExciterGain{0, 12, 1};
// Indexed by exciter row, like kExciterCaptions; the three band gains span 0..12 and are shown in
// dB.
constexpr std::array<SliderRange, CloudnessDlg::kExciterRows> kExciterRanges{{
    {70, 450, 1},
    kExciterGain,
    {800, 5000, 1},
    kExciterGain,
    {3200, 18000, 1},
    kExciterGain,
    kPercent,
    kPercent,
    kPercent,
    kPercent,
}};
// Same row order as kFeatureCaptions and the feature row constants.
constexpr std::array<SliderRange, CloudnessDlg::kFeatureRows> kFeatureRanges{{
    {20, 300, 1},
    {0, 20, 1},
    {0, 300, 1},
    kPercent,
    kThresholdSlider,
    kRatioSlider,
    kAttackSlider,
    kReleaseSlider,
}};

// The three exciter bands: kind and Q fixed, frequency and gain from the sliders.
constexpr std::array<int, CExciterEQPanel::kBands> kBandKinds{kFilterLowShelf, kFilterPeq,
                                                              kFilterHighShelf};
// Q of the low shelf, the peaking band and the high shelf, in band order.
constexpr std::array<float, CExciterEQPanel::kBands> kBandQ{0.707f, 1.41f, 0.707f};

bool IsFrequencyRow(int row) {
    return row == CloudnessDlg::kLowFreq || row == CloudnessDlg::kMidFreq ||
           row == CloudnessDlg::kHighFreq;
}
// Relies on the six band rows coming first, so rows 0..kHighGain are frequency/gain pairs.
bool IsBandRow(int row) {
    return row <= CloudnessDlg::kHighGain;
}

CompressorSlider LevelSlider(int row) {
    // Only reached for the four level rows; any row other than threshold, ratio or attack is taken
    // as release.
    switch (row) {
    case CloudnessDlg::kThreshold:
        return CompressorSlider::Threshold;
    case CloudnessDlg::kRatio:
        return CompressorSlider::Ratio;
    case CloudnessDlg::kAttack:
        return CompressorSlider::Attack;
    default:
        return CompressorSlider::Release;
    }
}

// A byte switch as stored: anything but a finite value that rounds to 0 or 1 reads as its
// nearest end, NaN as off.
int SwitchState(double host) {
    return SafeSliderPosition(host, 1, 0, 1);
}

} // namespace

CloudnessDlg::CloudnessDlg(PageContext& context, QWidget* parent)
    : QDialog(parent), m_context(context), m_language(context.Language() == 1 ? 1 : 0) {
    // The dialog deletes itself when closed.
    setAttribute(Qt::WA_DeleteOnClose);
    PaintBackground(this);

    // All groups are built before any text or value is applied, because ApplyTexts and
    // RefreshFromStore dereference their widgets.
    m_groups[kMaxBassGroup] = BuildMaxBass();
    m_groups[kAutoSubGroup] = BuildAutoSub();
    m_groups[kAutoLevelGroup] = BuildAutoLevel();
    m_groups[kExciterGroup] = BuildExciter();

    auto* upper = new QHBoxLayout;
    upper->setSpacing(8);
    upper->addWidget(m_groups[kMaxBassGroup], 1);
    upper->addWidget(m_groups[kAutoSubGroup], 1);
    upper->addWidget(m_groups[kAutoLevelGroup], 1);
    auto* window = new QVBoxLayout(this);
    window->setContentsMargins(8, 6, 8, 8);
    window->setSpacing(6);
    window->addLayout(upper);
    window->addWidget(m_groups[kExciterGroup], 1);
    resize(1000, 600);

    // Feature rows are connected here and exciter rows in BuildExciter; the hidden ratio row is
    // connected too.
    for (int row = 0; row < kFeatureRows; ++row)
        connect(m_sliders[size_t(row)], &CXBmpSlider::positionChanged, this,
                [this, row](int, int pos) { OnFeatureSlider(row, pos); });
    // With the filter in place, a wheel turn over any slider reaches eventFilter, which redirects
    // it to the focused slider.
    for (CXBmpSlider* s : findChildren<CXBmpSlider*>())
        s->installEventFilter(this);
    connect(&m_context.Events(), &DeviceSignals::storesReplaced, this, [this] {
        // While the dialog is hidden it does not reload on replaced stores.
        if (isVisible()) RefreshFromStore();
    });
    // Texts come first, then values: RefreshFromStore names the exciter EQ panel in the current
    // language.
    ApplyLanguage(m_language);
    RefreshFromStore();
}

CloudnessDlg::~CloudnessDlg() = default;

// ---- building ----

CXBmpSlider* CloudnessDlg::AddRow(QGroupBox* box, QGridLayout* grid, int row, int sliderId,
                                  int captionId, int valueId, QLabel*& caption, QLabel*& value) {
    // Grid columns are caption, slider and value. The caption and value are handed back through
    // the reference arguments, and the slider is returned.
    caption = new QLabel(box);
    SetControlId(caption, captionId);
    // The group box shades its inside: let it show under the track.
    auto* slider = MakeImageSlider(sliderId, kStandardSliderArt, Qt::transparent, box);
    slider->setMinimumWidth(120);
    value = new QLabel(box);
    SetControlId(value, valueId);
    value->setMinimumWidth(56);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The buddy lets the caption's shortcut move focus to the slider.
    caption->setBuddy(slider);
    grid->addWidget(caption, row, 0);
    grid->addWidget(slider, row, 1);
    grid->addWidget(value, row, 2);
    return slider;
}

static QGridLayout* NewGrid(QGroupBox* box) {
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setVerticalSpacing(2);
    // Only the slider column takes spare width.
    grid->setColumnStretch(1, 1);
    return grid;
}

QGroupBox* CloudnessDlg::BuildMaxBass() {
    QGroupBox* box = MakeCaptionGroup(this);
    QGridLayout* grid = NewGrid(box);
    for (int row : {kBassFreq, kBassDelay, kBassGain}) {
        m_sliders[size_t(row)] =
            AddRow(box, grid, row, kFeatureSliderIds[size_t(row)], kFeatureCaptionIds[size_t(row)],
                   kFeatureValueIds[size_t(row)], m_captions[size_t(row)], m_values[size_t(row)]);
    }
    // The row constants 0..2 double as grid rows, and the empty row below takes the spare height
    // so the sliders stay at the top.
    grid->setRowStretch(3, 1);
    return box;
}

QGroupBox* CloudnessDlg::BuildAutoSub() {
    QGroupBox* box = MakeCaptionGroup(this);
    QGridLayout* grid = NewGrid(box);
    m_subOn = new QCheckBox(box);
    SetControlId(m_subOn, kSubOnId);
    // The switch spans all three columns above the slider.
    grid->addWidget(m_subOn, 0, 0, 1, 3);
    m_sliders[kSubLevel] =
        AddRow(box, grid, 1, kFeatureSliderIds[kSubLevel], kFeatureCaptionIds[kSubLevel],
               kFeatureValueIds[kSubLevel], m_captions[kSubLevel], m_values[kSubLevel]);
    m_explanation = new QLabel(box);
    SetControlId(m_explanation, kExplanationId);
    m_explanation->setWordWrap(true);
    m_explanation->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(m_explanation, 2, 0, 1, 3);
    // The explanation row takes the spare height, letting wrapped text grow downward.
    grid->setRowStretch(2, 1);
    connect(m_subOn, &QCheckBox::toggled, this, &CloudnessDlg::OnSubOn);
    return box;
}

QGroupBox* CloudnessDlg::BuildAutoLevel() {
    QGroupBox* box = MakeCaptionGroup(this);
    QGridLayout* grid = NewGrid(box);
    m_autoLevel = new QCheckBox(box);
    SetControlId(m_autoLevel, kAutoLevelId);
    grid->addWidget(m_autoLevel, 0, 0, 1, 3);
    int gridRow = 1;
    for (int row : {kThreshold, kRatio, kAttack, kRelease}) {
        m_sliders[size_t(row)] = AddRow(
            box, grid, gridRow++, kFeatureSliderIds[size_t(row)], kFeatureCaptionIds[size_t(row)],
            kFeatureValueIds[size_t(row)], m_captions[size_t(row)], m_values[size_t(row)]);
    }
    // gridRow is 5 here, one past the last slider row.
    grid->setRowStretch(gridRow, 1);
    // The ratio stays as the device keeps it; it has no control here.
    m_captions[kRatio]->hide();
    m_sliders[kRatio]->hide();
    m_values[kRatio]->hide();
    connect(m_autoLevel, &QCheckBox::toggled, this, &CloudnessDlg::OnAutoLevel);
    return box;
}

QGroupBox* CloudnessDlg::BuildExciter() {
    QGroupBox* box = MakeCaptionGroup(this);
    auto* rows = new QGridLayout;
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setVerticalSpacing(2);
    rows->setColumnStretch(1, 1);
    m_exciterOn = new QCheckBox(box);
    SetControlId(m_exciterOn, kExciterOnId);
    m_eqOn = new QCheckBox(box);
    SetControlId(m_eqOn, kEqOnId);
    auto* switches = new QHBoxLayout;
    switches->addWidget(m_eqOn);
    switches->addWidget(m_exciterOn);
    switches->addStretch(1);
    rows->addLayout(switches, 0, 0, 1, 3);
    // Slider rows start at grid row 1, below the two switches.
    for (int row = 0; row < kExciterRows; ++row) {
        m_exSliders[size_t(row)] = AddRow(
            box, rows, row + 1, kExciterSliderIds[size_t(row)], kExciterCaptionIds[size_t(row)],
            kExciterValueIds[size_t(row)], m_exCaptions[size_t(row)], m_exValues[size_t(row)]);
        if (row == kExciterLevel) continue; // loaded, never sent
        connect(m_exSliders[size_t(row)], &CXBmpSlider::positionChanged, this,
                [this, row](int, int pos) { OnExciterSlider(row, pos); });
    }
    rows->setRowStretch(kExciterRows + 1, 1);
    m_exCaptions[kExciterLevel]->hide();
    m_exSliders[kExciterLevel]->hide();
    m_exValues[kExciterLevel]->hide();

    m_exciterEq = new CExciterEQPanel(box);
    m_exciterEq->SetLocked(true);
    m_exciterEq->SetTitle(QString());
    // It only displays: nothing to reach with the keyboard.
    m_exciterEq->setFocusPolicy(Qt::NoFocus);
    m_exciterEq->setMinimumSize(300, 180);
    m_harmonics = new CExciterPanel(box);

    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->setSpacing(8);
    // The sliders, the EQ graph and the harmonics graph share the width 4:5:5.
    layout->addLayout(rows, 4);
    layout->addWidget(m_exciterEq, 5);
    layout->addWidget(m_harmonics, 5);

    connect(m_eqOn, &QCheckBox::toggled, this, &CloudnessDlg::OnEqOn);
    connect(m_exciterOn, &QCheckBox::toggled, this, &CloudnessDlg::OnExciterOn);
    return box;
}

// ---- language ----

void CloudnessDlg::ApplyLanguage(int language) {
    m_language = language == 1 ? 1 : 0;
    ApplyTexts();
}

void CloudnessDlg::ApplyTexts() {
    const int lang = m_language;
    setWindowTitle(kTitle.Text(lang));
    for (int g = 0; g < kGroupCount; ++g)
        m_groups[size_t(g)]->setTitle(kGroupTitles[size_t(g)].Text(lang));
    for (int row = 0; row < kExciterRows; ++row)
        m_exCaptions[size_t(row)]->setText(kExciterCaptions[size_t(row)].Text(lang));
    for (int row = 0; row < kFeatureRows; ++row)
        m_captions[size_t(row)]->setText(kFeatureCaptions[size_t(row)].Text(lang));
    m_eqOn->setText(kEqOn.Text(lang));
    m_exciterOn->setText(kExciterOn.Text(lang));
    m_subOn->setText(kSwitchOn.Text(lang));
    m_autoLevel->setText(kSwitchOn.Text(lang));
    m_explanation->setText(kExplanation.Text(lang));

    // The language table has the last word on every caption it knows.
    m_context.ApplyCaptions(this, kTemplateId);

    // Names for assistive tools follow the captions shown; the three band gains and the two
    // "ON" boxes would read alike, so they carry their row or group.
    for (int row = 0; row < kExciterRows; ++row) {
        QString name = m_exCaptions[size_t(row)]->text();
        if (row == kLowGain || row == kMidGain || row == kHighGain)
            name = m_exCaptions[size_t(row - 1)]->text() + QLatin1Char(' ') + name;
        else if (row == kHarmonicGain)
            name = m_groups[kExciterGroup]->title() + QLatin1Char(' ') + name;
        // trimmed() drops stray spaces, such as the one at the end of the English exciter switch
        // text.
        m_exSliders[size_t(row)]->setAccessibleName(name.trimmed());
    }
    for (int row = 0; row < kFeatureRows; ++row)
        m_sliders[size_t(row)]->setAccessibleName(m_captions[size_t(row)]->text().trimmed());
    m_eqOn->setAccessibleName(m_eqOn->text().trimmed());
    m_exciterOn->setAccessibleName(m_exciterOn->text().trimmed());
    m_subOn->setAccessibleName(m_groups[kAutoSubGroup]->title() + QLatin1Char(' ') +
                               m_subOn->text().trimmed());
    m_autoLevel->setAccessibleName(m_groups[kAutoLevelGroup]->title() + QLatin1Char(' ') +
                                   m_autoLevel->text().trimmed());
    // The panels get the language after the captions are set, and NameExciterEq then replaces the
    // EQ panel's own name.
    m_exciterEq->SetLanguage(lang);
    NameExciterEq();
    m_harmonics->SetLanguage(lang);
}

void CloudnessDlg::NameExciterEq() {
    // The panel names itself after its title, and this one has none.
    m_exciterEq->setAccessibleName(kExciterEqName.Text(m_language));
}

// ---- loading ----

void CloudnessDlg::SetRanges() {
    // Ranges are set before any position, so each row's position is placed against its own range.
    for (int row = 0; row < kExciterRows; ++row)
        m_exSliders[size_t(row)]->setRange(kExciterRanges[size_t(row)].min,
                                           kExciterRanges[size_t(row)].max);
    for (int row = 0; row < kFeatureRows; ++row)
        m_sliders[size_t(row)]->setRange(kFeatureRanges[size_t(row)].min,
                                         kFeatureRanges[size_t(row)].max);
}

void CloudnessDlg::RefreshFromStore() {
    const ParamStore& store = m_context.Store();
    SetRanges();
    for (int row = 0; row < kExciterRows; ++row) {
        // Host values are read by exciter row, the same index that OnExciterSlider sends.
        m_exSliders[size_t(row)]->setPos(
            ToSlider(store.Host(kExciterModule, row), kExciterRanges[size_t(row)]));
        UpdateExciterText(row);
    }
    const ExciterAddresses ex = ExciterParams();
    {
        // Blocking toggled keeps loading a switch from sending it back to the device. The
        // handlers' display side effects are therefore repeated below by hand.
        const QSignalBlocker eq(m_eqOn), on(m_exciterOn), sub(m_subOn), level(m_autoLevel);
        m_eqOn->setChecked(SwitchState(store.Host(ex.eqOn.module, ex.eqOn.index)) != 0);
        m_exciterOn->setChecked(SwitchState(store.Host(ex.exciterOn.module, ex.exciterOn.index)) !=
                                0);
        m_subOn->setChecked(
            SwitchState(store.Host(kAutoSubDecayOn.module, kAutoSubDecayOn.index)) != 0);
        // Ticked while the device's "off" row holds 0; a value that is no number is not 0.
        const double off = store.Host(kAutoMusicLevelOff.module, kAutoMusicLevelOff.index);
        // Without the finite test, a NaN would read as 0 through SwitchState and tick the box; −∞
        // is excluded by the same test.
        m_autoLevel->setChecked(std::isfinite(off) && SwitchState(off) == 0);
    }
    UpdateExciterEq();
    // The EQ graph shows bypass while its switch is off, as OnEqOn does.
    m_exciterEq->SetBypassShown(!m_eqOn->isChecked());
    m_harmonics->SetOn(m_exciterOn->isChecked());
    UpdateHarmonics();

    // The max-bass frequency lives in an EQ band record rather than in a plain parameter.
    const EqRecord bass = store.ReadEqBand(kMaxBassBlock, kMaxBassBand);
    m_sliders[kBassFreq]->setPos(ToSlider(bass.freqHz, kFeatureRanges[kBassFreq]));
    m_sliders[kBassDelay]->setPos(ToSlider(store.Host(kMaxBassDelay.module, kMaxBassDelay.index),
                                           kFeatureRanges[kBassDelay]));
    m_sliders[kBassGain]->setPos(
        ToSlider(store.Host(kMaxBassGain.module, kMaxBassGain.index), kFeatureRanges[kBassGain]));
    m_sliders[kSubLevel]->setPos(
        ToSlider(store.Host(kAutoSubDecayLevel.module, kAutoSubDecayLevel.index),
                 kFeatureRanges[kSubLevel]));
    // Four positions in the order threshold, ratio, attack, release, written to consecutive rows
    // from kThreshold.
    const std::array<int, 4> level = CompressorPositions(store.musicCompressor);
    for (int i = 0; i < 4; ++i)
        m_sliders[size_t(kThreshold + i)]->setPos(level[size_t(i)]);
    // Texts are refreshed after all positions are set, because they read the slider positions.
    for (int row = 0; row < kFeatureRows; ++row)
        UpdateFeatureText(row);
}

void CloudnessDlg::UpdateExciterText(int row) {
    const int pos = m_exSliders[size_t(row)]->getPos();
    QString text;
    // For example, a low gain of 6 shows "6dB", while the harmonic rows and the level fall through
    // to a percentage.
    if (IsFrequencyRow(row))
        text = QString::fromStdString(FormatHz(pos));
    else if (IsBandRow(row))
        text = QStringLiteral("%1dB").arg(pos);
    else
        text = QString::fromStdString(FormatPercent(pos));
    m_exValues[size_t(row)]->setText(text);
}

void CloudnessDlg::UpdateFeatureText(int row) {
    const int pos = m_sliders[size_t(row)]->getPos();
    std::string text;
    switch (row) {
    case kBassFreq:
        text = FormatHz(pos);
        break;
    case kBassDelay:
        text = std::to_string(pos) + "ms";
        break;
    case kThreshold:
        text = FormatWholeDb(pos);
        break;
    case kRatio:
        text = FormatRatioTenths(pos);
        break;
    case kAttack:
    case kRelease:
        text = FormatWholeMs(pos);
        break;
    // Bass gain and sub level are shown as percentages.
    default:
        text = FormatPercent(pos);
        break;
    }
    m_values[size_t(row)]->setText(QString::fromStdString(text));
}

void CloudnessDlg::UpdateExciterEq() {
    std::array<EqBand, CExciterEQPanel::kBands> bands{};
    for (int b = 0; b < CExciterEQPanel::kBands; ++b) {
        bands[size_t(b)].index = b;
        bands[size_t(b)].kind = kBandKinds[size_t(b)];
        bands[size_t(b)].q = kBandQ[size_t(b)];
        // Band 1, for example, takes MidF from row 2 and its gain from row 3.
        bands[size_t(b)].frequency = float(m_exSliders[size_t(2 * b)]->getPos());
        bands[size_t(b)].gain = float(m_exSliders[size_t(2 * b + 1)]->getPos());
    }
    m_exciterEq->SetBands(bands);
    // The panel is renamed after every band update, so the name given by NameExciterEq is the last
    // one set.
    NameExciterEq();
}

void CloudnessDlg::UpdateHarmonics() {
    // Only the three harmonic rows feed the graph; the level row does not.
    m_harmonics->SetValues({m_exSliders[kHarmonicGain]->getPos(), m_exSliders[kHarmony]->getPos(),
                            m_exSliders[kMix]->getPos()});
}

// ---- control handlers ----

void CloudnessDlg::OnExciterSlider(int row, int pos) {
    // The level row and any row above it are never sent, and negative rows are rejected too.
    if (row < 0 || row >= kExciterLevel) return;
    m_context.Cmd().SetParam(kExciterModule, row, pos);
    UpdateExciterText(row);
    if (IsBandRow(row)) {
        // Row / 2 gives the band: row 3 (mid gain) is band 1's gain, and row 4 (high frequency) is
        // band 2's frequency.
        const int band = row / 2;
        if (IsFrequencyRow(row))
            m_exciterEq->SetBandFrequency(band, float(pos));
        else
            m_exciterEq->SetBandGain(band, float(pos));
        NameExciterEq();
    } else {
        // Only kHarmonicGain..kMix reach here, and they redraw the harmonics graph.
        UpdateHarmonics();
    }
}

void CloudnessDlg::OnFeatureSlider(int row, int pos) {
    Commands& cmd = m_context.Cmd();
    switch (row) {
    case kBassFreq:
        // Sent as a low-pass in the max-bass band, with the slider's frequency, the fixed Q
        // kMaxBassQ, and 0 for the other two values.
        cmd.SetEqBand(kMaxBassBlock, kMaxBassBand, kFilterLowPass, pos, 0.0f, kMaxBassQ, 0.0f);
        break;
    case kBassDelay:
        cmd.SetParam(kMaxBassDelay.module, kMaxBassDelay.index, double(float(pos)));
        break;
    case kBassGain:
        cmd.SetParam(kMaxBassGain.module, kMaxBassGain.index, pos);
        break;
    case kSubLevel:
        cmd.SetParam(kAutoSubDecayLevel.module, kAutoSubDecayLevel.index, pos);
        break;
    default: {
        // The compressor is sent whole: the store's current values, with only this row's value
        // replaced by pos.
        const CompressorValues v =
            CompressorForSend(m_context.Store().musicCompressor, LevelSlider(row), pos);
        cmd.SetMusicCompressor(v.threshold, v.ratio, v.attackMs, v.releaseMs);
        break;
    }
    }
    // The text follows the slider position, not the store.
    UpdateFeatureText(row);
}

void CloudnessDlg::OnEqOn(bool on) {
    const ParamAddress a = ExciterParams().eqOn;
    m_context.Cmd().SetParam(a.module, a.index, on ? 1 : 0);
    m_exciterEq->SetBypassShown(!on);
}

void CloudnessDlg::OnExciterOn(bool on) {
    const ParamAddress a = ExciterParams().exciterOn;
    m_context.Cmd().SetParam(a.module, a.index, on ? 1 : 0);
    // The OFF overlay follows the switch.
    m_harmonics->SetOn(on);
}

void CloudnessDlg::OnSubOn(bool on) {
    m_context.Cmd().SetParam(kAutoSubDecayOn.module, kAutoSubDecayOn.index, on ? 1 : 0);
}

void CloudnessDlg::OnAutoLevel(bool on) {
    // The device's row is an "off" switch.
    m_context.Cmd().SetParam(kAutoMusicLevelOff.module, kAutoMusicLevelOff.index, on ? 0 : 1);
}

// ---- wheel ----

bool CloudnessDlg::ForwardWheel(QWheelEvent* event, QWidget* receiver) {
    auto* focus = qobject_cast<CXBmpSlider*>(QApplication::focusWidget());
    // A turn over the focused slider itself is left to that slider's own handling.
    if (focus == receiver) return false;
    return fenno::ForwardWheel(this, focus, event, m_forwardingWheel);
}

void CloudnessDlg::wheelEvent(QWheelEvent* event) {
    // A turn that is not forwarded gets the dialog's default handling.
    if (!ForwardWheel(event, this)) QDialog::wheelEvent(event);
}

// A turn over another slider still goes to the one with the focus.
bool CloudnessDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel)
        return ForwardWheel(static_cast<QWheelEvent*>(event), qobject_cast<QWidget*>(watched));
    return QDialog::eventFilter(watched, event);
}

} // namespace fenno
