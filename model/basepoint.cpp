/*
 * Grades points between sizes by scaling them about a tree of anchors, each holding one factor
 * pair per size. ComputeBaseFactors fills those pairs from the series, the outline and the
 * reference lines; ComputeDisplacements and GradePoint then only read them, so they give useful
 * results only after it has run. Both walk from a point towards the root through CollectChain,
 * which bounds the walk even when parents form a loop. Turned frames go through one shared
 * rotation that SetAngle loads, so every rotate call depends on the latest SetAngle. The rest
 * maintains the list, its parent links, the sharing codes and the drawn glyph.
 */
#include "model/basepoint.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "geometry/arcs.h"
#include "geometry/chain.h"
#include "geometry/font.h"
#include "geometry/list.h"
#include "geometry/measures.h"
#include "geometry/polygon.h"
#include "geometry/transform.h"
#include "model/line.h"
#include "model/outline.h"
#include "model/series.h"
#include "model/stitchmark.h"

namespace {

// Loads the shared rotation that the following RotateVector, RotatePoint or RotatePoints call
// applies; v is only a dummy to satisfy the call. Nothing that sets another rotation may come
// between the two.
void SetAngle(float angle) {
  TPointF v{};
  SetRotation(v, angle);
}

// The links from point up to its root, in order; stops before a link that would repeat and
// after kMaxBaseDepth links.
struct TBaseChain {
  // One slot more than the link limit, because the starting point is stored as well: 64 links join
  // 65 points.
  std::array<const TBasePoint*, kMaxBaseDepth + 1> links;  // only [0, count) is set
  int count = 0;
};

// The starting point is always stored, so count is at least 1 and links[count - 1] is valid for
// every caller. The test count <= kMaxBaseDepth lets the last slot be filled but not passed.
void CollectChain(const TBasePoint& point, TBaseChain& chain) {
  chain.count = 0;
  for (const TBasePoint* l = &point; l != nullptr && chain.count <= kMaxBaseDepth; l = l->parent) {
    for (int k = 0; k < chain.count; ++k)
      if (chain.links[k] == l) return;
    chain.links[chain.count++] = l;
  }
}

// A size outside the array counts as unscaled, so a point whose factors were never built leaves
// offsets as they are.
TPointF FactorAt(const TBasePoint& b, int size) {
  if (size < 0 || static_cast<std::size_t>(size) >= b.factors.size()) return {1.0f, 1.0f};
  return b.factors[size];
}

// The flag wins over the angle: a flagged point scales along x and y even when it stores a
// non-zero angle.
bool AxisAligned(const TBasePoint& b) { return (b.mode & kBaseAxisAligned) != 0 || b.angle == 0; }

// Offset d scaled by factors in the frame turned by angle (0: axis-aligned).
TPointF ScaleOffset(TPointF d, TPointF factors, float angle) {
  // The offset is turned into the frame, scaled along its axes and turned back. With a quarter
  // turn and factors (2, 1), the offset (10, 0) lies on the frame's y axis and comes back
  // unchanged; without the turn it would become (20, 0).
  if (angle != 0) {
    SetAngle(-angle);
    RotateVector(d);
  }
  d.x *= factors.x;
  d.y *= factors.y;
  if (angle != 0) {
    SetAngle(angle);
    RotateVector(d);
  }
  return d;
}

// 1 + steps * step / reference, 1.0 for a reference of 0 or a result that is not finite.
float LinearFactor(float steps, float step, float reference) {
  // For example, 2 steps of 3 against a reference of 60 give 1 + 6 / 60 = 1.1; sizes below the
  // base have negative steps and give less than 1.
  if (reference == 0) return 1.0f;
  return FiniteOr(1.0f + steps * step / reference, 1.0f);
}

float Chord(const TLine* line) {
  // -1 means there is no line to measure. It must stay distinct from 0, which is a real result
  // when the first and last vertices coincide.
  if (line == nullptr || line->vertices.empty()) return -1.0f;
  const TVertex& a = line->vertices.front();
  const TVertex& b = line->vertices.back();
  return Distance(TPointF{a.x, a.y}, TPointF{b.x, b.y});
}

}  // namespace

