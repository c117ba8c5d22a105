// The extraction tool: stretches of part lines collected into a piece outline, a new part,
// a trimmed copy or a plain line copy; and the recollection of a piece's inner content.
#include "tools/tdocasg.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "document/globals.h"
#include "document/shellhooks.h"
#include "document/tdat.h"
#include "document/toolblock.h"
#include "geometry/list.h"
#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "geometry/polygon.h"
#include "model/basepoint.h"
#include "model/carry.h"
#include "model/contour.h"
#include "model/elements.h"
#include "model/features.h"
#include "model/frontstate.h"
#include "model/kindcopy.h"
#include "model/line.h"
#include "model/part.h"
#include "model/pattern.h"
#include "model/patternq.h"
#include "model/piece.h"
#include "model/pieceseg.h"
#include "model/stretch.h"
#include "model/propagate.h"
#include "model/queries.h"
#include "model/series.h"
#include "model/split.h"
#include "platform/feedback.h"
#include "platform/message_box.h"
#include "platform/messages.h"

namespace {

constexpr int kExtractTool = 112;
constexpr uint32_t kCtrl = 0x8u;
constexpr uint32_t kExtractPick = kHitSeamAllows | kHitSymLines | kHitLines;
constexpr float kClickLength = 200.0f;        // 2 mm: shorter presses toggle the whole line
constexpr float kLeastRange = 1.0f;           // 0.01 mm: a shorter end of a stretch is no segment
constexpr int kPromptReopened = 34017;        // "请选择轮廓线段... 按鼠标右键完成！或按Esc键退出."
constexpr int kAskOverwrite = 33076;          // "覆盖当前分片吗？"
constexpr uint32_t kPieceCcw = 0x10000u;

// The tool's words: 0 the segment list, 1 the preview block, 3 to 5 the start, end and line
// length (float bits), 6 changed, 7 the picked record, 8 its kind byte, 9 its part, 10 the
// times the drag crossed a closed line's closing point (forward counts up, backward down).
enum : int { kWSegs = 0, kWPreview = 1, kWStart = 3, kWEnd = 4, kWLength = 5, kWChanged = 6,
             kWRecord = 7, kWKind = 8, kWPart = 9, kWCrossings = 10 };

float WordFloat(std::uintptr_t w) { return std::bit_cast<float>(static_cast<uint32_t>(w)); }
std::uintptr_t FloatWord(float f) { return std::bit_cast<uint32_t>(f); }
int WordInt(std::uintptr_t w) { return static_cast<int32_t>(static_cast<uint32_t>(w)); }
std::uintptr_t IntWord(int i) { return static_cast<uint32_t>(i); }

// Arc length of p's projection on the polyline: the length up to the start vertex of the
// segment it falls on plus the distance from that vertex.
float PositionOn(std::span<const TPointF> points, TPointF p) {
  if (points.empty()) return 0;
  TPointF foot = p;
  int i = NearestOnPolyline(foot, points);
  IsLeftOfPolylineAt(i, points, foot);
  const std::size_t n = points.size();
  const auto at = static_cast<std::size_t>(std::clamp(i, 0, static_cast<int>(n) - 1));
  const float length = PolylineLength(points.first(at + 1)) + Distance(points[at], foot);
  return std::isfinite(length) ? length : 0.0f;
}

// The stretch a drag from start to end covers, as one or two ranges of arc length in
// ascending order. On a closed line a drag that crossed the closing point once runs on over
// it (two ranges, one at each end of the line); once round or more it is the whole line.
struct TDragged {
  float from[2]{};
  float to[2]{};
  int count = 0;
  float Length() const { return count == 2 ? (to[0] - from[0]) + (to[1] - from[1]) : to[0] - from[0]; }
};

TDragged DraggedStretch(float start, float end, float length, TClosingCrossings crossings) {
  TDragged d;
  const bool whole = crossings.Round(start, end);
  if (crossings.count == 0 || whole) {
    d.from[0] = whole ? 0.0f : std::min(start, end);
    d.to[0] = whole ? length : std::max(start, end);
    d.count = 1;
    return d;
  }
  const float lo = std::min(start, end), hi = std::max(start, end);
  d.from[0] = 0.0f;
  d.to[0] = lo;
  d.from[1] = hi;
  d.to[1] = length;
  d.count = 2;
  return d;
}

uint32_t SourceStyleBits(int style) { return static_cast<uint32_t>(std::clamp(style, 0, 2)) << 4; }

bool UsedAsOutlineSource(const TPiece& piece, const void* record) {
  for (const TPieceSeg* s = piece.outlineSegs; s; s = s->next)
    if (s->source.record == record) return true;
  return false;
}

bool UsedBySegs(const TPieceSeg* segs, const void* record) {
  for (const TPieceSeg* s = segs; s; s = s->next)
    if (s->source.record == record) return true;
  return false;
}

// Drops every segment of the list with what depends on it in the piece.
void DropSegs(TPiece& piece, TPieceSeg*& list) {
  for (TPieceSeg* s = list; s; s = s->next) RemoveSegDependants(piece, s);
  FreePieceSegList(list);
}

// Runs build, which adds to or reshapes the list in place; should memory run out, the list
// as build left it is freed before the exception goes on.
template <class T, class F>
void FreeListOnFailure(T*& list, F&& build) {
  try {
    build();
  } catch (const std::bad_alloc&) {
    FreeList(list);
    throw;
  }
}

// Keeps the segments of the piece's old list that the new list holds unchanged (same source
// and stretch): the old record takes the new one's place, so the slots, marks and chamfers
// on it stay. The old list keeps only what is to be dropped.
void KeepUnchangedSegs(TPieceSeg*& fresh, TPieceSeg*& old) {
  for (TPieceSeg** at = &fresh; *at; at = &(*at)->next) {
    TPieceSeg* n = *at;
    for (TPieceSeg** o = &old; *o; o = &(*o)->next) {
      TPieceSeg* kept = *o;
      if (kept->source != n->source || kept->from != n->from || kept->to != n->to) continue;
      *o = kept->next;
      kept->next = n->next;
      kept->flags = (kept->flags & ~kSegReversed) | (n->flags & kSegReversed);
      kept->prev = kept->succ = nullptr;
      *at = kept;
      n->next = nullptr;
      DeletePieceSeg(n);
      break;
    }
  }
}

// The chamfers of the pattern's parts that round a corner of the piece's outline, between
// two neighbouring segments that hold the line ends they join, copied onto those segments:
// the piece is cut round the corner as the part is.
void TakePartChamfers(TPattern& pattern, TPiece& piece) {
  std::vector<TStretchHolder> holders;
  for (TPieceSeg* s = piece.outlineSegs; s != nullptr; s = s->next)
    holders.push_back({TElemRef(s, kKindPieceSeg), s->source.record, s->from, s->to, false});
  for (TPart* p = &pattern.first; p != nullptr; p = p->next) {
    for (TChamfer* c : CopyChamfersOnto(p->chamfers, holders, piece.chamfers)) {
      const TPieceSeg* a = c->first.PieceSeg();
      const TPieceSeg* b = c->second.PieceSeg();
      if (a->prev == b || a->succ == b) Rebuild(*c);
      else RemoveChamfer(piece.chamfers, c);
    }
  }
}

// Frees the segments of the list whose mid-length point lies outside the polygon; the others
// get their working copy.
void KeepInside(std::span<const TPointF> polygon, TPieceSeg*& list) {
  for (TPieceSeg** at = &list; *at;) {
    int index = 0;
    const TPointF mid = MidLengthPoint((*at)->cut, index);
    if ((*at)->cut.size() < 2 || WindingNumber(polygon, mid) == 0) {
      *at = DeletePieceSeg(*at);
      continue;
    }
    (*at)->working = (*at)->cut;
    at = &(*at)->next;
  }
}

void FreeLinesOutside(std::span<const TPointF> polygon, TLine*& list) {
  for (TLine** at = &list; *at;) {
    int index = 0;
    const TPointF mid = MidLengthPoint((*at)->points, index);
    if ((*at)->points.size() < 2 || WindingNumber(polygon, mid) == 0) {
      *at = DeleteLine(*at);
      continue;
    }
    at = &(*at)->next;
  }
}

}  // namespace

