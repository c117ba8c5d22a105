// The point buffer and the lines and parts made from it.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <string>

#include "document/shellhooks.h"
#include "document/tdat.h"
#include "document/tdoc.h"
#include "document/globals.h"
#include "geometry/list.h"
#include "geometry/measures.h"
#include "geometry/smooth.h"
#include "model/basepoint.h"
#include "model/line.h"
#include "model/outline.h"
#include "model/part.h"
#include "model/series.h"
#include "platform/resources.h"

namespace {

constexpr int kTraceStatusText = 33021;  // "描入"
constexpr int kTraceStatusPane = 5;

void RebuildGlyph(TBasePoint& basePoint) { BuildGlyph(basePoint); }

// The attribute bits a line made from the buffer gets: style, output mode, width and curve
// type; everything else of the flags stays.
uint32_t BufferLineFlags(uint32_t flags, int type, bool cut) {
  const TDat& dat = Dat();
  // The old fields are cleared first because the OR below can only set bits. Each value is also
  // cut to its field's width before the shift, so a type of 18 is stored as 2 and cannot spill
  // into neighbouring bits.
  flags &= ~(kLineOutputMask | kLineStyleMask | kLineWidthMask | kLineCurveMask);
  flags |= (static_cast<uint32_t>(dat.defaultLineStyle) & 0x3u) << kLineStyleShift;
  flags |= cut ? kOutFullCut : kOutPen;
  flags |= (static_cast<uint32_t>(dat.defaultLineWidth) & 0xFu) << kLineWidthShift;
  flags |= (static_cast<uint32_t>(type) & 0xFu) << kLineCurveShift;
  return flags;
}

// A bare line record with the line defaults, added to lines.
TLine* NewDefaultLine(TListBuilder<TLine>& lines) {
  TLine* alone = nullptr;  // NewLine's list until the builder takes the line
  TLine* line = lines.Add(NewLine(alone, kLineNewColour));
  line->flags = kLineNewFlags;
  return line;
}

}  // namespace

void TDoc::ShowTraceStatus() {
  std::string text = LoadString(kTraceStatusText);
  if (pointCount > 0) {
    char count[16];
    // The count is padded to four places, so 7 becomes three spaces and a 7. Larger numbers are
    // not cut, and the 16 bytes hold every 32-bit value with its sign and terminator.
    std::snprintf(count, sizeof count, "%4d", static_cast<int>(pointCount));
    text += count;
  }
  Shell().SetPaneText(kTraceStatusPane, text);
}

void TDoc::ReservePoints(int32_t count) {
  // Two vertices more than asked for are kept, so a count of 10 needs 12. Growth at least doubles
  // the size: from 12, a count of 20 needs 22 and gets 24. The resize may move the storage, which
  // invalidates references into points.
  const std::size_t need = static_cast<std::size_t>(std::max<int32_t>(count, 0)) + 2;
  if (points.size() >= need) return;
  points.resize(std::max(need, points.size() * 2), TVertex{});
}

void TDoc::SetPointBuffer(std::span<const TPointF> source) {
  SetPointBufferOffset(TPointF{0, 0}, source);
}

void TDoc::SetPointBufferOffset(TPointF offset, std::span<const TPointF> source) {
  const auto count = static_cast<int32_t>(source.size());
  ReservePoints(count);
  for (int32_t i = 0; i < count; ++i) {
    const TPointF& p = source[static_cast<std::size_t>(i)];
    points[static_cast<std::size_t>(i)] = TVertex{p.x + offset.x, p.y + offset.y, 0};
  }
  pointCount = count;
}

