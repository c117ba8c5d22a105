// The trim, delete, hide and auto-erase tools and the removal operations they share.
#include "tools/tdocedt3.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "document/globals.h"
#include "document/tdat.h"
#include "geometry/chain.h"
#include "geometry/intersect.h"
#include "geometry/list.h"
#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "geometry/polygon.h"
#include "document/tpic.h"
#include "model/basepoint.h"
#include "model/carry.h"
#include "model/elements.h"
#include "model/line.h"
#include "model/merge.h"
#include "model/part.h"
#include "model/patternq.h"
#include "model/propagate.h"
#include "model/stretch.h"
#include "platform/feedback.h"
#include "platform/message_box.h"

namespace {

constexpr uint32_t kShift = 0x4u;
constexpr uint32_t kCtrl = 0x8u;
constexpr uint32_t kAlt = 0x20u;
// The trim click and its preview build their pick box from the same size, so the piece highlighted
// under Ctrl is the one a click there would cut.
constexpr int kTrimPickPixels = 5;
constexpr float kEndFraction = 1e-6f;  // a piece reaching this near an end keeps that end
constexpr uint32_t kTrimPick = kHitAuxiliary | kHitLines;
constexpr uint32_t kDeleteBoxKinds = 0x10059u;
constexpr uint32_t kDeleteElementsPick = 0x3FFFu;
constexpr uint32_t kDeletePartsPick = 0x1000000u;
constexpr uint32_t kDeletePick = 0x11073FFFu;
constexpr uint32_t kSelectedKinds = 0x1007Fu;
constexpr uint32_t kHideScenePick = 0x40060000u;
constexpr uint32_t kHideFirstPartKinds = 0x10019u;
constexpr uint32_t kEraseMarkKinds = 0x1Du;

const auto kGlyph = [](TBasePoint& b) { BuildGlyph(b); };

bool Selected(uint32_t flags) { return (flags & kFlagSelected) != 0; }
bool Hidden(uint32_t flags) { return (flags & kFlagHidden) != 0; }

// A null chain counts 0. A count of 1 means that no crossing split the line, which the trim code
// treats as a whole line and not as a piece to cut.
int ChainCount(const TPolyline* chain) {
  int n = 0;
  for (; chain != nullptr; chain = chain->next) ++n;
  return n;
}

// The stretch of a line (its rendered points) between the ends of a piece cut from it, as
// fractions of its length in rising order.
TLineStretch StretchOfLine(std::span<const TPointF> points, const TPolyline& piece) {
  TLineStretch s;
  const float length = PolylineLength(points);
  // An empty piece or a line without length gives back the default stretch, which avoids a
  // division by zero. Written as "not greater", the test catches a NaN length too.
  if (piece.points.empty() || !(length > 0.0f)) return s;
  TPointF a = piece.points.front(), b = piece.points.back();
  // On a line of length 200, a piece whose ends lie at 150 and 50 gives 0.75 and 0.25, which the
  // swap below turns into 0.25 to 0.75. The clamp keeps a rounding error from pushing an end
  // outside 0 to 1.
  s.from = std::clamp(ArcLengthAtNearest(a, points) / length, 0.0f, 1.0f);
  s.to = std::clamp(ArcLengthAtNearest(b, points) / length, 0.0f, 1.0f);
  if (s.from > s.to) std::swap(s.from, s.to);
  return s;
}

// The control points of the old line over a piece of its rendered points (model/stretch.h).
std::vector<TVertex> StretchOf(const TLine& old, const TPolyline& piece) {
  std::vector<TVertex> out;
  // front() and back() must not be called on an empty piece. The result then stays empty, and
  // ApplyTrim takes fewer than two control points as no line.
  if (!piece.points.empty()) LineStretchBetween(old, piece.points.front(), piece.points.back(), out);
  return out;
}

// The flag word of the record a hit names (base points: their mode word).
uint32_t* FlagsOf(int kind, void* object) {
  // The cast from void* checks nothing, so object must really be a record of the given kind. Kinds
  // that are not listed return null, and callers have to test for that before they read or toggle
  // a flag.
  switch (kind) {
    case kKindStitchMark: return &static_cast<TDZ*>(object)->flags;
    case kKindMotif: return &static_cast<TMotif*>(object)->flags;
    case kKindText: return &static_cast<TText*>(object)->flags;
    case kKindBasePoint: return &static_cast<TBasePoint*>(object)->mode;
    case TDoc::kPickOutlineLine:
    case TDoc::kPickInnerLine: return &static_cast<TLine*>(object)->flags;
    default: return nullptr;
  }
}

}  // namespace

