/*
 * Builds and drives the editor for one of four effect units: six slider rows (caption, slider,
 * value label), a reverb or an echo reflection graph, and an EQ editor group. The constructor,
 * unit selection, store refresh and language change all go through ShowUnit. ShowUnit reads host
 * values from the store into the sliders, then refreshes the value labels, the graph, the texts
 * and the EQ block. Slider moves arrive in OnSlider, which sends commands through the context and
 * redraws the row's label and the graph from slider positions, without reading the store back.
 * Reverb units use and show only the first three rows.
 */
#include "ui/effects/echo_reverb_page.h"

#include "protocol/commands.h"
#include "protocol/param_store.h"
#include "protocol/value_convert.h"
#include "ui/controls/control_id.h"
#include "ui/controls/image_slider.h"
#include "ui/controls/page_widgets.h"
#include "ui/effects/effect_graph_panel.h"
#include "ui/eq/eq_editor_group.h"
#include "ui/eq/eq_panel.h"
#include "ui/page/page_context.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace fenno {
namespace {

// Indexed by row; ApplyTexts clamps rows 3..5 to the last entry, since a reverb unit has only
// three rows.
constexpr std::array<BilingualText, CDialogEfx::kReverbRows> kReverbCaptions{{
    {"混响电平", "Reverb Level"},
    {"混响预延时", "Reverb Predelay"},
    {"混响时长", "Reverb Time"},
}};
constexpr std::array<BilingualText, CDialogEfx::kRowCount> kEchoCaptions{{
    {"回声电平", "Echo Level"},
    {"回声预延时", "Echo Predelay"},
    {"回声时间", "Echo Time"},
    {"回声衰减比例", "Echo decay ratio"},
    {"右声道预延时", "R.CH Predelay"},
    {"右声道回声时间", "R.CH Delay"},
}};
// Indexed by unit number, so its order must follow kReverbA, kReverbB, kEchoA, kEchoB, as
// kTitleImages does.
constexpr std::array<BilingualText, kEffectUnitCount> kUnitNames{{
    {"混响 A", "Reverb A"},
    {"混响 B", "Reverb B"},
    {"回声 A", "Echo A"},
    {"回声 B", "Echo B"},
}};
constexpr BilingualText kMusicButton{"返回", "Back"};
constexpr BilingualText kEchoGraphName{"回声反射图", "Echo reflections"};
constexpr BilingualText kReverbGraphName{"混响反射图", "Reverb reflections"};

// Gap in pixels between the return button and the page's top and right edges; the top layout
// reserves the same amount.
constexpr int kButtonInset = 2;

// Slider ranges. The two right-channel sliders take the ranges of their operations, so what is
// shown is what is sent; the echo time has its own range while an echo unit is shown.
constexpr SliderRange kPercentRange{0, kEffectLevelMax, 1};
constexpr SliderRange kPredelayRange{0, kEffectPredelayMax, 1};
constexpr SliderRange kReverbTimeRange{0, kReverbTimeMax, 1};
constexpr SliderRange kEchoTimeRange{kEchoTimeMin, kEchoTimeMax, 1};
constexpr SliderRange kRightPredelayRange{0, kEchoRightPredelayMax, 1};
// Symmetric around zero (-50..50), so the right-channel delay slider can go below the left
// channel.
constexpr SliderRange kRightDelayRange{-kEchoRightDelayLimit, kEchoRightDelayLimit, 1};

// Level (row 0) and decay (row 3) fall to the 0..100 percent range; only the time row depends on
// the unit kind: 128..260 for echo, 0..100 for reverb.
SliderRange RowRange(int row, bool echo) {
    switch (row) {
    case CDialogEfx::kPredelay:
        return kPredelayRange;
    case CDialogEfx::kTime:
        return echo ? kEchoTimeRange : kReverbTimeRange;
    case CDialogEfx::kRightPredelay:
        return kRightPredelayRange;
    case CDialogEfx::kRightDelay:
        return kRightDelayRange;
    default:
        return kPercentRange;
    }
}

// Where a row's position lives in the store (the right-channel rows hold percentages).
ParamAddress RowAddress(int unit, int row) {
    // Echo units are 2 and 3, so unit - kEchoA gives echo number 0 or 1; reverb units 0 and 1 are
    // passed on unchanged below.
    if (IsEchoUnit(unit)) {
        const EchoAddresses a = EchoParams(unit - kEchoA);
        const std::array<ParamAddress, CDialogEfx::kRowCount> rows{
            a.level, a.predelay, a.time, a.decay, a.rightPredelayPercent, a.rightDelayPercent};
        return rows[size_t(row)];
    }
    // The reverb table holds only three rows, so callers must keep row below kReverbRows for
    // reverb units; ShowUnit and OnSlider both do.
    const ReverbAddresses a = ReverbParams(unit);
    const std::array<ParamAddress, CDialogEfx::kReverbRows> rows{a.level, a.predelay, a.time};
    return rows[size_t(row)];
}

} // namespace

