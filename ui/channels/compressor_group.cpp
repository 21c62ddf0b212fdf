/*
 * Builds a group box with the compressor switch and four sliders with captions and value labels,
 * for pages that embed it. A slider move first updates its value label, then emits sliderMoved; a
 * switch toggle is passed on as switchToggled. The owning page does all sending. ShowStore loads a
 * channel without a toggle signal. The static ValueText and ValuesFor are shared with the
 * compressor page, so both format and send alike. SetBuiltInTexts is meant to run before the
 * caption table, and NameSliders after it.
 */
#include "ui/channels/compressor_group.h"

#include "protocol/value_convert.h"
#include "ui/controls/control_id.h"
#include "ui/controls/image_slider.h"
#include "ui/controls/page_widgets.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace fenno {
namespace {

constexpr std::array<BilingualText, 4> kCaptions{{
    {"阀(阈)", "Threshold"},
    {"衰减比例", "Decay ratio"},
    {"启动时间", "Attack time"},
    {"释放时间", "Release time"},
}};
constexpr BilingualText kSwitchText{"压限启用", "Compressor Switch"};

constexpr std::array<CompressorSlider, 4> kOrder{CompressorSlider::Threshold,
                                                 CompressorSlider::Ratio, CompressorSlider::Attack,
                                                 CompressorSlider::Release};

} // namespace

CCompressorGroup::CCompressorGroup(int sliderMinWidth, Qt::Alignment switchAlignment,
                                   QWidget* parent)
    : QGroupBox(parent) {
    // Lets the caption walk look through the group to the controls inside, as if they were the
    // page's own.
    setProperty("captionPassThrough", true);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(2);
    m_switch = new QCheckBox(this);
    SetControlId(m_switch, kSwitchId);
    grid->addWidget(m_switch, 0, 0, 1, 3, switchAlignment);
    // Row 0 holds the switch, so slider i sits in row i + 1.
    for (size_t i = 0; i < 4; ++i) {
        m_captions[i] = MakeCaptionLabel(kCaptionIds[i], this);
        m_sliders[i] = MakeImageSlider(kSliderIds[i], kStandardSliderArt, kPageBackground, this);
        m_sliders[i]->setRange(kSliderRanges[i].min, kSliderRanges[i].max);
        m_sliders[i]->setMinimumWidth(sliderMinWidth);
        m_sliders[i]->setPos(kInitialPositions[i]);
        m_values[i] = MakeValueLabel(kValueIds[i], 52, this);
        const int row = int(i) + 1;
        grid->addWidget(m_captions[i], row, 0);
        grid->addWidget(m_sliders[i], row, 1);
        grid->addWidget(m_values[i], row, 2);
        // The label is set before the signal, so handlers see the new text already shown.
        connect(m_sliders[i], &CXBmpSlider::positionChanged, this, [this, i](int, int pos) {
            m_values[i]->setText(ValueText(int(i), pos));
            emit sliderMoved(int(i), pos);
        });
    }
    grid->setColumnStretch(1, 1);
    // toggled, not clicked: assistive tools toggle without a click.
    connect(m_switch, &QCheckBox::toggled, this, &CCompressorGroup::switchToggled);
}

void CCompressorGroup::SetBuiltInTexts(int language) {
    for (size_t i = 0; i < 4; ++i)
        m_captions[i]->setText(kCaptions[i].Text(language));
    m_switch->setText(kSwitchText.Text(language));
}

// Buddies and accessible names copy the caption text as it stands now, so this must run after any
// caption replacement.
void CCompressorGroup::NameSliders() {
    for (size_t i = 0; i < 4; ++i) {
        m_captions[i]->setBuddy(m_sliders[i]);
        m_sliders[i]->setAccessibleName(m_captions[i]->text());
    }
}

void CCompressorGroup::ShowStore(const ParamStore& store, int channel, bool switchOn) {
    {
        // Only the switch is blocked, which keeps a refresh from emitting switchToggled.
        const QSignalBlocker quiet(m_switch);
        m_switch->setChecked(switchOn);
    }
    const std::array<int, 4> positions = CompressorPositions(store, channel);
    for (size_t i = 0; i < 4; ++i) {
        m_sliders[i]->setPos(positions[i]);
        m_values[i]->setText(ValueText(int(i), m_sliders[i]->getPos()));
    }
}

// Index 0 is shown in dB and index 1 as a ratio in tenths; 2, 3 and any other index are shown in
// milliseconds.
QString CCompressorGroup::ValueText(int which, int pos) {
    switch (which) {
    case 0:
        return QString::fromStdString(FormatWholeDb(pos));
    case 1:
        return QString::fromStdString(FormatRatioTenths(pos));
    default:
        return QString::fromStdString(FormatWholeMs(pos));
    }
}

CompressorValues CCompressorGroup::ValuesFor(const ParamStore& store, int channel, int which,
                                             int pos) {
    // kOrder turns slider index 0..3 into Threshold, Ratio, Attack or Release for
    // CompressorForSend.
    return CompressorForSend(store, channel, kOrder[size_t(which)], pos);
}

} // namespace fenno
