// Automatic layout of a page's items: each turned to its smallest box, then packed from
// the largest box down into the largest free rectangles of each sheet (round the rooms it
// must leave), sheet after sheet to the right; and the push-apart of one item off the
// outlines it lies on.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/globals.h"
#include "document/tdat.h"
#include "geometry/intersect.h"
#include "geometry/measures.h"
#include "geometry/polygon.h"
#include "geometry/transform.h"
#include "model/kindxform.h"
#include "model/pltc.h"

namespace {

constexpr float kDegree = std::numbers::pi_v<float> / 180.0f;
constexpr float kBoxMargin = kLayoutBoxMargin;

TBoxF Grown(const TBoxF& b) { return {b.x0 - kBoxMargin, b.y0 - kBoxMargin, b.x1 + kBoxMargin, b.y1 + kBoxMargin}; }

void FillRecord(TItemBox& r, const TBoxF& b) {
  r.x0 = b.x0;
  r.y0 = b.y0;
  r.x1 = b.x1;
  r.y1 = b.y1;
  r.width = b.x1 - b.x0;
  r.height = b.y1 - b.y0;
  r.area = r.width * r.height;
}

// The paths of every item in list order, found in one walk of the list: the layout takes
// each item a few times, and the page's item operations walk the whole list each time.
class TItemPaths {
 public:
  explicit TItemPaths(TOutNode* list) {
    for (TOutNode* n = list; n != nullptr; n = n->next) {
      all_.push_back(n);
      byId_[n->itemId].push_back(n);
    }
  }
  // The paths of an item; -1 names every path, as it does for the page's item operations.
  std::span<TOutNode* const> Of(int32_t itemId) const {
    if (itemId == -1) return all_;
    const auto it = byId_.find(itemId);
    return it != byId_.end() ? std::span<TOutNode* const>(it->second) : std::span<TOutNode* const>();
  }

 private:
  std::vector<TOutNode*> all_;
  std::unordered_map<int32_t, std::vector<TOutNode*>> byId_;
};

// The paths of one item in list order (-1: every path).
std::vector<TOutNode*> PathsOfItem(TOutNode* list, int32_t itemId) {
  std::vector<TOutNode*> out;
  for (TOutNode* n = list; n != nullptr; n = n->next)
    if (itemId == -1 || n->itemId == itemId) out.push_back(n);
  return out;
}

// PLTC::ItemOutlineBox on the item's paths.
TBoxF OutlineBoxOf(std::span<TOutNode* const> item) {
  bool found = false;
  TBoxF box;
  for (const TOutNode* n : item) {
    if (n->Kind() != kOutKindOutline || n->points.empty()) continue;
    if (!found) BoundingBox(box, n->points);
    else ExtendBox(box, n->points);
    found = true;
  }
  if (!found) return {-100, -100, 100, 100};
  return {box.x0 - 100, box.y0 - 100, box.x1 + 100, box.y1 + 100};
}

// PLTC::MinAreaOrientation on the item's paths.
void OrientItem(TItemBox& record, int32_t itemId, std::span<TOutNode* const> item) {
  record = TItemBox{itemId};
  const TOutNode* outline = nullptr;
  for (const TOutNode* n : item)
    if (n->Kind() == kOutKindOutline) {
      outline = n;
      break;
    }
  if (outline == nullptr || outline->count() == 0) return;
  std::vector<TPointF> copy = outline->points;
  TBoxF box;
  BoundingBox(box, copy);
  TBoxF best = Grown(box);
  const TPointF centre{(best.x0 + best.x1) / 2, (best.y0 + best.y1) / 2};
  float bestArea = (best.x1 - best.x0) * (best.y1 - best.y0);
  int bestAngle = 0;
  SetCurrentRotation(kDegree);
  for (int k = 1; k <= 90; ++k) {
    RotatePoints(centre, copy);
    BoundingBox(box, copy);
    const TBoxF grown = Grown(box);
    const float area = (grown.x1 - grown.x0) * (grown.y1 - grown.y0);
    if (area < bestArea) {
      bestArea = area;
      best = grown;
      bestAngle = k;
    }
  }
  if (bestAngle > 0) {
    SetCurrentRotation(static_cast<float>(bestAngle) * kDegree);
    for (TOutNode* n : item) RotatePoints(centre, n->points);
  }
  FillRecord(record, best);
}

// One free rectangle of the packing.
struct TFreeRect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float width = 0, height = 0;
};