TDocEdt3::TDocEdt3() = default;
TDocEdt3::~TDocEdt3() = default;

// True means that there was a selection and it is now gone. The click handlers take that as the
// whole effect of the click, so a click on an unselected element first clears the selection, and a
// further click is needed to act on the element.
bool TDocEdt3::DeselectCurrentLayer() {
  if (!ClearLayerSelection(pattern, Dat().currentLayer)) return false;
  RedrawScene();
  Present();
  return true;
}

// ---------------------------------------------------------------------------------------
// Trim

int TDocEdt3::ApplyTrim(TPart& part, TPolyline* chain, bool wholeLine, const TBoxF& box, TLine& line) {
  // Takes over the chain, so a caller must not touch it, or a piece found in it, after the call.
  // The line has to be one of part.innerLines, because the whole-line path removes it from that
  // list. A chain of one piece with wholeLine false changes nothing and returns 0.
  int changed = 0;
  TPolyline* second = nullptr;
  // The pieces on both sides of the cut are freed on every way out, as memory runs out too.
  const TListGuard<TPolyline> first(chain), rest(second);
  if (ChainCount(chain) > 1) {
    // A chain none of whose pieces touches the box leaves the line as it was.
    if (ChainHitsRect(chain, box) == nullptr) return 0;
    // The old line whole: its attributes, control points and course.
    const std::unique_ptr<TLine> original(CloneAttributes(line));
    // The copy is needed because line is overwritten with the first kept piece while the second
    // still has to be measured against the old course. StretchOf works from this copy, and
    // StretchOfLine from its points.
    original->vertices = line.vertices;
    original->points = line.points;
    const std::vector<TPointF>& oldPoints = original->points;
    second = CutChainAtRect(chain, box);
    // When the cut takes the start of the line, nothing is left before it. The swap makes the
    // remainder the existing line, so no new line is added and the record the caller holds lives
    // on.
    if (chain == nullptr) std::swap(chain, second);
    // Each piece left holds its stretch of the old line: its attributes, the extension of an
    // old end it keeps, and what stands on that stretch.
    std::vector<TLineStretch> stretches;
    // Expects piece.vertices to be set already, since the rendered points and the offset are
    // rebuilt here from the new shape. A piece that runs from 0 to 0.4 of the old line keeps the
    // start extension and loses the end one; a middle piece from 0.3 to 0.6 loses both.
    auto keep = [&](TLine& piece, const TPolyline& points) {
      TLineStretch s = StretchOfLine(oldPoints, points);
      s.line = &piece;
      unsigned ends = kKeepNoExt;
      if (s.from <= kEndFraction) ends |= kKeepStartExt;
      if (s.to >= 1.0f - kEndFraction) ends |= kKeepEndExt;
      CopyLineAttributes(*original, piece, ends);
      // The cut can leave two lines where there was one. The added line gives up the symmetry axis
      // flag, so the existing record alone can go on carrying it.
      if (&piece != &line) piece.flags &= ~kLineSymAxis;
      Regenerate(piece);
      RebuildOffset(piece);
      stretches.push_back(s);
    };
    if (chain != nullptr) {
      std::vector<TVertex> kept = StretchOf(*original, *chain);
      // A stretch that came back with fewer than two control points cannot form a line, so it is
      // not applied. If that happens on both sides, changed stays 0 and the callers do not commit.
      if (kept.size() >= 2) {
        line.vertices = std::move(kept);
        keep(line, *chain);
        changed = 1;
      }
    }
    TLine* added = nullptr;
    if (second != nullptr) {
      std::vector<TVertex> rest = StretchOf(*original, *second);
      if (rest.size() >= 2) {
        added = NewLine(part.innerLines, original->colour);
        added->vertices = std::move(rest);
        keep(*added, *second);
        changed = 1;
      }
    }
    if (changed != 0) {
      // This runs after both pieces have their final shape. CarryLineRecords needs the full list
      // of stretches to decide which line a record now stands on, and LineChanged follows for each
      // kept line once the records have moved.
      DropGradedLines(part, line);
      CarryLineRecords(part, &line, stretches, pattern.pieces);
      for (const TLineStretch& s : stretches) LineChanged(part, *s.line, pattern.pieces);
    }
  } else if (wholeLine) {
    // What stands on the line has to go while the line still exists, because RemoveLine frees the
    // record it refers to.
    RemoveLineDependants(part, line, pattern.pieces);
    RemoveLine(&line, part.innerLines);
    changed = 1;
  }
  return changed;
}

