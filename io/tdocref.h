// Document layer TDocRef: scan input (traced scans into parts, loose lines, stitch marks or
// reference-line groups) and the tool that moves and turns a reference-line group.
#pragma once

#include "io/tdocinp2.h"

struct TRefGroup;
struct TTraceResult;

class TDocRef : public TDocInp2 {
 public:
  TDocRef();
  ~TDocRef() override;

  // Command 32833: traces the bitmap at path (a full path) and builds from the result:
  // reference lines on layer 3 or in tracer mode 2, else parts. One undo snapshot, also
  // when the bitmap could not be traced. 1 when something was built.
  int LoadScanFile(const std::string& path);
  // Traces the numbered scans of the scan folder: digit '1'..'9'; all 0 that one scan,
  // 1 the scans 1 to the digit, placed side by side along x (along y with option 0x20).
  // A missing or unreadable scan is skipped; one undo snapshot when any was built.
  void LoadScanSeries(char digit, int all);
  // The tracer's result moved by offset: as reference-line groups (modes 1 and 2) or as
  // loose lines and stitch marks of the first part (mode 0); the result is freed.
  void TraceToRefLines(TPointF offset);
  // The tracer's result moved by offset as new parts (items with pieces) and reference-line
  // groups (inner pieces in modes 1 and 2, items without pieces); the result is freed.
  void TraceToParts(TPointF offset);
  // The modal move-and-turn tool for one group: arrows move it a pixel, a click chooses a
  // turning centre, a second click the direction, a drag turns it. Each move or turn is one
  // undo step; Esc ends with the 80 Hz tone, a right click without pan ends silently.
  void MoveRotateRefGroup(TRefGroup& group);

 private:
  // Traces one scan and builds from it; 1 when a result was built.
  int TraceAndBuild(const std::string& name, int fullPath, TPointF offset);
  // A closed outline or open loose line from traced points, with the current style.
  TLine* NewTracedLine(TLine*& list, TBasePoint* basePoint, const std::vector<TPointF>& points);
  // A small circle as a stitch mark of list; false when the piece is no small circle.
  bool AddTracedStitchMark(TDZ*& list, TBasePoint* basePoint, const std::vector<TPointF>& points);
};
