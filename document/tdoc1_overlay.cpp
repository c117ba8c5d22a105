// The running tool's feedback over the scene: what it has picked so far, drawn into one
// frame of the work buffer and shown on the window.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <span>

#include "document/globals.h"
#include "document/tdat.h"
#include "document/tdoc1.h"
#include "document/toolblock.h"
#include "model/outline.h"
#include "model/patternq.h"
#include "model/outnode.h"

namespace {

// Shows what the active tool has picked or is building, from the pick slots, the temporary words
// and the point lists. DrawToolOverlay runs DrawToolFeedback twice: first without drawing, to
// learn whether there is anything to show, then inside a rubber-band frame to draw it. The
// temporary words are untyped and mean something different for each tool, so the small readers at
// the top turn them into floats, integers, points or point blocks. Picks are checked against the
// pattern before any tool's case reads them.
constexpr TColour kOverlayColour = 0xA000A0;
// Assign-tool prompts that say which polyline of the picked segment is being assigned.
constexpr std::uintptr_t kAssignCutPrompt = 34055;
constexpr std::uintptr_t kAssignWorkingPrompt = 34057;

// The word carries the float's bit pattern in its low 32 bits, not a converted number: 0x3F800000
// reads as 1.0. A plain cast would give a huge value instead.
float FloatWord(const TToolTemps& t, int i) {
  return std::bit_cast<float>(static_cast<std::uint32_t>(t.Word(i) & 0xFFFFFFFFu));
}
TPointF PointWords(const TToolTemps& t, int i) { return {FloatWord(t, i), FloatWord(t, i + 1)}; }
// The low 32 bits are taken as signed, so 0xFFFFFFFF reads as -1 even where a word is 64 bits
// wide.
int32_t IntWord(const TToolTemps& t, int i) {
  return static_cast<int32_t>(static_cast<std::uint32_t>(t.Word(i) & 0xFFFFFFFFu));
}

// The picked line of a slot: line kinds only.
const TLine* PickedLine(const TPickSlot& slot) {
  // The kind is tested before the cast because the record pointer is untyped. The result may still
  // be null when the slot holds no record, so callers check it.
  const uint8_t k = slot.picked.Kind();
  if (k != kKindLine && k != kKindOutlineLine && k != kKindInnerLine) return nullptr;
  return static_cast<const TLine*>(slot.picked.record);
}

// The first chain of a picked record that has chains.
const TPolyline* FirstChain(const TElemRef& ref) {
  // Kind and record go together: each case casts the untyped pointer to the type its kind stands
  // for, and a kind without a chain gives null.
  if (ref.record == nullptr) return nullptr;
  switch (ref.Kind()) {
    case kKindSizeLabel: return static_cast<const TSizeLabel*>(ref.record)->chain;
    case kKindMotif: return static_cast<const TMotif*>(ref.record)->chain;
    case kKindText: return static_cast<const TText*>(ref.record)->chain;
    case kKindDim: return static_cast<const TDim*>(ref.record)->textChain;
    case kKindBasePoint: return static_cast<const TBasePoint*>(ref.record)->glyph;
    case kKindSymElem: return static_cast<const TSymElem*>(ref.record)->chain;
    default: return nullptr;
  }
}

// The polyline of the point block in temporary word i.
std::span<const TPointF> WordPolyline(const TToolTemps& t, int i) {
  const auto* block = WordArray<TPointF>(t.Word(i));
  if (block == nullptr) return {};
  return block->items;
}

// Temporary word 7 / temporary word 9 as a position along the picked line; false when it is
// not a number (a zero divisor).
bool WordPosition(const TToolTemps& t, float& position) {
  // Words 7 and 9 holding 3.0 and 4.0 give position 0.75. The finite test also rejects a quotient
  // that overflows or comes from a word that is not a number.
  const float den = FloatWord(t, 9);
  if (den == 0.0f) return false;
  position = FloatWord(t, 7) / den;
  return std::isfinite(position);
}

}  // namespace

int TDoc1::DrawToolOverlay() {
  // Without buffers nothing can be shown.
  if (!buffers.window.IsValid() || !buffers.work.IsValid() || !HasDat()) return 0;
  // The dry pass keeps an idle tool from opening a frame with nothing in it.
  if (DrawToolFeedback(false) == 0) return 0;
  BeginRubberBand();
  DrawToolFeedback(true);
  EndRubberBand();
  return 1;
}