// ---------------------------------------------------------------------------------------
// List

TBasePoint* NewBasePoint(TBasePoint*& list) {
  TBasePoint* b = new TBasePoint;
  if (list == nullptr) {
    list = b;
    return b;
  }
  b->parent = list;
  // Counted before the append, so the new point does not count itself: the third point gets index
  // 2.
  b->index = static_cast<int32_t>(ListLength(list));
  b->mode = kBaseAxisAligned;
  AppendToList(list, b);
  return b;
}

void FreeBasePointList(TBasePoint*& list) { FreeList(list); }

void RemoveBasePoint(TBasePoint*& list, TBasePoint* point) {
  if (point == nullptr) return;
  if (UnlinkFromList(list, point)) delete point;
}

TBasePoint* Clone(const TBasePoint& point, int count) {
  TBasePoint* c = new TBasePoint;
  c->mode = point.mode;
  c->x = point.x;
  c->y = point.y;
  c->angle = point.angle;
  c->lengthRef = point.lengthRef;
  c->widthRef = point.widthRef;
  c->lengthStep = point.lengthStep;
  c->widthStep = point.widthStep;
  if (count > 0) {
    const std::size_t n = static_cast<std::size_t>(count);
    // Copy what exists; a shorter array is padded rather than read past its end.
    if (!point.targets.empty()) {
      // Filled only when the source has targets. An empty array tells BuildSizeScales to use the
      // series increments, so padding it with zeros would change the grading.
      c->targets.assign(n, TPointF{});
      std::copy_n(point.targets.begin(), std::min(n, point.targets.size()), c->targets.begin());
    }
    if (!point.sharing.empty()) {
      c->sharing.assign(n, 0);
      std::copy_n(point.sharing.begin(), std::min(n, point.sharing.size()), c->sharing.begin());
    }
  }
  return c;
}

// ---------------------------------------------------------------------------------------
// Parents

int BaseDepth(const TBasePoint& point) {
  TBaseChain chain;
  CollectChain(point, chain);
  // The chain includes the point itself, so the links are one fewer; a root gives 0.
  return chain.count - 1;
}

bool WouldCycle(const TBasePoint& point, const TBasePoint* parent) {
  // The walk needs its own bound because a loop further up need not contain point. A parent chain
  // of 64 points still passes; with point added that makes 65, just what a TBaseChain holds. A
  // null parent is accepted and makes point a root.
  int steps = 0;
  for (const TBasePoint* l = parent; l != nullptr; l = l->parent) {
    if (l == &point) return true;
    // A chain that is already looped or too long is refused too.
    if (++steps > kMaxBaseDepth) return true;
  }
  return false;
}

bool SetBaseParent(TBasePoint& point, TBasePoint* parent) {
  if (WouldCycle(point, parent)) return false;
  point.parent = parent;
  return true;
}

int BreakBaseCycles(TBasePoint* list) {
  if (list == nullptr) return 0;
  int changed = 0;
  // The root's own link goes first, so that every chain reaching the root ends there and linking a
  // point to it cannot close a new loop.
  if (list->parent != nullptr) {
    list->parent = nullptr;
    ++changed;
  }
  // First the points that lie on a loop (their walk comes back to themselves): cutting their
  // link to the root ends the loop for every point on it. Then any chain that still does not
  // end at a point without parent (a loop outside the list, or one too long).
  for (int pass = 0; pass < 2; ++pass) {
    for (TBasePoint* b = list->next; b != nullptr; b = b->next) {
      TBaseChain chain;
      CollectChain(*b, chain);
      const TBasePoint* last = chain.links[chain.count - 1];
      // CollectChain stops before a repeat, so for a point on a loop the last link's parent is
      // that point. If A and B are each other's parent, A is moved to the root, and B, now ending
      // there through A, keeps its link: one change. Points merely hanging from a loop fail the
      // first test and are left alone. In the second pass a remaining parent on the last link
      // means the walk was cut short.
      const bool looped = pass == 0 ? last->parent == b : last->parent != nullptr;
      if (looped) {
        b->parent = list;
        ++changed;
      }
    }
  }
  return changed;
}

