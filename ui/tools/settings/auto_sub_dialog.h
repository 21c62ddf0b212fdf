// CAutoSubDlg: the small automatic SUB decay window — the same switch and level as the features
// page's automatic SUB group, sent as they change.
#pragma once

#include "ui/page/page.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QWheelEvent;

namespace fenno {

class CXBmpSlider;
class PageContext;

class CAutoSubDlg : public QDialog, public CRefreshable {
    Q_OBJECT
  public:
    static constexpr int kTemplateId = 410;

    CAutoSubDlg(PageContext& context, QWidget* parent = nullptr);

    void RefreshFromStore() override;
    void ApplyLanguage(int language) override;

    QCheckBox* EnableBox() const { return m_enable; }
    CXBmpSlider* LevelSlider() const { return m_slider; }
    QLabel* LevelText() const { return m_text; }
    QLabel* LevelLabel() const { return m_label; }

  protected:
    void wheelEvent(QWheelEvent* event) override;

  private:
    void ShowEnabled(bool on);
    void OnToggled(bool on);
    void OnLevel(int position);

    PageContext& m_ctx;
    bool m_forwardingWheel = false;
    QCheckBox* m_enable;
    QLabel* m_label;
    CXBmpSlider* m_slider;
    QLabel* m_text;
    QLabel* m_explanation;
};

} // namespace fenno
