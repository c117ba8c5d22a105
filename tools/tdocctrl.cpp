// The grading-control tools: shared segments, fixed distances, fixing and symmetry control.
#include "tools/tdocctrl.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "tools/ctrldlgs_values.h"
#include "document/globals.h"
#include "document/shellhooks.h"
#include "document/tdat.h"
#include "document/toolblock.h"
#include "geometry/chain.h"
#include "geometry/list.h"
#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "geometry/refine.h"
#include "model/basepoint.h"
#include "model/cascade.h"
#include "model/elements.h"
#include "model/gradectl.h"
#include "model/line.h"
#include "model/merge.h"
#include "model/outline.h"
#include "model/pattern.h"
#include "model/patternq.h"
#include "model/propagate.h"
#include "model/queries.h"
#include "model/series.h"
#include "model/symmetry.h"
#include "platform/feedback.h"
#include "platform/message_box.h"
#include "resources/ctrldialogs.h"

namespace {

constexpr uint32_t kCtrl = 0x8u;

// Pick filters.
constexpr uint32_t kSharedStartPick = 0x1010040u;   // base points, lines, a part by its box centre
constexpr uint32_t kBasePointPick = kHitBasePoints;
constexpr uint32_t kFixedStartPick = 0x10009u;      // stitch marks, motifs, lines
constexpr uint32_t kLinePick = kHitLines;
constexpr uint32_t kAxisPick = kHitAuxiliary | kHitLines;
constexpr uint32_t kSymFollowerPick = 0x10509u;     // stitch marks, motifs, seam allowances, slots, lines
constexpr uint32_t kFrontFollowerPick = 0x10049u;   // stitch marks, motifs, base points, lines

// Prompts and questions.
constexpr int kPromptSharedStart = 33774;
constexpr int kPromptSharedEnd = 33775;
constexpr int kPromptSharedBase = 33776;
constexpr int kPromptFixedStart = 34023;
constexpr int kPromptFixedEnd = 34024;
constexpr int kPromptFixedMaster = 34025;
constexpr int kPromptFixedLines = 34026;
constexpr int kPromptFixedElement = 34027;
constexpr int kPromptFixBase = 34028;
constexpr int kPromptFrontFollowers = 34030;
constexpr int kPromptSymMaster = 34031;
constexpr int kAskFixBase = 33074;
constexpr int kAskRemoveMaster = 33080;
constexpr int kTellAxisStraight = 33081;

constexpr float kAxisTolerance = 20.0f;
constexpr float kWholeElementDrag = 200.0f;   // 2 mm: a shorter drag means the whole element

// Words of tools 117 and 118: 0 changed, 1 the preview block, 2 its count, 3-4 the start
// point, 5-6 the end point, 7 the start position, 8 the end position, 9 the line length
// (floats as their bits).
enum : int { kWChanged = 0, kWPreview = 1, kWPreviewCount = 2, kWStartX = 3, kWStartY = 4, kWEndX = 5, kWEndY = 6,
             kWStartPos = 7, kWEndPos = 8, kWLength = 9 };
// Words of tool 154: 0 changed, 1 the overlay chain.
enum : int { kWOverlay = 1 };

// A word is wide enough for a pointer, so one array can hold block addresses and floats. A float
// travels as its raw 32 bits and comes back exactly: 1.0f is stored as 0x3F800000, not as the
// integer 1.
float WordFloat(std::uintptr_t w) { return std::bit_cast<float>(static_cast<uint32_t>(w)); }
std::uintptr_t FloatWord(float f) { return std::bit_cast<uint32_t>(f); }

// HitTest tells outline and inner lines apart, while the references kept in picks use kKindLine
// for both. Use this test on a fresh hit, not on a stored reference.
bool IsPartLine(int kind) { return kind == kKindOutlineLine || kind == kKindInnerLine; }

// Compares by address along the outline list, so an inner or auxiliary line of the part gives
// false. SymmetryControlOnLButtonDown uses it to choose between toggling the part's own axis and
// collecting followers.
bool IsOutlineLine(const TPart& part, const TLine* line) {
  for (const TLine* l = part.outlineLines; l; l = l->next)
    if (l == line) return true;
  return false;
}

// The lists of both control kinds by the element they lie on.
TShared* HoldingRecord(TShared* list, const void* on, float f) { return FindAt(list, static_cast<const TLine*>(on), f); }
// Takes an untyped element because a rule may drive a stitch mark or a motif as well as a line;
// the overload for shared segments casts to a line. The common name lets the templates below work
// on either list.
TFixDist* HoldingRecord(TFixDist* list, const void* on, float f) { return FindAt(list, on, f); }
// A rule left out of grading has no zones to size: a click on it opens its values.
bool HasZones(const TShared&) { return true; }
bool HasZones(const TFixDist& r) { return !LeftOutOfGrading(r); }
void Rebuild(TShared& s) { RebuildGuide(s); }
void Rebuild(TFixDist& r) { RebuildGuide(r); }

}  // namespace

TDocCtrl::TDocCtrl() = default;
TDocCtrl::~TDocCtrl() = default;

// ---------------------------------------------------------------------------------------
// Stretches along a picked line

void TDocCtrl::BeginStretch(TPart& part, TLine& line) {
  // Pins the line and puts the start at the cursor. The length is measured here once, and the
  // later clicks divide by it to get fractions, so the line's points must stay as they are while a
  // stretch is being picked.
  picks[0].part = &part;
  picks[0].picked = TElemRef(&line, kKindLine);
  picks[0].point = cur.world;
  // A copy goes into the call, so cur.world still holds the clicked point when it is stored below.
  TPointF p = cur.world;
  const float position = ArcLengthAtNearest(p, line.points);
  temps.Word(kWLength) = FloatWord(PolylineLength(line.points));
  temps.Word(kWStartX) = FloatWord(cur.world.x);
  temps.Word(kWStartY) = FloatWord(cur.world.y);
  temps.Word(kWStartPos) = FloatWord(position);
}

