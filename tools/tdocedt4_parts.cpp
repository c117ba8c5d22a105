// The split (113), merge (114) and assemble (166) tools: one part cut in two along an inner
// line, two parts joined along a pair of outline lines of one shape, and parts put together
// point on point.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "document/globals.h"
#include "document/shellhooks.h"
#include "document/tdat.h"
#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "geometry/polygon.h"
#include "geometry/transform.h"
#include "model/basepoint.h"
#include "model/carry.h"
#include "model/frontstate.h"
#include "model/kindxform.h"
#include "model/line.h"
#include "model/merge.h"
#include "model/outline.h"
#include "model/part.h"
#include "model/propagate.h"
#include "model/series.h"
#include "model/split.h"
#include "model/stretch.h"
#include "platform/feedback.h"
#include "platform/message_box.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "tools/tdocedt4.h"

namespace {

constexpr uint32_t kShift = 0x4u;
constexpr uint32_t kCtrl = 0x8u;
constexpr uint32_t kAlt = 0x20u;
constexpr uint32_t kSplitPick = 0x10000u;
constexpr uint32_t kMergePick = 0x1010000u;
constexpr uint32_t kAssembleFirstPick = 0x10013FFFu;
constexpr uint32_t kAssemblePick = 0x13FFFu;
constexpr int kPenOutlineFlash = 8;
constexpr float kSplitReach = 500.0f;     // 5 mm: the cut line reaches past the outline
constexpr float kSplitDistance = 200.0f;  // 2 mm between the two parts after a split
constexpr uint32_t kCutLineClearedFlags = kLineAuxiliary | 0x400000u;

const auto kGlyph = [](TBasePoint& b) { BuildGlyph(b); };

std::vector<TLine*> ListOf(TLine* head) {
  std::vector<TLine*> out;
  for (TLine* l = head; l != nullptr; l = l->next) out.push_back(l);
  return out;
}

// Links the lines into one list in the order given; returns its head.
TLine* Relink(const std::vector<TLine*>& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i) lines[i]->next = i + 1 < lines.size() ? lines[i + 1] : nullptr;
  return lines.empty() ? nullptr : lines.front();
}

bool Contains(const TLine* list, const TLine* line) {
  for (; list != nullptr; list = list->next)
    if (list == line) return true;
  return false;
}

// The outline polygon closed for the winding number.
std::vector<TPointF> ClosedOutline(const TPart& part) {
  std::vector<TPointF> polygon = part.outline;
  if (!polygon.empty() && !(polygon.front() == polygon.back())) polygon.push_back(polygon.front());
  return polygon;
}

// How near p the courses of the lines come, the last line (the cut) left out.
float DistanceToLines(TPointF p, const std::vector<TLine*>& lines) {
  float d = std::numeric_limits<float>::max();
  for (std::size_t k = 0; k + 1 < lines.size(); ++k) {
    const std::vector<TPointF> course = LineCourse(*lines[k]);
    if (course.empty()) continue;
    TPointF q = p;
    NearestOnPolyline(q, course);
    d = std::min(d, Distance(p, q));
  }
  return d;
}

bool Inside(const std::vector<TPointF>& polygon, TPointF p) {
  return polygon.size() >= 3 && WindingNumber(polygon, p) != 0;
}

float Angle(const TVertex& from, const TVertex& to) { return SegmentAngle(from.Pt(), to.Pt()); }

TPointF Diff(TPointF a, TPointF b) { return {a.x - b.x, a.y - b.y}; }

}  // namespace

// ---------------------------------------------------------------------------------------
// Split

