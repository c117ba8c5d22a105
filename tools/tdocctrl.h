// Document layer TDocCtrl: the grading-control tools of the front screen. Shared segments
// (state 118) and fixed-distance rules (state 117) are stretches of part lines with blend
// zones either side, set by clicks along a line; the fixing tool (116) ties lines to a base
// point graded alike at every size; the symmetry-control tools (144, 154) tie elements and
// lines to an axis line. Each finished change enters the undo ring as one step when the
// tool's step ends, except where a handler says otherwise.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "geometry/pixels.h"
#include "tools/tdocmovrtt.h"

class TDocCtrl : public TDocMovRtt {
 public:
  TDocCtrl();
  ~TDocCtrl() override;

  // ---- shared segments, tool 118 ----
  // Step 0 picks a base point (its sharing codes; with Ctrl the current piece's outline
  // becomes shared segments of it), a part (its common mode) or a line; steps 1 and 2 the
  // ends of a stretch (a click on an existing segment edits it instead); step 3 its base
  // point (Ctrl makes a new one at the cursor).
  void SharedSegmentOnLButtonDown(uint32_t flags);
  void SharedSegmentOnMouseMove(uint32_t flags);
  void SharedSegmentOnRButtonDown(uint32_t flags);

  // ---- fixed distances, tool 117 ----
  // Step 0 picks the driven stitch mark or motif (an existing rule: its distances) or line
  // (the master of a rule: asks to remove its rules; Ctrl: the whole line); step 1 the
  // master of an element; steps 2 and 3 the ends of the driven stretch; step 4 its master.
  void FixedDistanceOnLButtonDown(uint32_t flags);
  void FixedDistanceOnMouseMove(uint32_t flags);
  void FixedDistanceOnRButtonDown(uint32_t flags);

  // ---- fixing and symmetry control, tools 116, 144 and 154 ----
  // Step 0 picks the base point to fix (asked first unless fixed already); step 1 toggles
  // lines between it and the part's main base point. No undo step of its own.
  void FixOnLButtonDown(uint32_t flags);
  // Step 0: an outline line toggles the part's symmetry axis at once (one undo step); an
  // inner line becomes the axis of step 1, where stitch marks, motifs and slots toggle
  // their mirrored copy and a drag along a line or seam allowance toggles a mirrored
  // stretch.
  void SymmetryControlOnLButtonDown(uint32_t flags);
  // Step 0 picks a straight line as front-symmetry axis; step 1 toggles lines, stitch
  // marks, motifs and base points of its part between following it and not.
  void FrontSymmetryControlOnLButtonDown(uint32_t flags);

  // ---- grading-control dialogs ----
  // The sharing codes of a base point, a part or the piece with that number in CPrmSha at
  // the screen point; afterwards the pattern drops its size count when no grading data are
  // left, and the parameter panel shows the current size again.
  void EditBasePointSharing(TBasePoint& point, TPointI at);
  void EditPartCommonMode(TPart& part, TPointI at);
  void EditPieceCommonMode(int pieceNumber);
  // The rule's per-size distances in CPrmSlave at the screen point; 1 when the caller
  // redraws (the rule was deleted, or the last distances were cleared).
  int EditFixedDistanceParams(TFixDist& rule, TPart& part, TPointI at);
  // Every outline segment of the piece taken from a line of the part becomes a shared
  // segment of that stretch graded through the base point (replacing the segments it
  // overlaps); one undo step.
  void RebuildSharedSegments(TPiece& piece, TPart& part, TBasePoint& basePoint);

 private:
  void SharedStart(uint32_t flags);
  void SharedStartClick();
  void SharedBasePointClick(uint32_t flags);
  void FixedStart(uint32_t flags);
  void FixedStartClick();
  void FixedMasterClick();
  void StretchEndClick(bool shared);
  // The line of the stretch in the first slot, its part and length; false when there is
  // none or it has no length.
  bool StretchLine(TPart*& part, TLine*& line, float& length) const;
  // The line and its part into the first slot, with its length and the start position at
  // the cursor.
  void BeginStretch(TPart& part, TLine& line);
  // The cursor's position along the picked line into the start (end false) or end words,
  // and the preview between them at the end.
  void FollowStretch(bool end);
  // The four fractions of a new stretch from start to end with blend zones of the settings'
  // length, stopped at 0 and 1 and, with neighbours, at the zones of the records that hold
  // them.
  template <class T>
  std::array<float, 4> NewZones(T* list, const void* on, float a, float b, bool neighbours) const;
  // A click in the blend zones or inside a record: the zone size (CShade) or, inside,
  // onInside. True when the click was on a record.
  template <class T, class F>
  bool EditZoneOrRecord(T* list, const void* on, float fraction, F onInside);
  // CPrmSha on one code array; true after OK (one undo step when the codes changed).
  bool EditSharingCodes(std::vector<uint8_t>& codes, int mode, TPointI at, int index);
  // Rebuilds the overlay chain of tool 154 from what follows the picked axis.
  void RebuildFrontOverlay();
};
