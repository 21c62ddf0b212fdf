// CBandList: the table of EQ bands beside an EQ graph, edited in place.
#pragma once

#include "eq/eq_band.h"

#include <QString>
#include <QTableWidget>
#include <span>
#include <vector>

namespace fenno {

// The type (0..5) a list row and the type buttons show for a kind: 0..5 as they are, a
// crossover section by its direction (even codes low-pass, odd high-pass), anything else OFF.
int SimpleKind(int kind);
// The same for band `index` of `bands`; a group master is classified with its followers by
// ClassifyGroup, and keeps SimpleKind of its own kind when the four sections match no row.
int BandListKind(std::span<const EqBand> bands, int index);

// One row per band: number, type, gain, frequency and Q. The list never writes a band: an edit
// is reported by a signal and the row keeps what it showed until the host rewrites it with
// SetRow (the host applies the band rules through the EQ panel and sends the band).
class CBandList : public QTableWidget {
    Q_OBJECT
  public:
    enum Column { kColNumber, kColType, kColGain, kColFreq, kColQ, kColumnCount };

    // Rows from the block: 5, 7, 8, 10 or 15 (any count from 1 to 40 works).
    explicit CBandList(int rowCount = 10, QWidget* parent = nullptr);

    // Sets the number of rows and shows them as before the first load.
    void SetRowCount(int rows);

    // Rewrites row `band` from a band: type name, "%+-.1fdB", "%.0fHz", "%.2f". Without a
    // list kind the row shows SimpleKind of the band's kind. Rows outside the list are ignored.
    void SetRow(int band, const EqBand& eqBand);
    void SetRow(int band, const EqBand& eqBand, int listKind);
    // Rows 0 .. rows-1 from the panel's bands, group masters classified with their followers.
    void SetRows(std::span<const EqBand> bands);

    // Headings, type names, the type drop-down and accessible names; 0 Chinese, 1 English.
    void ApplyLanguage(int language);
    int Language() const { return m_language; }

    QString CellText(int row, int column) const;
    // The kind the type cell of a row shows.
    int RowKind(int row) const;

  signals:
    // A type name of the current language was chosen for a band (kind 0..5).
    void TypeEdited(int band, int kind);
    // A gain, frequency or Q cell was edited: the row's three texts as numbers. Gain is within
    // ±15 dB, Q within 0..30 (0: leave the Q), frequency within 20..20000 Hz or 0 for "leave
    // the frequency as it was".
    void ValuesEdited(int band, double gain, double freq, double q);

  protected:
    void changeEvent(QEvent* event) override;

  private:
    struct RowTexts {
        int kind = 1;
        QString gain, freq, q;
    };

    void ShowRow(int row);
    void OnItemChanged(QTableWidgetItem* changed);
    QString HeadingText(int column) const;
    // The design widths, widened where this font needs more for a column's longest text.
    void FitColumns();

    int m_language = 0;
    bool m_writing = false;
    std::vector<RowTexts> m_rows;
};

} // namespace fenno