void TDocEdt4::SplitOnLButtonDown(uint32_t flags) {
  pick.filter = kSplitPick;
  if (HitTest() != kPickInnerLine || pick.part == nullptr) return;
  TPart& part = *pick.part;
  TLine& line = *static_cast<TLine*>(pick.object);
  if (line.points.size() < 2 || line.vertices.size() < 2) return;
  buffers.window.SelectPen(Dat().PenAt(kPenOutlineFlash));
  DrawStrokes(line.points);
  if ((flags & kCtrl) == 0 && MessageBoxKind(kBoxAsk, "确认拆分吗？") == 0) {
    Present();
    return;
  }
  TBusyCursor busy;
  const unsigned refusedBefore = RefusedStretches();
  // The crossings are looked for on a lengthened copy: the line itself stays as it is until
  // the split is sure to succeed.
  TLine probe;
  probe.vertices = line.vertices;
  std::vector<TVertex>& v = probe.vertices;
  const std::size_t n = v.size();
  const TPointF head = PointBeyond(v[0].Pt(), v[1].Pt(), kSplitReach);
  const TPointF tail = PointBeyond(v[n - 1].Pt(), v[n - 2].Pt(), kSplitReach);
  v[0].x = head.x, v[0].y = head.y;
  v[n - 1].x = tail.x, v[n - 1].y = tail.y;
  std::array<TLineCross, 2> pair{};
  std::array<TLine*, 2> starts{};
  if (FindTwoCrossings(part.outlineLines, pair, &probe) < 2 ||
      !SplitOutlineAtCrossings(part, pair, false, starts)) {
    BeepLow();
    Present();
    return;
  }
  // The trial split could not keep an outline line on its course: nothing is split.
  if (RefuseCourseNotHeld(refusedBefore, true)) {
    Present();
    return;
  }
  TrimBetweenCrossings(pair);
  line.vertices = probe.vertices;
  UnlinkLine(part.innerLines, &line);
  RemoveLineDependants(part, line, pattern.pieces);
  line.flags = (line.flags & ~(kLineOutputMask | kCutLineClearedFlags)) | kOutFullCut;
  Regenerate(line);
  TLine* copy = nullptr;
  if (SplitPart(part, pair, line, copy, kSplitDistance) == nullptr) {
    AppendLine(part.innerLines, &line);
    Regenerate(line);
    BeepLow();
    Present();
    return;
  }
  CommitEdit();
}

bool TDocEdt4::SplitOutlineAtCrossings(TPart& part, std::array<TLineCross, 2>& pair, bool keep,
                                       std::array<TLine*, 2>& starts) {
  starts = {nullptr, nullptr};
  if (pair[0].line == nullptr || pair[1].line == nullptr || pair[0].j == 0 || pair[1].j == 0) return false;
  if (!Contains(part.outlineLines, pair[0].line) || !Contains(part.outlineLines, pair[1].line)) return false;
  // Crossing 0 comes first along a line that holds both.
  if (pair[0].line == pair[1].line) {
    const std::vector<TVertex>& v = pair[0].line->vertices;
    const auto at = [&](const TLineCross& c) {
      const std::size_t j = std::min<std::size_t>(static_cast<std::size_t>(c.j), v.size() - 1);
      return Distance(TPointF{c.x, c.y}, v[j].Pt());
    };
    if (pair[1].j < pair[0].j || (pair[1].j == pair[0].j && at(pair[1]) > at(pair[0]))) std::swap(pair[0], pair[1]);
  }
  // A split that is kept carries what stands on the lines onto their halves; it is made only
  // once a trial on the bare lines showed that the two starts differ.
  if (keep && !SplitOutlineAtCrossings(part, pair, false, starts)) return false;
  const std::vector<TLine*> before = ListOf(part.outlineLines);
  std::unordered_map<TLine*, std::vector<TVertex>> saved;
  saved[pair[0].line] = pair[0].line->vertices;
  saved[pair[1].line] = pair[1].line->vertices;

  // The line that starts at a crossing once the line was split there; half receives the
  // second half (the line itself when the crossing is its start), null when none was made.
  auto splitAt = [&](TLine* crossed, int index, TPointF p, TLine*& half) -> TLine* {
    half = nullptr;
    if (keep) {
      half = SplitLineKeepingRecords(part, *crossed, index, p, pattern.pieces);
      // Not divided where the line starts already (a closed curve starts on its course).
      if (half == nullptr && ((!crossed->vertices.empty() && PtEqual(crossed->vertices.front().Pt(), p)) ||
                              (!crossed->points.empty() && PtEqual(crossed->points.front(), p))))
        half = crossed;
    } else {
      TLine* first = crossed;
      SplitLineAtPoint(first, half, index, p);
    }
    if (half != nullptr) return half;
    return crossed->next != nullptr ? crossed->next : part.outlineLines;
  };
  const TPointF p0{pair[0].x, pair[0].y};
  const TPointF p1{pair[1].x, pair[1].y};
  TLine* half = nullptr;
  TLine* h = splitAt(pair[0].line, pair[0].j, p0, half);
  TLine* crossed1 = pair[1].line;
  int index1 = pair[1].j;
  if (crossed1 == pair[0].line && half != nullptr) {
    // Crossing 1 lies on the second half now: its index is counted there anew.
    crossed1 = half;
    index1 = VertexInsertIndex(half->vertices, p1);
  }
  TLine* g = splitAt(crossed1, index1, p1, half);
  starts = {h, g};
  const bool apart = g != h;
  if (keep) return apart;
  // Back as it was: the halves made here go, the lines get their control points back.
  for (TLine* l = part.outlineLines; l != nullptr;) {
    TLine* following = l->next;
    if (std::find(before.begin(), before.end(), l) == before.end()) DeleteLine(l);
    l = following;
  }
  for (auto& [l, vertices] : saved) l->vertices = vertices;
  part.outlineLines = Relink(before);
  starts = {nullptr, nullptr};
  return apart;
}

