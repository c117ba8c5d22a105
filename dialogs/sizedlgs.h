// The size choice of the size-output commands (CPartSlct, "选号输出"): one label and one
// selector ("√" chosen, blank not) per size of the series, 16 to a row.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "dialogs/ctrldlgs.h"
#include "model/records.h"
#include "output/sizedlgs_values.h"
#include "platform/dialogs.h"
#include "resources/sizedialogs.h"
#include "controls/controls.h"

class CPartSlct : private TBuiltTemplate, public TDialog, public TPartSlctValues {
 public:
  // Laid out for the series' size count, each size chosen where its byte is not 0 (a size
  // without a byte starts unchosen).
  CPartSlct(const TSizeSeries& series, std::span<const uint8_t> bytes, TPointI position);
  explicit CPartSlct(const TPartSlctValues& values);
  ~CPartSlct() override;

  int OnInitDialog() override;
  void OnOK() override;
  int OnCommand(int id, int code) override;
  // 全选/不选: all chosen when none is, else none.
  void OnToggleAll();

  CDdlb* Cell(int index) { return cells_.at(static_cast<std::size_t>(index)).get(); }

 private:
  std::vector<std::unique_ptr<CDdlb>> cells_;
  std::vector<std::unique_ptr<CLabCtrl>> labels_;
};

// "本码参数" (template 133): the size series' base values, grades, size system, shoe class,
// fitting, base size and range, half sizes, name template, backup number and what is saved
// with the pattern. It edits a copy of the series' values; OK writes back only the four
// always-editable values while the series is graded, everything otherwise. Values that
// would break grading data already made are locked.
class CCard : private TBuiltTemplate, public TDialog {
 public:
  CCard(TSizeSeries& series, int hasTargets, int hasFixedDistanceNotes);
  ~CCard() override;

  int OnInitDialog() override;
  void OnOK() override;
  int OnCommand(int id, int code) override;
  // Every change of edits 2000 to 2003 stores the text's number in the copy at once.
  void OnChangeLastLength();
  void OnChangeLengthGrade();
  void OnChangeLastGirth();
  void OnChangeWidthGrade();
  void OnControlMessage(int id, std::uint32_t msg, std::int64_t param) override;
  // A selector, counter or spinner changed its value.
  void OnValueChanged(int id);
  // Keys go to PreTranslateMessage, whichever control has the focus, and on as usual.
  int OnKeyDown(std::uint32_t key) override;
  // F8 inside the dialog: the size system's defaults (refused with the 500 Hz tone while any
  // value they would load is locked). 0: the key is then processed as usual.
  int PreTranslateMessage(std::uint32_t key);
  // The defaults of the chosen size system and shoe class; the size range and the grades
  // stay while they are locked.
  void ApplySystemDefaults();
  // Base length, length grade, base girth and width grade into edits 2000 to 2003.
  void ShowBaseValues();

  TSizeSeries* series;
  int hasTargets;
  int hasFixedDistanceNotes;
  TSizeSeries copy;   // the values only: no per-size arrays, no name list

  // The selectors, counters and spinners while the dialog runs.
  CDdlb system_, class_, fitting_, half_;
  CInteger base_, smallest_, largest_;
  CIntCtrl lengthAdj_, widthAdj_, autoSave_;
  // The label buttons of the class, base size, fitting, range and half-size controls.
  std::array<CLabCtrl, kCardLabelCount> labels_;
  // 缩水版比例, shown as locked zeros: nothing reads them.
  CIntCtrl shrinkX_, shrinkY_;

 private:
  bool Graded() const;
  // What the locks hold: the size system, class and half sizes while the series is graded
  // or has a size count; the base size and range while it is graded or holds targets or
  // fixed-distance notes; the grades while it is graded or holds targets.
  bool SystemLocked() const;
  bool RangeLocked() const;
  bool GradesLocked() const;
};
