// Document layer TDoc: prompts, the backup timer, the printer list, the undo ring, the
// trace-continuation words, the kept size-series words, the pick state and the parameter
// panel; hit testing, the point buffer and new lines and parts.
//
// Each group of operations below is implemented in its own source file (tdoc_<topic>.cpp).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "document/pickstate.h"
#include "document/tdocbase.h"
#include "document/undo.h"
#include "document/tpar.h"

// One installed printer, as the document lists them (the default first).
struct CPrinterList {
  std::string name;
  std::string port;
  int32_t isDefault = 0;
  int32_t paperWidthMm = 0;
  int32_t paperHeightMm = 0;
  int32_t widthPixels = 0;
  int32_t heightPixels = 0;
  int32_t dpiX = 0;
  int32_t dpiY = 0;
  std::string description;  // what the dialogs show (the name without one)
};

// Field group 16: a line trace that continues an existing part's line.
struct TTraceContinuation {
  int32_t active = 0;     // while set, FindPartAt skips the part
  int32_t words[2] = {0, 0};
  int32_t word = 0;
  TPart* part = nullptr;
  // A line was taken back into the buffer and no undo step records its going yet: the next
  // snapshot does, or the trace pushes one when its buffer empties unfinished.
  bool takenBack = false;
  // A change that amends the current snapshot came while points were pending: the next
  // snapshot holds it, or the amendment is made when the trace ends.
  bool amendAtRest = false;
};

// Field group 17: size-series words kept from the settings file for new patterns.
struct TKeptSeries {
  uint32_t flags = 0;
  int32_t sizeSystem = 0;
  int32_t shoeClass = 0;
  uint32_t labelFlags = 0;
};

class TDoc : public TDocBase {
 public:
  TDoc();
  ~TDoc() override;

  // ---- printers ----
  // (tdoc.cpp) Fills the printer list from the platform's printers, the default first and
  // the others in their order; an empty or failed enumeration leaves the list empty.
  void EnumeratePrinters();
  // Removes every entry of the printer list.
  void FreePrinters();
  // Adds one entry: a default printer at the head, any other at the tail.
  static void AddPrinter(std::vector<CPrinterList>& list, CPrinterList entry);

  // ---- back-screen page undo ----
  // (tdoc_pages.cpp) The back-screen branch of Undo and Redo, on the current page. While the
  // point buffer holds input points they do nothing (the point-level undo runs instead);
  // refused with the refusal tone at the ring's end, while a tool is between steps or while the
  // page is being sent. A size step brings its size index back with its paths.
  void UndoBackScreen();
  void RedoBackScreen();

  // ---- tool names, cursors and the backup timer ----
  // (tdoc1_tools.cpp) Cursor resource id of the current tool state (0 the arrow).
  int ToolCursor() const;
  // The name of the current tool state: its command's text in the main window's menu;
  // empty for a state without a command.
  void ToolCommandText(std::string& text) const;
  // (Re)starts the canvas timer 0 with the settings' backup interval (10 s when 0).
  void RestartBackupTimer();

