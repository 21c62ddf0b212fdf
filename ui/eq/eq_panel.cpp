/*
 * Qt widget that draws an EQ block's bands on a gain-over-frequency plot and lets the user edit
 * them by mouse, wheel and keys. Band data lives in m_model, and each edit runs SyncLayout (the
 * plot width goes into the model after a resize), then a per-band ComputeResponse, then Changed,
 * which re-places handles, refreshes the accessible texts and schedules a repaint. Painting reuses
 * a cached static layer (grid, labels, measurement and target) and draws the prediction, selected
 * area, sum curve, handles and labels over it on every paint. Host requests come in through public
 * setters, and user actions go out as signals or popup-menu commands.
 */
#include "ui/eq/eq_panel.h"

#include "eq/eq_block.h"
#include "eq/eq_format.h"
#include "eq/eq_group.h"
#include "eq/filter_kind.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <array>
#include <cmath>

namespace fenno {
namespace {

using namespace eqpaint;

// Gain grid lines in dB; PaintStatic draws each one with its axis label.
constexpr std::array<int, 11> kGainGrid{15, 12, 9, 6, 3, 0, -3, -6, -9, -12, -15};
// Frequencies in Hz of the vertical grid lines; only those also listed in kFreqLabels get a
// caption.
constexpr std::array<int, 30> kFreqGrid{
    18,  20,  30,  40,   50,   60,   70,   80,   90,   100,  200,  300,  400,   500,   600,
    700, 800, 900, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, 20000, 23000};
struct FreqLabel {
    int hz;
    const char* text;
};
constexpr std::array<FreqLabel, 10> kFreqLabels{{{20, "20Hz"},
                                                 {50, "50Hz"},
                                                 {100, "100Hz"},
                                                 {200, "200Hz"},
                                                 {500, "500Hz"},
                                                 {1000, "1kHz"},
                                                 {2000, "2kHz"},
                                                 {5000, "5kHz"},
                                                 {10000, "10kHz"},
                                                 {20000, "20kHz"}}};

// Alpha values out of 255 for the selected band's filled area, the handle fills (plain and
// selected) and the handle outlines.
constexpr int kAreaAlpha = 0x20;
constexpr int kHandleFillAlpha = 0x25;
constexpr int kSelectedFillAlpha = 0x50;
constexpr int kOutlineAlpha = 0x7F;
constexpr int kHandleSize = 14;
constexpr int kPassAreaDrop = 20; // pass-filter areas close this far below the plot
// The sum curve uses a low tension, so it stays close to straight segments between grid points;
// the selected area uses a higher one and is rounder.
constexpr double kSumTension = 0.1;
constexpr double kAreaTension = 0.5;
// Curve points are held just outside the plot: beyond it they are clipped anyway, and points
// far away would make the smoothing swing back into view.
constexpr double kCurveYMargin = kPassAreaDrop;
constexpr QRgb kCaptionGrey = 0xFFB4B4B4;
constexpr QRgb kValueGreen = 0xFF10FF10;
constexpr QRgb kInfoGreen = 0xFF00FF00;
constexpr QRgb kInfoYellow = 0xFFFFFF00;
constexpr QRgb kInfoRed = 0xFFFF0000;
constexpr int kInfoX = 36;
constexpr int kInfoY = 3;

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

QColor WithAlpha(QColor c, int alpha) {
    c.setAlpha(alpha);
    return c;
}

// Converts a band gain to a client y, clamped to kCurveYMargin pixels beyond the plot's top and
// bottom.
double BoundedY(const EqPlotGeometry& g, float db) {
    const double y = g.GainToY(db);
    const PlotRect& r = g.Plot();
    return std::clamp(y, r.top - kCurveYMargin, r.bottom + kCurveYMargin);
}

QRectF PlotRectF(const EqPlotGeometry& g) {
    const PlotRect& r = g.Plot();
    return QRectF(r.left, r.top, r.Width(), r.Height());
}

// Language 1 picks the English text; any other value picks the Chinese one.
QString Tr(int language, const char* zh, const char* en) {
    return QString::fromUtf8(language == 1 ? en : zh);
}

} // namespace

// Returns the caption of a measurement-related command. Any other command gets an empty string,
// which UpdateMenuCaptions uses to tell these actions apart from copy, paste, the separator and
// the submenu.
QString EqMeasureCommandText(int command, int language) {
    switch (command) {
    case CEqPanel::kCmdImportFilters:
        return Tr(language, "导入滤波器…", "Import filters…");
    case CEqPanel::kCmdExportFilters:
        return Tr(language, "导出滤波器…", "Export filters…");
    case CEqPanel::kCmdImportAllOutputs:
        return Tr(language, "导入滤波器到所有输出…", "Import filters to all outputs…");
    case CEqPanel::kCmdLoadMeasurement:
        return Tr(language, "载入测量…", "Load measurement…");
    case CEqPanel::kCmdClearMeasurement:
        return Tr(language, "清除测量", "Clear measurement");
    case CEqPanel::kCmdTargetFlat:
        return Tr(language, "平直", "Flat");
    case CEqPanel::kCmdTargetTiltHalf:
        return Tr(language, "倾斜 -0.5dB/倍频程", "Tilt -0.5 dB/octave");
    case CEqPanel::kCmdTargetTiltOne:
        return Tr(language, "倾斜 -1dB/倍频程", "Tilt -1 dB/octave");
    case CEqPanel::kCmdTargetHouse:
        return Tr(language, "房间曲线文件…", "House curve file…");
    case CEqPanel::kCmdAutoEq:
        return Tr(language, "自动均衡…", "Auto EQ…");
    default:
        return {};
    }
}

CEqPanel::CEqPanel(QWidget* parent) : QWidget(parent) {
    m_panelFont = PixelFont("宋体", 13);
    m_labelFont = PointFont("Arial", 8.4);
    m_numberFont = PointFont("Arial", 8.0);
    m_infoFont = PointFont("宋体", 9.0);
    setFont(m_panelFont);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // The right button is ours (Q drag and our own menus); no parent menu may pop up instead.
    setContextMenuPolicy(Qt::PreventContextMenu);

    // Each action carries its command id in data(). ChooseMenuCommand returns that id, and
    // UpdateMenuCaptions fills in the captions later.
    m_kindMenu = new QMenu(this);
    m_kindMenu->setObjectName(QStringLiteral("eqKindMenu"));
    for (int cmd = kCmdKindPeq; cmd <= kCmdKindHs; ++cmd)
        m_kindMenu->addAction(QString())->setData(cmd);
    m_copyPasteMenu = new QMenu(this);
    m_copyPasteMenu->setObjectName(QStringLiteral("eqCopyPasteMenu"));
    m_copyPasteMenu->addAction(QString())->setData(kCmdCopyEq);
    m_copyPasteMenu->addAction(QString())->setData(kCmdPasteEq);
    // The measurement commands, hidden until a host that runs them asks for them.
    m_copyPasteMenu->addSeparator()->setData(0);
    for (int cmd : {kCmdImportFilters, kCmdExportFilters, kCmdImportAllOutputs, kCmdLoadMeasurement,
                    kCmdClearMeasurement})
        m_copyPasteMenu->addAction(QString())->setData(cmd);
    m_targetMenu = new QMenu(m_copyPasteMenu);
    m_targetMenu->setObjectName(QStringLiteral("eqTargetMenu"));
    for (int cmd : {kCmdTargetFlat, kCmdTargetTiltHalf, kCmdTargetTiltOne, kCmdTargetHouse})
        m_targetMenu->addAction(QString())->setData(cmd);
    // The submenu's action carries 0, like the separator does. RunMenuCommand does nothing with 0,
    // and ShowMeasureCommands shows or hides both together with the measurement commands.
    m_copyPasteMenu->addMenu(m_targetMenu)->setData(0);
    m_copyPasteMenu->addAction(QString())->setData(kCmdAutoEq);
    // UpdateMenuCaptions finds the copy and paste actions and the kind actions by their position,
    // so the order of the addAction calls above matters.
    ShowMeasureCommands(false);
    UpdateTexts();
    UpdateMenuCaptions();
}

CEqPanel::~CEqPanel() = default;

// ---------------------------------------------------------------- host operations

void CEqPanel::SetBlock(int block) {
    // Clearing the override makes BandCount follow the model again. The selection and hover are
    // cleared when they lie past the new count, so no stale index reaches Band().
    m_bandCountOverride = -1;
    m_model.SetBlock(block);
    if (m_selected >= BandCount()) m_selected = -1;
    if (m_hovered >= BandCount()) m_hovered = -1;
    Changed();
}

void CEqPanel::SetPlaceholderBands() {
    m_bandCountOverride = -1;
    m_model.SetPlaceholderBands();
    if (m_selected >= BandCount()) m_selected = -1;
    if (m_hovered >= BandCount()) m_hovered = -1;
    Changed();
}

// Shows a band list that belongs to no block. The model is reset to placeholders and receives at
// most its own band count, and the override then pins BandCount to the number copied.
void CEqPanel::ShowBands(std::span<const EqBand> bands) {
    m_model.SetPlaceholderBands();
    const int n = std::min(static_cast<int>(bands.size()), m_model.BandCount());
    for (int i = 0; i < n; ++i) {
        EqBand& b = m_model.Bands()[i];
        const EqBand& src = bands[i];
        b.index = i;
        b.kind = src.kind;
        b.frequency = src.frequency;
        b.gain = src.gain;
        b.q = src.q;
        // Follower links that point outside the shown bands are dropped.
        b.followerCount = 0;
        b.followers = {-1, -1, -1};
        // For example, with n = 4 and source followers {3, 1, 5} on band 1, 3 is kept while 1 (the
        // band itself) and 5 (out of range) are dropped, leaving followerCount 1.
        for (int k = 0; k < std::min(src.followerCount, kMaxFollowers); ++k) {
            const int f = src.followers[k];
            if (f >= 0 && f < n && f != i) b.followers[b.followerCount++] = f;
        }
    }
    m_bandCountOverride = n;
    // The layout is synced before the responses are computed, so a changed plot width reaches the
    // model first.
    SyncLayout();
    for (int i = 0; i < n; ++i)
        m_model.ComputeResponse(i);
    if (m_selected >= n) m_selected = -1;
    if (m_hovered >= n) m_hovered = -1;
    Changed();
}

int CEqPanel::BandCount() const {
    return m_bandCountOverride >= 0 ? m_bandCountOverride : m_model.BandCount();
}

// Returns null for -1 or any index at or past BandCount, so the input handlers can pass m_selected
// without checking it.
EqBand* CEqPanel::MutableBand(int index) {
    return index >= 0 && index < BandCount() ? m_model.BandAt(index) : nullptr;
}

void CEqPanel::SetBandKind(int index, int kind) {
    // Each setter syncs the layout first and then repaints only when the model reports that
    // something changed.
    SyncLayout();
    if (m_model.SetBandKind(index, kind)) Changed();
}

void CEqPanel::SetBandGain(int index, float db) {
    SyncLayout();
    if (m_model.SetBandGain(index, db)) Changed();
}

void CEqPanel::SetBandQ(int index, float q) {
    SyncLayout();
    if (m_model.SetBandQ(index, q)) Changed();
}

void CEqPanel::SetBandFrequency(int index, float hz) {
    SyncLayout();
    if (m_model.SetBandFrequency(index, hz)) Changed();
}

// Returns the model's result so the host can tell whether the change took place.
bool CEqPanel::SetGroupCrossover(int master, int code) {
    SyncLayout();
    const bool done = m_model.SetGroupCrossover(master, code);
    if (done) Changed();
    return done;
}

bool CEqPanel::SetGroupKind(int index, int kind) {
    SyncLayout();
    const bool done = m_model.SetGroupKind(index, kind);
    if (done) Changed();
    return done;
}

void CEqPanel::TextsChanged() {
    UpdateTexts();
    update();
}

// Any out-of-range index, -1 included, clears the selection.
void CEqPanel::SetSelectedBand(int index) {
    m_selected = (index >= 0 && index < BandCount()) ? index : -1;
    Changed();
}

void CEqPanel::SetBypassShown(bool shown) {
    m_bypassShown = shown;
    update();
}

void CEqPanel::SetLanguage(int language) {
    m_language = language;
    UpdateTexts();
    UpdateMenuCaptions();
    update();
}

QString CEqPanel::Title() const {
    return QString::fromUtf8(EqBlockTitle(ShownBlock(), m_language));
}

// Built afresh from the widget size on every call; nothing caches it.
EqPlotGeometry CEqPanel::Geometry() const {
    return EqPlotGeometry(width(), height());
}

// ---------------------------------------------------------------- state upkeep

void CEqPanel::SyncLayout() {
    // m_layoutSize holds the last synced size, so the repeated calls from events and painting cost
    // nothing until the widget is resized.
    if (size() == m_layoutSize) return;
    m_layoutSize = size();
    const EqPlotGeometry g = Geometry();
    // Recomputes every curve when the width changes: the PEQ centre point depends on it.
    m_model.SetPlotWidth(g.IsEmpty() ? 0 : g.Width());
    // Handles are re-placed here after a resize; Changed also re-places them after every edit.
    PlaceHandles();
}

void CEqPanel::PlaceHandles() {
    Geometry().PlaceHandles(m_model.Bands(), BandCount());
}

// The order matters: layout first so that handle positions use the current width, then the
// handles, then the accessible texts that read band values, and finally a repaint.
void CEqPanel::Changed() {
    SyncLayout();
    PlaceHandles();
    UpdateTexts();
    update();
}

void CEqPanel::UpdateTexts() {
    const QString name = Title();
    if (name != accessibleName()) setAccessibleName(name);
    // The band number in the description is 1-based (m_selected + 1); the kind, frequency, gain
    // and Q come from the formatting helpers.
    QString desc = Tr(m_language, "均衡曲线: %1 段", "EQ graph: %1 bands").arg(BandCount());
    if (const EqBand* b = m_selected >= 0 ? Band(m_selected) : nullptr) {
        // A group master reads as its list kind: its sections have no caption of their own.
        int listKind = b->kind;
        if (IsGroupMaster(*b)) {
            const auto kindOf = [&](int k) {
                const EqBand* f = Band(b->followers[k]);
                return f ? f->kind : -1;
            };
            // listKind starts as the master's own kind and goes to ClassifyGroup together with its
            // three followers' kinds, with -1 wherever Band returns no band.
            ClassifyGroup(b->kind, kindOf(0), kindOf(1), kindOf(2), listKind);
        }
        desc += Tr(m_language, "; 选中第 %1 段 (%2, %3, %4, Q %5)",
                   "; selected band %1 (%2, %3, %4, Q %5)")
                    .arg(m_selected + 1)
                    .arg(QString::fromUtf8(KindListCaption(listKind, m_language)))
                    .arg(Q(FormatFrequency(b->frequency)))
                    .arg(Q(FormatGain(b->gain)))
                    .arg(Q(FormatQ(b->q)));
    } else {
        desc += Tr(m_language, "; 未选中", "; no band selected");
    }
    // The headroom text is painted, so a screen reader gets it here.
    if (m_measureShown) desc += QStringLiteral("; ") + Q(Headroom().text);
    setAccessibleDescription(desc);
}

void CEqPanel::UpdateMenuCaptions() {
    const QList<QAction*> kinds = m_kindMenu->actions();
    // The kind actions get captions 1 to 5 in the order they were added.
    for (int k = 1; k <= 5; ++k)
        kinds[k - 1]->setText(QString::fromUtf8(KindMenuCaption(k, m_language)));
    const QList<QAction*> copy = m_copyPasteMenu->actions();
    copy[0]->setText(Tr(m_language, "复制均衡", "Copy EQ"));
    copy[1]->setText(Tr(m_language, "粘贴均衡", "Paste EQ"));
    // Actions whose id has no measurement caption keep the text already set: copy, paste, the
    // separator and the submenu, which gets its caption below.
    for (QAction* a : copy) {
        const QString text = EqMeasureCommandText(a->data().toInt(), m_language);
        if (!text.isEmpty()) a->setText(text);
    }
    m_targetMenu->setTitle(Tr(m_language, "目标曲线", "Target"));
    m_targetMenu->menuAction()->setText(m_targetMenu->title());
    for (QAction* a : m_targetMenu->actions())
        a->setText(EqMeasureCommandText(a->data().toInt(), m_language));
}

// UpdateTexts runs here because the accessible description includes the headroom only while the
// measurement commands are shown. Copy and paste always stay visible. Every other action,
// including the separator and the submenu, follows shown, and the all-outputs import also needs
// allOutputs.
void CEqPanel::ShowMeasureCommands(bool shown, bool allOutputs) {
    m_measureShown = shown;
    UpdateTexts();
    for (QAction* a : m_copyPasteMenu->actions()) {
        const int cmd = a->data().toInt();
        if (cmd == kCmdCopyEq || cmd == kCmdPasteEq) continue;
        a->setVisible(shown && (cmd != kCmdImportAllOutputs || allOutputs));
    }
    update();
}

void CEqPanel::SetOverlay(EqOverlay overlay) {
    m_overlay = std::move(overlay);
    // Measurement and target are painted into the static layer, so it must be repainted for the
    // new overlay.
    m_staticLayer.Invalidate();
    update();
}

HeadroomLabel CEqPanel::Headroom() const {
    // Computed from the full summed response on every call; nothing is cached.
    return MakeHeadroomLabel(SumResponse(m_model.Bands(), BandCount()), m_language);
}

void CEqPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    SyncLayout();
    update();
}

