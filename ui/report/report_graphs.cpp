/*
 * Paints the report's EQ graph and room plan onto a caller's QPainter, in paper colours. The EQ
 * graph rebuilds an EqModel for one block from the store, sums the band responses and draws them
 * as a spline with numbered handles over a labelled gain and frequency grid. ReportRoomSize gives
 * the room picture's height from the room's aspect ratio. The room plan draws a labelled grid, the
 * listener at position 0 and numbered speakers with captions in the chosen language. Both painters
 * fill the given size with white first and stop there when their geometry is empty.
 */
#include "ui/report/report_graphs.h"

#include "eq/eq_block.h"
#include "eq/eq_format.h"
#include "eq/eq_model.h"
#include "eq/eq_response.h"
#include "ui/channels/surround/room_geometry.h"
#include "ui/channels/surround/surround_logic.h"
#include "ui/eq/eq_paint.h"
#include "ui/eq/eq_plot_geometry.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <array>
#include <cmath>

namespace fenno {
namespace {

using namespace eqpaint;

// Paper colours: dark lines on white, where the pages use light ones on black.
const QColor kPaperGrid(0xD0, 0xD0, 0xD0);
const QColor kPaperAxis(0x50, 0x50, 0x50);
const QColor kPaperFrame(0x80, 0x80, 0x80);
const QColor kPaperCurve(0x00, 0x5A, 0xB4);
const QColor kRoomFill(0xF4, 0xF6, 0xFB);
const QColor kRoomLabel(73, 90, 151);
const QColor kListener(0xC8, 0x32, 0x32);

// Gain grid lines every 5 dB, with the 0 dB line drawn in the frame colour.
constexpr std::array<int, 7> kGainGrid{-15, -10, -5, 0, 5, 10, 15};
// One to nine times each decade from 20 Hz up to 10 kHz.
constexpr std::array<int, 27> kFreqGrid{20,   30,   40,   50,   60,   70,   80,   90,   100,
                                        200,  300,  400,  500,  600,  700,  800,  900,  1000,
                                        2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000};
struct FreqLabel {
    int hz;
    const char* text;
};
// Only these grid lines get a label under the plot.
constexpr std::array<FreqLabel, 9> kFreqLabels{{{20, "20"},
                                                {50, "50"},
                                                {100, "100"},
                                                {200, "200"},
                                                {500, "500"},
                                                {1000, "1k"},
                                                {2000, "2k"},
                                                {5000, "5k"},
                                                {10000, "10k"}}};
const char* const kFontFamily = "WenQuanYi Micro Hei";

// The bands as the EQ editor loads them from the store (kind first: a pass kind drops the gain).
EqModel ModelOf(const ParamStore& store, int block, int plotWidth) {
    EqModel m;
    m.SetBlock(block);
    m.SetPlotWidth(plotWidth);
    // The loop reads no more bands than either the block or the model has; any further model bands
    // stay at their defaults.
    const int count = std::min(BandCount(block), m.BandCount());
    for (int i = 0; i < count; ++i) {
        const EqRecord r = store.ReadEqBand(block, i);
        m.SetBandKind(i, r.type);
        m.SetBandGain(i, r.gainDb);
        m.SetBandFrequency(
            i, r.freqHz == 0 ? 0.0f : std::clamp(float(r.freqHz), kBandFreqMin, kBandFreqMax));
        m.SetBandQ(i, r.q);
    }
    return m;
}

double Bounded(const EqPlotGeometry& g, double db) {
    // A NaN or infinite sum is drawn at 0 dB.
    if (!std::isfinite(db)) db = 0;
    // Clamped to one dB past the display range, so an extreme level runs just off the plot and is
    // cut by the clip, instead of shooting far away and bending the spline.
    return g.GainToY(std::clamp(db, double(kDisplayGainMin) - 1, double(kDisplayGainMax) + 1));
}

} // namespace

void PaintReportEqGraph(QPainter& p, QSize size, const ParamStore& store, int block, int language) {
    const EqPlotGeometry g(size.width(), size.height());
    p.save();
    // The white fill comes before the emptiness check, so even an empty graph is a white box.
    p.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    if (g.IsEmpty()) {
        p.restore();
        return;
    }
    const PlotRect& r = g.Plot();
    const QFont labelFont = PixelFont(kFontFamily, 10);
    const QFontMetrics fm(labelFont);
    p.setFont(labelFont);
    p.setPen(kPaperAxis);
    for (int db : kGainGrid) {
        const int y = int(std::lround(g.GainToY(db)));
        HLine(p, r.left, r.right, y, db == 0 ? kPaperFrame : kPaperGrid);
        // The label box ends 3 pixels left of the plot, right-aligned and centred on the line.
        const QRect box(0, y - fm.height() / 2, r.left - 3, fm.height());
        p.drawText(box, Qt::AlignRight | Qt::AlignVCenter,
                   QString::fromStdString(FormatAxisGain(db == 0 ? -0.0 : db)));
    }
    for (int hz : kFreqGrid)
        VLine(p, int(std::lround(g.FreqToX(hz))), r.top, r.bottom, kPaperGrid);
    for (const FreqLabel& label : kFreqLabels) {
        const int x = int(std::lround(g.FreqToX(label.hz)));
        const QString text = QString::fromLatin1(label.text);
        const int w = fm.horizontalAdvance(text);
        // Each label is centred on its line, 4 pixels below the plot, in a box two pixels wider
        // than its text.
        p.drawText(QRect(x - w / 2 - 1, r.bottom + 4, w + 2, fm.height()), Qt::AlignCenter, text);
    }
    p.setPen(kPaperFrame);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(r.left, r.top, r.Width(), r.Height()));