// Splits the picked inner line at its crossings and asks before cutting the piece under the
// cursor, or before removing the whole line when nothing crosses it. Ctrl skips the question. The
// chain made here is freed on each way out, either by FreeChain or by ApplyTrim.
void TDocEdt3::TrimOnLButtonDown(uint32_t flags) {
  pick.filter = kTrimPick;
  if (HitTest() != kPickInnerLine || pick.part == nullptr) {
    BeepHigh();
    return;
  }
  TPart& part = *pick.part;
  TLine& line = *static_cast<TLine*>(pick.object);
  TPolyline* chain = SplitLineAtCrossings(line, part);
  const TBoxF box = PickBox(kTrimPickPixels);
  TPolyline* piece = ChainHitsRect(chain, box);
  // With a single piece a miss does not matter, since the whole line is meant anyway. With several
  // pieces the box has to touch one of them.
  if (ChainCount(chain) > 1 && piece == nullptr) {
    // The click lay beside every piece: nothing says which one to cut.
    FreeChain(chain);
    BeepHigh();
    return;
  }
  if ((flags & kCtrl) == 0) {
    // The highlight is drawn straight into the window buffer. That is why the refusal below needs
    // no redraw of the scene and gets by with Present.
    buffers.window.SelectPen(Dat().PenAt(kPenFlash));
    DrawStrokes(piece != nullptr ? std::span<const TPointF>(piece->points) : std::span<const TPointF>(line.points));
    if (MessageBoxKind(kBoxAsk, "确认修剪该线段吗？") == 0) {
      FreeChain(chain);
      Present();
      return;
    }
  }
  // A piece that no fit keeps on the line's course takes the whole trim back.
  const unsigned refusedBefore = RefusedStretches();
  if (ApplyTrim(part, chain, true, box, line) != 0) CommitEditOnCourse(refusedBefore);
  else if (!RefuseOffCourse(refusedBefore)) Present();
}

void TDocEdt3::TrimOnMouseMove(uint32_t flags) {
  // step is 1 while a preview is on the screen. The test keeps plain mouse moves from presenting
  // again and again when there is nothing to wipe.
  auto clearPreview = [&] {
    if (step != 0) {
      Present();
      step = 0;
    }
  };
  if ((flags & (kCtrl | kAlt)) == 0) {
    clearPreview();
    return;
  }
  pick.filter = kTrimPick;
  if (HitTest() != kPickInnerLine || pick.part == nullptr) {
    clearPreview();
    return;
  }
  TPart& part = *pick.part;
  TLine& line = *static_cast<TLine*>(pick.object);
  TPolyline* chain = SplitLineAtCrossings(line, part);
  const TBoxF box = PickBox(kTrimPickPixels);
  // Ctrl wins when Alt is held as well, so the line is shown and not cut. The rubber band is begun
  // and ended even when no piece is touched, which lets the previous highlight disappear.
  if ((flags & kCtrl) != 0) {
    TPolyline* piece = ChainHitsRect(chain, box);
    BeginRubberBand();
    if (piece != nullptr && piece->points.size() >= 2) {
      buffers.work.SelectPen(Dat().PenAt(kPenHighlight));
      DrawPolylineWork(piece->points);
    }
    EndRubberBand();
    FreeChain(chain);
    step = 1;
    return;
  }
  // Alt: trimming follows the cursor; a line without crossings stays whole.
  const unsigned refusedBefore = RefusedStretches();
  if (ApplyTrim(part, chain, false, box, line) != 0) CommitEditOnCourse(refusedBefore);
  else RefuseOffCourse(refusedBefore);
}