TDocAsg::TDocAsg() = default;
TDocAsg::~TDocAsg() = default;

TPieceSeg*& TDocAsg::ExtractSegs() {
  return reinterpret_cast<TPieceSeg*&>(temps.Word(kWSegs));
}

// ---------------------------------------------------------------------------------------
// Mouse

void TDocAsg::ExtractOnLButtonDown(uint32_t flags) {
  if (!AtBaseSize(pattern)) {
    BeepHigh();
    return;
  }
  if (Dat().extractionMode == 0 && Shell().BottomStripMode() != 1) Shell().ToggleBottomStripMode();
  if (temps.owner != kExtractTool) ResetToolTemporaries();
  if (step == 0 && (flags & kCtrl) != 0) {
    ReopenPiece();
    return;
  }
  pick.filter = kExtractPick;
  const int kind = HitTest();
  const bool line = kind == kPickOutlineLine || kind == kPickInnerLine || kind == kPickLineOffset;
  if (!line && kind != kKindSeamAllow && kind != kKindSymLine) {
    if (step == 0) ReopenPiece();
    else BeepHigh();
    return;
  }
  const TElemRef source(pick.object, pick.kindByte);
  const std::span<const TPointF> points = ElementPolyline(source);
  if (step == 0) Shell().SelectFreePieceCell();
  const float at = PositionOn(points, cur.world);
  temps.Word(kWStart) = FloatWord(at);
  temps.Word(kWEnd) = FloatWord(at);
  temps.Word(kWLength) = FloatWord(PolylineLength(points));
  temps.Word(kWRecord) = reinterpret_cast<std::uintptr_t>(pick.object);
  temps.Word(kWKind) = pick.kindByte;
  temps.Word(kWPart) = reinterpret_cast<std::uintptr_t>(pick.part);
  temps.Word(kWCrossings) = 0;
  step = 2;
}

