// What screen readers and UI automation get from the program's windows, and what the controls
// show when the device's memory holds nonsense.
#include "app/command_ids.h"
#include "app/lang/shell_texts.h"
#include "app/master_controls.h"
#include "protocol/bytes.h"
#include "tests/app/app_rig.h"
#include "ui/channels/output_page.h"
#include "ui/eq/auto_eq_dialog.h"
#include "ui/eq/eq_editor_group.h"
#include "ui/eq/eq_panel.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <bit>
#include <cmath>
#include <limits>

namespace fenno::test {
namespace {

// Checks what screen readers and UI automation get from the running application, built by AppRig
// in demo mode with its simulator, after the language is set in AppSettings before each rig.
// NamelessControls walks a window's widget tree through QAccessible, keeps shown, enabled controls
// that Interactive or tab focus make reachable, and reports any without a name, or sliders without
// a value, each located by Describe. Other tests drive controls through action interfaces and read
// the simulator's memory back, walk the application menu's accessible tree, and fill the parameter
// store with NaN, infinities and huge floats to check that sliders stay in range and labels show
// no overflowed integer.
bool Interactive(QAccessible::Role r) {
    switch (r) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::Slider:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::PageTab:
    case QAccessible::MenuItem:
    case QAccessible::ProgressBar:
    case QAccessible::Graphic:
        return true;
    default:
        return false;
    }
}

// Builds a locator for failure messages from the class name, object name, the controlId property
// when set, and the window title; a QSlider named gain with controlId 7 in a window titled Output
// reads: QSlider "gain" id 7 in Output.
QString Describe(QWidget* w) {
    QString id = w->property("controlId").isValid()
                     ? QStringLiteral(" id %1").arg(w->property("controlId").toInt())
                     : QString();
    return QStringLiteral("%1 \"%2\"%3 in %4")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), id,
             w->window()->windowTitle());
}

// Every control a person can reach (keyboard focus or an interactive role) that is shown must
// carry a name; sliders and meters also a value.
QStringList NamelessControls(QWidget* window) {
    QStringList missing;
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    // findChildren does not return the window itself, so it is added in front to be checked too.
    widgets.prepend(window);
    for (QWidget* w : widgets) {
        // isVisibleTo(window) counts a control as shown if it would be visible once the window is,
        // so tool windows and pages are checked even when not on screen themselves.
        if (!w->isVisibleTo(window) || !w->isEnabled()) continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        if (!a) continue;
        const bool reachable = (w->focusPolicy() & Qt::TabFocus) != 0 || Interactive(a->role());
        // Containers such as clients, windows, dialogs and tab lists only group other controls and
        // need no name of their own.
        if (!reachable || a->role() == QAccessible::Client || a->role() == QAccessible::Window ||
            a->role() == QAccessible::Dialog || a->role() == QAccessible::PageTabList)
            continue;
        if (a->text(QAccessible::Name).trimmed().isEmpty()) missing << Describe(w);
        // A slider without a value interface cannot tell its position to assistive tools, even
        // when it has a name.
        if (a->role() == QAccessible::Slider && !a->valueInterface())
            missing << Describe(w) + QStringLiteral(" (no value)");
    }
    return missing;
}

class AccessibilityTest : public AppTest {};

TEST_F(AccessibilityTest, EveryShownControlHasANameInBothLanguages) {
    for (int language : {0, 1}) {
        AppSettings().SetLanguage(language);
        RigOptions o;
        o.firstAttemptMs = 60000;
        AppRig rig(o);
        ASSERT_TRUE(rig.started);
        // QPointer turns null if a tool window is destroyed while categories switch; the loop
        // below skips those.
        std::vector<QPointer<QWidget>> windows{&rig.Frame()};
        for (int id : rig.app->Windows().Ids(WindowKind::Tool))
            if (QWidget* w = rig.app->OpenTool(id)) windows.emplace_back(w);
        // Each ribbon category is made active in turn, because controls of the inactive one are
        // hidden and would be skipped by the visibility check.
        for (int category : {0, 1}) {
            rig.Ribbon().SetActiveCategory(category);
            QApplication::processEvents();
            for (const QPointer<QWidget>& w : windows) {
                if (!w) continue;
                const QStringList missing = NamelessControls(w);
                EXPECT_TRUE(missing.isEmpty())
                    << "language " << language << ", category " << category << ":\n"
                    << missing.join('\n').toStdString();
            }
        }
        // Every page is opened and then checked as the view's current page.
        for (int page : rig.app->Windows().Ids(WindowKind::Page)) {
            rig.app->OpenPage(page);
            QApplication::processEvents();
            ASSERT_NE(rig.View().CurrentPage(), nullptr);
            const QStringList missing = NamelessControls(rig.View().CurrentPage());
            EXPECT_TRUE(missing.isEmpty()) << "language " << language << ", page " << page << ":\n"
                                           << missing.join('\n').toStdString();
        }
    }
}

