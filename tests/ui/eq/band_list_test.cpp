/*
 * Checks CBandList, the table of EQ bands, along with the BandListKind helper. Before any load
 * each row holds a default band, and the headings and column widths follow the language and font.
 * SetRow and SetRows turn a band into five cell texts. A committed cell edit becomes a
 * ValuesEdited or TypeEdited signal and never rewrites the row itself. The host is expected to
 * update its band and call SetRow, as one test does with a connected lambda. The last fixture
 * opens the real in-place editors, a line edit and a combo box, and drives them with keys.
 */
#include "eq/eq_group.h"
#include "eq/eq_model.h"
#include "tests/support/eq_band_util.h"
#include "ui/eq/band_list.h"

#include <QAccessible>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <vector>

namespace fenno {
namespace {

using test::MakeBand;

// Collects the five cell texts of one row, with column 0 the band number, so a whole row compares
// in one expectation.
std::vector<QString> Row(const CBandList& list, int row) {
    std::vector<QString> texts;
    for (int c = 0; c < CBandList::kColumnCount; ++c)
        texts.push_back(list.CellText(row, c));
    return texts;
}

// Before any load each row is a PEQ at 0 dB with Q 1.414, and frequencies depend on the row count.
// With 10 rows, row 0 is 20 Hz and row 9 is 160 Hz. With 5 rows, row 4 is 50 Hz. With 15 rows, row
// 14 is 500 Hz.
TEST(BandListTest, RowsBeforeTheFirstLoad) {
    struct Case {
        int rows;
        int language;
        int row;
        std::vector<QString> expected;
    };
    const std::vector<Case> cases = {
        {10, 0, 0, {"1", "参量", "0.0dB", "20Hz", "1.414"}},
        {10, 0, 9, {"10", "参量", "0.0dB", "160Hz", "1.414"}},
        {10, 1, 5, {"6", "PEQ", "0.0dB", "63Hz", "1.414"}},
        {5, 1, 4, {"5", "PEQ", "0.0dB", "50Hz", "1.414"}},
        // Blocks with more bands carry on in third octaves.
        {15, 1, 14, {"15", "PEQ", "0.0dB", "500Hz", "1.414"}},
    };
    for (const auto& c : cases) {
        // The constructor argument sets the row count.
        CBandList list(c.rows);
        list.ApplyLanguage(c.language);
        EXPECT_EQ(list.rowCount(), c.rows);
        EXPECT_EQ(Row(list, c.row), c.expected) << c.rows << " rows, row " << c.row;
    }
}

// Each column has a width floor. The widths also grow with the font, so at 14 points the longest
// value of each column fits with 6 pixels to spare.
TEST(BandListTest, HeadingsAndWidthsFollowTheLanguage) {
    CBandList list;
    const int widths[] = {30, 60, 60, 60, 50};
    for (int c = 0; c < CBandList::kColumnCount; ++c)
        EXPECT_GE(list.columnWidth(c), widths[c]);
    // The longest values are not cut, whatever the font.
    QFont large = list.font();
    large.setPointSize(14);
    list.setFont(large);
    const QFontMetrics fm(list.font());
    const std::pair<int, const char*> longest[] = {
        {2, "-15.0dB"}, {3, "20000Hz"}, {4, "30.00"}, {1, "关闭"}, {1, "PEQ"}};
    for (auto [column, text] : longest)
        EXPECT_LE(fm.horizontalAdvance(QString::fromUtf8(text)) + 6, list.columnWidth(column))
            << text;
    // Column 0, the band number, has an empty heading in both languages.
    const QStringList zh{"", "类型", "增益", "频率", "Q值"};
    const QStringList en{"", "Type", "Gain", "Freq", "Q"};
    for (int language : {1, 0}) {
        list.ApplyLanguage(language);
        for (int c = 0; c < CBandList::kColumnCount; ++c)
            EXPECT_EQ(list.horizontalHeaderItem(c)->text(), (language ? en : zh)[c]);
    }
}

// A cell shows signed gain to one decimal, frequency in whole Hz and Q to two decimals: 3.25 dB
// shows +3.2 and 1000.4 Hz shows 1000. Kind 19 shows HP and the unknown kind 99 shows OFF. An
// infinite frequency and NaN gain and Q show 20Hz, -15.0dB and 0.10.
TEST(BandListTest, SetRowShowsTheBand) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        EqBand band;
        std::vector<QString> expected; // type, gain, frequency, Q
    };
    const std::vector<Case> cases = {
        {"peq", MakeBand(1, 1000.4f, 3.25f, 1.41f), {"PEQ", "+3.2dB", "1000Hz", "1.41"}},
        {"negative gain keeps its sign",
         MakeBand(4, 120.0f, -6.5f, 0.7f),
         {"LS", "-6.5dB", "120Hz", "0.70"}},
        {"off", MakeBand(0, 20000.0f, 0.0f, 2.0f), {"OFF", "+0.0dB", "20000Hz", "2.00"}},
        {"a section kind shows its direction",
         MakeBand(19, 80.0f, 0.0f, 0.5f),
         {"HP", "+0.0dB", "80Hz", "0.50"}},
        {"an unknown kind shows OFF",
         MakeBand(99, 80.0f, 0.0f, 0.5f),
         {"OFF", "+0.0dB", "80Hz", "0.50"}},
        {"values from a broken record stay in range",
         MakeBand(1, std::numeric_limits<float>::infinity(), nan, nan),
         {"PEQ", "-15.0dB", "20Hz", "0.10"}},
    };
    CBandList list;
    list.ApplyLanguage(1);
    for (const auto& c : cases) {
        list.SetRow(3, c.band);
        const auto row = Row(list, 3);
        EXPECT_EQ(std::vector<QString>(row.begin() + 1, row.end()), c.expected) << c.what;
        // Column 0 shows the one-based row number, so row 3 reads 4.
        EXPECT_EQ(row[0], "4") << c.what;
    }
    list.SetRow(10, MakeBand(2, 100, 0, 1)); // beyond the list: ignored, no crash
    // A negative row is ignored just like one past the end.
    list.SetRow(-1, MakeBand(2, 100, 0, 1));
}