void TDocAsg::ExtractOnMouseMove(uint32_t flags) {
  if (step != 2 || temps.owner != kExtractTool) return;
  const TElemRef source(reinterpret_cast<void*>(temps.Word(kWRecord)), static_cast<uint32_t>(temps.Word(kWKind)));
  const std::span<const TPointF> points = ElementPolyline(source);
  const float start = WordFloat(temps.Word(kWStart));
  const float previous = WordFloat(temps.Word(kWEnd));
  const float length = WordFloat(temps.Word(kWLength));
  TClosingCrossings crossings{WordInt(temps.Word(kWCrossings))};
  float end = PositionOn(points, cur.world);
  if ((flags & kCtrl) != 0) {
    // Keep the direction: on a closed line the stretch stops at the line's end point.
    if (crossings.count != 0) end = crossings.count > 0 ? length : 0.0f;
    else if (start < previous && end < start) end = length;
    else if (start > previous && end > start) end = 0;
    crossings.count = 0;
  } else if (IsClosedPolyline(points)) {
    crossings.Follow(previous, end, length);
  }
  temps.Word(kWEnd) = FloatWord(end);
  temps.Word(kWCrossings) = IntWord(crossings.count);
  auto* preview = WordArray<TPointF>(temps.Word(kWPreview));
  if (preview == nullptr) {
    auto block = std::make_unique<TToolArray<TPointF>>();
    preview = block.get();
    temps.Word(kWPreview) = BlockWord(block.release());
  }
  const TDragged dragged = DraggedStretch(start, end, length, crossings);
  if (dragged.count == 2) {
    // Over the closing point: the stretch at the line's end, then on from its start.
    WrappedSubPolyline(dragged.from[1], dragged.to[0], preview->items, points);
  } else {
    SubPolyline(dragged.from[0], dragged.to[0], preview->items, points);
  }
  temps.Word(2) = preview->items.size();
  if (preview->items.empty()) return;
  BeginRubberBand();
  if (preview->items.size() >= 2) {
    buffers.work.SelectPen(Dat().PenAt(kPenHighlight));
    DrawPolylineWork(preview->items);
  }
  EndRubberBand();
}