// Uses up the buffer: the vertices are copied into the line and pointCount goes to 0. With an
// empty buffer the line still gets its flags and base point, but its vertices stay as they were
// and it is not regenerated.
void TDoc::FillLineFromBuffer(int type, TBasePoint* basePoint, TLine& line) {
  const bool cut = basePoint != nullptr || (front.setup.cutFlags & kCutLines) != 0;
  line.flags = BufferLineFlags(line.flags, type, cut);
  line.basePoint = basePoint;
  if (pointCount <= 0) return;
  const auto count = static_cast<std::size_t>(std::min<int32_t>(pointCount, static_cast<int32_t>(points.size())));
  line.vertices.assign(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(count));
  Regenerate(line);
  pointCount = 0;
}

TLine* TDoc::AddInnerLine(TPart& part, int type) {
  const TDat& dat = Dat();
  TLine* line = NewLine(part.innerLines, dat.LineColour(dat.colourIndex));
  FillLineFromBuffer(type, part.basePoints, *line);
  return line;
}

// With whole set, the buffer becomes one line. Otherwise each neighbouring pair becomes a line of
// its own, so four points give three lines. The last point is not joined to the first; a caller
// that needs a closed outline has to add the start point again.
TLine* TDoc::MakeLinesFromBuffer(int whole, int type, TBasePoint* basePoint) {
  TListBuilder<TLine> chain;  // freed should memory run out part way
  if (whole != 0) {
    FillLineFromBuffer(type, basePoint, *NewDefaultLine(chain));
    return chain.Take();
  }
  if (pointCount < 2) {
    pointCount = 0;
    return nullptr;
  }
  // The points are copied out because each round reuses slots 0 and 1 of the buffer for its pair,
  // which would overwrite points still to come.
  const std::vector<TVertex> traced(points.begin(), points.begin() + pointCount);
  for (std::size_t i = 0; i + 1 < traced.size(); ++i) {
    points[0] = traced[i];
    points[1] = traced[i + 1];
    pointCount = 2;
    FillLineFromBuffer(type, basePoint, *NewDefaultLine(chain));
  }
  pointCount = 0;
  return chain.Take();
}

TLine* TDoc::AddSegmentToPart(TPointF second, TPart*& part, TPointF first) {
  if (part == nullptr) part = FindPartAt(first, 0);
  if (part == nullptr) part = FindPartAt(second, 0);
  // The middle catches a segment that crosses a part with both ends outside it: (0,0) and (10,4)
  // are tried at (5,2). The buffer is not touched until a part has been found.
  if (part == nullptr) part = FindPartAt(TPointF{(first.x + second.x) / 2, (first.y + second.y) / 2}, 0);
  if (part == nullptr) return nullptr;
  SetPointBuffer(std::array<TPointF, 2>{first, second});
  return AddInnerLine(*part, 4);
}

TLine* TDoc::AddLineOrNewPart(TPointF first, TPart*& part) {
  if (part == nullptr) part = FindPartAt(first, 0);
  if (part != nullptr) return AddInnerLine(*part, 4);

  if (pointCount > 0) {
    // Start is a copy because ReservePoints may move the storage; the reference to the last point
    // is not used after that call. Adding the start again closes the outline, so three points A,
    // B, C become A, B, C, A and give three lines.
    const TVertex start = points[0];
    const TVertex& last = points[static_cast<std::size_t>(pointCount - 1)];
    if (PtDiffer(TPointF{last.x, last.y}, TPointF{start.x, start.y})) {
      ReservePoints(pointCount + 1);
      points[static_cast<std::size_t>(pointCount)] = start;
      ++pointCount;
    }
  }
  TLine* chain = MakeLinesFromBuffer(0, 4, nullptr);
  // A single point gives no line; a part without an outline would be unusable.
  if (chain == nullptr) return nullptr;
  part = NewPart(Dat().currentLayer, pattern.first.next);
  part->outlineLines = chain;
  CompletePart(*part);
  return chain;
}