// The master band's type column follows the crossover set on its group. LR 36 with master kind 3
// shows HP, Butterworth 24 with kind 2 shows LP, and the flat code shows PEQ. A group kind of low
// shelf then shows LS.
TEST(BandListTest, CrossoverMasterShowsItsSimpleType) {
    EqModel model;
    model.SetBlock(7);
    CBandList list;
    list.ApplyLanguage(1);
    struct Case {
        const char* what;
        int masterKind; // parity picks the low- or high-pass column
        int code;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"LR 36 high-pass", 3, kCrossoverLr36, "HP"},
        {"Butterworth 24 low-pass", 2, kCrossoverButterworth24, "LP"},
        {"four flat sections", 1, kCrossoverFlat, "PEQ"},
    };
    for (const auto& c : cases) {
        model.SetBandKind(kGroupMasterBand, c.masterKind);
        model.SetGroupCrossover(kGroupMasterBand, c.code);
        list.SetRows(model.Bands());
        EXPECT_EQ(list.CellText(kGroupMasterBand, CBandList::kColType), c.expected) << c.what;
    }
    model.SetGroupKind(kGroupMasterBand, kFilterLowShelf);
    list.SetRows(model.Bands());
    EXPECT_EQ(list.CellText(kGroupMasterBand, CBandList::kColType), "LS");

    // Sections in no group row: the master keeps its own type.
    model.SetBandKind(kGroupMasterBand, 18);
    model.SetBandKind(10, 7);
    // With kind 18 on the master and kind 7 on band 10, BandListKind gives kFilterLowPass. The
    // editor test also shows kind 18 under the low-pass button.
    EXPECT_EQ(BandListKind(model.Bands(), kGroupMasterBand), kFilterLowPass);
}

// Edits committed into a cell, as the in-place editors commit them.
class BandListEditTest : public ::testing::Test {
  protected:
    // Row 2 holds a PEQ at 1000 Hz, +3 dB and Q 2 in English, the base every edit case starts
    // from.
    void SetUp() override {
        list = std::make_unique<CBandList>(10);
        list->ApplyLanguage(1);
        list->SetRow(2, MakeBand(1, 1000.0f, 3.0f, 2.0f));
    }
    void Commit(int column, const QString& text) { list->item(2, column)->setText(text); }

    std::unique_ptr<CBandList> list;
};