void TDocAsg::ExtractOnLButtonUp() {
  if (step != 2 || temps.owner != kExtractTool) return;
  const TElemRef source(reinterpret_cast<void*>(temps.Word(kWRecord)), static_cast<uint32_t>(temps.Word(kWKind)));
  const float start = WordFloat(temps.Word(kWStart));
  const float end = WordFloat(temps.Word(kWEnd));
  const float length = WordFloat(temps.Word(kWLength));
  const TDragged dragged = DraggedStretch(start, end, length, TClosingCrossings{WordInt(temps.Word(kWCrossings))});
  TPieceSeg*& segs = ExtractSegs();
  const int style = Dat().defaultLineStyle;

  if (dragged.Length() < kClickLength || !(length > 0)) {
    // A click takes the whole line away: every stretch collected from it (a drag over a
    // closed line's start left two).
    bool removed = false;
    for (TPieceSeg* s = segs; s != nullptr;) {
      TPieceSeg* next = s->next;
      if (s->source.record == source.record) removed = RemovePieceSeg(segs, s) != 0 || removed;
      s = next;
    }
    if (removed) {
      BeepLow();
    } else {
      TPieceSeg* seg = NewPieceSeg(segs);
      AttachSource(source, SourceStyleBits(style), *seg, true);
      seg->working = seg->cut;
    }
  } else {
    // The preview holds the points of a single range; over the closing point each of the
    // two ranges is cut from the line.
    auto* preview = dragged.count == 1 ? WordArray<TPointF>(temps.Word(kWPreview)) : nullptr;
    for (int k = 0; k < dragged.count; ++k) {
      const float from = std::clamp(dragged.from[k] / length, 0.0f, 1.0f);
      const float to = std::clamp(dragged.to[k] / length, 0.0f, 1.0f);
      if (!(dragged.to[k] - dragged.from[k] >= kLeastRange) || !(to > from)) continue;
      TPieceSeg* wider = nullptr;
      for (TPieceSeg* s = segs; s && !wider; s = s->next)
        if (s->source.record == source.record && RangesOverlap(s->from, s->to, from, to) != 0) wider = s;
      if (wider != nullptr) {
        wider->from = std::min(wider->from, from);
        wider->to = std::max(wider->to, to);
        Recut(*wider);
        continue;
      }
      TPieceSeg* seg = NewPieceSeg(segs);
      SetSourceRange(*seg, source, style != 0, from, to);
      if (preview != nullptr && preview->items.size() >= 2) {
        seg->cut = std::move(preview->items);
        preview->items.clear();
        temps.Word(2) = 0;
      } else {
        CutFrom(ElementPolyline(source), *seg);
      }
      seg->working = seg->cut;
    }
  }
  Present();
  step = 1;
  temps.Word(kWChanged) = 1;
}

void TDocAsg::ExtractOnRButtonDown(uint32_t) {
  if (temps.owner != kExtractTool || temps.Word(kWChanged) == 0 || ExtractSegs() == nullptr) {
    CancelStep();
    return;
  }
  // A line made of a stretch that no fit keeps on its source's course takes the whole
  // extraction back.
  const unsigned refusedBefore = RefusedStretches();
  int result = 1;
  switch (Dat().extractionMode) {
    case 1: result = FinishAsPart(); break;
    case 2: result = FinishAsTrimmedCopy(); break;
    case 3: result = FinishAsLineCopy(); break;
    default: result = FinishAsPiece(); break;
  }
  if (RefuseOffCourse(refusedBefore)) return;
  if (result == 0) return;
  if (result > 0) PushUndo();
  CancelStep();
}

int TDocAsg::ReopenPiece() {
  TPiece* piece = FindPiece(pattern, Shell().CurrentPiecePosition());
  if (piece == nullptr) {
    BeepHigh();
    return 0;
  }
  if (temps.owner != kExtractTool) ResetToolTemporaries();
  TPieceSeg*& segs = ExtractSegs();
  FreePieceSegList(segs);
  for (const TPieceSeg* s = piece->outlineSegs; s; s = s->next) {
    TPieceSeg* copy = Clone(*s);
    copy->prev = copy->succ = nullptr;
    copy->working = copy->cut;
    AppendToList(segs, copy);
  }
  RestoreWorkPoints(segs);
  ShowPrompt(kPromptReopened);
  step = 1;
  Present();
  return 1;
}

// ---------------------------------------------------------------------------------------
// Finishing

