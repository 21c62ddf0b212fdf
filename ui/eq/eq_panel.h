// CEqPanel: the interactive EQ graph every EQ editor embeds (grid, curves, band handles).
#pragma once

#include "eq/eq_model.h"
#include "ui/eq/eq_overlay.h"
#include "ui/eq/eq_paint.h"
#include "ui/eq/eq_plot_geometry.h"

#include <QString>
#include <QWidget>
#include <span>

class QMenu;

namespace fenno {

// Menu text of a measurement command (CEqPanel::kCmdImportFilters ..); empty for others.
QString EqMeasureCommandText(int command, int language);

// Draws one EqBlock's bands against a log frequency axis and lets the user edit them: left-drag
// a handle for frequency and gain, right-drag for Q, wheel and keys for fine steps, a right-click
// menu for the kind of a band or to copy and paste a whole EQ.
//
// The panel never talks to the device. After every change it emits a signal and the host sends
// the band (and a group master's followers) with SetEqBand and refreshes its band list. Host
// setters below do not emit anything.
//
// Input is ignored while the client is too small for the plot margins. Every key that reaches
// the panel is consumed, so Enter and Escape never close the host dialog while editing.
class CEqPanel : public QWidget {
    Q_OBJECT
  public:
    // Menu commands: 2025..2029 give the selected band kind 1..5; 3025/3026 copy and paste.
    static constexpr int kCmdKindPeq = 2025;
    static constexpr int kCmdKindHs = 2029;
    static constexpr int kCmdCopyEq = 3025;
    static constexpr int kCmdPasteEq = 3026;
    // Filter files, measurement, target and the automatic EQ; the host runs them
    // (MeasureCommand). Shown only after ShowMeasureCommands.
    static constexpr int kCmdImportFilters = 3030;
    static constexpr int kCmdExportFilters = 3031;
    static constexpr int kCmdLoadMeasurement = 3032;
    static constexpr int kCmdClearMeasurement = 3033;
    static constexpr int kCmdTargetFlat = 3034;
    static constexpr int kCmdTargetTiltHalf = 3035; // -0.5 dB per octave
    static constexpr int kCmdTargetTiltOne = 3036;  // -1 dB per octave
    static constexpr int kCmdTargetHouse = 3037;
    static constexpr int kCmdAutoEq = 3038;
    static constexpr int kCmdImportAllOutputs = 3039;
    static bool IsMeasureCommand(int command) {
        return command >= kCmdImportFilters && command <= kCmdImportAllOutputs;
    }

    explicit CEqPanel(QWidget* parent = nullptr);
    ~CEqPanel() override;

    // --- Bands. Setters apply the band rules, recompute the band and repaint.

    // Default bands of the block; the host then sets each band from its stored record in the
    // order kind, gain, frequency, Q.
    void SetBlock(int block);
    // Seven PEQ bands at 31 .. 2000 Hz, shown before a host chooses a block.
    void SetPlaceholderBands();
    void SetBandKind(int index, int kind);
    void SetBandGain(int index, float db);
    void SetBandQ(int index, float q);
    // Clamped to 20 .. 20000 Hz; values whose magnitude is below 1e-7 are ignored.
    void SetBandFrequency(int index, float hz);
    // Crossover sections of a group master (CrossoverCode); false when it is not a master.
    bool SetGroupCrossover(int master, int code);
    // Kind chosen from the menu (1..5); a group master gets the matching four sections.
    bool SetGroupKind(int index, int kind);

    // The block shown (the panel's own block; -1 for a panel without one).
    int Block() const { return ShownBlock(); }
    int BandCount() const;
    std::span<const EqBand> Bands() const { return m_model.Bands(); }
    // nullptr outside 0..39.
    const EqBand* Band(int index) const { return m_model.BandAt(index); }

    // --- Selection, hover and host flags.

    int SelectedBand() const { return m_selected; }
    // Hosts clear the selection with -1; other values outside the bands in use also clear it.
    void SetSelectedBand(int index);
    int HoveredBand() const { return m_hovered; }
    bool BypassShown() const { return m_bypassShown; }
    void SetBypassShown(bool shown);
    // 0 Chinese, 1 English: title, info line, menus and accessible texts.
    int Language() const { return m_language; }
    void SetLanguage(int language);

    // The mapping the panel paints and hit-tests with, for the current client size.
    EqPlotGeometry Geometry() const;
    // Whether the block title is painted: a selected band's info line takes the top row of a
    // panel too narrow for both.
    bool TitleVisible() const;

