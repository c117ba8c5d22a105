// The stitch-mark tools: needle diameter (130), needle order (131) and the stitch-mark line
// (124); and the motif made from the selected inner lines (Ctrl+F5).
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>
#include <vector>

#include "tools/attrdlgs_values.h"
#include "document/globals.h"
#include "document/shellhooks.h"
#include "document/tdat.h"
#include "geometry/chain.h"
#include "geometry/intersect.h"
#include "geometry/measures.h"
#include "geometry/polygon.h"
#include "model/contour.h"
#include "model/frontstate.h"
#include "model/line.h"
#include "model/outline.h"
#include "model/patternq.h"
#include "model/piece.h"
#include "model/propagate.h"
#include "model/stitchmark.h"
#include "model/cutsettings.h"
#include "platform/dialogs.h"
#include "platform/feedback.h"
#include "platform/message_box.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "resources/popupmenus.h"
#include "tools/tdocedt4.h"

namespace {

constexpr uint32_t kCtrl = 0x8u;
constexpr uint32_t kNeedleSizePick = 0x1010001u;
constexpr uint32_t kStitchMarkPick = 0x1u;
constexpr float kClosedLineGap = 100.0f;  // 1 mm: a line closed within this becomes a mark
constexpr int kCmdUnify = 34094;          // 统一更改
constexpr int kCmdSameSize = 34093;       // 同档更改
constexpr int kCmdGroupSizes = 34092;     // 针径分档
constexpr uint32_t kCutFlagMotifs = 0x8u;  // in the page's cut-settings flags byte
constexpr int kMenuOffset = 16;

bool Selected(uint32_t flags) { return (flags & kFlagSelected) != 0; }

// Output longer than 127 characters is cut off by snprintf. A format with a single %.1f ignores b,
// so the one-value questions can leave it out.
std::string Format(const char* format, double a, double b = 0) {
  char text[128];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// The points must not be empty, because the first one is read to start the box. Both uses in
// NeedleSizeOnLButtonDown check for that beforehand.
TBoxF BoxOf(std::span<const TPointF> points) {
  TBoxF b{points[0].x, points[0].y, points[0].x, points[0].y};
  for (TPointF p : points) {
    b.x0 = std::min(b.x0, p.x), b.y0 = std::min(b.y0, p.y);
    b.x1 = std::max(b.x1, p.x), b.y1 = std::max(b.y1, p.y);
  }
  return b;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Needle diameter

void TDocEdt4::NeedleSizeOnLButtonDown(uint32_t flags) {
  pick.filter = kNeedleSizePick;
  const int kind = HitTest();
  if (pick.part == nullptr) return;
  TPart& part = *pick.part;
  if (kind == kKindStitchMark) {
    EditStitchMarkAttributes(part, *static_cast<TDZ*>(pick.object), ClientToScreen(canvas, cur.lastMouse));
    return;
  }
  if (kind != kPickInnerLine) return;
  TLine& line = *static_cast<TLine*>(pick.object);
  // The tests run in this order on purpose: the vertex count guards front() and back(), and the
  // check on points guards BoxOf further down. An open line, whose ends lie further apart than
  // kClosedLineGap, is refused with a beep.
  if (line.vertices.size() < 2 || line.points.empty() ||
      VerticesWithin(line.vertices.front(), line.vertices.back(), kClosedLineGap) == 0) {
    BeepHigh();
    return;
  }
  if ((flags & kCtrl) == 0 &&
      ShowMessageBox("Are you sure to convert this line to Dingzhen ?", "Question", BoxYesNo, BoxIconNone) != kIdYes)
    return;
  const TBoxF box = BoxOf(line.points);
  const TPointF centre{(box.x0 + box.x1) / 2.0f, (box.y0 + box.y1) / 2.0f};
  // The diameter is the mean of the box's width and height, so a slightly oval line still gives
  // one value: 300 wide and 320 high makes 310, that is 3.1 mm.
  const float diameter = ((box.x1 - box.x0) + (box.y1 - box.y0)) / 2.0f;
  const bool cut = (front.setup.cutFlags & kCutStitchMarks) != 0;
  // The line stands at its base place; in every size the mark takes the place of the line's
  // copy there, so that it shows where the line did.
  std::vector<TPointF> places;
  // One place is collected for each graded copy, in chain order. The walk ends at the first copy
  // without points, so places can be shorter than the chain.
  for (const TLine* c = line.graded; c != nullptr; c = c->graded) {
    if (c->points.empty()) break;
    const TBoxF b = BoxOf(c->points);
    places.push_back({(b.x0 + b.x1) / 2.0f, (b.y0 + b.y1) / 2.0f});
  }
  PutStitchMarkAtBase(part, centre, line.basePoint, cut, diameter, places);
  // The line goes last: its box, its base point and its graded copies are all read for the new
  // mark before this.
  DeleteLineCommit(line, part);
}

void TDocEdt4::NeedleSizeOnRButtonDown(uint32_t) {
  pick.filter = kNeedleSizePick;
  const int kind = HitTest();
  TPart* part = pick.part;
  // The mark stays null unless a stitch mark itself was hit, while the part may be set by another
  // kind of hit. The menu states and the cases below depend on that difference.
  TDZ* mark = kind == kKindStitchMark ? static_cast<TDZ*>(pick.object) : nullptr;
  if (mark != nullptr) DrawBasePointMarker({mark->x, mark->y});
  const TPointI at = ClientToScreen(canvas, TPointI{cur.lastMouse.x + kMenuOffset, cur.lastMouse.y});
  std::vector<int> greyed;
  // Grouping needs a part and the same-size change needs a mark. The unify command is never
  // greyed: without a part it works on the whole pattern.
  if (part == nullptr) greyed.push_back(kCmdGroupSizes);
  if (mark == nullptr) greyed.push_back(kCmdSameSize);
  const int chosen = TrackWithStates(PopupSubmenuIndex("针径"), at, canvas, std::move(greyed));
  switch (chosen) {
    case kCmdGroupSizes:
      // UnifySizes reports whether anything changed, and only then is an undo step pushed.
      if (part != nullptr && UnifySizes(part->stitchMarks)) {
        RedrawScene();
        Present();
        PushUndo();
      }
      break;
    case kCmdSameSize:
      if (mark != nullptr && part != nullptr) ChangeNeedleSizeGrade(*mark, *part);
      else BeepHigh();
      break;
    case kCmdUnify:
      ChangeNeedleSizeAll(part);
      break;
    default:
      RemovePendingFor(canvas);
      break;
  }
  if (mark != nullptr) Present();
}

void TDocEdt4::ChangeNeedleSizeAll(TPart* part) {
  const bool ctrl = IsCtrlDown() != 0;
  const TDat& dat = Dat();
  float v = 0;
  // With Ctrl the shell's current diameter is applied after a plain question. Without it the mean
  // of the part, or of the whole pattern, is only the dialog's starting value and is replaced by
  // what the user enters.
  if (ctrl) v = Shell().StitchMarkDiameter(dat.needleDiameter);
  else v = part != nullptr ? MeanNeedleDiameter(*part) : AverageStitchDiameter(pattern);
  if (part != nullptr) {
    buffers.window.SelectPen(dat.PenAt(8));
    DrawStrokes(part->outline);
  }
  if (ctrl) {
    const char* format = part != nullptr ? "统一更改部位内的针径(%.1f)？" : "统一更改所有的针径(%.1f)？";
    // Diameters are held in hundredths of a millimetre, so 250 is shown as 2.5.
    if (MessageBoxKind(kBoxAsk, Format(format, v / 100.0f)) == 0) {
      Present();
      return;
    }
  } else {
    // Without a part there is no highest base point index to offer, so -1 is passed instead.
    TPtnAtrValues dlg(kOutFullCut, nullptr, part != nullptr ? MaxBasePointIndex(*part) : -1, 1,
                ClientToScreen(canvas, cur.lastMouse), v);
    if (RunPtnAtr(dlg, canvas) != kIdOk) {
      Present();
      return;
    }
    v = dlg.diameter;
  }
  bool changed = false;
  if (part != nullptr) {
    changed = SetDiameterAll(part->stitchMarks, v);
  } else {
    // SetDiameterAll must stand to the left of ||. With the operands swapped, the first part that
    // changed would short-circuit the call for all the parts after it. Hidden parts keep their
    // diameters.
    for (TPart* p = &pattern.first; p != nullptr; p = p->next)
      if ((p->flags & kFlagHidden) == 0) changed = SetDiameterAll(p->stitchMarks, v) || changed;
  }
  if (!changed) {
    Present();
    return;
  }
  RedrawScene();
  Present();
  PushUndo();
}

void TDocEdt4::ChangeNeedleSizeGrade(TDZ& mark, TPart& part) {
  float n = Shell().StitchMarkDiameter(Dat().needleDiameter);
  // This is a copy, not a reference: the loop below may change this very mark, and the marks after
  // it must still be compared with the old diameter.
  const float o = mark.diameter;
  DrawBasePointMarker({mark.x, mark.y});
  if (IsCtrlDown() != 0) {
    if (MessageBoxKind(kBoxAsk, Format("同档更改所有的针径( %.1f → %.1f )？", o / 100.0f, n / 100.0f)) == 0) {
      Present();
      return;
    }
  } else {
    TPtnAtrValues dlg(mark.flags, mark.basePoint, MaxBasePointIndex(part), 1, ClientToScreen(canvas, cur.lastMouse), o);
    if (RunPtnAtr(dlg, canvas) != kIdOk) {
      Present();
      return;
    }
    n = dlg.diameter;
  }
  bool changed = false;
  for (TDZ* m = part.stitchMarks; m != nullptr; m = m->next) {
    // A grade is an exactly equal diameter. With marks of 250, 300 and 250, o = 250 and n = 280,
    // the result is 280, 300 and 280. When the new value equals the old one every mark is skipped,
    // changed stays false and no undo step is made.
    if (m->diameter != o || o == n) continue;
    m->diameter = n;
    // The outline has to be built again after the diameter is set, or the mark would keep its old
    // size on screen.
    BuildOutline(*m);
    changed = true;
  }
  if (!changed) {
    Present();
    return;
  }
  RedrawScene();
  Present();
  PushUndo();
}

// ---------------------------------------------------------------------------------------
// Needle order

void TDocEdt4::NeedleOrderOnLButtonDown(uint32_t) {
  pick.filter = kStitchMarkPick;
  if (HitTest() != kKindStitchMark || pick.part == nullptr) {
    BeepHigh();
    return;
  }
  TDZ* mark = static_cast<TDZ*>(pick.object);
  StartOrderAt(mark, pick.part->stitchMarks);
  DrawStitchMarkPath(mark);
}

// ---------------------------------------------------------------------------------------
// Stitch-mark line

void TDocEdt4::DeselectStitchMarks(TPart& part) {
  bool any = false;
  for (TDZ* m = part.stitchMarks; m != nullptr; m = m->next) {
    // The flag is read before the next line clears it; any then tells whether a redraw is needed
    // at all.
    any = any || Selected(m->flags);
    m->flags &= ~kFlagSelected;
  }
  if (!any) return;
  RedrawScene();
  Present();
}

void TDocEdt4::MakeStitchMarkLine(TPart& part) {
  // Two things must be ready before the call: the row's points in the point buffer, from which
  // FillLineFromBuffer makes the line, and the selection flag on the marks used, which
  // PurgeFlaggedMarks goes by.
  const TDat& dat = Dat();
  TLine* line = NewLine(part.innerLines, dat.LineColour(dat.colourIndex));
  FillLineFromBuffer(dat.traceCurveType, part.basePoints, *line);
  PurgeFlaggedMarks(part);
  RedrawScene();
  Present();
  PushUndo();
}

void TDocEdt4::StitchMarkLineOnLButtonDown(uint32_t flags) {
  pick.filter = kStitchMarkPick;
  if (HitTest() != kKindStitchMark || pick.part == nullptr) {
    BeepHigh();
    return;
  }
  BeepMid();
  TPart& part = *pick.part;
  TDZ* first = static_cast<TDZ*>(pick.object);
  std::vector<TPointF> row{{first->x, first->y}};

  if ((flags & kCtrl) != 0) {
    first->flags |= kFlagSelected;
    // Searches the whole list for the unselected mark with the lowest cost. Marks already in the
    // row are flagged and so passed over, which also makes the search loop below end. At a tie the
    // earlier mark in the list wins; null means that no mark is left.
    auto nextBy = [&](auto cost) -> TDZ* {
      TDZ* best = nullptr;
      float bestCost = std::numeric_limits<float>::max();
      for (TDZ* m = part.stitchMarks; m != nullptr; m = m->next) {
        if (Selected(m->flags)) continue;
        const float c = cost(*m);
        if (c < bestCost) best = m, bestCost = c;
      }
      return best;
    };
    TDZ* second = nextBy([&](const TDZ& m) { return Distance(row[0], {m.x, m.y}); });
    // With no second mark there is no spacing to follow, so the flag set above is taken back and
    // nothing changes.
    if (second == nullptr) {
      first->flags &= ~kFlagSelected;
      return;
    }
    // The distance between the first two marks is the pitch for the whole row. From marks at x =
    // 0, 100, 200 and 350, clicking the first gives a spacing of 100; 200 fits with a deviation of
    // 0, while 350 is off by 50 and joins only if stitchPitchCheck is larger than that.
    const float spacing = Distance(row[0], {second->x, second->y});
    second->flags |= kFlagSelected;
    row.push_back({second->x, second->y});
    for (;;) {
      // The distance is measured from the last mark taken, not along a fixed direction, so a row
      // may follow a curve.
      auto off = [&](const TDZ& m) { return std::fabs(Distance(row.back(), {m.x, m.y}) - spacing); };
      TDZ* next = nextBy(off);
      if (next == nullptr || !(off(*next) < Dat().stitchPitchCheck)) break;
      next->flags |= kFlagSelected;
      row.push_back({next->x, next->y});
    }
    SetPointBuffer(row);
    MakeStitchMarkLine(part);
    return;
  }

  const std::string before = LoadString(lastPrompt);
  Shell().SetPaneText(3, " 请选择定针点... 按回车键确认/按ESC键取消！");
  // Old selections must go before the first mark is flagged, since from here on the flag means
  // "already in the row".
  DeselectStitchMarks(part);
  DrawBasePointMarker(row[0]);
  first->flags |= kFlagSelected;
  auto preview = [&] {
    BeginRubberBand();
    buffers.work.SelectPen(Dat().PenAt(kPenHighlight));
    DrawPolylineWork(row);
    EndRubberBand();
  };
  bool made = false;
  for (bool done = false; !done;) {
    TMsg m;
    TakeLoopMessage(m);
    switch (m.id) {
      case MsgLButtonDown: {
        cur.lastMouse = LoopPoint(m);
        pick.filter = kStitchMarkPick;
        // Only marks of the part clicked first can join, because the line is made in that part.
        TDZ* hit = HitTest() == kKindStitchMark && pick.part == &part ? static_cast<TDZ*>(pick.object) : nullptr;
        if (hit == nullptr || Selected(hit->flags)) {
          BeepHigh();
          break;
        }
        BeepMid();
        hit->flags |= kFlagSelected;
        row.push_back({hit->x, hit->y});
        preview();
        break;
      }
      case MsgKeyDown:
        if (m.wparam == KeyEscape) {
          done = true;
        } else if (m.wparam == KeyReturn) {
          // The break leaves only the switch: after the beep the loop goes on and the user can add
          // more marks.
          if (row.size() < 2) {
            BeepHigh();
            break;
          }
          made = true;
          done = true;
        } else if (m.wparam == KeySpace) {
          if (row.size() != 2) {
            BeepHigh();
            break;
          }
          // The straight line through the two marks, from outline to outline.
          const float a = row[1].y - row[0].y;
          const float b = row[0].x - row[1].x;
          // The line is a*x + b*y + c = 0. For marks at (0, 50) and (100, 50), a = 0, b = -100 and
          // c = 5000, which gives y = 50.
          const float c = -(a * row[0].x + b * row[0].y);
          std::vector<TPointF> crossings;
          // A copy is closed, so that the edge from the last point back to the first can be
          // crossed too and the part's own outline stays unchanged.
          std::vector<TPointF> outline = part.outline;
          if (!outline.empty() && !(outline.front() == outline.back())) outline.push_back(outline.front());
          PolylineLineCrossings(outline, a, b, c, crossings);
          if (crossings.size() < 2) {
            BeepHigh();
            break;
          }
          // The two crossings replace the marks' positions as the ends of the line. If the outline
          // is crossed more than twice, the ones between the first and the last in the list are
          // dropped.
          row = {crossings.front(), crossings.back()};
          made = true;
          done = true;
        } else {
          BeepHigh();
        }
        break;
      case MsgRButtonDown: {
        TPointI shift{};
        if (LoopPan(m, shift) != 0) {
          preview();
          break;
        }
        // A right click that did not pan takes back the last mark, but only while two remain
        // afterwards. With one or two in the row it ends the tool without a line.
        if (row.size() < 3) {
          BeepHigh();
          done = true;
          break;
        }
        const TPointF last = row.back();
        row.pop_back();
        // The row holds positions and no pointers, so the mark to release is found again by its
        // position.
        for (TDZ* mk = part.stitchMarks; mk != nullptr; mk = mk->next)
          if (PtEqual({mk->x, mk->y}, last) != 0) mk->flags &= ~kFlagSelected;
        BeepLow();
        preview();
        break;
      }
      case MsgMButtonDown: {
        const TPointI at = LoopPoint(m);
        ZoomDrag(at.x, at.y);
        preview();
        break;
      }
      case MsgDeactivated:
        done = true;
        break;
      default:
        break;
    }
  }
  if (made) {
    SetPointBuffer(row);
    MakeStitchMarkLine(part);
  } else {
    // Cancelling by Esc, right click or deactivation leaves the marks in place and only clears
    // their flags.
    DeselectStitchMarks(part);
  }
  Shell().SetPaneText(3, before);
  pointCount = 0;
}

// ---------------------------------------------------------------------------------------
// Motif from the selected inner lines

void TDocEdt4::MakeMotifFromSelectedLines() {
  TPart* part = FindSelectedPart(pattern, kHitLines, Dat().currentLayer);
  if (part == nullptr) {
    BeepHigh();
    return;
  }
  TPolyline* chain = nullptr;
  // tail points at the link to fill next, so the polylines keep the order of the inner lines and
  // the first needs no special case.
  TPolyline** tail = &chain;
  for (TLine* l = part->innerLines; l != nullptr;) {
    // The successor is fetched first, because l may be removed from the list below.
    TLine* following = l->next;
    if (Selected(l->flags)) {
      *tail = NewPolyline(l->points);
      tail = &(*tail)->next;
      // The order matters: the points are taken first, then what depends on the line is removed,
      // and the line itself goes last.
      RemoveLineDependants(*part, *l, pattern.pieces);
      RemoveLine(l, part->innerLines);
    }
    l = following;
  }
  // Lines are removed only when they add to the chain, so an empty chain means the part is still
  // untouched.
  if (chain == nullptr) {
    BeepHigh();
    return;
  }
  TBoxF box{};
  ChainBoundingBox(chain, box);
  const bool cut = (CurrentPageOf().cut.flags & kCutFlagMotifs) != 0;
  TMotif* motif = NewMotifAt(part->motifs, {(box.x0 + box.x1) / 2.0f, (box.y0 + box.y1) / 2.0f}, part->basePoints,
                             cut, chain);
  // The old output bits are cleared before the new one is set, so the motif ends up with either
  // full cut or pen, as the page's cut settings say.
  motif->flags = (motif->flags & ~kElemOutputMask) | (cut ? kOutFullCut : kOutPen);
  // Made of the lines at the base, it is graded as they were.
  if (GradePutInRecords(*part)) RedrawScene();
  else DrawMotif(*motif);
  Present();
  // Pieces are rebuilt before the shell repaints the changed ones, and the undo step comes last so
  // that it covers the finished state.
  for (TPiece* piece = pattern.pieces; piece != nullptr; piece = piece->next) RebuildIfDirty(*piece);
  Shell().RepaintChangedPieces();
  PushUndo();
}
