/*
 * Drives a shown CBandEditor through Qt's test helpers and spies on its Applied and TypeChosen
 * signals. Show fills the number label, the three fields and sliders, the type buttons and the
 * gain enablement without emitting anything. Slider drags, arrow keys and Enter in a field emit
 * Applied with gain, frequency and Q. Type buttons, whether clicked or toggled through
 * accessibility, emit TypeChosen. The last two tests check that CCrossoverSelector shows a family
 * without reporting it, reports the user's choices and is labelled in both languages.
 */
#include "eq/eq_group.h"
#include "tests/support/eq_band_util.h"
#include "ui/controls/control_id.h"
#include "ui/controls/image_slider.h"
#include "ui/eq/band_editor.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <vector>

namespace fenno {
namespace {

using test::MakeBand;

class BandEditorTest : public ::testing::Test {
  protected:
    // The window must be exposed before keys and clicks are simulated. The band shown here is the
    // starting point that most fixture tests edit.
    void SetUp() override {
        editor = std::make_unique<CBandEditor>();
        editor->resize(360, 320);
        editor->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        editor->Show(4, MakeBand(kFilterPeq, 1000.0f, 3.0f, 1.41f));
    }

    std::unique_ptr<CBandEditor> editor;
};

// Each case shows a band at index 6 and checks every text, slider position, Q range, type button
// and gain enablement. The spies run across all cases, so a single emission from any Show call
// fails the final counts.
TEST_F(BandEditorTest, ShowFillsEveryControlWithoutReporting) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        EqBand band;
        const char *gainText, *freqText, *qText;
        int gainPos, freqPos, qPos, qMax;
        int checkedKind; // 0: no type button checked
        bool gainEnabled;
    };
    // Sliders hold scaled integers: gain in tenths of a dB (-2.96 dB rounds to -3.0, giving
    // position -30), Q in hundredths (1.41 gives 141) and frequency in whole Hz (99.6 gives 100).
    // Of these kinds only kind 1 gets the Q maximum of 3000; the rest get 200. Gain is enabled
    // only for kinds 1, 4 and 5. NaN goes to each slider's minimum, and values past either end are
    // clamped to it.
    const std::vector<Case> cases = {
        {"peq: Q 1.41 rounds to 141, not 140", MakeBand(1, 1000.4f, 3.0f, 1.41f), "+3.0dB",
         "1000Hz", "1.41", 30, 1000, 141, 3000, 1, true},
        {"gain rounds to the nearest tenth", MakeBand(4, 99.6f, -2.96f, 0.7f), "-3.0dB", "100Hz",
         "0.70", -30, 100, 70, 200, 4, true},
        {"high-pass: short Q range, no gain", MakeBand(3, 80.0f, 0.0f, 0.7f), "+0.0dB", "80Hz",
         "0.70", 0, 80, 70, 200, 3, false},
        {"high shelf carries gain", MakeBand(5, 20000.0f, 15.0f, 2.0f), "+15.0dB", "20000Hz",
         "2.00", 150, 20000, 200, 200, 5, true},
        {"off checks no button", MakeBand(0, 20.0f, 0.0f, 1.0f), "+0.0dB", "20Hz", "1.00", 0, 20,
         100, 200, 0, false},
        {"a crossover section shows its direction", MakeBand(18, 500.0f, 0.0f, 1.3f), "+0.0dB",
         "500Hz", "1.30", 0, 500, 130, 200, 2, false},
        {"NaN values give in-range sliders", MakeBand(1, nan, nan, nan), "-15.0dB", "20Hz", "0.10",
         -150, 20, 10, 3000, 1, true},
        {"values beyond the sliders are clamped", MakeBand(1, 1e9f, 40.0f, 1e6f), "+15.0dB",
         "20000Hz", "30.00", 150, 20000, 3000, 3000, 1, true},
    };
    QSignalSpy applied(editor.get(), &CBandEditor::Applied);
    QSignalSpy typed(editor.get(), &CBandEditor::TypeChosen);
    for (const auto& c : cases) {
        editor->Show(6, c.band);
        // Show's index is zero-based, so index 6 is labelled 7.
        EXPECT_EQ(editor->BandNumber()->text(), "7") << c.what;
        EXPECT_EQ(editor->GainField()->text(), c.gainText) << c.what;
        EXPECT_EQ(editor->FreqField()->text(), c.freqText) << c.what;
        EXPECT_EQ(editor->QField()->text(), c.qText) << c.what;
        EXPECT_EQ(editor->GainSlider()->getPos(), c.gainPos) << c.what;
        EXPECT_EQ(editor->FreqSlider()->getPos(), c.freqPos) << c.what;
        EXPECT_EQ(editor->QSlider()->getPos(), c.qPos) << c.what;
        EXPECT_EQ(editor->QSlider()->minimum(), 10) << c.what;
        EXPECT_EQ(editor->QSlider()->maximum(), c.qMax) << c.what;
        // Kinds 1 to 5 each have a button. Kind 0 checks none of them, and kind 18 checks button
        // 2.
        for (int kind = 1; kind <= 5; ++kind)
            EXPECT_EQ(editor->TypeButton(kind)->isChecked(), kind == c.checkedKind)
                << c.what << " kind " << kind;
        EXPECT_EQ(editor->GainSlider()->isSliderEnabled(), c.gainEnabled) << c.what;
        EXPECT_EQ(editor->GainField()->isEnabled(), c.gainEnabled) << c.what;
    }
    EXPECT_EQ(applied.count(), 0);
    EXPECT_EQ(typed.count(), 0);
}