// ---------------------------------------------------------------------------------------
// Delete

void TDocEdt3::DeleteSelected(TPart* part) {
  if (part == nullptr) return;
  bool any = false;
  // The next pointer is read before the removal frees the node, here and in the loops below. All
  // removals share the one commit at the end, so a single undo brings the whole selection back.
  for (TLine* l = part->innerLines; l != nullptr;) {
    TLine* next = l->next;
    if (Selected(l->flags)) {
      RemoveLineDependants(*part, *l, pattern.pieces);
      RemoveLine(l, part->innerLines);
      any = true;
    }
    l = next;
  }
  // The call stands to the left of || on purpose. With any first, a removed line would
  // short-circuit the expression and the marks would stay; the same holds for the DeleteElement
  // calls below.
  any = PurgeFlaggedMarks(*part) > 0 || any;
  for (TMotif* m = part->motifs; m != nullptr;) {
    TMotif* next = m->next;
    if (Selected(m->flags)) any = DeleteElement(kKindMotif, pattern.pieces, m, *part, kGlyph) || any;
    m = next;
  }
  for (TText* t = part->texts; t != nullptr;) {
    TText* next = t->next;
    if (Selected(t->flags)) any = DeleteElement(kKindText, pattern.pieces, t, *part, kGlyph) || any;
    t = next;
  }
  // The main base point (the first) stays; the others hand their users to their parents.
  for (TBasePoint* b = part->basePoints != nullptr ? part->basePoints->next : nullptr; b != nullptr;) {
    TBasePoint* next = b->next;
    if (Selected(b->mode)) any = DeleteElement(kKindBasePoint, pattern.pieces, b, *part, kGlyph) || any;
    b = next;
  }
  if (any) CommitEdit();
}

int TDocEdt3::PurgeFlaggedMarks(TPart& part) {
  int n = 0;
  for (TDZ* m = part.stitchMarks; m != nullptr;) {
    TDZ* next = m->next;
    // A mark that DeleteElement refuses stays in the list and is not counted.
    if (Selected(m->flags) && DeleteElement(kKindStitchMark, pattern.pieces, m, part, kGlyph)) ++n;
    m = next;
  }
  return n;
}

void TDocEdt3::DeleteLineCommit(TLine& line, TPart& part) {
  RemoveLineDependants(part, line, pattern.pieces);
  RemoveLine(&line, part.innerLines);
  CommitEdit();
}

void TDocEdt3::DeleteElementCommit(int kind, void* element, TPart& part) {
  if (DeleteElement(kind, pattern.pieces, element, part, kGlyph)) CommitEdit();
  else Present();
}

void TDocEdt3::DeleteMarksInPolygon(std::span<const TPointF> polygon) {
  // Fewer than three points enclose no area.
  if (polygon.size() < 3) return;
  bool any = false;
  for (TPart* part = &pattern.first; part != nullptr; part = part->next) {
    // Hidden parts are passed over so that nothing the user cannot see is deleted with them.
    if (Hidden(part->flags)) continue;
    for (TDZ* m = part->stitchMarks; m != nullptr;) {
      TDZ* next = m->next;
      // Testing for not 0 makes the drawing direction irrelevant: a simple polygon gives 1 one way
      // round and -1 the other.
      if (WindingNumber(polygon, {m->x, m->y}) != 0)
        any = DeleteElement(kKindStitchMark, pattern.pieces, m, *part, kGlyph) || any;
      m = next;
    }
  }
  if (!any) return;
  CommitEdit();
}

void TDocEdt3::DeleteBasePoint(TBasePoint& point, TPart& part) {
  int lines = 0, marks = 0, motifs = 0, shared = 0;
  // The counts come back through the four int arguments and serve only the question. A point that
  // is not in use is deleted without asking.
  if (BasePointInUse(pattern, &point, lines, marks, motifs, shared)) {
    char text[256];
    std::snprintf(text, sizeof text, "该基点关联 %d 根线条\n%d 个定针\n%d 个图案\n%d 个共用\n执意删除吗？", lines, marks,
                  motifs, shared);
    if (MessageBoxKind(kBoxAsk, text) == 0) {
      Present();
      return;
    }
  }
  if (DeleteElement(kKindBasePoint, pattern.pieces, &point, part, kGlyph)) CommitEdit();
  else BeepHigh();
}