TPart* TDocEdt4::SplitPart(TPart& part, std::array<TLineCross, 2>& pair, TLine& cut, TLine*& copy,
                           float distance, const TPointF* corner) {
  copy = nullptr;
  if (cut.vertices.size() < 2) return nullptr;
  // Until the two outlines take them, the cut line is in no list and its copy is held here:
  // should memory run out before, the copy is freed and the cut line goes to the part's
  // inner lines, so that it goes with the part when the failed command is undone.
  std::unique_ptr<TLine> made;
  TPart* other = nullptr;
  std::vector<TLine*> kept, given;
  try {
    std::array<TLine*, 2> starts{};
    if (!SplitOutlineAtCrossings(part, pair, true, starts)) return nullptr;
    TLine* h = starts[0];
    TLine* g = starts[1];
    const TPointF p0{pair[0].x, pair[0].y};

    ClearGraded(part);
    other = CreatePart(part.Layer());
    other->flags = part.flags;
    other->colour = part.colour;
    other->next = part.next;
    part.next = other;

    // The cut line runs from crossing 0 to crossing 1, its copy back.
    made.reset(CloneAttributes(cut));
    made->vertices = cut.vertices;
    copy = made.get();
    if (Distance(cut.vertices.front().Pt(), p0) <= Distance(cut.vertices.back().Pt(), p0)) ReverseVertices(copy->vertices);
    else ReverseVertices(cut.vertices);

    // The part keeps the ring from g up to the line before h, the new part from h to before g.
    const std::vector<TLine*> ring = ListOf(part.outlineLines);
    const auto ih = static_cast<std::size_t>(std::find(ring.begin(), ring.end(), h) - ring.begin());
    const auto ig = static_cast<std::size_t>(std::find(ring.begin(), ring.end(), g) - ring.begin());
    for (std::size_t k = ig; k != ih; k = (k + 1) % ring.size()) kept.push_back(ring[k]);
    for (std::size_t k = ih; k != ig; k = (k + 1) % ring.size()) given.push_back(ring[k]);
    kept.push_back(&cut);
    given.push_back(copy);
    // The side whose old edges pass through the corner goes to the new part, at a tie the
    // side with a line starting there: the part keeps the rest with its base points and
    // grading. Told by the courses, as a corner inside a closed line starts no line.
    bool cornerKept = false;
    if (corner != nullptr) {
      const float inKept = DistanceToLines(*corner, kept), inGiven = DistanceToLines(*corner, given);
      cornerKept = inKept < inGiven;
      if (inKept == inGiven)
        cornerKept = std::any_of(kept.begin(), kept.end() - 1, [corner](const TLine* l) {
          return !l->vertices.empty() && PtEqual(l->vertices.front().Pt(), *corner);
        });
    }
    if (cornerKept) std::swap(kept, given);
    part.outlineLines = Relink(kept);
    other->outlineLines = Relink(given);
    made.release();
  } catch (const std::bad_alloc&) {
    copy = nullptr;
    AppendLine(part.innerLines, &cut);
    throw;
  }
  for (TLine* l : kept) Regenerate(*l);
  for (TLine* l : given) Regenerate(*l);
  UpdateOutline(part, kGlyph);
  UpdateOutline(*other, kGlyph);

  // Inner lines crossed by the cut are cut there, each piece keeping what stands on it.
  for (TLine* l = part.innerLines; l != nullptr;) {
    TLine* following = l->next;
    CutLinesByPolylineKeepingRecords(part, *l, cut.points, pattern.pieces);
    l = following;
  }
  MoveInnerElements(part, *other);
  MoveSizeLabelsInside(part, *other);
  CompletePart(*other);

  if (distance != 0.0f) {
    const TPointF f = copy->vertices.front().Pt();
    const TPointF l = copy->vertices.back().Pt();
    const TPointF m{(other->box.x0 + other->box.x1) / 2.0f, (other->box.y0 + other->box.y1) / 2.0f};
    float d = distance;
    // Towards the side of the new part's box centre.
    if ((l.x - f.x) * (m.y - f.y) - (l.y - f.y) * (m.x - f.x) > 0.0f) d = -d;
    const float a = SegmentAngle(l, f);
    const TPointF shift{-d * std::sin(a), d * std::cos(a)};
    Move(shift, *other);
  }
  if (part.sizeLabels == nullptr) {
    const uint32_t mode = (front.setup.cutFlags & kCutSizeLabels) != 0 ? kOutHalfCut : kOutPen;
    CreateSizeLabel(Shell().SizeLabelCharSize(), part, SizedName(pattern.series), mode);
    PlaceBaseBelowLabel(part, kGlyph);
  }
  RebuildPart(part);
  RebuildPart(*other);
  return other;
}