// ---------------------------------------------------------------- input

namespace {

// Converts the mouse's client position through EqPlotGeometry::ToPlot.
PlotPoint PlotPos(const QMouseEvent* e) {
    return EqPlotGeometry::ToPlot({e->position().x(), e->position().y()});
}

} // namespace

void CEqPanel::mousePressEvent(QMouseEvent* event) {
    // Presses are always accepted, even those ignored below, so they never reach the parent.
    event->accept();
    SyncLayout();
    // SyncLayout comes first so the hit tests use handles placed for the current size.
    if (!AcceptsPresses() || Geometry().IsEmpty()) return;
    const PlotPoint p = PlotPos(event);
    // Only the first PressableCount bands can be hit, and that count depends on the block being
    // shown.
    const int pressable = EqPlotGeometry::PressableCount(ShownBlock(), BandCount());
    if (event->button() == Qt::LeftButton) {
        // Only one drag runs at a time: a left press during a right drag is ignored, and the
        // right-button branch below does the reverse.
        if (m_rightDrag) return;
        setFocus(Qt::MouseFocusReason);
        m_downPoint = p;
        m_leftDrag = true;
        m_moved = false;
        // A miss gives -1, which clears the selection; the release then reports BackgroundClicked.
        m_selected = EqPlotGeometry::HitLeft(m_model.Bands(), pressable, p);
        if (m_selected >= 0) {
            const EqBand& b = m_model.Bands()[m_selected];
            // Stores the pointer's offset from the handle at the moment of the press, for use
            // during the drag.
            m_grabOffsetX = static_cast<int>(p.x - b.handleX);
            m_grabOffsetY = static_cast<int>(p.y - b.handleY);
            UpdateTexts();
            emit BandGrabbed(m_selected);
        }
        update();
    } else if (event->button() == Qt::RightButton) {
        if (m_leftDrag) return;
        m_downPoint = p;
        m_rightDrag = true;
        m_moved = false;
        m_selected = EqPlotGeometry::HitRight(m_model.Bands(), pressable, p);
        if (m_selected >= 0) {
            // The right drag tracks whole-pixel x, so Q changes in pixel steps.
            m_lastX = static_cast<int>(std::floor(p.x));
            UpdateTexts();
            emit BandChanged(m_selected);
        }
        update();
    }
}

