#include "model/pieceseg.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "geometry/intersect.h"
#include "geometry/list.h"
#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "geometry/offset.h"
#include "geometry/refine.h"
#include "geometry/smooth.h"
#include "geometry/transform.h"
#include "model/contour.h"
#include "model/features.h"
#include "model/line.h"
#include "model/part.h"
#include "model/symmetry.h"
#include "model/stretch.h"

namespace {

constexpr uint32_t kSegOutputMask = 0xFu;
constexpr uint32_t kSegStyleMask = 0xF0u;
constexpr int kSegStyleShift = 4;

bool IsReversed(const TPieceSeg& seg) { return (seg.flags & kSegReversed) != 0; }

// A fraction from a record: clamped into 0..1, NaN taken as fallback.
float SaneFraction(float f, float fallback) {
  if (std::isnan(f)) return fallback;
  return std::clamp(f, 0.0f, 1.0f);
}

// Points of a source stretch as they run in the ring: reversed for a reversed segment.
TPointF RingStart(const TPieceSeg& s) { return IsReversed(s) ? s.working.back() : s.working.front(); }
TPointF RingEnd(const TPieceSeg& s) { return IsReversed(s) ? s.working.front() : s.working.back(); }

// A ring of two segments: the neighbour meets this one at both ends, and the first
// crossing seen from one end may be the one at the other end, which would cut the segment
// down to nothing. Each end is trimmed against the neighbour over its own half only. False,
// nothing done, for working points without a length.
bool TrimHalvesAtCrossings(TPieceSeg& seg) {
  std::vector<TPointF>& w = seg.working;
  int index = 0;
  const TPointF mid = MidLengthPoint(w, index);
  if (index <= 0 || static_cast<std::size_t>(index) >= w.size()) return false;
  std::vector<TPointF> head(w.begin(), w.begin() + index);
  if (PtDiffer(head.back(), mid)) head.push_back(mid);
  std::vector<TPointF> tail{head.back()};
  tail.insert(tail.end(), w.begin() + index + (PtDiffer(w[static_cast<std::size_t>(index)], mid) ? 0 : 1), w.end());
  if (head.size() < 2 || tail.size() < 2) return false;
  TrimStartAtCrossing(seg.prev->cut, head);
  ReversePoints(tail);
  TrimStartAtCrossing(seg.succ->cut, tail);
  ReversePoints(tail);
  head.insert(head.end(), tail.begin() + 1, tail.end());
  w = std::move(head);
  return true;
}

// The trimming steps of TrimToNeighbours on whatever the working points hold.
void TrimWorking(TPieceSeg& seg) {
  if (seg.prev == &seg || seg.succ == &seg) {
    CloseSelfAtCrossing(seg.working);
    return;
  }
  if (seg.prev != nullptr && seg.prev == seg.succ && TrimHalvesAtCrossings(seg)) return;
  if (seg.prev != nullptr) TrimStartAtCrossing(seg.prev->cut, seg.working);
  if (seg.succ != nullptr) {
    ReversePoints(seg.working);
    TrimStartAtCrossing(seg.succ->cut, seg.working);
    ReversePoints(seg.working);
  }
}

// A new segment after seg carrying its source and attributes, start fraction c.
TPieceSeg* InsertSplitAfter(TPieceSeg& seg, float c, std::vector<TPointF> points) {
  auto* fresh = new TPieceSeg;
  fresh->source = seg.source;
  fresh->flags = seg.flags;
  fresh->seamWidth = seg.seamWidth;
  fresh->startExt = seg.startExt;
  fresh->endExt = seg.endExt;
  fresh->from = c;
  fresh->to = seg.to;
  fresh->cut = std::move(points);
  fresh->working = fresh->cut;
  fresh->next = seg.next;
  seg.next = fresh;
  seg.to = c;
  return fresh;
}

TLine* NewUnlinkedLine() {
  TLine* head = nullptr;
  return NewLine(head, kLineNewColour);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Creation and freeing

TPieceSeg* NewPieceSeg(TPieceSeg*& list) {
  auto* seg = new TPieceSeg;
  AppendToList(list, seg);
  return seg;
}

void AttachSource(TElemRef source, uint32_t style, TPieceSeg& seg, bool cut) {
  seg.source = TElemRef(source.record, source.Kind());
  seg.flags = kSegFolds | (cut ? kOutFullCut : kOutPen) | ((style & 0xFu) << kSegStyleShift);
  seg.from = 0;
  seg.to = 1;
  const uint8_t kind = source.Kind();
  if (kind == kKindSeamAllow || kind == kKindSymLine || kind == kKindLine) {
    const std::span<const TPointF> p = ElementPolyline(seg.source);
    seg.cut.assign(p.begin(), p.end());
  }
}

void SetSourceRange(TPieceSeg& seg, TElemRef source, bool cut, float from, float to) {
  AttachSource(source, 1, seg, cut);
  std::vector<TPointF>().swap(seg.cut);
  float f = SaneFraction(from, 0), t = SaneFraction(to, 1);
  if (f > t) std::swap(f, t);
  seg.from = f;
  seg.to = t;
}

TPieceSeg* Clone(const TPieceSeg& seg) {
  auto* copy = new TPieceSeg;
  copy->cut = seg.cut;
  copy->source = seg.source;
  copy->from = seg.from;
  copy->to = seg.to;
  copy->flags = seg.flags;
  copy->seamWidth = seg.seamWidth;
  copy->startExt = seg.startExt;
  copy->endExt = seg.endExt;
  copy->prev = seg.prev;
  copy->succ = seg.succ;
  return copy;
}

TPieceSeg* DeletePieceSeg(TPieceSeg* seg) {
  if (seg == nullptr) return nullptr;
  TPieceSeg* next = seg->next;
  delete seg;
  return next;
}

void FreePieceSegList(TPieceSeg*& list) { FreeList(list); }

int RemovePieceSeg(TPieceSeg*& list, TPieceSeg* seg) {
  if (seg == nullptr || !UnlinkFromList(list, seg)) return 0;
  delete seg;
  return 1;
}

// ---------------------------------------------------------------------------------------
// Geometry of one segment

void CutFrom(std::span<const TPointF> points, TPieceSeg& seg) {
  // The source may be this segment's own cut points (a segment cut from itself).
  const std::vector<TPointF> src(points.begin(), points.end());
  if (src.empty() || std::isnan(seg.from) || std::isnan(seg.to)) {
    std::vector<TPointF>().swap(seg.cut);
    return;
  }
  float f = SaneFraction(seg.from, 0), t = SaneFraction(seg.to, 1);
  if (f > t) std::swap(f, t);
  if ((f == 0.0f && t == 1.0f) || src.size() < 2) {
    seg.cut = src;
    return;
  }
  const float length = PolylineLength(src);
  int s = 1, e = 1;
  const TPointF p1 = PointAtLength(src, f * length, s);
  const TPointF p2 = PointAtLength(src, t * length, e);
  const int last = static_cast<int>(src.size()) - 1;
  s = std::clamp(s, 1, last);
  e = std::clamp(e, s, last);
  std::vector<TPointF> cut(src.begin() + (s - 1), src.begin() + e + 1);
  cut.front() = p1;
  cut.back() = p2;
  seg.cut = std::move(cut);
}

void Recut(TPieceSeg& seg) {
  const uint8_t kind = seg.source.Kind();
  const bool known = kind == kKindSeamAllow || kind == kKindSymLine || kind == kKindLine ||
                     kind == kKindPieceSeg;
  CutFrom(known ? ElementPolyline(seg.source) : std::span<const TPointF>(), seg);
  seg.working = seg.cut;
}

bool CloseSelfAtCrossing(std::vector<TPointF>& points) {
  const int n = static_cast<int>(points.size());
  if (n < 4 || PtEqual(points.front(), points.back())) return false;
  for (int i = 1; i < n; ++i) {
    for (int j = i + 2; j < n; ++j) {
      TPointF x;
      if (!IntersectSegments(points[i - 1], points[i], x, points[j - 1], points[j])) continue;
      std::vector<TPointF> loop(points.begin() + (i - 1), points.begin() + j + 1);
      loop.front() = x;
      loop.back() = x;
      points = std::move(loop);
      return true;
    }
  }
  return false;
}

void TrimToNeighbours(TPieceSeg& seg) {
  seg.working = seg.cut;
  TrimWorking(seg);
}

void BuildOffset(TPieceSeg& seg) {
  const float width = FiniteOr(seg.seamWidth, 0);
  if (width == 0 || (seg.flags & kSegSymAxis) != 0) {
    std::vector<TPointF>().swap(seg.offset);
    return;
  }
  seg.offset = seg.working;
  OffsetPolyline(seg.offset, width, 1);
}

void OffsetAndTrim(TPieceSeg& seg) {
  const float width = FiniteOr(seg.seamWidth, 0);
  if (width == 0) return;
  seg.offset = std::move(seg.working);
  seg.working = seg.cut;
  OffsetPolyline(seg.working, width, 1);
  TrimWorking(seg);
}

void BuildMirror(TPieceSeg& seg) {
  std::vector<TPointF>().swap(seg.mirrored);
  const TPieceSeg* axis = seg.mirrorAxis;
  if (axis == nullptr || axis->working.empty()) return;
  seg.mirrored = seg.working;
  MirrorAboutAxis(seg.mirrored, axis->working.back(), axis->working.front());
}

void EndAt(TPointF p, const TPieceSeg& seg, int& which) {
  if (seg.working.empty()) return;
  const TPointF a = seg.working.front(), b = seg.working.back();
  if (PtNear(p.x, p.y, a.x, a.y)) which = 1;
  else if (PtNear(p.x, p.y, b.x, b.y)) which = 0;
}

ContourNode* ToChainNode(TPieceSeg& seg) {
  if (seg.cut.empty()) return nullptr;
  auto node = std::make_unique<ContourNode>();  // freed should the points' copy run out
  node->reversed = 0;
  node->points = seg.cut;
  node->source = TElemRef(&seg, kKindPieceSeg);
  return node.release();
}

void Rebuild(TPieceSeg& seg, TPiece& piece) {
  Recut(seg);
  TrimToNeighbours(seg);
  BuildOffset(seg);
  // The neighbours were trimmed at this segment's old cut points: trim them again and
  // rebuild their seam lines, which follow their working points.
  for (TPieceSeg* list : {piece.outlineSegs, piece.innerSegs}) {
    for (TPieceSeg* s = list; s != nullptr; s = s->next) {
      if (s == &seg) continue;
      if (s->prev == &seg || s->succ == &seg) {
        TrimToNeighbours(*s);
        BuildOffset(*s);
      }
    }
  }
  // What is mirrored about this segment follows its new working points.
  for (TPieceSeg* s = piece.innerSegs; s != nullptr; s = s->next)
    if (s->mirrorAxis == &seg) BuildMirror(*s);
  for (TPieceElem* e = piece.elems; e != nullptr; e = e->next)
    if (e->foldSeg == &seg) BuildMirror(*e);
  for (TSlot* slot = piece.slots; slot != nullptr; slot = slot->next) {
    if (slot->source.record == &seg) {
      Rebuild(*slot);
      BuildMirror(*slot);
    } else if (slot->foldSeg == &seg) {
      BuildMirror(*slot);
    }
  }
  for (TMark* mark = piece.marks; mark != nullptr; mark = mark->next)
    if (mark->first.record == &seg || mark->second.record == &seg) Rebuild(*mark);
  for (TChamfer* c = piece.chamfers; c != nullptr; c = c->next)
    if (c->first.record == &seg || c->second.record == &seg) Rebuild(*c);
}

// ---------------------------------------------------------------------------------------
// Rings

void LinkRing(TPieceSeg* list) {
  for (TPieceSeg* s = list; s != nullptr; s = s->next) {
    TPieceSeg* following = s->next != nullptr ? s->next : list;
    s->succ = following;
    following->prev = s;
  }
  for (TPieceSeg* s = list; s != nullptr; s = s->next)
    if (IsReversed(*s)) std::swap(s->prev, s->succ);
}

void RestoreWorkPoints(TPieceSeg* list) {
  for (TPieceSeg* s = list; s != nullptr; s = s->next) {
    if (s->prev == nullptr && s->succ == nullptr) continue;
    s->prev = nullptr;
    s->succ = nullptr;
    s->working = s->cut;
  }
}

bool IsRingOpen(const TPieceSeg* list) {
  for (const TPieceSeg* s = list; s != nullptr; s = s->next) {
    const TPieceSeg* following = s->next != nullptr ? s->next : list;
    // A segment without points leaves a gap.
    if (s->working.empty() || following->working.empty()) return true;
    const TPointF end = RingEnd(*s), start = RingStart(*following);
    if (std::fabs(end.x - start.x) >= kNearTol || std::fabs(end.y - start.y) >= kNearTol) return true;
  }
  return false;
}

void CloseRing(TPieceSeg* list) {
  // The line ring closer works on lines: stand-in lines carry the working points (turned
  // into ring direction) and the segments' extension flags and lengths. A segment's start
  // and end are those of its working points, so a reversed segment, whose start is the
  // ring's end, hands its extensions over swapped.
  std::vector<std::unique_ptr<TLine>> lines;
  std::vector<TPieceSeg*> segs;
  for (TPieceSeg* s = list; s != nullptr; s = s->next) {
    auto line = std::make_unique<TLine>();
    line->points = std::move(s->working);
    const bool startGiven = (s->flags & kSegStartExt) != 0;
    const bool endGiven = (s->flags & kSegEndExt) != 0;
    line->startExt = s->startExt;
    line->endExt = s->endExt;
    if (IsReversed(*s)) {
      ReversePoints(line->points);
      line->flags = (endGiven ? kLineStartExt : 0u) | (startGiven ? kLineEndExt : 0u);
      std::swap(line->startExt, line->endExt);
    } else {
      line->flags = (startGiven ? kLineStartExt : 0u) | (endGiven ? kLineEndExt : 0u);
    }
    if (!lines.empty()) lines.back()->next = line.get();
    lines.push_back(std::move(line));
    segs.push_back(s);
  }
  if (lines.empty()) return;
  CloseRing(lines.front().get());
  for (std::size_t k = 0; k < segs.size(); ++k) {
    segs[k]->working = std::move(lines[k]->points);
    if (IsReversed(*segs[k])) ReversePoints(segs[k]->working);
  }
}

TPieceSeg* ReorderSegsByContour(const ContourNode* contour, TPieceSeg*& list) {
  TPieceSeg* ordered = nullptr;
  for (const ContourNode* node = contour; node != nullptr; node = node->next) {
    TPieceSeg* seg = node->source.PieceSeg();
    // Only a segment still in the list is taken, so a node naming a segment twice or a
    // foreign segment takes nothing.
    if (seg == nullptr || !UnlinkFromList(list, seg)) continue;
    if (node->reversed != 0) seg->flags |= kSegReversed;
    else seg->flags &= ~kSegReversed;
    AppendToList(ordered, seg);
  }
  TPieceSeg* leftOver = list;
  list = ordered;
  return leftOver;
}

// ---------------------------------------------------------------------------------------
// Splitting

TPieceSeg* SplitSegAtPoint(int i, TPieceSeg& seg, TPointF p) {
  std::vector<TPointF>& pts = seg.cut;
  const int n = static_cast<int>(pts.size());
  if (i < 1 || i >= n) return nullptr;
  const float total = PolylineLength(pts);
  const float before = PolylineLength(std::span<const TPointF>(pts.data(), static_cast<std::size_t>(i)));
  const float f0 = seg.from, f1 = seg.to;
  const float c = total > 0 ? FiniteOr(f0 + (before + Distance(p, pts[i - 1])) * (f1 - f0) / total, f0) : f0;
  const TSmooth& smooth = Smoother();

  std::vector<TPointF> tail;
  if (smooth.PointsNear(p, pts[i])) {
    pts[i] = p;
    if (i == n - 1) {
      seg.to = c;
      seg.working = pts;
      return nullptr;
    }
    tail.assign(pts.begin() + i, pts.end());
    pts.resize(static_cast<std::size_t>(i) + 1);
  } else if (!smooth.PointsNear(p, pts[i - 1])) {
    tail.push_back(p);
    tail.insert(tail.end(), pts.begin() + i, pts.end());
    pts.resize(static_cast<std::size_t>(i));
    pts.push_back(p);
  } else {
    pts[i - 1] = p;
    if (i == 1) {
      seg.from = c;
      seg.working = pts;
      return &seg;
    }
    tail.assign(pts.begin() + (i - 1), pts.end());
    pts.resize(static_cast<std::size_t>(i));
  }
  seg.working = pts;
  return InsertSplitAfter(seg, c, std::move(tail));
}

bool SplitSegBySegment(TPointF a, TPointF b, TPieceSeg& seg) {
  const int n = static_cast<int>(seg.cut.size());
  for (int i = 1; i < n; ++i) {
    TPointF x;
    if (!IntersectSegments(seg.cut[i - 1], seg.cut[i], x, a, b)) continue;
    if (i == 1 && PtEqual(x, seg.cut.front())) continue;
    if (i == n - 1 && PtEqual(x, seg.cut.back())) continue;
    TPieceSeg* made = SplitSegAtPoint(i, seg, x);
    return made != nullptr && made != &seg;
  }
  return false;
}

void SplitSegsAtPolyline(std::span<const TPointF> cutter, TPieceSeg* list) {
  if (list == nullptr || cutter.size() < 2) return;
  // The rest of the list goes back behind the pieces on every way out, also when memory
  // runs out part way.
  struct TRelink {
    TPieceSeg* list;
    TPieceSeg* rest;
    ~TRelink() { LastInList(list)->next = rest; }
  } relink{list, list->next};
  list->next = nullptr;
  // Every split leaves the crossing as an end point of both pieces, where it is not found
  // again, so each crossing splits once; the bound only guards against float surprises.
  const std::size_t bound = 1u << 20;
  std::size_t pieces = 1;
  for (std::size_t j = 0; j + 1 < cutter.size(); ++j) {
    for (TPieceSeg* s = list; s != nullptr && pieces < bound; s = s->next)
      if (SplitSegBySegment(cutter[j], cutter[j + 1], *s)) ++pieces;
  }
}

// ---------------------------------------------------------------------------------------
// Conversion to lines

TLine* ToLine(uint32_t width, uint32_t curveType, const TPieceSeg& seg) {
  std::unique_ptr<TLine> made(NewUnlinkedLine());  // freed should memory run out
  TLine* line = made.get();
  uint32_t flags = line->flags & ~(kLineFolds | kLineOutputMask | kLineStyleMask | kLineWidthMask | kLineTypeMask |
                                   kLineStartExt | kLineEndExt);
  flags |= seg.flags & kSegFolds;
  flags |= seg.flags & kLineOutputMask;
  flags |= ((seg.flags & kSegStyleMask) >> kSegStyleShift & 0x3u) << kLineStyleShift;
  flags |= (width & 0xFu) << kLineWidthShift;
  line->flags = flags;

  bool fromSource = false;
  if (const TLine* src = seg.source.Line(); src != nullptr && !seg.working.empty()) {
    line->SetCurveType(src->CurveType());
    // The working points may be trimmed at the neighbours even when the fractions take the
    // whole source: the whole control array only when the working ends are the source's.
    const bool whole = seg.from == 0.0f && seg.to == 1.0f && !src->points.empty() &&
                       PtEqual(seg.working.front(), src->points.front()) &&
                       PtEqual(seg.working.back(), src->points.back());
    if (whole) {
      line->vertices = src->vertices;
      fromSource = !line->vertices.empty();
    } else {
      fromSource = LineStretchBetween(*src, seg.working.front(), seg.working.back(), line->vertices) > 0;
    }
    if (fromSource && IsReversed(seg)) ReverseVertices(line->vertices);
  }
  if (!fromSource) {
    line->SetCurveType(curveType);
    std::vector<TPointF> pts = seg.working;
    if (IsReversed(seg)) ReversePoints(pts);
    SimplifyPolyline(pts, 1, 2000.0f, 1.0f);
    line->vertices.clear();
    for (const TPointF& p : pts) line->vertices.push_back(MakeVertex(p));
  }
  // The segment's width, extensions and their bits belong to its working points' way; a
  // reversed segment's line runs the other way, so its ends swap and its seam keeps its side.
  const bool reversed = IsReversed(seg);
  const bool startGiven = (seg.flags & kSegStartExt) != 0, endGiven = (seg.flags & kSegEndExt) != 0;
  line->offsetDist = FiniteOr(reversed ? -seg.seamWidth : seg.seamWidth, 0);
  line->startExt = reversed ? seg.endExt : seg.startExt;
  line->endExt = reversed ? seg.startExt : seg.endExt;
  if (reversed ? endGiven : startGiven) line->flags |= kLineStartExt;
  if (reversed ? startGiven : endGiven) line->flags |= kLineEndExt;
  Regenerate(*line);
  return made.release();
}

TLine* ToLines(const TPieceSeg* list, uint32_t style, uint32_t width) {
  TLine* head = nullptr;
  for (const TPieceSeg* s = list; s != nullptr; s = s->next) {
    TLine* line = NewLine(head, kLineNewColour);
    bool fromSource = false;
    if (const TLine* src = s->source.Line(); src != nullptr) {
      line->flags = src->flags;
      const float f = SaneFraction(s->from, 0), t = SaneFraction(s->to, 1);
      if (f <= 0.0f && t >= 1.0f) {
        line->vertices = src->vertices;
        fromSource = !line->vertices.empty();
      } else {
        const float length = PolylineLength(src->points);
        int index = 0;
        const TPointF p1 = PointAtLength(src->points, std::min(f, t) * length, index);
        const TPointF p2 = PointAtLength(src->points, std::max(f, t) * length, index);
        fromSource = LineStretchBetween(*src, p1, p2, line->vertices) > 0;
      }
    }
    if (!fromSource) {
      if (s->source.Line() == nullptr) {
        line->flags = kOutPen | ((style & 0x3u) << kLineStyleShift) | ((width & 0xFu) << kLineWidthShift);
      }
      Smoother().SimplifyToVertices(s->cut, line->vertices);
    }
    if (IsReversed(*s)) ReverseVertices(line->vertices);
  }
  return head;
}
