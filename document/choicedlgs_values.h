// What the choice dialogs (dialogs/choicedlgs.h) take from their opener and hand back, and
// the functions that run them: the choice among several hit candidates ("多元选取") and the
// grading relations to clear ("全清方案"). Each dialog derives from its values; its run
// function builds it on them, runs it next to owner and leaves the values as the dialog
// left them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "model/frontstate.h"
#include "model/records.h"
#include "platform/dialogs.h"
#include "platform/types.h"

struct TObjSelValues {
  // Up to 16 candidates of one pick; the first is current.
  TObjSelValues(const TPickSlot* candidates, int count);

  const TPickSlot* candidates;
  int count;
  int chosen = 0;   // the candidate chosen
  // Shows a candidate on the window: the opener presents its frame again and draws the
  // candidate's highlight (nothing set: nothing drawn).
  std::function<void(const TPickSlot&)> highlight;
};
int RunObjSel(TObjSelValues& values, TWinHandle owner = 0);

struct TCleanValues {
  // The flags say which relations the pattern holds; graded when it holds graded copies.
  explicit TCleanValues(TPattern& pattern);

  TPattern* pattern;
  // In order: target parameters, common-mode notes, sharing notes, shared segments,
  // fixed-distance notes, fixed-distance rules (1 = clear it).
  std::array<int32_t, 6> clear{};
  bool graded = false;
};
int RunClean(TCleanValues& values, TWinHandle owner = 0);
