// The bottom strip as far as the piece tools see it: its mode, the current piece position,
// and the cells and counts it was asked to paint.
#pragma once

#include <vector>

#include "model/pattern.h"
#include "tests/document/shell_recorder.h"

class TStripShell : public TShellRecorder {
 public:
  int CurrentPiecePosition() override { return position; }
  void SelectFreePieceCell() override {
    position = 0;
    while (pattern != nullptr && FindPiece(*pattern, position) != nullptr) ++position;
  }
  void PaintPieceCell(const TPiece& piece) override { painted.push_back(piece.number); }
  void PaintPieceCount(int count) override { counts.push_back(count); }
  int BottomStripMode() override { return mode; }
  void ToggleBottomStripMode() override { mode = 1 - mode; }

  TPattern* pattern = nullptr;
  int position = 0;
  int mode = 0;
  std::vector<int> painted;
  std::vector<int> counts;
};