// A unit outside 0..3 falls back to echo A, and any language but 1 becomes 0. No values are read
// until ShowUnit runs at the end.
CDialogEfx::CDialogEfx(PageContext& context, QWidget* parent, int unit)
    : CViewPage(parent), m_context(context),
      m_unit(unit >= 0 && unit < kEffectUnitCount ? unit : kEchoA),
      m_language(context.Language() == 1 ? 1 : 0) {
    PaintBackground(this);

    m_title = MakePageTitle(this, 1.5);
    SetControlId(m_title, kTitleId);
    m_title->setStyleSheet(QStringLiteral("color: rgb(40, 71, 135);"));

    m_musicButton = new QPushButton(this);
    SetControlId(m_musicButton, kMusicButtonId);
    connect(m_musicButton, &QPushButton::clicked, this, [this] { m_context.OpenPage(kMusicPage); });

    // The slider rows sit in a box the caption walker reaches through.
    auto* rows = new QWidget(this);
    rows->setProperty("captionPassThrough", true);
    auto* grid = new QGridLayout(rows);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(4);
    // All six rows are built even for a reverb unit; ShowUnit hides rows 3..5. The arrays and id
    // tables share the row index, so row k's caption, slider and label always match.
    for (int row = 0; row < kRowCount; ++row) {
        auto* caption = new QLabel(rows);
        SetControlId(caption, kCaptionIds[size_t(row)]);
        auto* slider =
            MakeImageSlider(kSliderIds[size_t(row)], kStandardSliderArt, kPageBackground, rows);
        // Provisional range only; ShowUnit sets every row's range again before it sets positions.
        const SliderRange r = RowRange(row, IsEchoUnit(m_unit));
        slider->setRange(r.min, r.max);
        slider->setMinimumWidth(160);
        auto* value = new QLabel(rows);
        SetControlId(value, kValueIds[size_t(row)]);
        value->setMinimumWidth(60);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The caption's shortcut moves keyboard focus to its slider.
        caption->setBuddy(slider);
        grid->addWidget(caption, row, 0);
        grid->addWidget(slider, row, 1);
        grid->addWidget(value, row, 2);
        m_captions[size_t(row)] = caption;
        m_sliders[size_t(row)] = slider;
        m_values[size_t(row)] = value;
        // The lambda captures row, so one handler serves all rows; the first signal argument is
        // ignored.
        connect(slider, &CXBmpSlider::positionChanged, this,
                [this, row](int, int pos) { OnSlider(row, pos); });
    }
    // Sliders take the spare width; the empty stretch row after the last row keeps the rows at the
    // top.
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(kRowCount, 1);

    m_reverbGraph = new CRevbGraphicPanel(this);
    SetControlId(m_reverbGraph, kReverbGraphId);
    m_echoGraph = new CEchoGraphicPanel(this);
    SetControlId(m_echoGraph, kEchoGraphId);

    // The EQ group uses default options; clipboard and file dialogs go through the context, so the
    // copied EQ block is shared with other pages that use the same context.
    m_eq = new CEqEditorGroup(m_context.Cmd(), m_context.Store(), EqEditorOptions{}, this);
    SetControlId(m_eq->Panel(), kEqFrameId);
    m_eq->SetClipboard([this] { return m_context.CopiedEqBlock(); },
                       [this](int block) { m_context.SetCopiedEqBlock(block); });
    m_eq->SetFileChooser(
        [this](bool save, const QString& title, const QString& filters, QString* selected) {
            return m_context.ChooseFile(save, title, filters, selected);
        });
    // Shown until a unit's block is loaded.
    m_eq->Panel()->SetPlaceholderBands();

    auto* top = new QHBoxLayout;
    top->addWidget(m_title);
    top->addStretch(1);
    // Room for the return button, which keeps to the top right corner.
    top->addSpacing(m_musicButton->sizeHint().width() + kButtonInset);

    auto* upper = new QHBoxLayout;
    upper->setSpacing(10);
    // Only one graph is visible at a time, so the rows and the shown graph split the width 2:3.
    upper->addWidget(rows, 2);
    upper->addWidget(m_reverbGraph, 3);
    upper->addWidget(m_echoGraph, 3);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(6, 4, 6, 6);
    page->setSpacing(6);
    page->addLayout(top);
    // The upper area and the EQ group split the height 2:3.
    page->addLayout(upper, 2);
    page->addWidget(m_eq, 3);

    // Must come last: ShowUnit touches every widget pointer set above.
    ShowUnit();
}