    const EqModel model = ModelOf(store, block, g.Width());
    const ResponseCurve sum = SumResponse(model.Bands(), model.BandCount());
    // Points are spaced evenly across the plot width, so the last one lies one step short of the
    // right edge.
    const double step = r.Width() / double(kResponsePoints);
    std::array<QPointF, kResponsePoints> pts;
    for (int i = 0; i < kResponsePoints; ++i)
        pts[size_t(i)] = QPointF(r.left + i * step, Bounded(g, sum[size_t(i)]));
    // One pixel wider and taller than the plot, so a curve lying on the right or bottom frame is
    // still drawn.
    p.setClipRect(QRect(r.left, r.top, r.Width() + 1, r.Height() + 1));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kPaperCurve, 2.0));
    p.drawPath(CardinalSpline(pts, 0.5, false));

    // Numbered handles where the page draws them, in the band's colour made readable on white.
    const QFont numberFont = PixelFont(kFontFamily, 9);
    p.setFont(numberFont);
    for (int i = 0; i < model.BandCount(); ++i) {
        const EqBand& b = model.Bands()[size_t(i)];
        if (b.kind == kFilterOff) continue;
        PlotPoint c = g.HandleCentre(b);
        // The handle is clamped vertically into the plot, so a band past the gain range shows its
        // handle on the frame.
        c.y = std::clamp(c.y, double(r.top), double(r.bottom));
        // darker(160) divides the band colour's brightness by 1.6 so that it reads on white.
        const QColor colour = BandColour(i).darker(160);
        const QRectF box(c.x - 7, c.y - 7, 14, 14);
        p.setPen(QPen(colour, 1.2));
        p.setBrush(Qt::white);
        p.drawEllipse(box);
        p.drawText(box, Qt::AlignCenter, QString::number(i + 1));
    }
    // Clipping is turned off so that the title above the plot is not cut.
    p.setClipping(false);
    p.setFont(PixelFont(kFontFamily, 11));
    p.setPen(kPaperAxis);
    // The title sits above the plot, right-aligned over the plot's width.
    p.drawText(QRect(r.left, 0, r.Width(), r.top), Qt::AlignRight | Qt::AlignVCenter,
               QString::fromUtf8(EqBlockTitle(block, language)));
    p.restore();
}

QSize ReportRoomSize(const ParamStore& store) {
    const RoomSize room = ClampedRoom(store.surround);
    // Example: if the inner width is 400 and the room is 5 wide and 4 long, the height is 320 plus
    // both margins, and that total is then clamped.
    const int inner = kReportRoomWidth - 2 * RoomGeometry::kMargin;
    const int h =
        int(std::lround(inner * double(room.length) / room.width)) + 2 * RoomGeometry::kMargin;
    // The width stays fixed, and only the height follows the room's proportions.
    return {kReportRoomWidth, std::clamp(h, kReportRoomMinHeight, kReportRoomMaxHeight)};
}

