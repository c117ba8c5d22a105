/*
 * Turns, mirrors and shifts the records of linked element lists in place, and hands records from
 * one part's list to another's. The list operations walk the next pointers from the head they are
 * given, so a null list changes no record. Free-angle turns read the shared CurrentRotation(),
 * which is either set here from an angle or left as the caller set it, so two such turns must not
 * overlap on different threads. Quarter turns and mirrors take no angle. The last section relinks
 * nodes instead of copying them, so pointers to a moved record stay valid.
 */
#include "model/kindxform.h"

#include <cmath>
#include <span>
#include <vector>

#include "geometry/polygon.h"
#include "geometry/transform.h"

namespace {

// Pi and 2 pi as the float constants texts and base points use.
constexpr float kPiF = 3.1415927f;
constexpr float kTwoPiF = 6.2831855f;
constexpr float kHalfPiF = 1.5707964f;

// Takes the bare word, not a record, because base points keep this bit in mode while the other
// kinds keep it in flags.
bool Selected(uint32_t flags) { return (flags & kFlagSelected) != 0; }

// Records hold loose x and y members, so the point is built, turned and written back.
void RotateXY(TPointF centre, float& x, float& y) {
  TPointF p{x, y};
  RotatePoint(centre, p);
  x = p.x;
  y = p.y;
}

// With centre (10, 20), the point (13, 25) goes to (13, 15) for flag 1 and to (7, 25) for any
// other flag.
void MirrorXY(TPointF centre, float& x, float& y, int flag) {
  if (flag == 1) y = 2 * centre.y - y;
  else x = 2 * centre.x - x;
}

void Rotate90XY(TPointF centre, float& x, float& y) {
  TPointF p{x, y};
  RotatePoints90(centre, std::span<TPointF>(&p, 1));
  x = p.x;
  y = p.y;
}

// pi - a about a horizontal line, 2 pi - a about a vertical one.
float MirrorAngle(float a, int flag) { return flag == 1 ? kPiF - a : kTwoPiF - a; }

// Turns by whatever CurrentRotation() holds at the call; the callers set it once and then turn
// anchor and chain with the same values.
void RotateChainNow(TPointF centre, TPolyline* chain) {
  for (TPolyline* n = chain; n != nullptr; n = n->next) RotatePoints(centre, n->points);
}

void Rotate90Chain(TPointF centre, TPolyline* chain) {
  for (TPolyline* n = chain; n != nullptr; n = n->next) RotatePoints90(centre, n->points);
}

void MirrorChain(TPolyline* chain, TPointF centre, int flag) {
  if (flag == 1) MirrorChainY(chain, centre);
  else MirrorChainX(centre, chain);
}

}  // namespace

float CosF(float angle) { return static_cast<float>(std::cos(static_cast<double>(angle))); }
float SinF(float angle) { return static_cast<float>(std::sin(static_cast<double>(angle))); }

// The rotation stays in force after the call, so a later turn that takes no angle uses it too.
void SetCurrentRotation(float angle) {
  TRotation& r = CurrentRotation();
  r.cos = CosF(angle);
  r.sin = SinF(angle);
}

// One subtraction is enough for angles below 2 pi: 5.5 becomes 7.0708, then about 0.7876. A
// negative angle is not lifted into the range.
float AddQuarterTurn(float angle) {
  float a = angle + kHalfPiF;
  if (a >= kTwoPiF) a -= kTwoPiF;
  return a;
}

// ---------------------------------------------------------------------------------------
// Whole lists

void MoveAll(TLine* lines, TPointF v) {
  for (TLine* l = lines; l != nullptr; l = l->next) MoveVertices(l->vertices, v.x, v.y);
}

void MirrorAll(TLine* lines, TPointF centre, int flag) {
  for (TLine* l = lines; l != nullptr; l = l->next) {
    // A reflection swaps left and right of the running direction, so the signed width must change
    // sign for the seam line to stay on the same side of the shape. Points and offset are still
    // the old ones until the line is regenerated and its offset rebuilt.
    l->offsetDist = -l->offsetDist;
    MirrorVertices(centre, l->vertices, flag);
  }
}

void RotateAll(TDZ* marks, TPointF centre) {
  for (TDZ* m = marks; m != nullptr; m = m->next) RotateXY(centre, m->x, m->y);
}

void MirrorAll(TDZ* marks, int flag, TPointF centre) {
  for (TDZ* m = marks; m != nullptr; m = m->next) MirrorXY(centre, m->x, m->y, flag);
}

void RotateAll(TPointF centre, TSizeLabel* labels, float angle) {
  SetCurrentRotation(angle);
  for (TSizeLabel* l = labels; l != nullptr; l = l->next) {
    // The sum is not wrapped, so repeated turns can leave 0 .. 2 pi; AddQuarterTurn does wrap.
    l->angle += angle;
    RotateXY(centre, l->x, l->y);
  }
}

