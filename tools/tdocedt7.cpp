// Pleats: strips folded into a part's outline along a fold line.
#include "tools/tdocedt7.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "tools/dartdlgs_values.h"
#include "document/globals.h"
#include "document/shellhooks.h"
#include "document/tdat.h"
#include "geometry/intersect.h"
#include "geometry/list.h"
#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "geometry/polygon.h"
#include "geometry/smooth.h"
#include "geometry/transform.h"
#include "model/basepoint.h"
#include "model/carry.h"
#include "model/copy.h"
#include "model/line.h"
#include "model/outline.h"
#include "model/pattern.h"
#include "model/propagate.h"
#include "model/split.h"
#include "model/stretch.h"
#include "platform/feedback.h"
#include "platform/messages.h"

namespace {

constexpr uint32_t kPleatPick = 0x10000u;   // lines
constexpr uint32_t kCtrl = 0x8u;
constexpr int kFoldLinePen = 8;
constexpr float kFoldReach = 500.0f;        // the fold line's lengthening at each end
constexpr uint32_t kHalfCut = 2;
constexpr int kPanePrompt = 3;

const auto kGlyph = [](TBasePoint& b) { BuildGlyph(b); };

// A move by shift followed by a turn about centre.
struct TPleatMove {
  TPointF shift;
  TPointF centre;
  float cos = 1;
  float sin = 0;

