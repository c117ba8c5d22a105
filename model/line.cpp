#include "model/line.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>
#include <utility>

#include "geometry/chain.h"
#include "geometry/intersect.h"
#include "geometry/list.h"
#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "geometry/offset.h"
#include "geometry/polygon.h"
#include "geometry/refine.h"
#include "geometry/smooth.h"
#include "geometry/transform.h"

namespace {

// The rendered curve is simplified with these: chords split above 20 mm, 0.01 mm deviation.
constexpr float kRenderMaxChord = 2000.0f;
constexpr float kRenderTolerance = 1.0f;
// Default lengthening of a ring line's ends before the joints are searched (15 mm).
constexpr float kRingExtension = 1500.0f;
// Sharper than this (radians) a control point counts as a spike or a corner.
constexpr float kSpikeAngle = 2.6f;
// Largest number of points RefineLongSegments adds to one line.
constexpr int kMaxRefinePoints = 128;

int Count(const std::vector<TVertex>& v) { return static_cast<int>(v.size()); }

void SetAngle(float angle) {
  CurrentRotation() = {static_cast<float>(std::cos(static_cast<double>(angle))),
                       static_cast<float>(std::sin(static_cast<double>(angle)))};
}

std::vector<TPointF> VertexPoints(std::span<const TVertex> vertices) {
  std::vector<TPointF> out;
  out.reserve(vertices.size());
  for (const TVertex& v : vertices) out.push_back(v.Pt());
  return out;
}

std::vector<TVertex> PlainVertices(std::span<const TPointF> points) {
  std::vector<TVertex> out;
  out.reserve(points.size());
  for (TPointF p : points) out.push_back(MakeVertex(p));
  return out;
}

void SetXY(TVertex& v, TPointF p) {
  v.x = p.x;
  v.y = p.y;
}

float Cross(TPointF o, TPointF a, TPointF b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool StrictlySameSide(float s1, float s2) { return (s1 > 0 && s2 > 0) || (s1 < 0 && s2 < 0); }

void RegenerateWithOffset(TLine& line) {
  Regenerate(line);
  RebuildOffset(line);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Lists

TLine* NewLine(TLine*& list, uint32_t colour) {
  TLine* line = new TLine;
  line->flags |= kLineFolds;
  line->colour = colour;
  AppendToList(list, line);
  return line;
}

void AppendLine(TLine*& list, TLine* line) {
  if (line != nullptr) AppendToList(list, line);
}

void UnlinkLine(TLine*& list, TLine* line) {
  if (line != nullptr) UnlinkFromList(list, line);
}

void RemoveLine(TLine* line, TLine*& list) {
  if (line != nullptr && UnlinkFromList(list, line)) DeleteLine(line);
}

TLine* DeleteLine(TLine* line) {
  if (line == nullptr) return nullptr;
  TLine* next = line->next;
  delete line;
  return next;
}

void FreeLineList(TLine*& list) { FreeList(list); }

TLine* PrevLineInLoop(TLine* list, const TLine* line) {
  if (list == nullptr) return nullptr;
  if (line != list)
    for (TLine* l = list; l->next != nullptr; l = l->next)
      if (l->next == line) return l;
  return LastInList(list);
}

TLine* NextLineInLoop(const TLine* line, TLine* list) {
  return line != nullptr && line->next != nullptr ? line->next : list;
}

TLineRef* NewLineRef(TLineRef*& list) {
  TLineRef* node = new TLineRef;
  AppendLineRef(list, node);
  return node;
}

TLineRef* AppendLineRef(TLineRef*& list, TLineRef* node) {
  TLineRef* tail = LastInList(list);
  if (node != nullptr) AppendToList(list, node);
  return tail;
}

void FreeLineRefList(TLineRef*& list) { FreeList(list); }

// ---------------------------------------------------------------------------------------
// Regeneration

void Regenerate(TLine& line) {
  if (line.flags & kLineSelfSymmetric) MakeSymmetric(line);
  Smoother().CurveFromRange(line.vertices, static_cast<int>(line.CurveType()), line.points);
}

namespace {

int gRegenerateThreads = 0;

// Regenerating such a line reads and writes nothing shared but the smoother's curve type
// and sample count: arcs and the symmetry step also turn the shared current rotation.
bool RegeneratesAlone(const TLine& line) {
  const uint32_t type = line.CurveType();
  return (line.flags & kLineSelfSymmetric) == 0 && (type <= 2 || type == 4);
}

}  // namespace

bool TakeRegeneratedPoints(TLine& line, std::span<const TLine* const> fresh) {
  if (!RegeneratesAlone(line) || fresh.empty()) return false;
  const std::size_t bytes = line.vertices.size() * sizeof(TVertex);
  // A chain that comes back on itself ends when it leaves fresh or after as many steps.
  std::size_t steps = fresh.size();
  for (const TLine* c = line.graded; c != nullptr && steps-- > 0; c = c->graded) {
    if (!std::binary_search(fresh.begin(), fresh.end(), c, std::less<const TLine*>())) return false;
    if (c->CurveType() != line.CurveType() || !RegeneratesAlone(*c) ||
        c->vertices.size() != line.vertices.size())
      continue;
    if (bytes != 0 && std::memcmp(c->vertices.data(), line.vertices.data(), bytes) != 0) continue;
    line.points = c->points;
    return true;
  }
  return false;
}

int SetRegenerateThreads(int threads) { return std::exchange(gRegenerateThreads, std::max(threads, 0)); }

void RegenerateList(TLine* list) {
  // Fewer lines than this are not worth a thread; a chunk is what a thread takes at once.
  constexpr std::size_t kMinParallel = 64;
  constexpr std::size_t kChunk = 16;
  // Asked once: the question reads the system's files.
  static const unsigned hardware = std::max(std::thread::hardware_concurrency(), 1u);
  const unsigned threads = gRegenerateThreads > 0 ? static_cast<unsigned>(gRegenerateThreads)
                                                  : std::min(hardware, 4u);
  std::vector<TLine*> alone;
  if (threads > 1)
    for (TLine* l = list; l != nullptr && l->next != nullptr; l = l->next)
      if (RegeneratesAlone(*l)) alone.push_back(l);
  if (alone.size() >= kMinParallel) {
    const TSmooth shared = Smoother();
    std::atomic<std::size_t> next{0};
    // Memory that runs out on a helper reaches the caller as on one thread, once every
    // thread has stopped: the others take no further chunk.
    std::atomic<bool> outOfMemory{false};
    auto work = [&] {
      try {
        TSmooth smooth = shared;
        for (;;) {
          const std::size_t first = next.fetch_add(kChunk);
          if (first >= alone.size()) return;
          const std::size_t end = std::min(first + kChunk, alone.size());
          for (std::size_t i = first; i < end; ++i)
            smooth.CurveFromRange(alone[i]->vertices, static_cast<int>(alone[i]->CurveType()), alone[i]->points);
        }
      } catch (const std::bad_alloc&) {
        outOfMemory = true;
        next = alone.size();
      }
    };
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads; ++t) {
      try {
        helpers.emplace_back(work);
      } catch (const std::system_error&) {
        break;  // the calling thread takes what is left
      } catch (const std::bad_alloc&) {
        break;  // so do the threads already started
      }
    }
    work();
    for (std::thread& h : helpers) h.join();
    if (outOfMemory) throw std::bad_alloc();
  } else {
    alone.clear();
  }
  // The rest in list order; alone is in list order too.
  std::size_t k = 0;
  for (TLine* l = list; l != nullptr; l = l->next) {
    if (k < alone.size() && alone[k] == l) {
      ++k;
      continue;
    }
    Regenerate(*l);
  }
}

std::vector<TPointF> SeamLineOf(const std::vector<TPointF>& points, float width) {
  if (width == 0 || !std::isfinite(width)) return {};
  std::vector<TPointF> offset = points;
  OffsetPolyline(offset, width, 1);
  return offset;
}

void RebuildOffset(TLine& line) { line.offset = SeamLineOf(line.points, line.offsetDist); }

TLine* MakeCrossMark(TPointF p) {
  TLine* list = nullptr;
  const TPointF ends[2][2] = {{{p.x - 300, p.y}, {p.x + 300, p.y}},
                              {{p.x, p.y - 300}, {p.x, p.y + 300}}};
  for (const auto& e : ends) {
    TLine* line = new TLine;
    line->flags |= kLineAuxiliary;
    line->SetCurveType(4);
    line->vertices = {MakeVertex(e[0]), MakeVertex(e[1])};
    Regenerate(*line);
    AppendToList(list, line);
  }
  return list;
}

// ---------------------------------------------------------------------------------------
// Copies

TLine* CloneAttributes(const TLine& line) {
  TLine* copy = new TLine;
  copy->flags = line.flags;
  copy->reserved = line.reserved;
  copy->colour = line.colour;
  copy->offsetDist = line.offsetDist;
  copy->startExt = line.startExt;
  copy->endExt = line.endExt;
  copy->basePoint = line.basePoint;
  return copy;
}

// Copies are held while their arrays are filled: memory that runs out part way frees them.
TLine* Clone(const TLine& line) {
  std::unique_ptr<TLine> copy(CloneAttributes(line));
  copy->vertices = line.vertices;
  return copy.release();
}

TLine* CloneForBase(const TLine& line, TBasePoint* basePoint) {
  std::unique_ptr<TLine> copy(Clone(line));
  copy->basePoint = basePoint;
  Regenerate(*copy);
  RebuildOffset(*copy);
  return copy.release();
}

TLine* CopyLinesToBase(const TLine* list, TBasePoint* basePoint) {
  TLine* out = nullptr;
  TLine* tail = nullptr;
  for (const TLine* l = list; l != nullptr; l = l->next) {
    if (l->flags & kLineAuxiliary) continue;
    TLine* copy = CloneForBase(*l, basePoint);
    if (tail == nullptr) out = copy;
    else tail->next = copy;
    tail = copy;
  }
  return out;
}

TLine* CloneForGrading(const TLine& line) {
  auto copy = std::make_unique<TLine>();
  copy->flags = (line.flags & ~kLineWidthMask) | (1u << kLineWidthShift);
  copy->colour = line.colour;
  copy->startExt = line.startExt;
  copy->endExt = line.endExt;
  copy->vertices = line.vertices;
  return copy.release();
}

TLine* MakeGraded(const TLine& line, int count, const TGradePoint& grade) {
  if (line.basePoint == nullptr || count <= 0 || !grade) return nullptr;
  TListBuilder<TLine> copies;
  TLine* tail = nullptr;
  for (int i = 0; i < count; ++i) {
    TLine* copy = copies.Add(CloneForGrading(line));
    copy->flags |= kLineGradedCopy;
    for (TVertex& v : copy->vertices) {
      if (v.flags & kVertexHeldMask) continue;
      TPointF p = v.Pt();
      grade(*line.basePoint, i, p);
      SetXY(v, p);
    }
    if (tail != nullptr) tail->graded = copy;
    tail = copy;
  }
  return copies.Take();
}

const TLine* GradedCopyAt(const TLine& line, int k) {
  if (k < 0) return nullptr;
  const TLine* copy = line.graded;
  for (int i = 0; i < k && copy != nullptr; ++i) copy = copy->graded;
  return copy;
}

bool TakeGradedCopy(int k, TLine& line) {
  const TLine* copy = GradedCopyAt(line, k);
  if (copy == nullptr) return false;
  // Copy first: the copy's points must survive even if it aliased the line's arrays.
  std::vector<TPointF> points = copy->points;
  line.offset = points;
  line.points = std::move(points);
  return true;
}

void ShowGradedSize(TLine& line, int code) {
  if (code == -1) line.flags &= ~kFlagHidden;
  else line.flags |= kFlagHidden;
  int k = 0;
  for (TLine* c = line.graded; c != nullptr; c = c->graded, ++k) {
    bool shown = (code == -2 || code == k) && code != -3;
    if (shown) c->flags &= ~kFlagHidden;
    else c->flags |= kFlagHidden;
  }
}

// ---------------------------------------------------------------------------------------
// Transforms

void Move(TPointF v, TLine& line) { MoveVertices(line.vertices, v.x, v.y); }

void MirrorAboutLine(TPointF a, TLine& line, TPointF b) { MirrorVerticesLine(line.vertices, a, b); }

void ScaleAboutBase(TPointF origin, TLine& line, float angle, TPointF factors) {
  if (angle == 0) {
    ScaleVertices(origin, factors, line.vertices);
    return;
  }
  SetAngle(-angle);
  RotateVertices(origin, line.vertices);
  ScaleVertices(origin, factors, line.vertices);
  SetAngle(angle);
  RotateVertices(origin, line.vertices);
}

bool Offset(TLine& line, float distance) {
  std::vector<TPointF> points = VertexPoints(line.vertices);
  OffsetPolyline(points, distance, 1);
  if (points.empty() && !line.vertices.empty()) return false;
  // As the offset copy is made: the corners stay corners, so the curve keeps its course.
  OffsetVertexCurve(line.vertices, distance, static_cast<int>(line.CurveType()));
  Regenerate(line);
  return true;
}

bool StretchEnds(bool outward, TLine& line) {
  const std::vector<TPointF>& r = line.points;
  if (r.size() < 2 || line.vertices.empty()) return false;
  // The control point moves to p1 + s (p0 - p1), 100 beyond or short of p0; a null end
  // segment has no direction and is left.
  auto stretched = [outward](TPointF p0, TPointF p1, TPointF& out) {
    float d = Distance(p0, p1);
    if (!(d > kEqualTol)) return false;
    float t = 100.0f / d;
    float s = outward ? 1 + t : 1 - t;
    if (!(s > 0)) return false;
    out = {p1.x + s * (p0.x - p1.x), p1.y + s * (p0.y - p1.y)};
    return std::isfinite(out.x) && std::isfinite(out.y);
  };
  bool any = false;
  TPointF p;
  if (stretched(r[0], r[1], p)) {
    line.vertices.front() = MakeVertex(p);
    any = true;
  }
  const std::size_t n = r.size();
  if (stretched(r[n - 1], r[n - 2], p)) {
    line.vertices.back() = MakeVertex(p);
    any = true;
  }
  return any;
}

// ---------------------------------------------------------------------------------------
// Control-point edits

void InsertVertexAt(int index, TLine& line, TPointF p) {
  index = std::clamp(index, 0, Count(line.vertices));
  InsertVertex(index, line.vertices, MakeVertex(p));
  line.flags |= kLineChanged;
}

void DeleteVertex(TLine& line, int index) {
  if (index < 0 || index >= Count(line.vertices)) return;
  line.vertices.erase(line.vertices.begin() + index);
  line.flags |= kLineChanged;
}

void AddVertex(int mode, int index, TLine& line) {
  const std::vector<TVertex>& v = line.vertices;
  const int n = Count(v);
  // A point goes into the segment index-1 -> index; there is none before the first point.
  if (index < 1 || index > n - 1) return;
  TPointF p;
  if (mode == 0) {
    p = MidPoint(v[index - 1].Pt(), v[index].Pt());
  } else if (mode == 1 && index > 1 && index < n - 1) {
    p = LinesMeetOrMidpoint(v[index + 1].Pt(), v[index - 2].Pt(), v[index - 1].Pt(), v[index].Pt());
  } else {
    // Missing outer neighbours near the ends are replaced by linear phantoms.
    p = SubdivisionMidpoint(v, index);
  }
  InsertVertex(index, line.vertices, MakeVertex(p));
  line.flags |= kLineChanged;
}

void JoinVertices(std::span<const TVertex> points, TLine& line, bool append) {
  if (points.empty()) return;
  std::vector<TVertex>& v = line.vertices;
  if (v.empty()) {
    v.assign(points.begin(), points.end());
  } else if (append) {
    SetXY(v.back(), MidPoint(v.back().Pt(), points.front().Pt()));
    v.insert(v.end(), points.begin() + 1, points.end());
  } else {
    SetXY(v.front(), MidPoint(points.back().Pt(), v.front().Pt()));
    v.insert(v.begin(), points.begin(), points.end() - 1);
  }
  line.flags |= kLineChanged;
}

TLine* SplitAt(int index, TLine& line) {
  const int n = Count(line.vertices);
  if (index <= 0 || index >= n - 1) return nullptr;
  TLine* second = CloneAttributes(line);
  second->vertices.assign(line.vertices.begin() + index, line.vertices.end());
  line.vertices.resize(static_cast<std::size_t>(index) + 1);
  second->next = line.next;
  line.next = second;
  if ((line.flags & kLineChanged) == 0) {
    RegenerateWithOffset(*second);
    line.flags |= kLineChanged;
  }
  return second;
}

void SplitAtCorners(TLine& line) {
  TLine* current = &line;
  for (;;) {
    const int n = Count(current->vertices);
    int corner = 0;
    for (int i = 1; i < n - 1 && corner == 0; ++i)
      if (current->vertices[i].IsCorner()) corner = i;
    if (corner == 0) break;
    TLine* piece = CloneAttributes(*current);
    piece->vertices.assign(current->vertices.begin() + corner, current->vertices.end());
    current->vertices.resize(static_cast<std::size_t>(corner) + 1);
    piece->next = current->next;
    current->next = piece;
    Regenerate(*current);
    current = piece;
  }
  Regenerate(*current);
}

bool EditRange(int amount, int mode, int first, TLine& line, int last) {
  if (first > last) std::swap(first, last);
  const int n = Count(line.vertices);
  if (first < 0 || last >= n) return false;
  bool done = false;
  switch (mode) {
    case 0: {
      if (first == last) {
        first = 0;
        last = n - 1;
      }
      float step = MeanVertexSpacing(std::span<const TVertex>(line.vertices)
                                         .subspan(static_cast<std::size_t>(first),
                                                  static_cast<std::size_t>(last - first + 1))) / 2;
      // A fit that is refused (points too dense, nothing fitted) leaves the line as it was.
      done = Smoother().FitArcsToRange(line.vertices, first, last, step) != 0;
      break;
    }
    case 1:
      ResampleRange(line, first, last, amount);
      done = true;
      break;
    case 2:
      done = last - first >= 2 && FairVertexRange(line.vertices, first, last, kPi) != 0;
      break;
    case 3:
      done = SubdivideRange(first, last, amount, line.vertices) != 0;
      break;
    case 4:
      done = MakeCorner(line, first, last);
      break;
    default:
      return false;
  }
  if (done) line.flags |= kLineChanged;
  return done;
}

void ResampleRange(TLine& line, int& first, int& last, int amount) {
  std::vector<TVertex>& v = line.vertices;
  const int n = Count(v);
  if (first > last) std::swap(first, last);
  if (first == last) {
    first = 0;
    last = n - 1;
  }
  if (first < 0 || last >= n || last - first < 1) return;
  if (last - first > 1 && PtEqual(v[first].Pt(), v[last].Pt())) --last;

  std::vector<TVertex> fresh;  // replaces first .. last-1; vertex last follows
  if (amount == 0) {
    fresh.push_back(v[first]);
  } else {
    std::vector<TPointF> points = VertexPoints(std::span<const TVertex>(v).subspan(
        static_cast<std::size_t>(first), static_cast<std::size_t>(last - first + 1)));
    if (amount < 0) {
      // Midpoints replace the range's points; the range's last point follows them.
      ReduceToMidpoints(points, static_cast<float>(std::abs(amount)) * 5.0f);
      if (points.empty()) return;  // too few points to reduce: left as it was
    } else {
      SimplifyPolyline(points, 0, 0.0f, static_cast<float>(amount) * 5.0f);
      points.pop_back();  // the range's last point, kept as it is
    }
    fresh = PlainVertices(points);
  }
  v.erase(v.begin() + first, v.begin() + last);
  v.insert(v.begin() + first, fresh.begin(), fresh.end());
  last = first + static_cast<int>(fresh.size());
}

bool MakeCorner(TLine& line, int first, int& last) {
  if (first > last) std::swap(first, last);
  std::vector<TVertex>& v = line.vertices;
  if (first < 0 || last >= Count(v) || last - first < 3) return false;
  auto pt = [&v](int i) { return v[static_cast<std::size_t>(i)].Pt(); };
  TPointF a1, a2, b1, b2;
  const bool two = last - first == 3;
  if (two) {
    a1 = pt(first), a2 = pt(first + 1);
    b1 = pt(last), b2 = pt(last - 1);
  } else {
    a1 = MidPoint(pt(first), pt(first + 1)), a2 = MidPoint(pt(first + 1), pt(first + 2));
    b1 = MidPoint(pt(last - 1), pt(last)), b2 = MidPoint(pt(last - 2), pt(last - 1));
  }
  TPointF x;
  if (!IntersectLines(a1, a2, x, b1, b2)) return false;
  std::vector<TVertex> inner;
  if (two) inner = {MakeVertex(x)};
  else inner = {MakeVertex(a2), MakeVertex(x), MakeVertex(b2)};
  v.erase(v.begin() + first + 1, v.begin() + last);
  v.insert(v.begin() + first + 1, inner.begin(), inner.end());
  last = first + 1 + static_cast<int>(inner.size());
  return true;
}

bool CutOutNotch(int index, TPointF& tip, TLine& line) {
  std::vector<TVertex>& v = line.vertices;
  const int n = Count(v);
  if (n < 3) return false;
  const int w0 = std::clamp(index - 10, 0, n - 1);
  const int w1 = std::clamp(index + 10, 0, n - 1);
  int s = w0;
  if (!(SharpestVertex(v, w0, w1, s) < kSpikeAngle) || s <= 2 || s >= n - 3) return false;
  tip = v[s].Pt();
  int f1 = w0, f2 = w1;
  SharpestVertex(v, w0, s, f1);
  SharpestVertex(v, s, w1, f2);
  if (f2 - f1 > 1) v.erase(v.begin() + f1 + 1, v.begin() + f2);
  return true;
}

bool MarkCornerNear(int index, TLine& line) {
  std::vector<TVertex>& v = line.vertices;
  const int n = Count(v);
  if (n == 0) return false;
  const int w0 = std::clamp(index - 5, 0, n - 1);
  const int w1 = std::clamp(index + 5, 0, n - 1);
  for (int i = w0; i <= w1; ++i) v[i].flags &= ~kVertexCorner;
  int s = w0;
  if (!(SharpestVertex(v, w0, w1, s) < kSpikeAngle) || s <= 2 || s >= n - 3) return false;
  v[s].flags |= kVertexCorner;
  return true;
}

bool Tidy(TLine& line) {
  std::vector<TVertex>& v = line.vertices;
  if (Count(v) < 3 || (line.flags & kLineTidied)) return false;
  const bool closed = PtEqual(v.front().Pt(), v.back().Pt());
  int first = 0, last = Count(v) - 1;
  Smoother().FitArcsToRange(v, first, last, 200.0f);
  if (Count(v) > 2) {
    first = 0;
    last = Count(v) - 1;
    ResampleRange(line, first, last, 2);
    RefineLongSegments(line);
  }
  line.flags |= kLineTidied;
  if (closed) SetXY(v.back(), v.front().Pt());
  RegenerateWithOffset(line);
  return true;
}

void RefineLongSegments(TLine& line) {
  std::vector<TVertex>& v = line.vertices;
  if (v.size() < 3) return;
  auto len = [&v](int k) { return VertexDistance(v[k - 1], v[k]); };  // segment k-1 -> k
  // The midpoint of segment k-1 -> k: four-point with both outer neighbours, plain without.
  auto split = [&v](int k) {
    const int n = Count(v);
    TPointF b = v[k - 1].Pt(), c = v[k].Pt();
    TPointF p = MidPoint(b, c);
    if (k >= 2 && k + 1 < n) {
      TPointF a = v[k - 2].Pt(), d = v[k + 1].Pt();
      MatchSegmentLength(b, c, a, b);
      MatchSegmentLength(b, c, d, c);
      TPointF q{9.0f / 16.0f * (b.x + c.x) - 1.0f / 16.0f * (a.x + d.x),
                9.0f / 16.0f * (b.y + c.y) - 1.0f / 16.0f * (a.y + d.y)};
      if (std::isfinite(q.x) && std::isfinite(q.y)) p = q;
    }
    InsertVertex(k, v, MakeVertex(p));
  };
  float r = len(1);
  int added = 0;
  for (int k = 2; k < Count(v) && added < kMaxRefinePoints;) {
    const float l = len(k);
    if (std::fabs(l - r) <= 500.0f) {
      r = l;
      ++k;
    } else if (l < r) {
      split(k - 1);  // the longer previous segment; the current one moves up by one
      ++added;
      r /= 2;
      ++k;
    } else {
      split(k);  // the current one, looked at again once shortened
      ++added;
    }
  }
}

void SimplifyToSettings(TLine& line) {
  std::vector<TPointF> points = line.points;
  Smoother().Simplify(points);
  line.vertices = PlainVertices(points);
}

void MakeSymmetric(TLine& line) {
  std::vector<TVertex>& v = line.vertices;
  const int n = Count(v);
  if (n < 2) return;
  const TPointF f = v.front().Pt(), l = v.back().Pt();
  if (PtEqual(f, l)) return;
  const TPointF m = MidPoint(f, l);
  // Perpendicular bisector of F L: (L - F) . P - (L - F) . M = 0.
  const float a = l.x - f.x, b = l.y - f.y, c = -(a * m.x + b * m.y);
  int i = 0;
  TPointF x;
  for (int k = 1; k < n && i == 0; ++k)
    if (SegmentCrossesLine(v[k - 1].Pt(), v[k].Pt(), x, a, b, c)) i = k;
  if (i == 0) return;
  v.resize(static_cast<std::size_t>(i));
  for (int k = i - 1; k >= 0; --k) v.push_back(v[k]);
  // The mirror line runs along the bisector, through M in the direction of X -> M. When X
  // falls on M that direction is lost; the bisector's own direction (L - F turned a quarter)
  // is the same line and is taken then.
  TPointF along = PtEqual(x, m) ? TPointF{m.x - b, m.y + a} : TPointF{2 * m.x - x.x, 2 * m.y - x.y};
  MirrorVerticesLine(std::span<TVertex>(v).subspan(static_cast<std::size_t>(i)), along, m);
}

bool SetAttributes(int width, TLine& line, uint32_t colour, int edgeMode, int style, bool fold,
                   bool auxiliary) {
  const uint32_t old = line.flags;
  const uint32_t oldColour = line.colour;
  uint32_t f = old & ~(kLineWidthMask | kLineOutputMask | kLineStyleMask | kLineFolds | kLineAuxiliary);
  f |= (static_cast<uint32_t>(width) & 0xFu) << kLineWidthShift;
  f |= static_cast<uint32_t>(edgeMode) & kLineOutputMask;
  f |= (static_cast<uint32_t>(style) & 0x3u) << kLineStyleShift;
  if (fold) f |= kLineFolds;
  if (auxiliary) f |= kLineAuxiliary;
  line.flags = f;
  line.colour = colour;
  return ((old ^ f) & (kLineWidthMask | kLineAuxiliary)) != 0 || oldColour != colour;
}

void ReconnectNext(TLine* list, TLine& line, TPointF oldEnd) {
  TLine* next = NextLineInLoop(&line, list);
  if (next == nullptr || next->vertices.empty() || line.vertices.empty()) return;
  if (!PtEqual(next->vertices.front().Pt(), oldEnd)) return;
  SetXY(next->vertices.front(), line.vertices.back().Pt());
  RegenerateWithOffset(*next);
}

void ReconnectPrev(TLine* list, TLine& line, TPointF oldStart) {
  TLine* prev = PrevLineInLoop(list, &line);
  if (prev == nullptr || prev->vertices.empty() || line.vertices.empty()) return;
  if (!PtEqual(prev->vertices.back().Pt(), oldStart)) return;
  SetXY(prev->vertices.back(), line.vertices.front().Pt());
  RegenerateWithOffset(*prev);
}

// ---------------------------------------------------------------------------------------
// Tests and utilities

bool IsRingOpen(const TLine* list) {
  for (const TLine* l = list; l != nullptr; l = l->next) {
    const TLine* n = l->next != nullptr ? l->next : list;
    // A line without points cannot join its neighbour.
    if (l->points.empty() || n->points.empty()) return true;
    const TPointF a = l->points.back(), b = n->points.front();
    if (!PtNear(a.x, a.y, b.x, b.y)) return true;
  }
  return false;
}

bool VertexHitsRect(int& index, const TLine& line, const TBoxF& box, bool flag) {
  if (flag) {
    for (int i = 0; i < Count(line.vertices); ++i) {
      const TVertex& v = line.vertices[i];
      if (v.x >= box.x0 && v.x <= box.x1 && v.y >= box.y0 && v.y <= box.y1) {
        index = i;
        return true;
      }
    }
    return false;
  }
  const std::vector<TPointF> points = VertexPoints(line.vertices);
  return PolylineHitsRect(box, points, index) != 0;
}

bool InterpolateYAtX(std::span<const TPointF> points, float& value) {
  const float x = value;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const TPointF p = points[i - 1], q = points[i];
    if (x < std::min(p.x, q.x) || x > std::max(p.x, q.x)) continue;
    if (p.x == q.x) value = (p.y + q.y) / 2;
    else value = p.y + (x - p.x) * (q.y - p.y) / (q.x - p.x);
    return true;
  }
  return false;
}

bool SameShapePolylines(std::span<const TPointF> a, std::span<const TPointF> b) {
  if (a.size() < 2 || b.size() < 2) return false;
  std::vector<TPointF> pa(a.begin(), a.end());
  std::vector<TPointF> pb(b.rbegin(), b.rend());
  SetAngle(-SegmentAngle(pa.front(), pa.back()));
  RotatePoints(pa.front(), pa);
  SetAngle(-SegmentAngle(pb.front(), pb.back()));
  RotatePoints(pb.front(), pb);
  MovePoints(pb, pa.front().x - pb.front().x, pa.front().y - pb.front().y);
  if (std::fabs(pa.back().x - pb.back().x) > 50.0f) return false;
  const float s = Distance(pa.front(), pa.back()) / 4;
  for (int k = 1; k <= 3; ++k) {
    float ya = pa.front().x + static_cast<float>(k) * s, yb = ya;
    if (!InterpolateYAtX(pa, ya) || !InterpolateYAtX(pb, yb)) return false;
    if (std::fabs(ya - yb) > 50.0f) return false;
  }
  return true;
}

namespace {

// A curve's crossing lies on its course, not on its control points' polygon: the crossing of
// the walked segment with the crossed line's rendered points nearest to it, within this
// (0.01 mm) of it, or within the length of the crossed control segment, as far as a spline
// may run from its control polygon there; the crossing as it is when none lies so near.
constexpr float kCourseCrossingReach = 1000.0f;

void PutCrossingOnCourse(TLineCross& c) {
  if (c.line == nullptr || c.walked == nullptr || c.j == 0 || c.line->CurveType() == 4) return;
  const std::vector<TVertex>& w = c.walked->vertices;
  const std::vector<TVertex>& o = c.line->vertices;
  if (c.i < 1 || c.i >= Count(w) || c.j >= Count(o)) return;
  const TPointF p = w[static_cast<std::size_t>(c.i) - 1].Pt(), q = w[static_cast<std::size_t>(c.i)].Pt();
  const std::vector<TPointF>& course = c.line->points;
  const TPointF at{c.x, c.y};
  float best = std::max(kCourseCrossingReach,
                        Distance(o[static_cast<std::size_t>(c.j) - 1].Pt(), o[static_cast<std::size_t>(c.j)].Pt()));
  for (std::size_t k = 1; k < course.size(); ++k) {
    TPointF x;
    if (!IntersectSegments(p, q, x, course[k - 1], course[k])) continue;
    if (Distance(x, at) < best) {
      best = Distance(x, at);
      c.x = x.x;
      c.y = x.y;
    }
  }
  // On a closed line a crossing at the start of its course is that start, where the line is
  // not divided.
  if (course.size() > 2 && PtEqual(course.front(), course.back()) && Smoother().PointsNear(TPointF{c.x, c.y}, course.front())) {
    c.x = course.front().x;
    c.y = course.front().y;
  }
}

}  // namespace

int FindTwoCrossings(TLine* list, std::array<TLineCross, 2>& pair, TLine* walked) {
  pair[0] = TLineCross{list, 0, 0, 0, walked, 1};
  if (!NextCrossing(pair[0])) return 0;
  pair[1] = TLineCross{list, 0, pair[0].x, pair[0].y, walked, pair[0].i};
  const int found = NextCrossing(pair[1]) ? 2 : 1;
  for (TLineCross& c : pair) PutCrossingOnCourse(c);
  return found;
}

bool NextCrossing(TLineCross& record) {
  record.j = 0;
  if (record.walked == nullptr) return false;
  const std::vector<TVertex>& w = record.walked->vertices;
  for (int i = std::max(record.i, 1); i < Count(w); ++i) {
    const TPointF p = w[i - 1].Pt(), q = w[i].Pt();
    for (TLine* l = record.line; l != nullptr; l = l->next) {
      if (l == record.walked) continue;
      const std::vector<TVertex>& o = l->vertices;
      for (int j = 1; j < Count(o); ++j) {
        const TPointF r = o[j - 1].Pt(), s = o[j].Pt();
        if (StrictlySameSide(Cross(p, q, r), Cross(p, q, s))) continue;
        if (StrictlySameSide(Cross(r, s, p), Cross(r, s, q))) continue;
        TPointF x;
        if (!IntersectLines(p, q, x, r, s)) continue;  // parallel
        // A crossing at a node is the node itself: met again from the node's other segment,
        // it is computed a few units in the last place off, and would count twice.
        for (const TPointF node : {r, s, p, q})
          if (PtNear(x.x, x.y, node.x, node.y)) {
            x = node;
            break;
          }
        if (std::fabs(x.x - record.x) < kEqualTol && std::fabs(x.y - record.y) < kEqualTol) continue;
        record.line = l;
        record.j = j;
        record.x = x.x;
        record.y = x.y;
        record.i = i;
        return true;
      }
    }
  }
  return false;
}

void TrimBetweenCrossings(std::array<TLineCross, 2>& pair) {
  TLine* walked = pair[0].walked;
  if (walked == nullptr || pair[0].j == 0 || pair[1].j == 0) return;
  std::vector<TVertex>& v = walked->vertices;
  const int n = Count(v);
  if (n < 2) return;
  const TLineCross& ca = pair[0].i <= pair[1].i ? pair[0] : pair[1];
  const TLineCross& cb = pair[0].i <= pair[1].i ? pair[1] : pair[0];
  const TPointF a{ca.x, ca.y}, b{cb.x, cb.y};
  auto near = [](TPointF p, TPointF q) { return PtNear(p.x, p.y, q.x, q.y) != 0; };
  int ia = std::clamp(ca.i, 0, n - 1), ib = std::clamp(cb.i, 0, n - 1);
  int start = near(a, v[ia].Pt()) ? ia : std::max(ia - 1, 0);
  int end = ib >= 1 && near(b, v[ib - 1].Pt()) ? ib - 1 : ib;
  std::vector<TVertex> kept;
  if (end > start) kept.assign(v.begin() + start, v.begin() + end + 1);
  else kept.resize(2);  // both crossings on one stretch: just the two points
  kept.front() = MakeVertex(a);
  kept.back() = MakeVertex(b);
  v = std::move(kept);
  pair[0].i = 0;
  pair[1].i = 0;
}

// ---------------------------------------------------------------------------------------
// Closing a ring for output

namespace {

struct TRingEnds {
  TLine* line = nullptr;
  int start = 0;
  int end = 0;
};

// Inserts p at index into ring entry e's points, keeping its indices on their points.
void InsertRingPoint(TRingEnds& e, int index, TPointF p) {
  InsertPoint(index, e.line->points, p);
  if (e.start >= index) ++e.start;
  if (e.end >= index) ++e.end;
}

// Trims the start (atStart) or the end of e's points by length and keeps its indices on
// the same points where they survive.
void TrimRingEnd(TRingEnds& e, bool atStart, float length) {
  std::vector<TPointF>& p = e.line->points;
  const int before = static_cast<int>(p.size());
  ExtendTrimEnds(p, atStart ? -length : 0.0f, atStart ? 0.0f : -length);
  const int n = static_cast<int>(p.size());
  if (atStart) {
    e.start = 0;
    e.end = std::clamp(e.end - (before - n), 0, std::max(n - 1, 0));
  } else {
    e.start = std::clamp(e.start, 0, std::max(n - 1, 0));
    e.end = std::max(n - 1, 0);
  }
}

// Boxes of a polyline's segments in an implicit binary tree (leaves at size + i, each inner
// node the union of its two children), so that a search for the first segment crossing a
// given one skips every stretch whose box misses it. A box is taken exactly as
// SegBoxesOverlap takes it, so nothing that test would pass is ever skipped.
struct TSegBox {
  float x0, y0, x1, y1;
};

class TSegBoxTree {
 public:
  explicit TSegBoxTree(std::span<const TPointF> p) {
    const int segs = std::max(static_cast<int>(p.size()) - 1, 0);
    while (size_ < segs) size_ *= 2;
    // An empty leaf's inverted box overlaps nothing.
    constexpr float inf = std::numeric_limits<float>::infinity();
    boxes_.assign(2 * static_cast<std::size_t>(size_), TSegBox{inf, inf, -inf, -inf});
    for (int i = 0; i < segs; ++i) boxes_[size_ + i] = BoxOf(p[i], p[i + 1]);
    for (int i = size_ - 1; i >= 1; --i) {
      const TSegBox& a = boxes_[2 * i];
      const TSegBox& b = boxes_[2 * i + 1];
      // fmin/fmax skip a NaN coordinate: such a leaf never overlaps anything anyway.
      boxes_[i] = {std::fmin(a.x0, b.x0), std::fmin(a.y0, b.y0), std::fmax(a.x1, b.x1),
                   std::fmax(a.y1, b.y1)};
    }
  }

