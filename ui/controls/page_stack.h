// CTabWnd: a QStackedWidget that shows one of its page windows at a time.
#pragma once

#include <QStackedWidget>

namespace fenno {

// Has no tab bar of its own: the owning window drives it with its page buttons. What it adds
// to QStackedWidget: select() refuses an unknown index, and hidden pages keep the client
// size too, so a page can be measured (and clicked at computed points) before it shows.
class CTabWnd : public QStackedWidget {
    Q_OBJECT
  public:
    explicit CTabWnd(QWidget* parent = nullptr);

    // Takes the page as a child filling the client area. The first page added is shown,
    // later ones start hidden. Returns the page's index.
    int addPage(QWidget* page);

    // Shows the page at index and hides the others. Returns index, or -1 (nothing changes)
    // when there is no such page.
    int select(int index);

    QWidget* page(int index) const { return widget(index); }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void layoutPages();
};

} // namespace fenno
