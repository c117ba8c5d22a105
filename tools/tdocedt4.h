// Document layer TDocEdt4: assembling, splitting, needles, boards.
#pragma once

#include <array>
#include <cstdint>

#include "model/line.h"
#include "tools/tdocedt3.h"

class TDocEdt4 : public TDocEdt3 {
 public:
  TDocEdt4();
  ~TDocEdt4() override;

  // ---- split, merge and assemble parts (tdocedt4_parts.cpp) ----
  // Split (113): an inner line that crosses the outline twice cuts the part in two; the new
  // part moves 2 mm away from the cut. One undo step.
  void SplitOnLButtonDown(uint32_t flags);
  // Splits the part along the cut line, which the caller has trimmed to the stretch between
  // the two crossings and unlinked from the inner lines. The new part (linked after the
  // part) gets the outline on one side with a copy of the cut line (copy), the inner lines
  // and elements inside it with what is built on them, and moves distance units away from
  // the cut. Returns the new part, or null with the part as it was when the crossings leave
  // nothing to cut off.
  TPart* SplitPart(TPart& part, std::array<TLineCross, 2>& pair, TLine& cut, TLine*& copy, float distance);
  // The inner lines of part that lie in other's outline move to other with what is built on
  // them, and so do the stitch marks, notches, motifs and texts inside it.
  void MoveInnerElements(TPart& part, TPart& other);
  // Merge (114): two clicks on two parts (on outline lines of the same shape, or anywhere
  // on the parts) join the first part into the second along those lines.
  void MergeOnLButtonDown(uint32_t flags);
  // Turns and moves the moving part so that its line m lies on the staying part's line s;
  // then merges (merge) or only rebuilds, and commits. Nothing happens when there is
  // nothing to do.
  void AlignAndMergeParts(TPart& staying, TLine& s, TPart& moving, TLine& m, bool merge);
  // Joins the moving part into the staying one: s is replaced by the moving part's other
  // outline lines, the two lines become one middle inner line, everything else of the moving
  // part moves over with what is built on it, and the moving part goes. False, nothing
  // changed, when the lines are not outline lines of their parts or a part is the
  // loose-lines part.
  bool MergeParts(TPart& staying, TLine& s, TPart& moving, TLine& m);
  // Assemble (166): a point of one part is moved onto a point of another; Shift turns a
  // part by two points, Alt moves the current layer by a displacement.
  void AssembleOnLButtonDown(uint32_t flags);

  // ---- stitch-mark tools and the motif command (tdocedt4_needles.cpp) ----
  // Needle diameter (130): a stitch mark opens its attribute dialog; a small closed inner
  // line becomes a stitch mark.
  void NeedleSizeOnLButtonDown(uint32_t flags);
  // The menu of 统一更改, 同档更改 and 针径分档 for the picked part or stitch mark.
  void NeedleSizeOnRButtonDown(uint32_t flags);
  // 统一更改: every stitch mark of the part (none: of every visible part) gets one diameter.
  void ChangeNeedleSizeAll(TPart* part);
  // 同档更改: every stitch mark of the part with the picked mark's diameter gets the new one.
  void ChangeNeedleSizeGrade(TDZ& mark, TPart& part);
  // Needle order (131): the part's stitch marks ordered by nearest neighbour from the
  // picked one (no undo step).
  void NeedleOrderOnLButtonDown(uint32_t flags);
  // Stitch-mark line (124): a row of stitch marks becomes an inner line through them.
  void StitchMarkLineOnLButtonDown(uint32_t flags);
  // Command 32797 (Ctrl+F5): the selected inner lines become one motif.
  void MakeMotifFromSelectedLines();

 private:
  // Splits the outline lines at both crossings (crossing 0 first along a shared line); the
  // lines that start at the two crossings are returned in starts. With keep false, or when
  // the two starts are one line, the outline is put back as it was; true when they differ.
  bool SplitOutlineAtCrossings(TPart& part, std::array<TLineCross, 2>& pair, bool keep,
                               std::array<TLine*, 2>& starts);
  // The stitch-mark line's row: the selected marks of the part go and the buffer becomes
  // one inner line; one undo step.
  void MakeStitchMarkLine(TPart& part);
  // Deselects the part's stitch marks; redraws and presents when any was selected.
  void DeselectStitchMarks(TPart& part);
  // The markers of the assemble tool's points.
  void DrawAssemblePoints(const TPointF* a, int aCount, const TPointF* b, int bCount);
};