void TDocEdt3::DeletePart(TPart& part, uint32_t flags) {
  // pattern.first is a member of the pattern and not a node on the heap, so it can never be
  // removed as a part. A click on it clears the selection at most.
  if (&part == &pattern.first) {
    if (!DeselectCurrentLayer()) BeepHigh();
    return;
  }
  // Selected elements take precedence over the part around them: the click deletes them, and the
  // part itself stays.
  if (AnySelected(part, kSelectedKinds)) {
    DeleteSelected(&part);
    return;
  }
  HighlightPartOutline(part);
  if ((flags & kAlt) == 0 && MessageBoxKind(kBoxAsk, "确认删除该部位吗？") == 0) {
    Present();
    return;
  }
  // The pieces let go of the part's lines and elements before they are freed.
  UnlinkPartFromPieces(pattern.pieces, part);
  // Slots that point at this part are emptied before RemovePart frees it, as is pick, which was
  // set by the click that led here. After RemovePart the reference part is dead and must not be
  // used.
  if (picks != nullptr)
    for (int i = 0; i < 6; ++i)
      if (picks[i].part == &part) picks[i] = TPickSlot{};
  pick = TPickState{};
  RemovePart(pattern.first.next, &part);
  CommitEdit();
}

void TDocEdt3::DeleteInPolygon() {
  ReservePoints(1);
  // The click that started the tool is already the first corner, and kInputFirstGiven tells the
  // input loop so.
  points[0] = {cur.world.x, cur.world.y, 0};
  pointCount = 1;
  const int n = InputPointList(0, kInputFirstGiven | kInputCancelOnLast);
  if (n > 2) {
    // Closed onto its first point; the buffer always has room for it.
    ReservePoints(n + 1);
    std::vector<TPointF> polygon;
    polygon.reserve(static_cast<std::size_t>(n) + 1);
    // The corners are copied out of the shared points buffer, so the buffer can be emptied before
    // the deletion commits. Four entered corners give a polygon of five points, the last equal to
    // the first.
    for (int i = 0; i < n; ++i) polygon.push_back({points[static_cast<std::size_t>(i)].x, points[static_cast<std::size_t>(i)].y});
    polygon.push_back(polygon.front());
    pointCount = 0;
    DeleteMarksInPolygon(polygon);
  }
  pointCount = 0;
}

void TDocEdt3::DeleteOnLButtonDown(uint32_t flags) {
  // A result other than 0 means that the box selection has used up the click.
  if (SelectByBox(flags, kDeleteBoxKinds) != 0) return;
  // Shift is tested before Alt: with both held, elements can be hit and parts cannot.
  pick.filter = (flags & kShift) != 0 ? kDeleteElementsPick : (flags & kAlt) != 0 ? kDeletePartsPick : kDeletePick;
  const int kind = HitTest();
  TPart* part = pick.part;
  void* object = pick.object;

  // Groups and pictures are dealt with before the part test below, which would turn away a hit
  // that has no part.
  if (kind == kPickRefGroup && pick.group != nullptr) {
    RemoveRefGroup(refGroups, pick.group);
    RedrawScene();
    Present();
    return;
  }
  if (kind == kPickPicture && pick.picture != nullptr) {
    RemovePicture(pictures, pick.picture);
    RedrawScene();
    Present();
    return;
  }
  if (part == nullptr || kind == 0) {
    if ((flags & kShift) != 0) DeleteInPolygon();
    else if (!DeselectCurrentLayer()) BeepHigh();
    return;
  }
  // Kinds without a flag word in FlagsOf count as not selected. A click on a selected element
  // deletes the part's whole selection and not just that element.
  const uint32_t* objectFlags = FlagsOf(kind, object);
  const bool selected = objectFlags != nullptr && Selected(*objectFlags);
  switch (kind) {
    case kKindStitchMark:
    case kKindMotif:
    case kKindText:
      if (selected) DeleteSelected(part);
      else if (!DeselectCurrentLayer()) DeleteElementCommit(kind, object, *part);
      return;
    case kKindNotch:
    case kKindDim:
    case kKindPointRow:
    case kKindSeamAllow:
    case kKindSymLine:
    case kKindSlot:
    case kKindMark:
    case kKindChamfer:
    case kKindSymElem:
      if (!DeselectCurrentLayer()) DeleteElementCommit(kind, object, *part);
      return;
    case kKindBasePoint:
      if (selected) DeleteSelected(part);
      else if (!DeselectCurrentLayer()) DeleteBasePoint(*static_cast<TBasePoint*>(object), *part);
      return;
    case kPickPart:
      DeletePart(*part, flags);
      return;
    case kPickOutlineLine:
      if (selected) DeleteSelected(part);
      else if (!DeselectCurrentLayer() && !StraightenLine(*static_cast<TLine*>(object), *part)) BeepHigh();
      return;
    case kPickInnerLine:
      if (selected) DeleteSelected(part);
      else if (!DeselectCurrentLayer()) DeleteLineCommit(*static_cast<TLine*>(object), *part);
      return;
    default:
      // Size labels and the rest are not the delete tool's.
      if ((flags & kShift) != 0) DeleteInPolygon();
      else if (!DeselectCurrentLayer()) BeepHigh();
      return;
  }
}

