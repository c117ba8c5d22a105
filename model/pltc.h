// A back-screen page (PLTC on its base PNT): output paths, knife layouts, the page's screen
// state, its undo ring, name, output-thread state and cut settings.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "geometry/bytes.h"
#include "geometry/types.h"
#include "model/frontstate.h"
#include "model/cutsettings.h"
#include "model/outnode.h"

struct ContourNode;

// The knife layout of one layout item (116 bytes in a page file).
struct TKnifeLayout {
  uint32_t flags = 0;        // bit 0 twin, bit 4 twin rows alternate, bits 12-15 pieces per pair - 1
  int32_t itemId = -1;       // -1 while the record is new
  int32_t rows = 0;          // rows of the last repeat layout
  int32_t perRow = 0;        // largest number of pieces in one row
  std::array<TPointF, 6> reference{};  // A (first copy), B (twin), C, D, E, F
  TPointF twinOffset;        // B - A
  TPointF step;              // from one copy to the next in a row
  TPointF rowStep;           // D - C
  TPointF secondRowStep;     // F - E
  float sheetWidth = 0;
  float sheetHeight = 0;
  float edgeSpacing = 0;
  float usePerPiece = 0;
  TKnifeLayout* next = nullptr;
};
inline constexpr int kKnifeLayoutSize = 116;

// Deletes every knife layout of the list and leaves the head empty.
void FreeKnifeLayoutList(TKnifeLayout*& head);
// Links the record (and what follows it) after the last one of the list.
void AppendKnifeLayout(TKnifeLayout*& head, TKnifeLayout* record);
// A new record with the values (its next cleared), linked after the last one; returns it.
TKnifeLayout* NewKnifeLayout(TKnifeLayout*& head, const TKnifeLayout& values);

// One layout item's box record (automatic layout, the measure tool).
struct TItemBox {
  int32_t itemId = 0;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float area = 0;
  float width = 0;
  float height = 0;
};
// The automatic layout grows every item's box by this on each side (1 mm): neighbours keep
// 2 mm between their outlines.
inline constexpr float kLayoutBoxMargin = 100.0f;

// The layout size (the size series' current index) and the page's placement anchor that
// one undo step moved together with the paths it laid out (the size steps of the back
// screen). An undo takes each back to before where the step changed it, a redo brings it.
struct TSizeStep {
  bool on = false;
  int32_t sizeBefore = 0;
  int32_t sizeAfter = 0;
  int32_t anchorBefore = 0;
  int32_t anchorAfter = 0;
};

// One node of a page's undo ring: a copy of the page's paths and words.
struct TPageSnapshot {
  TOutNode* paths = nullptr;   // owned deep copy
  int32_t nextItemId = 0;
  int32_t ordered = 0;
  int32_t modified = 0;
  // The cut settings the step changed together with its paths, if any.
  TCutStep cutStep;
  // The size and anchor the step moved, if any.
  TSizeStep sizeStep;
  TPageSnapshot* backward = nullptr;
  TPageSnapshot* forward = nullptr;
};
inline constexpr int kPageSnapshots = 32;

// The sibling signature a page file may carry besides the pattern file's three.
inline constexpr char kPageSignatureRusk[] =
    "PERLAK VANDREL AUTOMATIC MACHINERY CO.,LTD.  2003/10/10 RUSKV2.0";
static_assert(sizeof(kPageSignatureRusk) == 65);
inline constexpr std::size_t kPageSignatureSize = 64;

// The generation of a page file, by its first 64 bytes.
enum TPageGeneration : int { kPageGenNone = 0, kPageGenV65, kPageGenV63, kPageGenV50, kPageGenRusk };
TPageGeneration PageGeneration(std::span<const uint8_t> bytes);

// Tool state of a freshly built page.
inline constexpr int32_t kPageFirstTool = 20;

class PNT {
 public:
  PNT() = default;
  virtual ~PNT();   // frees the knife-layout list
  PNT(const PNT&) = delete;
  PNT& operator=(const PNT&) = delete;

  TKnifeLayout* knifeLayouts = nullptr;
};

class PLTC : public PNT {
 public:
  // Empty lists, every word 0, tools 20/20, step 0, name "vudorar", port handle -1, cut
  // settings zeroed (the settings file or TCutSettings::Reset fills them) and a ring of 32
  // snapshot nodes with oldest, current and write cursor on the first.
  PLTC();
  // Frees the paths, every snapshot and ring node, then (as PNT) the knife layouts.
  ~PLTC() override;

