// One snapshot of an undo ring: a whole pattern, the document's reference-line groups and
// the places of its background pictures, with its ring links.
#pragma once

#include <cstdint>
#include <vector>

#include "document/tpic.h"

#include "model/cutsettings.h"
#include "model/elements.h"
#include "model/records.h"

struct TUndoNode {
  TPattern pattern;
  TRefGroup* groups = nullptr;  // owned copy of the groups as they were
  std::vector<TPicturePlace> pictures;  // where the pictures lay (their pixels are not copied)
  // The size index the user last stood on when an undo or redo left this snapshot; -1 none.
  std::int32_t leftAtSize = -1;
  // The size display (全号显示, 号码显示) the snapshot's records were shown with; a restore
  // shows them anew only when the display has changed since, so that what the user hid
  // (隐藏, 基点线) stays hidden.
  std::uint32_t shownWith = 0;
  // The front setup's cut flags that the step changed together with the output modes they
  // gave (the cut setup's 应用), if any.
  TCutStep cutStep;
  TUndoNode* previous = nullptr;
  TUndoNode* next = nullptr;

  TUndoNode() = default;
  TUndoNode(const TUndoNode&) = delete;
  TUndoNode& operator=(const TUndoNode&) = delete;
  ~TUndoNode() { FreeRefGroupList(groups); }
};

// The three pointers of a ring of 32 nodes (the document's, and each back-screen page's).
struct TUndoRing {
  TUndoNode* oldest = nullptr;
  TUndoNode* current = nullptr;
  TUndoNode* head = nullptr;  // the write head
  std::uint64_t pushes = 0;   // snapshots pushed since the ring was made
  std::uint64_t restarts = 0;  // times the ring was emptied since it was made
};

inline constexpr int kUndoNodes = 32;
