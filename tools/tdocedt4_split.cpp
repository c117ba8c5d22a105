// Splitting a part in two along a cut line between two crossings with its outline.
#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "geometry/polygon.h"
#include "model/basepoint.h"
#include "model/kindxform.h"
#include "model/line.h"
#include "model/outline.h"
#include "model/part.h"
#include "model/propagate.h"
#include "model/split.h"
#include "tools/tdocedt4.h"

namespace {

const auto kGlyph = [](TBasePoint& b) { BuildGlyph(b); };

// Splits outline line `line` at p; returns the outline line that starts at p (the second
// half, or the next line round the ring when p is the line's end).
TLine* SplitOutlineAt(TLine* line, TPointF p, TLine* outline) {
  TLine* first = line;
  TLine* second = nullptr;
  SplitLineAtPoint(first, second, VertexInsertIndex(line->vertices, p), p);
  if (second != nullptr) return second;
  return line->next != nullptr ? line->next : outline;
}

// Whether a crossing comes after another along the same line's control points.
bool AfterAlongLine(const TLine& line, TPointF a, TPointF b) {
  const int ia = VertexInsertIndex(line.vertices, a);
  const int ib = VertexInsertIndex(line.vertices, b);
  if (ia != ib) return ia > ib;
  const auto k = static_cast<std::size_t>(std::clamp(ia, 0, static_cast<int>(line.vertices.size()) - 1));
  const TPointF v = line.vertices[k].Pt();
  return Distance(a, v) < Distance(b, v);
}

// The ring of lines from `from` up to the line before `to`, wrapping round.
std::vector<TLine*> RingStretch(const std::vector<TLine*>& ring, TLine* from, TLine* to) {
  std::vector<TLine*> out;
  const auto n = ring.size();
  const auto start = static_cast<std::size_t>(std::find(ring.begin(), ring.end(), from) - ring.begin());
  for (std::size_t k = 0; k < n; ++k) {
    TLine* l = ring[(start + k) % n];
    if (l == to) break;
    out.push_back(l);
  }
  return out;
}

TLine* LinkLines(const std::vector<TLine*>& lines, TLine* last) {
  TLine* head = nullptr;
  TLine** tail = &head;
  for (TLine* l : lines) {
    *tail = l;
    tail = &l->next;
  }
  *tail = last;
  last->next = nullptr;
  return head;
}

bool InsideOutline(const TPart& part, TPointF p) { return WindingNumber(part.outline, p) != 0; }

}  // namespace

TPart* TDocEdt4::SplitPart(TPart& part, std::array<TLineCross, 2>& pair, TLine& cut, TLine*& copy,
                           float offset) {
  copy = nullptr;
  if (pair[0].line == nullptr || pair[1].line == nullptr || cut.vertices.size() < 2) return nullptr;
  TPointF c0{pair[0].x, pair[0].y}, c1{pair[1].x, pair[1].y};
  TLine* l0 = pair[0].line;
  TLine* l1 = pair[1].line;
  if (l0 == l1 && AfterAlongLine(*l0, c0, c1)) {
    std::swap(pair[0], pair[1]);
    std::swap(c0, c1);
  }
  TLine* h = SplitOutlineAt(l0, c0, part.outlineLines);
  // On one line the second crossing now lies on the half after the first.
  TLine* g = SplitOutlineAt(l0 == l1 ? h : l1, c1, part.outlineLines);
  if (g == h) return nullptr;

  ClearGraded(part);
  TPart* made = CreatePart(part.Layer());
  made->flags = part.flags;
  made->colour = part.colour;
  made->next = part.next;
  part.next = made;

  // The cut runs from crossing 0 to crossing 1, its copy back.
  copy = Clone(cut);
  if (PtNear(cut.vertices.front().x, cut.vertices.front().y, c0.x, c0.y) != 0)
    std::reverse(copy->vertices.begin(), copy->vertices.end());
  else
    std::reverse(cut.vertices.begin(), cut.vertices.end());

  std::vector<TLine*> ring;
  for (TLine* l = part.outlineLines; l != nullptr; l = l->next) ring.push_back(l);
  const std::vector<TLine*> kept = RingStretch(ring, g, h);
  const std::vector<TLine*> given = RingStretch(ring, h, g);
  part.outlineLines = LinkLines(kept, &cut);
  made->outlineLines = LinkLines(given, copy);
  RegenerateList(part.outlineLines);
  RegenerateList(made->outlineLines);
  UpdateOutline(part, kGlyph);
  UpdateOutline(*made, kGlyph);

  for (TLine* l = part.innerLines; l != nullptr; l = l->next) CutLinesByPolyline(cut.points, *l);
  // Inner lines inside the new outline go to the new part, in their order.
  for (TLine* l = part.innerLines; l != nullptr;) {
    TLine* next = l->next;
    const std::vector<TVertex>& v = l->vertices;
    bool inside = false;
    if (v.size() == 2) inside = InsideOutline(*made, {(v[0].x + v[1].x) / 2, (v[0].y + v[1].y) / 2});
    for (std::size_t k = 1; k + 1 < v.size() && !inside; ++k) inside = InsideOutline(*made, v[k].Pt());
    if (inside) {
      RemoveLineDependants(part, *l, pattern.pieces);
      UnlinkLine(part.innerLines, l);
      AppendLine(made->innerLines, l);
    }
    l = next;
  }
  MoveStitchMarksInside(part, *made);
  MoveSizeLabelsInside(part, *made);
  MoveNotchesInside(part, *made);
  MoveMotifsInside(part, *made);
  MoveTextsInside(part, *made);
  CompletePart(*made);

  if (offset != 0.0f) {
    const TPointF f = copy->vertices.front().Pt();
    const TPointF l = copy->vertices.back().Pt();
    const TPointF m{(made->box.x0 + made->box.x1) / 2, (made->box.y0 + made->box.y1) / 2};
    float d = offset;
    if ((l.x - f.x) * (m.y - f.y) - (l.y - f.y) * (m.x - f.x) > 0) d = -d;
    const float angle = std::atan2(f.y - l.y, f.x - l.x);
    const TPointF v{-d * std::sin(angle), d * std::cos(angle)};
    Move(v, *made);
  }

  Rebuild(part, pattern.series, pattern.pieces, kGlyph);
  Rebuild(*made, pattern.series, pattern.pieces, kGlyph);
  return made;
}