// ---------------------------------------------------------------------------------------
// Hide

// Hiding is a view and no undo step: the current snapshot takes the hidden bits, so that
// undoing the next edit still shows what was hidden before it.
void TDocEdt3::HideOnLButtonDown(uint32_t flags) {
  // Groups and pictures are tried first with a filter of their own, whatever the current layer.
  // The flag is toggled, so a second click on a hidden one that can still be hit shows it again.
  pick.filter = kHideScenePick;
  const int sceneKind = HitTest();
  if (sceneKind == kPickRefGroup && pick.group != nullptr) {
    pick.group->flags ^= kFlagHidden;
    AmendCurrentGroups();
    RedrawScene();
    Present();
    return;
  }
  if (sceneKind == kPickPicture && pick.picture != nullptr) {
    pick.picture->flags ^= kFlagHidden;
    RedrawScene();
    Present();
    return;
  }

  const int layer = Dat().currentLayer;
  // In layer 3 single elements of the first part are hidden; in the other layers a click hides a
  // whole part.
  if (layer == 3) {
    if (SelectByBox(flags, kHideFirstPartKinds) != 0) return;
    pick.filter = kHideFirstPartKinds;
    int kind = HitTest();
    // Hidden elements are looked for only when no visible one was hit, so a visible element wins
    // where both lie under the cursor.
    if (kind == 0) {
      pick.filter = kHideFirstPartKinds | kHitHidden;
      kind = HitTest();
    }
    // Outline lines and base points cannot be hidden, so they end like a miss.
    uint32_t* objectFlags = kind == kPickOutlineLine ? nullptr : FlagsOf(kind, pick.object);
    if (objectFlags == nullptr || kind == kKindBasePoint) {
      if (!DeselectCurrentLayer()) BeepHigh();
      return;
    }
    TPart& first = pattern.first;
    if (!Selected(*objectFlags)) {
      if (kind == kPickInnerLine && (flags & kAlt) != 0) {
        // Alt on an inner line widens the click to the lines of that colour. When nothing changes,
        // the snapshot and the picture are left alone.
        if (HideLinesOfColour(pattern, static_cast<TLine*>(pick.object)->colour)) {
          AmendCurrentSnapshot();
          RedrawScene();
          Present();
        }
        return;
      }
      *objectFlags ^= kFlagHidden;
      AmendCurrentSnapshot();
      // An element that has become visible can be drawn over the present picture. One that was
      // hidden has to vanish from it, which takes a redraw of the scene.
      if (!Hidden(*objectFlags)) {
        switch (kind) {
          case kKindStitchMark: DrawStitchMark(*static_cast<TDZ*>(pick.object)); break;
          case kKindMotif: DrawMotif(*static_cast<TMotif*>(pick.object)); break;
          case kKindText: DrawTextElement(*static_cast<TText*>(pick.object)); break;
          default: DrawLine(*static_cast<TLine*>(pick.object)); break;
        }
      } else {
        RedrawScene();
      }
      Present();
      return;
    }
    bool changed = false;
    if ((flags & kShift) != 0) {
      // Shift works as a toggle: it hides what is not selected, and when that changes nothing
      // because it is hidden already, it shows it again.
      changed = SetUnselectedHidden(first, true);
      if (!changed) changed = SetUnselectedHidden(first, false);
    } else {
      changed = HideSelected(first);
    }
    if (changed) {
      AmendCurrentSnapshot();
      RedrawScene();
      Present();
    }
    return;
  }

  // Hidden parts have to be found here too, otherwise a click could not bring one back.
  TPart* part = FindPartAt(cur.world, kFlagHidden);
  if (part == nullptr) {
    BeepHigh();
    return;
  }
  if ((flags & kShift) == 0) {
    part->flags ^= kFlagHidden;
    AmendCurrentSnapshot();
    if (!Hidden(part->flags)) DrawPart(*part);
    else RedrawScene();
    Present();
    return;
  }
  // Shift: this part alone, or every part of the layer again.
  bool othersShown = false;
  // With parts A hidden and B shown, Shift on A finds B, hides it and shows A. A second Shift
  // click finds no other part shown and brings the whole layer back.
  for (TPart* p = pattern.first.next; p != nullptr; p = p->next)
    if (p != part && p->Layer() == layer && !Hidden(p->flags)) othersShown = true;
  bool changed = false;
  if (othersShown) {
    // The clicked part stays (or becomes) visible; only the others go.
    const bool wasHidden = Hidden(part->flags);
    // HideLayer hides the clicked part as well, so its flag is cleared afterwards and its old
    // state must be read beforehand. wasHidden counts as a change because the part then appears
    // even if HideLayer reports nothing.
    changed = HideLayer(pattern, layer) || wasHidden;
    part->flags &= ~kFlagHidden;
  } else {
    changed = UnhideLayer(pattern, layer);
  }
  if (changed) {
    AmendCurrentSnapshot();
    RedrawScene();
    Present();
  }
}

