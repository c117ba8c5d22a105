/*
 * Shows checking views over a pattern or page, recolours lines and reference groups, and writes
 * one clicked line out as a G-code program. Apart from the two 查正 views, the tools set
 * pick.filter, call HitTest and read the hit from the shared pick record; the filter must be set
 * before each test, since HitTest can leave a point index in it. The base point path lives across
 * mouse moves through `step` and picks[0], while the other two hover views stay inside
 * HoldHighlight until the mouse leaves. ApplyLineColour changes the pattern, and pushes an undo
 * step after a change.
 */
#include "output/tdoctst.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "document/globals.h"
#include "document/tdat.h"
#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "geometry/paths.h"
#include "geometry/refine.h"
#include "geometry/arcs.h"
#include "geometry/smooth.h"
#include "model/file/xie.h"
#include "output/gcode.h"
#include "model/patternq.h"
#include "platform/feedback.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "io/help_values.h"
#include "document/units.h"

namespace {

constexpr uint32_t kGCodeLinePick = 0x20010000u;
// The G-code title that names a unit coarser than the millimetre.
constexpr int kStrGCodeUnit = 35902;

}  // namespace

namespace {

// One flat stretch of the skyline: its left end, the height already filled below it, and its
// width. The segments stay ordered from left to right, each starting where the one before it ends,
// and together span the sheet width.
struct TSkySegment {
  float x, level, width;
};

// The segment at index at, covered by a box of width across and height up from its left
// end, becomes two: the covered part one box higher and the rest at the old level. A rest
// of width 0 stays.
void SplitSkylineSegment(std::vector<TSkySegment>& sky, int at, float across, float up) {
  // A copy is needed, because the next line overwrites this element and the rest is still worked
  // out from the old values.
  const TSkySegment s = sky[static_cast<size_t>(at)];
  sky[static_cast<size_t>(at)] = {s.x, s.level + up, across};
  sky.insert(sky.begin() + at + 1, TSkySegment{s.x + across, s.level, s.width - across});
}

}  // namespace

// On a sheet 100 wide, a 60 by 30 box lands at (0, 0) and leaves segments of width 60 at level 30
// and width 40 at level 0. For a 30 by 50 box the longer side, 50, fits only the first, so it lies
// at (0, 30), 50 across and 30 up, although it would have fitted upright at level 0.
int SkylinePack(std::vector<TPackBox>& boxes, float sheetWidth) {
  std::vector<TSkySegment> sky{{0, 0, sheetWidth}};
  // Gives the index of the segment, or -1 when none is wide enough. The strict comparison of
  // levels keeps the leftmost of equals.
  auto lowest = [&](float width) {
    int best = -1;
    for (int i = 0; i < static_cast<int>(sky.size()); ++i)
      if (sky[static_cast<size_t>(i)].width >= width && (best < 0 || sky[static_cast<size_t>(i)].level < sky[static_cast<size_t>(best)].level))
        best = i;
    return best;
  };
  int left = 0;
  for (TPackBox& b : boxes) {
    const float longer = std::max(b.w, b.h), shorter = std::min(b.w, b.h);
    float across = longer;
    int at = lowest(longer);
    if (at < 0) {
      across = shorter;
      at = lowest(shorter);
    }
    // The skyline is untouched by a box that does not fit, so smaller boxes after it can still be
    // placed.
    if (at < 0) {
      b.placed = false;
      ++left;
      continue;
    }
    // Must be worked out before b.w and b.h are overwritten below. The exact comparison holds
    // because `across` is a copy of one of the two sides.
    const float up = across == b.w ? b.h : b.w;
    const TSkySegment s = sky[static_cast<size_t>(at)];
    b.x = s.x;
    b.y = s.level;
    b.w = across;
    b.h = up;
    b.placed = true;
    SplitSkylineSegment(sky, at, across, up);
  }
  return left;
}

TDocTst::TDocTst() = default;
TDocTst::~TDocTst() = default;

void TDocTst::CheckDesign() {
  const TLine* line = pattern.first.innerLines;
  BeginRubberBand();
  if (line != nullptr) DrawVisiblePointsInverted(line->points);
  EndRubberBand();
}

