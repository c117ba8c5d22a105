// The path-list operations of a page: building, moving and turning items, hit tests and
// item lists, selection and deletion, tool types, the output marks and the stamps.
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "geometry/measures.h"
#include "geometry/polygon.h"
#include "geometry/transform.h"
#include "model/kindxform.h"
#include "model/pltc.h"

namespace {

// Since -1 matches every path, the -1 that the hit tests return for a miss must be checked before
// it is handed to the move, turn or delete functions, which would otherwise act on the whole page.
bool InItem(const TOutNode& n, int32_t itemId) { return itemId == -1 || n.itemId == itemId; }

// Either output mark makes a path unpickable just as the hidden bit does, so a path stays out of
// the hit tests and the visible item lists for as long as a mark is set on it.
constexpr uint32_t kUnpickable = kOutSkip | kOutHidden | kOutSend;

// The tool number of a tool type (1..4) in the current material set; 0 for any other type.
int32_t ToolNumberOf(const TCutSettings& cut, uint32_t toolType) {
  return toolType >= 1 && toolType <= 4 ? cut.PenForToolType(static_cast<int>(toolType) - 1) : 0;
}

void SetToolBits(TOutNode& n, uint32_t toolType, int32_t toolNumber) {
  // Both fields are cleared first, and each value is masked after its shift, so an oversized
  // number is cut off instead of spilling into the neighbouring flag bits.
  n.flags = (n.flags & ~(kOutToolTypeMask | kOutToolNumberMask)) |
            ((toolType << kOutToolTypeShift) & kOutToolTypeMask) |
            ((static_cast<uint32_t>(toolNumber) << kOutToolNumberShift) & kOutToolNumberMask);
}

// The edges count as inside. The rectangle must have x0 <= x1 and y0 <= y1, or no point can match.
bool InRect(TPointF p, const TBoxF& r) { return p.x >= r.x0 && p.x <= r.x1 && p.y >= r.y0 && p.y <= r.y1; }

// pointsAsPolyline decides only how a path of one point is tested: false checks the point against
// the rectangle directly, true sends it through the polyline test like longer paths. The hit index
// is not passed on.
bool Touches(const TOutNode& n, const TBoxF& rect, bool pointsAsPolyline) {
  if (n.points.size() == 1 && !pointsAsPolyline) return InRect(n.points[0], rect);
  int index = 0;
  return PolylineHitsRect(rect, n.points, index) != 0;
}

// Frees every path for which drop is true; true when any was.
template <class Drop>
bool DeletePathsIf(TOutNode*& head, Drop drop) {
  // link addresses the pointer that leads to the current node, either head or the previous node's
  // next, so removing the first path needs no special case. link stays put after a removal,
  // because it then already leads to the following node.
  bool any = false;
  for (TOutNode** link = &head; *link != nullptr;) {
    TOutNode* n = *link;
    if (!drop(*n)) {
      link = &n->next;
      continue;
    }
    *link = n->next;
    // The node is unlinked before it is freed, so pointers to it kept elsewhere, such as one from
    // a hit test, dangle afterwards.
    delete n;
    any = true;
  }
  return any;
}

void AddDistinct(std::vector<int32_t>& ids, int32_t id) {
  if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
}

}  // namespace

// The tool number is looked up in the page's current cut settings at the time of the call. The
// functions below fill tail->points right afterwards, so tail must be the new node on return.
int32_t PLTC::AppendPath(TOutNode*& tail, uint32_t toolType, uint32_t kind) {
  return AppendOutNode(ToolNumberOf(cut, toolType), toolType, tail, kind, nextItemId);
}

// ---- items ----

void PLTC::MoveItem(int32_t itemId, float dx, float dy) {
  for (TOutNode* n = paths; n != nullptr; n = n->next)
    if (InItem(*n, itemId)) MovePoints(n->points, dx, dy);
}

// The angle is not a parameter: RotatePoints uses the current rotation, which has to be set
// beforehand, as StampAtPoints does with SetCurrentRotation.
void PLTC::RotateItem(int32_t itemId, TPointF centre) {
  for (TOutNode* n = paths; n != nullptr; n = n->next)
    if (InItem(*n, itemId)) RotatePoints(centre, n->points);
}

void PLTC::TurnItem90(int32_t itemId, TPointF centre, int times) {
  for (int i = 0; i < times; ++i)
    for (TOutNode* n = paths; n != nullptr; n = n->next)
      if (InItem(*n, itemId)) RotatePoints90(centre, n->points);
}

