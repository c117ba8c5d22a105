// The move and rotate tools: what a click picks, the drags and turns of each kind of
// object, and how their results are applied to the model.
#include "tools/tdocmovrtt.h"

#include <cmath>

#include "document/globals.h"
#include "document/shellhooks.h"
#include "document/tdat.h"
#include "geometry/chain.h"
#include "geometry/measures.h"
#include "geometry/polygon.h"
#include "geometry/transform.h"
#include "model/basepoint.h"
#include "model/cascade.h"
#include "model/features.h"
#include "model/kindcopy.h"
#include "model/kindxform.h"
#include "model/merge.h"
#include "model/outline.h"
#include "model/part.h"
#include "model/patternq.h"
#include "model/piece.h"
#include "model/propagate.h"
#include "model/stitchmark.h"
#include "model/text.h"
#include "platform/feedback.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/windows.h"

namespace {

constexpr uint32_t kShift = 0x4u;
constexpr uint32_t kAlt = 0x20u;
constexpr uint32_t kSelectKinds = 0x3007Fu;
constexpr uint32_t kSelectedKinds = 0x1007Fu;
constexpr uint32_t kMovePick = 0x103007Fu;
constexpr uint32_t kRotatePick = 0x103007Bu;
constexpr uint32_t kToggleSelectPick = 0x1013FFFu;
constexpr uint32_t kDisplacementPick = 0x1103007Fu;
constexpr float kQuarter = 1.5707964f;

bool Selected(uint32_t flags) { return (flags & kFlagSelected) != 0; }

// The selected bit of a picked object of the kinds the move and rotate tools take.
bool ObjectSelected(int kind, void* object) {
  if (object == nullptr) return false;
  switch (kind) {
    case kKindStitchMark: return Selected(static_cast<TDZ*>(object)->flags);
    case kKindNotch: return Selected(static_cast<TNotch*>(object)->flags);
    case kKindMotif: return Selected(static_cast<TMotif*>(object)->flags);
    case kKindText: return Selected(static_cast<TText*>(object)->flags);
    // A base point keeps the selected bit in its mode word, where the other kinds have it in
    // flags.
    case kKindBasePoint: return Selected(static_cast<TBasePoint*>(object)->mode);
    case kKindOutlineLine:
    case kKindInnerLine: return Selected(static_cast<TLine*>(object)->flags);
    default: return false;
  }
}

// Each flip i = 1..flips: odd about the vertical line (flag 0), even about the horizontal
// one (flag 1).
int FlipFlag(int i) { return i % 2 == 1 ? 0 : 1; }

// The test is exact: a shift of any size but zero counts as a move.
bool Moved(TPointF v) { return v.x != 0.0f || v.y != 0.0f; }

// Every seam-allowance width of the part negated: a mirror swaps the sides.
void NegateSeamWidths(TPart& part) {
  for (TSeamAllow* s = part.seamAllows; s != nullptr; s = s->next)
    for (float& w : s->widths) w = -w;
}

void MirrorChain(TPolyline* chain, TPointF c, int flag) {
  if (flag == 0) MirrorChainX(c, chain);
  else MirrorChainY(chain, c);
}

void QuarterChain(TPolyline* chain, TPointF c) {
  for (TPolyline* n = chain; n != nullptr; n = n->next) RotatePoints90(c, n->points);
}

}  // namespace

TDocMovRtt::TDocMovRtt() = default;
TDocMovRtt::~TDocMovRtt() = default;

// ---------------------------------------------------------------------------------------
// Shared steps

bool TDocMovRtt::DragChain(TPolyline* chain, TDragBox& box, TPointF& offset, TPointF& centre) {
  // Takes ownership of the chain and frees it after the drag, so callers pass a fresh copy and
  // must not use it again. A null chain, from an object with nothing to show, returns false
  // without a drag.
  if (chain == nullptr) return false;
  box = TDragBox::FromRect(ChainScreenBox(chain));
  DragMove(box, chain, offset);
  FreeChain(chain);
  // The centre is the point under the cursor at the end of the drag. The turns and flips are
  // applied about it, after the move.
  centre = PixelToWorld(cur.lastMouse);
  // A zero offset counts as no drag only when the box is zero as well; then the preview is cleared
  // and callers change nothing.
  if (box.IsZero() && !Moved(offset)) {
    Present();
    return false;
  }
  return true;
}