// Moves one end of the stretch to the place on the picked line nearest the cursor. The stored
// point is the raw cursor position; the stored position is a length along the line, and that is
// what the click handlers turn into a fraction.
void TDocCtrl::FollowStretch(bool end) {
  const TLine* line = picks[0].picked.Line();
  if (line == nullptr) return;
  TPointF p = cur.world;
  const float position = ArcLengthAtNearest(p, line->points);
  temps.Word(end ? kWEndX : kWStartX) = FloatWord(cur.world.x);
  temps.Word(end ? kWEndY : kWStartY) = FloatWord(cur.world.y);
  temps.Word(end ? kWEndPos : kWStartPos) = FloatWord(position);
  if (!end) return;
  // The preview block is made on the first move of the end and reused afterwards. release() gives
  // the block up to the word, which holds it from then on.
  auto* preview = WordArray<TPointF>(temps.Word(kWPreview));
  if (preview == nullptr) {
    auto block = std::make_unique<TToolArray<TPointF>>();
    preview = block.get();
    temps.Word(kWPreview) = BlockWord(block.release());
  }
  // The end may lie before the start here. The two are put in order only when a click is
  // evaluated, so the stored words keep the direction in which the user picked them.
  SubPolyline(WordFloat(temps.Word(kWStartPos)), position, preview->items, line->points);
  temps.Word(kWPreviewCount) = preview->items.size();
}

template <class T>
std::array<float, 4> TDocCtrl::NewZones(T* list, const void* on, float a, float b, bool neighbours) const {
  const float length = WordFloat(temps.Word(kWLength));
  const float reach = length > 0 ? Dat().sharedReach / length : 0.0f;
  std::array<float, 4> f{std::clamp(a - reach, 0.0f, 1.0f), a, b, std::clamp(b + reach, 0.0f, 1.0f)};
  // An edge that is not finite falls back to the stretch's own end, which leaves a zone of zero
  // width instead of a broken fraction in the record.
  if (!std::isfinite(f[0])) f[0] = a;
  if (!std::isfinite(f[3])) f[3] = b;
  if (neighbours) {
    // When an outer edge lands inside another record of the list, the zone stops at that record's
    // outer edge. A front edge of 0.2 inside a record that ends at 0.25 moves to 0.25.
    if (const T* before = HoldingRecord(list, on, f[0])) f[0] = std::max(before->fraction[3], f[0]);
    if (const T* after = HoldingRecord(list, on, f[3])) f[3] = std::min(after->fraction[0], f[3]);
  }
  return f;
}

// Handles a click on a line that may already carry a record. False means no record holds the
// fraction and the caller may start a new stretch. True means the click is used up, also after a
// cancel or a refused value, and the caller must not advance its step.
template <class T, class F>
bool TDocCtrl::EditZoneOrRecord(T* list, const void* on, float fraction, F onInside) {
  T* record = HoldingRecord(list, on, fraction);
  if (record == nullptr) return false;
  const float length = WordFloat(temps.Word(kWLength));
  if (!(length > 0)) return true;
  // The comparisons are strict, so a click exactly on an inner edge counts as the core. With {0.2,
  // 0.3, 0.5, 0.6}, 0.25 is the front zone, 0.55 the back zone, and 0.4 goes to onInside.
  const bool front = HasZones(*record) && fraction < record->fraction[1];
  const bool back = HasZones(*record) && fraction > record->fraction[2];
  if (!front && !back) {
    onInside(*record);
    return true;
  }
  TShadeValues dlg;
  dlg.label = front ? "前接顺区" : "后接顺区";
  dlg.length = front ? (record->fraction[1] - record->fraction[0]) * length
                     : (record->fraction[3] - record->fraction[2]) * length;
  dlg.position = PromptPosition();
  const float before = dlg.length;
  // An OK with the same length is treated like a cancel, so the fraction is not recomputed and the
  // tool is not marked as changed.
  if (RunShade(dlg, canvas) != kIdOk || dlg.length == before) {
    Present();
    return true;
  }
  // The new edge is tried on a copy, so a refused range leaves the record as it was. On a line of
  // 10000 with an inner front edge at 0.3, a zone of 500 gives (3000 - 500) / 10000 = 0.25; a zone
  // of 3500 would go below zero and is cut to 0.
  std::array<float, 4> f = record->fraction;
  if (front) f[0] = std::max(0.0f, (f[1] * length - dlg.length) / length);
  else f[3] = std::min(1.0f, (f[2] * length + dlg.length) / length);
  // The whole range from outer edge to outer edge must be free of the list's other records. The
  // record itself is left out of the check, since it would otherwise collide with its own old
  // range.
  if (std::isfinite(f[0]) && std::isfinite(f[3]) && RangeIsFreeExcept(list, record, f[0], f[3])) {
    record->fraction = f;
    Rebuild(*record);
    // The edit is only noted here; this method pushes no undo step.
    temps.Word(kWChanged) = 1;
    RedrawScene();
  }
  Present();
  return true;
}

// ---------------------------------------------------------------------------------------
// Shared segments

