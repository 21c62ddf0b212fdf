#include "app/main_view.h"

#include <QPalette>

namespace fenno {

CVelkorv13View::CVelkorv13View(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xe9, 0xef, 0xf7));
    setPalette(pal);
}

CVelkorv13View::~CVelkorv13View() = default;

void CVelkorv13View::SetPage(CViewPage* page) {
    // A page may ask for its successor from one of its own handlers: let it finish first.
    if (CViewPage* old = m_page.data(); old && old != page) {
        old->hide();
        old->deleteLater();
    }
    m_page = page;
    if (!m_page) return;
    PlacePage();
    m_page->show();
}

void CVelkorv13View::PlacePage() {
    if (!m_page) return;
    m_page->setGeometry(QRect(QPoint(0, 0), size().expandedTo(kMinPageSize)));
}

void CVelkorv13View::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    PlacePage();
}

} // namespace fenno
