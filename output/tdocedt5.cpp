#include "output/tdocedt5.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>

#include "document/globals.h"
#include "output/progress.h"
#include "document/shellhooks.h"
#include "document/tdat.h"
#include "document/units.h"
#include "platform/feedback.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/windows.h"

namespace {

constexpr uint32_t kAltFlag = 0x20u;

// One decimal in the C locale.
void AppendOneDecimal(std::string& out, float value) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 1);
  out.append(buf, res.ec == std::errc() ? res.ptr : buf);
}

// The records of the items the layout did not place (their id kept); those items' paths
// become the page's selection.
std::vector<TItemBox> SelectUnplacedItems(PLTC& page, const std::vector<TItemBox>& records) {
  std::vector<TItemBox> unplaced;
  for (const TItemBox& r : records)
    if (r.itemId != -1) unplaced.push_back(r);
  if (unplaced.empty()) return unplaced;
  for (TOutNode* n = page.paths; n != nullptr; n = n->next) {
    const bool left = std::any_of(unplaced.begin(), unplaced.end(), [&](const TItemBox& r) { return r.itemId == n->itemId; });
    if (left) n->flags |= kOutSelected;
    else n->flags &= ~kOutSelected;
  }
  return unplaced;
}

// "N 个样片比图纸大..." with the sheet's size and each item's (its box less the layout's
// margins), in the display unit; at most ten sizes.
std::string UnplacedItemsText(const std::vector<TItemBox>& unplaced, TPointF sheet) {
  constexpr std::size_t kListed = 10;
  const std::string unit = Dat().displayUnit != 0 ? " cm" : " mm";
  auto size = [&](float w, float h) {
    std::string out;
    AppendOneDecimal(out, ToDisplayLength(w));
    out += " x ";
    AppendOneDecimal(out, ToDisplayLength(h));
    return out + unit;
  };
  std::string text = std::to_string(unplaced.size()) + " 个样片比图纸 (" + size(sheet.x, sheet.y) + ") 大，没有排位，已选中：";
  for (std::size_t i = 0; i < unplaced.size() && i < kListed; ++i)
    text += "\n" + size(unplaced[i].width - 2 * kLayoutBoxMargin, unplaced[i].height - 2 * kLayoutBoxMargin);
  if (unplaced.size() > kListed) text += "\n...";
  return text;
}

}  // namespace

TDocEdt5::TDocEdt5() = default;
TDocEdt5::~TDocEdt5() = default;

void TDocEdt5::PageSelectOnLButtonDown(uint32_t flags) {
  PLTC& page = CurrentPageOf();
  if ((flags & kAltFlag) != 0 && (page.cut.flags & kCutRuler) != 0) {
    page.cut.rulerOrigin = cur.world;
    RedrawBackScreen();
    Present();
    return;
  }
  if (page.IsSending()) {
    BeepHigh();
    return;
  }
  // Alt without the ruler is the material border's: a click elsewhere does nothing.
  if (EditMaterialBorder(flags) == 1 || (flags & kAltFlag) != 0) return;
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

void TDocEdt5::ShowCutOrder() {
  PLTC& page = CurrentPageOf();
  // The order rearranges the list that an output being sent walks.
  if (page.IsSending()) {
    BeepHigh();
    return;
  }
  page.MarkPathsToSend();
  page.OrderLayoutItems();
  TDC& dc = buffers.window;
  const TColour oldBack = dc.SetBackColour(~Dat().backgroundColour & 0xFFFFFFu);
  const bool oldTransparent = dc.SetTransparent(false);
  const TColour oldText = dc.SetTextColour(0x800080);
  // Running numbers at the first point of each labelled item; the last tool number used
  // per tool type 1 to 4.
  int number = 0;
  int32_t lastNumbered = 0;
  bool numberedAny = false;
  std::array<int, 5> toolNumbers{};
  std::array<bool, 5> used{};
  for (TOutNode* n = page.paths; n != nullptr; n = n->next) {
    if ((n->flags & kOutSend) == 0) continue;
    if (n->Kind() == kOutKindLabel && !n->points.empty() && (!numberedAny || n->itemId != lastNumbered)) {
      const TPointI at = WorldToScreen(n->points.front());
      dc.TextOut(at.x, at.y, std::to_string(++number));
      lastNumbered = n->itemId;
      numberedAny = true;
    }
    const uint32_t type = n->ToolType();
    if (type >= 1 && type <= 4) {
      used[type] = true;
      toolNumbers[type] = static_cast<int>((n->flags & kOutToolNumberMask) >> kOutToolNumberShift);
    }
  }
  for (TOutNode* n = page.paths; n != nullptr; n = n->next) n->flags &= ~(kOutSkip | kOutSend);
  static constexpr std::array<const char*, 5> kToolNames = {"", "笔画: ", "半刀: ", "全刀: ", "转角提刀: "};
  dc.SetTextColour(0xFFFFFF);
  int x = 10;
  for (uint32_t type = 1; type <= 4; ++type) {
    if (!used[type]) continue;
    dc.TextOut(x, 10, std::string(kToolNames[type]) + std::to_string(toolNumbers[type]));
    x += 60;
  }
  dc.SetTextColour(oldText);
  dc.SetTransparent(oldTransparent);
  dc.SetBackColour(oldBack);
}
namespace {

// Whether two path lists hold the same paths in the same order: points, flags and items.
bool SamePaths(const TOutNode* a, const TOutNode* b) {
  for (; a != nullptr && b != nullptr; a = a->next, b = b->next)
    if (a->points != b->points || a->flags != b->flags || a->itemId != b->itemId) return false;
  return a == nullptr && b == nullptr;
}

}  // namespace

void TDocEdt5::AutoLayout() {
  PLTC& page = CurrentPageOf();
  if (page.IsSending()) {
    BeepHigh();
    return;
  }
  std::vector<TItemBox> records;
  page.VisibleItemRecords(records);
  if (records.empty()) {
    BeepHigh();
    return;
  }
  TBusyCursor busy;
  // A cancelled run puts the page back as it was; the copy is freed however the run ends.
  TOutListHead before;
  before.node.next = TOutNode::CopyList(page.paths);
  const int total = static_cast<int>(records.size());
  TLayoutProgress progress("排位", total * 2);
  bool cancelled = !page.OrientItems(records, [&](int done) { return progress.Step(done); });
  if (!cancelled) {
    SortLargestBoxFirst(records);
    cancelled = page.PackItems(records, page.cut.SheetSize(), [&](int done) { return progress.Step(total + done); }) < 0;
  }
  if (cancelled) {
    FreeOutNodeList(page.paths);
    page.paths = before.Take();
    BeepLow();
  }
  // What no sheet takes stays where it lies, and is left selected for the user to see.
  std::vector<TItemBox> unplaced;
  if (!cancelled) unplaced = SelectUnplacedItems(page, records);
  RedrawBackScreen();
  Present();
  // A layout that moves nothing (the page laid out already) is no step and no change.
  if (!cancelled && !SamePaths(before.node.next, page.paths)) page.PushSnapshot();
  if (!unplaced.empty()) {
    BeepHigh();
    MessageBoxKind(kBoxWarn, UnplacedItemsText(unplaced, page.cut.SheetSize()));
  }
}