TLine* TDoc::AddClosedLineOrNewPart(TPart*& part) {
  if (part != nullptr) return AddInnerLine(*part, 2);
  if (pointCount <= 0) return nullptr;

  // Both ends are saved before MakeLinesFromBuffer empties the buffer. If they differ, a second
  // line of two points from last to start closes the outline.
  const TVertex start = points[0];
  const TVertex last = points[static_cast<std::size_t>(pointCount - 1)];
  TLine* chain = MakeLinesFromBuffer(1, 2, nullptr);
  if (PtDiffer(TPointF{last.x, last.y}, TPointF{start.x, start.y})) {
    SetPointBuffer(std::array<TPointF, 2>{TPointF{last.x, last.y}, TPointF{start.x, start.y}});
    AppendLine(chain, MakeLinesFromBuffer(1, 4, nullptr));
  }
  part = NewPart(Dat().currentLayer, pattern.first.next);
  part->outlineLines = chain;
  CompletePart(*part);
  return chain;
}

// Tries the points in order and returns the part under the first one that lies in a part. As a
// side effect, ends closer than the tolerance are made to coincide exactly, but only when a point
// finds a part, not in the two-point fallback.
TPart* TDoc::FindPartForBuffer() {
  for (int32_t i = 0; i < pointCount; ++i) {
    const TVertex& v = points[static_cast<std::size_t>(i)];
    TPart* part = FindPartAt(TPointF{v.x, v.y}, 0);
    if (part == nullptr) continue;
    TVertex& first = points[0];
    TVertex& last = points[static_cast<std::size_t>(pointCount - 1)];
    if (Distance(TPointF{first.x, first.y}, TPointF{last.x, last.y}) <= Smoother().pointTolerance) {
      last.x = first.x;
      last.y = first.y;
    }
    return part;
  }
  if (pointCount == 2) {
    const TVertex& a = points[0];
    const TVertex& b = points[1];
    return FindPartAt(TPointF{(a.x + b.x) / 2, (a.y + b.y) / 2}, 0);
  }
  return nullptr;
}

// Expects the outline lines to be set already. A base point or size label the part already has is
// kept. The base is placed last because its position depends on the label.
void TDoc::CompletePart(TPart& part) {
  if (part.basePoints == nullptr) {
    NewBasePoint(part.basePoints);
    BindToMainBase(part);
    if (part.Layer() == 1) SetLayer1BasePointModes(part);
  }
  UpdateOutline(part, RebuildGlyph);
  if (part.sizeLabels == nullptr) {
    const uint32_t mode = (front.setup.cutFlags & kCutSizeLabels) != 0 ? kOutHalfCut : kOutPen;
    CreateSizeLabel(Shell().SizeLabelCharSize(), part, SizedName(pattern.series), mode);
  }
  PlaceBaseBelowLabel(part, RebuildGlyph);
}

void TDoc::SetLayer1BasePointModes(TPart& part) {
  TBasePoint* main = part.basePoints;
  if (main == nullptr) return;
  const TDat& dat = Dat();
  if (dat.HasOption(kOptLengthByLast)) main->mode = (main->mode & ~0xFu) | 0x1u;
  if (dat.HasOption(kOptWidthByGirth)) {
    // Each step clears one group of four bits before setting it and leaves the others alone. From
    // a mode of 0, both options together give 0x1, then 0x11, then 0x2011.
    main->mode = (main->mode & ~0xF0u) | 0x10u;
    main->mode = (main->mode & ~0xF000u) | 0x2000u;
    // The base point gets a third of the series' step, so 6 becomes 2.
    main->widthStep = pattern.series.widthStep / 3.0f;
  }
}

void TDoc::RestoreDefaultSizeSeries() {
  TSizeSeries& series = pattern.series;
  // The system and class have to be in place before LoadSystemDefaults, which picks its table row
  // by them.
  series.flags = kept.flags;
  series.system = kept.sizeSystem;
  series.shoeClass = kept.shoeClass;
  series.labelFlags = kept.labelFlags;
  // The size-table row of that system and class, then the base parameters.
  LoadSystemDefaults(series);
  // Where a cleared pattern starts: its one snapshot holds the series, so that undoing the
  // first edit keeps it.
  RestartUndoRing();
}
