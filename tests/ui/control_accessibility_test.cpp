/*
 * Checks that the image slider, image button and peak meter give assistive tools a role, name,
 * value and actions. It also checks that those actions reach a page through the same signals as
 * the mouse and keys do. The fixture builds one active window with a line edit that holds the
 * focus, a slider named by a buddy label, a captioned two-image button, an image-only button with
 * a tooltip and a two-channel meter. Log records a control's signals in order, so a test can
 * capture what a key or click emits and require the accessible call to emit the same lines.
 */
#include "tests/ui/grab_util.h"
#include "ui/controls/image_button.h"
#include "ui/controls/image_slider.h"
#include "ui/controls/peak_meter.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <vector>

namespace fenno {
namespace {

// Returns the interface Qt's accessibility layer provides for the widget.
QAccessibleInterface* Iface(QWidget* w) {
    return QAccessible::queryAccessibleInterface(w);
}

// Everything a control tells its page, in the order it tells it.
class Log {
  public:
    // Each connection uses the control as its context, so it ends when the control is destroyed.
    // Each line carries the position the signal reports.
    void watch(CXBmpSlider* s) {
        QObject::connect(s, &CXBmpSlider::positionChanged, s,
                         [this](int, int pos) { add("changed", pos); });
        QObject::connect(s, &CXBmpSlider::focusGained, s,
                         [this](int, int pos) { add("focus", pos); });
        QObject::connect(s, &CXBmpSlider::released, s,
                         [this](int, int pos) { add("released", pos); });
    }
    // A click on a checkable button also logs its new state as "toggled 1" or "toggled 0".
    void watch(QAbstractButton* b) {
        QObject::connect(b, &QAbstractButton::pressed, b, [this] { add("pressed"); });
        QObject::connect(b, &QAbstractButton::released, b, [this] { add("released"); });
        QObject::connect(b, &QAbstractButton::toggled, b, [this](bool on) { add("toggled", on); });
        QObject::connect(b, &QAbstractButton::clicked, b, [this] { add("clicked"); });
    }
    // Hands back the lines so far and starts a new empty list, so each take covers only the steps
    // since the last one.
    std::vector<std::string> take() { return std::exchange(m_lines, {}); }

  private:
    // A negative value means there is nothing to print, so pressed, released and clicked log as
    // bare words.
    void add(const char* what, int value = -1) {
        m_lines.push_back(value < 0 ? what : std::string(what) + " " + std::to_string(value));
    }
    std::vector<std::string> m_lines;
};

class ControlAccessibility : public ::testing::Test {
  protected:
    void SetUp() override {
        page = std::make_unique<QWidget>();
        page->resize(400, 240);
        other = new QLineEdit(page.get());
        other->setGeometry(10, 200, 80, 22);
        caption = new QLabel(QStringLiteral("Mic Vol"), page.get());
        caption->setGeometry(10, 10, 60, 22);
        slider = new CXBmpSlider(1041, page.get());
        slider->setMargins(7, 7, 3, 2);
        slider->setImages(324, 320, 369, 325);
        slider->setRange(0, 100);
        slider->setGeometry(80, 10, 120, 22);
        // The buddy label is where the slider's accessible name comes from until an explicit name
        // is set.
        caption->setBuddy(slider);
        button = new CGdipButton(1069, page.get());
        button->setImages(414, 395);
        button->setText(QStringLiteral("CH 2"));
        button->setGeometry(10, 50, 80, 28);
        power = new CGdipButton(1101, page.get());
        power->setImages(491);
        power->setTooltipText(QStringLiteral("Power ON"));
        power->setGeometry(100, 50, 28, 28);
        meter = new CPeakMeterCtrl(1168, page.get());
        // With two channels the meter has two levels to read out.
        meter->setChannels(2);
        meter->setDecayPeriod(0);
        meter->setAccessibleName(QStringLiteral("Music level"));
        meter->setGeometry(10, 90, 40, 100);
        // The window must be active before focus changes take effect. The line edit then takes the
        // focus, so every control starts unfocused.
        page->show();
        page->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
        other->setFocus();
    }

    // Leaves the slider at pos without the focus, as before a user's action.
    void resetSlider(int pos) {
        // The focus moves away first, so a test can see whether setting a value takes it.
        other->setFocus();
        slider->setPos(pos);
    }