    // Adds the measurement commands to the background menu (the all-outputs import too when
    // asked); a panel without a host to run them never shows them.
    void ShowMeasureCommands(bool shown, bool allOutputs = false);
    // Measurement and target drawn behind the curves, with the predicted result. The headroom
    // text is drawn whenever the measurement commands are shown.
    void SetOverlay(EqOverlay overlay);
    const EqOverlay& Overlay() const { return m_overlay; }
    // What the headroom text says now.
    HeadroomLabel Headroom() const;

    // Runs a menu command as if it had been chosen from the panel's menus.
    void RunMenuCommand(int command);
    // The two context menus (children of the panel), e.g. for assistive tools.
    QMenu* KindMenu() const { return m_kindMenu; }
    QMenu* CopyPasteMenu() const { return m_copyPasteMenu; }

  signals:
    // A band's values changed by mouse, wheel, key or menu; also on right-button down and up
    // over a band. A group master's followers have changed with it.
    void BandChanged(int index);
    // A left click was released without a band having been pressed.
    void BackgroundClicked();
    // "Copy EQ" (paste 0) or "Paste EQ" (paste 1) chosen while `block` is shown.
    void CopyPasteRequest(int paste, int block);
    // The left button went down on a band.
    void BandGrabbed(int index);
    // A measurement command (kCmdImportFilters .. kCmdImportAllOutputs) was chosen.
    void MeasureCommand(int command);

  protected:
    enum class PanelMenu { Kind, CopyPaste };
    // Shows a menu at a global position and returns the chosen command, 0 for none.
    // Tests override it to choose without a popup.
    virtual int ChooseMenuCommand(PanelMenu menu, QPoint globalPos);

    // What the variants change.
    virtual QString Title() const;
    virtual int ShownBlock() const { return m_model.Block(); }
    virtual bool AcceptsPresses() const { return true; }
    // Paints the title after everything else instead of right after the background.
    void SetTitleLast(bool last) { m_titleLast = last; }
    // Shows these bands (index, kind, frequency, gain, Q, follower links) instead of a block.
    void ShowBands(std::span<const EqBand> bands);
    // Re-reads the title and the accessible texts after a variant changed them.
    void TextsChanged();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    EqModel& Model() { return m_model; }

  private:
    // Recomputes the plot width and the handle positions when the size changed, so input works
    // on a panel that has never been shown or painted.
    void SyncLayout();
    void PlaceHandles();
    void Changed();
    void UpdateTexts();
    void UpdateMenuCaptions();
    EqBand* MutableBand(int index);

    void PaintStatic(QPainter& p, const EqPlotGeometry& g) const;
    void PaintTitle(QPainter& p, const EqPlotGeometry& g) const;
    // Empty when no title is painted.
    QRect TitleRect(const EqPlotGeometry& g) const;
    void PaintSelectedArea(QPainter& p, const EqPlotGeometry& g) const;
    void PaintSumCurve(QPainter& p, const EqPlotGeometry& g, const ResponseCurve& sum) const;
    void PaintOverlayStatic(QPainter& p, const EqPlotGeometry& g) const;
    void PaintOverlay(QPainter& p, const EqPlotGeometry& g, const ResponseCurve& sum) const;
    void PaintHeadroom(QPainter& p, const EqPlotGeometry& g, const ResponseCurve& sum) const;
    void PaintHandles(QPainter& p, const EqPlotGeometry& g) const;
    void PaintValueLabels(QPainter& p, const EqPlotGeometry& g, int index) const;
    void PaintInfoLine(QPainter& p, const EqBand& band) const;
    // The info line's two parts: the band's values, and its gain (drawn in the gain's colour).
    struct InfoTexts {
        QString head, gain;
    };
    InfoTexts InfoLine(const EqBand& band) const;
    // The band whose info line is shown (selected and not off), or null.
    const EqBand* InfoLineBand() const;
    int InfoLineRight(const EqBand& band) const;

    EqModel m_model;
    int m_bandCountOverride = -1; // bands shown through ShowBands
    QSize m_layoutSize{-1, -1};

    int m_selected = -1;
    int m_hovered = -1;
    bool m_leftDrag = false;
    bool m_rightDrag = false;
    bool m_moved = false;
    PlotPoint m_downPoint;
    int m_grabOffsetX = 0;
    int m_grabOffsetY = 0;
    int m_lastX = 0;

    bool m_bypassShown = false;
    int m_language = 0;
    bool m_titleLast = false;

    QFont m_panelFont;
    QFont m_labelFont;
    QFont m_numberFont;
    QFont m_infoFont;
    mutable eqpaint::StaticLayer m_staticLayer;

    QMenu* m_kindMenu = nullptr;
    QMenu* m_copyPasteMenu = nullptr;
    QMenu* m_targetMenu = nullptr;
    bool m_measureShown = false;
    EqOverlay m_overlay;
};

} // namespace fenno
