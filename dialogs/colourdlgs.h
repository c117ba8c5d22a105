// The line-colour dialogs: 笔色定义 (CPenClr) gives each of the 16 line colours a plotter
// pen number, and 开颜色线 (CSelClr) shows and hides the pattern's lines by colour.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "document/linecolours.h"
#include "model/patternq.h"
#include "platform/dialogs.h"
#include "controls/controls.h"

class TDoc;

// The 16 line colours with their display names (document/linecolours.h).
const std::array<TLineColourName, 16>& LineColourNames();

// Pen numbers 1 to 8, one per line colour, copied from the settings at construction; the
// opener copies them back on OK. The tabs are the eight colours of the shown group (0:
// colours 0 to 7, 8: colours 8 to 15), each labelled with its pen digit; a tab's label
// follows only when its pen is chosen.
class CPenClr : public TDialog {
 public:
  CPenClr();

  int OnInitDialog() override;
  int OnCommand(int id, int code) override;

  // The tab's colour and name shown, the pen list on its pen.
  void OnSelchangeTab();
  // The other group shown: the swatch rows swap, the label and pen follow the tab.
  void OnColourGroup();
  // The chosen pen becomes the tab colour's pen and the tab's label.
  void OnSelchangePen();

  std::array<std::int32_t, 16> pens{};
  int group = 0;   // 0 or 8
  std::array<CClrCtrl, 16> swatches;   // 0 to 7 the upper row, 8 to 15 the lower

 private:
  int Tab() const;
  void ShowSwatches();
  std::array<std::string, 8> tabLabels_;
};

// The pattern's line colours (at most nine, in order of first appearance) with a box each;
// every change of a box shows or hides the lines of its colour at once. OK keeps what is
// shown; Cancel shows every listed colour again.
class CSelClr : public TDialog {
 public:
  explicit CSelClr(TDoc& doc);

  int OnInitDialog() override;
  int OnCommand(int id, int code) override;
  void OnOK() override;
  void OnCancel() override;

  // Box i changed (0 to 8).
  void OnColourLine(int i);
  void OnAllOn();
  void OnAllOff();

  int count = 0;
  std::array<std::uint32_t, kLineColourCount> colours{};
  std::array<std::int32_t, kLineColourCount> shown{};
  std::array<std::int32_t, kLineColourCount> checks{};
  std::array<CClrCtrl, kLineColourCount> swatches;

 private:
  // Shows and hides the lines by the shown flags; the scene is redrawn when any matched.
  void Apply();
  void SetAll(std::int32_t on);
  TDoc* doc_;
};
