// The modal dialogs the document core and the shell open. Each is built on the caller's
// stack, given its values through its members, run with DoModal and read back only when it
// ends with kIdOk. The value, text, settings, serial-port, choice and target dialogs are
// built (dialogs/valuedlgs.h, dialogs/textdlgs.h, dialogs/setdlgs.h, dialogs/commdlg.h,
// dialogs/choicedlgs.h, dialogs/targetdlgs.h), as are the output dialogs (dialogs/outdlgs.h);
// the rest are not yet: their DoModal answers kIdCancel and changes nothing.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "geometry/pixels.h"
#include "model/frontstate.h"
#include "model/records.h"
#include "output/cutsettings.h"
#include "dialogs/choicedlgs.h"
#include "dialogs/commdlg.h"
#include "dialogs/outdlgs.h"
#include "dialogs/rowdlgs.h"
#include "dialogs/setdlgs.h"
#include "dialogs/targetdlgs.h"
#include "dialogs/textdlgs.h"
#include "dialogs/valuedlgs.h"
#include "platform/dialogs.h"

struct CPrinterList;

// A dialog that is not built yet: it answers Cancel.
class TPendingDialog {
 public:
  virtual ~TPendingDialog() = default;
  virtual int DoModal() { return kIdCancel; }
};

// "本码参数" (template 133): edits the series' base-size parameters directly on OK.
class CCard : public TPendingDialog {
 public:
  CCard(TSizeSeries& series, int hasTargets, int hasFixedDistanceNotes)
      : series(&series), hasTargets(hasTargets), hasFixedDistanceNotes(hasFixedDistanceNotes) {}
  TSizeSeries* series;
  int hasTargets;
  int hasFixedDistanceNotes;
};

// "矢量化参数" (template 528): edits the tracer's parameters itself.
class CDlgAdv : public TPendingDialog {};

// "圆弧化参数" (template 556): arc and line deviation in mm.
class CDlgArc : public TPendingDialog {
 public:
  float arcDeviation = 0;
  float lineDeviation = 0;
};

// "高级" (template 523): scale as (scale - 1) x 10000, offsets x 10000.
class CDlgScan : public TPendingDialog {
 public:
  int32_t scaleX = 0;
  int32_t scaleY = 0;
  int32_t offsetX = 0;
  int32_t offsetY = 0;
};

// The size choice of a piece's output: one selection byte per size.
class CPartSlct : public TPendingDialog {
 public:
  // The series and the initial selection bytes (all 0 when there are none).
  void SetSelection(const TSizeSeries& series, std::span<const uint8_t> bytes);
  // Copies the selection out, sizing an empty array for the size count.
  void GetSelection(std::vector<uint8_t>& bytes) const;
  TPointI position;
  const TSizeSeries* series = nullptr;
  std::vector<uint8_t> selection;
};

// "笔色定义" (template 527): pen numbers 1..8, one per line colour.
class CPenClr : public TPendingDialog {
 public:
  std::array<int32_t, 16> pens{};
};

// The colour-line dialog (template 568); applies its own result.
class CSelClr : public TPendingDialog {};