  static TSegBox BoxOf(TPointF a, TPointF b) {
    return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmax(a.x, b.x), std::fmax(a.y, b.y)};
  }

  // The smallest leaf index below end whose box overlaps q and for which accept is true;
  // -1 when none. Children are visited left first, so leaves come in index order.
  template <class F>
  int First(const TSegBox& q, int end, F&& accept) const {
    struct TNode {
      int node, lo, width;  // leaves lo .. lo + width - 1
    };
    // Depth is at most 31, and each level leaves one right child waiting.
    TNode stack[64];
    int top = 0;
    stack[top++] = {1, 0, size_};
    while (top > 0) {
      const TNode t = stack[--top];
      if (t.lo >= end) continue;
      const TSegBox& b = boxes_[t.node];
      if (!(q.x0 <= b.x1 && b.x0 <= q.x1 && q.y0 <= b.y1 && b.y0 <= q.y1)) continue;
      if (t.width == 1) {
        if (accept(t.lo)) return t.lo;
        continue;
      }
      const int half = t.width / 2;
      stack[top++] = {2 * t.node + 1, t.lo + half, half};  // right waits, left goes first
      stack[top++] = {2 * t.node, t.lo, half};
    }
    return -1;
  }

 private:
  int size_ = 1;
  std::vector<TSegBox> boxes_;
};

void LengthenForRing(TLine& line) {
  std::vector<TPointF>& p = line.points;
  if (p.size() < 2) return;
  auto lengthen = [&p](bool atStart, bool given, float ext) {
    const std::size_t n = p.size();
    TPointF& end = atStart ? p[0] : p[n - 1];
    const TPointF inner = atStart ? p[1] : p[n - 2];
    if (!given) end = PointBeyond(end, inner, kRingExtension);
    else if (ext >= 0) end = PointBeyond(end, inner, ext);
    else ExtendTrimEnds(p, atStart ? ext : 0.0f, atStart ? 0.0f : ext);
  };
  lengthen(true, (line.flags & kLineStartExt) != 0, FiniteOr(line.startExt, 0));
  lengthen(false, (line.flags & kLineEndExt) != 0, FiniteOr(line.endExt, 0));
}

}  // namespace

