// The part order tool (33): the parts of the current layer are put in the order clicked.
#include "document/globals.h"
#include "document/shellhooks.h"
#include "document/tdat.h"
#include "model/part.h"
#include "platform/feedback.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "output/tdocrng.h"

namespace {

constexpr uint32_t kCtrl = 0x8u;
constexpr int kLayerPieces = 3;

// Puts part right after `after` in the part list (after may be the first part).
void RelinkAfter(TPattern& pattern, TPart& after, TPart& part) {
  // Unlinking comes before after.next is read: if part already stood right behind `after`, the
  // read would yield part itself and the list would loop. The callers make sure that part is
  // neither `after` nor the embedded first part.
  UnlinkPart(pattern.first.next, &part);
  if (&after == &pattern.first) {
    part.next = pattern.first.next;
    pattern.first.next = &part;
  } else {
    part.next = after.next;
    after.next = &part;
  }
}

}  // namespace

// Runs its own message loop, with `current` as the end of the order clicked so far. Each accepted
// click moves its part right behind `current` and makes it the new `current`. With A, B, C, D in
// the list, clicks on C and then D give C, A, B, D and then C, D, A, B.
void TDocRng::LayerOrderOnLButtonDown(uint32_t flags) {
  if (Dat().currentLayer == kLayerPieces) {
    BeepHigh();
    return;
  }
  pick.filter = kHitPartInside;
  HitTest();
  TPart* current = pick.part;
  if (current == nullptr || current == &pattern.first) {
    NumberParts();
    return;
  }
  bool moved = false;
  current->flags |= kFlagSelected;
  DrawPart(*current);
  Present();
  // Ctrl on the first click leaves the part where it is as the starting point; the parts clicked
  // next line up behind it.
  if ((flags & kCtrl) == 0 && pattern.first.next != current) {
    RelinkAfter(pattern, pattern.first, *current);
    moved = true;
  }
  NumberParts();
  Shell().SetPaneText(3, " 请往上选择部位！");

  for (bool running = true; running;) {
    TMsg m;
    TakeLoopMessage(m);
    switch (m.id) {
      case MsgKeyDown:
        if (m.wparam == KeyEscape) {
          BeepLow();
          running = false;
        }
        break;
      case MsgMouseMove:
        cur.lastMouse = LoopPoint(m);
        break;
      case MsgLButtonDown: {
        cur.lastMouse = LoopPoint(m);
        pick.filter = kHitPartInside;
        HitTest();
        TPart* next = pick.part;
        if (next == nullptr || next == current || next == &pattern.first) {
          BeepHigh();
          break;
        }
        // A part that is already next stays put and leaves `moved` alone, so clicking through the
        // existing order makes no undo step.
        if (current->next != next) {
          RelinkAfter(pattern, *current, *next);
          moved = true;
        }
        current->flags &= ~kFlagSelected;
        DrawPart(*current);
        current = next;
        current->flags |= kFlagSelected;
        DrawPart(*current);
        Present();
        NumberParts();
        break;
      }
      case MsgRButtonDown: {
        const TPointI at = LoopPoint(m);
        if (PanDrag(static_cast<uint32_t>(m.wparam), at.x, at.y) != 0) {
          Present();
          NumberParts();
        } else {
          BeepLow();
          running = false;
        }
        break;
      }
      case MsgMButtonDown: {
        const TPointI at = LoopPoint(m);
        if (ZoomDrag(at.x, at.y) != 0) {
          Present();
          NumberParts();
        }
        break;
      }
      case MsgDeactivated:
        BeepLow();
        running = false;
        break;
      default:
        break;
    }
  }
  // Escape, a right click without a drag and deactivation all end here, and none of them takes
  // back the order clicked.
  current->flags &= ~kFlagSelected;
  DrawPart(*current);
  Present();
  Shell().SetPaneText(3, LoadString(lastPrompt));
  // The new order is an edit of the pattern: one undo step.
  if (moved) PushUndo();
}