  TPointF operator()(TPointF p) const {
    const float x = p.x + shift.x - centre.x, y = p.y + shift.y - centre.y;
    return {centre.x + x * cos - y * sin, centre.y + x * sin + y * cos};
  }
  void Apply(std::vector<TVertex>& vertices) const {
    for (TVertex& v : vertices) {
      const TPointF p = (*this)({v.x, v.y});
      v.x = p.x;
      v.y = p.y;
    }
  }
  void Apply(std::vector<TPointF>& points) const {
    for (TPointF& p : points) p = (*this)(p);
  }
};

float Direction(TPointF v) { return Atan2F(v.y, v.x); }
TPointF Minus(TPointF a, TPointF b) { return {a.x - b.x, a.y - b.y}; }
TPointF First(const TLine& l) { return {l.vertices.front().x, l.vertices.front().y}; }
TPointF Last(const TLine& l) { return {l.vertices.back().x, l.vertices.back().y}; }

// The move that takes a to c and turns the direction a - b into c - u.
TPleatMove MoveOnto(TPointF a, TPointF b, TPointF c, TPointF u) {
  TPleatMove m;
  m.shift = Minus(c, a);
  m.centre = c;
  const float turn = Direction(Minus(c, u)) - Direction(Minus(a, b));
  m.cos = std::cos(turn);
  m.sin = std::sin(turn);
  return m;
}

// The run's lines from start up to, not including, stop, wrapping from the end of the list
// to its head; empty when start is null or equals stop. A stop that is not met ends the
// walk after one round.
std::vector<TLine*> RunLines(TLine* head, TLine* start, TLine* stop) {
  std::vector<TLine*> run;
  int count = 0;
  for (TLine* l = head; l != nullptr; l = l->next) ++count;
  for (TLine* l = start; l != nullptr && l != stop && static_cast<int>(run.size()) < count;) {
    run.push_back(l);
    l = l->next != nullptr ? l->next : head;
  }
  return run;
}

// The run's rendered points, each line's first point dropped where it repeats the point
// before.
std::vector<TPointF> RunPoints(const std::vector<TLine*>& run) {
  std::vector<TPointF> pts;
  for (const TLine* l : run)
    for (const TPointF& p : l->points)
      if (pts.empty() || PtDiffer(pts.back(), p) != 0) pts.push_back(p);
  return pts;
}

bool Inside(std::span<const TPointF> polygon, TPointF p) { return WindingNumber(polygon, p) != 0; }

// The test point of an inner line: the midpoint of a two-point line, else its middle
// control point.
TPointF TestPoint(const TLine& l) {
  if (l.vertices.size() == 2) return MidPoint(First(l), Last(l));
  const TVertex& v = l.vertices[l.vertices.size() / 2];
  return {v.x, v.y};
}

// A copy of the line with its control points moved, regenerated.
std::unique_ptr<TLine> MovedCopy(const TLine& line, const TPleatMove& move) {
  std::unique_ptr<TLine> copy(Clone(line));
  move.Apply(copy->vertices);
  Regenerate(*copy);
  return copy;
}

TLine* LastOf(TLine* chain) {
  while (chain != nullptr && chain->next != nullptr) chain = chain->next;
  return chain;
}

// Reverses a chain's list order (each line keeps its own direction).
TLine* Reversed(TLine* chain) {
  TLine* out = nullptr;
  while (chain != nullptr) {
    TLine* next = chain->next;
    chain->next = out;
    out = chain;
    chain = next;
  }
  return out;
}

// The outline line that starts at p after splitting the line p lies on. A p at a line's
// start gives that line, at its end the next line (or the head); null when p lies on no
// outline line.
TLine* SplitOutlineAt(TPart& part, TPointF p, TPiece*& pieces) {
  const TSmooth& smooth = Smoother();
  // The line through p and the control point index p lies before: on a line's control
  // points' polygon, or, for a curve (whose crossings lie on its course), on its course.
  auto split = [&](TLine* l, int j) {
    if (smooth.PointsNear(p, First(*l))) return l;
    if (smooth.PointsNear(p, Last(*l))) return l->next != nullptr ? l->next : part.outlineLines;
    // The halves keep the line's attributes and what stands on them.
    TLine* second = SplitLineKeepingRecords(part, *l, j, p, pieces);
    if (second == nullptr) return l->next != nullptr ? l->next : part.outlineLines;
    return second;
  };
  for (TLine* l = part.outlineLines; l != nullptr; l = l->next) {
    const std::vector<TVertex>& v = l->vertices;
    for (std::size_t j = 1; j < v.size(); ++j) {
      TPointF foot{};
      const TPointF a{v[j - 1].x, v[j - 1].y}, b{v[j].x, v[j].y};
      if (ProjectOnSegment(a, p, b, foot) != 0 || Distance(foot, p) > 1.0f) continue;
      return split(l, static_cast<int>(j));
    }
  }
  for (TLine* l = part.outlineLines; l != nullptr; l = l->next) {
    if (l->CurveType() == 4 || l->vertices.size() < 2) continue;
    TPointF on = p;
    NearestOnPolyline(on, l->points);
    if (Distance(on, p) > 1.0f) continue;
    const int n = static_cast<int>(l->vertices.size());
    return split(l, std::clamp(VertexInsertIndex(l->vertices, p), 1, n - 1));
  }
  return nullptr;
}

// The index of the run point farthest from the chord between the run's ends: it tells the
// run's side of the chord, where the point after the start can lie a hair across the chord
// as a cut curve sets off.
std::size_t FarthestFromChord(std::span<const TPointF> run) {
  const TPointF a = run.front(), b = run.back();
  std::size_t far = 1;
  float best = -1;
  for (std::size_t k = 1; k + 1 < run.size(); ++k) {
    const float d = std::fabs((b.x - a.x) * (run[k].y - a.y) - (b.y - a.y) * (run[k].x - a.x));
    if (d > best) {
      best = d;
      far = k;
    }
  }
  return far;
}

// A fold that finds no room for its strips on the side it folds says so.
void SayNoRoom() { Shell().SetPaneText(kPanePrompt, "加裥深度超出部位这一边，不能加裥！"); }

// Where a crossing lies along the walked line: its segment, then the distance from the
// segment's start.
std::pair<int, float> AlongLine(const std::vector<TVertex>& walked, const TLineCross& c) {
  const std::size_t i = static_cast<std::size_t>(std::clamp(c.i, 1, static_cast<int>(walked.size()) - 1));
  return {c.i, Distance(walked[i - 1].Pt(), {c.x, c.y})};
}

}  // namespace