CDialogEfx::~CDialogEfx() = default;

// ---- unit, language and refresh ----

void CDialogEfx::SelectEffectUnit(int unit) {
    // An invalid unit leaves the page on its current unit, with nothing refreshed.
    if (unit < 0 || unit >= kEffectUnitCount) return;
    m_unit = unit;
    ShowUnit();
}

void CDialogEfx::RefreshFromStore() {
    ShowUnit();
}

void CDialogEfx::ApplyLanguage(int language) {
    // Any value but 1 maps to 0, which indexes the first (Chinese) text of each BilingualText.
    m_language = language == 1 ? 1 : 0;
    ShowUnit();
}

double CDialogEfx::Host(ParamAddress a) const {
    return m_context.Store().Host(a.module, a.index);
}

// Order: row visibility, ranges, positions and labels, graph, texts, then EQ block and bypass.
void CDialogEfx::ShowUnit() {
    const bool echo = IsEchoUnit(m_unit);
    for (int row = kReverbRows; row < kRowCount; ++row) {
        m_captions[size_t(row)]->setVisible(echo);
        m_sliders[size_t(row)]->setVisible(echo);
        m_values[size_t(row)]->setVisible(echo);
    }
    // Ranges before positions: a reverb time of 56 must not be clamped by the echo range.
    for (int row = 0; row < kRowCount; ++row) {
        const SliderRange r = RowRange(row, echo);
        m_sliders[size_t(row)]->setRange(r.min, r.max);
    }
    // On reverb units the hidden rows keep their old positions; they are neither read nor sent.
    const int rowsShown = echo ? kRowCount : kReverbRows;
    for (int row = 0; row < rowsShown; ++row) {
        m_sliders[size_t(row)]->setPos(
            ToSlider(Host(RowAddress(m_unit, row)), RowRange(row, echo)));
        UpdateValueText(row);
    }
    // Exactly one graph is shown: echo units show the echo graph, reverb units the reverb graph.
    m_echoGraph->setVisible(echo);
    m_reverbGraph->setVisible(!echo);
    UpdateGraph();

    ApplyTexts();
    // Switches the EQ editor to the unit's block, e.g. block 4 for reverb A and block 2 for echo
    // A.
    m_eq->SetBlock(EffectEqBlock(m_unit));
    m_eq->SetBypassShown(EqBypass());
}