// The order of move, quarter turns, flips matters, because the centre is where the cursor ended.
// With offset (100, 0) and centre (100, 0), a point at (0, 0) moves onto the centre and stays
// there through the turns; turned first, it would end elsewhere.
void TDocMovRtt::ApplyPartDrag(TPart& part, TPointF offset, const TDragBox& box, TPointF centre) {
  if (Moved(offset)) Move(offset, part);
  for (int i = 0; i < box.third; ++i) Rotate90(centre, part);
  // Counting starts at 1 because FlipFlag goes by odd and even: three flips use the flags 0, 1, 0.
  for (int i = 1; i <= box.fourth; ++i) {
    Mirror(FlipFlag(i), part, centre);
    // Done once per flip, so an even number of flips brings the widths back to their own signs.
    NegateSeamWidths(part);
  }
}

void TDocMovRtt::ApplySelectionDrag(TPart& part, TPointF offset, const TDragBox& box, TPointF centre) {
  if (Moved(offset)) MoveSelected(offset, part);
  for (int i = 0; i < box.third; ++i) RotateSelected90(centre, part);
  for (int i = 1; i <= box.fourth; ++i) MirrorSelected(centre, part, FlipFlag(i));
}

// For figures without preset angles; both preset pairs are passed as zeros.
float TDocMovRtt::DragRotateAbout(TPolyline* figure, TPointF c, float baseAngle) {
  const float none[2] = {0, 0};
  return DragRotateAbout(figure, c, baseAngle, none, none);
}

float TDocMovRtt::DragRotateAbout(TPolyline* figure, TPointF c, float baseAngle, std::span<const float, 2> presetA,
                                  std::span<const float, 2> presetB) {
  // The centre comes in world units, but the drag works on the screen, so figure and centre are
  // both converted first. The figure is used up: it is freed here, and callers keep no pointer to
  // it. They take a returned 0 as no turn.
  ChainToScreenBounds(figure, true);
  TPointF centre = c;
  WorldToScreenFloat(centre);
  const float angle = DragRotate(centre, figure, baseAngle, presetA, presetB);
  FreeChain(figure);
  return angle;
}

void TDocMovRtt::RebuildPart(TPart& part) {
  Rebuild(part, pattern.series, pattern.pieces, [](TBasePoint& b) { BuildGlyph(b); });
}

// Follows a move, turn or flip of a whole part; after changes to selected elements
// RebuildSelection is used instead.
void TDocMovRtt::RebuildMovedPart(TPart& part) {
  RebuildKeepingMainBase(part, pattern.series, pattern.pieces, [](TBasePoint& b) { BuildGlyph(b); });
}

void TDocMovRtt::RebuildSelection(TPart& part) {
  RebuildSelected(pattern.pieces, part, pattern.series, [](TBasePoint& b) { BuildGlyph(b); });
}

// Returns true when there was a selection to clear. Callers then treat the click as spent and
// start no drag, so moving an unselected part takes a second click.
bool TDocMovRtt::DeselectLayer() {
  if (!ClearLayerSelection(pattern, Dat().currentLayer)) return false;
  RedrawScene();
  Present();
  return true;
}

void TDocMovRtt::DeselectOrRefuse() {
  if (!DeselectLayer()) BeepHigh();
}

// ---------------------------------------------------------------------------------------
// Move tool

bool TDocMovRtt::DragTranslation(TPolyline* chain, TPointF& offset) {
  // Serves the objects that can only be shifted. The box and centre are dropped, so a drag that
  // turned or flipped without shifting returns false and just clears the preview.
  TDragBox box;
  TPointF centre{};
  if (!DragChain(chain, box, offset, centre)) return false;
  if (Moved(offset)) return true;
  Present();
  return false;
}