// A list kind passed as the third argument overrides the kind that comes from the band. Here kind
// 15 shown with kFilterLowShelf checks the low-shelf button, enables gain and takes the 200 Q
// maximum.
TEST_F(BandEditorTest, ExplicitListKindWinsForACrossoverMaster) {
    editor->Show(9, MakeBand(15, 2000.0f, 0.0f, 1.0f), kFilterLowShelf);
    EXPECT_TRUE(editor->TypeButton(kFilterLowShelf)->isChecked());
    EXPECT_TRUE(editor->GainSlider()->isSliderEnabled());
    EXPECT_EQ(editor->QSlider()->maximum(), 200);
}

// Each case drags one slider of the PEQ band at 1000 Hz, +3 dB and Q 1.41. It expects that
// slider's field to be rewritten, and the last Applied to carry the new value with the other two
// unchanged. For example, Q position 2500 shows 25.00 and applies Q 25.
TEST_F(BandEditorTest, MovingASliderRewritesItsFieldAndApplies) {
    struct Case {
        const char* what;
        // Pointers to member getters let one loop drive each slider and field pair.
        CXBmpSlider* (CBandEditor::*slider)() const;
        QLineEdit* (CBandEditor::*field)() const;
        int pos;
        const char* text;
        double gain, freq, q;
    };
    const std::vector<Case> cases = {
        {"gain", &CBandEditor::GainSlider, &CBandEditor::GainField, 125, "+12.5dB", 12.5, 1000,
         1.41},
        {"negative gain", &CBandEditor::GainSlider, &CBandEditor::GainField, -3, "-0.3dB", -0.3,
         1000, 1.41},
        {"frequency", &CBandEditor::FreqSlider, &CBandEditor::FreqField, 4321, "4321Hz", 3, 4321,
         1.41},
        {"q", &CBandEditor::QSlider, &CBandEditor::QField, 2500, "25.00", 3, 1000, 25},
    };
    for (const auto& c : cases) {
        // Reshowing the base band keeps one case's drag from shifting the next case's expected
        // values. The spy is created afterwards, so it sees only the drag.
        editor->Show(4, MakeBand(kFilterPeq, 1000.0f, 3.0f, 1.41f));
        QSignalSpy applied(editor.get(), &CBandEditor::Applied);
        (editor.get()->*c.slider)()->dragTo(c.pos);
        EXPECT_EQ((editor.get()->*c.field)()->text(), c.text) << c.what;
        // A drag may emit several times along the way, so at least one emission is required and
        // only the last is checked.
        ASSERT_GE(applied.count(), 1) << c.what;
        const auto& last = applied.back();
        EXPECT_NEAR(last[0].toDouble(), c.gain, 1e-9) << c.what;
        EXPECT_NEAR(last[1].toDouble(), c.freq, 1e-9) << c.what;
        // Q gets a wider tolerance because 1.41 passes through a float and does not come back as
        // exactly the double 1.41.
        EXPECT_NEAR(last[2].toDouble(), c.q, 1e-6) << c.what;
    }
}