void TDocEdt4::MoveInnerElements(TPart& part, TPart& other) {
  const std::vector<TPointF> polygon = ClosedOutline(other);
  TTakeChoice choice;
  choice.innerLine = [&](const TLine& l) {
    const std::vector<TVertex>& v = l.vertices;
    if (v.empty()) return false;
    if (v.size() == 1) return Inside(polygon, v[0].Pt());
    if (v.size() == 2) return Inside(polygon, {(v[0].x + v[1].x) / 2.0f, (v[0].y + v[1].y) / 2.0f});
    for (std::size_t i = 1; i + 1 < v.size(); ++i)
      if (Inside(polygon, v[i].Pt())) return true;
    return false;
  };
  choice.inside = [&](TPointF p) { return Inside(polygon, p); };
  for (TLine* l = other.outlineLines; l != nullptr; l = l->next) choice.linkedLines.push_back(l);
  TakeChosenElements(other, part, pattern.pieces, choice);
}

// ---------------------------------------------------------------------------------------
// Merge

void TDocEdt4::MergeOnLButtonDown(uint32_t) {
  pick.filter = kMergePick;
  const int first = HitTest();
  if (first == 0 || pick.part == nullptr) {
    BeepHigh();
    return;
  }
  TPart* a = pick.part;
  TLine* aLine = first == kPickOutlineLine ? static_cast<TLine*>(pick.object) : nullptr;
  buffers.window.SelectPen(Dat().PenAt(kPenOutlineFlash));
  DrawStrokes(aLine != nullptr ? std::span<const TPointF>(aLine->points) : std::span<const TPointF>(a->outline));

  // The loop ends only on Esc, the right button or the second part; deactivation does not
  // end it.
  TPart* b = nullptr;
  TLine* bLine = nullptr;
  for (bool done = false; !done;) {
    TMsg m;
    if (PeekMsg(m, true) == 0) continue;
    switch (m.id) {
      case MsgPaint:
      case MsgTimer:
        DispatchMsg(m);
        break;
      case MsgQuit:
        PostQuit(static_cast<int>(m.wparam));
        done = true;
        break;
      case MsgKeyDown:
        if (m.wparam == KeyEscape) done = true;
        break;
      case MsgRButtonDown:
        if (m.win == 0 || m.win == canvas) done = true;
        break;
      case MsgLButtonDown: {
        if (m.win != 0 && m.win != canvas) break;
        cur.lastMouse = LoopPoint(m);
        pick.filter = kMergePick;
        const int kind = HitTest();
        if (kind == 0 || pick.part == nullptr || pick.part == a) {
          BeepHigh();
          break;
        }
        b = pick.part;
        bLine = kind == kPickOutlineLine ? static_cast<TLine*>(pick.object) : nullptr;
        done = true;
        break;
      }
      default:
        break;
    }
  }
  Present();
  if (b == nullptr) return;

  auto same = [](const TLine* x, const TLine* y) { return SameShapePolylines(x->points, y->points); };
  bool merge = true;
  if (aLine != nullptr && bLine != nullptr) {
    merge = same(aLine, bLine);
  } else if (aLine != nullptr) {
    for (TLine* l = b->outlineLines; l != nullptr && bLine == nullptr; l = l->next)
      if (same(aLine, l)) bLine = l;
  } else if (bLine != nullptr) {
    for (TLine* l = a->outlineLines; l != nullptr && aLine == nullptr; l = l->next)
      if (same(l, bLine)) aLine = l;
  } else {
    for (TLine* x = a->outlineLines; x != nullptr && aLine == nullptr; x = x->next)
      for (TLine* y = b->outlineLines; y != nullptr; y = y->next)
        if (same(x, y)) {
          aLine = x;
          bLine = y;
          break;
        }
  }
  if (aLine == nullptr || bLine == nullptr || a == &pattern.first || b == &pattern.first) {
    BeepHigh();
    return;
  }
  AlignAndMergeParts(*b, *bLine, *a, *aLine, merge);
}