// Alt is tested before Shift, so with both held the click toggles the part. Without either, box
// selection gets the first chance, and only then is the object under the cursor picked.
void TDocMovRtt::MoveOnLButtonDown(uint32_t flags) {
  if ((flags & kAlt) != 0) {
    TogglePartSelected();
    return;
  }
  if ((flags & kShift) != 0) {
    MoveByDisplacement();
    return;
  }
  if (SelectByBox(flags, kSelectKinds) != 0) return;
  pick.filter = kMovePick;
  const int kind = HitTest();
  // Part and object are copied out of the shared pick state right after the hit test, before other
  // steps can change it.
  TPart* part = pick.part;
  void* object = pick.object;

  if (kind == kPickRefGroup && pick.group != nullptr) {
    MoveReferenceGroup(*pick.group);
    return;
  }
  // On layer 3 the click inside lands on the loose-lines part, which has no outline: nothing.
  if (part == nullptr || (kind == kPickPart && part->outline.empty())) {
    DeselectOrRefuse();
    return;
  }
  if (kind == kPickPart || kind == kPickOutlineLine) {
    // A click on a selected part drags all selected parts of the layer. On an unselected part it
    // first clears an existing selection, and drags that part alone only if there was none.
    if (Selected(part->flags)) MoveSelectedParts();
    else if (!DeselectLayer()) MovePart(*part);
    return;
  }
  // Lets through only the kinds the casts further down know how to handle; after this switch the
  // default case there can mean nothing but an inner line.
  switch (kind) {
    case kKindStitchMark:
    case kKindNotch:
    case kKindMotif:
    case kKindText:
    case kKindBasePoint:
    case kPickInnerLine:
      break;
    default:
      DeselectOrRefuse();
      return;
  }
  // A selected element inside a selected part moves with the whole parts; in an unselected part
  // just the selected elements move.
  if (ObjectSelected(kind, object)) {
    if (Selected(part->flags)) MoveSelectedParts();
    else MoveSelectedElements(*part);
    return;
  }
  // Single unselected elements are dragged alone only in the pattern's first part. In other parts
  // the same click falls through and moves the whole part.
  if (part == &pattern.first) {
    switch (kind) {
      case kKindStitchMark: MoveStitchMark(*static_cast<TDZ*>(object), *part); break;
      case kKindNotch: MoveNotch(*static_cast<TNotch*>(object), *part); break;
      case kKindMotif: MoveMotif(*static_cast<TMotif*>(object), *part); break;
      case kKindText: MoveText(*static_cast<TText*>(object), *part); break;
      case kKindBasePoint: MoveBasePoint(*static_cast<TBasePoint*>(object), *part); break;
      default: MoveLine(*static_cast<TLine*>(object), *part); break;
    }
    return;
  }
  if (!DeselectLayer()) MovePart(*part);
}

void TDocMovRtt::TogglePartSelected() {
  pick.filter = kToggleSelectPick;
  if (HitTest() == 0 || pick.part == nullptr) return;
  // The bit is flipped, so a second Alt click on the same part takes it out of the selection
  // again.
  pick.part->flags ^= kFlagSelected;
  RedrawScene();
  Present();
}

void TDocMovRtt::MoveByDisplacement() {
  const int layer = Dat().currentLayer;
  // An existing selection comes before whatever lies under the cursor, and the hit test is not run
  // at all.
  if (TPart* part = FindSelectedPart(pattern, kSelectedKinds, layer)) {
    TPointF v{};
    if (PickDisplacement(v) == 0) return;
    MoveSelected(v, *part);
    RebuildSelection(*part);
    CommitEdit();
    return;
  }
  pick.filter = kDisplacementPick;
  const int kind = HitTest();
  TPart* part = pick.part;
  void* object = pick.object;
  if (kind == kPickRefGroup && pick.group != nullptr) {
    MoveReferenceGroupByDisplacement(*pick.group);
    return;
  }
  if (part == nullptr) {
    DeselectOrRefuse();
    return;
  }
  switch (kind) {
    case kKindMotif: {
      auto& motif = *static_cast<TMotif*>(object);
      const TBoxF box = PickBox(Dat().pickAperture);
      // The displacement is measured only when the motif's own point lies inside the pick box. A
      // click elsewhere on the motif starts the ordinary drag.
      if (motif.x >= box.x0 && motif.x <= box.x1 && motif.y >= box.y0 && motif.y <= box.y1)
        MoveMotifByDisplacement(motif, *part);
      else
        MoveMotif(motif, *part);
      return;
    }
    case kPickPart:
    case kPickOutlineLine: MovePartByDisplacement(*part); return;
    // These kinds have no displacement form here and use the ordinary drag. Unlike in a plain
    // click, this holds in whichever part the object lies.
    case kKindStitchMark: MoveStitchMark(*static_cast<TDZ*>(object), *part); return;
    case kKindNotch: MoveNotch(*static_cast<TNotch*>(object), *part); return;
    case kKindText: MoveText(*static_cast<TText*>(object), *part); return;
    case kKindBasePoint: MoveBasePoint(*static_cast<TBasePoint*>(object), *part); return;
    case kPickInnerLine: MoveLine(*static_cast<TLine*>(object), *part); return;
    default: DeselectOrRefuse(); return;
  }
}