// One Up key moves the frequency slider a single step, from 1000 to 1001 Hz, and emits Applied
// exactly once. Frequency is the signal's second argument.
TEST_F(BandEditorTest, ArrowKeyOnASliderStepsOnce) {
    QSignalSpy applied(editor.get(), &CBandEditor::Applied);
    editor->FreqSlider()->setFocus();
    QTest::keyClick(editor->FreqSlider(), Qt::Key_Up);
    EXPECT_EQ(editor->FreqField()->text(), "1001Hz");
    ASSERT_EQ(applied.count(), 1);
    EXPECT_DOUBLE_EQ(applied[0][1].toDouble(), 1001.0);
}

TEST_F(BandEditorTest, GainSliderOfABandWithoutGainStaysPut) {
    editor->Show(2, MakeBand(kFilterHighPass, 100.0f, 0.0f, 0.7f));
    QSignalSpy applied(editor.get(), &CBandEditor::Applied);
    // A disabled image slider still turns with the wheel.
    const QPointF at = QRectF(editor->GainSlider()->rect()).center();
    // An angle delta of 120 is one wheel notch, so this event turns the disabled gain slider three
    // notches upward.
    QWheelEvent wheel(at, editor->GainSlider()->mapToGlobal(at), QPoint(), QPoint(0, 120 * 3),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(editor->GainSlider(), &wheel);
    EXPECT_EQ(editor->GainSlider()->getPos(), 0);
    EXPECT_EQ(editor->GainField()->text(), "+0.0dB");
    EXPECT_EQ(applied.count(), 0);
}

// Typing alone emits nothing; Return parses all three fields and emits Applied once. A dB suffix
// is accepted, -99 clamps to -15, and 25000Hz clamps to 20000. Frequency 0 and non-numbers such as
// 0x10 or high give 20 Hz, while a typed nan gives Q 0 rather than a clamped value.
TEST_F(BandEditorTest, EnterInAFieldAppliesTheParsedFields) {
    struct Case {
        const char* what;
        QLineEdit* (CBandEditor::*field)() const;
        const char* text;
        double gain, freq, q;
    };
    const std::vector<Case> cases = {
        {"gain with its unit", &CBandEditor::GainField, "12.5dB", 12.5, 1000, 1.41},
        {"gain beyond the limits", &CBandEditor::GainField, "-99", -15, 1000, 1.41},
        {"frequency 0 is raised to 20 Hz", &CBandEditor::FreqField, "0", 3, 20, 1.41},
        {"frequency in hex is no number", &CBandEditor::FreqField, "0x10", 3, 20, 1.41},
        {"frequency text is no number", &CBandEditor::FreqField, "high", 3, 20, 1.41},
        {"frequency above the range", &CBandEditor::FreqField, "25000Hz", 3, 20000, 1.41},
        {"Q \"nan\" gives 0", &CBandEditor::QField, "nan", 3, 1000, 0},
        {"Q typed", &CBandEditor::QField, "4.5", 3, 1000, 4.5},
    };
    for (const auto& c : cases) {
        editor->Show(4, MakeBand(kFilterPeq, 1000.0f, 3.0f, 1.41f));
        QSignalSpy applied(editor.get(), &CBandEditor::Applied);
        QLineEdit* field = (editor.get()->*c.field)();
        field->setFocus();
        // selectAll makes the typed text replace the field's value instead of being inserted into
        // it.
        field->selectAll();
        QTest::keyClicks(field, QString::fromUtf8(c.text));
        EXPECT_EQ(applied.count(), 0) << c.what << ": typing alone applies nothing";
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_EQ(applied.count(), 1) << c.what;
        EXPECT_NEAR(applied[0][0].toDouble(), c.gain, 1e-9) << c.what;
        EXPECT_NEAR(applied[0][1].toDouble(), c.freq, 1e-9) << c.what;
        EXPECT_NEAR(applied[0][2].toDouble(), c.q, 1e-6) << c.what;
    }
}

// With no band ever shown, Apply, a slider drag and a type click all stay silent, so the editor
// reports nothing until Show has run.
TEST(BandEditorNoBandTest, NothingIsReportedBeforeABandIsShown) {
    CBandEditor editor;
    QSignalSpy applied(&editor, &CBandEditor::Applied);
    QSignalSpy typed(&editor, &CBandEditor::TypeChosen);
    editor.Apply();
    editor.FreqSlider()->dragTo(500);
    editor.TypeButton(kFilterLowPass)->click();
    EXPECT_EQ(applied.count(), 0);
    EXPECT_EQ(typed.count(), 0);
}

// Clicking the type that is already checked emits again rather than being swallowed, so two
// reports of the same kind arrive.
TEST_F(BandEditorTest, TypeButtonsReportOnceEach) {
    QSignalSpy typed(editor.get(), &CBandEditor::TypeChosen);
    QTest::mouseClick(editor->TypeButton(kFilterLowPass), Qt::LeftButton);
    // The shown type pressed again is set again (a crossover band gets its default sections).
    QTest::mouseClick(editor->TypeButton(kFilterLowPass), Qt::LeftButton);
    ASSERT_EQ(typed.count(), 2);
    EXPECT_EQ(typed[0][0].toInt(), kFilterLowPass);
    EXPECT_EQ(typed[1][0].toInt(), kFilterLowPass);
    EXPECT_TRUE(editor->TypeButton(kFilterLowPass)->isChecked());
    EXPECT_FALSE(editor->TypeButton(kFilterPeq)->isChecked());

    // An assistive tool's toggle reaches the page too.
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(editor->TypeButton(5));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->actionInterface(), nullptr);
    // The accessible toggle reports through the same signal as a mouse click: button 5 reports
    // kFilterHighShelf.
    a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    ASSERT_EQ(typed.count(), 3);
    EXPECT_EQ(typed[2][0].toInt(), kFilterHighShelf);
}