void PaintReportRoom(QPainter& p, QSize size, const ParamStore& store, int language) {
    const RoomSize room = ClampedRoom(store.surround);
    // Room for the Y labels left of the margin, as the page leaves it.
    constexpr int kGutter = 16;
    const RoomGeometry g(QRect(kGutter, 0, size.width() - kGutter, size.height()), room.width,
                         room.length);
    p.save();
    // The white fill comes first, so an empty room still prints as a white box.
    p.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    if (g.IsEmpty()) {
        p.restore();
        return;
    }
    const QRect area = g.Area();
    p.fillRect(area, kRoomFill);
    const QFont labelFont = PixelFont(kFontFamily, 10);
    const QFontMetrics fm(labelFont);
    p.setFont(labelFont);
    for (const RoomGridLine& line : g.XLines()) {
        // Edge lines take the frame colour and inner lines the grid colour; each line then gets
        // its label.
        p.setPen(line.edge ? kPaperFrame : kPaperGrid);
        p.drawLine(line.pixel, area.top(), line.pixel, area.bottom());
        p.setPen(kRoomLabel);
        const int w = fm.horizontalAdvance(line.label);
        // X labels are centred under their lines, 3 pixels below the area.
        p.drawText(QPoint(line.pixel - w / 2, area.bottom() + 3 + fm.ascent()), line.label);
    }
    for (const RoomGridLine& line : g.YLines()) {
        p.setPen(line.edge ? kPaperFrame : kPaperGrid);
        p.drawLine(area.left(), line.pixel, area.right(), line.pixel);
        p.setPen(kRoomLabel);
        const int w = fm.horizontalAdvance(line.label);
        // Y labels end 5 pixels left of the area, roughly centred on their lines.
        p.drawText(QPoint(area.left() - 5 - w, line.pixel + fm.ascent() / 2 - 1), line.label);
    }
    p.setRenderHint(QPainter::Antialiasing);
    auto at = [&](int i) {
        const auto& pos = store.surround.pos[size_t(i)];
        // Positions are clamped into the room before mapping, so a stored point outside it is
        // drawn on the wall.
        return g.ToPixel(ClampToRoom({pos[0], pos[1]}, room));
    };
    // Position 0 is the listener; speakers use positions 1 and up.
    const QPoint listener = at(0);
    p.setPen(QPen(kListener, 1.5));
    p.setBrush(kListener.lighter(170));
    p.drawEllipse(QPointF(listener), 7, 7);
    constexpr double kSpeaker = 20;
    const QFont numberFont = PixelFont(kFontFamily, 11);
    const QFont captionFont = PixelFont(kFontFamily, 10);
    for (int s = 1; s < kSurroundPoints; ++s) {
        const QPoint c = at(s);
        const QRectF box(c.x() - kSpeaker / 2, c.y() - kSpeaker / 2, kSpeaker, kSpeaker);
        // Each speaker borrows the band colour with its number, darkened to read on white.
        const QColor colour = BandColour(s).darker(170);
        p.setPen(QPen(colour, 1.5));
        p.setBrush(Qt::white);
        p.drawRoundedRect(box, 3, 3);
        p.setFont(numberFont);
        p.drawText(box, Qt::AlignCenter, QString::number(s));
        // Speaker s uses caption row s - 1, because the table has no row for the listener.
        const SurroundSource& src = kSurroundSourceTable[size_t(s - 1)];
        // Language 0 takes the Chinese caption; every other language takes the English one.
        const QString caption = QString::fromUtf8(language == 0 ? src.captionZh : src.captionEn);
        p.setFont(captionFont);
        const QFontMetrics cm(captionFont);
        p.drawText(
            QPointF(c.x() - cm.horizontalAdvance(caption) / 2.0, box.bottom() + 2 + cm.ascent()),
            caption);
    }
    p.restore();
}

} // namespace fenno
