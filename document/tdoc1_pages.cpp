#include "document/tdoc1.h"

#include "document/shellhooks.h"
#include "io/tdocinp1.h"
#include "platform/message_box.h"

namespace {

inline constexpr int kDiscardPageQuestion = 33033;  // "放弃后屏所做修改？"

}  // namespace

int TDoc1::ClearPage(int page) {
  if (page < 0 || page >= static_cast<int>(pages.size())) return 0;
  PLTC& p = pages[static_cast<size_t>(page)];
  if (p.outputRunning) {
    // The thread is offered a stop; while it still runs the page stays as it is. Without
    // the output layer nothing can stop it, so the page stays too.
    auto* input = dynamic_cast<TDocInp1*>(this);
    if (input == nullptr || input->StopOutputThread(page) == 0) return 0;
  }
  if (p.paths != nullptr && p.modified && !MessageBoxId(kDiscardPageQuestion, kBoxAsk)) return 0;
  if (!p.outputRunning) p.FreePaths();
  p.name = kUntitledName;
  p.cursor = {p.cut.SheetSize().x, 0.0f};
  p.ClearUndo();
  return 1;
}

bool TDoc1::ClearItemSelection() { return false; }
void TDoc1::HideSelectedItems() {}
int TDoc1::SelectItemsByBox(uint32_t) { return 0; }
void TDoc1::SwitchPage() {
  const int from = cur.currentPage == 1 ? 1 : 0;
  if (cur.backScreen) {
    SavePageView(from);
    // Each page keeps its own tool words, as each screen does.
    ParkToolTemporaries(1 + from);
  }
  cur.currentPage = 1 - from;
  Shell().PaintPageNumeral(cur.currentPage);
  if (!cur.backScreen) return;
  UnparkToolTemporaries(1 + cur.currentPage);
  Shell().SetTitle(pages[static_cast<size_t>(cur.currentPage)].name);
  RestorePageView(cur.currentPage);
  RedrawBackScreen();
  Present();
}

namespace {

void TogglePageFlag(TDoc1& doc, uint32_t flag) {
  if (!doc.cur.backScreen) return;
  PLTC& page = doc.pages[doc.cur.currentPage == 1 ? 1 : 0];
  page.cut.flags ^= flag;
  doc.RedrawBackScreen();
  doc.Present();
}

}  // namespace

void TDoc1::TogglePageRuler() { TogglePageFlag(*this, kCutRuler); }
void TDoc1::TogglePageBorder() { TogglePageFlag(*this, kCutBorder); }