void TDocTst::PreviewPackedLayout() {
  const PLTC& page = CurrentPageOf();
  std::vector<TPackBox> boxes;
  for (const TOutNode* n = page.paths; n != nullptr; n = n->next) {
    // A path without points has to be skipped here, as the box starts from points[0].
    if (n->Kind() != 8 || n->points.empty()) continue;
    float x0 = n->points[0].x, y0 = n->points[0].y, x1 = x0, y1 = y0;
    for (const TPointF& p : n->points) {
      x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    boxes.push_back({x0, y0, x1 - x0, y1 - y0, false});
  }
  // Only the width limits the packing; the boxes may pile up higher than the sheet.
  const int left = SkylinePack(boxes, page.cut.SheetSize().x);
  for (int i = 0; i < left; ++i) BeepHigh();
  for (const TPackBox& b : boxes) {
    if (!b.placed) continue;
    const TPointI a = WorldToScreen({b.x, b.y});
    const TPointI c = WorldToScreen({b.x + b.w, b.y + b.h});
    // The corners are sorted again in screen coordinates, so the rectangle is well formed
    // whichever way the screen axes run.
    DrawScreenRect(TRectI{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)});
  }
}

// The clicked line passes through copying, turning to the clicked end, arc fitting, unit
// conversion and program text before anything is written, so a failure in those steps beeps and
// leaves the file alone.
void TDocTst::ExportGCode() {
  pick.filter = kGCodeLinePick;
  const int kind = HitTest();
  if ((kind != kPickOutlineLine && kind != kPickInnerLine) || pick.object == nullptr) {
    BeepHigh();
    return;
  }
  const TLine& line = *static_cast<const TLine*>(pick.object);
  // Worked on as a copy, since the reversal below must not turn the pattern's own line round.
  std::vector<TPointF> points = line.points;
  if (points.size() < 2) {
    BeepHigh();
    return;
  }
  // The path starts at the clicked end.
  if (static_cast<std::size_t>(pick.filter) > points.size() / 2) std::reverse(points.begin(), points.end());
  const TSmooth& smooth = Smoother();
  std::vector<TGCodePiece> pieces;
  auto inUnit = [](TPointF p) { return TGCodePoint{ToLengthUnitDouble(p.x), ToLengthUnitDouble(p.y)}; };
  // A straight-type line is its segments; the points of any other line lie on its curve.
  const TFitOf of = line.CurveType() == 4 ? TFitOf::kPolylineSegments : TFitOf::kCurvePoints;
  // Fitting runs on the pattern's own coordinates, so arcTolerance is measured in those; only the
  // fitted points are converted to the length unit.
  for (const TThreePointArc& a : FitArcsAndLines(points, smooth.arcTolerance, of))
    pieces.push_back({inUnit(a.start), inUnit(a.middle), inUnit(a.end), smooth.Collinear(a) != 0});
  std::string text;
  if (!GCodeProgram(pieces, text)) {
    BeepHigh();
    return;
  }
  // The data folder is made at its first use.
  const std::string path = UseFolder(Dat().folders[0]) + "Qolm.nbc";
  if (!SaveFileAtomically(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()))) {
    MessageBoxKind(kBoxWarn, "不能建立文件 " + path);
    return;
  }
  // A unit coarser than the millimetre is named in the title: its tenth is the program's step.
  std::string title = "G代码";
  // The plain title stays for length unit 2 and for a unit without a name. Otherwise each %s in
  // the loaded text is replaced by the unit name.
  if (Dat().lengthUnit != 2 && !LengthUnitName().empty()) {
    title = LoadString(kStrGCodeUnit);
    for (std::size_t at = title.find("%s"); at != std::string::npos; at = title.find("%s", at))
      title.replace(at, 2, LengthUnitName());
  }
  THelpValues dlg(title.c_str(), path.c_str());
  RunHelp(dlg);
}

