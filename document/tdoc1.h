// Document layer TDoc1: the tool state machine, prompts, the screen switch and display
// toggles, value prompts, selection, part operations, clearing and closing.
//
// Each group of operations below is implemented in its own source file (tdoc1_<topic>.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <new>
#include <functional>
#include <span>

#include "document/tdoc.h"
#include "model/contour.h"

struct TCutSettings;

class TDoc1 : public TDoc {
 public:
  TDoc1();
  ~TDoc1() override;

  // Slots 1 to 3.
  int DrawToolOverlay() override;
  void InitStatus() override;
  void OnDestroyView() override;
  // Slot 4: the trace-input button handler, given a digitizer button code (TDocInp1).
  virtual void TraceButton(int code) = 0;
  // Ends trace points pending on the back screen as a path of the current page (TDocInp2).
  virtual void FinishPageTrace() {}
  // Slot 5: 0 while the page's output thread still runs, 1 when the page is idle (TDocPlot);
  // without the output layer nothing can stop it: 0.
  virtual int StopOutputThread(int page) {
    (void)page;
    return 0;
  }
  // Slot 6: the timed and pre-grading backup copy (TDocFil); nothing without the file layer.
  virtual void WriteBackup() {}
  // Ends pending trace input where it belongs before the tool, the page or the screen
  // changes: on the front screen through the close button at the rubber point, on the back
  // screen as a path of the current page.
  void FinishPendingTrace();

  // ---- tool state machine ----
  // (tdoc1_tools.cpp) Starts a tool state. A repeated state changes nothing. On the front
  // screen a pending trace input is finished and the old step cancelled first, and some
  // states have a start action; on the back screen the step and temporaries are kept.
  void SetTool(int32_t state);
  // Tool panel, status-bar tool name (pane 5, pane 4 emptied), prompt and cursor of the
  // current state.
  void UpdateToolStatus();
  // Shows string id in the prompt pane unless it is the prompt already shown.
  void ShowPrompt(int32_t id);
  // Abandons the running step (step 0, preview freed, per-tool clean-up) and releases the
  // temporaries; at step 0 only releases them.
  void CancelStep();
  // Frees what the temporaries hold by the layout of the tool that filled them, pushes the
  // one undo snapshot of tools that record their change on leaving, zeroes all 19 words
  // and hands them to the current tool.
  void ResetToolTemporaries();
  // The end of a finished front-screen edit: redraw, present, rebuild dirty pieces, repaint
  // changed strip cells, push undo.
  void CommitEdit();
  // The end of a front-screen edit that cut lines into stretches of their course: when no
  // stretch was refused since before (RefusedStretches, a fit that could not keep a line of
  // many metres or one that turns back on its course), CommitEdit and false; otherwise the
  // edit is taken back whole (TakeBackEdit, no undo step) with the refusal tone (the low one
  // with low) and its word in the status bar, and true.
  bool CommitEditOnCourse(unsigned before, bool low = false);
  // CommitEditOnCourse without the commit: true, the edit taken back and refused, when a
  // stretch was refused since before; false, nothing done, otherwise.
  bool RefuseOffCourse(unsigned before, bool low = false);
  // The refusal tone and its word only, for a cut that was not made (nothing to take back).
  bool RefuseCourseNotHeld(unsigned before, bool low = false);
  // The pattern and reference-line groups go back to the current undo snapshot (when the ring
  // holds one) and the running tool starts over; the scene is redrawn.
  void TakeBackEdit();
  // Moves the live temporaries into the holder of a screen not shown (0 front, 1 + page),
  // and back; a cancel on one screen never frees what another screen's tool keeps.
  void ParkToolTemporaries(int holder);
  void UnparkToolTemporaries(int holder);
  // Frees the live and the parked temporaries (the document's end).
  void ReleaseAllToolTemporaries();