void TDocCtrl::SharedSegmentOnLButtonDown(uint32_t flags) {
  // The steps run from picking a line (0) through the start (1) and the end (2) to the base point
  // (3). After the base point the tool goes back to step 1 with the same line, so several segments
  // can be laid on it in a row.
  switch (step) {
    case 0: SharedStart(flags); return;
    case 1: SharedStartClick(); return;
    case 2: StretchEndClick(true); return;
    case 3: SharedBasePointClick(flags); return;
    default: return;
  }
}

// Only a line starts a stretch. A base point or a part opens its sharing codes instead and leaves
// the tool at step 0, ready for the next pick.
void TDocCtrl::SharedStart(uint32_t flags) {
  pick.filter = kSharedStartPick;
  const int kind = HitTest();
  TPart* part = pick.part;
  if (part == nullptr) return;
  if (kind == kKindBasePoint) {
    TBasePoint& point = *static_cast<TBasePoint*>(pick.object);
    if ((flags & kCtrl) != 0) {
      // With Ctrl the stretches come from the outline of the current piece instead of from clicks;
      // without a current piece nothing happens.
      if (TPiece* piece = FindPiece(pattern, Shell().CurrentPiecePosition())) RebuildSharedSegments(*piece, *part, point);
      return;
    }
    DrawBasePointMarker({point.x, point.y});
    EditBasePointSharing(point, PromptPosition());
    return;
  }
  if (kind == kPickPart) {
    // The pattern's first part takes no common mode from this tool, so the click is dropped before
    // anything is highlighted.
    if (part == &pattern.first) return;
    HighlightPartOutline(*part);
    EditPartCommonMode(*part, PromptPosition());
    return;
  }
  if (!IsPartLine(kind)) return;
  BeginStretch(*part, *static_cast<TLine*>(pick.object));
  step = 1;
  ShowPrompt(kPromptSharedStart);
  Present();
}

// Fetches what the click handlers need from the first pick. The outputs are written even when the
// result is false; a true result guarantees a length above zero, so callers may divide by it.
bool TDocCtrl::StretchLine(TPart*& part, TLine*& line, float& length) const {
  part = picks[0].part;
  line = picks[0].picked.Line();
  length = WordFloat(temps.Word(kWLength));
  return part != nullptr && line != nullptr && length > 0;
}

void TDocCtrl::SharedSegmentOnMouseMove(uint32_t) {
  // Step 1 drags the start and step 2 the end. In step 3 both ends must hold still while the mouse
  // travels to the base point.
  if (step != 1 && step != 2) return;
  FollowStretch(step == 2);
  Present();
}

// The start is fixed first, then looked up in the existing segments. A hit edits that segment and
// stays at step 1; a free place leads on to the end click.
void TDocCtrl::SharedStartClick() {
  FollowStretch(false);
  TPart* part = nullptr;
  TLine* line = nullptr;
  float length = 0;
  if (!StretchLine(part, line, length)) return;
  const float fraction = WordFloat(temps.Word(kWStartPos)) / length;
  const bool onRecord = EditZoneOrRecord(part->shared, line, fraction, [&](TShared& segment) {
    TScnAtrValues dlg;
    dlg.front = (segment.fraction[1] - segment.fraction[0]) * length;
    dlg.back = (segment.fraction[3] - segment.fraction[2]) * length;
    // -1 tells the dialog that the segment has no base point. Such a segment does not gain one
    // here, because the index is applied further down only when a base point is already set.
    dlg.index = segment.basePoint != nullptr ? segment.basePoint->index : -1;
    dlg.highest = MaxBasePointIndex(*part);
    dlg.position = PromptPosition();
    const int result = RunScnAtr(dlg, canvas);
    if (result == kIdDeleted) {
      // The segment reference refers to the record being removed, so this branch returns without
      // using it again.
      RemoveShared(part->shared, &segment);
      temps.Word(kWChanged) = 1;
      RedrawScene();
      Present();
      return;
    }
    if (result != kIdOk) {
      Present();
      return;
    }
    // The results are seeded with the old lengths, so a value that GetResults leaves alone
    // compares equal and its fraction is not shifted by rounding.
    const float oldFront = (segment.fraction[1] - segment.fraction[0]) * length;
    const float oldBack = (segment.fraction[3] - segment.fraction[2]) * length;
    float front = oldFront, back = oldBack;
    int index = dlg.index;
    dlg.GetResults(front, back, index);
    // Each changed zone is applied unless it would overlap another segment of the line.
    if (front != oldFront) {
      const float f0 = std::max(0.0f, (segment.fraction[1] * length - front) / length);
      if (std::isfinite(f0) && RangeIsFreeExcept(part->shared, &segment, f0, segment.fraction[3]))
        segment.fraction[0] = f0;
    }
    // The back zone is checked after the front one, so its range starts at the new front edge if
    // that was accepted. One zone can be refused while the other is applied.
    if (back != oldBack) {
      const float f3 = std::min(1.0f, (segment.fraction[2] * length + back) / length);
      if (std::isfinite(f3) && RangeIsFreeExcept(part->shared, &segment, segment.fraction[0], f3))
        segment.fraction[3] = f3;
    }
    if (segment.basePoint != nullptr && index >= 0 && index != segment.basePoint->index) {
      // An index with no base point in the part leaves the present one in place.
      if (TBasePoint* chosen = FindBasePoint(*part, index)) segment.basePoint = chosen;
    }
    RebuildGuide(segment);
    temps.Word(kWChanged) = 1;
    RedrawScene();
    Present();
  });
  if (onRecord) return;
  step = 2;
  // The end begins on the start, so the stretch is empty until the mouse moves along the line. A
  // click that leaves it empty is refused by StretchEndClick.
  temps.Word(kWEndPos) = temps.Word(kWStartPos);
  ShowPrompt(kPromptSharedEnd);
  BeepMid();
}

