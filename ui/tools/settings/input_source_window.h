// CDialogMusicInput and CDialogMusicInputSet: the input source windows — one radio per source to
// pick the music input and a level slider per source — laid out by model or by board code.
#pragma once

#include "ui/page/page.h"
#include "ui/tools/settings/input_source_layout.h"

#include <QDialog>
#include <array>

class QButtonGroup;
class QGridLayout;
class QLabel;
class QRadioButton;
class QWheelEvent;

namespace fenno {

class CXBmpSlider;
class PageContext;

// The rows and their handling, shared by both windows; the subclasses decide which rows show.
class CMusicInputDialogBase : public QDialog, public CRefreshable {
    Q_OBJECT
  public:
    void RefreshFromStore() override;
    void ApplyLanguage(int language) override;

    QRadioButton* SourceButton(int code) const;
    CXBmpSlider* LevelSlider(int code) const;
    QLabel* LevelText(int code) const;
    bool RowShown(int code) const;
    // Rows currently placed (shown or waiting to be shown), top to bottom.
    const InputLayout& Layout() const { return m_layout; }
    // Top of a row's slot in the row area, in pixels.
    int SlotTop(int code) const;

  protected:
    CMusicInputDialogBase(PageContext& context, int captionTemplate, QWidget* parent);
    // Places the layout's rows; every other row is hidden.
    void Arrange(const InputLayout& layout);
    void ShowRow(int code, bool shown);
    // Called first on every refresh: which rows the window shows now.
    virtual void UpdateRows() {}
    void wheelEvent(QWheelEvent* event) override;

    PageContext& m_ctx;

  private:
    struct Row {
        QRadioButton* button = nullptr;
        CXBmpSlider* slider = nullptr;
        QLabel* text = nullptr;
        bool shown = false;
    };
    void OnSourceToggled(int code, bool checked);
    void OnLevel(int code, int position);
    void ShowSource();
    void NameRow(int code);

    int m_captionTemplate;
    int m_language = 0;
    bool m_forwardingWheel = false;
    bool m_sentByToggle = false;
    InputLayout m_layout;
    std::array<Row, kInputSourceCount> m_rows{};
    QButtonGroup* m_group;
    QGridLayout* m_grid;
    QWidget* m_rowArea;
};

// The layouts chosen by model name (512 and its variants); the layout is fixed for the window's
// life.
class CDialogMusicInput : public CMusicInputDialogBase {
    Q_OBJECT
  public:
    static constexpr int kTemplateId = 512;
    CDialogMusicInput(PageContext& context, int layoutTemplate, QWidget* parent = nullptr);

  protected:
    void UpdateRows() override;
};

// Rows arranged from the input board code the device reports, again on every refresh.
class CDialogMusicInputSet : public CMusicInputDialogBase {
    Q_OBJECT
  public:
    static constexpr int kTemplateId = 543;
    explicit CDialogMusicInputSet(PageContext& context, QWidget* parent = nullptr);

  protected:
    void UpdateRows() override;
};

} // namespace fenno
