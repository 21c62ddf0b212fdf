// CVelkorv13View: the main view — the page area below the ribbon, one page at a time.
#pragma once

#include "ui/page/page.h"

#include <QPointer>
#include <QWidget>

namespace fenno {

class CVelkorv13View : public QWidget {
    Q_OBJECT
  public:
    // The smallest area a page is laid out in, whatever the view's size.
    static constexpr QSize kMinPageSize{1024, 520};

    explicit CVelkorv13View(QWidget* parent = nullptr);
    ~CVelkorv13View() override;

    CViewPage* CurrentPage() const { return m_page.data(); }
    // Shows page (made with this view as its parent) in place of the shown one.
    void SetPage(CViewPage* page);

  protected:
    void resizeEvent(QResizeEvent* e) override;

  private:
    void PlacePage();

    QPointer<CViewPage> m_page;
};

} // namespace fenno