// The end of a stretch (shared is tool 118, else 117): refused when it is empty or meets a
// record of its own kind on the line; else the next step asks for the base point or the
// master line.
void TDocCtrl::StretchEndClick(bool shared) {
  FollowStretch(true);
  TPart* part = nullptr;
  TLine* line = nullptr;
  float length = 0;
  if (!StretchLine(part, line, length)) return;
  // Both positions become fractions, sorted for the range check only. The check covers the core
  // alone; the zones are fitted between neighbours later, in NewZones. With start 6000 and end
  // 2000 on a line of 10000 it asks for 0.2 to 0.6.
  const float a = WordFloat(temps.Word(kWStartPos)) / length;
  const float b = WordFloat(temps.Word(kWEndPos)) / length;
  const float lo = std::min(a, b), hi = std::max(a, b);
  const bool free = shared ? RangeIsFree(part->shared, line, lo, hi) : RangeIsFree(part->fixDists, line, lo, hi);
  // The step does not change on a refusal, so the user can click another end with the start kept.
  if (a == b || !free) {
    BeepHigh();
    return;
  }
  // The next step differs because the fixed-distance tool spends step 1 on the master of a stitch
  // mark or motif, which moves its stretch steps up by one.
  step = shared ? 3 : 4;
  ShowPrompt(shared ? kPromptSharedBase : kPromptFixedMaster);
  BeepMid();
}

void TDocCtrl::SharedBasePointClick(uint32_t flags) {
  TPart* part = nullptr;
  TLine* line = nullptr;
  float length = 0;
  if (!StretchLine(part, line, length)) return;
  TBasePoint* basePoint = nullptr;
  if ((flags & kCtrl) != 0) {
    // Must be read before NewBasePoint puts the new point into the list; afterwards the list is no
    // longer empty and the part's first base point would go unnoticed.
    const bool first = part->basePoints == nullptr;
    basePoint = NewBasePoint(part->basePoints);
    basePoint->x = cur.world.x;
    basePoint->y = cur.world.y;
    if (first) SetPartBasePoint(basePoint, *part);
    // Built after the coordinates are set, so that the glyph belongs to the clicked place.
    BuildGlyph(*basePoint);
  } else {
    pick.filter = kBasePointPick;
    // A base point of another part is refused, since the segment goes into the list of the part
    // that holds the line. The tool stays at step 3 for another try.
    if (HitTest() != kKindBasePoint || pick.part != part) {
      BeepHigh();
      return;
    }
    basePoint = static_cast<TBasePoint*>(pick.object);
  }
  const float a = WordFloat(temps.Word(kWStartPos)) / length;
  const float b = WordFloat(temps.Word(kWEndPos)) / length;
  TShared* segment = nullptr;
  // The ends are sorted because the user may have picked them backwards, and clamped so that
  // rounding in the division cannot push them past the line. The zones are worked out before the
  // new record joins the list, so the neighbour search meets only older segments.
  const std::array<float, 4> f = NewZones(part->shared, line, std::clamp(std::min(a, b), 0.0f, 1.0f),
                                          std::clamp(std::max(a, b), 0.0f, 1.0f), true);
  segment = NewShared(part->shared);
  segment->line = line;
  segment->fraction = f;
  segment->basePoint = basePoint;
  RebuildGuide(*segment);
  BeepMid();
  // Back to step 1, not 0: the line and its measured length stay valid for the next segment.
  step = 1;
  temps.Word(kWChanged) = 1;
  RedrawScene();
  Present();
  ShowPrompt(kPromptSharedStart);
}

void TDocCtrl::SharedSegmentOnRButtonDown(uint32_t) {
  // From the base point one step goes back to the end click with the start kept. From the start or
  // the end the whole pick is given up, and at step 0 the click does nothing.
  if (step == 3) {
    step = 2;
    ShowPrompt(kPromptSharedEnd);
    BeepLow();
    Present();
    return;
  }
  if (step == 1 || step == 2) CancelStep();
}

void TDocCtrl::RebuildSharedSegments(TPiece& piece, TPart& part, TBasePoint& basePoint) {
  // Walks the piece's outline and replaces the sharing on each stretch it uses: segments that
  // overlap the stretch are removed, then one tied to basePoint is laid over it.
  for (const TPieceSeg* seg = piece.outlineSegs; seg; seg = seg->next) {
    TLine* line = seg->source.Line();
    // Only lines of this part: a line's removal cascades walk its own part's lists, so a
    // shared segment on another part's line would outlive the line.
    if (line == nullptr || !HoldsRecord(part, seg->source)) continue;
    // The segment's own stretch of the line, in line order.
    const float c = std::clamp(std::min(seg->from, seg->to), 0.0f, 1.0f);
    const float d = std::clamp(std::max(seg->from, seg->to), 0.0f, 1.0f);
    // The walk holds the address of the link, not the record. After a removal that link already
    // leads to the following record, so the loop continues without advancing; stepping on would
    // skip one.
    for (TShared** at = &part.shared; *at;) {
      TShared* s = *at;
      // The test uses the outer edges, zones included, and is strict. For a stretch from 0.4 to
      // 0.7 a segment ending at 0.45 is removed, while one ending exactly at 0.4 stays.
      if (s->line == line && s->fraction[0] < d && s->fraction[3] > c) {
        RemoveShared(part.shared, s);
        continue;
      }
      at = &s->next;
    }
    if (!(d > c)) continue;
    const float length = PolylineLength(line->points);
    const float reach = length > 0 ? Dat().sharedReach / length : 0.0f;
    TShared* segment = NewShared(part.shared);
    segment->line = line;
    segment->fraction = {std::clamp(c - reach, 0.0f, 1.0f), c, d, std::clamp(d + reach, 0.0f, 1.0f)};
    segment->basePoint = &basePoint;
    RebuildGuide(*segment);
    DrawSharedSegment(*segment);
  }
  Present();
  // This runs from a single click with the tool still at step 0, so it makes its own undo step
  // rather than setting the changed word.
  PushUndo();
}

