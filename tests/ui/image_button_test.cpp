/*
 * Tests for CGdipButton that each build a two-image button on a shown page, drive it through its
 * states or through mouse and help events, and check both the face() it reports and the pixels it
 * paints. The pixels are read back with the grab helpers in logical coordinates. The face rules
 * the tests pin down are: disabled beats everything, selected beats pressed, and pressing or
 * hovering changes the face only while the button is enabled and unselected. Tooltip timing is
 * checked against CGdipButton::kTooltipMs rather than a fixed number.
 */
#include "tests/ui/grab_util.h"
#include "ui/controls/image_button.h"

#include <QElapsedTimer>
#include <QHelpEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace fenno {
namespace {

using Face = CGdipButton::Face;

class ButtonTest : public ::testing::Test {
  protected:
    void SetUp() override {
        page = std::make_unique<QWidget>();
        page->resize(300, 200);
        // The button is a Qt child of page, so destroying page through the unique_ptr also
        // destroys the button; the raw pointer is never deleted on its own.
        button = new CGdipButton(1069, page.get());
        button->setImages(414, 395);
        button->setText(QStringLiteral("CH 2"));
        button->setTextColour(Qt::white);
        button->setGeometry(20, 20, 80, 28);
        page->show();
        // The page must be exposed before any grab, so that paint() reads what the button really
        // painted; the ASSERT ends the test in SetUp if it never is.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }

    // The image keeps the widget's device pixel ratio, so callers probe it with PixelAt in logical
    // coordinates.
    QImage paint() { return test::Grab(button); }

    std::unique_ptr<QWidget> page;
    CGdipButton* button = nullptr;
};

TEST_F(ButtonTest, FacePrecedence) {
    struct Case {
        const char* what;
        bool enabled, selected, down;
        Face expected;
    };
    const std::vector<Case> cases = {
        {"plain", true, false, false, Face::Standard},
        {"pressed", true, false, true, Face::Pressed},
        {"selected shows the alternate image", true, true, false, Face::Alternate},
        {"selected wins over pressed", true, true, true, Face::Alternate},
        {"disabled wins over everything", false, true, true, Face::Disabled},
    };
    // Every row sets all three states, so the result does not depend on what the row before it
    // left behind.
    for (const auto& c : cases) {
        button->setEnabled(c.enabled);
        button->setSelected(c.selected);
        button->setDown(c.down);
        EXPECT_EQ(button->face(), c.expected) << c.what;
    }
}

TEST_F(ButtonTest, SelectedPaintsTheAlternateImage) {
    const QImage standard = paint();
    button->setSelected(true);
    const QImage selected = paint();
    EXPECT_NE(standard, selected);
    // Face 395 is the lit blue one; 414 is dark slate.
    const QPoint probe(6, 6);
    // The selected face must be more than 60 higher in blue at the same point near the top-left
    // corner.
    EXPECT_GT(test::PixelAt(selected, probe).blue(), test::PixelAt(standard, probe).blue() + 60);
    button->setSelected(false);
    // Deselecting must give back exactly the first picture, so selection leaves no painted trace.
    EXPECT_EQ(paint(), standard);
}

TEST_F(ButtonTest, PressShiftsTheImageAndClickFires) {
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    const QImage standard = paint();
    // (40, 14) is the centre of the 80x28 button.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(40, 14));
    EXPECT_EQ(button->face(), Face::Pressed);
    const QImage pressed = paint();
    // The whole picture moves one pixel right and down.
    EXPECT_EQ(test::PixelAt(pressed, QPoint(41, 3)), test::PixelAt(standard, QPoint(40, 2)));
    EXPECT_EQ(test::PixelAt(pressed, QPoint(31, 21)), test::PixelAt(standard, QPoint(30, 20)));
    // A release inside the button completes the click, so clicked fires exactly once and the face
    // returns to Standard.
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(40, 14));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(button->face(), Face::Standard);
}

TEST_F(ButtonTest, HoverBrightensUntilThePointerLeaves) {
    const QImage standard = paint();
    QTest::mouseMove(button, QPoint(40, 14));
    // Hover state follows the enter event, which may arrive later, so QTRY_VERIFY polls instead of
    // checking once.
    QTRY_VERIFY(button->isHovered());
    EXPECT_EQ(button->face(), Face::Hover);
    const QImage hover = paint();
    const QPoint probe(6, 14);
    EXPECT_GT(test::PixelAt(hover, probe).lightness(), test::PixelAt(standard, probe).lightness());

    // (250, 150) on the page lies outside the button's 20..100 by 20..48 area, so the pointer
    // leaves it.
    QTest::mouseMove(page.get(), QPoint(250, 150));
    QTRY_VERIFY(!button->isHovered());
    EXPECT_EQ(button->face(), Face::Standard);
}

TEST_F(ButtonTest, DisabledIsGreyed) {
    button->setEnabled(false);
    const QImage grey = paint();
    // Grey means the three channels differ by at most 2 at a point on the left middle of the face.
    const QColor c = test::PixelAt(grey, QPoint(6, 14));
    EXPECT_LE(std::abs(c.red() - c.blue()), 2);
    EXPECT_LE(std::abs(c.red() - c.green()), 2);
}

TEST_F(ButtonTest, TooltipShowsAndGoesAfterTwoSeconds) {
    button->setTooltipText(QStringLiteral("Power ON"));
    // The help event is sent straight to the button, so the tooltip shows at once with no hover
    // delay.
    QHelpEvent help(QEvent::ToolTip, QPoint(10, 10), button->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(button, &help);
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Power ON"));
    QElapsedTimer t;
    t.start();
    // Waiting a quarter of the tooltip time leaves a sample point well before it should hide.
    QTest::qWait(CGdipButton::kTooltipMs / 4);
    // A stalled event loop may have run past the time; only a check made in time means much.
    if (t.elapsed() < CGdipButton::kTooltipMs - 200) {
        EXPECT_TRUE(QToolTip::isVisible()) << "still there before the time is up";
    }
    // After waiting up to 2000 ms for it to hide, the elapsed time must be no less than kTooltipMs
    // minus 100, so the tooltip did not vanish early.
    QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 2000);
    EXPECT_GE(t.elapsed(), CGdipButton::kTooltipMs - 100);
}

// No fixture here: the button has no parent and is never shown, and the grab still renders it.
TEST(GdipButton, MissingImageDrawsTextOnly) {
    CGdipButton b(1078);
    // Only one image id is given, and it is one the button cannot load, so hasImage() reports
    // false.
    b.setImages(9999);
    EXPECT_FALSE(b.hasImage());
    b.setText(QStringLiteral("Reset"));
    b.resize(80, 28);
    const QImage img = test::Grab(&b);
    // With no image, a corner pixel away from the text keeps the palette's Window colour.
    EXPECT_EQ(test::PixelAt(img, QPoint(2, 2)), b.palette().color(QPalette::Window))
        << "no face behind the text";
    // The constructor's id is stored as the "controlId" property.
    EXPECT_EQ(b.property("controlId").toInt(), 1078);
    EXPECT_EQ(b.font().pixelSize(), 12);
}

} // namespace
} // namespace fenno