ContourNode* TDocAsg::AssembleExtracted() {
  TListBuilder<ContourNode> nodes;  // freed should memory run out part way
  for (TPieceSeg* s = ExtractSegs(); s; s = s->next)
    if (ContourNode* node = ToChainNode(*s)) nodes.Add(node);
  ContourNode* chain = nodes.Take();
  // The assembly cuts, drops and reorders nodes; chain names its head at every step.
  FreeListOnFailure(chain, [&] { AssembleContours(chain); });
  if (chain == nullptr) BeepHigh();
  return chain;
}

int TDocAsg::FinishAsPiece() {
  const TListBuilder<ContourNode> contour(AssembleExtracted());  // freed on every way out
  const ContourNode* chain = contour.Head();
  if (chain == nullptr) return 0;
  TShellHooks& shell = Shell();
  const int number = shell.CurrentPiecePosition();
  TPiece* piece = FindPiece(pattern, number);
  const bool isNew = piece == nullptr;
  if (!isNew) {
    if (MessageBoxId(kAskOverwrite, kBoxAsk) != 1) return -1;
  } else {
    piece = NewPiece(number, pattern.pieces);
    BeepMid();
  }

  TPieceSeg*& segs = ExtractSegs();
  // What the contour leaves out, freed should memory run out before the piece takes it.
  TListBuilder<TPieceSeg> leftovers(ReorderSegsByContour(chain, segs));

  TPieceSeg* old = piece->outlineSegs;
  piece->outlineSegs = nullptr;
  KeepUnchangedSegs(segs, old);
  // The inner segments may name an outline segment that goes as their mirror axis.
  for (TPieceSeg* s = old; s; s = s->next) RemoveSegDependants(*piece, s);
  FreePieceSegList(old);
  piece->outlineSegs = segs;
  segs = nullptr;

  LinkRing(piece->outlineSegs);
  RebuildSegments(*piece);
  TakePartChamfers(pattern, *piece);
  BuildOutline(*piece);
  if (IsCounterClockwise(piece->outline) != 0) piece->flags |= kPieceCcw;
  else piece->flags &= ~kPieceCcw;
  UpdateBox(*piece);
  bool first = piece->outline.empty();
  ExtendBoxBySegs(piece->box, piece->outlineSegs, first);
  ExtendBoxBySegs(piece->box, piece->innerSegs, first);
  if (first) piece->box = TBoxF{};

  if (leftovers.Head() != nullptr) {
    KeepInnerLeftovers(leftovers.Take(), *piece);
  } else if (!(!isNew && piece->innerSegs != nullptr) && Dat().extractionInner == 1) {
    CollectInnerLines(*piece, &pattern.first);
    CollectInnerElements(*piece, &pattern.first);
  }
  piece->flags |= kPieceContentChanged;

  if (isNew) {
    const uint32_t mode = (front.setup.cutFlags & kCutSizeLabels) != 0 ? kOutHalfCut : kOutPen;
    CreateSizeLabel(*piece, shell.SizeLabelCharSize(), SizedName(pattern.series), mode);
    int count = 0;
    for (const TPiece* p = pattern.pieces; p; p = p->next) ++count;
    shell.PaintPieceCount(count);
  }
  shell.PaintPieceCell(*piece);
  return 1;
}

void TDocAsg::KeepInnerLeftovers(TPieceSeg* leftovers, TPiece& piece) {
  const uint32_t mode = (front.setup.cutFlags & kCutLines) != 0 ? kOutFullCut : kOutPen;
  FreeListOnFailure(leftovers, [&] {
    for (TPieceSeg* s = leftovers; s;) {
      TPieceSeg* following = s->next;
      SplitSegsAtPolyline(piece.outline, s);
      // The pieces of s were inserted after it; the next original one follows them.
      while (s->next != following) s = s->next;
      s = following;
    }
    KeepInside(piece.outline, leftovers);
  });
  for (TPieceSeg* s = leftovers; s; s = s->next) {
    s->flags = (s->flags & ~kElemOutputMask & ~kSegReversed) | kSegFolds | mode;
    s->prev = s->succ = nullptr;
  }
  DropSegs(piece, piece.innerSegs);
  piece.innerSegs = leftovers;
}