  // ---- undo ring ----
  // Records the live pattern and the reference-line groups as the newest snapshot, dropping
  // any redo part and, with a full ring, the oldest. markModified sets the modified flag
  // first (an edit); a freshly loaded pattern is pushed with false so that it does not ask
  // to be saved.
  void PushUndo(bool markModified = true);
  // PushUndo made, when the ring is not full, with the records of spare (a pattern being
  // dropped; left empty), or none.
  void PushUndoReusing(bool markModified, TPattern* spare);
  // Drops every snapshot: neither undo nor redo is possible until the next push.
  void ClearUndoRing();
  // Takes back the newest count snapshots, which current must be the newest of: they are
  // dropped (no redo reaches them) and the one before them becomes current. The live pattern
  // is left as it is. False, and nothing changed, when the ring does not keep that many and
  // one more (a full ring has dropped the oldest meanwhile), or current is not the newest.
  bool DropNewestSnapshots(std::uint64_t count);
  // The ring starts over with the live pattern as its only snapshot, its modified flag as it
  // is: the next edit can be undone back to it (after start, new, open and save). The
  // snapshot is made with the records of spare, a pattern being dropped (left empty), or
  // without one with those of the current snapshot dropped.
  void RestartUndoRing(TPattern* spare = nullptr);
  // The two halves of a ring restart that must not run out of memory part way: a copy of the
  // live pattern and groups into node (an empty node outside the ring; all the allocation),
  // then the ring started over with that copy (taken; node is left empty) as its only
  // snapshot, which allocates nothing.
  void CopySnapshotInto(TUndoNode& node) const;
  void RestartUndoRingWith(TUndoNode& node);
  // Undo (Ctrl+Z) and redo (Ctrl+Y) of the front screen; a pending trace point is taken back
  // first. A refused step sounds the refusal tone and changes nothing.
  void UndoFrontScreen();
  void RedoFrontScreen();
  // After an undo or redo: the scene redrawn and presented, the parameter panel and the
  // bottom strip repainted.
  void RefreshAfterUndo();
  // After an undo or redo: the reference-line groups as the current snapshot holds them.
  void RestoreUndoGroups();
  // After an undo or redo from left: each background picture that the step moved or sized
  // back where the current snapshot has it (RestorePicturePlaces).
  void RestoreUndoPictures(const TUndoNode& left);
  // A picture moved or sized outside the undo ring (the picture tool): the current snapshot
  // notes where the pictures now lie, so that undoing the next edit leaves them there.
  void NotePicturePlaces();
  // The live pattern := a copy of the current snapshot, standing on the size the user stood
  // on before: an undo or redo changes the pattern, not the size shown. Where the snapshot's
  // series has other sizes than the live one (an undo or redo of a grading), it stands on the
  // size the user stood on when a step last left it, else on its own current size. left is
  // the snapshot the step leaves; it keeps the size stood on.
  void CopyCurrentSnapshotKeepingSize(TUndoNode& left);
  // The current snapshot as an undo or redo onto it would show it now (into := a copy of it
  // on the size the live pattern stands on): what the live pattern equals while no step has
  // changed it since.
  void CopyCurrentSnapshotAsRestored(TPattern& into) const;
  // A change that is no undo step of its own (the grading an output makes on the way): the
  // current snapshot takes the live pattern as it now stands, so that an undo or redo onto
  // it gives the change back. Running out of memory leaves the snapshot as it was. While the
  // trace input holds points (an outline open, a line taken back), the pattern is not one
  // the snapshot may hold: the amendment waits for the trace to end (RecordTraceAtRest).
  void AmendCurrentSnapshot();
  // The trace input ended with its buffer empty and no snapshot pushed on the way: a line
  // it took back is recorded as an undo step, a waiting amendment made.
  void RecordTraceAtRest();
  // The base points' factors of a graded pattern worked out again where they are lacking
  // (RestoreGradingFactors), in the live pattern and in the current snapshot alike: records
  // worked out from the others, which no undo step takes back.
  void RestoreFactors();
  // The shown size moved without an undo step (the size keys, a size step of the back
  // screen or its undo): the current snapshot keeps that size as the one stood on, so that
  // undoing the next edit stands on it again even where the edit changed the sizes.
  void NoteShownSize();
  // The auxiliary display switched (TPattern::ShowAuxiliary): the live pattern and every
  // kept snapshot show the auxiliary records so, as it is a view and no undo step, and an
  // undo or redo shows them as the display flag says. Records hidden one by one stay
  // hidden in each snapshot until the switch shows all of them, as in the live pattern.
  void ShowAuxiliaryKept(bool show);
  // Every hidden part of the layer shown again (TPattern::UnhideLayer) in the live pattern
  // and every kept snapshot alike: a view, no undo step, as the auxiliary display above.
  void UnhideLayerKept(int layer);
  // A reference-line group hidden or shown by the hide tool: the current snapshot takes the
  // groups' hidden bits, so that undoing the next edit leaves the group as the user left it.
  void AmendCurrentGroups();
  // Every reference-line group shown again (恢复) in the live list and every kept snapshot.
  void ShowGroupsKept();
  // Lines shown or hidden by colour (颜色线, TPattern::ShowLinesByColour) in the live pattern
  // and the current snapshot alike: a view and no undo step, as the hide tool's, so that
  // undoing the next edit leaves them as the user left them. True when any live line matched.
  bool ShowLinesByColourKept(std::span<const uint32_t> colours, std::span<const int32_t> on);
  // The sizes shown as the display flags have them (TPattern::ShowSize: 全号显示, the size
  // display mode). An undo shows a graded pattern's snapshot as the display has it; one
  // without grading it does not, so its current snapshot takes the lines shown or hidden.
  void ShowSizeKept();
  // After the live pattern became a copy of a snapshot: a graded pattern shows its sizes as
  // the display flags have them now (TPattern::ShowSize), as a reopen shows it.
  void ShowAsDisplayed();
  // After a view that hides and shows records (基点线): what the display flags hide stays
  // hidden (the sizes not shown, the pieces not chosen for output), as an undo or redo onto
  // the snapshot shows it; records without copies stay as the view left them.
  void HideAsDisplayed();
  // With two or more trace points pending, takes the last one back (the freed slot becomes
  // the rubber point at the cursor): 1. With exactly one, the refusal tone: 1. With none: 0.
  int TakeBackTracePoint();

