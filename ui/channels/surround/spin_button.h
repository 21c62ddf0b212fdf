// CSpinButton: a pair of up/down arrows beside a text field, stepping an integer in a range.
#pragma once

#include <QWidget>

class QToolButton;

namespace fenno {

// The field beside it shows the value in its own words; the arrows only step it. A step that
// would leave the range changes nothing and reports nothing.
class CSpinButton : public QWidget {
    Q_OBJECT
  public:
    explicit CSpinButton(int controlId, QWidget* parent = nullptr);

    void setRange(int min, int max); // keeps the value inside; sends no notification
    void setValue(int value);        // clamped; sends no notification
    int value() const { return m_value; }
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }

    // Names the two arrows for assistive tools ("<name> +", "<name> -").
    void setAccessibleNames(const QString& name);
    QToolButton* upButton() const { return m_up; }
    QToolButton* downButton() const { return m_down; }

  signals:
    // A click on an arrow moved the value.
    void stepped(int value);

  private:
    void Step(int delta);

    int m_min = 0;
    int m_max = 100;
    int m_value = 0;
    QToolButton* m_up;
    QToolButton* m_down;
};

} // namespace fenno
