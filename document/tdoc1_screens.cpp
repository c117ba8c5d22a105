// The screen switch, the refresh after a screen's content was replaced, the display toggles
// and the layer stepping.
#include <algorithm>

#include "document/globals.h"
#include "document/shellhooks.h"
#include "document/tdat.h"
#include "document/tdoc1.h"
#include "model/grade.h"
#include "model/part.h"
#include "model/patternq.h"
#include "platform/messages.h"

namespace {

constexpr uint32_t kSeriesGraded = 0x80000u;  // the pattern holds grading results
constexpr int kCommandClearGrading = 32921;   // 清除扩缩
constexpr int kCommandClearScreen = 32894;    // 清屏

int CurrentPage(const TCursorState& cur) { return std::clamp(cur.currentPage, 0, 1); }

}  // namespace

void TDoc1::SwitchScreen() {
  FinishPendingTrace();
  const int32_t remembered = tool;
  const int page = CurrentPage(cur);
  const int leaving = cur.backScreen != 0 ? 1 + page : 0;
  parkedPrompts[static_cast<std::size_t>(leaving)] = lastPrompt;
  if (cur.backScreen != 0) {
    SavePageView(page);
    ParkToolTemporaries(1 + page);
    RestoreFrontView();
    cur.backScreen = 0;
    UnparkToolTemporaries(0);
    RedrawScene();
    Present();
    Shell().SetTitle(front.name);
  } else {
    SaveFrontView();
    ParkToolTemporaries(0);
    RestorePageView(page);
    cur.backScreen = 1;
    UnparkToolTemporaries(1 + page);
    RedrawBackScreen();
    Present();
    Shell().SetTitle(pages[static_cast<std::size_t>(page)].name);
  }
  const int graded = (pattern.series.flags & kSeriesGraded) != 0 ? 1 : 0;
  Shell().SetScreenMode(cur.backScreen, graded);
  if (tool != remembered) UpdateToolStatus();
  // The screen resumes as it was left: the prompt it showed comes back, and in the middle of
  // a step a mouse move where the cursor stands lets the tool draw what it shows while the
  // mouse moves.
  const int arriving = cur.backScreen != 0 ? 1 + page : 0;
  const int32_t prompt = parkedPrompts[static_cast<std::size_t>(arriving)];
  parkedPrompts[static_cast<std::size_t>(arriving)] = 0;
  if (prompt != 0) ShowPrompt(prompt);
  if (step != 0 && canvas != 0) {
    TMsg move;
    move.win = canvas;
    move.id = MsgMouseMove;
    move.pos = cur.lastMouse;
    PostRecord(move);
  }
}

void TDoc1::RefreshAfterClear() {
  RedrawScene();
  Present();
  TShellHooks& shell = Shell();
  shell.SetTitle(front.name);
  shell.PaintBottomStrip();
  shell.DrawParameterPanel();
  shell.RebindFirstButton((pattern.series.flags & kSeriesGraded) != 0 ? kCommandClearGrading
                                                                       : kCommandClearScreen);
}

void TDoc1::RefreshBackScreenPage() {
  RedrawBackScreen();
  Present();
  Shell().SetTitle(pages[static_cast<std::size_t>(CurrentPage(cur))].name);
}

void TDoc1::ToggleSizeDisplayMode() {
  TDat& dat = Dat();
  dat.displayFlags ^= kShowSizeMode;
  ShowSizeKept();
  if (cur.backScreen != 0) RedrawBackScreen();
  else RedrawScene();
  Present();
  Shell().RedrawLogo();
}

void TDoc1::ToggleAllSizes() {
  TDat& dat = Dat();
  dat.displayFlags ^= kShowAllSizes;
  ShowSizeKept();
  if (cur.backScreen != 0) RedrawBackScreen();
  else RedrawScene();
  Present();
  Shell().DrawAllSizesIcon();
}

void TDoc1::ToggleAuxiliaryDisplay() {
  TDat& dat = Dat();
  dat.displayFlags ^= kShowAuxiliary;
  ShowAuxiliaryKept(dat.Shows(kShowAuxiliary));
  RedrawScene();
  Present();
  Shell().DrawAuxIcon();
}

void TDoc1::ToggleScanDisplay() {
  TDat& dat = Dat();
  dat.displayFlags ^= kShowScanLines;
  // The snap marker of a reference line goes with the lines.
  if (!dat.Shows(kShowScanLines) && dat.snapped != 0) dat.snapped = 0;
  RedrawScene();
  Present();
  Shell().DrawScanIcon();
}

void TDoc1::NextLayer() {
  const int current = std::clamp(Dat().currentLayer, 0, kLayerCount - 1);
  auto holdsParts = [&](int layer) {
    for (const TPart* part = &pattern.first; part; part = part->next)
      if (part->Layer() == layer && (part->flags & kFlagHidden) == 0 && !IsEmpty(*part)) return true;
    return false;
  };
  for (int i = 1; i < kLayerCount; ++i) {
    const int layer = (current + i) % kLayerCount;
    if (holdsParts(layer)) {
      Shell().StepLayer(layer - current);
      return;
    }
  }
  if (LayerIsEmpty(pattern, current)) Shell().StepLayer(1);
}