    std::unique_ptr<QWidget> page;
    QLineEdit* other = nullptr;
    QLabel* caption = nullptr;
    CXBmpSlider* slider = nullptr;
    CGdipButton* button = nullptr;
    CGdipButton* power = nullptr;
    CPeakMeterCtrl* meter = nullptr;
};

TEST_F(ControlAccessibility, RoleNameAndValueOfEachControl) {
    slider->setPos(40);
    const std::vector<int> levels{12, 30};
    // The meter reports the louder of 12 and 30 as its value, on a scale of 0 to 60.
    meter->setData(levels);
    struct Case {
        const char* what;
        QWidget* widget;
        QAccessible::Role role;
        QString name;
        bool hasValue;
        int value, min, max;
    };
    const std::vector<Case> cases = {
        {"slider named by its buddy label", slider, QAccessible::Slider, "Mic Vol", true, 40, 0,
         100},
        {"button named by its caption", button, QAccessible::PushButton, "CH 2", false, 0, 0, 0},
        {"image-only button named by its tooltip", power, QAccessible::PushButton, "Power ON",
         false, 0, 0, 0},
        {"meter reports the loudest channel", meter, QAccessible::ProgressBar, "Music level", true,
         30, 0, 60},
    };
    for (const auto& c : cases) {
        QAccessibleInterface* a = Iface(c.widget);
        ASSERT_NE(a, nullptr) << c.what;
        EXPECT_EQ(a->role(), c.role) << c.what;
        EXPECT_EQ(a->text(QAccessible::Name), c.name) << c.what;
        // Every control, the meter included, must accept focus.
        EXPECT_TRUE(a->state().focusable) << c.what;
        QAccessibleValueInterface* v = a->valueInterface();
        ASSERT_EQ(v != nullptr, c.hasValue) << c.what;
        if (!v) continue;
        EXPECT_EQ(v->currentValue().toInt(), c.value) << c.what;
        EXPECT_EQ(v->minimumValue().toInt(), c.min) << c.what;
        EXPECT_EQ(v->maximumValue().toInt(), c.max) << c.what;
    }
    EXPECT_EQ(Iface(meter)->text(QAccessible::Value), "12, 30") << "every channel is read out";
    EXPECT_TRUE(Iface(meter)->state().readOnly);
    // The meter is read-only, so this write must leave channel 1 at 30.
    Iface(meter)->valueInterface()->setCurrentValue(50);
    EXPECT_EQ(meter->model().channel(1).level, 30) << "a reader cannot set the level";
}

TEST_F(ControlAccessibility, SelectedButtonIsChecked) {
    QAccessibleInterface* a = Iface(button);
    // The button got two images in SetUp; the power button got one.
    EXPECT_TRUE(a->state().checkable) << "an alternate image makes it a two-state button";
    EXPECT_FALSE(a->state().checked);
    button->setSelected(true);
    EXPECT_TRUE(a->state().checked);
    EXPECT_FALSE(Iface(power)->state().checkable) << "no alternate image: a plain push button";
}

// The owner re-captions on a language switch; the names must follow without a rebuild.
TEST_F(ControlAccessibility, NamesFollowTheCaptions) {
    caption->setText(QStringLiteral("话筒音量"));
    EXPECT_EQ(Iface(slider)->text(QAccessible::Name), QStringLiteral("话筒音量"));
    slider->setAccessibleName(QStringLiteral("Gate"));
    EXPECT_EQ(Iface(slider)->text(QAccessible::Name), "Gate") << "an explicit name wins";

    button->setText(QStringLiteral("通道&2"));
    EXPECT_EQ(Iface(button)->text(QAccessible::Name), QStringLiteral("通道2"))
        << "the mnemonic marker is not read out";
    power->setTooltipText(QStringLiteral("Power OFF"));
    EXPECT_EQ(Iface(power)->text(QAccessible::Name), "Power OFF");
    meter->setAccessibleName(QStringLiteral("音乐电平"));
    EXPECT_EQ(Iface(meter)->text(QAccessible::Name), QStringLiteral("音乐电平"));
}

// A page must not be able to tell a value set by a screen reader from the user's drag.
// A value set by an assistive tool is reported as keys report a step: the change at the new
// position and the release; never the old position, which a page would send to the device again.
TEST_F(ControlAccessibility, SettingTheSliderValueNotifiesAsAKeyDoes) {
    Log log;
    log.watch(slider);
    struct Case {
        const char* what;
        int start;
        int set;
        int ends;
    } cases[] = {
        {"up the range", 20, 70, 70},    {"down the range", 80, 20, 20},
        {"where it stands", 50, 50, 50}, {"past the end", 10, 500, 100},
        {"below the start", 30, -7, 0},
    };
    for (const Case& c : cases) {
        resetSlider(c.start);
        log.take();
        Iface(slider)->valueInterface()->setCurrentValue(c.set);
        EXPECT_EQ(slider->getPos(), c.ends) << c.what;
        const std::vector<std::string> got = log.take();
        const std::string changed = "changed " + std::to_string(c.ends);
        const std::string released = "released " + std::to_string(c.ends);
        // Taking the focus may come first; nothing else may.
        std::vector<std::string> reports;
        for (const std::string& line : got)
            if (line.rfind("focus", 0) != 0) reports.push_back(line);
        EXPECT_EQ(reports, (std::vector<std::string>{changed, released})) << c.what;
        EXPECT_TRUE(slider->hasFocus()) << c.what;
    }
}

TEST_F(ControlAccessibility, SliderActionsStepAsKeysDo) {
    Log log;
    log.watch(slider);
    struct Case {
        const char* what;
        int start;
        QString action;
        Qt::Key key;
    };
    const std::vector<Case> cases = {
        {"increase", 50, QAccessibleActionInterface::increaseAction(), Qt::Key_Up},
        {"decrease", 50, QAccessibleActionInterface::decreaseAction(), Qt::Key_Down},
        {"increase at the maximum still reports", 100, QAccessibleActionInterface::increaseAction(),
         Qt::Key_Up},
    };
    // For each case the key's lines are recorded first, then the slider is put back and the action
    // must emit exactly the same lines, even at the maximum.
    for (const auto& c : cases) {
        slider->setPos(c.start);
        slider->setFocus();
        log.take();
        QTest::keyClick(slider, c.key);
        const std::vector<std::string> keyed = log.take();
        ASSERT_FALSE(keyed.empty()) << c.what;

        slider->setPos(c.start);
        Iface(slider)->actionInterface()->doAction(c.action);
        EXPECT_EQ(log.take(), keyed) << c.what;
    }
}

TEST_F(ControlAccessibility, DisabledSliderRefusesValuesAndActions) {
    Log log;
    log.watch(slider);
    slider->setPos(50);
    // The slider's own enable switch is used, and the accessible state must report it as disabled.
    slider->setSliderEnabled(false);
    QAccessibleInterface* a = Iface(slider);
    EXPECT_TRUE(a->state().disabled);
    EXPECT_FALSE(
        a->actionInterface()->actionNames().contains(QAccessibleActionInterface::increaseAction()));
    a->valueInterface()->setCurrentValue(80);
    a->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(slider->getPos(), 50) << "a drag or a key would be ignored too";
    EXPECT_TRUE(log.take().empty());
}

TEST_F(ControlAccessibility, PressActionClicksAsTheMouseDoes) {
    struct Case {
        const char* what;
        bool checkable;
    };
    for (const Case c : {Case{"push button", false}, Case{"toggle button", true}}) {
        button->setCheckable(c.checkable);
        button->setChecked(false);
        Log log;
        log.watch(button);
        // Clicks at the centre of the 80 × 28 button to record the mouse's sequence.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(40, 14));
        const std::vector<std::string> clicked = log.take();
        ASSERT_FALSE(clicked.empty()) << c.what;
        // Unchecked again, so the toggle case starts the action from the same state as the mouse
        // run.
        button->setChecked(false);
        log.take();

        QAccessibleActionInterface* act = Iface(button)->actionInterface();
        ASSERT_TRUE(act->actionNames().contains(QAccessibleActionInterface::pressAction()));
        act->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(log.take(), clicked) << c.what;
        // The Log made in this iteration goes out of scope at its end and the button's lambdas
        // point to it. Every connection on the button is therefore removed before the next
        // iteration.
        QObject::disconnect(button, nullptr, nullptr, nullptr);
    }

    // A disabled button lists no press action, and calling it anyway must emit nothing.
    button->setEnabled(false);
    Log log;
    log.watch(button);
    QAccessibleActionInterface* act = Iface(button)->actionInterface();
    EXPECT_FALSE(act->actionNames().contains(QAccessibleActionInterface::pressAction()));
    act->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(log.take().empty()) << "a disabled button does not click";
}

TEST_F(ControlAccessibility, TabReachesEveryControlAndShowsWhereTheFocusIs) {
    const QImage buttonBefore = test::Grab(button);
    const QImage meterBefore = test::Grab(meter);
    std::set<QWidget*> reached;
    // Eight Tab presses are more than the five focusable widgets, so the chain wraps and each
    // control should be reached at least once.
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached.insert(QApplication::focusWidget());
        if (QApplication::focusWidget() == button) {
            const QColor ring = page->palette().color(QPalette::Highlight);
            const QImage focused = test::Grab(button);
            EXPECT_NE(focused, buttonBefore);
            // The ring is drawn in the palette's Highlight colour on the left edge at mid-height
            // and at the bottom-right pixel of the 80 × 28 button.
            EXPECT_EQ(test::PixelAt(focused, QPoint(0, 14)), ring);
            EXPECT_EQ(test::PixelAt(focused, QPoint(79, 27)), ring);
        }
        if (QApplication::focusWidget() == meter) {
            const QImage focused = test::Grab(meter);
            EXPECT_NE(focused, meterBefore);
            // On the meter the ring must show on the top edge.
            EXPECT_EQ(test::PixelAt(focused, QPoint(20, 0)),
                      page->palette().color(QPalette::Highlight));
        }
    }
    for (QWidget* w : std::vector<QWidget*>{slider, button, power, meter})
        EXPECT_TRUE(reached.count(w)) << w->metaObject()->className() << " "
                                      << Iface(w)->text(QAccessible::Name).toStdString();
    // Moving the focus away must bring back exactly the unfocused image.
    other->setFocus();
    EXPECT_EQ(test::Grab(button), buttonBefore) << "the outline goes with the focus";
}

} // namespace
} // namespace fenno
