/*
 * Shows a radio button, a level slider and a percent text for each music source, and sends the
 * chosen source and each level as they change. The base class creates all fourteen rows once;
 * Arrange places the rows of an InputLayout on grid slots and hides the rest. RefreshFromStore
 * first calls the subclass's UpdateRows, then loads the levels and the checked source under signal
 * blockers. CDialogMusicInput arranges a fixed layout by template and only reveals its optional
 * row, while CDialogMusicInputSet rebuilds its layout from the board code on every refresh.
 */
#include "ui/tools/settings/input_source_window.h"

#include "protocol/commands.h"
#include "protocol/device_state.h"
#include "protocol/model_rules.h"
#include "protocol/param_address.h"
#include "protocol/param_store.h"
#include "protocol/value_convert.h"
#include "ui/controls/control_id.h"
#include "ui/controls/image_slider.h"
#include "ui/controls/page_widgets.h"
#include "ui/page/page_context.h"
#include "ui/tools/settings/wheel_forward.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace fenno {
namespace {

// The percent range shared by every level slider and by the levels read from the store.
constexpr int kLevelMin = 0, kLevelMax = 100;
constexpr int kSliderWidth = 240;
// Room below the last row, as the board-code layout asks.
constexpr int kBottomRoom = 60;

QString PercentText(int value) {
    return QString::fromStdString(FormatPercent(value));
}

} // namespace

