// The size choice of the size-output commands (CPartSlct, "选号输出"): one label and one
// selector ("√" chosen, blank not) per size of the series, 16 to a row.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "dialogs/ctrldlgs.h"
#include "model/records.h"
#include "platform/dialogs.h"
#include "shell/controls.h"

class CPartSlct : private TBuiltTemplate, public TDialog {
 public:
  // Laid out for the series' size count, each size chosen where its byte is not 0 (a size
  // without a byte starts unchosen).
  CPartSlct(const TSizeSeries& series, std::span<const uint8_t> bytes, TPointI position);
  ~CPartSlct() override;

  // The bytes of the last OK (1 chosen, 0 not) into the caller's array, which is sized for
  // the size count when it is empty; entries beyond either array stay.
  void GetSelection(std::vector<uint8_t>& bytes) const;

  int OnInitDialog() override;
  void OnOK() override;
  int OnCommand(int id, int code) override;
  // 全选/不选: all chosen when none is, else none.
  void OnToggleAll();

  // The screen point the dialog is placed at: its horizontal centre on x, its bottom 20
  // pixels above y, kept inside the owner.
  TPointI position;
  const TSizeSeries* series = nullptr;
  std::vector<uint8_t> selection;
  CDdlb* Cell(int index) { return cells_.at(static_cast<std::size_t>(index)).get(); }

 private:
  std::vector<std::unique_ptr<CDdlb>> cells_;
  std::vector<std::unique_ptr<CLabCtrl>> labels_;
};