// ---------------------------------------------------------------------------------------
// Fixed distances

void TDocCtrl::FixedDistanceOnLButtonDown(uint32_t flags) {
  // Two paths share the steps. A stitch mark or motif goes from 0 to 1, where its master line is
  // picked, and is then done. A line goes through its start (2), end (3) and master (4), then
  // returns to 2 for another stretch; Ctrl at step 0 jumps straight to 4.
  switch (step) {
    case 0: FixedStart(flags); return;
    case 1: {
      TPart* part = picks[0].part;
      // A mark or motif may also take an auxiliary line as its master; FixedMasterClick, which
      // serves stretches of a line, picks with kLinePick instead.
      pick.filter = kAxisPick;
      const int kind = HitTest();
      if (part == nullptr || !IsPartLine(kind) || pick.part != part) {
        BeepHigh();
        return;
      }
      TFixDist* rule = NewFixDist(part->fixDists);
      // The rule drives the whole element, so no stretch is set on it, unlike the rules made in
      // FixedMasterClick.
      rule->driven = picks[0].picked;
      rule->master = static_cast<TLine*>(pick.object);
      RebuildGuide(*rule);
      RedrawScene();
      temps.Word(kWChanged) = 1;
      CancelStep();
      return;
    }
    case 2: FixedStartClick(); return;
    case 3: StretchEndClick(false); return;
    case 4: FixedMasterClick(); return;
    default: return;
  }
}

void TDocCtrl::FixedStart(uint32_t flags) {
  pick.filter = kFixedStartPick;
  const int kind = HitTest();
  TPart* part = pick.part;
  if (part == nullptr || pick.object == nullptr) {
    BeepHigh();
    return;
  }
  if (kind == kKindStitchMark || kind == kKindMotif) {
    // An element that already has a rule gets that rule's dialog, and the first match ends the
    // search. Only an element without one moves on to picking a master.
    for (TFixDist* rule = part->fixDists; rule; rule = rule->next) {
      if (rule->driven.record != pick.object) continue;
      if (rule->master != nullptr) HighlightLine(*rule->master);
      // Copied because the dialog changes the rule in place, and its return value does not report
      // a change of the distances alone.
      const std::vector<float> before = rule->note;
      // A rule that is still there after a redraw-free answer may have new distances.
      const int redraw = EditFixedDistanceParams(*rule, *part, PromptPosition());
      // The order matters: a nonzero result can mean the rule was removed, and the short circuit
      // then keeps its note from being read.
      if (redraw != 0 || rule->note != before) {
        RedrawScene();
        Present();
        PushUndo();
      } else {
        Present();
      }
      return;
    }
    picks[0].part = part;
    picks[0].picked = TElemRef(pick.object, static_cast<uint32_t>(kind));
    step = 1;
    ShowPrompt(kPromptFixedMaster);
    Present();
    return;
  }
  if (!IsPartLine(kind)) {
    BeepHigh();
    return;
  }
  TLine& line = *static_cast<TLine*>(pick.object);
  bool master = false;
  // A line that serves as master of some rule is not offered as a driven line here. The click asks
  // whether to drop the rules that refer to it, and any answer but 1 leaves them alone.
  for (const TFixDist* rule = part->fixDists; rule && !master; rule = rule->next) master = rule->master == &line;
  if (master) {
    HighlightLine(line);
    if (MessageBoxId(kAskRemoveMaster, kBoxAsk) == 1) {
      RemoveReferencing(part->fixDists, &line);
      RedrawScene();
      Present();
      PushUndo();
    } else {
      Present();
    }
    return;
  }
  // With Ctrl the whole line is the driven stretch: a line that already has a rule is not
  // free, as a stretch over a rule is refused at its end click.
  if ((flags & kCtrl) != 0 && !RangeIsFree(part->fixDists, &line, 0.0f, 1.0f)) {
    BeepHigh();
    return;
  }
  BeginStretch(*part, line);
  if ((flags & kCtrl) != 0) {
    // The whole line is written as positions 0 and length, which FixedMasterClick divides into the
    // fractions 0 and 1. With no room left on either side the zones have zero width: {0, 0, 1, 1}.
    temps.Word(kWStartPos) = FloatWord(0.0f);
    temps.Word(kWEndPos) = temps.Word(kWLength);
    step = 4;
    ShowPrompt(kPromptFixedMaster);
  } else {
    step = 2;
    ShowPrompt(kPromptFixedStart);
  }
  Present();
}

void TDocCtrl::FixedDistanceOnMouseMove(uint32_t) {
  if (step != 2 && step != 3) return;
  FollowStretch(step == 3);
  Present();
}

