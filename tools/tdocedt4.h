// Document layer TDocEdt4: assembling, splitting, needles, boards.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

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
  // nothing to cut off. With a corner, the side whose outline has a line starting there is
  // the one the new part gets (with the cut line, the copy staying with the part).
  TPart* SplitPart(TPart& part, std::array<TLineCross, 2>& pair, TLine& cut, TLine*& copy, float distance,
                   const TPointF* corner = nullptr);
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
  // Assemble (166): a point of one part is moved onto a point of another, or two points of
  // one part onto two of another (moved onto the first, turned along the second); Shift
  // turns a part by two points, Alt moves the current layer by a displacement.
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

  // ---- board cutting (132), board stacking (164) and corner cut (105) (tdocedt4_boards.cpp) ----
  // 分板: the first click chooses the part to cut, the second the cutting part; the cutting
  // part's area leaves the first part and the cutting part goes, as one undo step. A cut
  // that would leave nothing of the first part is refused with the 80 Hz tone.
  void SeparateBoardsOnLButtonDown(uint32_t flags);
  void SeparateBoardsOnRButtonDown(uint32_t flags);
  // The first part's outline := its outline minus the cutting part's area. Of the closed
  // outlines the cut leaves, the first one not inside another becomes the first part's
  // outline, every outline inside one of them an inner line (a hole) of that part, and
  // every other one the outline of a new part linked after the first. The cutting part is
  // left selected and in the list. 1 when the first part changed; 0 with nothing changed
  // when no closed outline is left of it.
  int SeparateBoards(TPart& first, TPart& cutting);
  // 叠板: clicks toggle parts (and reference groups; Ctrl on a selected group merges the
  // selected groups into it); the right button unites the selected parts into the first.
  void StackBoardsOnLButtonDown(uint32_t flags);
  void StackBoardsOnRButtonDown(uint32_t flags);
  int StackBoardsOnKeyDown(uint32_t key);
  // The target's outline := the union of the visible selected parts of the current layer
  // (the outermost closed outline; the others become inner lines) and their contents move
  // into it; those parts go. 1 when it changed; 0 with nothing changed when the outlines
  // give no closed outline.
  int StackBoards(TPart& target);
  // 截角: inner lines are picked one by one, then a click on an outline edge cuts off the
  // corner at the end of that edge on the click's side of the cut; a chamfer element
  // clicked first becomes a real rounded corner.
  void CornerCutOnLButtonDown(uint32_t flags);
  // Builds the cut line from the picked lines, splits the part along it and removes the
  // corner piece: the one that holds the end of the clicked edge on the click's side of
  // where the cut crosses the edge. 1 on success; 0 with nothing changed when a picked line
  // has no piece at its click or the cut does not cross the outline twice.
  int ApplyChamfer(TPart& part, const TLine& clicked, TPointF click);

 private:
  // Takes a part out of the pattern: the pieces let go of it, pick slots forget it.
  void DiscardPart(TPart& part);
  // Set by ApplyChamfer when it failed after the picked lines gave up their pieces.
  bool cornerTrimmed_ = false;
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