  // ---- records held between clicks ----
  // (tdoc1_held.cpp) A running tool keeps records of the pattern between two clicks in the
  // pick slots of the front screen (part and picked record) and in its temporaries (the
  // point tool's lines, the extraction tool's segments and stretch, the assign tool's
  // piece); trace input keeps the part an outline goes into. A command run meanwhile (the
  // Delete key, a dialog, grading) may free them, so they are looked up before they are read.
  // Before a front-screen tool handler: pick slots naming what went are emptied and a
  // running step that held one is cancelled with the 80 Hz tone (true: the event that
  // follows is not the step's any more); the point and extraction tools drop the lines and
  // segments that went and go on (a stretch being dragged ends); a trace outline whose part
  // went forgets it. Nothing on the back screen.
  bool DropVanishedRecords();
  // A front-screen pick slot names a part or record that went (nothing held is read).
  bool HoldsVanishedPicks() const;
  // Empties the front-screen pick slots that name what went; true when any did.
  bool ForgetVanishedPicks();
  // Empties the parts and records of every front-screen pick slot (a step ended).
  void ForgetPickRecords();
  // The record (by its kind: pattern records, reference groups) is still held, looked up in
  // part first when one is given; a kind that names none counts as held.
  bool HoldsRecordOf(const TElemRef& ref, const TPart* part) const;
  // The slot's part or record went.
  bool SlotVanished(const TPickSlot& slot) const;

  // ---- tool feedback overlay ----
  // (tdoc1_overlay.cpp) DrawToolOverlay, slot 1: when the running tool at its step has
  // something to show, one frame of the visible scene with its feedback drawn over it is
  // shown on the window and the result is 1; otherwise nothing is drawn and the result is 0.
  // It reads the tool words, pick slots, temporaries, point buffer and preview polyline and
  // writes nothing but the settings' current colour (tool 117 at step 1).
  // Float values in the temporaries hold the float's bits in the low 32 bits of the word;
  // pointers and counts are stored as they are.
  // The case of the running tool and step: 1 when there is one (even if its polylines turn
  // out too short to draw), else 0. With draw set, its feedback goes into the work buffer.
  int DrawToolFeedback(bool draw);

  // ---- screen switch, toggles and layer stepping ----
  // (tdoc1_screens.cpp) F10: shows the other screen; each keeps its tool state, step,
  // temporaries, pick slots and view; the title shows the screen's name.
  void SwitchScreen();
  // After the front screen's content was replaced: redraw, present, title, bottom strip,
  // parameter panel, the tool panel's first button.
  void RefreshAfterClear();
  // After a page's content was replaced: redraw the back screen, present, title.
  void RefreshBackScreenPage();
  // Display flags 0x20 (size display mode), 0x4 (all sizes), 0x8 (auxiliary lines) and
  // 0x10 (scanned reference lines): flip, show, redraw, present, repaint the icon.
  void ToggleSizeDisplayMode();
  void ToggleAllSizes();
  void ToggleAuxiliaryDisplay();
  void ToggleScanDisplay();
  // Ctrl+Tab: the next layer (wrapping 3 to 0) that holds a visible part that is not
  // empty; with every layer empty, simply the next layer.
  void NextLayer();

  // ---- value prompts ----
  // (tdoc1_prompts.cpp) Each opens its dialog next to the cursor with the current value;
  // on OK the new value is written back and the result is 1; on Cancel nothing changes and
  // the result is 0.
  // Screen position of the prompts: the last mouse pixel in screen coordinates.
  TPointI PromptPosition() const;
  // Length and angle of from->point, the angle folded to 0..90 degrees against the
  // reference direction refStart->refEnd; point moves to what was entered.
  int InputPolarPointFromLine(TPointF& point, TPointF from, TPointF refStart, TPointF refEnd);
  // Length and absolute angle of from->point (or dX, dY); point moves to what was entered.
  int InputPolarPoint(TPointF& point, TPointF from);
  int InputLengthWidth(std::array<float, 2>& pair, int mode);
  int InputCount(int32_t& count, int mode);
  int InputDistance(float& value, int mode);
  // The platform colour dialog with the settings' 16 line colours as custom colours.
  int ChooseColour(uint32_t& colour);
  // Seam width by modifier keys (Shift+Ctrl 0, Shift/Ctrl/Alt presets 1/2/3) or, with none
  // held, the seam dialog (which may change kind as well); 1 only when the width changed.
  int InputSeamWidth(float& width, int32_t& kind, float a, float b);
  // Spacing and count; a changed spacing becomes the settings' spacing default too.
  int InputSpacing(float& spacing, int32_t& count);