void TDocMovRtt::MoveMotifByDisplacement(TMotif& motif, TPart& part) {
  // PickDisplacement starts from the cursor, so the cursor is first put exactly on the motif's
  // point. The measured vector is then the motif's true shift, free of the error of the click.
  cur.world = {motif.x, motif.y};
  cur.lastMouse = WorldToScreen(cur.world);
  TPointF v{};
  if (PickDisplacement(v) == 0) return;
  // MoveAll walks the list from the motif it is given. Cutting the link for the call keeps the
  // following motifs in place, and it must be put back before anything else walks the list.
  TMotif* saved = motif.next;
  motif.next = nullptr;
  MoveAll(&motif, v);
  motif.next = saved;
  // Dimensions and symbol elements that refer to the motif are rebuilt after its move, or they
  // would still show its old place.
  RebuildReferencing(part.dims, &motif);
  RebuildReferencing(part.symElems, &motif);
  CommitEdit();
}

void TDocMovRtt::MovePartByDisplacement(TPart& part) {
  TPointF v{};
  if (PickDisplacement(v) == 0) return;
  Move(v, part);
  RebuildMovedPart(part);
  CommitEdit();
}

void TDocMovRtt::MoveReferenceGroupByDisplacement(TRefGroup& group) {
  TPointF v{};
  if (PickDisplacement(v) == 0) return;
  MoveChain(group.chain, v);
  RedrawScene();
  Present();
  PushUndo();
}

void TDocMovRtt::MoveLine(TLine& line, TPart& part) {
  TDragBox box;
  TPointF v{}, c{};
  // The curve points serve as the preview, while the result is applied to the line's vertices;
  // LineChanged then brings the rest up to date.
  if (!DragChain(NewPolyline(line.points), box, v, c)) return;
  if (Moved(v)) MoveVertices(line.vertices, v.x, v.y);
  for (int i = 0; i < box.third; ++i) RotateVertices90(c, line.vertices);
  for (int i = 1; i <= box.fourth; ++i) {
    // A mirror swaps the sides of the line, so the offset changes sign with each flip: 150 becomes
    // -150 after one and 150 again after two.
    line.offsetDist = -line.offsetDist;
    MirrorVertices(c, line.vertices, FlipFlag(i));
  }
  LineChanged(part, line, pattern.pieces);
  CommitEdit();
}

void TDocMovRtt::MoveStitchMark(TDZ& mark, TPart& part) {
  TPointF v{};
  if (!DragTranslation(NewPolyline(mark.points), v)) return;
  mark.x += v.x;
  mark.y += v.y;
  StitchMarkChanged(mark, part);
  CommitEdit();
}

void TDocMovRtt::MoveNotch(TNotch& notch, TPart& part) {
  TPointF v{};
  if (!DragTranslation(NewPolyline(notch.points), v)) return;
  notch.x += v.x;
  notch.y += v.y;
  // The notch is rebuilt against the part's outline from its shifted position.
  Rebuild(notch, part.outline);
  CommitEdit();
}

void TDocMovRtt::MoveMotif(TMotif& motif, TPart& part) {
  TDragBox box;
  TPointF v{}, c{};
  if (!DragChain(CopyChain(motif.chain), box, v, c)) return;
  // The motif is taken out of its list for the move, turns and flips, which would otherwise reach
  // the motifs after it.
  TMotif* saved = motif.next;
  motif.next = nullptr;
  if (Moved(v)) MoveAll(&motif, v);
  for (int i = 0; i < box.third; ++i) Rotate90All(c, &motif);
  for (int i = 1; i <= box.fourth; ++i) MirrorAll(&motif, c, FlipFlag(i));
  motif.next = saved;
  RebuildReferencing(part.dims, &motif);
  RebuildReferencing(part.symElems, &motif);
  CommitEdit();
}

