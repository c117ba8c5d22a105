#include "output/tdocedt5.h"

#include <charconv>
#include <string>

#include "document/globals.h"
#include "document/shellhooks.h"
#include "document/tdat.h"
#include "platform/feedback.h"
#include "platform/messages.h"

namespace {

constexpr uint32_t kAltFlag = 0x20u;

// One decimal in the C locale.
void AppendOneDecimal(std::string& out, float value) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 1);
  out.append(buf, res.ec == std::errc() ? res.ptr : buf);
}

}  // namespace

TDocEdt5::TDocEdt5() = default;
TDocEdt5::~TDocEdt5() = default;

void TDocEdt5::PageSelectOnLButtonDown(uint32_t flags) {
  PLTC& page = CurrentPageOf();
  if ((flags & kAltFlag) != 0) {
    if ((page.cut.flags & kCutRuler) == 0) return;
    page.cut.rulerOrigin = cur.world;
    RedrawBackScreen();
    Present();
    return;
  }
  if (page.IsSending()) {
    BeepHigh();
    return;
  }
  if (SelectItemsByBox(flags) == 1) return;
  if (HitTestPath() != nullptr) return;
  const bool any = ClearItemSelection();
  Present();
  if (!any) BeepHigh();
}

void TDocEdt5::NudgeRulerOrigin(int arrowKey) {
  const float s = view.scale;
  if (!(s > 0.0f)) return;
  const float step = 1.0f / s;
  TPointF& origin = CurrentPageOf().cut.rulerOrigin;
  switch (arrowKey) {
    case KeyLeft: origin.x -= step; break;
    case KeyRight: origin.x += step; break;
    case KeyUp: origin.y += step; break;
    case KeyDown: origin.y -= step; break;
    default: return;
  }
  const float divisor = Dat().DisplayDivisor();
  std::string text;
  AppendOneDecimal(text, origin.x / divisor);
  text += ',';
  AppendOneDecimal(text, origin.y / divisor);
  Shell().SetPaneText(4, text);
  RedrawBackScreen();
  Present();
}

void TDocEdt5::ShowCutOrder() {}
void TDocEdt5::AutoLayout() {}
void TDocEdt5::PreviewPackedLayout() {}
