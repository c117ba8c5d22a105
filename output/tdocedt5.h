// Document layer TDocEdt5: the back-screen item tools.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/tdocedt4.h"

class TDocEdt5 : public TDocEdt4 {
 public:
  TDocEdt5();
  ~TDocEdt5() override;

  // The left button in tool state 0 of the back screen. With Alt the ruler origin moves to
  // the click while the ruler is shown; else the material border edit tries the click
  // first (Alt does nothing more); else the box selection; a click on a path does nothing
  // more; a click on nothing clears the selection and sounds the refusal tone when nothing
  // was selected. A page that is being sent refuses with the refusal tone.
  void PageSelectOnLButtonDown(uint32_t flags);
  // The arrow keys: the current page's ruler origin moves by one screen pixel (Left -x,
  // Right +x, Up +y, Down -y), status pane 4 shows it ("%.1f,%.1f" in mm, or cm), and the
  // page is redrawn and presented, whether the ruler is shown or not.
  void NudgeRulerOrigin(int arrowKey);
  // 顺序: marks the current page's paths, puts them in output order and writes, on the
  // window, the running number of each labelled item and the tool number of each tool type
  // used; the send and skip marks are cleared again.
  void ShowCutOrder();

  // ---- item tools (tdocedt5_items.cpp) ----
  // Each refuses with the refusal tone while the page is being sent. Every change ends in
  // a redraw, a present and one page snapshot unless said otherwise.
  // State 20: Alt sends the head to the click; else the box selection; else a drag of the
  // hit item (with the other selected items when it is selected) or, with Shift, of the hit
  // path (all selected paths when it is selected), moved, turned and flipped as dragged.
  void PageMoveOnLButtonDown(uint32_t flags);
  // State 21: turns the picked items about the centre of their figure.
  void PageRotateOnLButtonDown(uint32_t flags);
  // State 22: the dragged copies of the picked items become new items, selected.
  void PageCopyOnLButtonDown(uint32_t flags);
  // State 23: deletes the hit item (all selected items when it is selected) or, with Shift,
  // the hit path (all selected paths when it is selected).
  void PageDeleteOnLButtonDown(uint32_t flags);
  // State 30: the output-attribute dialog for the hit path; OK gives it (or every selected
  // path when it is selected) the chosen tool type. No page snapshot.
  void PageAttributeOnLButtonDown(uint32_t flags);
  // State 201 (指定): after the box selection, a click on an outline path gives every other
  // selected path that path's item, skip and hidden bits; an outline of another item becomes
  // an inner line of it, drawn (or cut when the cut settings cut inner lines). The paths
  // are deselected. A click on anything but an outline, or nothing to change, is refused.
  void PageAssignOnLButtonDown(uint32_t flags);
  // The click of the drag tools: a rubber band on empty sheet selects what it touches
  // (keeping the selection with Ctrl); Ctrl on an item flips the hit path's selection;
  // else the ids of the hit item and, when it is selected, of every other selected item,
  // with the figure of their outlines and its pixel box. None in the first two cases.
  TPolyline* PickItemsForDrag(std::vector<int32_t>& ids, uint32_t flags, TRectI& box);
  // The select tool's first try: Shift with the ruler shown moves the ruler origin; on a
  // shown material border Alt doubles the hit corner, Ctrl removes the hit edge and a plain
  // press drags it (clamped to the custom sheet). 1 when it took the click. No snapshot.
  int EditMaterialBorder(uint32_t flags);

  // ---- shape, slot, stacking and measuring tools (tdocedt5_shapes.cpp) ----
  // State 9: a rectangle from the click, sized by the mouse or typed (Space).
  void PageRectangleOnLButtonDown(uint32_t flags);
  // A new outline of length x width at start reaching toward cursor, linked at the end of
  // the page as a new item; none for an empty size.
  TOutNode* AddRectanglePath(float length, float width, TPointF start, TPointF cursor);
  // State 7: a circle about the click, its diameter by the mouse or typed (Space).
  void PageCircleOnLButtonDown(uint32_t flags);
  // A new outline circle as a new item (not linked); none when no circle can be made.
  TOutNode* NewCirclePath(TPointF centre, float diameter);
  // State 142: a slot along an outline or inner path, from the click to where the mouse
  // clicks again.
  void PageSlotLineOnLButtonDown(uint32_t flags);
  // State 164: the selected items, the clicked one first, become one item with one outline
  // around them all.
  void PageStackOnLButtonDown(uint32_t flags);
  // State 31: after the quick measure, the report of the hit outline or of the whole page.
  void PageMeasureOnLButtonDown(uint32_t flags);

  // ---- the select tool's node menu (tdocedt5_nodes.cpp) ----
  // Right button in state 0: menu 154 for the hit path and node.
  void PageSelectOnRButtonDown(uint32_t flags);
  // 重合: the ends of other paths within 0.5 mm of the node move onto it; 1 when any moved.
  int MergeEndsAtNode(TOutNode& path, int node);
  // 接合: the first other path with an end within the join tolerance of the picked end is
  // joined on and deleted; 1 when joined.
  int JoinPathAtEnd(TOutNode& path, int node);
  // 速绘: arcs and lines fitted and resampled; once per path; 1 when it changed the path.
  int QuickDrawPath(TOutNode& path);
  // 减点: the points simplified with 20 mm chords and 0.1 mm deviation.
  void ReducePathPoints(TOutNode& path);

  // The end of a finished page edit: redraw, present and one page snapshot.
  void CommitPage();

 protected:
  // The messages the rectangle, circle and slot loops share: 0x8001 and Esc end the loop,
  // the right button pans (a pan that reports 0 ends it), the middle button zooms. False
  // when the loop ends.
  bool ShapeLoopGoesOn(const TMsg& m);

 public:
  // 排位 on the back screen: the page's visible items packed onto the sheet, with progress
  // and Esc to stop; one page undo step.
  void AutoLayout();
};