TEST_F(AccessibilityTest, AutoEqDialogAndHeadroomAreNamedInTheLanguageShown) {
    QTemporaryDir dir;
    const QString room = dir.filePath(QStringLiteral("room.txt"));
    {
        QFile f(room);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A measurement with a comment line and frequency, level pairs from 20 Hz to 20000 Hz; the
        // 20 expected later from the lowest-frequency box equals this file's first frequency.
        f.write("* REW\n20, 80\n100, 84\n1000, 80\n10000, 78\n20000, 70\n");
    }
    // For each language, the expected name of the lowest-frequency box and the headroom text the
    // EQ panel's description must contain.
    const struct {
        int language;
        const char* low;
        const char* headroom;
    } cases[] = {{0, "下限频率", "最大提升"}, {1, "Lowest frequency", "Peak boost"}};
    for (const auto& c : cases) {
        AppSettings().SetLanguage(c.language);
        RigOptions o;
        o.firstAttemptMs = 60000;
        AppRig rig(o);
        ASSERT_TRUE(rig.started);
        auto* page = qobject_cast<CDialogOutput*>(rig.app->OpenPage(kOutputPage));
        ASSERT_NE(page, nullptr);
        CEqEditorGroup* group = page->EqGroup();
        // The headroom text is checked before any measurement is loaded.
        EXPECT_TRUE(
            group->Panel()->accessibleDescription().contains(QString::fromUtf8(c.headroom)));
        ASSERT_TRUE(group->LoadMeasurement(room));
        CAutoEqDialog* dialog = group->OpenAutoEq();
        ASSERT_NE(dialog, nullptr);
        QApplication::processEvents();
        const QStringList missing = NamelessControls(dialog);
        EXPECT_TRUE(missing.isEmpty()) << missing.join('\n').toStdString();
        QAccessibleInterface* low = QAccessible::queryAccessibleInterface(dialog->LowHz());
        EXPECT_EQ(low->role(), QAccessible::SpinBox);
        EXPECT_EQ(low->text(QAccessible::Name), QString::fromUtf8(c.low));
        ASSERT_NE(low->valueInterface(), nullptr);
        EXPECT_EQ(low->valueInterface()->currentValue().toInt(), 20);
        dialog->close();
    }
}

TEST_F(AccessibilityTest, NamesFollowTheLanguageSwitch) {
    AppSettings().SetLanguage(0);
    RigOptions o;
    o.firstAttemptMs = 60000;
    AppRig rig(o);
    QToolButton* app = rig.Ribbon().ApplicationButton();
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(app);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("应用程序菜单"));
    // The same interface object is queried again, so the name must change on the live widget, not
    // only when it is created.
    rig.app->ToggleLanguage();
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Application menu"));
    CXBmpSlider* mic = rig.Ribbon().Slider(LevelSpecs()[0].slider[0]);
    ASSERT_NE(mic, nullptr);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(mic)->text(QAccessible::Name).isEmpty());
}

// Assistive tools act through the interface; the device must hear what a click would send.
TEST_F(AccessibilityTest, ActionsThroughTheInterfaceReachTheDevice) {
    AppRig rig;
    // Writes reach the simulator only once the device is connected and synced.
    ASSERT_TRUE(rig.WaitSynced());
    const LevelSpec& music = LevelSpecs()[size_t(LevelChannel::Music)];
    QCheckBox* box = rig.Ribbon().CheckBox(music.mute[0]);
    ASSERT_NE(box, nullptr);
    QAccessibleActionInterface* act = QAccessible::queryAccessibleInterface(box)->actionInterface();
    ASSERT_NE(act, nullptr);

    // Toggling mute switches the music channel's on parameter to 0 and the second mute box
    // follows; toggling again restores 100.
    act->doAction(QAccessibleActionInterface::toggleAction());
    ASSERT_TRUE(rig.Drain());
    EXPECT_DOUBLE_EQ(SimValue(rig.Sim(), music.on.module, music.on.index), 0.0);
    EXPECT_TRUE(rig.Ribbon().CheckBox(music.mute[1])->isChecked());

    act->doAction(QAccessibleActionInterface::toggleAction());
    ASSERT_TRUE(rig.Drain());
    EXPECT_DOUBLE_EQ(SimValue(rig.Sim(), music.on.module, music.on.index), 100.0);

    // Pressing a button through the interface does what a click does.
    const int before = rig.app->LanguageIndex();
    QAccessible::queryAccessibleInterface(rig.Ribbon().Button(cmd::kLanguage))
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    // Waits up to two seconds for the press to switch the language index.
    EXPECT_TRUE(WaitFor([&] { return rig.app->LanguageIndex() != before; }, 2000));
}