void TDocMovRtt::MoveText(TText& text, TPart& part) {
  (void)part;
  TPointF v{};
  if (!DragTranslation(CopyChain(text.chain), v)) return;
  text.x += v.x;
  text.y += v.y;
  // Only the text's point is shifted; the layout then sets out its figure again from there.
  Layout(&pattern.series, text);
  CommitEdit();
}

void TDocMovRtt::MoveBasePoint(TBasePoint& point, TPart& part) {
  (void)part;
  TPointF v{};
  if (!DragTranslation(CopyChain(point.glyph), v)) return;
  point.x += v.x;
  point.y += v.y;
  BuildGlyph(point);
  CommitEdit();
}

void TDocMovRtt::MoveReferenceGroup(TRefGroup& group) {
  TDragBox box;
  TPointF v{}, c{};
  if (!DragChain(CopyChain(group.chain), box, v, c)) return;
  // The drag ran on a copy that is already freed, so the same steps are repeated here on the
  // group's own chain.
  if (Moved(v)) MoveChain(group.chain, v);
  for (int i = 0; i < box.third; ++i) QuarterChain(group.chain, c);
  for (int i = 1; i <= box.fourth; ++i) MirrorChain(group.chain, c, FlipFlag(i));
  RedrawScene();
  Present();
  PushUndo();
}

void TDocMovRtt::MovePart(TPart& part) {
  if (part.outline.empty()) return;
  TDragBox box;
  TPointF v{}, c{};
  if (!DragChain(NewPolyline(part.outline), box, v, c)) return;
  ApplyPartDrag(part, v, box, c);
  RebuildMovedPart(part);
  CommitEdit();
}

void TDocMovRtt::MoveSelectedParts() {
  const int layer = Dat().currentLayer;
  TDragBox box;
  TPointF v{}, c{};
  // One drag shows the outlines of all selected parts, and its single offset and centre are
  // applied to each of them. The parts thus turn and flip as one group and keep their arrangement.
  if (!DragChain(SelectedOutlines(pattern, layer), box, v, c)) return;
  for (TPart* p = &pattern.first; p != nullptr; p = p->next) {
    if (p->Layer() != layer || !Selected(p->flags)) continue;
    ApplyPartDrag(*p, v, box, c);
    RebuildMovedPart(*p);
  }
  CommitEdit();
}

void TDocMovRtt::MoveSelectedElements(TPart& part) {
  TDragBox box;
  TPointF v{}, c{};
  if (!DragChain(ContentsToChain(true, part), box, v, c)) return;
  cur.world = c;
  // The part under the drop point receives the elements, which may differ from the part they came
  // from.
  TPart* target = FindPartAt(c, 0);
  // Dropping outside the parts is allowed only for elements of the pattern's first part, which
  // then keeps them. Otherwise the drop is refused before the model is touched.
  if (target == nullptr && &part == &pattern.first) target = &part;
  if (target == nullptr) {
    BeepHigh();
    Present();
    return;
  }
  // The elements change parts before the drag is applied, because the offset, turns and flips
  // below act on the selection of the target.
  if (target != &part) TakeSelectedFrom(*target, part, pattern.pieces);
  // The world offset holds the snapped move, as every other drag applies it.
  ApplySelectionDrag(*target, v, box, c);
  RebuildSelection(*target);
  CommitEdit();
}

void TDocMovRtt::CopySelectedElements(TPart& part) {
  TDragBox box;
  TPointF v{}, c{};
  if (!DragChain(ContentsToChain(true, part), box, v, c)) return;
  cur.world = c;
  TPart* target = FindPartAt(c, 0);
  // A copy needs a part under the drop point, even when the elements come from the pattern's first
  // part. The check stands before the duplication, so a refused drop leaves no copies behind.
  if (target == nullptr) {
    BeepHigh();
    Present();
    return;
  }
  // The duplicates are made before the transfer, so that one set stays behind when the selected
  // one goes to the target.
  DuplicateSelected(part);
  if (target != &part) TakeSelectedFrom(*target, part, pattern.pieces);
  ApplySelectionDrag(*target, v, box, c);
  RebuildSelection(*target);
  CommitEdit();
}

// ---------------------------------------------------------------------------------------
// Rotate tool

