/*
 * Two auto-repeating arrows in a column step an integer kept inside [min, max]. Clicks go through
 * Step, which emits stepped only when the value really moves. setRange and setValue change the
 * value silently, so an owner can sync it from elsewhere without echoing it back.
 */
#include "ui/channels/surround/spin_button.h"

#include "ui/controls/control_id.h"

#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace fenno {

CSpinButton::CSpinButton(int controlId, QWidget* parent)
    : QWidget(parent), m_up(new QToolButton(this)), m_down(new QToolButton(this)) {
    SetControlId(this, controlId);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton* b : {m_up, m_down}) {
        b->setArrowType(b == m_up ? Qt::UpArrow : Qt::DownArrow);
        b->setAutoRepeat(true);
        // The field beside the arrows is the keyboard's way in.
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(16, 11);
        layout->addWidget(b);
    }
    connect(m_up, &QToolButton::clicked, this, [this] { Step(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { Step(-1); });
}

void CSpinButton::setRange(int min, int max) {
    // A reversed range such as (5, 1) becomes 1..5.
    if (min > max) std::swap(min, max);
    m_min = min;
    m_max = max;
    m_value = std::clamp(m_value, m_min, m_max);
}

void CSpinButton::setValue(int value) {
    m_value = std::clamp(value, m_min, m_max);
}

void CSpinButton::setAccessibleNames(const QString& name) {
    setAccessibleName(name);
    m_up->setAccessibleName(name + QStringLiteral(" +"));
    m_down->setAccessibleName(name + QStringLiteral(" -"));
}

void CSpinButton::Step(int delta) {
    const int next = std::clamp(m_value + delta, m_min, m_max);
    // At a bound, a click changes nothing and emits nothing.
    if (next == m_value) return;
    m_value = next;
    emit stepped(m_value);
}

} // namespace fenno