  // ---- hit testing and pick state ----
  // Pick filter bits beyond the element kinds (model/patternq.h has those).
  static constexpr uint32_t kHitPieceSegs = 0x4000u;
  static constexpr uint32_t kHitPieceElems = 0x8000u;
  static constexpr uint32_t kHitRefGroups = 0x20000u;
  static constexpr uint32_t kHitPictures = 0x40000u;
  static constexpr uint32_t kHitPartInside = 0x1000000u;
  static constexpr uint32_t kHitPieceInside = 0x2000000u;
  // Pick kinds beyond the element kinds.
  static constexpr int kPickPart = 20;
  static constexpr int kPickOutlineLine = 21;
  static constexpr int kPickInnerLine = 22;
  static constexpr int kPickLineOffset = 23;
  static constexpr int kPickPiece = 30;
  static constexpr int kPickPieceElem = 40;
  static constexpr int kPickRefGroup = 50;
  static constexpr int kPickPicture = 60;

  // Tests at the pick box with pick.filter; sets the pick state; the kind found, 0 none.
  int HitTest();
  // Per part of the current layer, the kinds of the filter in their fixed order; non-zero
  // and the pick state set on a hit (pick.part names the owner, null after a miss).
  int HitTestParts(const TBoxF& box);
  // The same through the pattern-wide candidate list and the choice dialog.
  int HitTestWithChoice(const TBoxF& box);
  // The part of the current layer whose outline holds the point (layer 3: the first part);
  // flags 0x10000000 admits hidden parts.
  TPart* FindPartAt(TPointF point, uint32_t flags);
  // The pick among one piece's own lists; the kind found or the last test's value.
  int HitTestPiece(TPiece& piece);
  // The first path of the current page touched by a 3-pixel box, or null. The pick slot of
  // the current step gets the path in its reference and the touched segment in its filter
  // word; a step beyond the six slots picks nothing.
  TOutNode* HitTestPath();

  // ---- point buffer, new lines and new parts ----
  // (tdoc_points.cpp) The buffer holds pointCount points and, at index pointCount, the
  // rubber point; its size is always at least pointCount + 2.
  // Grows the buffer (never shrinks) so that it holds count points and the rubber point.
  void ReservePoints(int32_t count);
  // Status pane 5: "描入", with the count of pending points ("%4d") when there are any.
  // Called whenever the count changes while tracing.
  void ShowTraceStatus();
  // The buffer := a copy of the points (flags 0); the count := their number.
  void SetPointBuffer(std::span<const TPointF> points);
  // As SetPointBuffer with every point moved by offset.
  void SetPointBufferOffset(TPointF offset, std::span<const TPointF> points);
  // Gives line the settings' style and width, curve type `type` and the base point; when
  // the buffer holds points they become its control points, it is regenerated and the
  // buffer is emptied. An empty buffer leaves the line without points.
  void FillLineFromBuffer(int type, TBasePoint* basePoint, TLine& line);
  // A new inner line of the part in the current colour, filled from the buffer with the
  // part's main base point; returns it.
  TLine* AddInnerLine(TPart& part, int type);
  // whole != 0: one new default line from the whole buffer; whole == 0: a chain of
  // two-point lines between consecutive buffer points (none with fewer than two points).
  // The buffer is empty afterwards; returns the first line (the caller owns the chain).
  TLine* MakeLinesFromBuffer(int whole, int type, TBasePoint* basePoint);
  // A straight line from first to second in part (found under first, second or their
  // midpoint when part is null); null when there is no part.
  TLine* AddSegmentToPart(TPointF second, TPart*& part, TPointF first);
  // The buffer as a straight line of part (given or found under first), or as the closed
  // outline of a new part on the current layer (part receives it); returns the first line.
  TLine* AddLineOrNewPart(TPointF first, TPart*& part);
  // The buffer as a closed curve of part, or as the outline of a new part (part receives
  // it); returns the first line.
  TLine* AddClosedLineOrNewPart(TPart*& part);
  // The part under the buffered points (closing the input onto its first point within the
  // smoother's point tolerance), or under the midpoint of exactly two points; else null.
  TPart* FindPartForBuffer();
  // Finishes a new part: main base point, outline, size label, base point below the label.
  void CompletePart(TPart& part);
  // Grading modes of a new layer-1 part's main base point from the option bits 1 and 2.
  void SetLayer1BasePointModes(TPart& part);
  // The kept size-series words back into the pattern; the size table row and increments.
  void RestoreDefaultSizeSeries();
  // (tdoc1_clear.cpp) Commands 34115 and 34149: after a Yes, delete every background
  // picture / free every reference group, then redraw and present. Nothing when empty.
  void ClearPictures();
  void ClearReferenceGroups();

  // Field group 13: prompts.
  int32_t defaultPrompt = 57345;
  uint32_t backupTimer = 0;     // 0 none
  int32_t lastPrompt = 57345;
  std::string idleText;
  // Field group 14.
  std::vector<CPrinterList> printers;
  // Field group 15.
  TUndoRing undo;
  // Field group 16.
  TTraceContinuation trace;
  // Field group 17.
  TKeptSeries kept;
  // Field group 18.
  TPickState pick;
  // Field group 19.
  TPar par;
};
