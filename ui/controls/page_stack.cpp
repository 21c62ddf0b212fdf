#include "ui/controls/page_stack.h"

#include <QResizeEvent>

namespace fenno {

CTabWnd::CTabWnd(QWidget* parent) : QStackedWidget(parent) {}

int CTabWnd::addPage(QWidget* page) {
    const int index = addWidget(page);
    page->setGeometry(contentsRect());
    return index;
}

int CTabWnd::select(int index) {
    if (index < 0 || index >= count()) return -1;
    setCurrentIndex(index);
    return index;
}

// QStackedLayout sizes only the current page. The selected page stays the one shown: going
// back to the first page on each resize would leave the owner's page buttons pointing elsewhere.
void CTabWnd::resizeEvent(QResizeEvent* event) {
    QStackedWidget::resizeEvent(event);
    layoutPages();
}

void CTabWnd::layoutPages() {
    for (int i = 0; i < count(); ++i)
        widget(i)->setGeometry(contentsRect());
}

} // namespace fenno