int ClickedHalfIndex(std::span<const TPointF> points, TPointF p) {
  if (points.size() < 2) return 0;
  float total = 0, at = 0, best = -1;
  for (std::size_t k = 1; k < points.size(); ++k) {
    TPointF foot{};
    ProjectOnSegment(points[k - 1], p, points[k], foot);
    const float segment = Distance(points[k - 1], points[k]);
    float along = Distance(points[k - 1], foot);
    if (along > segment) along = segment;
    const float d = Distance(foot, p);
    if (best < 0 || d < best) {
      best = d;
      at = total + along;
    }
    total += segment;
  }
  return 2 * at >= total ? static_cast<int>(points.size()) : 0;
}

TDocEdt7::TDocEdt7() = default;
TDocEdt7::~TDocEdt7() = default;

// ---------------------------------------------------------------------------------------
// The tool

void TDocEdt7::PleatOnLButtonDown(uint32_t flags) {
  pick.filter = kPleatPick;
  const int kind = HitTest();
  if ((kind != kPickOutlineLine && kind != kPickInnerLine) || pick.part == nullptr || pick.object == nullptr) {
    BeepHigh();
    return;
  }
  TPart& part = *pick.part;
  auto& fold = *static_cast<TLine*>(pick.object);
  const int hitIndex = ClickedHalfIndex(fold.points, cur.world);
  const bool ask = (flags & kCtrl) == 0;
  if (kind == kPickOutlineLine) FoldOutlinePleat(part, fold, hitIndex, ask);
  else FoldInnerPleat(part, fold, hitIndex, ask);
}

void TDocEdt7::FoldOutlinePleat(TPart& part, TLine& fold, int hitIndex, bool ask) {
  if (ask) {
    buffers.window.SelectPen(Dat().PenAt(kFoldLinePen));
    DrawStrokes(fold.points);
    if (RunPrmPck(canvas) != kIdOk) {
      Present();
      Regenerate(fold);
      return;
    }
  }
  const TDat& dat = Dat();
  TLine* start = fold.next != nullptr ? fold.next : part.outlineLines;
  TLine* chain1 = nullptr;
  TLine* chain2 = nullptr;
  // A piece that no fit keeps on its line's course takes the whole pleat back.
  const unsigned refusedBefore = RefusedStretches();
  if (FoldPleat(start, &fold, part, fold, hitIndex, dat.pleatUpper, dat.pleatLower, chain1, chain2) == 0) {
    if (RefuseOffCourse(refusedBefore)) return;
    Present();
    SayNoRoom();
    BeepHigh();
    return;
  }
  RelinkPleatLines(start, nullptr, chain1, &fold, chain2, nullptr, part.outlineLines);
  Rebuild(part, pattern.series, pattern.pieces, kGlyph);
  CommitEditOnCourse(refusedBefore);
}