TFreeRect MakeFree(float x0, float y0, float x1, float y1) { return {x0, y0, x1, y1, x1 - x0, y1 - y0}; }

bool Wide(float w, float h) { return w > h; }
bool High(float w, float h) { return h > w; }

// Whether the record has the free rectangle's orientation (both wider than high, or both
// higher than wide) and fits it turned by 90 degrees: then it is turned before it is placed.
bool FitsTurned(const TFreeRect& f, const TItemBox& r) {
  const bool same = (Wide(f.width, f.height) && Wide(r.width, r.height)) ||
                    (High(f.width, f.height) && High(r.width, r.height));
  return same && f.height > r.width && f.width > r.height;
}

bool Fits(const TFreeRect& f, const TItemBox& r) { return f.width > r.width && f.height > r.height; }

bool Meets(const TFreeRect& r, const TBoxF& b) { return b.x0 < r.x1 && b.x1 > r.x0 && b.y0 < r.y1 && b.y1 > r.y0; }
bool Holds(const TFreeRect& outer, const TFreeRect& r) {
  return outer.x0 <= r.x0 && outer.y0 <= r.y0 && outer.x1 >= r.x1 && outer.y1 >= r.y1;
}

// The free room of the packing's sheets: on each sheet the largest rectangles that miss
// every box on it (a placed item's, a blocked room's), overlapping each other, so that an
// item or a blocked room costs only the room it covers. They are taken sheet by sheet in
// the order opened, on a sheet lowest first, then leftmost, then widest. A rectangle too
// narrow or too low for the smallest side of any record is left out: it takes nothing.
// Every rectangle is numbered in the order made and never changes afterwards (a box that
// reaches it makes new ones in its place), so a record that no rectangle took is refused
// by every rectangle made before that try: at its next try the first rectangle that takes
// it is among those made since.
class TFreeRoom {
 public:
  explicit TFreeRoom(float smallestSide) : smallest_(smallestSide) {}

  // The number of rectangles made so far.
  std::size_t Made() const { return rects_.size(); }

  // The first rectangle that takes the record upright or turned, of those made from making
  // number since on; -1 when none.
  int FirstTaking(const TItemBox& r, std::size_t since) const {
    int best = -1;
    auto consider = [&](std::size_t k) {
      const TRect& n = rects_[k];
      if (n.gone || (best >= 0 && !Before(n, rects_[static_cast<std::size_t>(best)]))) return;
      if (FitsTurned(n.rect, r) || Fits(n.rect, r)) best = static_cast<int>(k);
    };
    // The rectangles still there, or those made since: the fewer.
    if (live_ < rects_.size() - since) {
      for (const std::vector<int>& sheet : sheets_)
        for (const int k : sheet)
          if (static_cast<std::size_t>(k) >= since) consider(static_cast<std::size_t>(k));
    } else {
      for (std::size_t k = since; k < rects_.size(); ++k) consider(k);
    }
    return best;
  }
  const TFreeRect& Rect(int i) const { return rects_[static_cast<std::size_t>(i)].rect; }

  // A further sheet: its free room is the sheet less the boxes. False when nothing is left.
  bool AddSheet(const TFreeRect& sheet, std::span<const TBoxF> blocked) {
    const int index = static_cast<int>(sheets_.size());
    sheets_.emplace_back();
    Keep(index, {&sheet, 1});
    for (const TBoxF& b : blocked) OccupySheet(index, b);
    return !sheets_.back().empty();
  }

