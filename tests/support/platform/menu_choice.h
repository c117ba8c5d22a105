// A popup chooser for tests: answers every popup menu with one command and keeps the
// commands the menu offered enabled.
#pragma once

#include <span>
#include <vector>

#include "platform/resources.h"

class TMenuChoice : public TPopupChooser {
 public:
  explicit TMenuChoice(int answer = 0) : command(answer), previous_(SetPopupChooser(this)) {}
  ~TMenuChoice() override { SetPopupChooser(previous_); }
  TMenuChoice(const TMenuChoice&) = delete;
  TMenuChoice& operator=(const TMenuChoice&) = delete;
  int Choose(std::span<const TPopupItem> items) override {
    offered.clear();
    for (const TPopupItem& i : items)
      if (i.enabled) offered.push_back(i.id);
    return command;
  }
  int command;
  std::vector<int> offered;

 private:
  TPopupChooser* previous_;
};