// Works like SharedStartClick on the rules: a hit edits the rule or its zone and stays at step 2,
// a free place leads to the end click.
void TDocCtrl::FixedStartClick() {
  FollowStretch(false);
  TPart* part = nullptr;
  TLine* line = nullptr;
  float length = 0;
  if (!StretchLine(part, line, length)) return;
  const float fraction = WordFloat(temps.Word(kWStartPos)) / length;
  const bool onRecord = EditZoneOrRecord(part->fixDists, line, fraction, [&](TFixDist& rule) {
    const std::vector<float> before = rule.note;
    const int redraw = EditFixedDistanceParams(rule, *part, PromptPosition());
    if (redraw != 0) RedrawScene();
    // As in FixedStart, the note is compared only when redraw is 0, because otherwise the rule may
    // be gone.
    if (redraw != 0 || rule.note != before) temps.Word(kWChanged) = 1;
    Present();
  });
  if (onRecord) return;
  step = 3;
  temps.Word(kWEndPos) = temps.Word(kWStartPos);
  ShowPrompt(kPromptFixedEnd);
  BeepMid();
}

void TDocCtrl::FixedMasterClick() {
  TPart* part = nullptr;
  TLine* line = nullptr;
  float length = 0;
  if (!StretchLine(part, line, length)) return;
  pick.filter = kLinePick;
  const int kind = HitTest();
  // The master must be a different line of the same part: a stretch cannot keep its distance from
  // itself, and the rule is kept in that part's own list.
  if (!IsPartLine(kind) || pick.object == line || pick.part != part) {
    BeepHigh();
    return;
  }
  const float a = std::clamp(WordFloat(temps.Word(kWStartPos)) / length, 0.0f, 1.0f);
  const float b = std::clamp(WordFloat(temps.Word(kWEndPos)) / length, 0.0f, 1.0f);
  const std::array<float, 4> f = NewZones(part->fixDists, line, std::min(a, b), std::max(a, b), true);
  TFixDist* rule = NewFixDist(part->fixDists);
  // The driven line comes from the first pick. The hit test above has overwritten pick.object,
  // which now holds the master.
  rule->driven = TElemRef(line, kKindLine);
  rule->fraction = f;
  rule->master = static_cast<TLine*>(pick.object);
  RebuildGuide(*rule);
  BeepMid();
  // The same line stays picked for a further stretch. After a start with Ctrl the tool also lands
  // here and asks for an ordinary start point.
  step = 2;
  temps.Word(kWChanged) = 1;
  RedrawScene();
  Present();
  ShowPrompt(kPromptFixedStart);
}

void TDocCtrl::FixedDistanceOnRButtonDown(uint32_t) {
  // Goes back one click at a time, from master to end and from end to start, and keeps the line.
  // Only at step 1 or 2 is the pick given up.
  if (step == 4 || step == 3) {
    step -= 1;
    ShowPrompt(step == 3 ? kPromptFixedEnd : kPromptFixedStart);
    BeepLow();
    Present();
    return;
  }
  if (step == 1 || step == 2) CancelStep();
}

// ---------------------------------------------------------------------------------------
// Dialogs

namespace {

// After a per-size dialog's OK: with the count kept and no codes left, the pattern drops
// its size count when no grading data remain.
template <class D>
void AfterSizeDialog(const D& dlg, TPattern& pattern) {
  if (!dlg.provisionalCount && dlg.allZero) GradingEmpty(pattern);
}

}  // namespace

// Common to base points (mode 0), parts (1) and pieces (2); index names the base point and is 0
// for the other two. True means the dialog ended with OK, even if no code changed, while an undo
// step is made only for codes that differ.
bool TDocCtrl::EditSharingCodes(std::vector<uint8_t>& codes, int mode, TPointI at, int index) {
  const std::vector<uint8_t> before = codes;
  {
    // The block ends the dialog object's life before the size display and the snapshot, and on a
    // cancel before the method returns.
    TPrmShaValues dlg(pattern.series, codes, mode, at, index);
    if (RunPrmSha(dlg, canvas) != kIdOk) return false;
    AfterSizeDialog(dlg, pattern);
  }
  Shell().DrawCurrentSize();
  // Stored codes are an edit of their own.
  if (codes != before) PushUndo();
  return true;
}

void TDocCtrl::EditBasePointSharing(TBasePoint& point, TPointI at) {
  if (EditSharingCodes(point.sharing, 0, at, point.index)) RedrawScene();
  Present();
}

void TDocCtrl::EditPartCommonMode(TPart& part, TPointI at) {
  EditSharingCodes(part.perSize, 1, at, 0);
  Present();
}

void TDocCtrl::EditPieceCommonMode(int pieceNumber) {
  if (TPiece* piece = FindPiece(pattern, pieceNumber)) EditSharingCodes(piece->perSize, 2, PromptPosition(), 0);
}

// Returns 1 when the rule was removed or the grading was emptied, 0 otherwise, also when only
// distances changed. Callers therefore compare the note themselves, and must not touch the rule
// after a 1. The undo step is theirs too.
int TDocCtrl::EditFixedDistanceParams(TFixDist& rule, TPart& part, TPointI at) {
  int redraw = 0;
  // Kept outside the block because it is needed after the dialog object is gone.
  bool provisional = true;
  {
    TPrmSlaveValues dlg(pattern.series, rule, at);
    if (RunPrmSlave(dlg, canvas) != kIdOk) return 0;
    provisional = dlg.provisionalCount;
    if (dlg.deleted) {
      // The rule must not be used from here on; the rest of the method reads only the dialog and
      // the pattern.
      RemoveFixDist(&rule, part.fixDists);
      redraw = 1;
    }
    if (!dlg.provisionalCount && dlg.allZero) {
      GradingEmpty(pattern);
      redraw = 1;
    }
  }
  if (!provisional) Shell().DrawCurrentSize();
  return redraw;
}