void TDocMovRtt::RotateOnLButtonDown(uint32_t flags) {
  // The click position is saved now because the rubber line moves cur.world to the second point,
  // and the turn needs both.
  const TPointF first = cur.world;
  const int layer = Dat().currentLayer;
  if ((flags & kAlt) != 0) {
    TPart* part = FindPartAt(first, 0);
    if (part == nullptr) {
      BeepHigh();
      return;
    }
    // The test is for an empty part, not an empty outline, so a part holding just loose elements
    // can be turned this way.
    if (IsEmpty(*part)) return;
    if (RubberLineToNextClick() == 0) return;
    RotatePartAboutPoint(*part, first, cur.world);
    return;
  }
  if ((flags & kShift) != 0) {
    if (TPart* part = FindSelectedPart(pattern, kSelectedKinds, layer)) {
      RotateSelectedAboutPoint(*part, first);
      return;
    }
    pick.filter = kRotatePick;
    const int kind = HitTest();
    TPart* part = pick.part;
    switch (kind) {
      case kKindMotif: RotateMotif(*static_cast<TMotif*>(pick.object), *part); return;
      case kKindText: RotateText(*static_cast<TText*>(pick.object)); return;
      case kPickPart:
      case kPickOutlineLine: RotateByTwoPoints(*part, true); return;
      case kPickInnerLine: RotateLine(*static_cast<TLine*>(pick.object), *part); return;
      case kPickRefGroup:
        if (pick.group != nullptr) MoveRotateRefGroup(*pick.group);
        return;
      default: DeselectOrRefuse(); return;
    }
  }
  if (SelectByBox(flags, kSelectKinds) != 0) return;
  pick.filter = kRotatePick;
  const int kind = HitTest();
  TPart* part = pick.part;
  // A reference group can be hit without a part, so it is looked for here before the click is
  // refused.
  if (part == nullptr || (kind == kPickPart && part->outline.empty())) {
    if (kind == kPickRefGroup && pick.group != nullptr) RotateReferenceGroup(*pick.group);
    else DeselectOrRefuse();
    return;
  }
  const bool selected = ObjectSelected(kind, pick.object);
  switch (kind) {
    case kKindStitchMark:
    case kKindBasePoint:
      if (selected) {
        RotateSelectedElements(*part, cur.world);
        return;
      }
      // An unselected stitch mark or base point is not turned alone; the click goes on to the
      // whole part below. A motif, text or inner line is turned by itself.
      break;
    case kKindMotif:
    case kKindText:
    case kPickInnerLine:
      if (selected) RotateSelectedElements(*part, cur.world);
      else if (kind == kKindMotif) RotateMotif(*static_cast<TMotif*>(pick.object), *part);
      else if (kind == kKindText) RotateText(*static_cast<TText*>(pick.object));
      else RotateLine(*static_cast<TLine*>(pick.object), *part);
      return;
    default:
      break;
  }
  if (!DeselectLayer()) RotatePart(*part);
}

void TDocMovRtt::RotateLine(TLine& line, TPart& part) {
  if (line.points.empty()) return;
  THullEdgeAngles presets;
  presets.side = (part.flags & kPartCcw) != 0 ? 1 : 0;
  HullEdgeAngles(presets, line.points);
  TPolyline* figure = NewPolyline(line.points);
  // The box is in screen pixels, and its middle becomes the centre: x from 100 to 300 gives 200.
  const TBoxF box = ChainToScreenBounds(figure, true);
  TPointF centre{(box.x0 + box.x1) / 2.0f, (box.y0 + box.y1) / 2.0f};
  // Mouse and centre are both in pixels with y downwards, so the angle needs no change of sign,
  // unlike the callers that work it out from world points.
  const float base = std::atan2(static_cast<float>(cur.lastMouse.y) - centre.y,
                                static_cast<float>(cur.lastMouse.x) - centre.x);
  const float angle = DragRotate(centre, figure, base, presets.chord, presets.hull);
  FreeChain(figure);
  if (angle == 0.0f) return;
  // The drag used the screen centre, but the vertices are in world units, so the centre is
  // converted back.
  TPointF c = centre;
  ScreenToWorld(c);
  // RotateVertices takes no angle of its own; it uses the current rotation, which must be set
  // first.
  SetCurrentRotation(angle);
  RotateVertices(c, line.vertices);
  LineChanged(part, line, pattern.pieces);
  CommitEdit();
}

