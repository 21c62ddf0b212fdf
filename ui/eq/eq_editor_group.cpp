/*
 * Lays out a fixed-width side pane, which shows either the band list or the band editor (with an
 * optional crossover selector), beside the EQ panel, and routes every edit through the panel
 * before anything is written. Handle drags, list rows, the editor and the crossover selector all
 * end in the panel's setters. WriteBand then sends the panel's band, with any group followers, to
 * each target block, and RefreshBand redraws the list row and, for the selected band, the editor.
 * m_selected is the shared state: it decides whether the list or the editor is shown and which
 * band the editor and selector act on. Reload rebuilds everything from the store.
 */
#include "ui/eq/eq_editor_group.h"

#include "eq/eq_block.h"
#include "eq/eq_group.h"
#include "protocol/commands.h"
#include "protocol/param_store.h"
#include "ui/eq/band_editor.h"
#include "ui/eq/band_list.h"
#include "ui/eq/eq_panel.h"
#include "ui/eq/eq_plot_geometry.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace fenno {
namespace {

// Fixed width for the side pane, so switching between the list and the editor never resizes the
// graph.
constexpr int kSideWidth = 300;

// Stored frequencies are whole Hz; a record outside the band limits is brought inside.
float StoredFrequency(int hz) {
    // A record of 0 stays 0 instead of being raised to kBandFreqMin; any other value, such as
    // 30000, is clamped into kBandFreqMin..kBandFreqMax.
    return hz == 0 ? 0.0f : std::clamp(float(hz), kBandFreqMin, kBandFreqMax);
}

} // namespace

// Nothing is loaded here: m_block starts at -1, so the panel shows no block until SetBlock is
// called.
CEqEditorGroup::CEqEditorGroup(Commands& commands, const ParamStore& store, EqEditorOptions options,
                               QWidget* parent)
    : QWidget(parent), m_commands(commands), m_store(store), m_options(options) {
    m_panel = new CEqPanel(this);
    m_side = new QStackedWidget(this);
    m_side->setFixedWidth(kSideWidth);
    // Starts with 10 rows; Reload resizes the list to ListRows() once a block is set.
    m_list = new CBandList(10, m_side);
    m_editorPane = new QWidget(m_side);
    m_editor = new CBandEditor(m_editorPane);
    auto* pane = new QVBoxLayout(m_editorPane);
    pane->setContentsMargins(0, 0, 0, 0);
    pane->addWidget(m_editor);
    // Without this option m_crossover stays null, and every later use checks it.
    if (m_options.crossoverSelector) {
        m_crossover = new CCrossoverSelector(m_editorPane);
        // Hidden until UpdateCrossover finds a selected crossover master in a pass form.
        m_crossover->hide();
        pane->addWidget(m_crossover);
    }
    // The stretch keeps the editor and selector at the top of the pane.
    pane->addStretch(1);
    // ShowEditor switches pages by widget, so this insertion order does not matter.
    m_side->addWidget(m_list);
    m_side->addWidget(m_editorPane);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(m_side);
    // Stretch 1 gives the panel all the width left after the fixed side pane.
    row->addWidget(m_panel, 1);

    connect(m_panel, &CEqPanel::BandChanged, this, &CEqEditorGroup::OnBandChanged);
    connect(m_panel, &CEqPanel::BandGrabbed, this, &CEqEditorGroup::OnBandGrabbed);
    connect(m_panel, &CEqPanel::BackgroundClicked, this, &CEqEditorGroup::OnBackgroundClicked);
    connect(m_panel, &CEqPanel::CopyPasteRequest, this, &CEqEditorGroup::OnCopyPaste);
    connect(m_panel, &CEqPanel::MeasureCommand, this, &CEqEditorGroup::RunMeasureCommand);
    connect(m_list, &CBandList::TypeEdited, this, &CEqEditorGroup::OnListType);
    connect(m_list, &CBandList::ValuesEdited, this, &CEqEditorGroup::OnListValues);
    connect(m_editor, &CBandEditor::Applied, this, &CEqEditorGroup::OnEditorApplied);
    connect(m_editor, &CBandEditor::TypeChosen, this, &CEqEditorGroup::OnEditorType);
    if (m_crossover)
        connect(m_crossover, &CCrossoverSelector::FamilyChosen, this, &CEqEditorGroup::OnFamily);
    ShowEditor(false);
}

CEqEditorGroup::~CEqEditorGroup() = default;

// When both functions are set, copy and paste use the shared clipboard; with empty functions
// OnCopyPaste falls back to m_ownClipboard, which only this group sees.
void CEqEditorGroup::SetClipboard(std::function<int()> get, std::function<void(int)> set) {
    m_getClipboard = std::move(get);
    m_setClipboard = std::move(set);
}

int CEqEditorGroup::ListRows() const {
    if (m_options.listRows > 0) return m_options.listRows;
    // Output blocks list only the bands that can be picked; the crossover sections and the
    // delay split slots are never listed.
    if (IsOutputBlock(m_block)) return kPressableOutputBands;
    // At least one row, even for an invalid block where BlockBands is 0.
    return std::max(1, BlockBands());
}

