// Dimensions (tool 29) and point rows (tools 108 to 111) on the lines of the front screen.
#include <algorithm>
#include <cmath>
#include <memory>
#include <span>
#include <vector>

#include "document/rowdlgs_values.h"
#include "document/globals.h"
#include "document/shellhooks.h"
#include "document/tdat.h"
#include "geometry/chain.h"
#include "geometry/list.h"
#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "geometry/transform.h"
#include "io/tdocinp1.h"
#include "model/dim.h"
#include "model/elements.h"
#include "model/frontstate.h"
#include "model/line.h"
#include "model/patternq.h"
#include "model/pointrow.h"
#include "model/propagate.h"
#include "model/queries.h"
#include "model/cutsettings.h"
#include "platform/feedback.h"
#include "platform/message_box.h"

namespace {

constexpr uint32_t kDimFirstPick = 0x10029u;    // stitch marks, motifs, dimensions, lines
constexpr uint32_t kDimSecondPick = 0x10009u;   // stitch marks, motifs, lines
constexpr uint32_t kRowPick = 0x10010080u;      // point rows, lines, hidden ones too
constexpr uint32_t kRowOnlyPick = 0x80u;
constexpr uint32_t kLinePick = 0x10010000u;
// A line anchor with neither this bit nor the next one names the line's last point.
constexpr uint32_t kAnchorStart = 0x10000u;     // a line anchor at its first point
constexpr uint32_t kAnchorNearest = 0x20000u;   // a line anchor at its point nearest the other
// Set while a new row is only being edited; cleared before the row joins its part's list.
constexpr uint32_t kRowNotInPart = 0x40000000u;
constexpr int32_t kPromptOtherEnd = 33994;      // "选择另一个端点或一条边线！"
constexpr int32_t kPromptTextPlace = 34004;     // "选择尺寸文字标注的位置！"
constexpr int kSecondRowMode = 8;

// These values are compared with the dialog's choice, so the numbers must stay in step with what
// it returns.
enum TRowChoice { kKeep = 0, kDropShape = 1, kUpdateShape = 2, kReplace = 3, kDissolve = 4, kToLines = 5 };

bool IsLineKind(int kind) { return kind == TDoc::kPickOutlineLine || kind == TDoc::kPickInnerLine; }

uint32_t ModeBy(uint32_t flags, uint32_t bit) { return (flags & bit) != 0 ? kOutFullCut : kOutPen; }

// Exchanges only the arrangement bits. The shifted kind is masked too, so an oversized value
// cannot spill into the row's other flags.
void SetRowKind(TPointRow& row, int kind) {
  row.flags = (row.flags & ~kRowArrangeMask) | ((static_cast<uint32_t>(kind) << kRowArrangeShift) & kRowArrangeMask);
}

// A cell curve without a chord (a closed one) cannot be fitted between two points.
bool HasChord(const TLine& line) {
  if (line.vertices.size() < 2) return false;
  const TVertex& a = line.vertices.front();
  const TVertex& b = line.vertices.back();
  return std::hypot(b.x - a.x, b.y - a.y) >= 1e-8f;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Dimension anchors

bool TDocInp1::DimAnchorPoint(TPointF& p, const TElemRef& anchor) const { return ::DimAnchorPoint(anchor, p); }

// Only a line anchor carrying kAnchorNearest depends on other; the rest resolve as in
// DimAnchorPoint. The search starts from a copy of other, which the helper replaces with the
// nearest point, so the caller's value is kept.
bool TDocInp1::DimAnchorPointNear(TPointF& p, TPointF other, const TElemRef& anchor) const {
  const TLine* line = anchor.Line();
  if (line == nullptr || (anchor.word & kAnchorNearest) == 0) return ::DimAnchorPoint(anchor, p);
  // A line of two vertices is straight, so its vertices are enough and its generated points are
  // not needed.
  if (line->vertices.size() == 2) {
    const TPointF a{line->vertices[0].x, line->vertices[0].y};
    const TPointF b{line->vertices[1].x, line->vertices[1].y};
    TPointF q = other;
    const std::vector<TPointF> segment{a, b};
    ArcLengthAtNearest(q, segment);
    p = q;
    return true;
  }
  // A line with more vertices is measured on its generated points; without them there is no answer
  // and p stays as it was.
  if (line->points.empty()) return false;
  TPointF q = other;
  NearestOnPolyline(q, line->points);
  p = q;
  return true;
}

// ---------------------------------------------------------------------------------------
// Dimension tool (29)

void TDocInp1::DimensionOnLButtonDown(uint32_t) {
  // The tool advances through step: 0 stores the first anchor in picks[0], 1 the second in
  // picks[1], 2 creates the dimension. Picking a whole line or an existing dimension fills both
  // slots and goes straight to step 2. Nothing is added to the part before the last click, so a
  // cancelled run leaves no half-made dimension.
  const TBoxF box = PickBox(Dat().pickAperture);
  // A line hit at one of its ends names that end; elsewhere it names no end (false).
  auto lineEnd = [&](const TLine& line, uint32_t& word) {
    if (line.points.empty()) return false;
    // The first point is tested first, so it wins where both ends fall inside the pick box, as on
    // a closed or very short line.
    if (PtInRectF(line.points.front(), box)) word = kKindLine | kAnchorStart;
    else if (PtInRectF(line.points.back(), box)) word = kKindLine;
    else return false;
    return true;
  };
  auto setSlot = [&](TPickSlot& slot, const TElemRef& anchor, TPart* part) {
    slot.picked = anchor;
    slot.part = part;
    DimAnchorPoint(slot.point, anchor);
  };

  if (step == 0) {
    pick.filter = kDimFirstPick;
    const int kind = HitTest();
    TPart* part = pick.part;
    if (part == nullptr) {
      BeepHigh();
      return;
    }
    if (kind == kKindStitchMark || kind == kKindMotif) {
      setSlot(picks[0], TElemRef(pick.object, static_cast<uint32_t>(kind)), part);
      step = 1;
      ShowPrompt(kPromptOtherEnd);
    } else if (IsLineKind(kind)) {
      auto* line = static_cast<TLine*>(pick.object);
      uint32_t word = 0;
      if (lineEnd(*line, word)) {
        setSlot(picks[0], TElemRef(line, word), part);
        step = 1;
        ShowPrompt(kPromptOtherEnd);
      } else {
        // The whole line, from its start to its end.
        setSlot(picks[0], TElemRef(line, kKindLine | kAnchorStart), part);
        setSlot(picks[1], TElemRef(line, kKindLine), part);
        step = 2;
        ShowPrompt(kPromptTextPlace);
      }
    } else if (kind == kKindDim) {
      // The picked dimension only lends its two anchors; it stays unchanged, and the last click
      // adds another one beside it.
      const auto* dim = static_cast<const TDim*>(pick.object);
      setSlot(picks[0], dim->anchor1, part);
      setSlot(picks[1], dim->anchor2, part);
      step = 2;
      ShowPrompt(kPromptTextPlace);
    } else {
      BeepHigh();
    }
    return;
  }

  if (step == 1) {
    pick.filter = kDimSecondPick;
    const int kind = HitTest();
    TElemRef anchor;
    if (kind == kKindStitchMark || kind == kKindMotif) {
      anchor = TElemRef(pick.object, static_cast<uint32_t>(kind));
    } else if (IsLineKind(kind)) {
      uint32_t word = 0;
      // A line touched away from its ends is passed over without a beep, and the step stays at 1
      // for another try.
      if (!lineEnd(*static_cast<TLine*>(pick.object), word)) return;
      anchor = TElemRef(pick.object, word);
    } else {
      BeepHigh();
      return;
    }
    // Both anchors in the part that holds the dimension: removing either anchor's part
    // then removes the dimension too.
    if (pick.part != picks[0].part || anchor == picks[0].picked) {
      BeepHigh();
      return;
    }
    setSlot(picks[1], anchor, pick.part);
    step = 2;
    ShowPrompt(kPromptTextPlace);
    return;
  }

  TPart* part = picks[0].part;
  if (part == nullptr) {
    CancelStep();
    return;
  }
  // The stored points are starting values; both anchors are resolved again here. The first must
  // come before the second, because an anchor with kAnchorNearest, such as one copied from a
  // picked dimension, is placed relative to a.
  TPointF a = picks[0].point, b = picks[1].point;
  DimAnchorPoint(a, picks[0].picked);
  DimAnchorPointNear(b, a, picks[1].picked);
  TDim* dim = NewDim(part->dims);
  dim->anchor1 = picks[0].picked;
  dim->anchor2 = picks[1].picked;
  // The anchors must be set and the kind chosen from the click before Update, which prepares the
  // chains that are drawn.
  ChooseKind(a, cur.world, *dim, b);
  Update(*dim);
  DrawDimension(*dim);
  CancelStep();
  Present();
  PushUndo();
}

void TDocInp1::DimensionOnMouseMove(uint32_t) {
  if (step == 1) {
    BeginRubberBand();
    if (picks[0].picked.Kind() == kKindDim) {
      auto* dim = static_cast<TDim*>(picks[0].picked.record);
      TPointF a, b;
      if (DimAnchorPoint(a, dim->anchor1) && DimAnchorPoint(b, dim->anchor2)) {
        SetTextPos(a, b, cur.world, *dim);
        Update(*dim);
        DrawDragPreview(dim->lineChain, {});
        DrawDragPreview(dim->textChain, {});
      }
    } else {
      FillPointMarkLarge(picks[0].point);
    }
    EndRubberBand();
  } else if (step == 2) {
    TPointF a = picks[0].point, b = picks[1].point;
    DimAnchorPoint(a, picks[0].picked);
    DimAnchorPointNear(b, a, picks[1].picked);
    // The preview is a local dimension on no list, so moving the mouse leaves the part unchanged.
    // It goes through the same calls in the same order as the final click, so both give the same
    // result for the same cursor position; a change to one belongs in the other.
    TDim preview;
    preview.anchor1 = picks[0].picked;
    preview.anchor2 = picks[1].picked;
    ChooseKind(a, cur.world, preview, b);
    Update(preview);
    BeginRubberBand();
    DrawDragPreview(preview.lineChain, {});
    DrawDragPreview(preview.textChain, {});
    EndRubberBand();
  }
}

// ---------------------------------------------------------------------------------------
// Point rows

int TDocInp1::EditPointRow(int kind, TPointRow& row, TPart& part, int& converted) {
  converted = 0;
  // The requested kind is set before the dialog opens, so the dialog works on the row as it would
  // become. The former bits are kept for a refusal.
  const uint32_t oldKind = row.flags & kRowArrangeMask;
  SetRowKind(row, kind);
  const float length = row.line != nullptr ? PolylineLength(row.line->points) : 0.0f;
  TPrmDzsValues dialog(row, length);
  // An accepted dialog that leaves the row without points is treated like a cancel.
  if (RunPrmDzs(dialog, canvas) != kIdOk || row.points.empty()) {
    row.flags = (row.flags & ~kRowArrangeMask) | oldKind;
    return 0;
  }
  const uint32_t cut = front.setup.cutFlags;
  switch (dialog.choice) {
    case kDropShape:
      FreeChain(row.shape);
      break;
    case kUpdateShape: {
      TPointF reference;
      // The new chain is fetched before the old one is freed, so a cell without polylines leaves
      // the row's shape as it was. The row owns the chain it receives.
      if (TPolyline* shape = Shell().CurrentCellPolylines(reference)) {
        FreeChain(row.shape);
        row.shape = shape;
      }
      break;
    }
    case kReplace: {
      const TLine* cellLine = Shell().CurrentCellLine();
      if (cellLine == nullptr) break;
      if (!HasChord(*cellLine)) {
        BeepHigh();
        break;
      }
      // With a pair distance the points are taken two by two, otherwise each point ends one piece
      // and starts the next. Six points give three pieces (0-1, 2-3, 4-5) with a pair distance and
      // five pieces without.
      const bool separate = row.pairDist != 0;
      const std::size_t n = row.points.size();
      const std::size_t stride = separate ? 2 : 1;
      std::vector<TVertex> collected;
      for (std::size_t i = 0; i + 1 < n; i += stride) {
        std::vector<TVertex> piece = cellLine->vertices;
        FitVerticesToChord(piece, row.points[i], row.points[i + 1], 0);
        piece.front().flags |= kVertexCorner;
        if (separate) piece.back().flags |= kVertexCorner;
        // Consecutive pieces share their ends.
        const std::size_t from = !separate && !collected.empty() ? 1 : 0;
        // Without pairs, the first vertex of each later piece is dropped because it repeats the
        // previous end: a cell curve of 4 vertices over 3 row points gives 4 + 3 = 7 vertices.
        collected.insert(collected.end(), piece.begin() + static_cast<std::ptrdiff_t>(from), piece.end());
      }
      // A row of a single point yields no piece, so it is not converted.
      if (collected.size() < 2) break;
      // The trace buffer is the input of AddInnerLine, so it is grown, filled and counted before
      // the call.
      ReservePoints(static_cast<int32_t>(collected.size()));
      std::copy(collected.begin(), collected.end(), points.begin());
      pointCount = static_cast<int32_t>(collected.size());
      AddInnerLine(part, Dat().traceCurveType);
      converted = 1;
      break;
    }
    case kDissolve:
      // The new marks go into the part's own lists; the row itself is not removed here.
      MakeMarks(row, part.stitchMarks, part.motifs, (cut & kCutStitchMarks) != 0, (cut & kCutMotifs) != 0);
      converted = 1;
      break;
    case kToLines: {
      TRowLineStyle style;
      style.width = Dat().defaultLineWidth;
      style.style = Dat().defaultLineStyle;
      MakeLines(part.innerLines, part.basePoints, row, (cut & kCutLines) != 0, style);
      converted = 1;
      break;
    }
    default:
      break;
  }
  // Acceptance is reported even where the choice changed nothing, for instance when the current
  // cell has no usable line; converted tells the two apart.
  return 1;
}

void TDocInp1::PointRowByCountOnLButtonDown(uint32_t) { PointRowOnLButtonDown(kRowByCount); }
void TDocInp1::PointRowBySpacingOnLButtonDown(uint32_t) { PointRowOnLButtonDown(kRowBySpacing); }

void TDocInp1::PointRowOnLButtonDown(int kind) {
  pick.filter = kRowPick;
  const int hit = HitTest();
  TPart* part = pick.part;
  if (hit == kKindPointRow && part != nullptr) {
    EditArrangedPointAttributes(*static_cast<TPointRow*>(pick.object), kind, *part);
    return;
  }
  if (!IsLineKind(hit) || part == nullptr) {
    BeepHigh();
    return;
  }
  auto* line = static_cast<TLine*>(pick.object);
  HighlightLine(*line);
  // The row belongs to this pointer until the dialog is accepted, so a cancel frees it and the
  // part never sees it.
  auto row = std::make_unique<TPointRow>();
  row->flags = kElemFolds | ModeBy(front.setup.cutFlags, kCutStitchMarks) | kRowNotInPart;
  SetRowKind(*row, kind);
  row->line = line;
  row->diameter = Shell().StitchMarkDiameter(Dat().needleDiameter);
  int converted = 0;
  if (EditPointRow(kind, *row, *part, converted) == 1) {
    row->flags &= ~kRowNotInPart;
    // Ownership passes from the pointer to the part's list.
    TPointRow* added = row.release();
    AppendToList(part->pointRows, added);
    DrawPointRow(*added);
    Present();
    PushUndo();
    return;
  }
  Present();
}

void TDocInp1::NodePointRowOnLButtonDown(uint32_t) {
  // The node rows' output mode comes from the current page's cut settings; without a page
  // from the settings' defaults.
  const std::size_t page = static_cast<std::size_t>(cur.currentPage);
  const uint32_t pageCut = page < pages.size() ? pages[page].cut.flags : TCutSettings{}.flags;
  auto newNodeRow = [&](TPart& part, TLine& line) {
    TPointRow* row = NewPointRow(part.pointRows);
    row->flags = kElemFolds | ModeBy(pageCut, 0x1u);
    SetRowKind(*row, kRowAtNodes);
    row->line = &line;
    row->diameter = Shell().StitchMarkDiameter(Dat().needleDiameter);
    return row;
  };

  // Rows are tried first, on their own filter. A row that cannot be converted, or is already at
  // nodes, falls through to the line pick below.
  pick.filter = kRowOnlyPick;
  if (HitTest() == kKindPointRow && pick.part != nullptr) {
    TPart& part = *pick.part;
    auto* old = static_cast<TPointRow*>(pick.object);
    // HitTest returns the index of the hit in the same field that carried the filter, so it is
    // saved before anything can overwrite it.
    const int chosen = static_cast<int>(pick.filter);
    // The old line is removed at the end, so it must be an inner line of this part, and two points
    // are the least that make a new line.
    if (RowArrangement(*old) != kRowAtNodes && old->line != nullptr && IndexInList(part.innerLines, old->line) >= 0 &&
        old->points.size() >= 2) {
      for (const TPointF& p : old->points) DrawPointCross(p);
      Present();
      if (MessageBoxKind(kBoxAsk, "转为节点排吗？") != 1) {
        // Redrawing the scene takes the crosses away again.
        RedrawScene();
        Present();
        return;
      }
      // The old row's points become the vertices of a new inner line, which is why the index of
      // the picked point can serve as the node index.
      SetPointBuffer(old->points);
      TLine* line = AddInnerLine(part, Dat().traceCurveType);
      TPointRow* row = newNodeRow(part, *line);
      row->nodeIndex = chosen;
      LayoutAtNodes(*row);
      // The line pointer is copied out first, because the old row hangs on that line and may go
      // with its dependants; old must not be used afterwards. Dependants are removed before the
      // line so that none is left pointing at it.
      TLine* oldLine = old->line;
      RemoveLineDependants(part, *oldLine, pattern.pieces);
      RemoveLine(oldLine, part.innerLines);
      CommitEdit();
      return;
    }
  }

  pick.filter = kLinePick;
  const int kind = HitTest();
  if (!IsLineKind(kind) || pick.part == nullptr) return;
  TPart& part = *pick.part;
  auto* line = static_cast<TLine*>(pick.object);
  TPointRow* row = nullptr;
  // A line that already has a node row keeps it, and the click then only chooses another node.
  for (TPointRow* r = part.pointRows; r != nullptr && row == nullptr; r = r->next)
    if (r->line == line && RowArrangement(*r) == kRowAtNodes) row = r;
  if (row == nullptr) {
    row = newNodeRow(part, *line);
    LayoutAtNodes(*row);
  }
  if (!line->vertices.empty() && !line->points.empty()) {
    // The pick names the end of the touched segment; its nearer end is the point hit.
    const std::size_t end = std::min<std::size_t>(pick.filter, line->points.size() - 1);
    const std::size_t start = end > 0 ? end - 1 : 0;
    const TPointF click = PixelToWorld(cur.lastMouse);
    const TPointF p = Distance(line->points[start], click) < Distance(line->points[end], click)
                          ? line->points[start]
                          : line->points[end];
    // The insert index puts p between vertices i - 1 and i, and the nearer one is taken. With
    // vertices at 0 and 10 and p at 3, the index is 1, the distances are 3 and 7, and node 0 is
    // chosen.
    int i = std::min(VertexInsertIndex(line->vertices, p), static_cast<int>(line->vertices.size()) - 1);
    auto dist = [&](int k) {
      const TVertex& v = line->vertices[static_cast<std::size_t>(k)];
      return std::hypot(v.x - p.x, v.y - p.y);
    };
    if (i > 0 && dist(i - 1) < dist(i)) --i;
    row->nodeIndex = std::max(i, 0);
  }
  DrawPointRow(*row);
  Present();
  PushUndo();
}

void TDocInp1::SecondRowOnLButtonDown(uint32_t) {
  pick.filter = kRowOnlyPick;
  if (HitTest() != kKindPointRow || pick.part == nullptr) {
    BeepHigh();
    return;
  }
  auto& row = *static_cast<TPointRow*>(pick.object);
  for (const TPointF& p : row.points) DrawPointCross(p);
  // The dialog edits a copy, so a cancelled, non-finite or unchanged distance leaves the row alone
  // and adds no undo snapshot.
  float distance = row.secondDist;
  if (InputDistance(distance, kSecondRowMode) != 0 && std::isfinite(distance) && distance != row.secondDist) {
    // The distance is stored first, since BuildSecondRow is given nothing but the row.
    row.secondDist = distance;
    BuildSecondRow(row);
    RedrawScene();
    Present();
    PushUndo();
    return;
  }
  Present();
}