void TDocMovRtt::RotateMotif(TMotif& motif, TPart& part) {
  TPolyline* figure = CopyChain(motif.chain);
  if (figure == nullptr) return;
  const float angle = DragRotateAbout(figure, {motif.x, motif.y}, 0.0f);
  if (angle == 0.0f) return;
  // The chain turns about the motif's own point, so x and y stay as they are.
  RotateChain(motif.chain, {motif.x, motif.y}, angle);
  RebuildReferencing(part.dims, &motif);
  RebuildReferencing(part.symElems, &motif);
  CommitEdit();
}

void TDocMovRtt::RotateText(TText& text) {
  TPolyline* figure = CopyChain(text.chain);
  if (figure == nullptr) return;
  // The drag starts from the text's present angle, negated for the screen's downward y. It returns
  // the further turn, which is added below: 0.5 turned by 0.25 becomes 0.75.
  const float angle = DragRotateAbout(figure, {text.x, text.y}, -text.angle);
  if (angle == 0.0f) return;
  text.angle += angle;
  Layout(&pattern.series, text);
  CommitEdit();
}

void TDocMovRtt::RotateReferenceGroup(TRefGroup& group) {
  if (group.chain == nullptr) return;
  TBoxF world{};
  ChainBoundingBox(group.chain, world);
  const TPointF c{(world.x0 + world.x1) / 2.0f, (world.y0 + world.y1) / 2.0f};
  TPolyline* figure = CopyChain(group.chain);
  // The base angle is the direction from the centre to the cursor. World y grows upwards and
  // screen y downwards, so it is negated: a cursor up and to the right at 0.785 gives -0.785.
  const float angle = DragRotateAbout(figure, c, -std::atan2(cur.world.y - c.y, cur.world.x - c.x));
  if (angle == 0.0f) return;
  RotateChain(group.chain, c, angle);
  RedrawScene();
  Present();
  PushUndo();
}

void TDocMovRtt::RotatePart(TPart& part) {
  if (part.outline.empty()) return;
  TRotatedBox frame;
  // The box is laid along the angle of the first base point, or along the axes when there is none,
  // and its centre is the pivot. A part with a tilted base thus turns about the middle of its own
  // tilted box.
  frame.angle = part.basePoints != nullptr ? part.basePoints->angle : 0.0f;
  RotatedBoundingBox(frame, part.outline);
  const TPointF c = frame.centre;
  THullEdgeAngles presets;
  presets.side = (part.flags & kPartCcw) != 0 ? 1 : 0;
  HullEdgeAngles(presets, part.outline);
  TPolyline* figure = NewPolyline(part.outline);
  const float base = -std::atan2(cur.world.y - c.y, cur.world.x - c.x);
  const float angle = DragRotateAbout(figure, c, base, presets.chord, presets.hull);
  if (angle == 0.0f) return;
  Rotate(c, part, angle);
  RebuildMovedPart(part);
  CommitEdit();
}

void TDocMovRtt::RotateSelectedElements(TPart& part, TPointF towards) {
  TPolyline* figure = ContentsToChain(true, part);
  if (figure == nullptr) return;
  TBoxF world{};
  // The centre must be taken before the drag, which converts the figure to the screen and then
  // frees it.
  ChainBoundingBox(figure, world);
  const TPointF c{(world.x0 + world.x1) / 2.0f, (world.y0 + world.y1) / 2.0f};
  const float angle = DragRotateAbout(figure, c, -std::atan2(towards.y - c.y, towards.x - c.x));
  if (angle == 0.0f) return;
  RotateSelected(c, part, angle);
  RebuildSelection(part);
  CommitEdit();
}

void TDocMovRtt::RotateSelectedAboutPoint(TPart& part, TPointF first) {
  if (RubberLineToNextClick() == 0) return;
  // Copied before the drag, which tracks the mouse and may change the cursor position.
  const TPointF second = cur.world;
  TPolyline* figure = ContentsToChain(true, part);
  if (figure == nullptr) return;
  const float angle = DragRotateAbout(figure, first, -std::atan2(second.y - first.y, second.x - first.x));
  if (angle == 0.0f) return;
  RotateSelected(first, part, angle);
  RebuildSelection(part);
  CommitEdit();
}