int CEqEditorGroup::BlockBands() const {
    // The record EQ has no records in the device image but five bands on the PC.
    return IsValidBlock(m_block) ? kEqBlocks[m_block].bands : 0;
}

void CEqEditorGroup::SetListRows(int rows) {
    m_options.listRows = rows;
    Reload();
}

void CEqEditorGroup::SetBlock(int block) {
    m_block = block;
    Reload();
}

void CEqEditorGroup::Reload() {
    // The selection is cleared before the early return, so a block of -1 still leaves nothing
    // selected.
    m_selected = -1;
    m_panel->SetSelectedBand(-1);
    if (m_block < 0) return;
    m_panel->SetBlock(m_block);
    // Only bands that both the block and the panel hold are read; for example, 15 block bands on a
    // 10-band panel reads 10.
    const int count = std::min(BlockBands(), m_panel->BandCount());
    for (int i = 0; i < count; ++i) {
        const EqRecord r = m_store.ReadEqBand(m_block, i);
        m_panel->SetBandKind(i, r.type);
        m_panel->SetBandGain(i, r.gainDb);
        m_panel->SetBandFrequency(i, StoredFrequency(r.freqHz));
        m_panel->SetBandQ(i, r.q);
    }
    // The row count is set before the rows are filled, because SetRow ignores rows outside the
    // list.
    m_list->SetRowCount(ListRows());
    for (int i = 0; i < ListRows(); ++i)
        RefreshBand(i);
    ShowEditor(false);
    UpdateOverlay();
    // Emitted after the panel, list and overlay are current.
    emit reloaded();
}

void CEqEditorGroup::SetBypassShown(bool shown) {
    m_panel->SetBypassShown(shown);
}

void CEqEditorGroup::ApplyLanguage(int language) {
    m_language = language;
    m_panel->SetLanguage(language);
    m_list->ApplyLanguage(language);
    m_editor->ApplyLanguage(language);
    if (m_crossover) m_crossover->ApplyLanguage(language);
    // Rows are rewritten so their type names follow the new language.
    for (int i = 0; i < ListRows(); ++i)
        RefreshBand(i);
    UpdateListMenu();
}

void CEqEditorGroup::SelectBand(int band) {
    // A negative or unknown band acts like a click on the empty graph and returns to the list.
    if (band < 0 || !m_panel->Band(band)) {
        OnBackgroundClicked();
        return;
    }
    m_panel->SetSelectedBand(band);
    OnBandGrabbed(band);
}

void CEqEditorGroup::ShowEditor(bool editor) {
    // The cast gives both branches of the conditional the type QWidget*.
    m_side->setCurrentWidget(editor ? m_editorPane : static_cast<QWidget*>(m_list));
    // Hiding the selector with the editor keeps it from reappearing stale; OnBandGrabbed decides
    // again through UpdateCrossover.
    if (!editor && m_crossover) m_crossover->hide();
}

// ---- from the panel ----

void CEqEditorGroup::OnBandChanged(int band) {
    // The panel has already applied the band rules, so the band is sent as it stands and then
    // shown.
    WriteBand(band);
    RefreshBand(band);
}

void CEqEditorGroup::OnBandGrabbed(int band) {
    // m_selected is set before RefreshBand, so the refresh also fills the editor for this band.
    m_selected = band;
    ShowEditor(true);
    RefreshBand(band);
    UpdateCrossover();
}

void CEqEditorGroup::OnBackgroundClicked() {
    if (m_selected < 0) return;
    m_selected = -1;
    ShowEditor(false);
}

void CEqEditorGroup::OnCopyPaste(int paste, int block) {
    // The clipboard is read before a copy can change it; a paste uses the block copied earlier.
    const int copied = m_getClipboard ? m_getClipboard() : m_ownClipboard;
    // paste == 0 is a copy, which only records the block.
    if (paste == 0) {
        if (m_setClipboard)
            m_setClipboard(block);
        else
            m_ownClipboard = block;
    } else if (copied >= 0) {
        // A host paste handler replaces the default CopyEqBlock.
        if (m_paste)
            m_paste(copied, block);
        else
            m_commands.CopyEqBlock(copied, block);
    }
    // Both end with the block as the store holds it (a paste before any copy changes nothing).
    Reload();
}

// ---- from the list and the editor ----

void CEqEditorGroup::SetKind(int band, int kind) {
    const EqBand* b = m_panel->Band(band);
    if (!b) return;
    if (kind >= kFilterPeq && kind <= kFilterHighShelf) {
        // A crossover master takes the default sections of the kind (Butterworth 24 dB for LP
        // and HP); a plain band just changes kind.
        m_panel->SetGroupKind(band, kind);
    } else {
        m_panel->SetBandKind(band, kind);
    }
}