void TDocEdt4::AlignAndMergeParts(TPart& staying, TLine& s, TPart& moving, TLine& m, bool merge) {
  if (s.vertices.size() < 2 || m.vertices.size() < 2) return;
  const float delta = Angle(s.vertices.front(), s.vertices.back()) - Angle(m.vertices.back(), m.vertices.front());
  const bool turn = delta != 0.0f;
  if (turn) Rotate(s.vertices.back().Pt(), moving, delta);
  const TPointF v = Diff(s.vertices.back().Pt(), m.vertices.front().Pt());
  const bool shift = v.x != 0.0f || v.y != 0.0f;
  if (shift) Move(v, moving);
  // Parts that already fit are still merged when asked; an alignment alone needs a change.
  if (merge) {
    if (!MergeParts(staying, s, moving, m)) {
      if (!turn && !shift) return;
      RebuildPart(moving);
    }
  } else {
    if (!turn && !shift) return;
    RebuildPart(moving);
  }
  CommitEdit();
}

bool TDocEdt4::MergeParts(TPart& staying, TLine& s, TPart& moving, TLine& m) {
  if (&staying == &moving || &moving == &pattern.first || &staying == &pattern.first) return false;
  if (!Contains(staying.outlineLines, &s) || !Contains(moving.outlineLines, &m)) return false;
  if (s.vertices.size() < 2 || m.vertices.size() < 2) return false;
  // A ring of one line has nothing to put in place of s.
  if (staying.outlineLines->next == nullptr || moving.outlineLines->next == nullptr) return false;
  // m runs along s the other way: its last point on s's first.
  const TPointF pivot = m.vertices.back().Pt();
  const TPointF v = Diff(s.vertices.front().Pt(), pivot);
  const float delta = Angle(s.vertices.back(), s.vertices.front()) - Angle(m.vertices.front(), m.vertices.back());
  if (delta != 0.0f) Rotate(pivot, moving, delta);
  if (v.x != 0.0f || v.y != 0.0f) Move(v, moving);
  ClearGraded(staying);
  ClearGraded(moving);

  // s gives way to the moving part's ring from after m round to before m.
  const std::vector<TLine*> ring = ListOf(moving.outlineLines);
  const auto im = static_cast<std::size_t>(std::find(ring.begin(), ring.end(), &m) - ring.begin());
  std::vector<TLine*> taken;
  for (std::size_t k = (im + 1) % ring.size(); k != im; k = (k + 1) % ring.size()) taken.push_back(ring[k]);
  std::vector<TLine*> outline;
  for (TLine* l : ListOf(staying.outlineLines)) {
    if (l == &s) outline.insert(outline.end(), taken.begin(), taken.end());
    else outline.push_back(l);
  }
  moving.outlineLines = nullptr;
  m.next = nullptr;
  s.next = nullptr;
  staying.outlineLines = Relink(outline);

  ReverseVertices(m.vertices);
  Regenerate(s);
  Regenerate(m);
  if (TLine* middle = BuildMiddleLine(m, s, 1, staying.basePoints)) AppendLine(staying.innerLines, middle);
  RemoveLineDependants(staying, s, pattern.pieces);
  RemoveLineDependants(moving, m, pattern.pieces);
  DeleteLine(&s);
  DeleteLine(&m);

  // Everything else of the moving part comes along with what is built on it.
  TTakeChoice choice;
  choice.basePoints = true;
  choice.linkedLines.assign(taken.begin(), taken.end());
  TakeChosenElements(staying, moving, pattern.pieces, choice);
  DiscardPart(moving);
  pick = TPickState{};
  BindToMainBase(staying);
  UpdateOutline(staying, kGlyph);
  RebuildPart(staying);
  return true;
}

// ---------------------------------------------------------------------------------------
// Assemble