void TDocEdt7::FoldInnerPleat(TPart& part, TLine& fold, int hitIndex, bool ask) {
  TDat& dat = Dat();
  // 1. The side.
  int side = dat.pleatState;
  if (ask) {
    if (PreviewPleat(fold.points, side) == 0) return;
    dat.pleatState = side;
  }
  if ((part.flags & kPartCcw) != 0) side = side != 0 ? 0 : 1;

  // 2. The lengthened fold line must cross the outline twice.
  if (fold.vertices.size() < 2 || part.outlineLines == nullptr) {
    BeepLow();
    return;
  }
  // From the lengthening on the part changes; whatever cannot be made puts it back.
  TPattern saved;
  CopyFrom(saved, pattern);
  const std::vector<TVertex> kept = fold.vertices;
  {
    std::vector<TVertex>& v = fold.vertices;
    const TPointF a = PointBeyond(First(fold), {v[1].x, v[1].y}, kFoldReach);
    const TPointF b = PointBeyond(Last(fold), {v[v.size() - 2].x, v[v.size() - 2].y}, kFoldReach);
    v.front().x = a.x;
    v.front().y = a.y;
    v.back().x = b.x;
    v.back().y = b.y;
  }
  std::array<TLineCross, 2> pair{};
  if (FindTwoCrossings(part.outlineLines, pair, &fold) != 2) {
    fold.vertices = kept;
    Regenerate(fold);
    RedrawScene();
    Present();
    BeepLow();
    return;
  }
  // Crossing 0 is the one met first along the fold line: the crossings of one segment come
  // in the outline's order, and the side the preview names must not hang on where the
  // outline starts or which way it runs.
  if (AlongLine(fold.vertices, pair[1]) < AlongLine(fold.vertices, pair[0])) std::swap(pair[0], pair[1]);
  // 3. The dialog.
  if (ask) {
    HighlightLine(fold);
    if (RunPrmPck(canvas) != kIdOk) {
      fold.vertices = kept;
      Regenerate(fold);
      Present();
      return;
    }
  }
  const bool secondHalf = 2 * hitIndex >= static_cast<int>(fold.points.size());

  auto refuse = [&] {
    CopyFrom(pattern, saved);
    pick.part = nullptr;
    pick.object = nullptr;
    RedrawScene();
    Present();
    BeepHigh();
  };

  // 4. The fold line runs from crossing 0 to crossing 1; the outline lines are split there
  // and the inner lines are cut by it. A piece that no fit keeps on its line's course takes
  // the whole pleat back.
  const unsigned refusedBefore = RefusedStretches();
  const TPointF x0{pair[0].x, pair[0].y}, x1{pair[1].x, pair[1].y};
  TrimBetweenCrossings(pair);
  if (Distance(First(fold), x0) > Distance(First(fold), x1)) ReverseVertices(fold.vertices);
  Regenerate(fold);
  TLine* h = SplitOutlineAt(part, x0, pattern.pieces);
  TLine* g = SplitOutlineAt(part, x1, pattern.pieces);
  if (h == nullptr || g == nullptr || h == g) {
    refuse();
    return;
  }
  for (TLine* l = part.innerLines; l != nullptr;) {
    TLine* next = l->next;  // the pieces a cut leaves after the line are not cut again
    if (l != &fold) CutLinesByPolylineKeepingRecords(part, *l, fold.points, pattern.pieces);
    l = next;
  }
  const int index = secondHalf ? static_cast<int>(fold.points.size()) : 0;

  // 5-6. The runs on either side and their folds.
  TLine* firstChain1 = nullptr;
  TLine* firstChain2 = nullptr;
  TLine* secondChain1 = nullptr;
  TLine* secondChain2 = nullptr;
  // Freed on every way out until they are linked into the outline.
  const TListGuard<TLine> free1(firstChain1), free2(firstChain2), free3(secondChain1), free4(secondChain2);
  const bool both = dat.pleatDirection == 1;
  if ((side == 1 || both) &&
      FoldPleat(h, g, part, fold, index, dat.pleatUpper, dat.pleatLower, firstChain1, firstChain2) == 0) {
    refuse();
    SayNoRoom();
    return;
  }
  if ((side == 0 || both) &&
      FoldPleat(g, h, part, fold, index, dat.pleatLower, dat.pleatUpper, secondChain1, secondChain2) == 0) {
    refuse();
    SayNoRoom();
    return;
  }
  // 7.
  RelinkPleatLines(h, secondChain2, firstChain1, g, firstChain2, secondChain1, part.outlineLines);
  firstChain1 = firstChain2 = secondChain1 = secondChain2 = nullptr;
  Rebuild(part, pattern.series, pattern.pieces, kGlyph);
  CommitEditOnCourse(refusedBefore);
}

int TDocEdt7::PreviewPleat(std::span<const TPointF> foldPoints, int& side) {
  auto frame = [&](TPointF cursor) {
    TPointF foot = cursor;
    int index = NearestOnPolyline(foot, foldPoints);
    side = IsLeftOfPolylineAt(index, foldPoints, cursor) != 0 ? 1 : 0;
    BeginRubberBand();
    buffers.work.SelectPen(Dat().PenAt(kPenHighlight));
    const TPointF segment[2] = {foot, cursor};
    DrawPolylineWork(segment);
    EndRubberBand();
  };
  frame(cur.world);
  for (;;) {
    TMsg msg;
    if (PeekMsg(msg, true) == 0) continue;
    switch (msg.id) {
      case MsgMouseMove:
        cur.lastMouse = msg.pos;
        cur.world = PixelToWorld(msg.pos);
        frame(cur.world);
        break;
      case MsgLButtonUp:
        Present();
        return 1;
      case MsgRButtonDown:
      case MsgDeactivated:
        Present();
        return 0;
      case MsgQuit:
        PostQuit(static_cast<int>(msg.wparam));
        Present();
        return 0;
      default:
        break;
    }
  }
}