void CDialogEfx::ApplyTexts() {
    const int lang = m_language;
    const bool echo = IsEchoUnit(m_unit);
    // The title image comes from kTitleImages[unit][lang], e.g. echo B in English gives 404.
    m_title->setText(kUnitNames[size_t(m_unit)].Text(lang));
    m_title->setProperty("imageId", kTitleImages[size_t(m_unit)][size_t(lang)]);
    m_title->setAccessibleName(m_title->text());
    for (int row = 0; row < kRowCount; ++row) {
        // On reverb units, rows 3..5 reuse the last reverb caption; they are hidden then, but
        // still get text.
        const BilingualText& c = echo ? kEchoCaptions[size_t(row)]
                                      : kReverbCaptions[size_t(std::min(row, kReverbRows - 1))];
        m_captions[size_t(row)]->setText(c.Text(lang));
    }
    m_musicButton->setText(kMusicButton.Text(lang));
    m_echoGraph->setAccessibleName(kEchoGraphName.Text(lang));
    m_reverbGraph->setAccessibleName(kReverbGraphName.Text(lang));

    // The language table has the last word on every caption it knows.
    m_context.ApplyCaptions(this, kEfxPage);

    // Runs after the caption table has been applied, so the accessible names follow the final
    // captions.
    for (int row = 0; row < kRowCount; ++row)
        m_sliders[size_t(row)]->setAccessibleName(m_captions[size_t(row)]->text());
    m_musicButton->setAccessibleName(m_musicButton->text());
    m_eq->ApplyLanguage(lang);
}

void CDialogEfx::UpdateValueText(int row) {
    // Reads the slider, not the store, so the label always matches the shown position, including
    // during a drag.
    const int pos = m_sliders[size_t(row)]->getPos();
    std::string text;
    switch (row) {
    case kPredelay:
        text = FormatWholeMs(pos);
        break;
    case kTime:
        // An echo time position is already in ms; a reverb position is converted, e.g. 50 gives 50
        // · 49.6 + 40 = 2520 ms.
        text = FormatWholeMs(IsEchoUnit(m_unit) ? double(pos) : ReverbTimeMs(pos));
        break;
    default:
        // Level, decay and both right-channel rows are shown as percentages.
        text = FormatPercent(pos);
        break;
    }
    m_values[size_t(row)]->setText(QString::fromStdString(text));
}

// The graphs take the slider positions, which are already inside their ranges.
void CDialogEfx::UpdateGraph() {
    auto pos = [this](int row) { return m_sliders[size_t(row)]->getPos(); };
    if (IsEchoUnit(m_unit)) {
        // Argument order follows EchoGraphValues: predelay, time, level, decay, right predelay,
        // right time. The panel clamps again and skips repainting when nothing changed.
        m_echoGraph->SetValues({pos(kPredelay), pos(kTime), pos(kLevel), pos(kDecay),
                                pos(kRightPredelay), pos(kRightDelay)});
    } else {
        m_reverbGraph->SetValues({pos(kPredelay), pos(kTime), pos(kLevel)});
    }
}

// ---- EQ commands from the main window ----

ParamAddress CDialogEfx::BypassAddress() const {
    return IsEchoUnit(m_unit) ? EchoParams(EchoNumber()).eqBypass : ReverbParams(m_unit).eqBypass;
}

bool CDialogEfx::EqBypass() const {
    // Any nonzero result counts as bypassed.
    return SafeSliderPosition(Host(BypassAddress()), 1, 0, 1) != 0;
}

void CDialogEfx::ToggleEqBypass() {
    const ParamAddress a = BypassAddress();
    // Sends the opposite of the stored state, then shows the state read back from the store rather
    // than the value just sent.
    m_context.Cmd().SetParam(a.module, a.index, EqBypass() ? 0 : 1);
    m_eq->SetBypassShown(EqBypass());
}