// ---------------------------------------------------------------------------------------
// Sharing and glyph

bool IsFixed(const TBasePoint& point, int count) {
  if (point.sharing.empty() || count <= 0) return false;
  const std::size_t n = std::min(static_cast<std::size_t>(count), point.sharing.size());
  // The low seven bits of a code are the group and the top bit marks a master, so it is masked off
  // before comparing. A single code counts as fixed.
  const uint8_t group = point.sharing[0] & 0x7F;
  for (std::size_t i = 1; i < n; ++i)
    if ((point.sharing[i] & 0x7F) != group) return false;
  return true;
}

void Fix(const TSizeSeries& series, TBasePoint& point) {
  if (series.count <= 0) return;
  point.sharing.assign(static_cast<std::size_t>(series.count), 1);
  const int base = BaseIndex(series);
  // Marking the base as master makes ApplySharingGroups give every size the base's factors. With a
  // base index outside the series no master is set and the first size leads instead.
  if (base >= 0 && base < series.count) point.sharing[base] |= 0x80;
}

void BuildGlyph(TBasePoint& point) {
  // The old chains are released first, since the pieces below are appended to whatever the chain
  // holds.
  FreeChain(point.glyph);
  FreeChain(point.indexText);
  // The size shrinks with depth: 600 for a root, 400 for its children, about 267 one level
  // further.
  const float scale = static_cast<float>(std::pow(2.0 / 3.0, BaseDepth(point)));
  const float size = 600.0f * scale;
  const float half = size / 2;
  const TPointF origin{point.x, point.y};

  // All pieces are built around (0, 0) and moved to the origin together at the end, so the arrow
  // can be turned about (0, 0) before the move.
  AppendToChain(point.glyph, NewPolyline({{-half, 0}, {half, 0}}));
  AppendToChain(point.glyph, NewPolyline({{0, -half}, {0, half}}));
  std::vector<TPointF> circle;
  EllipsePolygon(circle, size, size);
  AppendToChain(point.glyph, NewPolyline(std::move(circle)));
  if ((point.mode & kBaseAxisAligned) == 0) {
    // Each piece joins the glyph as soon as it is made, so none is lost should the next
    // one not be.
    TPolyline* shaft = NewPolyline({{0, 0}, {1500, 0}});
    AppendToChain(point.glyph, shaft);
    TPolyline* head = NewPolyline({{1000, -100}, {1500, 0}, {1000, 100}});
    AppendToChain(point.glyph, head);
    if (point.angle != 0) {
      SetAngle(point.angle);
      RotatePoints({0, 0}, shaft->points);
      RotatePoints({0, 0}, head->points);
    }
  }
  MoveChain(point.glyph, origin);

  // A root gets no index text; indexText stays empty after the release above.
  if (point.index < 1) {
    point.mode &= ~kBaseAxisAligned;
    return;
  }
  char text[16];
  const int n = std::snprintf(text, sizeof text, "%d", static_cast<int>(point.index));
  // The font is shared, so its width and height are saved here and restored after the text is
  // made; otherwise later text would take the glyph's size. The digits share half the glyph size:
  // at size 600, index 12 gets a width of 150 per character.
  TFont& font = StrokeFont();
  const float oldWidth = font.width;
  const float oldHeight = font.height;
  font.width = half / static_cast<float>(n > 0 ? n : 1);
  font.height = half;
  point.indexText = font.TextAt(std::string_view(text, n > 0 ? n : 0), 0,
                                {point.x - size / 6, point.y - size / 3});
  font.width = oldWidth;
  font.height = oldHeight;
}

