// The records a running tool holds between two clicks, checked before they are read: a
// command run meanwhile (the Delete key, a dialog, grading, a menu command) may have freed
// them. Only addresses are compared with what the pattern and the document hold; nothing
// held is read until it is known to be there.
#include "document/tdoc1.h"

#include <vector>

#include "document/globals.h"
#include "geometry/list.h"
#include "model/cascade.h"
#include "model/frontstate.h"
#include "model/patternq.h"
#include "model/pieceseg.h"
#include "platform/feedback.h"

namespace {

// The layouts of the temporaries that hold records (the tools that fill them say so too).
constexpr int kPointTool = 35;      // 0 the line list, 1 the current line, 4-5 the node range
constexpr int kExtractTool = 112;   // 0 the segments, 7-8 the picked record and kind, 9 its part
constexpr int kAssignTool = 153;    // 2 the piece

// Reference-line groups are picked with this kind; they are the document's own list.
constexpr uint8_t kRefGroupKind = 50;

bool IsPatternKind(uint8_t kind) {
  return (kind >= kKindStitchMark && kind <= kKindSymElem) || (kind >= kKindLine && kind <= kKindLineOffset) ||
         kind == kKindPieceSeg || kind == kKindPieceElem;
}

}  // namespace

bool TDoc1::HoldsRecordOf(const TElemRef& ref, const TPart* part) const {
  if (ref.record == nullptr) return true;
  const uint8_t kind = ref.Kind();
  if (kind == kRefGroupKind) return IndexInList(refGroups, static_cast<const TRefGroup*>(ref.record)) >= 0;
  // A kind that names no record of the pattern cannot be told: it is taken as held (the
  // picture tool looks its picture up itself).
  if (!IsPatternKind(kind)) return true;
  // The slot's part first (where it is found at once); else anywhere, pieces included.
  return (part != nullptr && HoldsRecord(*part, ref)) || HoldsRecord(pattern, ref);
}

bool TDoc1::SlotVanished(const TPickSlot& slot) const {
  if (slot.part != nullptr && !HoldsPart(pattern, slot.part)) return true;
  return !HoldsRecordOf(slot.picked, slot.part);
}

bool TDoc1::HoldsVanishedPicks() const {
  if (cur.backScreen != 0 || picks == nullptr) return false;
  for (int i = 0; i < kPickSlotCount; ++i)
    if (SlotVanished(picks[i])) return true;
  return false;
}

bool TDoc1::ForgetVanishedPicks() {
  if (cur.backScreen != 0 || picks == nullptr) return false;
  bool any = false;
  for (int i = 0; i < kPickSlotCount; ++i) {
    TPickSlot& slot = picks[i];
    if (!SlotVanished(slot)) continue;
    // The part may still be there when only the record went.
    if (slot.part != nullptr && !HoldsPart(pattern, slot.part)) slot.part = nullptr;
    slot.picked = TElemRef();
    any = true;
  }
  return any;
}

void TDoc1::ForgetPickRecords() {
  if (cur.backScreen != 0 || picks == nullptr) return;
  for (int i = 0; i < kPickSlotCount; ++i) {
    picks[i].part = nullptr;
    picks[i].picked = TElemRef();
  }
}

bool TDoc1::DropVanishedRecords() {
  if (cur.backScreen != 0) return false;
  // A step that holds a record that went cannot go on: it is cancelled.
  bool stepLost = ForgetVanishedPicks();

  if (trace.part != nullptr && !HoldsPart(pattern, trace.part)) trace.part = nullptr;

  switch (temps.owner) {
    case kPointTool: {
      // The point tool drops the lines that went and works on with the others.
      auto*& list = reinterpret_cast<TLineRef*&>(temps.Word(0));
      const auto* current = reinterpret_cast<const TLine*>(temps.Word(1));
      if (list == nullptr && current == nullptr) break;
      // The picked lines are few: each is looked up where the pattern keeps lines.
      std::vector<const TLine*> gone;
      for (const TLineRef* ref = list; ref != nullptr; ref = ref->next)
        if (!HoldsLine(pattern, ref->line)) gone.push_back(ref->line);
      for (const TLine* line : gone) RemoveLineRef(list, line);
      if (current != nullptr && !HoldsLine(pattern, current)) {
        temps.Word(1) = 0;
        temps.Word(4) = 0;
        temps.Word(5) = 0;
        if (picks != nullptr) picks[0].filter = 0;
      }
      break;
    }
    case kExtractTool: {
      // The extraction tool drops the collected segments whose source went.
      auto*& segs = reinterpret_cast<TPieceSeg*&>(temps.Word(0));
      for (TPieceSeg** at = &segs; *at != nullptr;) {
        if (HoldsRecordOf((*at)->source, nullptr)) at = &(*at)->next;
        else *at = DeletePieceSeg(*at);
      }
      const TElemRef stretch(reinterpret_cast<void*>(temps.Word(7)), static_cast<uint32_t>(temps.Word(8)));
      if (!HoldsRecordOf(stretch, nullptr)) {
        temps.Word(7) = 0;
        temps.Word(8) = 0;
        // A stretch being dragged on a line that went ends; what was collected stays.
        if (step == 2) {
          step = 1;
          BeepLow();
        }
      }
      if (!HoldsPart(pattern, reinterpret_cast<const TPart*>(temps.Word(9)))) temps.Word(9) = 0;
      break;
    }
    case kAssignTool: {
      auto* piece = reinterpret_cast<const TPiece*>(temps.Word(2));
      if (piece != nullptr && IndexInList(pattern.pieces, piece) < 0) {
        temps.Word(2) = 0;
        stepLost = true;
      }
      break;
    }
    default:
      break;
  }

  if (!stepLost || step <= 0) return false;
  BeepLow();
  CancelStep();
  return true;
}
