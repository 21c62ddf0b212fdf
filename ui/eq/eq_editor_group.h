// CEqEditorGroup: an EQ graph panel with its band list, band editor and optional crossover
// selector, and the wiring between them, shared by every page that edits an EQ block.
//
// The group owns the editing rules; its host owns where a write goes. Every edit runs the band
// rules in the panel first and then writes the panel's band (with a group master's sections) to
// each block the host names, so the screen and the device always agree.
#pragma once

#include <QWidget>
#include <functional>
#include <vector>

class QStackedWidget;

namespace fenno {

class CBandEditor;
class CBandList;
class CCrossoverSelector;
class CEqPanel;
class Commands;
struct ParamStore;

struct EqEditorOptions {
    // The output page's crossover family selector under the band editor.
    bool crossoverSelector = false;
    // Rows of the band list; 0 = as many as the block has bands that can be picked.
    int listRows = 0;
};

class CEqEditorGroup : public QWidget {
    Q_OBJECT
  public:
    // The blocks a band write of `block` goes to (the host's link set); default: just `block`.
    using TargetBlocks = std::function<std::vector<int>(int block)>;
    // Paste of `source` onto `block`; default: CopyEqBlock(source, block).
    using PasteHandler = std::function<void(int source, int block)>;

    CEqEditorGroup(Commands& commands, const ParamStore& store, EqEditorOptions options = {},
                   QWidget* parent = nullptr);
    ~CEqEditorGroup() override;

    void SetTargets(TargetBlocks targets) { m_targets = std::move(targets); }
    void SetPasteHandler(PasteHandler paste) { m_paste = std::move(paste); }
    // The process-wide EQ clipboard (the block of the last "Copy EQ", -1 before any).
    void SetClipboard(std::function<int()> get, std::function<void(int)> set);

    // Shows a block: panel reset to its defaults, then every band from EqImage, list rewritten,
    // selection cleared. Reload() does the same for the block shown.
    void SetBlock(int block);
    void Reload();
    // Rows of the band list (0: as many as the block has bands that can be picked); reloads.
    void SetListRows(int rows);
    int Block() const { return m_block; }

    void SetBypassShown(bool shown);
    void ApplyLanguage(int language);
    int Language() const { return m_language; }

    int SelectedBand() const { return m_selected; }
    // Selects a band as a press on its handle would (-1 clears).
    void SelectBand(int band);

    CEqPanel* Panel() const { return m_panel; }
    CBandList* List() const { return m_list; }
    CBandEditor* Editor() const { return m_editor; }
    CCrossoverSelector* Crossover() const { return m_crossover; }

  signals:
    // A band was written to the device (after the panel, list and editor were updated).
    void bandWritten(int band);
    // The block was reloaded from EqImage (after a paste, a reset or a host's refresh).
    void reloaded();

  private:
    void OnBandChanged(int band);
    void OnBandGrabbed(int band);
    void OnBackgroundClicked();
    void OnCopyPaste(int paste, int block);
    void OnListType(int band, int kind);
    void OnListValues(int band, double gain, double freq, double q);
    void OnEditorApplied(double gain, double freq, double q);
    void OnEditorType(int kind);
    void OnFamily(int code);
    void SetKind(int band, int kind);
    void WriteBand(int band);
    void RefreshBand(int band);
    void UpdateCrossover();
    void ShowEditor(bool editor);
    int ListRows() const;
    int BlockBands() const;

    Commands& m_commands;
    const ParamStore& m_store;
    EqEditorOptions m_options;
    TargetBlocks m_targets;
    PasteHandler m_paste;
    std::function<int()> m_getClipboard;
    std::function<void(int)> m_setClipboard;
    int m_ownClipboard = -1;

    int m_block = -1;
    int m_selected = -1;
    int m_language = 0;

    CEqPanel* m_panel;
    QStackedWidget* m_side;
    CBandList* m_list;
    QWidget* m_editorPane;
    CBandEditor* m_editor;
    CCrossoverSelector* m_crossover = nullptr;
};

} // namespace fenno