void CEqPanel::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    SyncLayout();
    const EqPlotGeometry g = Geometry();
    if (g.IsEmpty()) return;
    const PlotPoint p = PlotPos(event);
    // Without a drag, a move only updates the hover, which decides whose value labels paintEvent
    // draws.
    if (!m_leftDrag && !m_rightDrag) {
        m_hovered = EqPlotGeometry::HitHover(
            m_model.Bands(), EqPlotGeometry::PressableCount(ShownBlock(), BandCount()), p);
        update();
        return;
    }
    // A drag counts as moved once the pointer strays more than one pixel from the press on either
    // axis, for example press at x = 100 and now 101.5. It stays moved until the next press.
    if (std::fabs(p.x - m_downPoint.x) > 1.0 || std::fabs(p.y - m_downPoint.y) > 1.0)
        m_moved = true;
    EqBand* band = MutableBand(m_selected);
    if (band && m_moved) {
        if (m_leftDrag) {
            g.ApplyDrag(*band, p, m_grabOffsetY);
        } else {
            const int x = static_cast<int>(std::floor(p.x));
            // Only the x distance since the last move is applied. With last x 100 and now 104 the
            // step is 4, and m_lastX becomes 104 so the next move starts from there.
            fenno::SetBandQ(*band, EqPlotGeometry::RightDragQ(band->q, x - m_lastX, band->kind));
            m_lastX = x;
        }
        // Only the moved band (and a master's followers) is recomputed; other curves stay.
        m_model.ComputeResponse(m_selected);
        Changed();
        emit BandChanged(m_selected);
    }
    update();
}