  TOutNode* paths = nullptr;
  TPointF cursor;              // placement cursor of the output builders
  int32_t modified = 0;
  int32_t ordered = 0;         // the paths are in output order
  int32_t skipKnife = 0;
  int32_t skipPen = 0;
  int32_t nextItemId = 0;
  // The page's screen state, swapped with the document's when the page becomes current.
  int32_t prevTool = kPageFirstTool;
  int32_t tool = kPageFirstTool;
  int32_t step = 0;
  std::array<TPickSlot, kPickSlotCount> picks{};
  TViewWords view;
  // Undo ring.
  TPageSnapshot* oldest = nullptr;
  TPageSnapshot* current = nullptr;
  TPageSnapshot* writeCursor = nullptr;
  std::string name = kUntitledName;
  int32_t outputRunning = 0;
  void* thread = nullptr;      // the output thread, while one runs
  int32_t portHandle = -1;     // the parallel port the thread opened; -1 closed
  int32_t outputJob = 0;       // 0 move the head, 1 send the page
  TCutSettings cut;
  std::string filePath;

  // Records the page after an edit: drops the redo snapshots, sets modified and clears
  // ordered, stores a copy at the write cursor and moves on; a full ring drops its oldest.
  void PushSnapshot();
  // PushSnapshot for a step that also changed the cut settings from before to after.
  void PushCutStep(const TCutChoice& before, const TCutChoice& after);
  // The cut setup that pushed the newest `steps` cut steps has closed. Kept (确认): the
  // newest step's after becomes the settings as they now stand, so that a redo brings back
  // what was confirmed. Discarded (取消): the settings were never stored, and no undo or redo
  // of those steps changes them.
  void EndCutSteps(int steps, bool kept);
  // Replaces the paths by a copy of the current snapshot's and takes back its next item id,
  // ordered and modified words; a copy that runs out of memory leaves the paths as they were.
  void RestoreSnapshot();
  // Empties the ring: every copy freed, current and write cursor on the oldest node.
  void ClearUndo();
  // The ring started over with the page as it stands as its only snapshot, so that the
  // first edit after it can be undone. A copy that runs out of memory leaves the ring as it
  // was.
  void RestartUndo();
  // The ring started over with copy (a copy of the paths, taken) as its only snapshot, with
  // the page's words: a restart that allocates nothing.
  void RestartUndoWith(TOutNode* copy);
  // True when the ring holds a snapshot before the current one (an undo can step back).
  bool CanUndo() const { return current != oldest; }
  // True when a redo snapshot follows the current one.
  bool CanRedo() const { return current != writeCursor && current->forward != writeCursor; }
  // Steps the current pointer back (Undo) or forward (Redo) and restores; 0 when refused.
  // A step of the cut settings takes them back with it (undone) or brings them again; so
  // does a size step the page's anchor. The size step stepped over, if any, comes back in
  // sizeStep, whose size index the caller puts back in the series.
  int StepBack(TSizeStep* sizeStep = nullptr);
  int StepForward(TSizeStep* sizeStep = nullptr);

  // Empties the path list and the knife layouts of its items: next item id 1, ordered 0,
  // modified 0.
  void FreePaths();
  // The page's output thread is sending it: nothing may change its paths.
  bool IsSending() const { return outputRunning != 0; }

  // The current pointer on node, the page restored from it.
  void MoveTo(TPageSnapshot* node);