CMusicInputDialogBase::CMusicInputDialogBase(PageContext& context, int captionTemplate,
                                             QWidget* parent)
    : QDialog(parent), m_ctx(context), m_captionTemplate(captionTemplate) {
    setModal(false);
    PaintBackground(this);

    // The rows live in one frame; the caption walker looks through it to the row controls.
    m_rowArea = new QWidget(this);
    m_rowArea->setProperty("captionPassThrough", true);
    m_grid = new QGridLayout(m_rowArea);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setVerticalSpacing(0);
    m_grid->setHorizontalSpacing(12);
    m_grid->setColumnStretch(1, 1);
    m_group = new QButtonGroup(this);
    // Every source gets its widgets here, shown or not, so a later layout only moves and reveals
    // them. Each button's id in the group is its source code.
    for (int code = 0; code < kInputSourceCount; ++code) {
        const InputSourceIds& ids = kInputSources[size_t(code)];
        Row& r = m_rows[size_t(code)];
        r.button = new QRadioButton(QString::fromUtf8(ids.caption), m_rowArea);
        SetControlId(r.button, ids.button);
        m_group->addButton(r.button, code);
        r.slider = MakeImageSlider(ids.slider, kNarrowSliderArt, kPageBackground, m_rowArea);
        r.slider->setRange(kLevelMin, kLevelMax);
        r.slider->setMinimumWidth(kSliderWidth);
        r.text = new QLabel(PercentText(0), m_rowArea);
        SetControlId(r.text, ids.text);
        r.text->setMinimumWidth(r.text->fontMetrics().horizontalAdvance(QStringLiteral("100%")));
        r.text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The lambda captures the code, so each slider sends to its own source's level address.
        connect(r.slider, &CXBmpSlider::positionChanged, this,
                [this, code](int, int pos) { OnLevel(code, pos); });
    }
    // Toggled rather than clicked, so that assistive tools pick a source too.
    connect(m_group, &QButtonGroup::idToggled, this, &CMusicInputDialogBase::OnSourceToggled);
    // A click on the source already chosen toggles nothing but still chooses it again.
    connect(m_group, &QButtonGroup::idClicked, this, [this](int code) {
        // Sends only for a click that toggled nothing. The flag is cleared in both cases, so it
        // never carries over to a later click.
        if (!m_sentByToggle)
            m_ctx.Cmd().SetParam(kMusicInputSource.module, kMusicInputSource.index, code);
        m_sentByToggle = false;
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, kBottomRoom);
    layout->addWidget(m_rowArea);
    // The window is exactly as tall as its rows, and follows them when they change.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Only a visible window reloads here; a hidden one waits for the next RefreshFromStore.
    connect(&m_ctx.Events(), &DeviceSignals::storesReplaced, this, [this] {
        if (isVisible()) RefreshFromStore();
    });
}

QRadioButton* CMusicInputDialogBase::SourceButton(int code) const {
    // Codes outside 0..13, such as the -1 from InputSourceCode, give null instead of indexing past
    // the array.
    return code >= 0 && code < kInputSourceCount ? m_rows[size_t(code)].button : nullptr;
}

CXBmpSlider* CMusicInputDialogBase::LevelSlider(int code) const {
    return code >= 0 && code < kInputSourceCount ? m_rows[size_t(code)].slider : nullptr;
}

QLabel* CMusicInputDialogBase::LevelText(int code) const {
    return code >= 0 && code < kInputSourceCount ? m_rows[size_t(code)].text : nullptr;
}

bool CMusicInputDialogBase::RowShown(int code) const {
    // The -1 from InputSourceCode counts as not shown, which leaves every button unchecked in
    // ShowSource.
    return code >= 0 && code < kInputSourceCount && m_rows[size_t(code)].shown;
}

// The pixel top of the code's slot, 35 pixels per slot: slot 2 gives 70. Returns -1 when the
// current layout has no row for the code.
int CMusicInputDialogBase::SlotTop(int code) const {
    const InputRow* row = m_layout.find(code);
    return row ? row->slot * kInputSlotHeight : -1;
}

// Every widget leaves the grid first, and then the minimum heights of both the old and the new
// slots are reset to 0, so a shorter layout leaves no tall empty rows behind.
void CMusicInputDialogBase::Arrange(const InputLayout& layout) {
    for (Row& r : m_rows) {
        for (QWidget* w : {static_cast<QWidget*>(r.button), static_cast<QWidget*>(r.slider),
                           static_cast<QWidget*>(r.text)})
            m_grid->removeWidget(w);
        r.shown = false;
        r.button->hide();
        r.slider->hide();
        r.text->hide();
    }
    // Takes the larger of the two counts, since m_layout still holds the old layout at this point.
    for (int slot = 0; slot < std::max(m_layout.slotCount(), layout.slotCount()); ++slot)
        m_grid->setRowMinimumHeight(slot, 0);
    m_layout = layout;
    // Every slot up to the last row keeps its height, so an absent first row leaves its gap.
    for (int slot = 0; slot < m_layout.slotCount(); ++slot)
        m_grid->setRowMinimumHeight(slot, kInputSlotHeight);
    for (const InputRow& row : m_layout.rows) {
        // Indexes by the row's code, which has to be 0..13; the layouts built in
        // input_source_layout only produce such codes.
        Row& r = m_rows[size_t(row.code)];
        r.button->setText(QString::fromStdString(row.caption));
        m_grid->addWidget(r.button, row.slot, 0);
        m_grid->addWidget(r.slider, row.slot, 1);
        m_grid->addWidget(r.text, row.slot, 2);
        // Optional rows are placed and named but stay hidden until UpdateRows shows them.
        if (!row.optional) ShowRow(row.code, true);
        NameRow(row.code);
    }
}

void CMusicInputDialogBase::ShowRow(int code, bool shown) {
    // The shown flag is what RowShown and ShowSource read; widget visibility alone is never
    // checked.
    Row& r = m_rows[size_t(code)];
    r.shown = shown;
    r.button->setVisible(shown);
    r.slider->setVisible(shown);
    r.text->setVisible(shown);
}

void CMusicInputDialogBase::NameRow(int code) {
    const Row& r = m_rows[size_t(code)];
    const QString caption = r.button->text();
    // Names are built from the button's current text, so they follow the caption the layout gave
    // it.
    r.slider->setAccessibleName(caption + PickText(m_language, " 音量", " level"));
    r.text->setAccessibleName(caption + PickText(m_language, " 音量值", " level value"));
}

void CMusicInputDialogBase::RefreshFromStore() {
    // Rows are updated first so that ShowSource below sees the current shown flags.
    UpdateRows();
    // Levels load for all fourteen sources, hidden rows included, so a row revealed later already
    // shows its level.
    for (int code = 0; code < kInputSourceCount; ++code) {
        const ParamAddress a = MusicSourceLevel(code);
        const int level =
            SafeSliderPosition(m_ctx.Store().Host(a.module, a.index), 1, kLevelMin, kLevelMax);
        Row& r = m_rows[size_t(code)];
        // Blocked so that setPos does not emit positionChanged and send the level straight back.
        const QSignalBlocker quiet(r.slider);
        r.slider->setPos(level);
        r.text->setText(PercentText(level));
    }
    ShowSource();
}

// A source the device names but this panel has no button for checks nothing.
void CMusicInputDialogBase::ShowSource() {
    const double host = m_ctx.Store().Host(kMusicInputSource.module, kMusicInputSource.index);
    const int code = InputSourceCode(host);
    const bool shown = RowShown(code);
    // The group reports toggles of its own, past a blocker on the button.
    const QSignalBlocker quietGroup(m_group);
    // With exclusivity off, every button can be unchecked at once, which is needed when the stored
    // source has no shown row. Exclusivity is turned back on after the loop.
    m_group->setExclusive(false);
    for (int c = 0; c < kInputSourceCount; ++c) {
        QRadioButton* b = m_rows[size_t(c)].button;
        const QSignalBlocker quiet(b);
        // Only the button for the stored code is checked, and only when its row is shown.
        b->setChecked(shown && c == code);
    }
    m_group->setExclusive(true);
}

void CMusicInputDialogBase::ApplyLanguage(int language) {
    m_language = language;
    // The title depends on the template: the board-code window reads Input Source, and the model
    // window reads Music source setting.
    setWindowTitle(m_captionTemplate == CDialogMusicInputSet::kTemplateId
                       ? PickText(language, "音源设置", "Input Source")
                       : PickText(language, "音源设置", "Music source setting"));
    m_ctx.ApplyCaptions(this, m_captionTemplate);
    // Accessible names are rebuilt because their level suffix depends on the language.
    for (const InputRow& row : m_layout.rows)
        NameRow(row.code);
}

void CMusicInputDialogBase::OnSourceToggled(int code, bool checked) {
    // The unchecking half of a change also arrives here and is ignored, so only the newly chosen
    // code is sent.
    if (!checked) return;
    m_ctx.Cmd().SetParam(kMusicInputSource.module, kMusicInputSource.index, code);
    // A click reports its toggle first; this keeps that click from sending a second time.
    m_sentByToggle = true;
}

void CMusicInputDialogBase::OnLevel(int code, int position) {
    const ParamAddress a = MusicSourceLevel(code);
    m_ctx.Cmd().SetParam(a.module, a.index, position);
    // Only the percent text is updated, because the slider already sits at this position.
    m_rows[size_t(code)].text->setText(PercentText(position));
}

void CMusicInputDialogBase::wheelEvent(QWheelEvent* event) {
    if (!ForwardWheelToFocusedSlider(this, event, m_forwardingWheel)) QDialog::wheelEvent(event);
}

CDialogMusicInput::CDialogMusicInput(PageContext& context, int layoutTemplate, QWidget* parent)
    : CMusicInputDialogBase(context, kTemplateId, parent) {
    // Arrange names the rows using the language held before ApplyLanguage runs; ApplyLanguage then
    // renames them in the current language.
    Arrange(ModelInputLayout(layoutTemplate));
    ApplyLanguage(m_ctx.Language());
}

void CDialogMusicInput::UpdateRows() {
    // The one firmware with the extra socket turns its row on; nothing turns it off again.
    const DeviceInfo info = m_ctx.State().Info();
    // The check runs on each refresh while the row is hidden. Once the row is shown, the rest of
    // the condition is skipped.
    for (const InputRow& row : Layout().rows)
        if (row.optional && !RowShown(row.code) &&
            !InputPageExtraControls(info.Model(), info.commandVersion).empty())
            ShowRow(row.code, true);
}

CDialogMusicInputSet::CDialogMusicInputSet(PageContext& context, QWidget* parent)
    : CMusicInputDialogBase(context, kTemplateId, parent) {
    Arrange(BoardInputLayout(InputBoardCodeOf(m_ctx.State().Info())));
    ApplyLanguage(m_ctx.Language());
}

void CDialogMusicInputSet::UpdateRows() {
    // Rebuilt on every refresh, so a board code that changed since the window opened rearranges
    // the rows before the levels and the source are loaded.
    Arrange(BoardInputLayout(InputBoardCodeOf(m_ctx.State().Info())));
}

} // namespace fenno