void MirrorAboutLine(TPointF a, TPointF b, TBasePoint& point) {
  // Coinciding points give no direction, so the mirror line is then the horizontal through a.
  const float angle = PtDiffer(a, b) ? SegmentAngle(a, b) : 0.0f;
  TPointF p{point.x, point.y};
  if (angle != 0) {
    SetAngle(-angle);
    RotatePoint(a, p);
  }
  // After the turn the mirror line is horizontal at a.y, so only y changes: with a.y = 10, a y of
  // 4 becomes 16.
  p.y = 2 * a.y - p.y;
  if (angle != 0) {
    SetAngle(angle);
    RotatePoint(a, p);
  }
  point.x = p.x;
  point.y = p.y;
}

// ---------------------------------------------------------------------------------------
// Factors and displacements

void BuildSizeScales(const TSizeSeries& series, TBasePoint& point, TPointF reference) {
  if (series.count <= 0) return;
  const std::size_t n = static_cast<std::size_t>(series.count);
  // An array of the right length is kept, as the loop below overwrites every entry.
  if (point.factors.size() != n) point.factors.assign(n, TPointF{1.0f, 1.0f});
  const std::span<const TPointF> source =
      !point.targets.empty() ? std::span<const TPointF>(point.targets) : std::span<const TPointF>(series.increments);
  const int base = BaseIndex(series);
  for (int i = 0; i < series.count; ++i) {
    const TPointF s = SumIncrementPairs(source, base, i);
    TPointF& f = point.factors[i];
    // A summed increment of 5 against a reference of 50 gives 1.1. The zero test avoids the
    // division, and FiniteOr catches other results that are not finite.
    f.x = reference.x == 0 ? 1.0f : FiniteOr(s.x / reference.x + 1.0f, 1.0f);
    f.y = reference.y == 0 ? 1.0f : FiniteOr(s.y / reference.y + 1.0f, 1.0f);
  }
}

void ApplySharingGroups(TBasePoint& point, int count) {
  if (point.sharing.empty() || count <= 0) return;
  // The smallest of the three lengths keeps every index below valid in both sharing and factors.
  const int n = static_cast<int>(std::min({static_cast<std::size_t>(count), point.sharing.size(),
                                           point.factors.size()}));
  std::vector<uint8_t> pending(static_cast<std::size_t>(n), 1);
  for (int first = 0; first < n; ++first) {
    if (!pending[first]) continue;
    // With codes {1, 0x81, 2, 1}, sizes 0, 1 and 3 form group 1 and take the factors of size 1,
    // its master; size 2 is alone in its group and keeps its own. Clearing pending stops sizes 1
    // and 3 from starting the group again.
    const uint8_t group = point.sharing[first] & 0x7F;
    // The group's first master; without one its first size leads, so that the sizes still
    // share one shape instead of collapsing onto the base point.
    int master = first;
    for (int i = first; i < n; ++i)
      if ((point.sharing[i] & 0x7F) == group && (point.sharing[i] & 0x80) != 0) {
        master = i;
        break;
      }
    const TPointF f = point.factors[master];
    for (int i = first; i < n; ++i)
      if ((point.sharing[i] & 0x7F) == group) {
        point.factors[i] = f;
        pending[i] = 0;
      }
  }
}

void ComputeDisplacements(TBasePoint& point, int count) {
  if (count <= 0) return;
  const std::size_t n = static_cast<std::size_t>(count);
  if (point.displacements.size() != n) point.displacements.assign(n, TPointF{});
  TBaseChain chain;
  CollectChain(point, chain);
  for (int i = 0; i < count; ++i) {
    TPointF d{};
    // Each link adds how far its parent's scaling moves it, measured in the parent's frame. With
    // the root at x 0 and factor 1.1, a child at 100 and factor 1.2, and a point at 150, the sum
    // is 50 * 0.2 + 100 * 0.1 = 20. A root has no link, so it stays at (0, 0).
    for (int k = 0; k + 1 < chain.count; ++k) {
      const TBasePoint& r = *chain.links[k];
      const TBasePoint& q = *chain.links[k + 1];
      const TPointF offset{r.x - q.x, r.y - q.y};
      const TPointF scaled = ScaleOffset(offset, FactorAt(q, i), AxisAligned(q) ? 0.0f : q.angle);
      d.x += scaled.x - offset.x;
      d.y += scaled.y - offset.y;
    }
    point.displacements[i] = d;
  }
}