void CDialogEfx::ResetEq() {
    // After the reset command the editor reloads its block so it shows the values from the store.
    m_context.Cmd().ResetEqBlock(EffectEqBlock(m_unit));
    m_eq->Reload();
}

// ---- slider moves ----

int CDialogEfx::StoredRightPredelay() const {
    return ToSlider(Host(EchoParams(EchoNumber()).rightPredelayPercent), kRightPredelayRange);
}

int CDialogEfx::StoredRightDelay() const {
    return ToSlider(Host(EchoParams(EchoNumber()).rightDelayPercent), kRightDelayRange);
}

void CDialogEfx::OnSlider(int row, int pos) {
    Commands& cmd = m_context.Cmd();
    const bool echo = IsEchoUnit(m_unit);
    // Hidden rows cannot reach here on reverb units in normal use; the guard also keeps RowAddress
    // inside the three-row reverb table.
    if (!echo && row >= kReverbRows) return;
    const ParamAddress a = RowAddress(m_unit, row);
    switch (row) {
    case kLevel:
        // Level goes as an int; predelay and echo time go as float.
        cmd.SetParam(a.module, a.index, pos);
        break;
    case kPredelay:
        cmd.SetParam(a.module, a.index, float(pos));
        break;
    case kTime:
        // A new echo time changes the right channel's actual delays, so the stored right-channel
        // percentages are sent again with it.
        if (echo) {
            cmd.SetParam(a.module, a.index, float(pos));
            // The right channel's delays are fractions of the echo time: send them again.
            cmd.SetEchoRightPredelay(EchoNumber(), StoredRightPredelay());
            cmd.SetEchoRightDelay(EchoNumber(), StoredRightDelay());
        } else {
            const ReverbAddresses r = ReverbParams(m_unit);
            // The reverb time position is written to both time addresses with the same value.
            cmd.SetParam(r.time.module, r.time.index, pos);
            cmd.SetParam(r.time2.module, r.time2.index, pos);
        }
        break;
    case kDecay: {
        const EchoAddresses e = EchoParams(EchoNumber());
        // Decay, like reverb time, is written to two addresses with the same position.
        cmd.SetParam(e.decay.module, e.decay.index, pos);
        cmd.SetParam(e.decay2.module, e.decay2.index, pos);
        break;
    }
    case kRightPredelay:
        // The right-channel rows go through their own setters with the slider position, not
        // through SetParam on the stored percentage address.
        cmd.SetEchoRightPredelay(EchoNumber(), pos);
        break;
    case kRightDelay:
        cmd.SetEchoRightDelay(EchoNumber(), pos);
        break;
    default:
        break;
    }
    // The label and graph update from slider positions, so they follow the drag even before the
    // store changes.
    UpdateValueText(row);
    UpdateGraph();
}

// ---- layout and input ----

void CDialogEfx::resizeEvent(QResizeEvent* event) {
    // The button sits outside the layouts, so it is placed here, e.g. width 800 and hint width 60
    // give x = 800 - 2 - 60 = 738; raise keeps it above the laid-out widgets.
    CViewPage::resizeEvent(event);
    const QSize s = m_musicButton->sizeHint();
    m_musicButton->setGeometry(width() - kButtonInset - s.width(), kButtonInset, s.width(),
                               s.height());
    m_musicButton->raise();
}

// Wheel turns anywhere over the page move the focused graph or slider by its own steps.
void CDialogEfx::wheelEvent(QWheelEvent* event) {
    QWidget* focus = QApplication::focusWidget();
    // Only a focused slider or EQ panel receives the wheel; with any other focus, ForwardWheel
    // gets null, and whenever it returns false the base class handles the event.
    if (!(qobject_cast<CXBmpSlider*>(focus) || qobject_cast<CEqPanel*>(focus))) focus = nullptr;
    if (!ForwardWheel(this, focus, event, m_forwardingWheel)) CViewPage::wheelEvent(event);
}

} // namespace fenno