bool FindRingJoint(std::span<const TPointF> pl, std::span<const TPointF> pn, TPointF& x, int& segL,
                   int& segN) {
  const int sl = static_cast<int>(pl.size()) - 1;  // segments of L
  const int sn = static_cast<int>(pn.size()) - 1;
  if (sl <= 0 || sn <= 0) return false;
  const TSegBoxTree tree(pn);
  for (int s = sl - 1; s >= 0; --s) {
    // In L's first half only N's first half counts: 2m < sn.
    const int end = 2 * (s + 1) > sl ? sn : (sn + 1) / 2;
    TPointF hit;
    const int m = tree.First(TSegBoxTree::BoxOf(pl[s], pl[s + 1]), end, [&](int k) {
      return IntersectSegments(pl[s], pl[s + 1], hit, pn[k], pn[k + 1]) != 0;
    });
    if (m >= 0) {
      x = hit;
      segL = s;
      segN = m;
      return true;
    }
  }
  return false;
}

void CloseRing(TLine* list) {
  std::vector<TRingEnds> ring;
  for (TLine* l = list; l != nullptr; l = l->next) {
    LengthenForRing(*l);
    ring.push_back({l, 0, std::max(static_cast<int>(l->points.size()) - 1, 0)});
  }
  const std::size_t count = ring.size();
  for (std::size_t k = 0; k < count; ++k) {
    TRingEnds& el = ring[k];
    TRingEnds& en = ring[(k + 1) % count];
    std::vector<TPointF>& pl = el.line->points;
    std::vector<TPointF>& pn = en.line->points;
    TPointF x;
    int segL = 0, segN = 0;
    if (!FindRingJoint(pl, pn, x, segL, segN)) {
      if ((el.line->flags & kLineEndExt) == 0) TrimRingEnd(el, false, kRingExtension);
      if ((en.line->flags & kLineStartExt) == 0) TrimRingEnd(en, true, kRingExtension);
      el.end = std::max(static_cast<int>(pl.size()) - 1, 0);
      en.start = 0;
      continue;
    }
    // N's start, then L's end (for a one-line ring both are the same array).
    if (PtEqual(pn[segN], x)) en.start = segN;
    else if (PtEqual(pn[segN + 1], x)) en.start = segN + 1;
    else {
      InsertRingPoint(en, segN + 1, x);
      en.start = segN + 1;
      if (en.line == el.line && segL >= segN + 1) ++segL;
    }
    if (PtEqual(pl[segL + 1], x)) el.end = segL + 1;
    else if (PtEqual(pl[segL], x)) el.end = segL;
    else {
      InsertRingPoint(el, segL + 1, x);
      el.end = segL + 1;
    }
  }
  for (TRingEnds& e : ring) {
    std::vector<TPointF>& p = e.line->points;
    if (p.empty()) continue;
    const int n = static_cast<int>(p.size());
    const int a = std::clamp(e.start, 0, n - 1), b = std::clamp(e.end, 0, n - 1);
    std::vector<TPointF> kept;
    if (a <= b) kept.assign(p.begin() + a, p.begin() + b + 1);
    else kept.assign(std::make_reverse_iterator(p.begin() + a + 1), std::make_reverse_iterator(p.begin() + b));
    p = std::move(kept);
  }
}