void TDocAsg::CollectInnerLines(TPiece& piece, TPart* first) {
  if (piece.innerSegs != nullptr) return;
  const int layer = Dat().currentLayer;
  const uint32_t mode = (front.setup.cutFlags & kCutLines) != 0 ? kOutFullCut : kOutPen;
  const uint32_t style = SourceStyleBits(Dat().defaultLineStyle);
  TPieceSeg* found = nullptr;
  auto take = [&](TElemRef source) {
    if (UsedAsOutlineSource(piece, source.record)) return;
    const std::span<const TPointF> points = ElementPolyline(source);
    if (points.size() < 2 || !ContainsAnyPoint(piece, points)) return;
    TPieceSeg* seg = NewPieceSeg(found);
    seg->source = source;
    seg->from = 0;
    seg->to = 1;
    seg->flags = kSegFolds | mode | style;
    seg->cut.assign(points.begin(), points.end());
    SplitSegsAtPolyline(piece.outline, seg);
  };
  FreeListOnFailure(found, [&] {
    for (TPart* part = first; part; part = part->next) {
      if ((part->flags & kFlagHidden) != 0 || part->Layer() != layer) continue;
      for (TLine* l = part->innerLines; l; l = l->next)
        if ((l->flags & (kFlagHidden | kLineAuxiliary)) == 0) take(TElemRef(l, kKindLine));
      for (TSeamAllow* s = part->seamAllows; s; s = s->next)
        if (s->line == nullptr || (s->line->flags & kFlagHidden) == 0) take(TElemRef(s, kKindSeamAllow));
      for (TSymLine* s = part->symLines; s; s = s->next) {
        const TLine* master = s->master.Line();
        if (const TSeamAllow* a = s->master.As<TSeamAllow>(kKindSeamAllow)) master = a->line;
        if (master == nullptr || (master->flags & kFlagHidden) == 0) take(TElemRef(s, kKindSymLine));
      }
    }
    KeepInside(piece.outline, found);
  });
  TPieceSeg** tail = &piece.innerSegs;
  while (*tail) tail = &(*tail)->next;
  *tail = found;
}

void TDocAsg::CollectInnerElements(TPiece& piece, TPart* first) {
  const int layer = Dat().currentLayer;
  const uint32_t cut = front.setup.cutFlags;
  auto linked = [&](const void* record) {
    for (const TPieceElem* e = piece.elems; e; e = e->next)
      if (e->element.record == record) return true;
    return false;
  };
  auto link = [&](void* record, uint8_t kind, TPointF at, uint32_t flags) {
    if (linked(record) || WindingNumber(piece.outline, at) == 0) return;
    TPieceElem* elem = NewPieceElem(piece.elems);
    elem->element = TElemRef(record, kind);
    elem->flags = flags;
  };
  for (TPart* part = first; part; part = part->next) {
    if ((part->flags & kFlagHidden) != 0 || part->Layer() != layer) continue;
    for (TDZ* m = part->stitchMarks; m; m = m->next)
      link(m, kKindStitchMark, {m->x, m->y}, kElemFolds | ((cut & kCutStitchMarks) != 0 ? kOutFullCut : kOutPen));
    for (TMotif* m = part->motifs; m; m = m->next)
      link(m, kKindMotif, {m->x, m->y}, kElemFolds | ((cut & kCutMotifs) != 0 ? kOutFullCut : kOutPen));
    for (TSlot* s = part->slots; s; s = s->next) {
      TPointF c;
      PolylineCentroid(s->points, c);
      link(s, kKindSlot, c, kElemFolds | kOutFullCut);
    }
    for (TSymElem* s = part->symElems; s; s = s->next) {
      TPointF c;
      ChainCentroid(c, s->chain);
      link(s, kKindSymElem, c, kOutFullCut);
    }
  }
}