namespace {

constexpr uint32_t kAltFlag = 0x20;
constexpr uint32_t kCtrlFlag = 0x8;
constexpr uint32_t kDefaultLineColour = 0x8000;

// Every selected inner line of the visible parts of the layer (the loose-lines part first,
// the one part of layer 3) takes the colour and is unselected; whether there was any.
bool ColourSelectedInnerLines(TPattern& pattern, int layer, uint32_t colour) {
  bool any = false;
  for (TPart* p = &pattern.first; p != nullptr; p = p->next) {
    // Selected lines in hidden parts or on other layers keep both their colour and their
    // selection.
    if (p->Layer() != layer || (p->flags & kFlagHidden) != 0) continue;
    for (TLine* l = p->innerLines; l != nullptr; l = l->next)
      if ((l->flags & kFlagSelected) != 0) {
        l->colour = colour;
        l->flags &= ~kFlagSelected;
        any = true;
      }
  }
  return any;
}

}  // namespace

// Alt is tested first because it picks a part and not a line. On a line, Ctrl goes before the
// selection, so it toggles only the clicked line even when others are selected. Cancelling the
// dialog or choosing the clicked line's present colour returns before PushUndo.
void TDocTst::ApplyLineColour(uint32_t flags) {
  const TDat& dat = Dat();
  const uint32_t current = dat.LineColour(dat.colourIndex);
  if ((flags & kAltFlag) != 0) {
    pick.filter = kHitPartInside;
    if (HitTest() == 0 || pick.part == nullptr) return;
    for (TLine* l = pick.part->outlineLines; l != nullptr; l = l->next) l->colour = current;
    RedrawScene();
    Present();
    PushUndo();
    return;
  }
  pick.filter = kHitLines | kHitRefGroups;
  const int kind = HitTest();
  if ((kind == kPickOutlineLine || kind == kPickInnerLine) && pick.object != nullptr) {
    TLine& line = *static_cast<TLine*>(pick.object);
    if ((flags & kCtrlFlag) != 0) {
      // With a current colour of 0xFF, a line in 0xFF goes to 0x8000 and a line in any other
      // colour goes to 0xFF.
      line.colour = line.colour != current ? current : kDefaultLineColour;
    } else if ((line.flags & kFlagSelected) != 0) {
      uint32_t colour = line.colour;
      if (!ChooseColour(colour) || colour == line.colour) return;
      // False means that no visible inner line was selected, as when the selected line clicked is
      // an outline line; nothing has changed then.
      if (!ColourSelectedInnerLines(pattern, dat.currentLayer, colour)) {
        BeepHigh();
        return;
      }
    } else {
      // While something on the layer is selected, a click on an unselected line only clears that
      // selection; it takes another click to open the dialog.
      if (ClearLayerSelection(pattern, dat.currentLayer)) {
        RedrawScene();
        Present();
        return;
      }
      HighlightLine(line);
      uint32_t colour = line.colour;
      if (!ChooseColour(colour) || colour == line.colour) {
        Present();
        return;
      }
      line.colour = colour;
    }
    RedrawScene();
    Present();
    PushUndo();
    return;
  }
  if (kind == kPickRefGroup && pick.group != nullptr) {
    if (pick.group->colour == current) {
      BeepHigh();
      return;
    }
    pick.group->colour = current;
    RedrawScene();
    Present();
    PushUndo();
    return;
  }
  if (ClearLayerSelection(pattern, dat.currentLayer)) {
    RedrawScene();
    Present();
  } else {
    BeepHigh();
  }
}

void TDocTst::ShowBasePointPath() {
  constexpr int kLeave = 16;
  constexpr int kPathPrompt = 34022;
  constexpr int kBasePointKind = 7;
  TPickSlot& slot = picks[0];
  // While the path shows, moves are only measured against the stored screen position, without a
  // new hit test. With the base point at (200, 100), a mouse at x = 216 keeps the display and 217
  // ends it.
  if (step == 1) {
    const TPointI at{slot.toolWords[0], slot.toolWords[1]};
    if (std::abs(cur.lastMouse.x - at.x) > kLeave || std::abs(cur.lastMouse.y - at.y) > kLeave) CancelStep();
    return;
  }
  pick.filter = kHitBasePoints;
  if (HitTest() != kBasePointKind || pick.object == nullptr) return;
  auto* base = static_cast<TBasePoint*>(pick.object);
  std::vector<TVertex> chain;
  // The parents' chain ends at the root; the guard stops a damaged cycle.
  for (const TBasePoint* b = base; b != nullptr && chain.size() < 4096; b = b->parent) chain.push_back({b->x, b->y, 0});
  // std::copy does not grow its target, so the room must be there before the copy.
  ReservePoints(static_cast<int32_t>(chain.size()));
  std::copy(chain.begin(), chain.end(), points.begin());
  pointCount = static_cast<int32_t>(chain.size());
  // The slot's filter field carries the number of chain points here, not a hit filter.
  slot.filter = static_cast<uint32_t>(chain.size());
  slot.part = pick.part;
  const TPointI screen = WorldToScreen({base->x, base->y});
  slot.toolWords[0] = screen.x;
  slot.toolWords[1] = screen.y;
  step = 1;
  ShowPrompt(kPathPrompt);
  Present();
}