// ---------------------------------------------------------------------------------------
// Auto-erase

void TDocEdt3::AutoEraseOnLButtonDown(uint32_t) {
  TPointF a, b;
  if (DragMeasure(a, b) == 0) return;
  // The part under the start of the stroke decides; the part under its end is tried when the start
  // lies on none. Crossed lines of other parts are not touched.
  TPart* part = FindPartAt(a, 0);
  if (part == nullptr) part = FindPartAt(b, 0);
  if (part == nullptr) {
    Present();
    return;
  }
  bool any = false;
  for (TLine* l = part->innerLines; l != nullptr;) {
    TLine* next = l->next;
    // All lines crossed by the one stroke go in a single undo step, unlike the erasing on mouse
    // move.
    if (SegmentCrossesPolyline(a, b, l->points) != 0) {
      RemoveLineDependants(*part, *l, pattern.pieces);
      RemoveLine(l, part->innerLines);
      any = true;
    }
    l = next;
  }
  if (any) CommitEdit();
  else Present();
}

void TDocEdt3::AutoEraseOnMouseMove(uint32_t flags) {
  const bool ctrl = (flags & kCtrl) != 0;
  const bool shift = (flags & kShift) != 0;
  if (!ctrl && !shift) return;
  // Ctrl wins over Shift when both are held, so lines alone can be hit then.
  pick.filter = ctrl ? kHitLines : kEraseMarkKinds;
  const int kind = HitTest();
  TPart* part = pick.part;
  if (kind == 0 || part == nullptr) return;
  bool erased = false;
  if (kind == kPickInnerLine) {
    auto* line = static_cast<TLine*>(pick.object);
    RemoveLineDependants(*part, *line, pattern.pieces);
    RemoveLine(line, part->innerLines);
    erased = true;
  } else if (kind != kPickOutlineLine && kind < kPickPart) {
    // Outline lines and kinds from kPickPart upwards never reach this call, so moving across a
    // part's edge erases nothing of it.
    erased = DeleteElement(kind, pattern.pieces, pick.object, *part, kGlyph);
  }
  if (!erased) return;
  // pick.object still points at the record that was just freed. It is emptied before CommitEdit so
  // that nothing run from there can follow the stale pointer.
  pick = TPickState{};
  // Each erase is its own undo step, so that an undo never takes an earlier edit with it.
  CommitEdit();
}
