// CEffectEqBox: a captioned small EQ preview of one effect unit that opens its editor on a click.
#pragma once

#include <QAbstractButton>

class QLabel;

namespace fenno {

class CSmallEqPanel;

// A button whose face is the caption and the read-only curve. The curve takes no input of its
// own, so presses over it reach the box; assistive tools see a button named by the caption with
// the hint as its description.
class CEffectEqBox : public QAbstractButton {
    Q_OBJECT
  public:
    explicit CEffectEqBox(int controlId, QWidget* parent = nullptr);

    void SetCaption(const QString& caption, const QString& hint);
    QString Caption() const;
    CSmallEqPanel* Preview() const { return m_preview; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QLabel* m_caption;
    CSmallEqPanel* m_preview;
};

} // namespace fenno