// Polls without waiting, so it keeps spinning while the queue is empty. Messages not named here,
// such as keys and clicks, are taken and dropped. The caller draws its highlight first; the
// closing Present shows the scene again.
void TDocTst::HoldHighlight(const std::function<bool(TPointI)>& leaves) {
  for (;;) {
    TMsg m;
    if (PeekMsg(m, true) == 0) continue;
    if (m.id == MsgPaint) {
      DispatchMsg(m);
      break;
    }
    if (m.id == MsgDeactivated) break;
    if (m.id == MsgQuit) {   // kept for the normal loop
      PostQuit(static_cast<int>(m.wparam));
      break;
    }
    if (m.id == MsgMouseMove) {
      cur.lastMouse = m.pos;
      if (leaves(m.pos)) break;
    }
  }
  Present();
}

void TDocTst::ShowBasePointLinks() {
  constexpr int kLeave = 16;
  constexpr int kBasePointKind = 7;
  constexpr TColour kLinkColour = 255;
  pick.filter = kHitBasePoints;
  if (HitTest() != kBasePointKind || pick.object == nullptr || pick.part == nullptr) return;
  const auto* base = static_cast<const TBasePoint*>(pick.object);
  const TPart& part = *pick.part;
  Dat().currentColour = kLinkColour;
  // Comes before the highlights, which are drawn on top of the presented scene.
  Present();
  for (const TLine* list : {part.outlineLines, part.innerLines})
    for (const TLine* l = list; l != nullptr; l = l->next)
      if (l->basePoint == base) HighlightLine(*l);
  for (const TDZ* d = part.stitchMarks; d != nullptr; d = d->next)
    if (d->basePoint == base) DrawHighlightStrokes(d->points);
  for (const TMotif* m = part.motifs; m != nullptr; m = m->next)
    if (m->basePoint == base) DrawHighlightStrokeList(m->chain);
  std::vector<TPointF> piece;
  for (const TShared* s = part.shared; s != nullptr; s = s->next) {
    // A shared record without a line has nothing to cut a piece from; for the others only the
    // stretch between the two fractions is highlighted.
    if (s->basePoint != base || s->line == nullptr) continue;
    piece.clear();
    if (SubPolyline(s->fraction[0], s->fraction[1], piece, s->line->points) > 0) DrawHighlightStrokes(piece);
  }
  // Leaving is measured from the mouse position at the hit, not from the base point as in
  // ShowBasePointPath.
  const TPointI start = cur.lastMouse;
  HoldHighlight([&](TPointI p) { return std::abs(p.x - start.x) > kLeave || std::abs(p.y - start.y) > kLeave; });
}

void TDocTst::ShowMasterSlave() {
  pick.filter = kHitLines;
  const int kind = HitTest();
  if ((kind != kPickOutlineLine && kind != kPickInnerLine) || pick.object == nullptr || pick.part == nullptr) return;
  const void* line = pick.object;
  const TLine* master = nullptr;
  // The search ends at the first rule that drives this line and has a master; rules whose driven
  // Line() is null are passed over.
  for (const TFixDist* f = pick.part->fixDists; f != nullptr && master == nullptr; f = f->next)
    if (f->driven.record == line && f->driven.Line() != nullptr) master = f->master;
  if (master == nullptr) return;
  Present();
  HighlightLine(*master);
  // Each move repeats the hit test and compares the object with the line first hit, so sliding
  // onto a neighbouring line ends the highlight as well.
  HoldHighlight([&](TPointI p) {
    cur.lastMouse = p;
    TrackCursor();
    pick.filter = kHitLines;
    const int again = HitTest();
    return (again != kPickOutlineLine && again != kPickInnerLine) || pick.object != line;
  });
}
