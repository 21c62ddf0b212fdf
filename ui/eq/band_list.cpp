/*
 * Shows the EQ bands as a five-column table (number, type, gain, frequency, Q) and turns cell
 * edits into TypeEdited and ValuesEdited reports without writing any band. m_rows keeps each row's
 * texts, and ShowRow copies them into the cells with m_writing set so that its own writes never
 * reach OnItemChanged. After an edit is reported the row is redrawn from m_rows, so the cell keeps
 * a new value only if the host answered with SetRow. SimpleKind and BandListKind reduce a band's
 * kind, or a grouped master with its followers, to one of the list's types.
 */
#include "ui/eq/band_list.h"

#include "eq/eq_format.h"
#include "eq/eq_group.h"
#include "eq/eq_model.h"
#include "protocol/value_convert.h"

#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <algorithm>
#include <array>

namespace fenno {
namespace {

// Third-octave centres; rows before the first load count up from 20 Hz.
constexpr std::array<int, 31> kInitialFrequencies{
    20,   25,   31,   40,   50,   63,    80,    100,   125,   160,  200,
    250,  315,  400,  500,  630,  800,   1000,  1250,  1600,  2000, 2500,
    3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000,
};

// Smallest widths; FitColumns widens a column when its longest text needs more room.
constexpr std::array<int, CBandList::kColumnCount> kColumnWidths{30, 60, 60, 60, 50};

struct Heading {
    const char* zh;
    const char* en;
};
// The number column has no heading text.
constexpr std::array<Heading, CBandList::kColumnCount> kHeadings{{
    {"", ""},
    {"类型", "Type"},
    {"增益", "Gain"},
    {"频率", "Freq"},
    {"Q值", "Q"},
}};
constexpr Heading kListName{"均衡频段", "EQ bands"};

QString Text(const Heading& h, int language) {
    return QString::fromUtf8(language == 1 ? h.en : h.zh);
}

QString KindName(int kind, int language) {
    return QString::fromUtf8(KindListCaption(kind, language));
}

QString FromStd(const std::string& s) {
    return QString::fromStdString(s);
}

// A drop-down of the five settable types for the type column, text fields elsewhere; each
// editor is named by its column and band so assistive tools can tell them apart.
class BandDelegate : public QStyledItemDelegate {
  public:
    explicit BandDelegate(CBandList* list) : QStyledItemDelegate(list), m_list(list) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        // Names the editor by heading and 1-based row, so the gain cell of the third row is "Gain
        // 3" in English.
        const QString name = m_list->horizontalHeaderItem(index.column())->text() +
                             QLatin1Char(' ') + QString::number(index.row() + 1);
        if (index.column() == CBandList::kColType) {
            // Only PEQ..HighShelf are offered; OFF cannot be chosen here.
            auto* combo = new QComboBox(parent);
            for (int kind = kFilterPeq; kind <= kFilterHighShelf; ++kind)
                combo->addItem(KindName(kind, m_list->Language()));
            combo->setAccessibleName(name);
            // A choice from the open list is the edit; waiting for focus to leave would lose it
            // when the list is closed by the page.
            connect(combo, &QComboBox::activated, this, [this, combo] {
                // createEditor is const but emitting needs a non-const object, hence the cast.
                auto* self = const_cast<BandDelegate*>(this);
                emit self->commitData(combo);
                emit self->closeEditor(combo);
            });
            return combo;
        }
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (editor) editor->setAccessibleName(name);
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // Matched by caption in the current language; a caption not in the list, OFF's for
            // one, selects the first item, PEQ.
            const int at = combo->findText(index.data().toString());
            combo->setCurrentIndex(std::max(at, 0));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // Stores the caption; OnItemChanged maps it back to a kind by comparing texts.
            model->setData(index, combo->currentText());
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

