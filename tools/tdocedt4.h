// Document layer TDocEdt4: assembling, splitting, needles, boards.
#pragma once

#include <array>
#include <vector>

#include "model/line.h"
#include "tools/tdocedt3.h"

class TDocEdt4 : public TDocEdt3 {
 public:
  TDocEdt4();
  ~TDocEdt4() override;

  // ---- editing services (not built yet: each changes nothing and returns its failure value) ----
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
  // 截角: inner lines are picked one by one, then a click near an end of an outline line
  // cuts the corner at that end off along the picked lines; a chamfer element clicked
  // first becomes a real rounded corner.
  void CornerCutOnLButtonDown(uint32_t flags);
  // Builds the cut line from the picked lines, splits the part along it and removes the
  // corner piece, the part that holds vertex. 1 on success; 0 with nothing changed when a
  // picked line has no piece at its click or the cut does not cross the outline twice.
  int ApplyChamfer(TPart& part, TPointF vertex);

  // ---- part split (tdocedt4_split.cpp) ----
  // Splits part along cut, a line in no list already trimmed to run between the crossings
  // of pair: the part keeps the outline from the second crossing round to the first,
  // closed by cut; a new part linked after it gets the rest, closed by copy (a copy of cut
  // running the other way). Inner lines inside the new outline move to it. With a non-zero
  // offset the new part moves that far from the cut, towards its own box centre. Returns
  // the new part, or null when both crossings fall in one stretch of the outline.
  TPart* SplitPart(TPart& part, std::array<TLineCross, 2>& pair, TLine& cut, TLine*& copy, float offset);

 private:
  // Takes a part out of the pattern: the pieces let go of it, pick slots forget it.
  void DiscardPart(TPart& part);
  // Set by ApplyChamfer when it failed after the picked lines gave up their pieces.
  bool cornerTrimmed_ = false;
};