// The last argument of MirrorPoints alternates with each pass: times = 3 calls it with 0, 1 and 0
// for every matching path.
void PLTC::MirrorItem(int32_t itemId, TPointF centre, int times) {
  for (int i = 0; i < times; ++i)
    for (TOutNode* n = paths; n != nullptr; n = n->next)
      if (InItem(*n, itemId)) MirrorPoints(centre, n->points, i % 2);
}

// This is not the tight box: 100 is added on each side, so an outline from (0, 0) to (400, 200)
// gives (-100, -100) to (500, 300). Without a usable outline the result is the box an outline at
// the origin would give.
TBoxF PLTC::ItemOutlineBox(int32_t itemId) const {
  bool found = false;
  TBoxF box;
  for (const TOutNode* n = paths; n != nullptr; n = n->next) {
    if (!InItem(*n, itemId) || n->Kind() != kOutKindOutline || n->points.empty()) continue;
    if (!found) BoundingBox(box, n->points);
    else ExtendBox(box, n->points);
    found = true;
  }
  if (!found) return {-100, -100, 100, 100};
  return {box.x0 - 100, box.y0 - 100, box.x1 + 100, box.y1 + 100};
}

// Takes the first outline path in list order and ignores further ones. A return of 0 means either
// no outline or an empty one; out is empty in both cases.
int32_t PLTC::CopyItemOutline(int32_t itemId, std::vector<TPointF>& out) const {
  for (const TOutNode* n = paths; n != nullptr; n = n->next) {
    if (InItem(*n, itemId) && n->Kind() == kOutKindOutline) {
      out = n->points;
      return n->count();
    }
  }
  out.clear();
  return 0;
}

// itemId goes in as the item to copy and comes back as the copy's id. The copied paths are not
// linked into the page; the caller receives the list, which is null when nothing matched. With -1
// the whole page is copied and all its paths merge into one new item.
TOutNode* PLTC::CopyItem(int32_t& itemId) {
  TOutNode* copy = nullptr;
  TOutNode** tail = &copy;
  const int32_t newId = nextItemId;
  for (const TOutNode* n = paths; n != nullptr; n = n->next) {
    if (!InItem(*n, itemId)) continue;
    TOutNode* c = TOutNode::CopyNode(*n);
    c->itemId = newId;
    *tail = c;
    tail = &c->next;
  }
  if (nextItemId < INT32_MAX) ++nextItemId;
  itemId = newId;
  return copy;
}

bool PLTC::DeleteItem(int32_t itemId) {
  return DeletePathsIf(paths, [&](const TOutNode& n) { return InItem(n, itemId); });
}

// ---- hit tests and item lists ----

int32_t PLTC::ItemAtRect(int32_t& count, TOutNode*& node, const TBoxF& rect) {
  for (TOutNode* n = paths; n != nullptr; n = n->next) {
    if ((n->flags & kUnpickable) != 0 || !Touches(*n, rect, false)) continue;
    count = n->count();
    node = n;
    return n->itemId;
  }
  return -1;
}

int32_t PLTC::ItemAtRectExcept(int32_t& count, TOutNode*& node, const TBoxF& rect, int32_t except) {
  for (TOutNode* n = paths; n != nullptr; n = n->next) {
    if ((n->flags & kUnpickable) != 0 || n->itemId == except || !Touches(*n, rect, true)) continue;
    count = n->count();
    node = n;
    return n->itemId;
  }
  return -1;
}

bool PLTC::IsItemSelected(int32_t itemId) const {
  for (const TOutNode* n = paths; n != nullptr; n = n->next)
    if (n->itemId == itemId && (n->flags & kOutSelected) != 0) return true;
  return false;
}

// Adds to ids without clearing it; ids already there are kept and not repeated. New ones follow in
// the order of their first selected path.
void PLTC::SelectedItemIds(std::vector<int32_t>& ids) const {
  for (const TOutNode* n = paths; n != nullptr; n = n->next)
    if ((n->flags & kOutSelected) != 0) AddDistinct(ids, n->itemId);
}

// One path with neither flag is enough to make its item a piece. Hidden and output-marked paths
// count here too, so hiding a piece's paths does not turn it into a note.
std::unordered_set<int32_t> PLTC::PieceItemIds() const {
  std::unordered_set<int32_t> ids;
  for (const TOutNode* n = paths; n != nullptr; n = n->next)
    if ((n->flags & (kOutDrawnOnly | kOutMaterialNote)) == 0) ids.insert(n->itemId);
  return ids;
}

