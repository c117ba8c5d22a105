// The choice among several hit candidates (CObjSel, "多元选取") and the choice of grading
// relations to clear (CClean, "全清方案"). Neither changes the pattern: CObjSel hands back
// the chosen candidate's position, CClean six flags.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "document/choicedlgs_values.h"
#include "model/frontstate.h"
#include "model/records.h"
#include "platform/dialogs.h"

class CObjSel : public TDialog, public TObjSelValues {
 public:
  // Up to 16 candidates of one pick; the first is current.
  CObjSel(const TPickSlot* candidates, int count);
  explicit CObjSel(const TObjSelValues& values);

  int OnInitDialog() override;
  int OnCommand(int id, int code) override;

  // The kind text of a candidate ("%d.定针", ...) at position index; empty for a kind the
  // dialog has no text for.
  static std::string KindText(const TPickSlot& candidate, int index);

  std::string kindText;
  std::string countText;

 private:
  void ShowCurrent();
};

class CClean : public TDialog, public TCleanValues {
 public:
  // The flags say which relations the pattern holds; graded when it holds graded copies.
  explicit CClean(TPattern& pattern);
  explicit CClean(const TCleanValues& values);

  int OnInitDialog() override;
  void OnOK() override;
};