// ---------------------------------------------------------------------------------------
// Fixing

void TDocCtrl::FixOnLButtonDown(uint32_t) {
  // Step 0 picks the base point and fixes it if needed. Step 1 then stays active, so any number of
  // the part's lines can be tied to the point or released, one click each.
  if (step == 0) {
    pick.filter = kBasePointPick;
    if (HitTest() != kKindBasePoint || pick.part == nullptr) {
      BeepHigh();
      return;
    }
    TBasePoint& point = *static_cast<TBasePoint*>(pick.object);
    TPart& part = *pick.part;
    // Codes need a size count: one given here is part of the edit, or taken back with No.
    const int32_t currentBefore = pattern.series.current;
    const bool countGiven = InitCount(pattern.series);
    // The test runs over the size count, so it has to follow InitCount. A point that is already
    // fixed skips the question and goes straight to picking lines.
    if (!IsFixed(point, pattern.series.count)) {
      DrawBasePointMarker({point.x, point.y});
      if (MessageBoxId(kAskFixBase, kBoxAsk) != 1) {
        if (countGiven) TakeBackCount(pattern.series, currentBefore);
        Present();
        return;
      }
      Fix(pattern.series, point);
      temps.Word(kWChanged) = 1;
    }
    // A count given just now is a change of its own, even if the point was found fixed and nothing
    // else was written.
    if (countGiven) temps.Word(kWChanged) = 1;
    picks[0].part = &part;
    picks[0].picked = TElemRef(&point, kKindBasePoint);
    step = 1;
    ShowPrompt(kPromptFixedLines);
    Present();
    return;
  }
  TPart* part = picks[0].part;
  auto* fixed = picks[0].picked.As<TBasePoint>(kKindBasePoint);
  pick.filter = kLinePick;
  if (part == nullptr || fixed == nullptr || !IsPartLine(HitTest()) || pick.part != part) {
    BeepHigh();
    return;
  }
  TLine& line = *static_cast<TLine*>(pick.object);
  // Works as a toggle: a line tied to the fixed point goes back to the part's first base point,
  // any other line is tied to the fixed one. When the fixed point is itself the first, the line
  // ends up on it either way.
  line.basePoint = line.basePoint == fixed ? part->basePoints : fixed;
  temps.Word(kWChanged) = 1;
  DrawLine(line);
  Present();
}

// ---------------------------------------------------------------------------------------
// Symmetry control

void TDocCtrl::SymmetryControlOnLButtonDown(uint32_t) {
  // Step 0 takes the axis. An outline line is toggled as the part's own axis at once, while any
  // other line is kept for step 1, where clicks add or remove mirrored copies about it.
  if (step == 0) {
    pick.filter = kAxisPick;
    const int kind = HitTest();
    if (!IsPartLine(kind) || pick.part == nullptr) return;
    TLine& line = *static_cast<TLine*>(pick.object);
    TPart& part = *pick.part;
    if (IsNearlyStraight(line.points, kAxisTolerance) == 0) {
      MessageBoxId(kTellAxisStraight, kBoxInform);
      return;
    }
    if (IsOutlineLine(part, &line)) {
      // The part's axis, or no more (any other axis cleared), with its mirrored half.
      ToggleSymmetryAxis(&line, part);
      // Follows the toggle, because the seam outline has to fit the outline with or without its
      // mirrored half.
      BuildSeamOutline(part);
      RedrawScene();
      Present();
      // The toggle is complete in one click and the step stays 0, so it makes its own undo step;
      // the follower clicks below set the changed word instead.
      PushUndo();
      return;
    }
    picks[0].part = &part;
    picks[0].picked = TElemRef(&line, kKindLine);
    step = 1;
    ShowPrompt(kPromptSymMaster);
    Present();
    return;
  }
  TPart* part = picks[0].part;
  TLine* axis = picks[0].picked.Line();
  pick.filter = kSymFollowerPick;
  const int kind = HitTest();
  // The axis cannot follow itself, and a follower has to come from the axis's part, whose lists
  // receive the copy.
  if (part == nullptr || axis == nullptr || pick.object == nullptr || pick.part != part || pick.object == axis) {
    BeepHigh();
    return;
  }
  void* element = pick.object;
  if (kind == kKindStitchMark || kind == kKindMotif || kind == kKindSlot) {
    TSymElem* copy = nullptr;
    // A copy is known by its master and its axis together, so one element may have copies about
    // several axes. Clicking it again with the same axis removes that copy only.
    for (TSymElem* e = part->symElems; e && !copy; e = e->next)
      if (e->master.record == element && e->axis == axis) copy = e;
    if (copy != nullptr) {
      // With what is built on it: the pieces' links to it go too.
      DeleteElement(kKindSymElem, pattern.pieces, copy, *part);
      RedrawScene();
    } else {
      uint32_t mode = 0;
      if (kind == kKindStitchMark) mode = static_cast<TDZ*>(element)->flags;
      else if (kind == kKindMotif) mode = static_cast<TMotif*>(element)->flags;
      else mode = static_cast<TSlot*>(element)->flags;
      TSymElem* e = NewSymElem(part->symElems);
      // Of the master's flags only the bits in kElemOutputMask pass to the copy.
      e->flags = mode & kElemOutputMask;
      e->master = TElemRef(element, static_cast<uint32_t>(kind));
      e->axis = axis;
      // Comes after the master and the axis are set, since the copy is worked out from both.
      Rebuild(*e);
      RedrawScene();
    }
    temps.Word(kWChanged) = 1;
    Present();
    return;
  }
  if (kind != kKindSeamAllow && !IsPartLine(kind)) {
    BeepHigh();
    return;
  }
  const bool isLine = kind != kKindSeamAllow;
  const std::vector<TPointF>& points =
      isLine ? static_cast<TLine*>(element)->points : static_cast<TSeamAllow*>(element)->points;
  TDraggedStretch stretch;
  // A result of 0 leaves the symmetry lines untouched; the frame is presented again and the tool
  // waits for another follower.
  if (DragLineRange(points, stretch) == 0) {
    Present();
    return;
  }
  const float length = PolylineLength(points);
  // The whole element is the default, and a drag of at least 200 narrows it. On a line of 10000 a
  // drag from 6000 to 2000 gives 0.2 to 0.6, while one from 6000 to 6150 is too short and gives 0
  // to 1.
  float from = 0, to = 1;
  if (std::fabs(stretch.end - stretch.start) >= kWholeElementDrag && length > 0) {
    from = std::clamp(std::min(stretch.start, stretch.end) / length, 0.0f, 1.0f);
    to = std::clamp(std::max(stretch.start, stretch.end) / length, 0.0f, 1.0f);
  }
  // The fractions are compared exactly. A whole element has exactly 0 and 1, so a second click on
  // it finds and removes the first copy. A dragged stretch matches only if it yields the same two
  // fractions, and otherwise becomes a further copy.
  TSymLine* same = nullptr;
  for (TSymLine* l = part->symLines; l && !same; l = l->next)
    if (l->master.record == element && l->axis == axis && l->from == from && l->to == to) same = l;
  if (same != nullptr) {
    // With what is built on it: its slots and the pieces' segments on it go too.
    DeleteElement(kKindSymLine, pattern.pieces, same, *part);
    BeepLow();
  } else {
    TSymLine* l = NewSymLine(part->symLines);
    // A line passes on the two lowest bits of its flags; a seam allowance has no line flags to
    // give, so its copy starts with 0.
    l->flags = isLine ? (static_cast<TLine*>(element)->flags & 0x3u) : 0u;
    l->master = TElemRef(element, isLine ? kKindLine : kKindSeamAllow);
    l->axis = axis;
    l->from = from;
    l->to = to;
    Rebuild(*l);
  }
  temps.Word(kWChanged) = 1;
  RedrawScene();
  Present();
}