void ComputeBaseFactors(const TSizeSeries& series, TPart& part) {
  const TBasePoint* root = part.basePoints;
  if (root == nullptr) return;
  const bool hasOutline = !part.outline.empty();
  TRotatedBox extent;
  if (hasOutline) {
    // The extent is measured along the root's axes and serves all base points, whatever their own
    // angles.
    extent.angle = root->angle;
    RotatedBoundingBox(extent, part.outline);
  }
  const float lengthChord = Chord(FindLengthLine(part));
  const float widthChord = Chord(FindWidthLine(part));
  const int base = BaseIndex(series);
  // Steps are counted from this size: with a series step of 4, a base of 38 and a size of 36, the
  // distance is -0.5. Without a positive step the difference of the indices is used.
  const int baseSize = SizeAt(series, base);

  for (TBasePoint* b = part.basePoints; b != nullptr; b = b->next) {
    float refLength = series.baseLength + static_cast<float>(series.lengthAdj);
    float refWidth = series.baseGirth + static_cast<float>(series.widthAdj);
    // A source whose outline or line is missing falls back to the series measure set above, as do
    // source codes not listed here. Measured lengths are divided by 100, while the point's
    // explicit reference is taken as it is.
    switch (LengthSource(*b)) {
      case 1: if (hasOutline) refLength = extent.width / 100; break;
      case 2: if (lengthChord >= 0) refLength = lengthChord / 100; break;
      case 3: refLength = b->lengthRef; break;
      default: break;
    }
    switch (WidthSource(*b)) {
      case 1: if (hasOutline) refWidth = extent.height / 100; break;
      case 2: if (widthChord >= 0) refWidth = widthChord / 100; break;
      case 3: refWidth = b->widthRef; break;
      default: break;
    }
    // Must come before the rules: it sizes the factor array and supplies the values that rules
    // other than 1 and 2 leave in place.
    BuildSizeScales(series, *b, {refLength, refWidth});

    const int n = static_cast<int>(b->factors.size());
    for (int i = 0; i < n; ++i) {
      // Size steps from the base by the sizes themselves: an off-grid base lies half a
      // step (or some fraction) from its neighbours, not a whole index.
      const float steps = series.step > 0
                              ? static_cast<float>(SizeAt(series, i) - baseSize) / static_cast<float>(series.step)
                              : static_cast<float>(i - base);
      TPointF& f = b->factors[i];
      // Rule 1 holds this direction at its base measure for all sizes; rule 2 replaces the summed
      // increments with an even step per size. Length and width are decided independently.
      if (LengthRule(*b) == 1) f.x = 1.0f;
      else if (LengthRule(*b) == 2) f.x = LinearFactor(steps, b->lengthStep, refLength);
      if (WidthRule(*b) == 1) f.y = 1.0f;
      else if (WidthRule(*b) == 2) f.y = LinearFactor(steps, b->widthStep, refWidth);
    }
    // Last, so that the sizes of a group share the factors after the rules have been applied.
    ApplySharingGroups(*b, series.count);
  }
}

// ---------------------------------------------------------------------------------------
// Grading points

void ScalePointAbout(TPointF factors, TPointF origin, TPointF& p, float angle) {
  if (angle != 0) {
    SetAngle(-angle);
    RotatePoint(origin, p);
  }
  p.x = origin.x + (p.x - origin.x) * factors.x;
  p.y = origin.y + (p.y - origin.y) * factors.y;
  if (angle != 0) {
    SetAngle(angle);
    RotatePoint(origin, p);
  }
}

