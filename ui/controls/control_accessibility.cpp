/*
 * Gives the owner-drawn slider, image button and peak meter accessible interfaces through a Qt
 * accessibility factory. Qt calls the factory with each class name up an object's meta-object
 * chain, so an exact name match also covers subclasses. Each wrapper reports role, state, name,
 * value and actions from the control's own getters. Sliders and meters share ValueAccessible,
 * which adds the value interface. InstallControlAccessibility registers the factory on its first
 * call only.
 */
#include "ui/controls/control_accessibility.h"

#include "ui/controls/image_button.h"
#include "ui/controls/image_slider.h"
#include "ui/controls/peak_meter.h"

#include <QAccessibleWidget>
#include <QStringList>
#include <cmath>

namespace fenno {
namespace {

// "&Apply" names the button "Apply"; "&&" is a literal ampersand.
QString WithoutMnemonic(const QString& text) {
    QString out;
    out.reserve(text.size());
    // Each '&' is dropped and the character after it is kept as it is, so "Save && &Quit" gives
    // "Save & Quit". A lone '&' at the end is dropped.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            if (i + 1 == text.size()) break;
            ++i;
        }
        out += text[i];
    }
    return out;
}

// A widget that also answers for its value (sliders, meters).
class ValueAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
  public:
    using QAccessibleWidget::QAccessibleWidget;

    void* interface_cast(QAccessible::InterfaceType type) override {
        // Answering ValueInterface with this object is what makes sliders and meters report a
        // value; every other interface type falls back to the widget.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
};

class SliderAccessible : public ValueAccessible {
  public:
    explicit SliderAccessible(CXBmpSlider* slider) : ValueAccessible(slider, QAccessible::Slider) {}

    // The slider's own flag is what stops presses and keys; QWidget::isEnabled stays true.
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (!slider()->isSliderEnabled()) s.disabled = true;
        return s;
    }

    QString text(QAccessible::Text t) const override {
        // The Value text is the slider position as a whole number.
        if (t == QAccessible::Value) return QString::number(slider()->getPos());
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return slider()->getPos(); }
    // The requested value is converted with toInt, so a variant that is not numeric yields 0.
    void setCurrentValue(const QVariant& value) override { slider()->dragTo(value.toInt()); }
    QVariant maximumValue() const override { return slider()->maximum(); }
    QVariant minimumValue() const override { return slider()->minimum(); }
    QVariant minimumStepSize() const override { return 1; }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        // Increase and decrease are listed only while the slider's own flag allows input, so the
        // list matches the disabled state reported above.
        if (slider()->isSliderEnabled()) names << increaseAction() << decreaseAction();
        return names;
    }

    void doAction(const QString& name) override {
        if (name == increaseAction())
            slider()->stepBy(1);
        else if (name == decreaseAction())
            slider()->stepBy(-1);
        else
            QAccessibleWidget::doAction(name);
    }

  private:
    CXBmpSlider* slider() const { return static_cast<CXBmpSlider*>(widget()); }
};

class ButtonAccessible : public QAccessibleWidget {
  public:
    explicit ButtonAccessible(CGdipButton* button)
        : QAccessibleWidget(button, QAccessible::PushButton) {}

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // Pressed follows isDown. A checkable button reports its own checked state; otherwise a
        // button with an alternate image reports its selected flag as checked. A plain button is
        // not reported as checkable.
        s.pressed = button()->isDown();
        if (button()->isCheckable()) {
            s.checkable = true;
            s.checked = button()->isChecked();
        } else if (button()->hasAlternateImage()) {
            s.checkable = true;
            s.checked = button()->isSelected();
        }
        return s;
    }

    // Icon-only buttons (the power button) are known by their tooltip.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            // The name is the accessibleName if one is set, else the text without mnemonics, else
            // the tooltip.
            if (!button()->accessibleName().isEmpty()) return button()->accessibleName();
            const QString caption = WithoutMnemonic(button()->text());
            return caption.isEmpty() ? button()->tooltipText() : caption;
        }
        // The tooltip stands in as the description only when no description has been set.
        if (t == QAccessible::Description && button()->accessibleDescription().isEmpty())
            return button()->tooltipText();
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override {
        QStringList names;
        // Press comes first, and only while the button is enabled.
        if (button()->isEnabled()) names << pressAction();
        return names + QAccessibleWidget::actionNames();
    }

    // A click, not an animated one: the page hears clicked at once, as after a mouse click.
    void doAction(const QString& name) override {
        if (name == pressAction())
            button()->click();
        else
            QAccessibleWidget::doAction(name);
    }

  private:
    CGdipButton* button() const { return static_cast<CGdipButton*>(widget()); }
};

class MeterAccessible : public ValueAccessible {
  public:
    explicit MeterAccessible(CPeakMeterCtrl* meter)
        : ValueAccessible(meter, QAccessible::ProgressBar) {}

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // The meter is always reported as read-only, since its levels come from the device.
        s.readOnly = true;
        return s;
    }

    // Every channel's level, so a reader hears more than the loudest one.
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Value) return QAccessibleWidget::text(t);
        const PeakMeterModel& m = meter()->model();
        QStringList levels;
        for (int ch = 0; ch < m.channels(); ++ch)
            levels << QString::number(std::lround(m.channel(ch).level));
        return levels.join(QStringLiteral(", "));
    }

    // The single value is the loudest level, on a scale from 0 to the model's range.
    QVariant currentValue() const override { return meter()->loudestLevel(); }
    void setCurrentValue(const QVariant&) override {} // the device sets the levels
    QVariant maximumValue() const override { return meter()->model().range(); }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

  private:
    CPeakMeterCtrl* meter() const { return static_cast<CPeakMeterCtrl*>(widget()); }
};

QAccessibleInterface* Factory(const QString& className, QObject* object) {
    // Non-widget objects are refused before the name checks, because the static casts below rely
    // on the class name alone.
    if (object == nullptr || !object->isWidgetType()) return nullptr;
    if (className == QLatin1String(CXBmpSlider::staticMetaObject.className()))
        return new SliderAccessible(static_cast<CXBmpSlider*>(object));
    if (className == QLatin1String(CGdipButton::staticMetaObject.className()))
        return new ButtonAccessible(static_cast<CGdipButton*>(object));
    if (className == QLatin1String(CPeakMeterCtrl::staticMetaObject.className()))
        return new MeterAccessible(static_cast<CPeakMeterCtrl*>(object));
    return nullptr;
}

} // namespace

void InstallControlAccessibility() {
    // Controls are built on the GUI thread only.
    static bool installed = false;
    // The flag stops the same factory from being registered again each time another control is
    // built.
    if (installed) return;
    installed = true;
    QAccessible::installFactory(&Factory);
}

} // namespace fenno
