/*
 * Builds the band editor (band number, one checkable button per type PEQ..HighShelf in an
 * exclusive group, three slider-and-field groups) and the crossover family selector. Show writes a
 * band into every control with signals blocked; user action runs the other way, a slider writing
 * its field and then Apply reading all three fields, clamping them and emitting Applied. Type
 * reports are split between idToggled for a newly checked button and idClicked for the one already
 * checked, with idPressed recording which case a press is. The selector fills its combo once and
 * reports a chosen index as FamilyChosen.
 */
#include "ui/eq/band_editor.h"

#include "eq/eq_format.h"
#include "eq/eq_group.h"
#include "protocol/value_convert.h"
#include "ui/controls/control_id.h"
#include "ui/controls/image_slider.h"
#include "ui/controls/page_widgets.h"
#include "ui/eq/band_list.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

namespace fenno {
namespace {

using Caption = BilingualText;

constexpr Caption kEditorCaption{"类型", "EQ Type"};
constexpr Caption kFreqCaption{"频率", "F"};
constexpr Caption kGainCaption{"增益", "Gain"};
constexpr Caption kQCaption{"Q值", "Q"};
constexpr Caption kBandNumberName{"频段", "Band"};
constexpr Caption kSelectorCaption{"类型", "Type"};

// The page draws its controls on this colour; the sliders clear with it.

// The caption walk of the host page looks through these frames to their captioned children.
constexpr char kCaptionPassThrough[] = "captionPassThrough";

constexpr int kSliderTrack = 448;
constexpr int kSliderThumb = 449;
constexpr int kSliderThumbFocused = 447;
constexpr int kSliderThumbDisabled = 450;

// PEQ bands get their own Q range; every other kind, OFF included, uses the other one.
const SliderRange& QRangeFor(int kind) {
    return kind == kFilterPeq ? kQSliderPeq : kQSliderOther;
}

// Apply and the disabled-gain guard read every field through this one helper.
double Parse(const QLineEdit* field) {
    return ParseLeadingNumber(field->text().toStdString());
}

QString FromStd(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

CBandEditor::CBandEditor(QWidget* parent) : QGroupBox(parent) {
    SetControlId(this, kGroupId);
    setProperty(kCaptionPassThrough, true);

    m_bandNumber = new QLabel(this);
    SetControlId(m_bandNumber, kBandNumberId);
    QFont numberFont(QStringLiteral("Arial"));
    numberFont.setPixelSize(24);
    numberFont.setBold(true);
    m_bandNumber->setFont(numberFont);
    m_bandNumber->setFixedHeight(24);
    m_bandNumber->setMinimumWidth(32);
    m_bandNumber->setAlignment(Qt::AlignCenter);

    auto* top = new QHBoxLayout;
    top->addWidget(m_bandNumber);
    m_typeGroup = new QButtonGroup(this);
    m_typeGroup->setExclusive(true);
    // Group ids are the filter kinds themselves, so idPressed, idToggled and idClicked hand over a
    // kind directly; control ids follow kFirstTypeButtonId in the same order.
    for (int kind = kFilterPeq; kind <= kFilterHighShelf; ++kind) {
        auto* button = new QPushButton(this);
        SetControlId(button, kFirstTypeButtonId + kind - kFilterPeq);
        button->setCheckable(true);
        m_typeGroup->addButton(button, kind);
        m_typeButtons[static_cast<size_t>(kind - kFilterPeq)] = button;
        top->addWidget(button);
    }
    // A press arrives before the release changes the check state, so this records whether the
    // pressed button was already the shown type; OnTypeClicked reads and clears it.
    connect(m_typeGroup, &QButtonGroup::idPressed, this,
            [this](int kind) { m_pressedWasChecked = TypeButton(kind)->isChecked(); });
    connect(m_typeGroup, &QButtonGroup::idToggled, this, &CBandEditor::OnTypeToggled);
    connect(m_typeGroup, &QButtonGroup::idClicked, this, &CBandEditor::OnTypeClicked);

    // The slider and field pointers are set through references, so each member is valid as soon as
    // its call returns; Enter in any field applies all three values.
    const auto makeGroup = [this](int id, CXBmpSlider*& slider, int sliderId, QLineEdit*& field,
                                  int fieldId) {
        auto* group = new QGroupBox(this);
        SetControlId(group, id);
        slider = MakeSlider(sliderId, group);
        field = new QLineEdit(group);
        SetControlId(field, fieldId);
        field->setAlignment(Qt::AlignCenter);
        connect(field, &QLineEdit::returnPressed, this, &CBandEditor::Apply);
        auto* box = new QVBoxLayout(group);
        box->addWidget(slider, 1, Qt::AlignHCenter);
        box->addWidget(field);
        return group;
    };
    m_freqGroup = makeGroup(kFreqGroupId, m_freqSlider, kFreqSliderId, m_freqField, kFreqFieldId);
    m_gainGroup = makeGroup(kGainGroupId, m_gainSlider, kGainSliderId, m_gainField, kGainFieldId);
    m_qGroup = makeGroup(kQGroupId, m_qSlider, kQSliderId, m_qField, kQFieldId);
    // The Q slider starts on the PEQ range; Show switches it to the range of the kind shown.
    m_gainSlider->setRange(kGainSlider.min, kGainSlider.max);
    m_freqSlider->setRange(kFreqSlider.min, kFreqSlider.max);
    m_qSlider->setRange(kQSliderPeq.min, kQSliderPeq.max);

    auto* groups = new QHBoxLayout;
    groups->addWidget(m_freqGroup);
    groups->addWidget(m_gainGroup);
    groups->addWidget(m_qGroup);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(groups, 1);

    // Fills every control from a default band so no field starts empty, then puts m_bandIndex back
    // to -1 so Apply and the type handlers stay silent until the host shows a real band.
    EqBand initial;
    initial.index = 0;
    Show(0, initial);
    m_bandIndex = -1;
    // Starts in Chinese (0) until the host sets a language.
    ApplyLanguage(0);
}

CXBmpSlider* CBandEditor::MakeSlider(int id, QWidget* parent) {
    auto* slider = new CXBmpSlider(id, parent);
    slider->setOrientation(true);
    slider->setImages(kSliderTrack, kSliderThumb, kSliderThumbFocused, kSliderThumbDisabled);
    slider->setMargins(3, 2, 7, 7);
    slider->setBackgroundColour(kPageBackground);
    slider->setMinimumHeight(120);
    connect(slider, &CXBmpSlider::positionChanged, this, &CBandEditor::OnSliderMoved);
    return slider;
}

QPushButton* CBandEditor::TypeButton(int kind) const {
    // Kinds outside PEQ..HighShelf, OFF among them, give nullptr.
    return kind >= kFilterPeq && kind <= kFilterHighShelf
               ? m_typeButtons[static_cast<size_t>(kind - kFilterPeq)]
               : nullptr;
}

bool CBandEditor::GainEnabled() const {
    return KindCarriesGain(m_kind);
}

void CBandEditor::Show(int bandIndex, const EqBand& band) {
    Show(bandIndex, band, SimpleKind(band.kind));
}

// The blockers cover the whole function, so positions, ranges and checks set here report nothing
// back to the host.
void CBandEditor::Show(int bandIndex, const EqBand& band, int listKind) {
    m_bandIndex = bandIndex;
    // The shown type is reduced with SimpleKind, so a valid low-pass variant shows as the LP
    // button.
    m_kind = SimpleKind(listKind);
    const QSignalBlocker blockGroup(m_typeGroup);
    const QSignalBlocker blockGain(m_gainSlider), blockFreq(m_freqSlider), blockQ(m_qSlider);

    // Bands are shown 1-based: index 0 shows as 1.
    m_bandNumber->setText(QString::number(bandIndex + 1));

    // Fields show what the sliders can hold, so a value the device sent out of range (or not a
    // number at all) never reaches the screen as "nan".
    m_gainField->setText(FromStd(FormatGain(ClampToSlider(band.gain, kGainSlider))));
    m_gainSlider->setPos(GainToTenths(band.gain));
    m_freqField->setText(FromStd(FormatFrequency(ClampToSlider(band.frequency, kFreqSlider))));
    m_freqSlider->setPos(ToSlider(band.frequency, kFreqSlider));
    const SliderRange& qRange = QRangeFor(m_kind);
    // Range before position, so the position is taken against the range of the kind being shown.
    m_qSlider->setRange(qRange.min, qRange.max);
    m_qField->setText(FromStd(FormatQ(ClampToSlider(band.q, qRange))));
    // The second argument selects the PEQ conversion for a PEQ band.
    m_qSlider->setPos(QToHundredths(band.q, m_kind == kFilterPeq));

    // An exclusive group refuses to clear its checked button; OFF shows none.
    m_typeGroup->setExclusive(false);
    for (QPushButton* button : m_typeButtons) {
        // The button's own signals are blocked too, not only the group's.
        const QSignalBlocker blockButton(button);
        // TypeButton gives nullptr for OFF, so no button matches and all are left unchecked.
        button->setChecked(button == TypeButton(m_kind));
    }
    m_typeGroup->setExclusive(true);

    // Slider and field are disabled together for kinds that carry no gain.
    m_gainSlider->setSliderEnabled(GainEnabled());
    m_gainField->setEnabled(GainEnabled());
}

void CBandEditor::Apply() {
    // -1 until the host first calls Show, so nothing is reported for the constructor's placeholder
    // band.
    if (m_bandIndex < 0) return;
    // Values are clamped to the band limits, not to the sliders' ranges.
    const double gain = std::clamp(Parse(m_gainField), double(kBandGainMin), double(kBandGainMax));
    // A frequency below the minimum, an empty field included if it parses to 0, becomes
    // kBandFreqMin.
    const double freq = std::clamp(std::max(Parse(m_freqField), double(kBandFreqMin)),
                                   double(kBandFreqMin), double(kBandFreqMax));
    // Q may come out as 0, which the Applied signal carries as it is.
    const double q = std::clamp(Parse(m_qField), 0.0, double(kPeqQMax));
    emit Applied(gain, freq, q);
}

void CBandEditor::OnSliderMoved(int id, int pos) {
    if (id == kGainSliderId) {
        // A disabled slider still turns with the wheel; a band without gain keeps 0 dB shown.
        if (!GainEnabled()) {
            // The slider is put back to the value the field holds, so the wheel changes nothing.
            m_gainSlider->setPos(GainToTenths(Parse(m_gainField)));
            return;
        }
        m_gainField->setText(FromStd(FormatGain(TenthsToGain(pos))));
    } else if (id == kFreqSliderId) {
        m_freqField->setText(FromStd(FormatHz(pos)));
    } else if (id == kQSliderId) {
        m_qField->setText(FromStd(FormatQ(HundredthsToQ(pos))));
    }
    // Every slider move emits all three values, so a frequency move also resends gain and Q as the
    // fields show them.
    Apply();
}

void CBandEditor::OnTypeToggled(int kind, bool checked) {
    // The button losing its check reports nothing, and Show's blocked checks never reach here, so
    // one report per user choice.
    if (!checked || m_bandIndex < 0) return;
    emit TypeChosen(kind);
}

void CBandEditor::OnTypeClicked(int kind) {
    // A click on an unchecked button has been reported by its toggle; pressing the type already
    // shown toggles nothing but still sets the type again (a crossover band gets its default
    // sections back), so it is reported here.
    if (!m_pressedWasChecked || m_bandIndex < 0) return;
    // Cleared so a later click on a button that was not checked is not reported twice.
    m_pressedWasChecked = false;
    emit TypeChosen(kind);
}

void CBandEditor::ApplyLanguage(int language) {
    // Any value but 1 is stored as 0, Chinese.
    m_language = language == 1 ? 1 : 0;
    setTitle(kEditorCaption.Text(m_language));
    for (int kind = kFilterPeq; kind <= kFilterHighShelf; ++kind)
        TypeButton(kind)->setText(QString::fromUtf8(KindListCaption(kind, m_language)));
    // Pairs each group with its caption, slider and field so the title and both accessible names
    // come from one text.
    const struct {
        QGroupBox* group;
        const Caption& caption;
        CXBmpSlider* slider;
        QLineEdit* field;
    } groups[] = {
        {m_freqGroup, kFreqCaption, m_freqSlider, m_freqField},
        {m_gainGroup, kGainCaption, m_gainSlider, m_gainField},
        {m_qGroup, kQCaption, m_qSlider, m_qField},
    };
    for (const auto& g : groups) {
        const QString text = g.caption.Text(m_language);
        g.group->setTitle(text);
        g.slider->setAccessibleName(text);
        g.field->setAccessibleName(text);
    }
    m_bandNumber->setAccessibleName(kBandNumberName.Text(m_language));
}

CCrossoverSelector::CCrossoverSelector(QWidget* parent) : QWidget(parent) {
    setProperty(kCaptionPassThrough, true);
    m_label = new QLabel(this);
    SetControlId(m_label, kLabelId);
    m_combo = new QComboBox(this);
    SetControlId(m_combo, kComboId);
    // The combo index equals the crossover code 0..10, which ShowFamily, Family and FamilyChosen
    // all rely on.
    for (int code = 0; code < kFamilyCount; ++code)
        m_combo->addItem(QString::fromUtf8(kCrossoverCaptions[static_cast<size_t>(code)]));
    m_label->setBuddy(m_combo);
    connect(m_combo, &QComboBox::currentIndexChanged, this, [this](int index) {
        // -1 comes only with no current item and is not reported.
        if (index >= 0) emit FamilyChosen(index);
    });
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label);
    layout->addWidget(m_combo, 1);
    ApplyLanguage(0);
}

void CCrossoverSelector::ShowFamily(int family) {
    const QSignalBlocker block(m_combo);
    // A family outside 0..10 shows code 0; the blocker keeps this from being reported as a user
    // choice.
    m_combo->setCurrentIndex(family >= 0 && family < kFamilyCount ? family : 0);
    // Showing a family also makes the selector visible.
    show();
}

int CCrossoverSelector::Family() const {
    return m_combo->currentIndex();
}

void CCrossoverSelector::ApplyLanguage(int language) {
    // Like the editor, anything but 1 picks the Chinese caption.
    const QString text = kSelectorCaption.Text(language == 1 ? 1 : 0);
    m_label->setText(text);
    m_combo->setAccessibleName(text);
}

} // namespace fenno