  // Takes the box out of the free room of the rectangle's sheet: every rectangle it
  // overlaps gives way to the parts of it beside, below and above the box, but those that
  // another rectangle holds.
  void Occupy(int i, const TBoxF& box) { OccupySheet(rects_[static_cast<std::size_t>(i)].sheet, box); }

 private:
  struct TRect {
    TFreeRect rect;
    int sheet = 0;
    bool gone = false;
  };

  // Sheet order, then lowest, leftmost, widest first.
  static bool Before(const TRect& a, const TRect& b) {
    if (a.sheet != b.sheet) return a.sheet < b.sheet;
    if (a.rect.y0 != b.rect.y0) return a.rect.y0 < b.rect.y0;
    if (a.rect.x0 != b.rect.x0) return a.rect.x0 < b.rect.x0;
    return a.rect.x1 > b.rect.x1;
  }

  // Adds the parts to the sheet's rectangles, but those that another rectangle holds and
  // those no record fits.
  void Keep(int sheet, std::span<const TFreeRect> parts) {
    std::vector<int>& live = sheets_[static_cast<std::size_t>(sheet)];
    const std::size_t before = live.size();
    for (std::size_t k = 0; k < parts.size(); ++k) {
      const TFreeRect& p = parts[k];
      if (!(p.width > smallest_ && p.height > smallest_)) continue;
      bool held = false;
      for (std::size_t i = 0; i < before && !held; ++i) held = Holds(rects_[static_cast<std::size_t>(live[i])].rect, p);
      for (std::size_t j = 0; j < parts.size() && !held; ++j)
        held = j != k && Holds(parts[j], p) && (!Holds(p, parts[j]) || j < k);
      if (held) continue;
      rects_.push_back({p, sheet, false});
      live.push_back(static_cast<int>(rects_.size()) - 1);
      ++live_;
    }
  }

  void OccupySheet(int sheet, const TBoxF& b) {
    std::vector<int>& live = sheets_[static_cast<std::size_t>(sheet)];
    std::vector<TFreeRect> parts;
    std::size_t kept = 0;
    for (const int i : live) {
      TRect& n = rects_[static_cast<std::size_t>(i)];
      const TFreeRect r = n.rect;
      if (!Meets(r, b)) {
        live[kept++] = i;
        continue;
      }
      n.gone = true;
      --live_;
      if (b.x0 > r.x0) parts.push_back(MakeFree(r.x0, r.y0, b.x0, r.y1));
      if (b.x1 < r.x1) parts.push_back(MakeFree(b.x1, r.y0, r.x1, r.y1));
      if (b.y0 > r.y0) parts.push_back(MakeFree(r.x0, r.y0, r.x1, b.y0));
      if (b.y1 < r.y1) parts.push_back(MakeFree(r.x0, b.y1, r.x1, r.y1));
    }
    live.resize(kept);
    Keep(sheet, parts);
  }

  float smallest_;
  std::vector<TRect> rects_;              // every rectangle made, in the order made
  std::vector<std::vector<int>> sheets_;  // the rectangles on each sheet now
  std::size_t live_ = 0;                  // their number over all sheets
};

}  // namespace

void PLTC::MinAreaOrientation(TItemBox& record, int32_t itemId) {
  OrientItem(record, itemId, PathsOfItem(paths, itemId));
}

bool PLTC::OrientItems(std::vector<TItemBox>& records, const std::function<bool(int)>& progress) {
  const TItemPaths items(paths);
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (progress && !progress(static_cast<int>(i))) return false;
    const int32_t id = records[i].itemId;
    OrientItem(records[i], id, items.Of(id));
  }
  return true;
}

void SortLargestBoxFirst(std::vector<TItemBox>& records) {
  // For each place, every later record with a larger area is swapped in: equal areas keep
  // the order this has always given them.
  for (std::size_t i = 0; i < records.size(); ++i) {
    float largest = records[i].area;
    for (std::size_t j = i + 1; j < records.size(); ++j)
      if (records[j].area > largest) {
        std::swap(records[i], records[j]);
        largest = records[i].area;
      }
  }
}

