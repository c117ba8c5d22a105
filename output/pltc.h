// A back-screen page (PLTC on its base PNT): output paths, knife layouts, the page's screen
// state, its undo ring, name and cut settings.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "model/frontstate.h"

struct TOutNode;
struct TKnifeLayout;
struct TPageSnapshot;

class PNT {
 public:
  PNT() = default;
  virtual ~PNT();
  PNT(const PNT&) = delete;
  PNT& operator=(const PNT&) = delete;

  TKnifeLayout* knifeLayouts = nullptr;
};

class PLTC : public PNT {
 public:
  PLTC();
  ~PLTC() override;

  TOutNode* paths = nullptr;
  int32_t prevTool = 20;
  int32_t tool = 20;
  int32_t step = 0;
  std::array<TPickSlot, kPickSlotCount> picks{};
  TViewWords view;
  std::string name = kUntitledName;
};