  // ---- selection ----
  // The left button's selection in state 0: a drag selects by a rubber box (a reversed drag
  // by touching), Ctrl+click toggles the object under the cursor. 1 when it selected or
  // toggled, 0 for a plain click (or the right button held, flag 0x2).
  int SelectByBox(uint32_t flags, uint32_t filter);
  // The rubber-box loop both screens select with: clear runs when a box starts without
  // Ctrl, select with the box (reversed when dragged left or up) when the button goes up,
  // toggle (with whether the mouse moved) for a Ctrl click. 1 when it selected or toggled.
  int TrackSelectionBox(bool ctrl, const std::function<void()>& clear,
                        const std::function<void(const TRectI&, bool)>& select,
                        const std::function<void(int)>& toggle);
  // Toggles the line, stitch mark, motif, text, base point or reference group under the
  // cursor; presents when nothing was hit and the mouse moved.
  void ToggleSelectionAtCursor(int moved);
  // Deselects the reference groups and every part's elements on the current layer; true
  // when anything was selected. Draws nothing.
  bool ClearSelection();
  // Deselects the visible parts of the current layer, repaints them and presents.
  void ClearPartSelection();
  // Flip the selected bit, paint the record again and present.
  void ToggleLineSelection(TLine& line);
  void ToggleStitchMarkSelection(TDZ& mark);
  void ToggleMotifSelection(TMotif& motif);
  void ToggleTextSelection(TText& text);
  void ToggleBasePointSelection(TBasePoint& point);
  void TogglePartSelection(TPart& part);
  void ToggleRefGroupSelection(TRefGroup& group);
  // The Edit menu's select-all commands over the visible parts of the current layer; the
  // scene is redrawn and presented when anything changed.
  void SelectAllOnLayer();
  void SelectAllLines();
  void SelectAllStitchMarks();
  void SelectAllMotifs();
  void SelectAllTexts();

  // ---- part operations ----
  // (tdoc1_points.cpp) New lines with the settings' attributes.
  // Mouse move during point input: the rubber point and its preview, the cursor in pane 4.
  void ShowCursorPosition();
  // NewLine in list with the current colour, the base point and the input kind's style.
  TLine* NewStyledLine(TLine*& list, TBasePoint* basePoint);
  // The line's attributes (full cut when cut != 0 or lines are cut), a copy of the points
  // as its control points, then Regenerate.
  void InitLineFromPoints(TLine& line, int type, int cut, std::span<const TPointF> points);
  // One new line per polyline of the chain, its points moved by offset, each a corner;
  // not regenerated. Returns the first (the caller owns the chain).
  TLine* MakeLinesFromChain(TPointF offset, const TPolyline* chain);
  // (tdoc1_parts.cpp)
  // Every outline line, inner line, stitch mark and motif of the part gets basePoint.
  void SetPartBasePoint(TBasePoint* basePoint, TPart& part);
  // 1 when the main base point's axis angle changed (origin to the rotated box corner).
  int SetPartAxisAngle(TPart& part, float angle);
  // SetPartAxisAngle on every visible part; 1 when any changed.
  int SetAllAxisAngles(float angle);
  // A new layer-0 part built from the piece with that number (pushed to undo), or null.
  TPart* PartFromPiece(int number);
  // Outlines of the visible selected parts of the current layer, each line's end joined to
  // the next line's start (lines changed are regenerated and the pattern marked modified;
  // the caller's commit makes the undo step). The caller owns the list; null when no part
  // is selected.
  ContourNode* SelectedPartOutlines();
  // The rendered polyline of the line in pick slot `slot`, cut at its crossings with the
  // lines of the other slots below the step counter. The caller owns the chain.
  TPolyline* PickedLineChain(int slot);

  // ---- stitch marks and motifs put in ----
  // (tdoc1_marks.cpp) Every tool puts a stitch mark or motif in through these, so that on a
  // graded pattern it is graded with its part: stored at the base place that the grading
  // carries to where it was put in at the size the canvas shows, with a graded copy in
  // every size, shown as the display has the sizes.
  // The size index the canvas shows its graded copies at where something is put in: on a
  // graded pattern with 全号显示 on, the current size when it is not the base size; else -1.
  int PutInSize() const;
  // The part is graded: the pattern has graded copies and the part a base point.
  bool PutInGraded(const TPart& part) const;
  // Where p, put in as the canvas shows it, lies at the base: the point that the grading of
  // the part through basePoint takes to p at PutInSize (p itself at the base, outside a
  // graded part, without a base point, or where the grading folds the plane).
  TPointF BasePlaceOf(const TPart& part, const TBasePoint* basePoint, TPointF p) const;
  // A stitch mark put into the part at p as shown (NewStitchMarkAt at its base place), its
  // graded copies made and drawn.
  TDZ* PutStitchMark(TPart& part, TPointF p, TBasePoint* basePoint, bool cut, float diameter);
  // The same for a mark whose base place is known (it stands for a record of the base),
  // its copies at places, one a size, when given (the graded places of what it stands for).
  TDZ* PutStitchMarkAtBase(TPart& part, TPointF base, TBasePoint* basePoint, bool cut, float diameter,
                           std::span<const TPointF> places);
  // A motif of the shape (taken over) whose anchor is put in at p as shown: anchor and shape
  // moved to the base place together, graded and drawn.
  TMotif* PutMotif(TPart& part, TPointF p, TBasePoint* basePoint, bool cut, TPolyline* shape);
  // After stitch marks or motifs were made in the part at their base places (a conversion,
  // lines made a motif): every one that names a base point and has no graded copies gets
  // them, shown as the display has the sizes. True when any did; the caller redraws.
  bool GradePutInRecords(TPart& part);
  // A line the user drew into part, on a graded pattern: its control points at the base place
  // that the grading carries to where they were drawn at the shown size, and a copy in every
  // size, shown as the display has them, as the marks put in are. Whether it was graded.
  bool PutLineInGraded(TPart& part, TLine& line);