void PLTC::VisibleItemRecords(std::vector<TItemBox>& records) const {
  // A set of the ids seen keeps a page of thousands of items linear.
  std::unordered_set<int32_t> known;
  // Records passed in count as seen, so the caller's entries stay in front and no second record is
  // added for their items.
  for (const TItemBox& r : records) known.insert(r.itemId);
  const std::unordered_set<int32_t> pieces = PieceItemIds();
  for (const TOutNode* n = paths; n != nullptr; n = n->next) {
    if ((n->flags & kUnpickable) != 0 || !pieces.contains(n->itemId)) continue;
    if (known.insert(n->itemId).second) records.push_back(TItemBox{n->itemId});
  }
}

// Covers the items that PieceItemIds leaves out, one box per item over its pickable paths. Boxes
// are appended, and those already in the vector are not changed.
void PLTC::NoteItemBoxes(std::vector<TBoxF>& boxes) const {
  const std::unordered_set<int32_t> pieces = PieceItemIds();
  std::unordered_map<int32_t, std::size_t> at;  // index of each note's box in boxes
  for (const TOutNode* n = paths; n != nullptr; n = n->next) {
    if ((n->flags & kUnpickable) != 0 || n->points.empty() || pieces.contains(n->itemId)) continue;
    // The index is taken before the box is added: with two boxes already present the first note
    // gets index 2. For an item seen before, try_emplace keeps the stored index, and its box is
    // extended.
    const auto [it, first] = at.try_emplace(n->itemId, boxes.size());
    if (first) {
      boxes.emplace_back();
      BoundingBox(boxes.back(), n->points);
    } else {
      ExtendBox(boxes[it->second], n->points);
    }
  }
}

// Lists pieces only; items made up wholly of drawn-only or material-note paths are left out, while
// hidden pieces are included.
void PLTC::AllItemIds(std::vector<int32_t>& ids) const {
  const std::unordered_set<int32_t> pieces = PieceItemIds();
  for (const TOutNode* n = paths; n != nullptr; n = n->next)
    if (pieces.contains(n->itemId)) AddDistinct(ids, n->itemId);
}

// itemId is compared directly here, so -1 does not stand for every item as it does in InItem.
bool PLTC::PointInOtherOutline(TPointF p, int32_t itemId) const {
  for (const TOutNode* n = paths; n != nullptr; n = n->next)
    if (n->itemId != itemId && n->Kind() == kOutKindOutline && WindingNumber(n->points, p) != 0) return true;
  return false;
}

// ---- selection and deletion ----

bool PLTC::DeleteSelectedItems() {
  std::vector<int32_t> ids;
  SelectedItemIds(ids);
  if (ids.empty()) return false;
  DeletePathsIf(paths, [&](const TOutNode& n) {
    return std::find(ids.begin(), ids.end(), n.itemId) != ids.end();
  });
  modified = 1;
  return true;
}

bool PLTC::DeleteSelectedPaths() {
  return DeletePathsIf(paths, [](const TOutNode& n) { return (n.flags & kOutSelected) != 0; });
}

// The box spans all paths of every item with a selected path, and its lower corner is brought to
// (100, 100). A box starting at (250, 40) moves by (-150, 60). If it is already there, nothing
// moves and modified is left alone.
bool PLTC::MoveSelectionToMargin() {
  std::vector<int32_t> ids;
  SelectedItemIds(ids);
  auto selected = [&](const TOutNode& n) { return std::find(ids.begin(), ids.end(), n.itemId) != ids.end(); };
  bool any = false;
  TBoxF box;
  for (const TOutNode* n = paths; n != nullptr; n = n->next) {
    if (!selected(*n) || n->points.empty()) continue;
    if (!any) BoundingBox(box, n->points);
    else ExtendBox(box, n->points);
    any = true;
  }
  if (!any) return false;
  const float dx = 100 - box.x0;
  const float dy = 100 - box.y0;
  if (dx == 0 && dy == 0) return false;
  for (TOutNode* n = paths; n != nullptr; n = n->next)
    if (selected(*n)) MovePoints(n->points, dx, dy);
  modified = 1;
  return true;
}

bool PLTC::RemoveMaterialMarks() {
  return DeletePathsIf(paths, [](const TOutNode& n) { return (n.flags & kOutMaterialNote) != 0; });
}