TEST_F(AccessibilityTest, ApplicationMenuCommandsAreInTheTree) {
    AppSettings().SetLanguage(1);
    RigOptions o;
    o.firstAttemptMs = 60000;
    AppRig rig(o);
    // A recent file whose name contains club must later appear among the menu items.
    rig.app->Settings().AddRecentFile(QStringLiteral("/tmp/club.mode"));
    QMenu* menu = rig.Ribbon().ApplicationMenu();
    // The menu is never opened here, so its aboutToShow signal is emitted by hand.
    emit menu->aboutToShow(); // the recent list is built when the menu opens

    QStringList items;
    // Held in a std::function so the lambda can call itself on each child.
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* a) {
        if (a->role() == QAccessible::MenuItem) items << a->text(QAccessible::Name);
        for (int i = 0; i < a->childCount(); ++i)
            walk(a->child(i));
    };
    walk(QAccessible::queryAccessibleInterface(rig.Ribbon().ApplicationButton()));
    for (const Tr2& t : {texts::kMenuOpen, texts::kMenuSave, texts::kMenuExit}) {
        // Accelerator ampersands and any tab-separated shortcut are stripped, so &Save\tCtrl+S
        // becomes Save; items lose their ampersands and only need to start with that name.
        const QString name = t.pick(1).remove(QRegularExpression(QStringLiteral("&|\\t.*")));
        const bool found = std::any_of(items.begin(), items.end(), [&](QString item) {
            return item.remove(QLatin1Char('&')).startsWith(name);
        });
        EXPECT_TRUE(found) << name.toStdString() << " not in " << items.join('|').toStdString();
    }
    EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](const QString& i) {
        return i.contains(QStringLiteral("club"));
    })) << items.join('|').toStdString();
}

// A device whose memory holds NaN, infinities and huge numbers: every control still shows a
// value inside its range, and no label shows an integer that overflowed.
TEST_F(AccessibilityTest, ControlsStayInRangeWhateverTheDeviceHolds) {
    RigOptions o;
    o.firstAttemptMs = 60000;
    AppRig rig(o);
    ParamStore& store = rig.Dev().Store();
    const float poison[] = {std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            3e38f,
                            -3e38f,
                            1e10f};
    size_t n = 0;
    // Every word of every parameter gets the next poison value in turn, cycling through all six:
    // the eighth word overall gets poison[1], positive infinity. Each is stored big-endian as raw
    // float bits.
    for (const ParamEntry& row : ParamTable())
        for (int w = 0; w < row.count; ++w)
            StoreBe32(&store.image[size_t(row.ValueOffset() + 4 * w)],
                      std::bit_cast<uint32_t>(poison[n++ % std::size(poison)]));
    store.ApplyDeviceImage();
    rig.app->RefreshAll();
    for (int category : {0, 1}) {
        rig.Ribbon().SetActiveCategory(category);
        // Refreshed again after the switch so the controls of the newly shown category read the
        // poisoned values.
        rig.app->RefreshAll();
        for (CXBmpSlider* s : rig.Frame().findChildren<CXBmpSlider*>()) {
            EXPECT_GE(s->getPos(), s->minimum()) << Describe(s).toStdString();
            EXPECT_LE(s->getPos(), s->maximum()) << Describe(s).toStdString();
        }
        // Matches 2147483647 and 2147483648, the digits of the int limits that an overflowed
        // float-to-integer conversion shows.
        const QRegularExpression huge(QStringLiteral("214748364[78]"));
        for (QLabel* l : rig.Frame().findChildren<QLabel*>())
            EXPECT_FALSE(huge.match(l->text()).hasMatch()) << l->text().toStdString();
    }
}

} // namespace
} // namespace fenno::test
