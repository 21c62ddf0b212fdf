// The report's pictures: a block's EQ curve and the surround room, drawn for paper.
#pragma once

#include "protocol/param_store.h"

#include <QSize>

class QPainter;

namespace fenno {

// Sizes in the painter's logical pixels (96 per inch before the report scales them).
inline constexpr QSize kReportEqGraphSize{680, 210};
inline constexpr int kReportRoomWidth = 420;
// The room keeps its aspect ratio inside these heights.
inline constexpr int kReportRoomMinHeight = 220;
inline constexpr int kReportRoomMaxHeight = 480;

// The summed response of the block's bands as the EQ page computes it, on the page's plot
// geometry, with the bands' handles numbered. The painter's origin is the graph's top-left.
void PaintReportEqGraph(QPainter& p, QSize size, const ParamStore& store, int block, int language);

// Size of the room drawing for the store's room.
QSize ReportRoomSize(const ParamStore& store);
// The room with its grid, the listener and the eight sources, as on the surround page.
void PaintReportRoom(QPainter& p, QSize size, const ParamStore& store, int language);

} // namespace fenno