void RotateAll(TPointF centre, TNotch* notches, float angle) {
  SetCurrentRotation(angle);
  for (TNotch* n = notches; n != nullptr; n = n->next) RotateXY(centre, n->x, n->y);
}

void MoveAll(TMotif* motifs, TPointF v) {
  for (TMotif* m = motifs; m != nullptr; m = m->next) {
    m->x += v.x;
    m->y += v.y;
    // The shape is stored in the same coordinates as the anchor, not relative to it, so both need
    // the same shift or they drift apart.
    for (TPolyline* n = m->chain; n != nullptr; n = n->next) MovePoints(n->points, v.x, v.y);
  }
}

void RotateAll(TPointF centre, TMotif* motifs) {
  for (TMotif* m = motifs; m != nullptr; m = m->next) {
    RotateXY(centre, m->x, m->y);
    RotateChainNow(centre, m->chain);
  }
}

void MirrorAll(TMotif* motifs, TPointF centre, int flag) {
  for (TMotif* m = motifs; m != nullptr; m = m->next) {
    MirrorXY(centre, m->x, m->y, flag);
    MirrorChain(m->chain, centre, flag);
  }
}

void Rotate90All(TPointF centre, TMotif* motifs) {
  for (TMotif* m = motifs; m != nullptr; m = m->next) {
    Rotate90XY(centre, m->x, m->y);
    Rotate90Chain(centre, m->chain);
  }
}

// The angle only sets the rotation for the anchors; each text's own angle keeps its value.
void RotateAll(TPointF centre, TText* texts, float angle) {
  SetCurrentRotation(angle);
  for (TText* t = texts; t != nullptr; t = t->next) RotateXY(centre, t->x, t->y);
}

void MirrorAll(TText* texts, int flag, TPointF centre) {
  for (TText* t = texts; t != nullptr; t = t->next) {
    MirrorXY(centre, t->x, t->y, flag);
    // An angle of 0.5 becomes about 2.6416 for flag 1 and 5.7832 for flag 0. The result is not
    // wrapped: 0 with flag 0 gives 2 pi, not 0.
    t->angle = MirrorAngle(t->angle, flag);
  }
}

void Rotate90All(TText* texts, TPointF centre) {
  for (TText* t = texts; t != nullptr; t = t->next) {
    Rotate90XY(centre, t->x, t->y);
    t->angle = AddQuarterTurn(t->angle);
  }
}

void RotateAll(TPointF centre, TBasePoint* basePoints, float angle) {
  SetCurrentRotation(angle);
  for (TBasePoint* b = basePoints; b != nullptr; b = b->next) {
    RotateXY(centre, b->x, b->y);
    b->angle += angle;
  }
}

void MirrorAll(TBasePoint* basePoints, int flag, TPointF centre) {
  for (TBasePoint* b = basePoints; b != nullptr; b = b->next) {
    MirrorXY(centre, b->x, b->y, flag);
    b->angle = MirrorAngle(b->angle, flag);
  }
}

void Rotate90All(TBasePoint* basePoints, TPointF centre) {
  for (TBasePoint* b = basePoints; b != nullptr; b = b->next) {
    Rotate90XY(centre, b->x, b->y);
    b->angle = AddQuarterTurn(b->angle);
  }
}

void MoveAll(TRefGroup* groups, TPointF v) {
  for (TRefGroup* g = groups; g != nullptr; g = g->next)
    for (TPolyline* n = g->chain; n != nullptr; n = n->next) MovePoints(n->points, v.x, v.y);
}

// Turns this one group and does not follow its next pointer.
void Rotate(TPointF centre, TRefGroup& group) { RotateChainNow(centre, group.chain); }

// ---------------------------------------------------------------------------------------
// Selected records

void MoveSelected(TLine* lines, TPointF v) {
  for (TLine* l = lines; l != nullptr; l = l->next)
    if (Selected(l->flags)) MoveVertices(l->vertices, v.x, v.y);
}

void RotateSelected(TPointF centre, TLine* lines) {
  for (TLine* l = lines; l != nullptr; l = l->next)
    if (Selected(l->flags)) RotateVertices(centre, l->vertices);
}

void MoveSelected(TDZ* marks, TPointF v) {
  for (TDZ* m = marks; m != nullptr; m = m->next)
    if (Selected(m->flags)) {
      m->x += v.x;
      m->y += v.y;
    }
}

void RotateSelected(TDZ* marks, TPointF centre) {
  for (TDZ* m = marks; m != nullptr; m = m->next)
    if (Selected(m->flags)) RotateXY(centre, m->x, m->y);
}

void MoveSelected(TMotif* motifs, TPointF v) {
  for (TMotif* m = motifs; m != nullptr; m = m->next)
    if (Selected(m->flags)) {
      m->x += v.x;
      m->y += v.y;
      MoveChain(m->chain, v);
    }
}