TEST_F(BandEditorTest, QRangeFollowsTheTypeTheHostShows) {
    // The host's answer to a type button: the band takes the type and is shown again.
    EqBand band = MakeBand(kFilterPeq, 1000.0f, 3.0f, 12.0f);
    editor->Show(4, band);
    EXPECT_EQ(editor->QSlider()->getPos(), 1200);
    // Connected to TypeChosen, each click below reshows the band under its new kind before the
    // expectations run.
    QObject::connect(editor.get(), &CBandEditor::TypeChosen, editor.get(), [&](int kind) {
        SetBandKind(band, kind);
        editor->Show(4, band);
    });
    editor->TypeButton(kFilterHighPass)->click();
    EXPECT_EQ(editor->QSlider()->maximum(), 200);
    // Position 70, rather than the clamped 200, shows that the band's own Q changed with the kind.
    // Returning to PEQ gives 141, not the original 1200.
    EXPECT_EQ(editor->QSlider()->getPos(), 70);
    EXPECT_EQ(editor->QField()->text(), "0.70");
    EXPECT_FALSE(editor->GainSlider()->isSliderEnabled());
    editor->TypeButton(kFilterPeq)->click();
    EXPECT_EQ(editor->QSlider()->maximum(), 3000);
    EXPECT_EQ(editor->QSlider()->getPos(), 141);
    EXPECT_TRUE(editor->GainSlider()->isSliderEnabled());
}

// Each language renames the group title, each slider's accessible name and its parent group box,
// and each type button's accessible name.
TEST_F(BandEditorTest, CaptionsAndAccessibleNamesInBothLanguages) {
    struct Case {
        int language;
        const char* group;
        QStringList subGroups; // F, Gain, Q
        QStringList types;
    };
    const std::vector<Case> cases = {
        {0, "类型", {"频率", "增益", "Q值"}, {"参量", "低通", "高通", "低架", "高架"}},
        {1, "EQ Type", {"F", "Gain", "Q"}, {"PEQ", "LP", "HP", "LS", "HS"}},
    };
    for (const auto& c : cases) {
        editor->ApplyLanguage(c.language);
        EXPECT_EQ(editor->title(), c.group);
        const CXBmpSlider* sliders[] = {editor->FreqSlider(), editor->GainSlider(),
                                        editor->QSlider()};
        for (int i = 0; i < 3; ++i) {
            QAccessibleInterface* a =
                QAccessible::queryAccessibleInterface(const_cast<CXBmpSlider*>(sliders[i]));
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a->role(), QAccessible::Slider);
            EXPECT_EQ(a->text(QAccessible::Name), c.subGroups[i]);
            auto* group = qobject_cast<QGroupBox*>(sliders[i]->parentWidget());
            ASSERT_NE(group, nullptr);
            EXPECT_EQ(group->title(), c.subGroups[i]);
        }
        for (int kind = 1; kind <= 5; ++kind) {
            QAccessibleInterface* a =
                QAccessible::queryAccessibleInterface(editor->TypeButton(kind));
            EXPECT_EQ(a->text(QAccessible::Name), c.types[kind - 1]);
        }
    }
}