int PLTC::PackItems(std::vector<TItemBox>& records, TPointF sheet, const std::function<bool(int)>& progress) {
  const TItemPaths items(paths);
  const TFreeRect whole = MakeFree(0, 0, sheet.x, sheet.y);
  // A record that no whole sheet takes is never placed: it stays where it lies, and the
  // room its box covers is no free room of any sheet. So is the room of a drawn note (a
  // material report's table, material use's sheet), which the layout leaves where it
  // stands: its box grown by the margin, as a neighbour's is.
  std::vector<TBoxF> blocked;
  float blockedRight = 0;
  auto block = [&](const TBoxF& b) {
    if (!(b.x0 < b.x1 && b.y0 < b.y1 && b.y0 < sheet.y && b.y1 > 0)) return;
    blocked.push_back(b);
    blockedRight = std::max(blockedRight, b.x1);
  };
  std::vector<TBoxF> notes;
  NoteItemBoxes(notes);
  for (const TBoxF& b : notes) block(Grown(b));
  // The records not yet placed, in order, each with the making number of its last try.
  struct TWaiting {
    std::size_t record;
    std::size_t since;
  };
  std::vector<TWaiting> waiting;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const TItemBox& r = records[i];
    if (r.itemId == -1) continue;
    if (FitsTurned(whole, r) || Fits(whole, r)) {
      waiting.push_back({i, 0});
    } else {
      block({r.x0, r.y0, r.x1, r.y1});
    }
  }
  auto openSheet = [&](TFreeRoom& free, float x) {
    const TFreeRect room = MakeFree(x, 0, x + sheet.x, sheet.y);
    std::vector<TBoxF> on;
    for (const TBoxF& b : blocked)
      if (Meets(room, b)) on.push_back(b);
    return free.AddSheet(room, on);
  };
  // No record fits a rectangle this narrow or low, upright or turned.
  float smallest = INFINITY;
  for (const TWaiting& w : waiting) smallest = std::min({smallest, records[w.record].width, records[w.record].height});
  TFreeRoom free(std::isfinite(smallest) ? smallest : 0.0f);
  float column = 0;
  bool open = openSheet(free, column);
  int placed = 0;
  int emptyPasses = 0;
  // Every pass places a record but those on sheets that blocked rooms cover, and after two
  // such passes the next sheet lies past every blocked room: at most 3 x total + 1 passes.
  const int total = static_cast<int>(waiting.size());
  for (int pass = 0; pass <= 3 * total; ++pass) {
    if (progress && !progress(placed)) return -1;
    int placedInPass = 0;
    std::size_t kept = 0;
    for (const TWaiting& next : waiting) {
      TItemBox& r = records[next.record];
      const int taking = free.FirstTaking(r, next.since);
      if (taking < 0) {
        waiting[kept++] = {next.record, free.Made()};
        continue;
      }
      const TFreeRect f = free.Rect(taking);
      const std::span<TOutNode* const> item = items.Of(r.itemId);
      // A quarter turn when the item has the free rectangle's orientation and fits turned.
      if (FitsTurned(f, r)) {
        for (TOutNode* n : item) RotatePoints90({r.x0, r.y0}, n->points);
        const TBoxF b = OutlineBoxOf(item);
        r.x0 = b.x0;
        r.y0 = b.y0;
        r.x1 = b.x1;
        r.y1 = b.y1;
        std::swap(r.width, r.height);
      }
      const float w = r.width;
      const float h = r.height;
      const float dx = f.x0 - r.x0;
      const float dy = f.y0 - r.y0;
      for (TOutNode* n : item) MovePoints(n->points, dx, dy);
      r.x1 += dx;
      r.y1 += dy;
      r.x0 = f.x0;
      r.y0 = f.y0;
      r.itemId = -1;
      ++placed;
      ++placedInPass;
      free.Occupy(taking, {f.x0, f.y0, f.x0 + w, f.y0 + h});
      if (progress && !progress(placed)) return -1;
    }
    waiting.resize(kept);
    if (waiting.empty()) break;
    // A whole sheet takes every record left: a pass on one places something.
    emptyPasses = placedInPass == 0 ? emptyPasses + 1 : 0;
    column += sheet.x;
    if (emptyPasses >= 2 || (emptyPasses == 1 && !open)) column = std::max(column, std::ceil(blockedRight / sheet.x) * sheet.x);
    if (!std::isfinite(column)) break;
    open = openSheet(free, column);
  }
  return placed;
}