  private:
    CBandList* m_list;
};

} // namespace

int SimpleKind(int kind) {
    // Kinds from kFilterOff below kUserKindCount pass unchanged; a valid low- or high-pass variant
    // maps to the plain LP or HP type, anything else to OFF.
    if (kind >= kFilterOff && kind < kUserKindCount) return kind;
    if (IsLowPassKind(kind) && IsValidKind(kind)) return kFilterLowPass;
    if (IsHighPassKind(kind) && IsValidKind(kind)) return kFilterHighPass;
    return kFilterOff;
}

int BandListKind(std::span<const EqBand> bands, int index) {
    // An index outside the span gives OFF.
    if (index < 0 || index >= static_cast<int>(bands.size())) return kFilterOff;
    const EqBand& band = bands[static_cast<size_t>(index)];
    int listKind = SimpleKind(band.kind);
    // Only a group master looks at other bands; every other band shows its simple kind.
    if (!IsGroupMaster(band)) return listKind;
    // Slots past kMaxFollowers keep PEQ; the follower slots are filled below.
    std::array<int, 4> kinds{band.kind, kFilterPeq, kFilterPeq, kFilterPeq};
    for (int i = 0; i < kMaxFollowers; ++i) {
        const int f = band.followers[static_cast<size_t>(i)];
        // A broken follower link matches no group row, so the master keeps its own type.
        kinds[static_cast<size_t>(i) + 1] =
            f >= 0 && f < static_cast<int>(bands.size()) ? bands[static_cast<size_t>(f)].kind : -1;
    }
    // listKind goes in as the master's simple kind and is kept when the four kinds match no group
    // row.
    ClassifyGroup(kinds[0], kinds[1], kinds[2], kinds[3], listKind);
    return listKind;
}

CBandList::CBandList(int rowCount, QWidget* parent) : QTableWidget(parent) {
    setColumnCount(kColumnCount);
    for (int c = 0; c < kColumnCount; ++c)
        setHorizontalHeaderItem(c, new QTableWidgetItem);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    FitColumns();
    verticalHeader()->hide();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A single click edits only a row already selected, so selecting a row does not open an
    // editor.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed);
    setItemDelegate(new BandDelegate(this));
    // Connected before the rows are filled; m_writing keeps the fill from reporting edits.
    connect(this, &QTableWidget::itemChanged, this, &CBandList::OnItemChanged);
    SetRowCount(rowCount);
    ApplyLanguage(0);
}

void CBandList::SetRowCount(int rows) {
    // Clamped to 1..kPanelBandCount, so a request of 0 rows still makes one.
    rows = std::clamp(rows, 1, kPanelBandCount);
    // m_writing stays set for the whole fill; ShowRow saves and restores it, so its nested calls
    // do not clear it early.
    m_writing = true;
    setRowCount(rows);
    m_rows.assign(static_cast<size_t>(rows), RowTexts{});
    for (int r = 0; r < rows; ++r) {
        auto& texts = m_rows[static_cast<size_t>(r)];
        // Rows past the 31st reuse the last centre: row 40 gets index 30, 20000 Hz.
        const size_t f = std::min(static_cast<size_t>(r), kInitialFrequencies.size() - 1);
        texts.gain = QStringLiteral("0.0dB");
        texts.freq = FromStd(FormatHz(kInitialFrequencies[f]));
        texts.q = QStringLiteral("1.414");
        for (int c = 0; c < kColumnCount; ++c) {
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            // The number column cannot be edited; the other columns are.
            if (c == kColNumber) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            setItem(r, c, item);
        }
        item(r, kColNumber)->setText(QString::number(r + 1));
        ShowRow(r);
    }
    m_writing = false;
}

void CBandList::SetRow(int band, const EqBand& eqBand) {
    SetRow(band, eqBand, SimpleKind(eqBand.kind));
}

void CBandList::SetRow(int band, const EqBand& eqBand, int listKind) {
    if (band < 0 || band >= rowCount()) return;
    auto& texts = m_rows[static_cast<size_t>(band)];
    // Reduced again so the cell always shows a type caption.
    texts.kind = SimpleKind(listKind);
    // Host values may be anything a device or file held; show what the editor's sliders can.
    texts.gain = FromStd(FormatGain(ClampToSlider(eqBand.gain, kGainSlider)));
    texts.freq = FromStd(FormatFrequency(ClampToSlider(eqBand.frequency, kFreqSlider)));
    // Q is clamped to the PEQ slider range whatever the row's type.
    texts.q = FromStd(FormatQ(ClampToSlider(eqBand.q, kQSliderPeq)));
    ShowRow(band);
}

void CBandList::SetRows(std::span<const EqBand> bands) {
    // Extra bands are ignored and extra rows keep their texts.
    const int n = std::min(rowCount(), static_cast<int>(bands.size()));
    for (int i = 0; i < n; ++i)
        SetRow(i, bands[static_cast<size_t>(i)], BandListKind(bands, i));
}

void CBandList::ShowRow(int row) {
    const auto& texts = m_rows[static_cast<size_t>(row)];
    // Saved and restored rather than cleared, so a call from inside SetRowCount leaves the flag
    // set for the rest of the fill.
    const bool wasWriting = m_writing;
    m_writing = true;
    item(row, kColType)->setText(KindName(texts.kind, m_language));
    item(row, kColGain)->setText(texts.gain);
    item(row, kColFreq)->setText(texts.freq);
    item(row, kColQ)->setText(texts.q);
    m_writing = wasWriting;
}

QString CBandList::HeadingText(int column) const {
    return Text(kHeadings[static_cast<size_t>(column)], m_language);
}

void CBandList::ApplyLanguage(int language) {
    m_language = language == 1 ? 1 : 0;
    for (int c = 0; c < kColumnCount; ++c)
        horizontalHeaderItem(c)->setText(HeadingText(c));
    setAccessibleName(Text(kListName, m_language));
    for (int r = 0; r < rowCount(); ++r)
        ShowRow(r);
}

void CBandList::changeEvent(QEvent* event) {
    QTableWidget::changeEvent(event);
    // Widths depend on the font's metrics, so a new font refits them.
    if (event->type() == QEvent::FontChange) FitColumns();
}

void CBandList::FitColumns() {
    // The widest text each column can hold: two-digit row numbers, -15 dB, 20000 Hz and a Q of 30.
    std::array<QStringList, kColumnCount> longest{
        QStringList{QStringLiteral("99")}, {},
        {FromStd(FormatGain(-15.0))},      {FromStd(FormatHz(20000))},
        {FromStd(FormatQ(30.0))},
    };
    // Every type caption in both languages, so switching language never changes the column width.
    for (int kind = 0; kind < kUserKindCount; ++kind)
        for (int language : {0, 1})
            longest[1] << KindName(kind, language);
    const QFontMetrics fm(font());
    // Room for the cell's own margins and the focus frame.
    const int pad = 2 * fm.horizontalAdvance(QLatin1Char(' ')) + 8;
    for (int c = 0; c < kColumnCount; ++c) {
        int width = kColumnWidths[static_cast<size_t>(c)];
        for (const QString& text : longest[static_cast<size_t>(c)])
            width = std::max(width, fm.horizontalAdvance(text) + pad);
        setColumnWidth(c, width);
    }
}

QString CBandList::CellText(int row, int column) const {
    const QTableWidgetItem* it = item(row, column);
    return it ? it->text() : QString();
}

int CBandList::RowKind(int row) const {
    // -1 for a row outside the table.
    return row >= 0 && row < rowCount() ? m_rows[static_cast<size_t>(row)].kind : -1;
}

void CBandList::OnItemChanged(QTableWidgetItem* changed) {
    // Writes made by ShowRow are not user edits.
    if (m_writing) return;
    const int row = changed->row();
    const int column = changed->column();
    if (row < 0 || row >= rowCount()) return;

    if (column == kColType) {
        const QString text = changed->text();
        // Compared with the captions of the current language, OFF included; text that matches none
        // reports nothing.
        for (int kind = kFilterOff; kind < kUserKindCount; ++kind) {
            if (text == KindName(kind, m_language)) {
                emit TypeEdited(row, kind);
                break;
            }
        }
    } else if (column == kColGain || column == kColFreq || column == kColQ) {
        // All three numbers are read from the row's cells, not only the edited one, so every edit
        // reports the full band.
        const auto number = [&](int c) {
            return ParseLeadingNumber(CellText(row, c).toStdString());
        };
        const double gain =
            std::clamp(number(kColGain), double(kBandGainMin), double(kBandGainMax));
        const double q = std::clamp(number(kColQ), 0.0, double(kPeqQMax));
        double freq = number(kColFreq);
        // A frequency that parses as exactly 0 is passed on as 0, unclamped, unlike gain and Q.
        if (freq != 0.0) freq = std::clamp(freq, double(kBandFreqMin), double(kBandFreqMax));
        emit ValuesEdited(row, gain, freq, q);
    }
    // The row shows the band, not the typing: a host that took the edit has rewritten it.
    if (row < rowCount()) ShowRow(row);
}

} // namespace fenno