  // ---- path-list operations (pltc_paths.cpp) ----
  // None of them draws or pushes an undo snapshot. Item id -1 means every path.
  // AppendOutNode with the tool number of the tool type (1..4, else 0) in the current
  // material set and the page's next item id; returns that id.
  int32_t AppendPath(TOutNode*& tail, uint32_t toolType, uint32_t kind);
  // Moves, turns or mirrors every point of the item's paths.
  void MoveItem(int32_t itemId, float dx, float dy);
  void RotateItem(int32_t itemId, TPointF centre);   // by the current rotation
  void TurnItem90(int32_t itemId, TPointF centre, int times);
  // The 1st, 3rd ... time in x (x' = 2cx - x), the 2nd, 4th ... time in y.
  void MirrorItem(int32_t itemId, TPointF centre, int times);
  // The box of the item's outline paths grown by 100 on every side; (-100,-100)-(100,100)
  // without an outline.
  TBoxF ItemOutlineBox(int32_t itemId) const;
  // The points of the item's first outline path into out; its count, 0 without one.
  int32_t CopyItemOutline(int32_t itemId, std::vector<TPointF>& out) const;
  // A copy of the item's paths under the next item id, which moves on and is written back
  // to itemId; the copy is returned unlinked (none when the item has no paths).
  TOutNode* CopyItem(int32_t& itemId);
  // Frees every path of the item; true when any was found.
  bool DeleteItem(int32_t itemId);

  // The first path without skip, hidden or send bit that touches the rectangle (one point:
  // the point in it, edges included): its item id, the path and its count; -1 when none.
  int32_t ItemAtRect(int32_t& count, TOutNode*& node, const TBoxF& rect);
  // The same, ignoring the paths of one item and testing every path as a polyline.
  int32_t ItemAtRectExcept(int32_t& count, TOutNode*& node, const TBoxF& rect, int32_t except);
  bool IsItemSelected(int32_t itemId) const;
  // The distinct ids with a selected path / of the paths without skip, hidden and send bit
  // / of all paths, in list order, appended to ids. The last two leave out the items that
  // are only drawn notes (every path kOutDrawnOnly or kOutMaterialNote: a material report's
  // tables, material use's sheet): they are no pieces to lay out or report.
  void SelectedItemIds(std::vector<int32_t>& ids) const;
  void VisibleItemRecords(std::vector<TItemBox>& records) const;
  void AllItemIds(std::vector<int32_t>& ids) const;
  // The ids of the items with a path that is not a drawn note.
  std::unordered_set<int32_t> PieceItemIds() const;
  // The box of the paths without skip, hidden and send bit of each item that is only a
  // drawn note, appended to boxes in list order of the items (none for a note without a
  // visible point).
  void NoteItemBoxes(std::vector<TBoxF>& boxes) const;
  // Whether p lies inside (winding number) an outline path of another item.
  bool PointInOtherOutline(TPointF p, int32_t itemId) const;
  // (pltc_contours.cpp) For every outline path of one of the items, in list order, a contour
  // node with a copy of its points and the item id as source (kind 0); a last point more
  // than 1e-8 off the first in x or y is moved onto it. The caller owns the list.
  ContourNode* ClosedOutlinesOfItems(std::span<const int32_t> ids) const;

  // Deletes every item with a selected path; sets the page modified when any was.
  bool DeleteSelectedItems();
  // Deletes every selected path, leaving the rest of its item.
  bool DeleteSelectedPaths();
  // Moves the items with a selected path so that the lower-left corner of all their points
  // lies at (100, 100); sets the page modified when they moved.
  bool MoveSelectionToMargin();
  // Deletes every path with the material-use annotation bit.
  bool RemoveMaterialMarks();
  // Every selected path loses its selection; those of another tool type take this one and
  // its tool number; the page is modified when any changed. True when any changed.
  bool SetSelectedToolType(uint32_t toolType);

  // Clears the skip and send bits of every path, then adds one of them to every path that
  // is not hidden: tool type 0, and pens or knives while their skip switch is on, are
  // skipped; any other path is sent when it has points and all lie on the sheet. An empty
  // path is never sent.
  void MarkPathsToSend();
  // The same marks on the paths of a list that is not the page's (a copy of them).
  void MarkToSend(TOutNode* list) const;
  // Where the head parks after an output, by the stop position; 0 for no park point.
  int ParkPosition(TPointF& out) const;

  // Stamps (the output builders and material tools).
  // One path per polyline of the chain, moved by (dx, dy).
  void AppendChainPaths(uint32_t toolType, uint32_t kind, const TPolyline* chain, float dx, float dy,
                        TOutNode*& tail);
  // At every point inside the outline (every point when it is empty), one path of kind 3
  // per polyline of the shape, moved to the point and turned by the point's angle when
  // angles are given (one per point).
  void StampAtPoints(std::span<const TPointF> points, TOutNode*& tail, uint32_t toolType,
                     std::span<const TPointF> outline, const TPolyline* shape, std::span<const float> angles);
  // At points 0, 2, 4 ... that have a following point, turned to the direction to it.
  void StampAtSegments(std::span<const TPointF> points, TOutNode*& tail, uint32_t toolType,
                       std::span<const TPointF> outline, const TPolyline* shape);
  // The polyline as pen dashes of 1500 with gaps of 300, starting with a dash, and the rest
  // after the last cut as one more path. Nothing for fewer than 2 points.
  void AppendDashedPath(TOutNode*& tail, std::span<const TPointF> polyline);