TLine* TDocAsg::CopyInnerLinesInside(std::span<const TPointF> polygon, TPart* part, const TPieceSeg* segs,
                                     int pointMethod, TBasePoint* basePoint, std::vector<TLineCopy>* made) {
  std::vector<TLineCopy> copies;
  TListBuilder<TLine> out;  // freed should memory run out part way
  if (part == nullptr || polygon.size() < 3) return nullptr;
  auto copy = [&](TElemRef source) {
    if (UsedBySegs(segs, source.record)) return;
    const std::span<const TPointF> points = ElementPolyline(source);
    if (points.size() < 2 || AnyPointInside(polygon, points) == 0) return;
    // The copy and the pieces the cut adds after it, freed should memory run out.
    TListBuilder<TLine> cut;
    if (const TLine* from = source.Line(); from != nullptr && !from->vertices.empty()) {
      // A line is copied with its control points and attributes, each piece of the cut
      // keeping the extension at the line's own end; the copy belongs to another part.
      std::unique_ptr<TLine> attributes(CloneAttributes(*from));
      attributes->flags = from->flags & ~kFlagSelected;
      attributes->basePoint = basePoint;
      TLine* line = cut.Add(Clone(*attributes));
      line->vertices = from->vertices;
      Regenerate(*line);
      CutLinesByPolyline(polygon, *line);
      std::vector<TLine*> pieces;
      for (TLine* l = line; l != nullptr; l = l->next) pieces.push_back(l);
      GiveAttributesToPieces(*attributes, pieces);
      for (const TLineStretch& stretch : StretchesAlong(from->points, pieces)) copies.push_back({from, stretch, false});
    } else {
      // SetPointBuffer grows the buffer to the polyline's size.
      SetPointBuffer(points);
      TLine* line = MakeLinesFromBuffer(1, pointMethod, basePoint);
      if (line == nullptr) return;
      cut.Add(line);
      CutLinesByPolyline(polygon, *line);
    }
    out.Append(cut.Take());
  };
  for (TLine* l = part->innerLines; l; l = l->next) copy(TElemRef(l, kKindLine));
  TLine* inside = out.Take();
  FreeLinesOutside(polygon, inside);
  TListBuilder<TLine> lines(inside);  // freed should memory run out part way
  if (made != nullptr)
    for (const TLineCopy& c : copies)
      for (const TLine* l = lines.Head(); l != nullptr; l = l->next)
        if (l == c.stretch.line) made->push_back(c);
  // What the copies of its line take along as a record (CopyLineRecords) is not copied as
  // a plain line on its course as well: it would be cut twice.
  const std::span<const TLineCopy> taking = made != nullptr ? std::span<const TLineCopy>(*made) : std::span<const TLineCopy>();
  for (TSeamAllow* s = part->seamAllows; s; s = s->next)
    if (s->line == nullptr || !HasCopy(*s->line, taking)) copy(TElemRef(s, kKindSeamAllow));
  for (TSymLine* s = part->symLines; s; s = s->next)
    if (!CopiesTakeSymLine(*s, taking)) copy(TElemRef(s, kKindSymLine));
  TLine* records = out.Take();
  FreeLinesOutside(polygon, records);
  lines.Append(records);
  return lines.Take();
}

float TDocAsg::ExtractLift(const TLine* lines) const {
  TBoxF box;
  const float height = ListBox(lines, box) ? box.y1 - box.y0 : 0.0f;
  const float area = FrontAreaSize(front.setup).y;
  const float lift = height + area / 4.0f;
  return std::isfinite(lift) ? lift : 0.0f;
}

void TDocAsg::PlaceExtractedLines(TLine* lines, float lift) {
  for (TLine* l = lines; l; l = l->next) {
    Move(TPointF{0, lift}, *l);
    Regenerate(*l);
    RebuildOffset(*l);
    if ((l->flags & kFlagHidden) == 0) DrawLine(*l);
  }
}

int TDocAsg::MakeExtractedLines(TBasePoint* basePoint, TLine*& outline, TLine*& inner, std::vector<TLineCopy>& made) {
  outline = inner = nullptr;
  TListBuilder<ContourNode> chain(AssembleExtracted());  // freed on every way out
  if (chain.Head() == nullptr) return 0;
  const TDat& dat = Dat();
  // The new outline, freed should memory run out before the caller has it.
  TListBuilder<TLine> lines(
      ContourToLines(chain.Head(), dat.traceCurveType, basePoint, dat.defaultLineStyle, dat.defaultLineWidth, &made));
  for (TLine* l = lines.Head(); l; l = l->next) {
    l->flags |= kLineOutputMask;
    Regenerate(*l);
  }
  if (dat.extractionInner == 1) {
    std::vector<TPointF> polygon;
    JoinRendered(lines.Head(), polygon);
    TPart* part = reinterpret_cast<TPart*>(temps.Word(kWPart));
    inner = CopyInnerLinesInside(polygon, part, ExtractSegs(), dat.traceCurveType, basePoint, &made);
  }
  outline = lines.Take();
  return 1;
}