void TDocEdt4::DrawAssemblePoints(const TPointF* a, int aCount, const TPointF* b, int bCount) {
  for (int i = 0; i < aCount; ++i) DrawCircledCross(a[i]);
  for (int i = 0; i < bCount; ++i) DrawCircledCross(b[i]);
}

void TDocEdt4::AssembleOnLButtonDown(uint32_t flags) {
  if ((flags & kShift) != 0) {
    pick.filter = kAssemblePick;
    if (HitTest() != 0 && pick.part != nullptr) RotateByTwoPoints(*pick.part, true);
    return;
  }
  if ((flags & kAlt) != 0) {
    TPointF v{};
    if (PickDisplacement(v) == 0) return;
    bool moved = false;
    if (refGroups != nullptr) {
      MoveAll(refGroups, v);
      moved = true;
    }
    const int layer = Dat().currentLayer;
    auto movePart = [&](TPart& part) {
      if ((part.flags & kFlagHidden) != 0) return;
      Move(v, part);
      RebuildPart(part);
      moved = true;
    };
    if (layer == 3) {
      movePart(pattern.first);
    } else {
      for (TPart* part = pattern.first.next; part != nullptr; part = part->next)
        if (part->Layer() == layer) movePart(*part);
    }
    if (moved) CommitEdit();
    return;
  }

  pick.filter = kAssembleFirstPick;
  if (HitTest() == 0 || pick.part == nullptr) {
    BeepHigh();
    return;
  }
  TPart* a = pick.part;
  TPart* b = nullptr;
  std::array<TPointF, 2> aPoints{cur.world, cur.world};
  std::array<TPointF, 2> bPoints{};
  int aCount = 1;
  int bCount = 0;
  DrawCircledCross(aPoints[0]);
  Present();
  TPaneKeeper prompt(lastPrompt);
  Shell().SetPaneText(3, " 请选择拼板重合点！");
  auto markers = [&] { DrawAssemblePoints(aPoints.data(), aCount, bPoints.data(), bCount); };
  auto cancel = [&] {
    BeepLow();
    RedrawScene();
    Present();
  };
  // A moves so that its first point lands on B's; with two points on each part it also
  // turns about that point until A1->A2 runs along B1->B2. One undo step.
  auto fit = [&] {
    Move(Diff(bPoints[0], aPoints[0]), *a);
    if (bCount == 2) {
      const float delta = SegmentAngle(bPoints[0], bPoints[1]) - SegmentAngle(aPoints[0], aPoints[1]);
      if (delta != 0.0f) Rotate(bPoints[0], *a, delta);
    }
    RebuildPart(*a);
    RedrawScene();
    Present();
    Shell().RepaintChangedPieces();
    PushUndo();
  };
  // A second point on the first one gives no direction.
  auto secondPoint = [&](std::array<TPointF, 2>& pts, int& count) {
    if (count != 1 || cur.world == pts[0]) {
      BeepHigh();
      return false;
    }
    pts[1] = cur.world;
    count = 2;
    markers();
    Present();
    return true;
  };
  for (;;) {
    TMsg m;
    TakeLoopMessage(m);
    switch (m.id) {
      case MsgMouseMove:
        TrackLoopMove(LoopPoint(m));
        break;
      case MsgLButtonDown: {
        cur.lastMouse = LoopPoint(m);
        TrackCursor();
        pick.filter = kAssemblePick;
        if (HitTest() == 0 || pick.part == nullptr) break;
        TPart* hit = pick.part;
        if (b == nullptr) {
          if (hit == a) {
            secondPoint(aPoints, aCount);
            break;
          }
          b = hit;
          bPoints[0] = cur.world;
          bCount = 1;
          if (aCount == 1) {
            fit();
            return;
          }
          markers();
          Present();
          break;
        }
        if (hit != b) {
          BeepHigh();
        } else if (secondPoint(bPoints, bCount)) {
          fit();
          return;
        }
        break;
      }
      case MsgRButtonDown: {
        TPointI shift{};
        if (LoopPan(m, shift) != 0) {
          markers();
          Present();
          break;
        }
        cancel();
        return;
      }
      case MsgMButtonDown: {
        const TPointI at = LoopPoint(m);
        if (ZoomDrag(at.x, at.y) != 0) {
          markers();
          Present();
        }
        break;
      }
      case MsgKeyDown:
        if (m.wparam != KeyEscape) break;
        cancel();
        return;
      case MsgDeactivated:
        cancel();
        return;
      default:
        break;
    }
  }
}
