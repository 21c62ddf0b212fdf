// CEqEditorGroup: an EQ graph panel with its band list, band editor and optional crossover
// selector, and the wiring between them, shared by every page that edits an EQ block.
//
// The group owns the editing rules; its host owns where a write goes. Every edit runs the band
// rules in the panel first and then writes the panel's band (with a group master's sections) to
// each block the host names, so the screen and the device always agree.
#pragma once

#include "measure/auto_eq.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QMenu;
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

    // Chooses a file to open (save false) or save; the path, empty when cancelled. `filters`
    // are QFileDialog filters separated by ";;", the chosen one goes to *selected.
    using FileChooser = std::function<QString(bool save, const QString& title,
                                              const QString& filters, QString* selected)>;

    void SetTargets(TargetBlocks targets) { m_targets = std::move(targets); }
    // Without a chooser the measurement commands are not offered.
    void SetFileChooser(FileChooser choose);
    // Offers "Import filters to all outputs…" (the output page).
    void SetAllOutputsImport(bool offered);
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
    // The band list's context menu (the same measurement commands as the graph's).
    QMenu* ListMenu() const { return m_listMenu; }

    // ---- filter files, measurement, target and the automatic EQ

    // Runs a CEqPanel::kCmdImportFilters .. kCmdImportAllOutputs command: the file commands
    // ask the chooser for a path first.
    void RunMeasureCommand(int command);
    // Each is one synchronous handler, so the edit history records it as one step. A problem
    // or a note is shown in a message box (and kept in LastMessage); false when nothing changed.
    bool ImportFilters(const QString& path);
    bool ImportFiltersToAllOutputs(const QString& path);
    bool ExportFilters(const QString& path, FilterFileFormat format, bool biquads = false);
    bool LoadMeasurement(const QString& path);
    bool LoadHouseCurve(const QString& path);
    void ClearMeasurement();
    void SetTarget(const Target& target);
    // The Auto EQ dialog (non-modal, deleted on close); null without a measurement.
    class CAutoEqDialog* OpenAutoEq();
    // Sends the bands to every block of the link set through the panel's band rules.
    void ApplyBandSettings(const std::vector<BandSetting>& bands);

    const std::optional<Curve>& Measurement() const { return m_measurement; }
    const AutoEqOptions& AutoOptions() const { return m_autoOptions; }
    // The text of the last message box shown for a measurement command.
    const QString& LastMessage() const { return m_lastMessage; }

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
    std::vector<int> TargetBlocksNow() const;
    void UpdateOverlay();
    void UpdateListMenu();
    void ShowMessage(const QString& text, bool warning);
    std::optional<std::string> ReadTextFile(const QString& path);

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

    FileChooser m_chooseFile;
    bool m_allOutputs = false;
    QMenu* m_listMenu = nullptr;
    QMenu* m_listTargetMenu = nullptr;
    std::optional<Curve> m_measurement;
    bool m_targetShown = false;
    AutoEqOptions m_autoOptions;
    QString m_lastMessage;
};

} // namespace fenno