  // ---- automatic layout (output/pltc_layout.cpp, with TOutNode::PushApart: it reads the settings) ----
  // Turns the item to the angle (whole degrees, 0 to 90) of its smallest box and fills the
  // record with that box grown by 100, its area, width and height; an item without an
  // outline gives the id and zeros and stays as it is.
  void MinAreaOrientation(TItemBox& record, int32_t itemId);
  // MinAreaOrientation of every record's item in turn (the items' paths found once for
  // all); progress(i) is asked before record i and stops the turning when it answers false
  // (false returned, the items turned so far staying turned).
  bool OrientItems(std::vector<TItemBox>& records, const std::function<bool(int)>& progress);
  // Places the records (largest box first, as sorted by the caller) into the free room of
  // the sheets, opening a further sheet of sheet.x by sheet.y to the right while a pass
  // places anything, round the rooms it cannot use where they lie: the box of a record that
  // no whole sheet takes, and the box of each visible drawn note (NoteItemBoxes) grown by
  // the margin. Every sheet keeps as free room the largest rectangles that miss the boxes
  // on it (overlapping, taken lowest first, then leftmost), so that a room costs no more
  // than it covers and a sheet clear of rooms packs at least as tightly as one with them.
  // A placed record gets id -1 and its box as placed. progress(done) is asked
  // before each pass and after each record placed and stops the layout when it answers
  // false. Returns the number placed, or -1 when stopped.
  int PackItems(std::vector<TItemBox>& records, TPointF sheet, const std::function<bool(int)>& progress);

  // ---- output order (pltc_order.cpp) ----
  // Puts the paths in output order, once per change (does nothing while ordered, or
  // without paths): the paths marked neither to skip nor to send go to the end, in reverse
  // order; the items, by the box of their outline paths on the sheet, run in column bands
  // from the left, each band from the bottom up and the next from the top down (unless
  // the output mode is 2: first appearance); within each item the paths go by tool type
  // and kind, and on a single head all pen work comes first. Sets the ordered flag.
  void OrderLayoutItems();
  // Whether the paths stand in output order already, as the output left them: marked to
  // send and put in order, they would keep their places but for the paths that wait at
  // the end, turned round. A page read from a file takes its ordered flag from this, so
  // that the next output does not turn those paths round once more.
  bool InOutputOrder() const;
  // The order itself, on the page's paths or a copy of them.
  void OrderList(TOutNode*& list) const;

  // ---- page file records (pltc_file.cpp) ----
  // The current generation after the signature: every path record with its points, then
  // every knife layout. A page without paths writes no knife layouts (a reader would take
  // the first for a path).
  void WriteOut(ByteWriter& w) const;
  // The readers of the four generations, from the first byte after the signature. The
  // paths are appended to the page's list and the next item id becomes one more than the
  // larger of its value and the largest id read; ReadOut also replaces the knife-layout
  // list when the file holds any. The skip and send bits are output state and are never
  // taken from a file. A record cut short, a negative count or item id, an id that leaves
  // no next id, or a coordinate that is not a number refuses the whole file: false, with
  // the page as it was.
  bool ReadOut(ByteReader& r);
  bool ReadOutV63(ByteReader& r);
  bool ReadOutRusk(ByteReader& r);
  bool ReadOutV50(ByteReader& r);
};

// Largest box area first, as the automatic layout orders its records: for each place, every
// later record with a larger area is swapped in.
void SortLargestBoxFirst(std::vector<TItemBox>& records);

// The V6.5 signature and the page's records.
void WritePageFile(const PLTC& page, ByteWriter& w);
// A whole page file into the page by its signature; the generation read, or kPageGenNone
// when the signature is unknown or the records were refused (the page then as it was).
TPageGeneration ReadPageFile(std::span<const uint8_t> bytes, PLTC& page);