// ---------------------------------------------------------------------------------------
// Front symmetry control

void TDocCtrl::RebuildFrontOverlay() {
  // The word owns the overlay chain. The old chain is freed before a new one is made, so this can
  // be called after every change of the followers.
  auto* chain = reinterpret_cast<TPolyline*>(temps.Word(kWOverlay));
  FreeChain(chain);
  // Cleared at once, so that the word does not keep the address of a freed chain when no axis is
  // picked.
  temps.Word(kWOverlay) = 0;
  if (picks[0].part != nullptr && picks[0].picked.Line() != nullptr)
    temps.Word(kWOverlay) = reinterpret_cast<std::uintptr_t>(FrontSymChain(*picks[0].part, picks[0].picked.Line()));
}

void TDocCtrl::FrontSymmetryControlOnLButtonDown(uint32_t) {
  if (step == 0) {
    pick.filter = kAxisPick;
    const int kind = HitTest();
    if (!IsPartLine(kind) || pick.part == nullptr) return;
    TLine& line = *static_cast<TLine*>(pick.object);
    // A line that already follows an axis cannot become one. Together with the check on followers
    // below, this keeps a line from being axis and follower at once.
    if (line.symAxis != nullptr) {
      HighlightLine(line);
      // Holds the thread for 0.3 seconds so that the highlight can be seen before the frame is
      // presented again.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      Present();
      BeepHigh();
      return;
    }
    if (IsNearlyStraight(line.points, kAxisTolerance) == 0) {
      MessageBoxId(kTellAxisStraight, kBoxInform);
      return;
    }
    picks[0].part = pick.part;
    picks[0].picked = TElemRef(&line, kKindLine);
    RebuildFrontOverlay();
    step = 1;
    ShowPrompt(kPromptFrontFollowers);
    Present();
    return;
  }
  TPart* part = picks[0].part;
  TLine* axis = picks[0].picked.Line();
  pick.filter = kFrontFollowerPick;
  const int kind = HitTest();
  if (part == nullptr || axis == nullptr || pick.object == nullptr || pick.part != part) {
    BeepHigh();
    return;
  }
  // A follower has one axis field. If it holds this axis it is cleared; if it is empty or holds
  // another axis, this one is written, so a click can also move a follower from one axis to
  // another.
  auto toggle = [axis](TLine*& field) { field = field == axis ? nullptr : axis; };
  switch (kind) {
    case kKindStitchMark: toggle(static_cast<TDZ*>(pick.object)->symAxis); break;
    case kKindMotif: toggle(static_cast<TMotif*>(pick.object)->symAxis); break;
    case kKindBasePoint: toggle(static_cast<TBasePoint*>(pick.object)->axisLine); break;
    case kKindOutlineLine:
    case kKindInnerLine: {
      auto* line = static_cast<TLine*>(pick.object);
      // Refuses the current axis and any line that serves as a front axis in the part, which rules
      // out chains of axes.
      if (line == axis || IsFrontSymAxis(*part, line)) {
        BeepHigh();
        return;
      }
      toggle(line->symAxis);
      break;
    }
    default: return;
  }
  // The set of followers has just changed, so the overlay is built anew before the frame is shown.
  RebuildFrontOverlay();
  temps.Word(kWChanged) = 1;
  Present();
}
