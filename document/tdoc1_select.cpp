// Selection on the front screen: the rubber box of the left button (its loop serves the
// back screen's items too), Ctrl+click toggling, the
// toggles of single records and the select-all commands. Selected records carry bit 31 of
// their flags (base points: of their mode word).
#include <algorithm>
#include <functional>

#include "document/globals.h"
#include "document/tdat.h"
#include "document/tdoc1.h"
#include "model/merge.h"
#include "model/patternq.h"
#include "platform/messages.h"
#include "platform/windows.h"

namespace {

constexpr uint32_t kToggleFilter = 0x30059u;  // lines, reference groups, stitch marks, motifs,
                                              // texts, base points
constexpr uint32_t kFlagRightButton = 0x2u;
constexpr uint32_t kFlagCtrl = 0x8u;

bool Hidden(uint32_t flags) { return (flags & kFlagHidden) != 0; }

TRectI Normalised(TPointI a, TPointI b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

}  // namespace

int TDoc1::TrackSelectionBox(bool ctrl, const std::function<void()>& clear,
                             const std::function<void(const TRectI&, bool)>& select,
                             const std::function<void(int)>& toggle) {
  const TPointI start = cur.lastMouse;
  TRectI rect{start.x, start.y, start.x, start.y};
  bool active = false;
  bool reversed = false;
  bool moved = false;
  bool quit = false;
  int64_t quitCode = 0;

  // The button went up (or the application lost the focus): the box selects, or the click
  // toggles with Ctrl, or it was a plain click.
  auto finish = [&]() {
    int result = 0;
    if (active) {
      select(rect, reversed);
      Present();
      result = 1;
    } else if (ctrl) {
      toggle(moved ? 1 : 0);
      result = 1;
    } else if (moved) {
      Present();
    }
    // A quit that arrived during the drag is passed on to the normal loop.
    if (quit) PostQuit(static_cast<int>(quitCode));
    return result;
  };

  for (;;) {
    TMsg msg;
    // The peek waits for input instead of spinning on an empty queue.
    if (PeekMsg(msg, true) == 0) continue;
    switch (msg.id) {
      case MsgMouseMove: {
        const TPointI p = ScreenToClient(canvas, msg.screen);
        rect = Normalised(start, p);
        reversed = p.x < start.x || p.y < start.y;
        if (!active && rect.Width() > 1 && rect.Height() > 1) {
          active = true;
          if (!ctrl) clear();
        }
        Present();
        DrawScreenRect(rect);
        moved = true;
        break;
      }
      case MsgLButtonUp:
      case MsgDeactivated:
        return finish();
      case MsgQuit:
        quit = true;
        quitCode = static_cast<int64_t>(msg.wparam);
        return finish();
      case MsgPaint:
      case MsgTimer:
        // Repaints and timers (the backup timer among them) keep working during the drag.
        DispatchMsg(msg);
        break;
      default:
        break;  // other input is not for the box
    }
  }
}

int TDoc1::SelectByBox(uint32_t flags, uint32_t filter) {
  if ((flags & kFlagRightButton) != 0) return 0;
  const int layer = Dat().currentLayer;
  return TrackSelectionBox(
      (flags & kFlagCtrl) != 0,
      [&] {
        if (ClearLayerSelection(pattern, layer)) {
          RedrawScene();
          Present();
        }
      },
      [&](const TRectI& rect, bool reversed) {
        if (SelectInRect(pattern, ScreenRectToWorld(rect), reversed, layer, filter)) RedrawScene();
      },
      [&](int moved) { ToggleSelectionAtCursor(moved); });
}

void TDoc1::ToggleSelectionAtCursor(int moved) {
  pick.filter = kToggleFilter;
  switch (HitTest()) {
    case kKindStitchMark:
      ToggleStitchMarkSelection(*static_cast<TDZ*>(pick.object));
      return;
    case kKindMotif:
      ToggleMotifSelection(*static_cast<TMotif*>(pick.object));
      return;
    case kKindText:
      ToggleTextSelection(*static_cast<TText*>(pick.object));
      return;
    case kKindBasePoint:
      ToggleBasePointSelection(*static_cast<TBasePoint*>(pick.object));
      return;
    case kPickOutlineLine:
    case kPickInnerLine:
      ToggleLineSelection(*static_cast<TLine*>(pick.object));
      return;
    case kPickRefGroup:
      if (pick.group != nullptr) {
        ToggleRefGroupSelection(*pick.group);
        return;
      }
      break;
    default:
      break;
  }
  if (moved != 0) Present();
}

bool TDoc1::ClearSelection() {
  bool any = false;
  for (TRefGroup* g = refGroups; g != nullptr; g = g->next)
    if ((g->flags & kFlagSelected) != 0) {
      g->flags &= ~kFlagSelected;
      any = true;
    }
  if (ClearLayerSelection(pattern, Dat().currentLayer)) any = true;
  return any;
}

void TDoc1::ClearPartSelection() {
  const int layer = Dat().currentLayer;
  bool any = false;
  for (TPart* p = &pattern.first; p != nullptr; p = p->next) {
    if (Hidden(p->flags) || p->Layer() != layer || (p->flags & kFlagSelected) == 0) continue;
    p->flags &= ~kFlagSelected;
    DrawPart(*p);
    any = true;
  }
  if (any) Present();
}

void TDoc1::ToggleLineSelection(TLine& line) {
  line.flags ^= kFlagSelected;
  DrawLine(line);
  Present();
}

void TDoc1::ToggleStitchMarkSelection(TDZ& mark) {
  mark.flags ^= kFlagSelected;
  DrawStitchMark(mark);
  Present();
}

void TDoc1::ToggleMotifSelection(TMotif& motif) {
  motif.flags ^= kFlagSelected;
  DrawMotif(motif);
  Present();
}

void TDoc1::ToggleTextSelection(TText& text) {
  text.flags ^= kFlagSelected;
  DrawTextElement(text);
  Present();
}

void TDoc1::ToggleBasePointSelection(TBasePoint& point) {
  point.mode ^= kFlagSelected;
  DrawBasePoint(point);
  Present();
}

void TDoc1::TogglePartSelection(TPart& part) {
  part.flags ^= kFlagSelected;
  DrawPart(part);
  Present();
}

void TDoc1::ToggleRefGroupSelection(TRefGroup& group) {
  group.flags ^= kFlagSelected;
  DrawRefGroup(group);
  Present();
}

namespace {

// Runs select on every visible part of the layer; true when any part changed.
bool SelectOnLayer(TPattern& pattern, int layer, bool (*select)(TPart&)) {
  bool any = false;
  for (TPart* p = &pattern.first; p != nullptr; p = p->next)
    if (!Hidden(p->flags) && p->Layer() == layer && select(*p)) any = true;
  return any;
}

}  // namespace

void TDoc1::SelectAllOnLayer() {
  if (SelectOnLayer(pattern, Dat().currentLayer, &SelectAll)) {
    RedrawScene();
    Present();
  }
}

void TDoc1::SelectAllLines() {
  if (SelectOnLayer(pattern, Dat().currentLayer, &SelectLines)) {
    RedrawScene();
    Present();
  }
}

void TDoc1::SelectAllStitchMarks() {
  if (SelectOnLayer(pattern, Dat().currentLayer, &SelectStitchMarks)) {
    RedrawScene();
    Present();
  }
}

void TDoc1::SelectAllMotifs() {
  if (SelectOnLayer(pattern, Dat().currentLayer, &SelectMotifs)) {
    RedrawScene();
    Present();
  }
}

void TDoc1::SelectAllTexts() {
  if (SelectOnLayer(pattern, Dat().currentLayer, &SelectTexts)) {
    RedrawScene();
    Present();
  }
}
