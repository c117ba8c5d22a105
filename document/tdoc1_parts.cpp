// Operations on whole parts: base points and axis angles, a part from a cut piece, and the
// polyline collections the board and chamfer tools build.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "document/globals.h"
#include "document/tdat.h"
#include "document/tdoc1.h"
#include "geometry/arcs.h"
#include "geometry/chain.h"
#include "geometry/intersect.h"
#include "geometry/list.h"
#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "geometry/polygon.h"
#include "geometry/smooth.h"
#include "geometry/transform.h"
#include "model/basepoint.h"
#include "model/carry.h"
#include "model/elements.h"
#include "model/features.h"
#include "model/kindcopy.h"
#include "model/line.h"
#include "model/part.h"
#include "model/pattern.h"
#include "model/pieceseg.h"
#include "model/propagate.h"
#include "model/stitchmark.h"

namespace {

// The line a pick slot names (hit tests report lines as kinds 20, 21 and 22).
TLine* PickedLine(const TPickSlot& slot) {
  const uint8_t kind = slot.picked.Kind();
  if (kind != kKindLine && kind != kKindOutlineLine && kind != kKindInnerLine) return nullptr;
  return static_cast<TLine*>(slot.picked.record);
}

// Index of seg in a segment list, or -1.
int SegIndex(const TPieceSeg* list, const TPieceSeg* seg) {
  int i = 0;
  for (const TPieceSeg* s = list; s != nullptr; s = s->next, ++i)
    if (s == seg) return i;
  return -1;
}

TLine* LineAt(TLine* list, int index) {
  for (TLine* l = list; l != nullptr; l = l->next, --index)
    if (index == 0) return l;
  return nullptr;
}

// A slot of the segment (its fractions along the segment's cut points) put at the same
// place of the line made from the segment, which runs along the working points, the ring's
// way: a one-sided slot of a reversed segment keeps its side.
void PutSlotOnLine(TSlot& slot, const TPieceSeg& seg, const TLine& line) {
  const float cutLength = PolylineLength(seg.cut), length = PolylineLength(line.points);
  if (cutLength > 0 && length > 0) {
    int index = 0;
    TPointF a = PointAtLength(seg.cut, slot.from * cutLength, index);
    TPointF b = PointAtLength(seg.cut, slot.to * cutLength, index);
    const float fa = std::clamp(ArcLengthAtNearest(a, line.points) / length, 0.0f, 1.0f);
    const float fb = std::clamp(ArcLengthAtNearest(b, line.points) / length, 0.0f, 1.0f);
    slot.from = std::min(fa, fb);
    slot.to = std::max(fa, fb);
  }
  if ((seg.flags & kSegReversed) != 0 && (slot.flags & kSlotOneSided) != 0) slot.depth = -slot.depth;
}

// A node for a list that FreeContourList frees.
ContourNode* NewContourNode() { return std::make_unique<ContourNode>().release(); }

}  // namespace

void TDoc1::SetPartBasePoint(TBasePoint* basePoint, TPart& part) {
  for (TLine* l = part.outlineLines; l != nullptr; l = l->next) l->basePoint = basePoint;
  for (TLine* l = part.innerLines; l != nullptr; l = l->next) l->basePoint = basePoint;
  for (TDZ* m = part.stitchMarks; m != nullptr; m = m->next) m->basePoint = basePoint;
  for (TMotif* m = part.motifs; m != nullptr; m = m->next) m->basePoint = basePoint;
}

int TDoc1::SetPartAxisAngle(TPart& part, float angle) {
  TBasePoint* main = part.basePoints;
  if (main == nullptr) return 0;
  for (TBasePoint* b = main->next; b != nullptr; b = b->next) {
    if ((b->mode & kBaseAxisAligned) == 0 || b->angle == angle) continue;
    b->angle = angle;
    BuildGlyph(*b);
  }
  if (angle == main->angle) return 0;
  if (!part.outline.empty()) {
    TRotatedBox box;
    box.angle = angle;
    RotatedBoundingBox(box, part.outline);
    main->x = box.corners[0].x;
    main->y = box.corners[0].y;
  }
  main->angle = angle;
  BuildGlyph(*main);
  return 1;
}

int TDoc1::SetAllAxisAngles(float angle) {
  int changed = 0;
  for (TPart* p = &pattern.first; p != nullptr; p = p->next)
    if ((p->flags & kFlagHidden) == 0 && SetPartAxisAngle(*p, angle) != 0) changed = 1;
  return changed;
}

