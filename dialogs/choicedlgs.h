// The choice among several hit candidates (CObjSel, "多元选取") and the choice of grading
// relations to clear (CClean, "全清方案"). Neither changes the pattern: CObjSel hands back
// the chosen candidate's position, CClean six flags.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "model/frontstate.h"
#include "model/records.h"
#include "platform/dialogs.h"

class CObjSel : public TDialog {
 public:
  // Up to 16 candidates of one pick; the first is current.
  CObjSel(const TPickSlot* candidates, int count);

  int OnInitDialog() override;
  int OnCommand(int id, int code) override;

  // The kind text of a candidate ("%d.定针", ...) at position index; empty for a kind the
  // dialog has no text for.
  static std::string KindText(const TPickSlot& candidate, int index);

  std::string kindText;
  std::string countText;
  const TPickSlot* candidates;
  int count;
  int chosen = 0;
  // Shows a candidate on the window: the opener presents its frame again and draws the
  // candidate's highlight (nothing set: nothing drawn).
  std::function<void(const TPickSlot&)> highlight;

 private:
  void ShowCurrent();
};

class CClean : public TDialog {
 public:
  // The flags say which relations the pattern holds; graded when it holds graded copies.
  explicit CClean(TPattern& pattern);

  int OnInitDialog() override;
  void OnOK() override;

  TPattern* pattern;
  // In order: target parameters, common-mode notes, sharing notes, shared segments,
  // fixed-distance notes, fixed-distance rules (1 = clear it).
  std::array<int32_t, 6> clear{};
  bool graded = false;
};
