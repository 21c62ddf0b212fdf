/*
 * A clickable box that shows a caption above a CSmallEqPanel curve, where the whole box is one
 * QAbstractButton, so clicks and focus belong to it. SetCaption puts the caption on the label, the
 * button text and the accessible name, and the hint on the tooltip and the accessible description.
 * paintEvent draws only a dotted focus frame, and the child widgets draw the rest.
 */
#include "ui/channels/music/effect_eq_box.h"

#include "ui/controls/control_id.h"
#include "ui/eq/small_eq_panel.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace fenno {

CEffectEqBox::CEffectEqBox(int controlId, QWidget* parent) : QAbstractButton(parent) {
    SetControlId(this, controlId);
    // Strong focus lets both Tab and a click focus the box, which is what shows the frame.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    m_caption = new QLabel(this);
    m_caption->setAlignment(Qt::AlignCenter);
    // The box is the button; its parts only show it.
    m_caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_preview = new CSmallEqPanel(this);
    m_preview->setMinimumSize(110, 64);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 2, 3, 3);
    layout->setSpacing(1);
    layout->addWidget(m_caption);
    // The preview takes all extra height, and the caption keeps its natural height.
    layout->addWidget(m_preview, 1);
}

void CEffectEqBox::SetCaption(const QString& caption, const QString& hint) {
    m_caption->setText(caption);
    // The button text mirrors the label, while Caption() reads the label.
    setText(caption);
    setAccessibleName(caption);
    setAccessibleDescription(hint);
    setToolTip(hint);
}

QString CEffectEqBox::Caption() const {
    return m_caption->text();
}

QSize CEffectEqBox::sizeHint() const {
    return {150, 104};
}

QSize CEffectEqBox::minimumSizeHint() const {
    return {118, 84};
}

void CEffectEqBox::paintEvent(QPaintEvent*) {
    // Nothing is painted without focus.
    if (!hasFocus()) return;
    QPainter p(this);
    p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
    // The rectangle is shrunk by one pixel so its right and bottom edges stay inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace fenno