TPart* TDoc1::PartFromPiece(int number) {
  TPiece* piece = FindPiece(pattern, number);
  if (piece == nullptr || piece->outline.empty()) return nullptr;
  const TDat& dat = Dat();
  const auto width = static_cast<uint32_t>(dat.defaultLineWidth);
  const auto curveType = static_cast<uint32_t>(dat.traceCurveType);

  TPart* part = NewPart(0, pattern.first.next);
  part->colour = piece->colour;
  part->perSize = piece->perSize;
  part->flags = (part->flags & ~kPartShrink) | (piece->flags & kPartShrink);
  SetLayer(*part, static_cast<int>(piece->flags & kPartLayerMask));
  part->flags = (part->flags & ~kPartOutlineToolMask) | (piece->flags & kPartOutlineToolMask);

  // Each line is shown with its seam line, as the piece showed its segment's; the part
  // holds it first, so that it goes with the part should memory run out.
  for (const TPieceSeg* s = piece->outlineSegs; s != nullptr; s = s->next) {
    TLine* line = ToLine(width, curveType, *s);
    AppendLine(part->outlineLines, line);
    RebuildOffset(*line);
  }
  for (const TPieceSeg* s = piece->innerSegs; s != nullptr; s = s->next) {
    TLine* line = ToLine(width, curveType, *s);
    AppendLine(part->innerLines, line);
    RebuildOffset(*line);
  }

  for (const TPieceElem* e = piece->elems; e != nullptr; e = e->next) {
    const TDZ* source = e->element.StitchMark();
    if (source == nullptr) continue;
    TDZ* mark = NewStitchMarkAt(part->stitchMarks, TPointF{source->x, source->y}, source->basePoint,
                                false, source->diameter);
    mark->flags = source->flags;
    EllipsePolygon(mark->points, source->diameter, source->diameter);
    MovePoints(mark->points, source->x, source->y);
  }

  // Slots follow their segment to the line made from it; a slot on anything else of the
  // piece would point into the piece, so it is not taken. The part holds the copies from
  // the start, so that they go with it should memory run out.
  part->slots = CopyListBare(piece->slots);
  for (TSlot** at = &part->slots; *at != nullptr;) {
    TSlot* slot = *at;
    TLine* line = nullptr;
    const TPieceSeg* seg = slot->source.PieceSeg();
    if (seg != nullptr) {
      int i = SegIndex(piece->innerSegs, seg);
      if (i >= 0) line = LineAt(part->innerLines, i);
      else if ((i = SegIndex(piece->outlineSegs, seg)) >= 0) line = LineAt(part->outlineLines, i);
    }
    if (line == nullptr) {
      *at = slot->next;
      slot->next = nullptr;
      FreeSlotList(slot);
      continue;
    }
    PutSlotOnLine(*slot, *seg, *line);
    slot->source = TElemRef{line, kKindLine};
    Rebuild(*slot);
    at = &slot->next;
  }

  // The piece's chamfers join the lines made from their segments, so the part is cut as the
  // piece is; a reversed segment's line runs the other way.
  std::vector<TStretchHolder> holders;
  for (auto [seg, line] :
       {std::pair{piece->outlineSegs, part->outlineLines}, std::pair{piece->innerSegs, part->innerLines}})
    for (; seg != nullptr && line != nullptr; seg = seg->next, line = line->next)
      holders.push_back({TElemRef(line, kKindLine), seg, 0, 1, (seg->flags & kSegReversed) != 0});
  for (TChamfer* c : CopyChamfersOnto(piece->chamfers, holders, part->chamfers)) Rebuild(*c);

  CompletePart(*part);
  PushUndo();
  return part;
}

ContourNode* TDoc1::SelectedPartOutlines() {
  const float tolerance = Smoother().pointTolerance;
  const int layer = Dat().currentLayer;
  TListBuilder<ContourNode> nodes;  // freed should memory run out part way
  bool changed = false;
  for (TPart* part = &pattern.first; part != nullptr; part = part->next) {
    if ((part->flags & kFlagHidden) != 0 || (part->flags & kFlagSelected) == 0 || part->Layer() != layer)
      continue;
    for (TLine* line = part->outlineLines; line != nullptr; line = line->next) {
      TLine* next = line->next != nullptr ? line->next : part->outlineLines;
      if (!line->points.empty() && !next->points.empty() && !line->vertices.empty() &&
          !next->vertices.empty()) {
        const TPointF end = line->points.back();
        const TPointF start = next->points.front();
        // Ends that nearly meet are joined; a real gap is left as it is.
        if (PtDiffer(end, start) && Distance(end, start) <= tolerance) {
          line->vertices.back() = next->vertices.front();
          LineChanged(*part, *line, pattern.pieces);
          if (!line->points.empty()) line->points.back() = start;
          changed = true;
        }
      }
      ContourNode* node = nodes.Add(NewContourNode());
      node->reversed = 0;
      node->points = line->points;
      node->source = TElemRef{line, kKindLine};
    }
  }
  // The joins are part of the caller's edit: its commit makes the one undo step.
  if (changed) pattern.modified = 1;
  return nodes.Take();
}

TPolyline* TDoc1::PickedLineChain(int slot) {
  if (picks == nullptr || slot < 0 || slot >= kPickSlotCount) return nullptr;
  const TLine* picked = PickedLine(picks[slot]);
  if (picked == nullptr) return nullptr;
  TPolyline* chain = NewPolyline(picked->points);
  const int slots = std::clamp(step, 0, kPickSlotCount);
  // Every cut ends the current polyline at a crossing it then ignores, so the walk ends;
  // the bound only guards against a cutter that keeps meeting the same point.
  int budget = 100000;
  TPolyline* current = chain;
  while (current != nullptr && budget-- > 0) {
    bool cut = false;
    for (int s = 0; s < slots && !cut; ++s) {
      if (s == slot) continue;
      const TLine* cutter = PickedLine(picks[s]);
      if (cutter == nullptr || (cutter->flags & kFlagHidden) != 0) continue;
      cut = SplitPolylineAtCrossing(current, cutter->points) != 0;
    }
    if (!cut) current = current->next;
  }
  return chain;
}