void TDocAsg::CopyExtractedRecords(TPart& part, const std::vector<TLineCopy>& made) {
  std::vector<const TLine*> done;
  for (const TLineCopy& c : made) {
    if (std::find(done.begin(), done.end(), c.source) != done.end()) continue;
    done.push_back(c.source);
    const TElemRef source(const_cast<TLine*>(c.source), kKindLine);
    for (TPart* p = &pattern.first; p != nullptr; p = p->next)
      if (p != &part && HoldsRecord(*p, source)) CopyLineRecords(*p, *c.source, part, made);
  }
  for (const TLineCopy& c : made) LineChanged(part, *c.stretch.line, pattern.pieces);
}

int TDocAsg::FinishAsPart() {
  auto part = std::unique_ptr<TPart>(CreatePart(0));
  NewBasePoint(part->basePoints);
  TLine* outline = nullptr;
  TLine* inner = nullptr;
  std::vector<TLineCopy> made;
  if (MakeExtractedLines(part->basePoints, outline, inner, made) == 0) return 0;
  part->outlineLines = outline;
  TListBuilder<TLine> innerLines(inner);  // freed should memory run out before they are linked
  const float lift = ExtractLift(outline);
  PlaceExtractedLines(outline, lift);
  TPart* result = part.release();
  AppendPart(pattern.first.next, result);
  CompletePart(*result);
  for (TSizeLabel* s = result->sizeLabels; s; s = s->next) DrawSizeLabel(*s);
  if (result->basePoints) DrawBasePoint(*result->basePoints);
  PlaceExtractedLines(inner, lift);
  AppendToList(result->innerLines, innerLines.Take());
  CopyExtractedRecords(*result, made);
  return 1;
}

int TDocAsg::FinishAsTrimmedCopy() {
  TLine* outline = nullptr;
  TLine* inner = nullptr;
  std::vector<TLineCopy> made;
  if (MakeExtractedLines(pattern.first.basePoints, outline, inner, made) == 0) return 0;
  // Linked first: the first part owns them should memory run out while they are placed.
  AppendToList(pattern.first.innerLines, outline);
  AppendToList(pattern.first.innerLines, inner);
  const float lift = ExtractLift(outline);
  PlaceExtractedLines(outline, lift);
  PlaceExtractedLines(inner, lift);
  CopyExtractedRecords(pattern.first, made);
  return 1;
}

int TDocAsg::FinishAsLineCopy() {
  const TDat& dat = Dat();
  TLine* lines = ToLines(ExtractSegs(), static_cast<uint32_t>(dat.defaultLineStyle),
                         static_cast<uint32_t>(dat.defaultLineWidth));
  // Linked first: the first part owns them should memory run out while they are placed.
  AppendToList(pattern.first.innerLines, lines);
  // ToLines makes one line per segment, in order.
  std::vector<TStretchHolder> holders;
  const TPieceSeg* seg = ExtractSegs();
  for (TLine* l = lines; l; l = l->next, seg = seg != nullptr ? seg->next : nullptr) {
    l->basePoint = pattern.first.basePoints;
    Regenerate(*l);
    if (seg == nullptr) continue;
    const bool reversed = (seg->flags & kSegReversed) != 0;
    holders.push_back({TElemRef(l, kKindLine), seg->source.record, seg->from, seg->to, reversed});
  }
  PlaceExtractedLines(lines, ExtractLift(lines));
  // A chamfer between two copied line ends is copied with them: the copies keep the course.
  for (TPart* p = &pattern.first; p != nullptr; p = p->next)
    for (TChamfer* c : CopyChamfersOnto(p->chamfers, holders, pattern.first.chamfers)) Rebuild(*c);
  return 1;
}

void TDocAsg::RefreshPieceContent(TPiece* piece) {
  if (piece == nullptr) return;
  DropSegs(*piece, piece->innerSegs);
  FreeList(piece->elems);
  if (!IsCtrlDown()) {
    CollectInnerLines(*piece, &pattern.first);
    CollectInnerElements(*piece, &pattern.first);
  }
  piece->flags |= kPieceContentChanged;
  PushUndo();
}