void CEqPanel::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // A release only ends the drag that the same button started; any other release just repaints.
    if (event->button() == Qt::LeftButton && m_leftDrag) {
        m_leftDrag = false;
        // A left click on empty plot reports the background even after movement. On a band,
        // BandChanged is sent only if the band moved.
        if (m_selected < 0)
            emit BackgroundClicked();
        else if (m_moved)
            emit BandChanged(m_selected);
    } else if (event->button() == Qt::RightButton && m_rightDrag) {
        m_rightDrag = false;
        const QPoint global = event->globalPosition().toPoint();
        int command = 0;
        // A right release on empty plot opens the copy/paste menu. On a band it reports the band,
        // and it opens the kind menu only if there was no Q drag.
        if (m_selected < 0) {
            command = ChooseMenuCommand(PanelMenu::CopyPaste, global);
        } else {
            emit BandChanged(m_selected);
            if (!m_moved) command = ChooseMenuCommand(PanelMenu::Kind, global);
        }
        // exec blocks until the menu closes, and 0 means nothing was chosen.
        if (command != 0) RunMenuCommand(command);
    }
    update();
}

void CEqPanel::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (m_hovered >= 0) {
        m_hovered = -1;
        update();
    }
}

int CEqPanel::ChooseMenuCommand(PanelMenu menu, QPoint globalPos) {
    QMenu* m = menu == PanelMenu::Kind ? m_kindMenu : m_copyPasteMenu;
    // QMenu::exec returns null when the menu is dismissed, and that becomes 0.
    const QAction* chosen = m->exec(globalPos);
    return chosen ? chosen->data().toInt() : 0;
}