void CEqEditorGroup::OnListType(int band, int kind) {
    // The kind goes into the panel, then to the device, then to the row and editor; the crossover
    // selector only concerns the selected band.
    SetKind(band, kind);
    WriteBand(band);
    RefreshBand(band);
    if (band == m_selected) UpdateCrossover();
}

void CEqEditorGroup::OnListValues(int band, double gain, double freq, double q) {
    const EqBand* b = m_panel->Band(band);
    if (!b) return;
    // The band rules run in the panel; what is written is the panel's band, never the typed text.
    m_panel->SetBandGain(band, float(gain));
    // A frequency of 0 leaves the band's frequency as it was, while gain and Q are still applied.
    if (freq != 0.0) {
        const float hz = std::clamp(float(freq), kBandFreqMin, kBandFreqMax);
        m_panel->SetBandFrequency(band, hz);
        // Followers take the master's frequency; the loop is bounded by kMaxFollowers and skips
        // negative slots.
        for (int k = 0; k < std::min(b->followerCount, kMaxFollowers); ++k)
            if (b->followers[k] >= 0) m_panel->SetBandFrequency(b->followers[k], hz);
    }
    m_panel->SetBandQ(band, float(q));
    WriteBand(band);
    RefreshBand(band);
}

void CEqEditorGroup::OnEditorApplied(double gain, double freq, double q) {
    if (m_selected < 0) return;
    // The clamp turns an editor frequency of 0 into kBandFreqMin, so an edit from the editor
    // always sets the frequency and never means "leave it".
    OnListValues(m_selected, gain, std::clamp(freq, double(kBandFreqMin), double(kBandFreqMax)), q);
}

void CEqEditorGroup::OnEditorType(int kind) {
    if (m_selected < 0) return;
    OnListType(m_selected, kind);
}

void CEqEditorGroup::OnFamily(int code) {
    const EqBand* b = m_selected >= 0 ? m_panel->Band(m_selected) : nullptr;
    if (!b || !IsGroupMaster(*b)) return;
    // The family's low-pass or high-pass form follows the parity of the master's kind.
    m_panel->SetGroupCrossover(m_selected, code);
    // WriteBand sends the master together with its followers' new sections.
    WriteBand(m_selected);
    RefreshBand(m_selected);
}

void CEqEditorGroup::UpdateCrossover() {
    if (!m_crossover) return;
    const EqBand* b = m_selected >= 0 ? m_panel->Band(m_selected) : nullptr;
    // Shown only for a crossover master in a low-pass or high-pass form (kinds 2, 3, 6..21).
    const bool pass =
        b && IsGroupMaster(*b) &&
        (b->kind == kFilterLowPass || b->kind == kFilterHighPass || b->kind > kFilterHighShelf);
    if (!pass) {
        m_crossover->hide();
        return;
    }
    int listKind = SimpleKind(b->kind);
    const auto bands = m_panel->Bands();
    // An out-of-range follower index, such as -1, reads as kind 0.
    auto kindOf = [&](int i) { return i >= 0 && i < int(bands.size()) ? bands[i].kind : 0; };
    const int family = ClassifyGroup(b->kind, kindOf(b->followers[0]), kindOf(b->followers[1]),
                                     kindOf(b->followers[2]), listKind);
    m_crossover->ShowFamily(family);
    m_crossover->show();
}

// ---- writing and showing ----

std::vector<int> CEqEditorGroup::TargetBlocksNow() const {
    // Without a host target function, writes go only to the shown block.
    return m_targets ? m_targets(m_block) : std::vector<int>{m_block};
}

void CEqEditorGroup::WriteBand(int band) {
    const EqBand* b = m_panel->Band(band);
    if (!b || m_block < 0) return;
    const std::vector<int> blocks = TargetBlocksNow();
    // The frequency is rounded to whole Hz, so 1000.6 is sent as 1001, matching the whole-Hz
    // records that StoredFrequency reads back.
    auto write = [&](int block, const EqBand& e, int index) {
        m_commands.SetEqBand(block, index, e.kind, int(std::lround(e.frequency)), e.gain, e.q);
    };
    // Each target block receives the master first, then its followers in slot order.
    for (int block : blocks) {
        write(block, *b, band);
        for (int k = 0; k < std::min(b->followerCount, kMaxFollowers); ++k)
            if (const EqBand* f = m_panel->Band(b->followers[k])) write(block, *f, b->followers[k]);
    }
    // Emitted once per band, however many blocks were written.
    emit bandWritten(band);
}

void CEqEditorGroup::RefreshBand(int band) {
    const EqBand* b = m_panel->Band(band);
    if (!b) return;
    // All bands are passed so that a group master can be classified together with its followers.
    const int listKind = BandListKind(m_panel->Bands(), band);
    // Bands beyond the list rows get no row but still reach the editor when they are selected.
    if (band < ListRows()) m_list->SetRow(band, *b, listKind);
    if (band == m_selected) m_editor->Show(band, *b, listKind);
}

} // namespace fenno