void GradePoint(const TBasePoint& point, int size, TPointF& p) { GradePointTurned(point, size, p, {}, 0); }

void GradePointTurned(const TBasePoint& point, int size, TPointF& p, TPointF centre, float angle) {
  TBaseChain chain;
  CollectChain(point, chain);
  // A link as the part turned by -angle about centre has it (RotateAll: origin turned, axis
  // angle plus the turn).
  const double c = std::cos(-static_cast<double>(angle)), s = std::sin(-static_cast<double>(angle));
  // Turns the origin with its own sine and cosine in double, leaving the shared rotation alone and
  // rounding to float only once.
  const auto origin = [&](const TBasePoint& b) {
    if (angle == 0) return TPointF{b.x, b.y};
    const double dx = static_cast<double>(b.x) - centre.x, dy = static_cast<double>(b.y) - centre.y;
    return TPointF{static_cast<float>(centre.x + dx * c - dy * s), static_cast<float>(centre.y + dx * s + dy * c)};
  };
  TPointF sum{};
  TPointF at = p;
  // Each link below the root adds its scaled offset to sum, and the walk goes on from that link's
  // origin. With the root at x 0 and factor 1.1 and a child at 100 with factor 1.2, x = 150 gives
  // 50 * 1.2 = 60 here and 100 * 1.1 = 110 at the root, so 170.
  for (int k = 0; k + 1 < chain.count; ++k) {
    const TBasePoint& l = *chain.links[k];
    const TPointF o = origin(l);
    // A flagged link counts as aligned with the turned frame, whatever its angle. An unflagged one
    // whose axis equals the turn ends at 0 and needs no rotation either.
    const float axis = l.angle + -angle;
    const bool aligned = (l.mode & kBaseAxisAligned) != 0 || axis == 0;
    const TPointF scaled = ScaleOffset({at.x - o.x, at.y - o.y}, FactorAt(l, size), aligned ? 0.0f : axis);
    sum.x += scaled.x;
    sum.y += scaled.y;
    at = o;
  }
  // The root's factors act along x and y of the frame p is given in; its axis angle is not
  // consulted here, unlike that of the links above.
  const TBasePoint& r = *chain.links[chain.count - 1];
  const TPointF o = origin(r);
  const TPointF f = FactorAt(r, size);
  p.x = o.x + (at.x - o.x) * f.x + sum.x;
  p.y = o.y + (at.y - o.y) * f.y + sum.y;
}

void ScaleAboutBase(TPointF factors, TPart& part) {
  TBasePoint* root = part.basePoints;
  if (root == nullptr) return;
  const TPointF origin{root->x, root->y};
  const float angle = root->angle;
  // Takes the coordinates by reference because the records below keep x and y as separate fields.
  auto scale = [&](float& x, float& y) {
    TPointF p{x, y};
    ScalePointAbout(factors, origin, p, angle);
    x = p.x;
    y = p.y;
  };
  for (TLine* l = part.outlineLines; l != nullptr; l = l->next) ScaleAboutBase(origin, *l, angle, factors);
  for (TLine* l = part.innerLines; l != nullptr; l = l->next) ScaleAboutBase(origin, *l, angle, factors);
  for (TDZ* m = part.stitchMarks; m != nullptr; m = m->next) scale(m->x, m->y);
  for (TSizeLabel* s = part.sizeLabels; s != nullptr; s = s->next) scale(s->x, s->y);
  for (TNotch* n = part.notches; n != nullptr; n = n->next) scale(n->x, n->y);
  for (TText* t = part.texts; t != nullptr; t = t->next) scale(t->x, t->y);
  for (TMotif* m = part.motifs; m != nullptr; m = m->next) ScaleAbout(*m, origin, angle, factors);
  // Starts after the root, whose origin is the fixed point of the scaling. Only origins move here;
  // axis angles and factors stay as they were.
  for (TBasePoint* b = root->next; b != nullptr; b = b->next) scale(b->x, b->y);
}