void CEqPanel::RunMenuCommand(int command) {
    // Kind commands map to kinds by offset: kCmdKindPeq gives 1 and each following command gives
    // the next kind.
    if (command >= kCmdKindPeq && command <= kCmdKindHs) {
        if (m_selected < 0 || m_selected >= BandCount()) return;
        SetGroupKind(m_selected, command - (kCmdKindPeq - 1));
        emit BandChanged(m_selected);
    } else if (command == kCmdCopyEq || command == kCmdPasteEq) {
        emit CopyPasteRequest(command == kCmdPasteEq ? 1 : 0, ShownBlock());
    } else if (IsMeasureCommand(command) && m_measureShown) {
        emit MeasureCommand(command);
    }
}

void CEqPanel::wheelEvent(QWheelEvent* event) {
    EqBand* band = MutableBand(m_selected);
    const int delta = event->angleDelta().y();
    // With no selected band, or when the step changes nothing, the event is ignored so Qt passes
    // it on to the parent widget.
    if (!band || !EqPlotGeometry::ApplyWheelStep(*band, delta)) {
        event->ignore();
        return;
    }
    event->accept();
    SyncLayout();
    m_model.ComputeResponse(m_selected);
    Changed();
    emit BandChanged(m_selected);
}

void CEqPanel::keyPressEvent(QKeyEvent* event) {
    event->accept();
    // Keys are accepted even when there is no band or the key is not one of those handled below.
    EqBand* band = MutableBand(m_selected);
    if (!band) return;
    EqKey key;
    switch (event->key()) {
    case Qt::Key_Left:
        key = EqKey::Left;
        break;
    case Qt::Key_Right:
        key = EqKey::Right;
        break;
    case Qt::Key_Up:
        key = EqKey::Up;
        break;
    case Qt::Key_Down:
        key = EqKey::Down;
        break;
    // Both keys of each pair act alike: = works as +, and _ works as -.
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        key = EqKey::QUp;
        break;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        key = EqKey::QDown;
        break;
    default:
        return;
    }
    EqPlotGeometry::ApplyKeyStep(*band, key, event->modifiers().testFlag(Qt::ControlModifier));
    SyncLayout();
    m_model.ComputeResponse(m_selected);
    Changed();
    emit BandChanged(m_selected);
}

// ---------------------------------------------------------------- painting