// ---- tool types ----

int TOutNode::SetToolType(uint32_t toolType, const TCutSettings& settings) {
  // With an unchanged type the stored tool number is kept too, even if the settings now give
  // another one; AssignToolTypes is what refreshes the numbers.
  if (ToolType() == toolType) return 0;
  SetToolBits(*this, toolType, ToolNumberOf(settings, toolType));
  return 1;
}

bool PLTC::SetSelectedToolType(uint32_t toolType) {
  bool changed = false;
  for (TOutNode* n = paths; n != nullptr; n = n->next) {
    if ((n->flags & kOutSelected) == 0) continue;
    n->flags &= ~kOutSelected;
    // SetToolType has to stand before the ||: with changed first, the paths after the first change
    // would lose their selection without getting the new type.
    changed = n->SetToolType(toolType, cut) != 0 || changed;
  }
  if (changed) modified = 1;
  return changed;
}

// Kinds without a switch here, such as outlines, keep their type, but every path gets its tool
// number afresh from these settings.
bool TCutSettings::AssignToolTypes(PLTC& page) const {
  bool changed = false;
  for (TOutNode* n = page.paths; n != nullptr; n = n->next) {
    uint32_t flag = 0;
    switch (n->Kind()) {
      case kOutKindStitch: flag = kCutStitchMarks; break;
      case kOutKindLabel: flag = kCutSizeLabels; break;
      case kOutKindMotif: flag = kCutMotifs; break;
      case kOutKindInner: flag = kCutLines; break;
      case kOutKindSlot: flag = kCutSlots; break;
      default: break;
    }
    uint32_t type = n->ToolType();
    // Dimensions, axes, net lines and material annotations share kinds with cut elements
    // but are only ever drawn.
    if ((n->flags & (kOutDrawnOnly | kOutMaterialNote)) != 0) flag = 0;
    if (flag != 0) {
      // With the switch off the element is drawn with the pen. With it on, labels become half cut,
      // and other kinds full cut unless they are already half cut: a half-cut inner line stays so
      // while kCutLines is set and turns to pen once it is cleared.
      if ((flags & flag) == 0) type = kToolTypePen;
      else if (n->Kind() == kOutKindLabel) type = kToolTypeHalfCut;
      else if (type != kToolTypeHalfCut) type = kToolTypeFullCut;
    }
    const uint32_t before = n->flags;
    SetToolBits(*n, type, ToolNumberOf(*this, type));
    changed = changed || n->flags != before;
  }
  // OrderLayoutItems does nothing while ordered is set, and its grouping can depend on the tool
  // types, so the order has to be worked out again.
  page.ordered = 0;
  return changed;
}

// ---- output marks ----

void PLTC::MarkPathsToSend() { MarkToSend(paths); }

// Leaves each path with the skip mark, the send mark or neither; hidden, empty and off-sheet paths
// can end with neither, and OrderList puts those last. The list is a parameter because
// InOutputOrder marks a copy and leaves the page untouched.
void PLTC::MarkToSend(TOutNode* list) const {
  const TPointF sheet = cut.SheetSize();
  for (TOutNode* n = list; n != nullptr; n = n->next) {
    // Marks left by an earlier marking that no output cleared (打印 on a printer device)
    // would send what this output does not.
    n->flags &= ~(kOutSkip | kOutSend);
    if ((n->flags & kOutHidden) != 0) continue;
    const uint32_t type = n->ToolType();
    const bool skipped = type == kToolTypeNone || (type == kToolTypePen && skipPen != 0) ||
                         ((type == kToolTypeHalfCut || type == kToolTypeFullCut) && skipKnife != 0);
    if (skipped) {
      n->flags |= kOutSkip;
      continue;
    }
    // A count of 0 would end the cutter stream: an empty path is never sent.
    if (n->points.empty()) continue;
    // The sheet's edges count as on the sheet. A path is not clipped: a single point outside keeps
    // all of it from being sent.
    const bool onSheet = std::all_of(n->points.begin(), n->points.end(), [&](const TPointF& p) {
      return p.x >= 0 && p.x <= sheet.x && p.y >= 0 && p.y <= sheet.y;
    });
    if (onSheet) n->flags |= kOutSend;
  }
}