void RotateSelected(TPointF centre, TMotif* motifs) {
  for (TMotif* m = motifs; m != nullptr; m = m->next)
    if (Selected(m->flags)) {
      RotateXY(centre, m->x, m->y);
      RotateChainNow(centre, m->chain);
    }
}

void RotateSelected(TText* texts, TPointF centre) {
  for (TText* t = texts; t != nullptr; t = t->next)
    if (Selected(t->flags)) RotateXY(centre, t->x, t->y);
}

void MoveSelected(TBasePoint* basePoints, TPointF v) {
  for (TBasePoint* b = basePoints; b != nullptr; b = b->next)
    if (Selected(b->mode)) {
      b->x += v.x;
      b->y += v.y;
    }
}

// Unlike RotateAll for base points, this does not set the rotation: angle must be the one
// CurrentRotation() was set from, or origin and axis turn by different amounts.
void RotateSelected(TBasePoint* basePoints, TPointF centre, float angle) {
  for (TBasePoint* b = basePoints; b != nullptr; b = b->next)
    if (Selected(b->mode)) {
      RotateXY(centre, b->x, b->y);
      b->angle += angle;
    }
}

// ---------------------------------------------------------------------------------------
// Moving records into another part

namespace {

// On the outline (within 0.01 of an edge) or inside it by the winding number.
bool InsideOrOn(std::span<const TPointF> polygon, TPointF p) {
  // The edge distances are needed only for a point with winding number 0, which may still lie on
  // the outline or just outside it.
  if (WindingNumber(polygon, p) != 0) return true;
  for (size_t i = 1; i < polygon.size(); ++i) {
    const double ax = polygon[i - 1].x, ay = polygon[i - 1].y;
    const double dx = polygon[i].x - ax, dy = polygon[i].y - ay;
    const double len2 = dx * dx + dy * dy;
    // Position of the nearest point along the edge, 0 at its start and 1 at its end. For the edge
    // (0, 0) to (10, 0) and the point (12, 0) it is 1.2, clamped to 1, so the distance is taken to
    // the end point. An edge of no length gives 0 and is tested as a single point.
    double t = len2 > 0 ? ((p.x - ax) * dx + (p.y - ay) * dy) / len2 : 0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    const double ex = ax + t * dx - p.x, ey = ay + t * dy - p.y;
    if (ex * ex + ey * ey <= double(kNearTol) * kNearTol) return true;
  }
  return false;
}

// Moves every record of from whose point lies inside polygon behind the tail of to.
template <class T, class PointOf>
void MoveInside(T*& from, T*& to, std::span<const TPointF> polygon, PointOf pointOf) {
  // Must come before front() and back(), which are undefined on an empty span; without an outline
  // no record moves.
  if (polygon.empty()) return;
  // The winding number needs the closing edge in the array.
  std::vector<TPointF> closed;
  // The span is pointed at closed, which is declared outside this block so that the points outlive
  // it.
  if (!(polygon.front() == polygon.back())) {
    closed.assign(polygon.begin(), polygon.end());
    closed.push_back(polygon.front());
    polygon = closed;
  }
  // Holds the address of the link to fill next, so an empty target list needs no special case: the
  // first record goes straight into to.
  T** tailLink = &to;
  while (*tailLink != nullptr) tailLink = &(*tailLink)->next;
  // Also an address of a link, so unlinking the head works like unlinking a later record. After a
  // removal link stays put, since it already holds the successor.
  T** link = &from;
  while (*link != nullptr) {
    T* r = *link;
    if (InsideOrOn(polygon, pointOf(*r))) {
      *link = r->next;
      // The successor has been saved in the source list by now; clearing it here ends the target
      // list at this record.
      r->next = nullptr;
      *tailLink = r;
      tailLink = &r->next;
    } else {
      link = &r->next;
    }
  }
}

template <class T>
TPointF PosOf(const T& r) { return {r.x, r.y}; }

}  // namespace

// Records go from part to other, tested against other's outline. The same holds for the four
// functions below.
void MoveStitchMarksInside(TPart& part, TPart& other) {
  // With one and the same list as source and target, records appended at the tail would be
  // relinked into the list still being walked.
  if (&part == &other) return;
  MoveInside(part.stitchMarks, other.stitchMarks, other.outline, PosOf<TDZ>);
}
void MoveSizeLabelsInside(TPart& part, TPart& other) {
  if (&part == &other) return;
  MoveInside(part.sizeLabels, other.sizeLabels, other.outline, PosOf<TSizeLabel>);
}
void MoveNotchesInside(TPart& part, TPart& other) {
  if (&part == &other) return;
  MoveInside(part.notches, other.notches, other.outline, PosOf<TNotch>);
}
void MoveMotifsInside(TPart& part, TPart& other) {
  if (&part == &other) return;
  MoveInside(part.motifs, other.motifs, other.outline, PosOf<TMotif>);
}
void MoveTextsInside(TPart& part, TPart& other) {
  if (&part == &other) return;
  MoveInside(part.texts, other.texts, other.outline, PosOf<TText>);
}