void CEqPanel::paintEvent(QPaintEvent*) {
    SyncLayout();
    const EqPlotGeometry g = Geometry();
    QPainter p(this);
    // The cached layer is rebuilt, and the lambda run, only when the layer was invalidated or the
    // size or pixel ratio changed.
    p.drawPixmap(0, 0, m_staticLayer.Get(size(), devicePixelRatioF(), [&](QPainter& sp) {
        PaintStatic(sp, g);
    }));
    // m_titleLast decides whether the title is painted under everything else or over it.
    if (!m_titleLast) PaintTitle(p, g);
    if (!g.IsEmpty()) {
        // Summed once per paint and shared by the prediction, the sum curve and the headroom text.
        const ResponseCurve sum = SumResponse(m_model.Bands(), BandCount());
        PaintOverlay(p, g, sum);
        PaintSelectedArea(p, g);
        // The drawing order sets the stacking: prediction, selected area, sum curve, headroom,
        // handles, and hover labels on top.
        PaintSumCurve(p, g, sum);
        if (m_measureShown) PaintHeadroom(p, g, sum);
        PaintHandles(p, g);
        const EqBand* hovered = m_hovered >= 0 ? Band(m_hovered) : nullptr;
        // No hover labels are drawn for a band that is off, which matches PaintHandles drawing no
        // handle for it.
        if (hovered && hovered->kind != kFilterOff) PaintValueLabels(p, g, m_hovered);
    }
    if (m_bypassShown) CentredOverlay(p, rect(), QStringLiteral("BYPASS"), PixelFont("黑体", 72));
    if (m_titleLast) PaintTitle(p, g);
}

void CEqPanel::PaintStatic(QPainter& p, const EqPlotGeometry& g) const {
    // Everything drawn here goes into the static pixmap, so it may depend only on the size and the
    // overlay.
    p.fillRect(rect(), QColor::fromRgba(kBackground));
    if (g.IsEmpty()) return;
    const PlotRect& r = g.Plot();
    const QColor line = QColor::fromRgba(kGridLine);
    p.setFont(m_labelFont);
    p.setPen(QColor::fromRgba(kAxisText));
    const QFontMetrics fm(m_labelFont);
    for (int db : kGainGrid) {
        // Rounded to whole pixels so HLine's one-pixel rectangle lands on a single row.
        const int y = static_cast<int>(std::lround(g.GainToY(db)));
        HLine(p, r.left, r.right, y, line);
        // The zero line reads "-0dB", as on the device's other editors.
        const double value = db == 0 ? -0.0 : db;
        // The label box runs from x 0 to 3 pixels left of the plot and is centred on the line,
        // with the text right-aligned.
        const QRect box(0, y - fm.height() / 2, r.left - 3, fm.height());
        p.drawText(box, Qt::AlignRight | Qt::AlignVCenter, Q(FormatAxisGain(value)));
    }
    for (int hz : kFreqGrid) {
        const int x = static_cast<int>(std::lround(g.FreqToX(hz)));
        VLine(p, x, r.top + 1, r.bottom, line);
    }
    for (const FreqLabel& label : kFreqLabels) {
        const int x = static_cast<int>(std::lround(g.FreqToX(label.hz)));
        const QString text = QString::fromLatin1(label.text);
        const int w = fm.horizontalAdvance(text);
        // The label sits in a box w + 2 wide, centred on the line's x and 4 pixels below the plot.
        p.drawText(QRect(x - w / 2 - 1, r.bottom + 4, w + 2, fm.height()), Qt::AlignCenter, text);
    }
    PaintOverlayStatic(p, g);
}

QRect CEqPanel::TitleRect(const EqPlotGeometry& g) const {
    const QString title = Title();
    // No title means an empty rect, and callers treat an empty rect as hidden.
    if (title.isEmpty()) return {};
    const QFontMetrics fm(m_panelFont);
    const int w = fm.horizontalAdvance(title);
    // Right-aligned 2 pixels inside the plot's right edge and placed just above the plot's top.
    const QRect r(g.Plot().right - w - 2, g.Plot().top - fm.height() - 1, w + 1, fm.height());
    // On a narrow panel the selected band's info line needs the top row: the title gives way.
    if (const EqBand* b = g.IsEmpty() ? nullptr : InfoLineBand();
        b && r.left() < InfoLineRight(*b) + 8)
        return {};
    return r;
}

bool CEqPanel::TitleVisible() const {
    return !TitleRect(Geometry()).isEmpty();
}

void CEqPanel::PaintTitle(QPainter& p, const EqPlotGeometry& g) const {
    const QRect r = TitleRect(g);
    if (r.isEmpty()) return;
    const QString title = Title();
    p.setFont(m_panelFont);
    p.setPen(QColor::fromRgba(kTitleText));
    p.drawText(r, Qt::AlignLeft | Qt::AlignTop, title);
}

void CEqPanel::PaintSelectedArea(QPainter& p, const EqPlotGeometry& g) const {
    const EqBand* band = m_selected >= 0 && m_selected < BandCount() ? Band(m_selected) : nullptr;
    if (!band) return;
    const PlotRect& r = g.Plot();
    // The selected band's group response is drawn as a closed, filled shape, with an anchor point
    // added at each end of the array.
    const ResponseCurve curve = m_model.GroupResponse(m_selected);
    const double step = r.Width() / static_cast<double>(kResponsePoints);
    // Indices 1 to kResponsePoints hold the curve; 0 and kResponsePoints + 1 are the anchors that
    // close the shape.
    std::array<QPointF, kResponsePoints + 2> pts;
    for (int i = 1; i <= kResponsePoints; ++i)
        pts[i] = QPointF(r.left + i * step, BoundedY(g, curve[i - 1]));
    // Pass filters are closed kPassAreaDrop pixels below the plot, so after clipping the fill
    // reaches the plot's bottom edge. Other kinds are closed at the 0 dB line, so their fill lies
    // between the curve and zero.
    if (IsPassKind(band->kind)) {
        pts[0] = QPointF(pts[1].x(), r.bottom + kPassAreaDrop);
        pts[kResponsePoints + 1] = QPointF(pts[kResponsePoints].x(), r.bottom + kPassAreaDrop);
    } else {
        const double zero = g.GainToY(0.0);
        pts[0] = QPointF(r.left, zero);
        pts[kResponsePoints + 1] = QPointF(r.right, zero);
    }
    p.save();
    p.setClipRect(PlotRectF(g));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(WithAlpha(BandColour(m_selected), kAreaAlpha));
    p.drawPath(CardinalSpline(pts, kAreaTension, true));
    p.restore();
}

