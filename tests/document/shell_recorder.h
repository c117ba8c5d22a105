// A shell that records what the document asks of it, installed while it lives.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "document/shellhooks.h"

// Turns each overridden shell call into an entry in a list that a test can read back. Calls with
// arguments go to a list of their own kind, while those without arguments share one list of names,
// searched by exact text. Order is kept within a list but not between lists.
class TShellRecorder : public TShellHooks {
 public:
  TShellRecorder() : scope_(*this) {}

  void SetPaneText(int pane, const std::string& text) override { panes.emplace_back(pane, text); }
  void SetTitle(const std::string& text) override { titles.push_back(text); }
  void PressToolButtons(int toolState) override { pressed.push_back(toolState); }
  void SetScreenMode(int backScreen, int graded) override { screenModes.emplace_back(backScreen, graded); }
  void RebindFirstButton(int commandId) override { rebinds.push_back(commandId); }
  void RedrawLogo() override { Call("logo"); }
  void RepaintChangedPieces() override { Call("pieces"); }
  void PaintBottomStrip() override { Call("strip"); }
  void BottomStripArrowKey(unsigned key) override { arrows.push_back(key); }
  void StepLayer(int step) override { layerSteps.push_back(step); }
  void DrawParameterPanel() override { Call("panel"); }
  void DrawAllSizesIcon() override { Call("allSizesIcon"); }
  void DrawAuxIcon() override { Call("auxIcon"); }
  void DrawScanIcon() override { Call("scanIcon"); }

  // Writes of one pane, in order.
  std::vector<std::string> Pane(int pane) const {
    std::vector<std::string> out;
    for (const auto& [p, text] : panes)
      if (p == pane) out.push_back(text);
    return out;
  }
  // Matches the literals passed to Call exactly, so a misspelt name gives 0 rather than an error.
  int Count(const std::string& call) const {
    int n = 0;
    for (const std::string& c : calls) n += c == call ? 1 : 0;
    return n;
  }
  // Empties the lists but leaves scope_ alone, so recording goes on and later counts start from
  // zero.
  void Clear() {
    panes.clear(), titles.clear(), pressed.clear(), screenModes.clear(), rebinds.clear();
    arrows.clear(), layerSteps.clear(), calls.clear();
  }

  std::vector<std::pair<int, std::string>> panes;
  std::vector<std::string> titles;
  std::vector<int> pressed;
  std::vector<std::pair<int, int>> screenModes;
  std::vector<int> rebinds;
  std::vector<unsigned> arrows;
  std::vector<int> layerSteps;
  std::vector<std::string> calls;

 private:
  void Call(const char* name) { calls.emplace_back(name); }
  // Declared last so that the lists exist before the scope receives this object, and are destroyed
  // only after the scope is gone.
  ShellScope scope_;
};
