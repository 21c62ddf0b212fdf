/*
 * Shows and edits the automatic SUB decay switch and level in a small modeless window. The
 * constructor builds a three-row grid and wires the checkbox and the slider to send their
 * parameters as soon as they change. It also reloads from the store when the store is replaced
 * while the window is visible. RefreshFromStore reads both host values under signal blockers, so
 * loading them never sends them back to the device.
 */
#include "ui/tools/settings/auto_sub_dialog.h"

#include "protocol/commands.h"
#include "protocol/param_address.h"
#include "protocol/param_store.h"
#include "protocol/value_convert.h"
#include "ui/controls/control_id.h"
#include "ui/controls/image_slider.h"
#include "ui/controls/page_widgets.h"
#include "ui/page/page_context.h"
#include "ui/tools/settings/wheel_forward.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace fenno {
namespace {

// The level is a percent. These bounds set the slider range and also hold the level read from the
// store.
constexpr int kLevelMin = 0, kLevelMax = 100;

} // namespace

CAutoSubDlg::CAutoSubDlg(PageContext& context, QWidget* parent) : QDialog(parent), m_ctx(context) {
    setModal(false);
    PaintBackground(this);

    m_enable = new QCheckBox(this);
    SetControlId(m_enable, 1045);
    m_label = new QLabel(this);
    m_slider = MakeImageSlider(1000, kStandardSliderArt, kPageBackground, this);
    m_slider->setRange(kLevelMin, kLevelMax);
    m_slider->setMinimumWidth(220);
    m_text = new QLabel(this);
    SetControlId(m_text, 1127);
    // Wide enough for the widest text, 100%, plus a small margin, so the label keeps its width as
    // the level changes.
    m_text->setMinimumWidth(m_text->fontMetrics().horizontalAdvance(QStringLiteral("100%")) + 4);
    m_explanation = new QLabel(this);
    m_explanation->setWordWrap(true);

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_enable, 0, 0, 1, 3);
    layout->addWidget(m_label, 1, 0);
    layout->addWidget(m_slider, 1, 1);
    layout->addWidget(m_text, 1, 2);
    layout->addWidget(m_explanation, 2, 0, 1, 3);
    layout->setColumnStretch(1, 1);
    setMinimumWidth(420);

    // Toggled rather than clicked, so that assistive tools reach it too.
    connect(m_enable, &QCheckBox::toggled, this, &CAutoSubDlg::OnToggled);
    connect(m_slider, &CXBmpSlider::positionChanged, this, [this](int, int pos) { OnLevel(pos); });
    // Only a visible window reloads here. A hidden one keeps its old positions until
    // RefreshFromStore is called again.
    connect(&m_ctx.Events(), &DeviceSignals::storesReplaced, this, [this] {
        if (isVisible()) RefreshFromStore();
    });
    ApplyLanguage(m_ctx.Language());
    RefreshFromStore();
}

void CAutoSubDlg::RefreshFromStore() {
    const ParamStore& store = m_ctx.Store();
    // The switch goes through the same position conversion as the level, held to 0..1. Any result
    // other than 0 counts as on.
    const bool on =
        SafeSliderPosition(store.Host(kAutoSubDecayOn.module, kAutoSubDecayOn.index), 1, 0, 1) != 0;
    const int level = SafeSliderPosition(
        store.Host(kAutoSubDecayLevel.module, kAutoSubDecayLevel.index), 1, kLevelMin, kLevelMax);
    {
        // Without the blocker, setChecked would emit toggled and OnToggled would send the value
        // just read back to the device.
        const QSignalBlocker quiet(m_enable);
        m_enable->setChecked(on);
    }
    {
        const QSignalBlocker quiet(m_slider);
        m_slider->setPos(level);
    }
    m_text->setText(QString::fromStdString(FormatPercent(level)));
    // The label, the text and the slider follow the switch, so the level is greyed out while the
    // feature is off.
    ShowEnabled(on);
}

void CAutoSubDlg::ShowEnabled(bool on) {
    m_label->setEnabled(on);
    m_text->setEnabled(on);
    m_slider->setSliderEnabled(on);
}

void CAutoSubDlg::OnToggled(bool on) {
    m_ctx.Cmd().SetParam(kAutoSubDecayOn.module, kAutoSubDecayOn.index, on ? 1 : 0);
    ShowEnabled(on);
}

// The raw slider position, 0..100, is sent as the level. The percent text then follows it.
void CAutoSubDlg::OnLevel(int position) {
    m_ctx.Cmd().SetParam(kAutoSubDecayLevel.module, kAutoSubDecayLevel.index, position);
    m_text->setText(QString::fromStdString(FormatPercent(position)));
}

void CAutoSubDlg::wheelEvent(QWheelEvent* event) {
    // A wheel turn goes to the focused slider when there is one; otherwise the dialog handles it
    // as usual.
    if (!ForwardWheelToFocusedSlider(this, event, m_forwardingWheel)) QDialog::wheelEvent(event);
}

void CAutoSubDlg::ApplyLanguage(int language) {
    setWindowTitle(PickText(language, "自动超低音量衰减", "Auto SUB vol decay"));
    m_enable->setText(PickText(language, "启用", "ON"));
    m_label->setText(PickText(language, "超低比例", "SUB Vol"));
    m_slider->setAccessibleName(m_label->text());
    m_text->setAccessibleName(m_label->text() + PickText(language, " 值", " value"));
    m_explanation->setText(
        PickText(language,
                 "当检测到话筒信号时，超低音量自动调节成所设置的超低比例，1秒之后，"
                 "超低音量逐渐恢复成正常比例",
                 "When detected mic level,the SUB vol is auto decay."));
    // Runs after the texts above are set, using this dialog's template id to pick its captions.
    m_ctx.ApplyCaptions(this, kTemplateId);
}

} // namespace fenno