  // ---- clearing, closing and pattern-wide commands ----
  // (tdoc1_clear.cpp)
  // Clears the pattern (asking first when modified), the tool state and the undo ring;
  // 1 when cleared, 0 when the user kept it.
  int NewPattern();
  // The close questions, the current screen first; 1 when everything may be discarded.
  // A refusal leaves the pattern and the pages as they were.
  int QueryClose();
  // Deletes every background picture; 1.
  int DeletePictures();
  // The grading-scheme dialog; clears each checked relation.
  void ClearGradingSchemes();
  // Clears the graded copies and grading results (ask: only when there are copies and the
  // user agrees); pushes undo.
  void ClearGrading(int ask);
  // Element counts in a message box.
  void ShowStatistics();
  // Apply of the cut-setup dialog: on the front screen the cut flags give the output modes;
  // on the back the settings give the current page's paths their tool types, and the page
  // is redrawn. Only a change is an undo step, which holds the settings it applied: its
  // undo takes back the settings (the front setup's cut flags, the page's cut settings)
  // that it changed, its redo brings them again; 1 when one was pushed. While the dialog is
  // open (between BeginCutSetup and EndCutSetup) each step starts from what the previous
  // 应用 applied; outside it, from the stored settings. A page that is being sent is
  // refused with the refusal tone.
  int ApplyCutSetup(uint32_t cutFlags, const TCutSettings* settings);
  // The cut-setup dialog opens on the current screen, and closes: kept on 确认, when the
  // stored settings took the dialog's copy, which its last step then brings back on redo;
  // else its steps change only the paths or output modes on undo and redo.
  void BeginCutSetup();
  void EndCutSetup(bool kept);
  // Apply of the options dialog: label flags, line style/width/curve type, slot corners.
  void ApplyOptionsToPattern(uint32_t labelFlags);
  // OK of the options dialog: label flags that differ from the series' are taken as Apply
  // takes them, the size labels laid out again, as one undo step.
  void TakeLabelFlags(uint32_t labelFlags);
  // The series' label flags := labelFlags, every size label laid out again; false when
  // they were already so.
  bool SetLabelFlags(uint32_t labelFlags);
  // The two halves of NewPattern: the question (1 when the pattern may go; the modified
  // flag stays until it is cleared) and the clearing itself.
  int AskDiscardPattern();
  // keep, when given, receives the old pattern in place of it being freed (an open reuses
  // its records).
  void ClearPatternState(TPattern* keep = nullptr);
  // Forgets what names records of the front screen's pattern: the point buffer, the tool
  // temporaries, the front screen's step (the current step too on the front screen) and
  // pick slots, the pick state and the trace continuation.
  void ForgetPatternRecords();

  // ---- failed commands ----
  // (tdoc1_clear.cpp) Runs one command of the user (the handling of one message): when
  // memory runs out part way, what it did is undone and the user is told
  // (RecoverFromFailedCommand), and the program goes on with the pattern it had.
  template <class F>
  void RunCommand(F&& command) {
    try {
      command();
    } catch (const std::bad_alloc&) {
      RecoverFromFailedCommand();
    }
  }
  // After a command that ran out of memory: the running tool starts over (step 0, nothing
  // picked, no input points), the pattern and reference-line groups go back to the current
  // undo snapshot and the current page to its current snapshot (when their rings hold one),
  // the screen is redrawn, and the refusal tone and a warning say that the command was not
  // done. When even that runs out of memory, what is there stays.
  void RecoverFromFailedCommand();
  // The pattern and groups as the current undo snapshot holds them (when the ring holds one).
  void RestoreCurrentSnapshot();

