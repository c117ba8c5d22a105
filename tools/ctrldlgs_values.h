// What the grading-control dialogs (dialogs/ctrldlgs.h) take from the tools and hand back,
// and the functions that run them. Each dialog derives from its values; its run function
// builds it on them, runs it next to owner and leaves the values as the dialog left them.
// All open next to position, a screen point. Lengths are in 0.01 mm.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/pixels.h"
#include "model/records.h"
#include "platform/dialogs.h"
#include "platform/types.h"

// The sharing codes: mode 0 a base point's, 1 a part's and 2 a piece's per-size bytes. The
// dialog writes its result into codes itself.
struct TPrmShaValues {
  // codes is the record's array (empty: none yet); baseIndex the base point's own index
  // (mode 0).
  TPrmShaValues(TSizeSeries& series, std::vector<uint8_t>& codes, int mode, TPointI position, int baseIndex = 0);

  TSizeSeries* series;
  std::vector<uint8_t>* codes;
  int mode;
  TPointI position;
  int baseIndex;
  // The dialog gives the series a size count when it has none: provisional until OK stores
  // codes, and taken back when the dialog ends with it still provisional.
  bool provisionalCount = false;
  bool allZero = false;   // OK left every code 0
};
int RunPrmSha(TPrmShaValues& values, TWinHandle owner = 0);

// "定距参数": the rule's per-size distance notes, written into the rule by the dialog.
struct TPrmSlaveValues {
  TPrmSlaveValues(TSizeSeries& series, TFixDist& rule, TPointI position);

  TSizeSeries* series;
  TFixDist* rule;
  TPointI position;
  bool provisionalCount = false;   // as TPrmShaValues's
  bool allZero = false;            // the notes are all 0 (or gone)
  bool deleted = false;            // 删除 was pressed: the opener removes the rule
};
int RunPrmSlave(TPrmSlaveValues& values, TWinHandle owner = 0);

// "共用段属性" (or the opener's caption): both zone lengths and the segment's base point.
struct TScnAtrValues {
  // Copies each zone length that differs into front and back (true when one did); the
  // chosen base-point index into index.
  bool GetResults(float& front, float& back, int& index) const;

  std::string caption = "共用段属性";
  float front = 0;
  float back = 0;
  int index = -1;     // the segment's base point, -1 none
  int highest = -1;   // the part's highest base-point index, -1 when it has none
  TPointI position;
};
int RunScnAtr(TScnAtrValues& values, TWinHandle owner = 0);

// "接顺区大小": one zone length.
struct TShadeValues {
  std::string label = "前接顺区";
  float length = 0;
  TPointI position;
};
int RunShade(TShadeValues& values, TWinHandle owner = 0);