void TDocMovRtt::RotatePartAboutPoint(TPart& part, TPointF first, TPointF second) {
  // The whole contents are shown and turned, selected or not, unlike in RotateSelectedAboutPoint.
  TPolyline* figure = ContentsToChain(false, part);
  if (figure == nullptr) return;
  const float angle = DragRotateAbout(figure, first, -std::atan2(second.y - first.y, second.x - first.x));
  if (angle == 0.0f) return;
  RotateContents(first, part, angle);
  RebuildMovedPart(part);
  CommitEdit();
}

// Each round takes a centre, then a point that sets a reference direction, and then drags the
// turn. Arrow keys shift the part between rounds. With oneShot the first turn that is not zero
// ends the loop.
void TDocMovRtt::RotateByTwoPoints(TPart& part, bool oneShot) {
  if (part.outline.empty()) return;
  // The part is marked selected while the loop runs. The loop is left through done alone, so the
  // code after it clears the mark and restores the prompt.
  part.flags |= kFlagSelected;
  DrawPart(part);
  Present();
  const int32_t savedPrompt = lastPrompt;
  TShellHooks& shell = Shell();

  auto nudge = [&](int dx, int dy) {
    // One key press moves the part by one screen pixel: at a scale of 0.1 that is 10 world units.
    // A scale that is zero, negative or not finite is replaced by 1, which keeps the division from
    // giving an unusable shift.
    const float s = view.scale > 0.0f && std::isfinite(view.scale) ? view.scale : 1.0f;
    Move({static_cast<float>(dx) / s, static_cast<float>(dy) / s}, part);
    RebuildMovedPart(part);
    CommitEdit();
  };

  for (bool done = false; !done;) {
    shell.SetPaneText(3, " 第一步：请选择旋转中心点！");
    TMsg m;
    TakeLoopMessage(m);
    switch (m.id) {
      case MsgKeyDown:
        switch (m.wparam) {
          case KeyLeft: nudge(-1, 0); break;
          // World y grows upwards, so the up key is +1 here, whereas the pixel step in
          // PickDisplacement is -1. Each press is committed as an edit of its own.
          case KeyUp: nudge(0, 1); break;
          case KeyRight: nudge(1, 0); break;
          case KeyDown: nudge(0, -1); break;
          case KeyEscape:
            BeepLow();
            done = true;
            break;
          default: break;
        }
        break;
      case MsgDeactivated:
        BeepLow();
        done = true;
        break;
      case MsgMouseMove:
        TrackLoopMove(LoopPoint(m));
        break;
      case MsgRButtonDown: {
        TPointI shift;
        // Zero means the press was a plain right click and not a pan, and it ends the tool.
        if (LoopPan(m, shift) == 0) done = true;
        break;
      }
      case MsgMButtonDown: {
        const TPointI at = LoopPoint(m);
        if (ZoomDrag(at.x, at.y) != 0) Present();
        break;
      }
      case MsgLButtonDown: {
        cur.lastMouse = LoopPoint(m);
        TrackCursor();
        const TPointF c = cur.world;
        shell.SetPaneText(3, "第二步：请选择旋转方向点！");
        // When no direction is given the centre is dropped too: the loop goes round and asks for
        // the first step again.
        if (RubberLineFromPoint() == 0) break;
        const float t = std::atan2(cur.world.y - c.y, cur.world.x - c.x);
        // The presets come from the picked direction, as the angle itself and a quarter turn less.
        // A direction of 0.5 gives 0.5 and about -1.07.
        const float presetA[2] = {t, t - kQuarter};
        const float presetB[2] = {0, 0};
        const float angle = DragRotateAbout(LinesToChain(part), c, -t, presetA, presetB);
        if (angle != 0.0f) {
          Rotate(c, part, angle);
          RebuildMovedPart(part);
          // The pieces marked dirty are rebuilt and repainted before the undo step is pushed, so
          // it is taken with parts and pieces in agreement.
          for (TPiece* piece = pattern.pieces; piece != nullptr; piece = piece->next) RebuildIfDirty(*piece);
          Shell().RepaintChangedPieces();
          PushUndo();
          if (oneShot) {
            done = true;
            // Leaves only the switch; done then ends the loop, and the redraw after it covers the
            // one skipped here.
            break;
          }
        }
        RedrawScene();
        Present();
        break;
      }
      default:
        break;
    }
  }
  part.flags &= ~kFlagSelected;
  RedrawScene();
  Present();
  shell.SetPaneText(3, LoadString(savedPrompt));
}
