// One snapshot of an undo ring: a whole pattern with its ring links.
#pragma once

#include "model/records.h"

struct TUndoNode {
  TPattern pattern;
  TUndoNode* previous = nullptr;
  TUndoNode* next = nullptr;
};

// The three pointers of a ring of 32 nodes (the document's, and each back-screen page's).
struct TUndoRing {
  TUndoNode* oldest = nullptr;
  TUndoNode* current = nullptr;
  TUndoNode* head = nullptr;  // the write head
};

inline constexpr int kUndoNodes = 32;