// ---- push-apart ----

namespace {

constexpr float kPushStep = 10000.0f;   // 100 mm coarse steps
constexpr float kPushClearance = 200.0f;
constexpr int kMaxHalvings = 64;
// Outlines spread over more than 10 km are no layout: such a push is refused rather than
// searched in steps that floats no longer resolve.
constexpr float kFarthestPush = 1e9f;
// Within bounds the steps are halved down to this (1.6 mm), so that a free place narrower
// than 100 mm along the push is not stepped over.
constexpr float kFinestPushStep = kPushStep / 64;

bool BoxesMeet(const TBoxF& a, const TBoxF& b) { return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1; }

// Whether p lies inside the outline, closed or not.
bool InsideOutline(std::span<const TPointF> outline, TPointF p) {
  if (outline.size() < 3) return false;
  if (PtEqual(outline.front(), outline.back())) return WindingNumber(outline, p) != 0;
  std::vector<TPointF> closed(outline.begin(), outline.end());
  closed.push_back(closed.front());
  return WindingNumber(closed, p) != 0;
}

// Another item's outline with its box.
struct TPushOutline {
  std::span<const TPointF> points;
  TBoxF box;
};

// Whether two outlines share area: an edge crosses, or one lies inside the other.
bool OutlinesOverlap(const TPushOutline& a, std::span<const TPointF> b, const TBoxF& bBox) {
  if (!BoxesMeet(a.box, bBox)) return false;
  return PolylineCrossesInside(a.points, b) != 0 || InsideOutline(a.points, b.front()) ||
         InsideOutline(b, a.points.front());
}

// The distances d >= 0 at which the box moved by u x d lies within the bounds: [lo, hi],
// empty when lo > hi.
void DistancesWithin(const TBoxF& box, TPointF u, const TBoxF& within, float& lo, float& hi) {
  auto axis = [&](float a0, float a1, float w0, float w1, float du) {
    if (du == 0) {
      if (!(a0 >= w0 && a1 <= w1)) hi = -1;
      return;
    }
    const float first = (du > 0 ? w0 - a0 : w1 - a1) / du;
    const float last = (du > 0 ? w1 - a1 : w0 - a0) / du;
    lo = std::max(lo, first);
    hi = std::min(hi, last);
  };
  axis(box.x0, box.x1, within.x0, within.x1, u.x);
  axis(box.y0, box.y1, within.y0, within.y1, u.y);
  if (!std::isfinite(lo) || !std::isfinite(hi)) hi = -1;
}

}  // namespace

