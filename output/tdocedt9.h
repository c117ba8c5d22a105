// Document layer TDocEdt9: back-screen point editing.
#pragma once

#include <cstdint>

#include "tools/tdocedt8.h"

class TDocEdt9 : public TDocEdt8 {
 public:
  TDocEdt9();
  ~TDocEdt9() override;

  // Tool state 35 on the back screen. The edited path and its current node live in pick
  // slot 0 (the path in its reference, the node index in its filter word); the step counter
  // is 1 while a node is edited.
  // Left button: while editing, the path and node under the cursor become the edited ones;
  // with Ctrl the page clean-up; else the box selection, then a path under the cursor
  // starts the editing, and a click on nothing clears the selection or sounds the refusal
  // tone. A page that is being sent refuses.
  void PagePointOpOnLButtonDown(uint32_t flags);
  // While editing: Enter splits the path at an inner node, Left and Right step the current
  // node, Delete removes it (each change one page snapshot). 1 when it handled the key.
  int PagePointOpOnKeyDown(uint32_t key);
  // Deletes the hidden paths and every open path that is not an outline whose two ends meet
  // other outline pieces; closed paths are kept and go to the end of the page.
  void CleanUpPage();
  // Tool state 200 (连角): the nearer end of each of the (up to 6) shown paths whose end lies
  // nearest the click, within 5 mm, moves onto the click; a closed path stays closed. With
  // Alt status pane 4 shows the longest distance moved. One page snapshot; refused when
  // no end moves or the page is being sent.
  void PageSnapEndsOnLButtonDown(uint32_t flags);

 private:
  // The path under the cursor into pick slot 0 with its nearest node; none when nothing.
  TOutNode* PickEditedPath();
  TOutNode* EditedPath() const;
};