// With draw false this only answers whether the tool has feedback, so each case must settle its
// return value before drawing. A case may answer 1 and still draw nothing, as when the line of
// tool 35 is no longer shown.
int TDoc1::DrawToolFeedback(bool draw) {
  if (picks == nullptr) return 0;
  // A step whose records went shows nothing until its next event cancels it.
  if (HoldsVanishedPicks()) return 0;
  const TPickSlot& slot0 = picks[0];
  auto highlight = [&](std::span<const TPointF> pts) {
    // Fewer than two points make no polyline and are skipped.
    if (pts.size() >= 2) DrawPreviewPolyline(pts);
  };
  auto highlightLine = [&](const TLine* line) {
    if (line != nullptr) highlight(line->points);
  };

  switch (tool) {
    case 1:
      if (pointCount <= 0) return 0;
      if (draw) DrawPreviewLine();
      return 1;

    case 24:
      if (step <= 0) return 0;
      if (draw) {
        if (const TLine* line = PickedLine(slot0)) DrawTypedPolyline(line->points, 2, 1);
      }
      return 1;

    case 35:
      if (cur.backScreen == 0) {
        if (step != 2 && step != 3) return 0;
        if (!draw) return 1;
        // Only an address so far: it goes to ShowsLineOnLayer together with the pattern before the
        // line's vertices are read here.
        const auto* line = reinterpret_cast<const TLine*>(temps.Word(1));
        // Only a line still held and shown on the layer now shown (a layer key may have
        // switched it).
        if (!ShowsLineOnLayer(pattern, line, Dat().currentLayer)) return 1;
        const std::size_t n = line->vertices.size();
        // For this tool the slot's filter is a vertex index, checked because the line may have
        // fewer vertices now.
        if (slot0.filter < n) DrawMarkerBoxWork(line->vertices[slot0.filter].Pt());
        const int32_t a = IntWord(temps, 4), b = IntWord(temps, 5);
        if (a != b) {
          // The range may be stored in either direction and reach past the line. With a = 5, b = 2
          // and 4 vertices, lo is 2 and hi is 3, so two nodes are drawn. The signed 64-bit type
          // lets an empty line give hi = -1, which draws nothing.
          const int64_t lo = std::max<int64_t>(0, std::min(a, b));
          const int64_t hi = std::min<int64_t>(static_cast<int64_t>(n) - 1, std::max(a, b));
          if (hi >= lo)
            DrawPreviewNodes(std::span<const TVertex>(line->vertices).subspan(static_cast<std::size_t>(lo),
                                                                                static_cast<std::size_t>(hi - lo + 1)));
        }
        return 1;
      } else {
        if (step <= 0) return 0;
        if (!draw) return 1;
        // HoldsVanishedPicks answers false on the back screen, so this case must check the record
        // itself, by address alone, before reading its points.
        const auto* path = static_cast<const TOutNode*>(slot0.picked.record);
        // Only a path the page still holds: a page cleared or opened meanwhile freed others.
        const TOutNode* held = pages[cur.currentPage == 1 ? 1u : 0u].paths;
        while (held != nullptr && held != path) held = held->next;
        if (held == nullptr) return 1;
        DrawVisiblePointsInverted(path->points);
        if (slot0.filter < path->points.size()) DrawMarkerBoxWork(path->points[slot0.filter]);
        return 1;
      }

    case 105:
    case 148:
    case 171:
      if (step <= 0) return 0;
      if (draw) {
        // Each step adds one slot: step 3 highlights slots 0 to 2. The cap keeps a larger step
        // inside the slot array.
        const int last = std::min<int>(step, kPickSlotCount);
        for (int i = 0; i < last; ++i) highlightLine(PickedLine(picks[i]));
      }
      return 1;

    case 112:
      if (step <= 0) return 0;
      if (draw) DrawPieceSegmentsWork(reinterpret_cast<const TPieceSeg*>(temps.Word(0)));
      return 1;

    case 116:
      if (step <= 0) return 0;
      if (draw) DrawTypedPolylines(FirstChain(slot0.picked), 5);
      return 1;

    case 117: {
      if (step == 1) {
        if (!draw) return 1;
        Dat().currentColour = kOverlayColour;
        const void* rec = slot0.picked.record;
        if (rec == nullptr) return 1;
        switch (slot0.picked.Kind()) {
          case kKindStitchMark: {
            const auto& pts = static_cast<const TDZ*>(rec)->points;
            if (pts.size() >= 2) DrawPolylineCurrentPen(pts);
            break;
          }
          case kKindMotif: DrawChainCurrentPen(static_cast<const TMotif*>(rec)->chain); break;
          case kKindLine: {
            const auto& pts = static_cast<const TLine*>(rec)->points;
            if (pts.size() >= 2) DrawPolylineCurrentPen(pts);
            break;
          }
          default: break;
        }
        return 1;
      }
      // From step 3 on there is feedback only while word 2 is positive; otherwise the case falls
      // through to return 0 and no frame is opened.
      if (step == 2 || (step >= 3 && IntWord(temps, 2) > 0)) {
        if (!draw) return 1;
        const TLine* line = PickedLine(slot0);
        if (slot0.part != nullptr) DrawFixedPiecesOfLine(slot0.part->fixDists, line);
        // Step 2 looks up the master line from the position in words 7 and 9 and boxes one point.
        // Later steps use the polyline block in word 1 and box two points, held in words 3-4 and
        // 5-6.
        if (step == 2) {
          float position = 0;
          if (slot0.part != nullptr && slot0.picked.record != nullptr && WordPosition(temps, position))
            highlightLine(FindFixDistMaster(*slot0.part, slot0.picked.record, position));
          DrawPointBox(PointWords(temps, 3));
        } else {
          highlight(WordPolyline(temps, 1));
          DrawPointBox(PointWords(temps, 3));
          DrawPointBox(PointWords(temps, 5));
        }
        return 1;
      }
      return 0;
    }

    case 118: {
      if (step <= 0) return 0;
      if (!draw) return 1;
      const TLine* line = PickedLine(slot0);
      if (slot0.part != nullptr) DrawSharedPiecesOfLine(slot0.part->shared, line);
      if (step == 1) {
        float position = 0;
        // The position is only worked out once part and line are known; if any of these fails, the
        // blend is left out but the point box below is still drawn.
        if (slot0.part != nullptr && line != nullptr && WordPosition(temps, position)) {
          if (const TBasePoint* blend = FindSharedBlend(*slot0.part, line, position))
            DrawTypedPolylines(blend->glyph, 0);
        }
        DrawPointBox(PointWords(temps, 3));
      } else {
        highlight(WordPolyline(temps, 1));
        DrawPointBox(PointWords(temps, 3));
        DrawPointBox(PointWords(temps, 5));
      }
      return 1;
    }

    case 144:
      if (step <= 0) return 0;
      if (draw) {
        if (const TLine* line = PickedLine(slot0)) DrawGuidePolyline(line->points);
      }
      return 1;

    case 146:
    case 165:
      if (step <= 0) return 0;
      if (draw) highlightLine(PickedLine(slot0));
      return 1;

    case 153: {
      if (step <= 0) return 0;
      if (!draw) return 1;
      // The chain in word 1 is shown at every step; step 2 adds the polyline being assigned.
      DrawTypedPolylines(reinterpret_cast<const TPolyline*>(temps.Word(1)), 5);
      if (step == 2 && slot0.picked.record != nullptr) {
        const std::uintptr_t prompt = temps.Word(3);
        const std::vector<TPointF>* pts = nullptr;
        // A piece segment and a line keep the two polylines in different fields, and the prompt in
        // word 3 picks between them. Any other prompt leaves pts null, so nothing is added.
        if (const TPieceSeg* seg = slot0.picked.PieceSeg()) {
          if (prompt == kAssignCutPrompt) pts = &seg->cut;
          if (prompt == kAssignWorkingPrompt) pts = &seg->working;
        } else if (const TLine* line = PickedLine(slot0)) {
          if (prompt == kAssignCutPrompt) pts = &line->points;
          if (prompt == kAssignWorkingPrompt) pts = &line->offset;
        }
        if (pts != nullptr) DrawTypedPolyline(*pts, 0, 1);
      }
      return 1;
    }

    case 154:
      if (step <= 0) return 0;
      if (draw) {
        DrawTypedPolylines(reinterpret_cast<const TPolyline*>(temps.Word(1)), 0);
        if (const TLine* line = PickedLine(slot0)) DrawGuidePolyline(line->points);
      }
      return 1;

    case 177:
      if (step != 1 && step != 2) return 0;
      if (draw) {
        DrawTypedPolyline(preview, 2, 2);
        if (step == 1) {
          // At most four corners are boxed, and fewer when the preview is shorter.
          const std::size_t corners = std::min<std::size_t>(4, preview.size());
          for (std::size_t i = 0; i < corners; ++i) DrawPointBox(preview[i]);
        } else {
          // Both segments end at the point in words 1-2: one comes from the picked point, the
          // other from the current cursor position in cur.world.
          const TPointF p = PointWords(temps, 1);
          DrawPreviewSegment(slot0.point, p);
          DrawPreviewSegment(cur.world, p);
        }
      }
      return 1;

    case 191:
      if (step != 1 || slot0.filter <= 1) return 0;
      if (draw) {
        // Here filter is a count of points, not an index as in tool 35. It is capped so that the
        // span stays inside the point list.
        const std::size_t n = std::min<std::size_t>(slot0.filter, points.size());
        DrawPreviewNodes(std::span<const TVertex>(points.data(), n));
      }
      return 1;

    default:
      return 0;
  }
}