// Returns 0 for stop position 5 and leaves out unset, so the caller must check the result before
// using the point. On a sheet of 9000 by 6000, position 3 gives (0, 3000).
int PLTC::ParkPosition(TPointF& out) const {
  const TPointF s = cut.SheetSize();
  switch (cut.stopPosition) {
    case 0: out = {s.x, 0}; break;
    case 1: out = {0, 500}; break;
    case 2: out = {s.x, s.y}; break;
    case 3: out = {0, s.y / 2}; break;
    case 4: out = {s.x / 2, s.y / 2}; break;
    case 5: return 0;
    default: out = {s.x, s.y}; break;
  }
  return 1;
}

// ---- stamps ----

void PLTC::AppendChainPaths(uint32_t toolType, uint32_t kind, const TPolyline* chain, float dx, float dy,
                            TOutNode*& tail) {
  for (const TPolyline* p = chain; p != nullptr; p = p->next) {
    AppendPath(tail, toolType, kind);
    tail->points = p->points;
    MovePoints(tail->points, dx, dy);
  }
}

// The shape is defined around the origin: each copy is moved to its point and then turned about
// that same point. Points outside the outline are skipped, but an empty outline lets all through.
// angles is indexed like points, skipped ones included; points beyond its end get an unturned
// copy.
void PLTC::StampAtPoints(std::span<const TPointF> points, TOutNode*& tail, uint32_t toolType,
                         std::span<const TPointF> outline, const TPolyline* shape, std::span<const float> angles) {
  for (std::size_t i = 0; i < points.size(); ++i) {
    const TPointF at = points[i];
    if (!outline.empty() && WindingNumber(outline, at) == 0) continue;
    for (const TPolyline* p = shape; p != nullptr; p = p->next) {
      AppendPath(tail, toolType, kOutKindStitch);
      tail->points = p->points;
      MovePoints(tail->points, at.x, at.y);
      if (i < angles.size()) {
        SetCurrentRotation(angles[i]);
        RotatePoints(at, tail->points);
      }
    }
  }
}

// Points are taken in pairs: the first is the position, the second gives the direction. Only the
// first is tested against the outline, and an odd last point is ignored.
void PLTC::StampAtSegments(std::span<const TPointF> points, TOutNode*& tail, uint32_t toolType,
                           std::span<const TPointF> outline, const TPolyline* shape) {
  for (std::size_t i = 0; i + 1 < points.size(); i += 2) {
    const TPointF at = points[i];
    if (!outline.empty() && WindingNumber(outline, at) == 0) continue;
    for (const TPolyline* p = shape; p != nullptr; p = p->next) {
      AppendPath(tail, toolType, kOutKindStitch);
      tail->points = p->points;
      MovePoints(tail->points, at.x, at.y);
      SetRotationToSegment(at, points[i + 1]);
      RotatePoints(at, tail->points);
    }
  }
}

// The dash pattern runs on across corners. A straight line of 4000 gives three paths: 0 to 1500,
// 1800 to 3300 and 3600 to 4000.
void PLTC::AppendDashedPath(TOutNode*& tail, std::span<const TPointF> polyline) {
  if (polyline.size() < 2) return;
  constexpr double kDash = 1500;
  constexpr double kGap = 300;
  auto emit = [&](std::vector<TPointF>& run) {
    AppendPath(tail, kToolTypePen, kOutKindInner);
    tail->points = std::move(run);
    // A moved-from vector has no guaranteed content, so it is cleared before reuse.
    run.clear();
  };
  bool inDash = true;
  double left = kDash;  // of the current dash or gap
  std::vector<TPointF> run{polyline[0]};
  for (std::size_t k = 1; k < polyline.size(); ++k) {
    const TPointF a = polyline[k - 1];
    const TPointF b = polyline[k];
    const double length = std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y);
    double at = 0;
    // left never drops below 0, so a segment of length 0 does not enter the loop and the division
    // by length is never by zero.
    while (length - at > left) {
      at += left;
      const double t = at / length;
      const TPointF cutPoint{static_cast<float>(a.x + (static_cast<double>(b.x) - a.x) * t),
                             static_cast<float>(a.y + (static_cast<double>(b.y) - a.y) * t)};
      if (inDash) {
        run.push_back(cutPoint);
        emit(run);
      }
      // The cut point ends one stretch and starts the next, so a new dash begins exactly where the
      // gap stops.
      run.assign(1, cutPoint);
      inDash = !inDash;
      left = inDash ? kDash : kGap;
    }
    // Carries the unused rest over the corner: after a first segment of 1000, 500 of the dash
    // remains for the next one.
    left -= length - at;
    run.push_back(b);
  }
  emit(run);
}