namespace {

void DrawGraphCurve(QPainter& p, const EqPlotGeometry& g, const GraphCurve& curve,
                    const QPen& pen) {
    // Drawn as straight segments between grid points, unlike the spline used for the sum curve.
    const OverlayPoints pts = OverlayCurvePoints(g, curve, kCurveYMargin);
    QPolygonF line;
    line.reserve(kResponsePoints);
    for (const PlotPoint& pt : pts)
        line.append(QPointF(pt.x, pt.y));
    p.setPen(pen);
    p.drawPolyline(line);
}

} // namespace

void CEqPanel::PaintOverlayStatic(QPainter& p, const EqPlotGeometry& g) const {
    // Measurement and target change only when loaded: they live in the cached layer, so a drag
    // repaints only the prediction.
    if (m_overlay.Empty()) return;
    p.save();
    p.setClipRect(PlotRectF(g));
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    // The target is drawn first so the measurement lies on top of it.
    if (m_overlay.target)
        DrawGraphCurve(p, g, *m_overlay.target,
                       QPen(QColor::fromRgba(kTargetCurve), 1.5, Qt::DashLine));
    if (m_overlay.measurement)
        DrawGraphCurve(p, g, *m_overlay.measurement,
                       QPen(QColor::fromRgba(kMeasurementCurve), 1.2));
    p.restore();
}

void CEqPanel::PaintOverlay(QPainter& p, const EqPlotGeometry& g, const ResponseCurve& sum) const {
    if (!m_overlay.measurement) return;
    p.save();
    p.setClipRect(PlotRectF(g));
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    // The prediction changes with every edit, so it is drawn on each paint rather than in the
    // static layer.
    DrawGraphCurve(p, g, Predicted(*m_overlay.measurement, sum),
                   QPen(QColor::fromRgba(kPredictedCurve), 1.6));
    p.restore();
}

void CEqPanel::PaintHeadroom(QPainter& p, const EqPlotGeometry& g, const ResponseCurve& sum) const {
    const HeadroomLabel h = MakeHeadroomLabel(sum, m_language);
    const PlotRect& r = g.Plot();
    p.save();
    p.setFont(m_labelFont);
    p.setPen(QColor::fromRgba(h.warn ? kInfoRed : kCaptionGrey));
    const QFontMetrics fm(m_labelFont);
    // The text sits 4 pixels in from the plot's left, with its bottom 4 pixels above the plot's
    // bottom. It turns red only when the rounded peak is above 0 dB.
    p.drawText(QPoint(r.left + 4, r.bottom - 4 - fm.descent()), Q(h.text));
    p.restore();
}

void CEqPanel::PaintSumCurve(QPainter& p, const EqPlotGeometry& g, const ResponseCurve& sum) const {
    const PlotRect& r = g.Plot();
    const double step = r.Width() / static_cast<double>(kResponsePoints);
    std::array<QPointF, kResponsePoints> pts;
    for (int i = 0; i < kResponsePoints; ++i) {
        // Both coordinates are truncated to whole pixels, and y is clamped to the plot plus
        // kCurveYMargin.
        pts[i] = QPointF(std::trunc(r.left + i * step), std::trunc(BoundedY(g, sum[i])));
    }
    p.save();
    p.setClipRect(PlotRectF(g));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgba(kSumCurve), 2.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(CardinalSpline(pts, kSumTension, false));
    p.restore();
}