int TOutNode::PushApart(TOutNode* list, int32_t itemId, TPointF& v, const TBoxF* within) {
  const TPointF dir = v;
  v = {0, 0};
  const double length = std::hypot(static_cast<double>(dir.x), static_cast<double>(dir.y));
  if (!(length > 0) || !std::isfinite(length)) return 0;
  const TOutNode* outline = nullptr;
  for (const TOutNode* n = list; n != nullptr && outline == nullptr; n = n->next)
    if (n->itemId == itemId && n->Kind() == kOutKindOutline && n->points.size() >= 2) outline = n;
  if (outline == nullptr) return 0;
  // Every other item's outline counts, not only those it lies on now: a push must not end on
  // a third. Drawn-only outlines (a report's tables, a material-use sheet) hold no material.
  std::vector<TPushOutline> others;
  TBoxF own;
  BoundingBox(own, outline->points);
  TBoxF span = own;
  for (const TOutNode* n = list; n != nullptr; n = n->next) {
    if (n->itemId == itemId || n->Kind() != kOutKindOutline || n->points.size() < 2) continue;
    if ((n->flags & (kOutDrawnOnly | kOutMaterialNote)) != 0) continue;
    TPushOutline o{n->points, {}};
    BoundingBox(o.box, n->points);
    others.push_back(o);
    ExtendBox(span, n->points);
  }

  const TPointF u{static_cast<float>(-dir.x / length), static_cast<float>(-dir.y / length)};
  std::vector<TPointF> moved(outline->points.size());
  auto overlapsAt = [&](float distance) {
    const float dx = u.x * distance, dy = u.y * distance;
    for (std::size_t i = 0; i < moved.size(); ++i) moved[i] = {outline->points[i].x + dx, outline->points[i].y + dy};
    const TBoxF box{own.x0 + dx, own.y0 + dy, own.x1 + dx, own.y1 + dy};
    for (const TPushOutline& o : others)
      if (OutlinesOverlap(o, moved, box)) return true;
    return false;
  };
  if (!overlapsAt(0)) return 0;
  // A move longer than the diagonal of everything involved clears it all, which bounds
  // every search.
  const float diagonal = std::hypot(span.x1 - span.x0, span.y1 - span.y0);
  if (!(diagonal < kFarthestPush)) return -1;
  const float farthest = diagonal + kPushStep;
  const float gap = Dat().safetyDistance;
  const float tolerance = std::isfinite(gap) && gap >= 1.0f ? gap : 1.0f;
  // Within bounds the item may only move as far as its box stays inside them.
  const bool bounded = within != nullptr;
  float nearest = 0;
  float last = farthest;
  if (bounded) {
    DistancesWithin(own, u, *within, nearest, last);
    last = std::min(last, farthest);
    if (!(nearest <= last)) return -1;
  }
  // The first free distance past `from` (which lies on an item or outside the bounds), with
  // one before it that was found taken (or from): 100 mm steps; within bounds, the bound
  // itself too, and when those miss, steps halved down to kFinestPushStep.
  auto firstFree = [&](float from, float& before, float& found) {
    for (float step = kPushStep;; step /= 2) {
      const bool coarse = step == kPushStep;
      for (int k = 1;; ++k) {
        float d = from + static_cast<float>(k) * step;
        if (!bounded) {
          if (d > farthest) return false;
        } else if (d >= last) {
          if (!coarse) break;
          d = last;
        } else if (!coarse && k % 2 == 0) {
          continue;  // tried with the coarser step
        }
        if (!overlapsAt(d)) {
          found = d;
          before = bounded ? std::max(from, d - step) : d - step;
          return true;
        }
        if (d == last) break;
      }
      if (!bounded || step <= kFinestPushStep) return false;
    }
  };
  // From an overlapping distance: the first free one, halvings back towards the contact,
  // then 2 mm further; where that lies on a further item, the search goes on past it. Within
  // bounds a contact without the 2 mm serves when nothing further is free.
  float from = 0;
  float distance = NAN;
  float fallback = NAN;
  if (bounded && nearest > 0) {
    if (!overlapsAt(nearest)) distance = nearest;
    from = nearest;
  }
  while (std::isnan(distance)) {
    float lo = 0, hi = 0;
    if (!firstFree(from, lo, hi)) {
      if (std::isnan(fallback)) return -1;
      distance = fallback;
      break;
    }
    for (int i = 0; i < kMaxHalvings && hi - lo >= tolerance; ++i) {
      const float mid = (lo + hi) / 2;
      if (overlapsAt(mid)) lo = mid;
      else hi = mid;
    }
    const float cleared = bounded ? std::min(hi + kPushClearance, last) : hi + kPushClearance;
    if (!overlapsAt(cleared)) {
      distance = cleared;
      break;
    }
    if (bounded && std::isnan(fallback)) fallback = hi;
    from = cleared;
  }
  v = {u.x * distance, u.y * distance};
  for (TOutNode* n = list; n != nullptr; n = n->next)
    if (n->itemId == itemId) MovePoints(n->points, v.x, v.y);
  return 1;
}
