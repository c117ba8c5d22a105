// Document layer TDocGrd: grading commands, the output paths of graded parts and pieces on
// the current back-screen page, and the label macros of their size labels and texts.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "io/tdocfil.h"
#include "model/outnode.h"

// Tool type of an element's output mode: 1..4 as they are, anything else 0.
uint32_t ToolTypeOfMode(uint32_t mode);

// The output set (0..5) of a part layer or piece kind under the series flags: layer 0 gives
// set 0 with flag 0x20000 and 1 without, layer 1 sets 2 and 3, layer 2 set 4, anything else
// set 5. Odd sets cut along the seam line, even sets along the net line.
int OutputSetOf(int layer, uint32_t seriesFlags);

// The label macros expanded in place in one pass, so that no replacement is read again:
// "##" the set name and the size text, "#a" .. "#c" captions, "#d" the date, "#e" .. "#h"
// the outline's perimeter, area, width and height, "#i" and "#j" the series' base length
// and girth. perSize holds the owner's group bytes (empty: none); s is the size index.
struct TLabelOwner {
  std::span<const TPointF> outline;
  std::span<const uint8_t> perSize;
  int year = 0, month = 0, day = 0;
};
void ExpandLabelMacros(const TSizeSeries& series, const std::string& setName, const TLabelOwner& owner, int s,
                       std::string& text);

// The tool type of an output mode: 1 pen to 4 corner lift as they are, anything else none.
inline uint32_t ToolTypeOfMode(uint32_t mode) { return mode >= 1 && mode <= 4 ? mode : 0; }

// A size that an output call could not build: the part (its position in the part list, 0
// the loose-lines part) or piece (its number), the size index and the kind code of what
// lacks the size (21 outline, 22 inner lines or segments, 8 point rows, 9 seam allowances,
// 10 symmetric lines, 11 slots, 14 symmetric elements, 20 no outline, 6 dimensions, -1 a
// size index outside the series).
struct TSkippedSize {
  bool piece = false;
  int owner = 0;
  int size = 0;
  int reason = 0;
};

struct TPartSlctValues;

class TDocGrd : public TDocFil {
 public:
  TDocGrd();
  ~TDocGrd() override;

  // ---- grading and size-output commands ----
  // Grades the pattern, shows the current size and refreshes the panels.
  // 1 graded, 0 nothing to grade (no part with base points), -1 refused (size range).
  int GradePattern();
  // Command 34039: asks before replacing grading results, backup, grade, one undo snapshot.
  void OnGrade();
  // After grading: names the graded parts whose fixed-distance rules on a line grading left
  // out (their positions on the line are not known), in one message; nothing when none.
  void TellFixDistsLeftOut();
  // Command 34086: output paths for chosen sizes (Ctrl: every size of every layer).
  void OnOutputSizes();
  // The parts or pieces of the current layer (every layer with allLayers) for the sizes.
  void OutputSelectedSizes(std::span<const int> sizes, bool allLayers);
  // Size choice and output paths for the piece with that number.
  void OutputPieceSizes(int pieceNumber);
  // Output paths of the piece for every size.
  void OutputPieceAllSizes(TPiece* piece);
  // The size indices whose output byte is set, in increasing order.
  std::vector<int> SelectedSizeIndices() const;
  // The current page rebuilt for the current size (up to four sizes in output mode 2).
  void RebuildPageForSize();
  // Every visible part (every piece on layer 3) at the current size alone.
  void OutputCurrentSize();
  // Back screen: the next (+1) or previous (-1) size laid out on the current page. When a
  // part or piece cannot be built at that size the page, the size and the anchor stay as
  // they were: the refusal tone, and the user is told which parts and sizes.
  void StepLayoutSize(int step);
  // The period key: the current page's paths from the current layer as drawn.
  void OutputLayerAsDrawn();
  // Tool state 157: a clicked part in every size, in a row at the dragged angle.
  void PartOutputOnLButtonDown(uint32_t flags);
  // Tool state 172: a clicked part at the current size, or a reference-line group.
  void SingleOutputOnLButtonDown(uint32_t flags);

  // ---- output paths (tdocgrd_paths.cpp) ----
  // The part's paths for each size index of sizes, appended to the current page, one layout
  // item per size: placement 0 where the part lies (or at the sheet's upper right corner
  // while the settings' flag asks for it), 1 in a row turned by angle, 2 the same with every
  // second size turned 180 degrees. The part is given back its own geometry. Returns the
  // first new path, or none; sizes that could not be built are added to skippedSizes.
  TOutNode* OutputPart(TPart& part, std::span<const int> sizes, float angle, int placement);
  // The same for a piece, where it lies or at the sheet corner.
  TOutNode* OutputPiece(TPiece& piece, std::span<const int> sizes);
  // The label macros of the part's or piece's size labels and texts at size index s.
  void ExpandPartLabel(const TPart& part, int outputSet, int s, std::string& text) const;
  void ExpandPieceLabel(const TPiece& piece, int outputSet, int s, std::string& text) const;

  // What the output calls of this command could not build, in the order met; every command
  // that builds sizes starts it empty (BeginSizeRun) and reports it at its end.
  std::vector<TSkippedSize> skippedSizes;
  void BeginSizeRun() { skippedSizes.clear(); }
  // Tells the user which sizes were not output and why (then the outcome's line, when
  // given), then forgets them; nothing when every size was built.
  void ReportSkippedSizes(const char* outcome = nullptr);

 private:
  int PartPosition(const TPart& part) const;
  void HighlightOnWindow(std::span<const TPointF> outline, int pen);
  // The refusal tone and true while the current page is being sent: no output may change
  // its paths then.
  bool RefuseSendingPage();
 protected:
  // What one output command changed on the current page, as one step of the page's ring.
  void CommitOutput(bool changed) {
    if (changed) CurrentPageOf().PushSnapshot();
  }
  // The same for a size step: the step also holds the size index and the page's anchor it
  // moved from, so that an undo gives them back with the paths.
  void CommitSizeStep(bool changed, int32_t sizeBefore, int32_t anchorBefore);
 private:
  // Grades the pattern when it is not graded yet (all-sizes display switched off first);
  // true when it is graded afterwards.
  bool EnsureGraded();
  // Before sizes are output: when the base changed since the last grading, asks whether to
  // grade again (what was edited at the other sizes kept), output the sizes as graded, or
  // output nothing. False: nothing is to be output.
  bool AskAboutStaleGrading();
  // 鞋样扩缩 again as one undo step, the copies of lines whose base did not change kept as
  // they were (edits made at their sizes stay).
  void RegradeKeepingSizeEdits();
  // The part's outline highlighted and the pattern graded; false, after the refusal tone
  // and the warning, when it cannot be graded.
  bool HighlightAndGrade(const TPart& part);
  // The sizes chosen in the size dialog become the series' output choice. It is stored with
  // the pattern but is no undo step: the current snapshot takes it, so that undoing the next
  // edit keeps it.
  void KeepSizeChoice(const TPartSlctValues& dlg);
};