void CEqPanel::PaintHandles(QPainter& p, const EqPlotGeometry& g) const {
    const PlotRect& r = g.Plot();
    const int count = BandCount();
    for (int i = 0; i < count; ++i) {
        const EqBand& b = m_model.Bands()[i];
        if (b.kind == kFilterOff) continue;
        const PlotPoint c = g.HandleCentre(b);
        const bool selected = i == m_selected;
        const QColor colour = BandColour(i);
        // For c = (100.6, 50.2), trunc(c - 9) + 2 gives a box spanning x 93..107 and y 43..57, a
        // 14-pixel square over the handle.
        const QRectF box(std::trunc(c.x - 9) + 2, std::trunc(c.y - 9) + 2, kHandleSize,
                         kHandleSize);
        const QColor fill = WithAlpha(colour, selected ? kSelectedFillAlpha : kHandleFillAlpha);
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        if (b.kind == kFilterPeq) {
            // Two arcs with gaps at left and right; the angles run counter-clockwise in Qt.
            const QRectF ring(c.x - 9, c.y - 9, 18, 18);
            p.setPen(QPen(WithAlpha(colour, kOutlineAlpha), 2.0));
            p.setBrush(Qt::NoBrush);
            // Angles are in 1/16 degrees. The arcs run from -15° to -165° and from -195° to -345°,
            // which leaves 30° gaps centred on 180° and 0°.
            p.drawArc(ring, -15 * 16, -150 * 16);
            p.drawArc(ring, -195 * 16, -150 * 16);
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawEllipse(box);
        } else {
            QPen dashed(WithAlpha(colour, kOutlineAlpha), 1.5, Qt::DashLine);
            p.setPen(dashed);
            p.setBrush(fill);
            p.drawRect(box);
            // Only the selected band's non-PEQ handle gets the red dashed vertical line through
            // the plot at its x.
            if (selected) {
                p.setPen(QPen(QColor(0xFF, 0, 0), 1.5, Qt::DashLine));
                p.drawLine(QPointF(c.x, r.top), QPointF(c.x, r.bottom));
            }
        }
        p.setFont(m_numberFont);
        p.setPen(colour);
        // The handle shows the band number counting from 1.
        p.drawText(QRectF(c.x - 10, c.y - 10, 20, 20), Qt::AlignCenter, QString::number(i + 1));
        p.restore();
        if (selected) {
            // The selected band gets value labels here only while nothing is hovered; a hovered
            // band gets its labels from paintEvent. The info line is drawn whenever the selected
            // band has a handle.
            if (m_hovered < 0) PaintValueLabels(p, g, i);
            PaintInfoLine(p, b);
        }
    }
}

void CEqPanel::PaintValueLabels(QPainter& p, const EqPlotGeometry& g, int index) const {
    const EqBand& b = m_model.Bands()[index];
    const std::array<QString, 3> values{Q(FormatFrequency(b.frequency)), Q(FormatGain(b.gain)),
                                        Q(FormatQ(b.q))};
    static const std::array<QString, 3> kCaptions{QStringLiteral("F:"), QStringLiteral("G:"),
                                                  QStringLiteral("Q:")};
    // PlaceValueLabels receives the character count of each value text, not a pixel width.
    const ValueLabelRows rows = EqPlotGeometry::PlaceValueLabels(
        g.HandleCentre(b), index, b.gain,
        {static_cast<int>(values[0].size()), static_cast<int>(values[1].size()),
         static_cast<int>(values[2].size())});
    p.save();
    p.setFont(m_labelFont);
    const QFontMetrics fm(m_labelFont);
    for (int r = 0; r < 3; ++r) {
        p.setPen(QColor::fromRgba(kCaptionGrey));
        // The row's y is the top of the text; adding the ascent gives the baseline that drawText
        // expects.
        p.drawText(QPoint(rows[r].captionX, rows[r].y + fm.ascent()), kCaptions[r]);
        p.setPen(QColor::fromRgba(kValueGreen));
        p.drawText(QPoint(rows[r].valueX, rows[r].y + fm.ascent()), values[r]);
    }
    p.restore();
}

CEqPanel::InfoTexts CEqPanel::InfoLine(const EqBand& band) const {
    // Split into head and gain so the gain can take its own colour. For band index 2 at 1000 Hz
    // and Q 1.414, the English head reads "Index=3     Frequency=1000Hz    Q=1.41     Gain=".
    const char* format = m_language == 1 ? "Index=%d     Frequency=%.0fHz    Q=%.2f     Gain="
                                         : "EQ号=%d    频率=%.0fHz    Q值=%.2f     增益=";
    return {QString::asprintf(format, band.index + 1, double{band.frequency}, double{band.q}),
            Q(FormatGain(band.gain)) + QLatin1Char(' ')};
}

const EqBand* CEqPanel::InfoLineBand() const {
    // There is no info line without a selection or for a band that is off, the same bands
    // PaintHandles skips.
    if (m_selected < 0 || m_selected >= BandCount()) return nullptr;
    const EqBand& b = m_model.Bands()[m_selected];
    return b.kind == kFilterOff ? nullptr : &b;
}

int CEqPanel::InfoLineRight(const EqBand& band) const {
    const QFontMetrics fm(m_infoFont);
    const InfoTexts t = InfoLine(band);
    // Gives the pixel right edge of the painted info line, which TitleRect compares with the
    // title's left edge.
    return kInfoX + fm.horizontalAdvance(t.head) + fm.horizontalAdvance(t.gain);
}

void CEqPanel::PaintInfoLine(QPainter& p, const EqBand& band) const {
    const auto [head, gain] = InfoLine(band);
    // The head is always green; only the gain text takes the colour that InfoGainColour picks.
    QRgb colour = kInfoGreen;
    switch (EqPlotGeometry::InfoGainColour(band.gain)) {
    case GainColour::Green:
        colour = kInfoGreen;
        break;
    case GainColour::Yellow:
        colour = kInfoYellow;
        break;
    case GainColour::Red:
        colour = kInfoRed;
        break;
    }
    p.save();
    p.setFont(m_infoFont);
    const QFontMetrics fm(m_infoFont);
    p.setPen(QColor::fromRgba(kInfoGreen));
    p.drawText(QPoint(kInfoX, kInfoY + fm.ascent()), head);
    p.setPen(QColor::fromRgba(colour));
    p.drawText(QPoint(kInfoX + fm.horizontalAdvance(head), kInfoY + fm.ascent()), gain);
    p.restore();
}

} // namespace fenno