// ValuesEdited carries the row and all three values; the ones not edited come from the band as
// shown. Gain 99 clamps to 15, and text that does not parse gives 0 dB. Q nan or inf gives 0, and
// 1e300 clamps to the PEQ limit 30. Frequency 0 or hex text is reported as 0, and 5 and 50000 Hz
// clamp to 20 and 20000.
TEST_F(BandListEditTest, ValueCellsReportTheRowAsNumbers) {
    struct Case {
        const char* what;
        int column;
        const char* text;
        double gain, freq, q;
    };
    const std::vector<Case> cases = {
        {"gain with its unit", CBandList::kColGain, "12.5dB", 12.5, 1000, 2},
        {"gain beyond the band limits", CBandList::kColGain, "99", 15, 1000, 2},
        {"gain that does not parse is 0 dB", CBandList::kColGain, "loud", 0, 1000, 2},
        {"Q \"nan\" is no number", CBandList::kColQ, "nan", 3, 1000, 0},
        {"Q \"inf\" is no number", CBandList::kColQ, "inf", 3, 1000, 0},
        {"Q beyond the PEQ limit", CBandList::kColQ, "1e300", 3, 1000, 30},
        {"frequency in hex is no number: left as it was", CBandList::kColFreq, "0x10", 3, 0, 2},
        {"frequency 0 is left as it was", CBandList::kColFreq, "0", 3, 0, 2},
        {"frequency below the range", CBandList::kColFreq, "5Hz", 3, 20, 2},
        {"frequency above the range", CBandList::kColFreq, "50000Hz", 3, 20000, 2},
        {"frequency with white space and a fraction", CBandList::kColFreq, " 440.5", 3, 440.5, 2},
    };
    for (const auto& c : cases) {
        QSignalSpy spy(list.get(), &CBandList::ValuesEdited);
        QSignalSpy types(list.get(), &CBandList::TypeEdited);
        Commit(c.column, c.text);
        ASSERT_EQ(spy.count(), 1) << c.what;
        EXPECT_EQ(spy[0][0].toInt(), 2) << c.what;
        EXPECT_DOUBLE_EQ(spy[0][1].toDouble(), c.gain) << c.what;
        EXPECT_DOUBLE_EQ(spy[0][2].toDouble(), c.freq) << c.what;
        EXPECT_DOUBLE_EQ(spy[0][3].toDouble(), c.q) << c.what;
        EXPECT_EQ(types.count(), 0) << c.what;
        // Nobody rewrote the row: it still shows the band, not the typing.
        EXPECT_EQ(Row(*list, 2), (std::vector<QString>{"3", "PEQ", "+3.0dB", "1000Hz", "2.00"}))
            << c.what;
    }
}

// TypeEdited fires only for an exact name from the current language's six names, OFF included.
// Names from the other language, other letter case and a trailing space report nothing. In every
// case no ValuesEdited fires and the cell still shows the band's own type.
TEST_F(BandListEditTest, TypeCellMatchesTheNamesOfTheCurrentLanguageExactly) {
    struct Case {
        const char* what;
        int language;
        const char* text;
        int kind; // -1: nothing reported
    };
    const std::vector<Case> cases = {
        {"english name", 1, "HP", 3},
        {"OFF is one of the six names", 1, "OFF", 0},
        {"chinese name", 0, "高架", 5},
        {"chinese name while english", 1, "高通", -1},
        {"english name while chinese", 0, "LP", -1},
        {"case matters", 1, "hp", -1},
        {"no trimming", 1, "LP ", -1},
    };
    for (const auto& c : cases) {
        list->ApplyLanguage(c.language);
        QSignalSpy spy(list.get(), &CBandList::TypeEdited);
        QSignalSpy values(list.get(), &CBandList::ValuesEdited);
        Commit(CBandList::kColType, QString::fromUtf8(c.text));
        if (c.kind < 0) {
            EXPECT_EQ(spy.count(), 0) << c.what;
        } else {
            ASSERT_EQ(spy.count(), 1) << c.what;
            EXPECT_EQ(spy[0][0].toInt(), 2) << c.what;
            EXPECT_EQ(spy[0][1].toInt(), c.kind) << c.what;
        }
        EXPECT_EQ(values.count(), 0) << c.what;
        EXPECT_EQ(list->CellText(2, CBandList::kColType), c.language ? "PEQ" : "参量") << c.what;
    }
}