  // ---- back-screen services ----
  // (tdoc1_pages.cpp)
  // The new-page command: empties the page (its paths and their knife layouts) unless its
  // output thread still runs or the user keeps its modified paths (question 33033); 1
  // cleared, 0 refused.
  int ClearPage(int page);
  // The first half of ClearPage: 1 when the page may be emptied (its output thread is not
  // running, and modified paths may go), with nothing changed.
  int MayClearPage(int page);
  // The current page (0 or 1 by the page index).
  PLTC& CurrentPageOf() { return pages[cur.currentPage == 1 ? 1u : 0u]; }
  // Deselects every selected path of the current page that has none of the skip, hidden
  // and send bits, drawing each; true when any was.
  bool ClearItemSelection();
  // Space: the items with a selected path are hidden and deselected; with nothing
  // selected every hidden path is shown again. Drawn and presented. The page is not
  // modified, but the step is one of the ring's, so that Undo takes back this one only.
  // Refused with the refusal tone while the page is being sent.
  void HideSelectedItems();
  // The left button's box on the back screen (a modal loop until the release or 0x8001):
  // a drag wider and higher than a pixel selects the paths inside the box, or touching it
  // when dragged left or up, after clearing the selection unless Ctrl is held; a click
  // with Ctrl toggles the path under the cursor. 1 when it selected or toggled, 0 for a
  // plain click, with the right button held, or while the page is being sent.
  int SelectItemsByBox(uint32_t flags);
  // Flips the selection of the path under the cursor and draws it; presents when a path
  // was found or the mouse moved.
  void TogglePathAtCursor(int moved);
  // Selects every path without skip and hidden bit that touches the box (crossing) or
  // lies in it with all its points, drawing each; true when any was newly selected.
  bool SelectPathsInBox(const TBoxF& box, bool crossing);
  // In list: every path without skip, hidden and send bit loses its selection unless
  // keep, then gains it when it touches rect; changed paths are drawn, then presented.
  void SelectPathsTouchingRect(TOutNode* list, const TBoxF& rect, bool keep);
  // The current page's paths in output order (PLTC::OrderLayoutItems).
  void OrderLayoutItems() { CurrentPageOf().OrderLayoutItems(); }
  // Toggles the current back-screen page between 0 and 1 and repaints the strip's page
  // numeral; on the back screen the page's screen state goes with it (saved, restored,
  // window title, redraw and present). On the front screen only the index and numeral change.
  void SwitchPage();
  // Back screen only: toggle the current page's ruler (0x80) or border (0x1000) flag,
  // redraw and present.
  void TogglePageRuler();
  void TogglePageBorder();

  // ---- drag figures and path lists of the back-screen tools ----
  // (tdoc1_figures.cpp) Each figure is a chain in client pixels (float, y down), owned by the
  // caller, with the pixel box of its points (rounded half away from zero) in box; none, and
  // box zeroed, when there is nothing to show.
  // The outline paths (kind 8) of the items.
  TPolyline* ItemsOutlineFigure(std::span<const int32_t> ids, TRectI& box) const;
  // One path, and every selected path of the current page.
  TPolyline* PathFigure(const TOutNode& path, TRectI& box) const;
  TPolyline* SelectedPathsFigure(TRectI& box) const;
  // Takes out of the list, and returns as a list in their order, the paths that mode picks:
  // 0 hidden ones, 1 open ones that are not outlines, 2 closed ones (last point equal to the
  // first within 1e-8 in x and y).
  static TOutNode* SplitPathsByTest(TOutNode*& head, int mode);
  // Whether the open outline's first point and its last point each equal an end point of
  // some other outline path of the list.
  static bool EndsMeetOtherOutlines(const TOutNode& path, const TOutNode* list);

  // The second half of ClearPage, without a question: the page emptied (unless its output
  // still runs), named "vudorar", its placement cursor at the sheet's right, and its ring
  // started over from the empty page.
  void EmptyPage(int page);

 private:
  // The open cut-setup dialog: the steps its 应用 pushed and what the last of them applied.
  struct TCutSetupRun {
    bool open = false;
    int steps = 0;
    uint32_t frontFlags = 0;
    TCutChoice page;
  };
  TCutSetupRun cutSetupRun_;
};
