// Document layer TDocZom: the point-operations tool (state 35) with its local zoom, its keys
// and the node and range menus of popup menu 132.
//
// Tool words: 0 the line-reference list, 1 the current line, 2 and 3 the last node point
// (float bits), 4 and 5 the range start and end, 6 and 7 the drag reference pixel. The
// current node index is the filter word of the first pick slot. Edits mark lines changed;
// ending the step commits them with one undo snapshot.
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "tools/tdocatr.h"

class TDocZom : public TDocAtr {
 public:
  TDocZom();
  ~TDocZom() override;

  void PointOpOnLButtonDown(uint32_t flags);
  void PointOpOnMouseMove(uint32_t flags);
  void PointOpOnRButtonDown(uint32_t flags);
  // 1 when the key was used (steps 2 and above only).
  int PointOpOnKeyDown(uint32_t key);

  // Status pane 3: the current node, its displacement from the last node point and the
  // distance; flag 1 makes the node the new last node point.
  void ShowNodeCoords(int flag);

 protected:
  // Tracks submenu sub of the popup menu with the given commands greyed; the chosen id or 0.
  static int TrackWithStates(int sub, TPointI screen, TWinHandle canvas, std::vector<int> disabled);
  // The same for submenu sub of the given menu.
  static int TrackWithStates(int menu, int sub, TPointI screen, TWinHandle canvas, std::vector<int> disabled);

 private:
  enum class TNodeKey { None, Left, Right, Up, Down, Previous, Next, Enter, Insert, Delete };
  static TNodeKey MapPointOpKey(uint32_t key);

  void PointOpSelect(uint32_t flags);
  // Inserts a node into the touched control segment: mode 1 the meeting point of the
  // neighbouring segments, mode 2 the smoothed midpoint.
  void ReshapeClickedNode(int mode);
  // Moves the current node by v with what follows a node: joined ends, the changed mark,
  // symmetry; redraws and presents.
  void MoveCurrentNode(TPointF v);
  void MoveJoinedEnds(const TLine& line, TPointF node, TPointF v);
  bool IsSymLineMaster(const TLine& line);
  void RebuildSymLinesOf(TLine& line);
  void StepNode(int delta);
  void BreakOrJoinAtNode();
  // The refusal tone and its word: a break at the node would leave a line of one point.
  void RefuseBreakAtNode();
  // The refusal tone and its word: a node key while the current node's line is not shown.
  void RefuseNodeNotShown();
  void DeleteNodes();
  // Joins line at its end node index (outline: the neighbour, inner: a near inner line);
  // listed references to an absorbed line are dropped. True when it joined.
  bool JoinAtEnd(TPart& part, int kind, TLine& line, int& index);
  // Drops the listed references to lines of before (LinesOf) that the part no longer has.
  void ForgetLinesGone(const std::unordered_set<const TLine*>& before, const TPart& part);

  // The range menu (submenu 3) and its commands on the current line.
  void RangeMenu();
  void PullNodes();
  void AddNodes();
  void ReduceNodes();
  void MakeCornerNodes();
  // The node menu (submenu 2) at step 0 with Ctrl.
  void NodeMenu();
  void QuickDrawLine(TPart* part, TLine* line);
  void FindNotches(TPart& part, TLine& line, int node);
  void MakeNodesCoincide(TPart& part, int kind, TLine& line, int node);

  // Tool words.
  TLineRef*& LineList();
  TLine* CurrentLine() const;
  void SetCurrent(TLine* line, int node);
  int CurrentNode() const;
  void SetRange(int start, int end);
  int RangeStart() const;
  int RangeEnd() const;
  TPointF LastNodePoint() const;
  void SetLastNodePoint(TPointF p);
  // The listed lines can be of a layer or a part not shown (a layer key mid-step): picks,
  // drags and keys reach only the lines the layer shown shows.
  std::unordered_set<const TLine*> ShownLines() const;
  bool CurrentLineShown() const;
  // Saves the view, step 1, prompt 34019 and the zoom cursor.
  void BeginNodeWork();
  // Redraws after an edit of the current line (rendered again) and presents.
  void ShowEditedLine(TLine& line);
};