TEST_F(BandListEditTest, HostRewritesTheRowItWasToldAbout) {
    // The host's answer: apply the edit to its band and rewrite the row.
    EqBand band = MakeBand(1, 1000.0f, 3.0f, 2.0f);
    QObject::connect(list.get(), &CBandList::ValuesEdited, list.get(),
                     [&](int row, double gain, double freq, double q) {
                         SetBandGain(band, float(gain));
                         SetBandFrequency(band, float(freq));
                         SetBandQ(band, float(q));
                         list->SetRow(row, band);
                     });
    // -4.25 shows as -4.2dB, just as 3.25 showed +3.2 above.
    Commit(CBandList::kColGain, "-4.25");
    EXPECT_EQ(Row(*list, 2), (std::vector<QString>{"3", "PEQ", "-4.2dB", "1000Hz", "2.00"}));
    Commit(CBandList::kColFreq, "0"); // frequency kept, Q 0 ignored by the band rules
    EXPECT_EQ(list->CellText(2, CBandList::kColFreq), "1000Hz");
}

// A language switch renames the type cells of rows already set but leaves the numeric cells
// unchanged.
TEST_F(BandListEditTest, LanguageSwitchRenamesTheTypes) {
    list->SetRow(0, MakeBand(3, 100, 0, 0.7f));
    list->ApplyLanguage(0);
    EXPECT_EQ(list->CellText(0, CBandList::kColType), "高通");
    EXPECT_EQ(list->CellText(2, CBandList::kColType), "参量");
    EXPECT_EQ(list->CellText(2, CBandList::kColGain), "+3.0dB");
}

// The in-place editors themselves, driven by keys.
class BandListEditorTest : public ::testing::Test {
  protected:
    // The list must be shown, active and exposed for editItem to open an editor that key clicks
    // can reach.
    void SetUp() override {
        list = std::make_unique<CBandList>(10);
        list->resize(320, 360);
        list->show();
        list->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    }
    // Opens the in-place editor on one cell and finds it by type among the viewport's children.
    // Returns null if no such editor opened.
    template <class Editor> Editor* Open(int row, int column) {
        list->setCurrentCell(row, column);
        list->editItem(list->item(row, column));
        return list->viewport()->findChild<Editor*>();
    }

    std::unique_ptr<CBandList> list;
};

// Row 4's default band supplies the values that are not typed, 50 Hz and Q 1.414. The editor's
// accessible name is the column heading plus the one-based row.
TEST_F(BandListEditorTest, TypingInACellAndEnterReportsTheValues) {
    QSignalSpy spy(list.get(), &CBandList::ValuesEdited);
    auto* editor = Open<QLineEdit>(4, CBandList::kColGain);
    ASSERT_NE(editor, nullptr);
    // No ApplyLanguage has run, so the heading is the language-0 one.
    EXPECT_EQ(editor->accessibleName(), "增益 5");
    editor->selectAll();
    QTest::keyClicks(editor, "12.5dB");
    EXPECT_EQ(editor->text(), "12.5dB");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the view commits a closed editor's data queued
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toInt(), 4);
    EXPECT_DOUBLE_EQ(spy[0][1].toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(spy[0][2].toDouble(), 50.0);
    EXPECT_DOUBLE_EQ(spy[0][3].toDouble(), 1.414);
}

// The type editor is a combo of the five filter names, OFF excluded, starting at the cell's type.
// Each Down key reports at once, with no Enter needed.
TEST_F(BandListEditorTest, TypeDropDownOffersTheFiveNamesOfTheLanguage) {
    for (int language : {1, 0}) {
        list->ApplyLanguage(language);
        QSignalSpy spy(list.get(), &CBandList::TypeEdited);
        auto* combo = Open<QComboBox>(1, CBandList::kColType);
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->accessibleName(), language ? "Type 2" : "类型 2");
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        EXPECT_EQ(items, language ? QStringList({"PEQ", "LP", "HP", "LS", "HS"})
                                  : QStringList({"参量", "低通", "高通", "低架", "高架"}));
        EXPECT_EQ(combo->currentText(), language ? "PEQ" : "参量");
        QTest::keyClick(combo, Qt::Key_Down); // PEQ -> LP, chosen at once
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy[0][0].toInt(), 1);
        EXPECT_EQ(spy[0][1].toInt(), kFilterLowPass);
        QTest::qWait(0); // let the closed editor go
    }
}

// The table itself has the Table role and a name in each language.
TEST(BandListAccessibilityTest, TableIsNamedInBothLanguages) {
    CBandList list;
    for (int language : {0, 1}) {
        list.ApplyLanguage(language);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&list);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), QAccessible::Table);
        EXPECT_EQ(a->text(QAccessible::Name), language ? "EQ bands" : "均衡频段");
    }
}

} // namespace
} // namespace fenno