// Pins each control's numeric id, the gain slider's orientation, margins and range, and the
// frequency range. Type buttons take 1203 plus their kind, so they run from 1204 to 1208.
TEST_F(BandEditorTest, ControlsCarryTheirIds) {
    EXPECT_EQ(ControlId(editor.get()), 1199);
    EXPECT_EQ(ControlId(editor->BandNumber()), 1203);
    for (int kind = 1; kind <= 5; ++kind)
        EXPECT_EQ(ControlId(editor->TypeButton(kind)), 1203 + kind);
    EXPECT_EQ(editor->GainSlider()->controlId(), 1209);
    EXPECT_EQ(editor->FreqSlider()->controlId(), 1210);
    EXPECT_EQ(editor->QSlider()->controlId(), 1211);
    EXPECT_EQ(ControlId(editor->GainField()), 1212);
    EXPECT_EQ(ControlId(editor->FreqField()), 1213);
    EXPECT_EQ(ControlId(editor->QField()), 1214);
    EXPECT_TRUE(editor->GainSlider()->isVertical());
    EXPECT_EQ(editor->GainSlider()->margins(), QMargins(3, 7, 2, 7));
    EXPECT_EQ(editor->GainSlider()->minimum(), -150);
    EXPECT_EQ(editor->GainSlider()->maximum(), 150);
    EXPECT_EQ(editor->FreqSlider()->minimum(), 20);
    EXPECT_EQ(editor->FreqSlider()->maximum(), 20000);
}

// The combo lists 11 families. ShowFamily selects one without emitting FamilyChosen, while
// keyboard changes in the combo do emit.
TEST(CrossoverSelectorTest, ShowsAFamilyQuietlyAndReportsChoices) {
    CCrossoverSelector selector;
    ASSERT_EQ(selector.Combo()->count(), 11);
    EXPECT_EQ(selector.Combo()->itemText(0), "LinkwitzRiely 12dB");
    EXPECT_EQ(selector.Combo()->itemText(10), "Chebyshev 12dB");
    QSignalSpy chosen(&selector, &CCrossoverSelector::FamilyChosen);

    selector.hide();
    // ShowFamily also makes a hidden selector visible.
    selector.ShowFamily(kCrossoverButterworth24);
    EXPECT_TRUE(selector.isVisible());
    EXPECT_EQ(selector.Combo()->currentText(), "Butterworth 24dB");
    selector.ShowFamily(kCrossoverFlat); // not a family of the list
    // A code outside the list leaves Family() at 0, and still nothing is reported.
    EXPECT_EQ(selector.Family(), 0);
    EXPECT_EQ(chosen.count(), 0);

    selector.Combo()->setFocus();
    // Each Down key moves one entry and emits one FamilyChosen, so two presses give two reports.
    QTest::keyClick(selector.Combo(), Qt::Key_Down);
    QTest::keyClick(selector.Combo(), Qt::Key_Down);
    ASSERT_EQ(chosen.count(), 2);
    EXPECT_EQ(chosen[1][0].toInt(), kCrossoverLr36);

    selector.hide();
    EXPECT_FALSE(selector.isVisible());
}

// Visiting language 1 and then 0 also checks that switching back renames the label.
TEST(CrossoverSelectorTest, LabelAndNameInBothLanguages) {
    CCrossoverSelector selector;
    EXPECT_EQ(ControlId(selector.Label()), 1215);
    EXPECT_EQ(ControlId(selector.Combo()), 1134);
    for (int language : {1, 0}) {
        selector.ApplyLanguage(language);
        const QString expected = language ? "Type" : "类型";
        EXPECT_EQ(selector.Label()->text(), expected);
        // A combo box is named by the label it is labelled by (its own name is its text).
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(selector.Combo());
        ASSERT_NE(a, nullptr);
        const auto labels = a->relations(QAccessible::Label);
        // Exactly one Label relation must exist after each switch, and it must carry the current
        // language's text.
        ASSERT_EQ(labels.size(), 1);
        EXPECT_EQ(labels[0].first->text(QAccessible::Name), expected);
    }
}

} // namespace
} // namespace fenno