// ---------------------------------------------------------------------------------------
// The fold

int TDocEdt7::FoldPleat(TLine* start, TLine* stop, TPart& part, TLine& fold, int hitIndex, float depth1,
                        float depth2, TLine*& chain1, TLine*& chain2) {
  chain1 = nullptr;
  chain2 = nullptr;
  // 1. The run polygon, its chord and the chord's left normal.
  const std::vector<TLine*> run = RunLines(part.outlineLines, start, stop);
  const std::vector<TPointF> open = RunPoints(run);
  if (open.size() < 3) return 0;
  const TPointF a = open.front(), b = open.back();
  const float length = Distance(a, b);
  if (!(length > 0.0f)) return 0;
  const TPointF n{-(b.y - a.y) / length, (b.x - a.x) / length};
  std::vector<TPointF> polygon = open;
  polygon.push_back(a);

  // 2-3. The depths at A and B and the pleat line through C and U.
  float dA = depth1, dB = depth2;
  if (2 * hitIndex >= static_cast<int>(fold.points.size())) std::swap(dA, dB);
  if (IsLeftOf(b, a, open[FarthestFromChord(open)]) != 0) {
    dA = -dA;
    dB = -dB;
  }
  TPointF c{a.x + dA * n.x, a.y + dA * n.y};
  TPointF u{b.x + dB * n.x, b.y + dB * n.y};
  const float la = u.y - c.y, lb = c.x - u.x, lc = -(la * c.x + lb * c.y);

  // 4. Where the pleat line leaves the run from each end; it must cross it twice.
  int i1 = 0, i2 = 0;
  const TPointF p1 = FirstLineCrossing(i1, la, lb, lc, open);
  const TPointF p2 = LastLineCrossing(open, i2, la, lb, lc);
  const int count = static_cast<int>(open.size());
  if (i1 >= count || i2 <= 0) return 0;
  if (i1 > i2 || (i1 == i2 && Distance(open[static_cast<std::size_t>(i1 - 1)], p1) >=
                                  Distance(open[static_cast<std::size_t>(i1 - 1)], p2)))
    return 0;
  if (part.outlineLines == nullptr || run.empty()) return 0;

  // The strips' lines go into the chains as they are made, so that memory running out part
  // way frees them; the chains are handed over whole at the end.
  TLine* made1 = nullptr;
  TLine* made2 = nullptr;
  const TListGuard<TLine> free1(made1), free2(made2);
  auto keep = [](TLine*& chain, std::unique_ptr<TLine> line) {
    TLine* l = line.release();
    AppendLine(chain, l);
    return l;
  };
  // Each piece is a stretch of the run's first or last line and carries on its edge, without
  // the extensions of that line's ends.
  auto piece = [&](std::vector<TPointF> pts, const TLine& source) {
    auto l = std::make_unique<TLine>();
    CopyLineAttributes(source, *l, kKeepNoExt);
    l->flags &= ~(kLineSymAxis | kLineSelfSymmetric | kLineFixedLength);
    l->points = std::move(pts);
    SimplifyToSettings(*l);
    Regenerate(*l);
    RebuildOffset(*l);
    return l;
  };
  std::vector<TPointF> first(open.begin(), open.begin() + i1);
  if (PtDiffer(first.back(), p1) != 0) first.push_back(p1);
  std::vector<TPointF> second{p2};
  for (int k = i2; k < count; ++k)
    if (PtDiffer(second.back(), open[static_cast<std::size_t>(k)]) != 0) second.push_back(open[static_cast<std::size_t>(k)]);
  if (first.size() < 2 || second.size() < 2) return 0;
  const TLine* piece1 = keep(made1, piece(std::move(first), *run.front()));
  const TLine* piece2 = keep(made2, piece(std::move(second), *run.back()));

  // 5. The mirrors about the pleat line, reversed so the chains run on.
  auto mirror = [&](const TLine& of) {
    std::unique_ptr<TLine> l(Clone(of));
    {
      RotationSaver rotation;
      MirrorVerticesLine(l->vertices, u, c);
    }
    ReverseVertices(l->vertices);
    Regenerate(*l);
    RebuildOffset(*l);
    return l;
  };
  const TLine* mirror1 = keep(made1, mirror(*piece1));
  const TLine* mirror2 = keep(made2, mirror(*piece2));

  // 6-7. Each further strip is the first one moved on to where the previous one ended.
  c = Last(*mirror1);
  u = First(*mirror2);
  for (int k = 1; k < Dat().pleatCount && k < 9; ++k) {
    const TPleatMove move = MoveOnto(a, b, c, u);
    std::unique_ptr<TLine> m1 = MovedCopy(*mirror1, move);
    std::unique_ptr<TLine> m2 = MovedCopy(*mirror2, move);
    keep(made1, MovedCopy(*piece1, move));
    c = Last(*keep(made1, std::move(m1)));
    keep(made2, MovedCopy(*piece2, move));
    u = First(*keep(made2, std::move(m2)));
  }

  // 8. The run and what lies inside it move away by the strips.
  const TPleatMove move = MoveOnto(a, b, c, u);
  for (TLine* l : run) {
    move.Apply(l->vertices);
    Regenerate(*l);
  }
  for (TLine* l = part.innerLines; l != nullptr; l = l->next) {
    if (l == &fold || l->vertices.empty() || !Inside(polygon, TestPoint(*l))) continue;
    move.Apply(l->vertices);
    Regenerate(*l);
  }
  for (TDZ* m = part.stitchMarks; m != nullptr; m = m->next) {
    if (!Inside(polygon, {m->x, m->y})) continue;
    const TPointF p = move({m->x, m->y});
    m->x = p.x;
    m->y = p.y;
  }
  for (TNotch* m = part.notches; m != nullptr; m = m->next) {
    if (!Inside(polygon, {m->x, m->y})) continue;
    const TPointF p = move({m->x, m->y});
    m->x = p.x;
    m->y = p.y;
  }
  for (TMotif* m = part.motifs; m != nullptr; m = m->next) {
    if (!Inside(polygon, {m->x, m->y})) continue;
    const TPointF p = move({m->x, m->y});
    m->x = p.x;
    m->y = p.y;
    for (TPolyline* s = m->chain; s != nullptr; s = s->next) move.Apply(s->points);
  }

  // 9. A half-cut fold mark across each strip edge pair.
  for (const TLine *l1 = made1, *l2 = made2; l1 != nullptr && l2 != nullptr; l1 = l1->next, l2 = l2->next) {
    std::unique_ptr<TLine> mark(CloneAttributes(fold));
    mark->flags = (mark->flags & ~kLineOutputMask) | kHalfCut;
    mark->vertices = {MakeVertex(Last(*l1)), MakeVertex(First(*l2))};
    Regenerate(*mark);
    AppendLine(part.innerLines, mark.release());
  }
  chain1 = std::exchange(made1, nullptr);
  chain2 = std::exchange(made2, nullptr);
  return 1;
}

void TDocEdt7::RelinkPleatLines(TLine* crossing0, TLine* secondChain2, TLine* firstChain1, TLine* crossing1,
                                TLine* firstChain2, TLine* secondChain1, TLine*& head) {
  auto insertBefore = [&](TLine* at, TLine* chain) {
    if (chain == nullptr || at == nullptr) return;
    TLine* tail = LastOf(chain);
    if (head == at) {
      tail->next = head;
      head = chain;
      return;
    }
    for (TLine* l = head; l != nullptr; l = l->next)
      if (l->next == at) {
        l->next = chain;
        tail->next = at;
        return;
      }
    // at is not in the list: the chain goes at its end rather than being lost.
    if (head == nullptr) head = chain;
    else LastOf(head)->next = chain;
  };
  auto joined = [](TLine* reversed, TLine* then) {
    TLine* chain = Reversed(reversed);
    if (chain == nullptr) return then;
    LastOf(chain)->next = then;
    return chain;
  };
  insertBefore(crossing0, joined(secondChain2, firstChain1));
  insertBefore(crossing1, joined(firstChain2, secondChain1));
}
