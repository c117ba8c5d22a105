// A popup-menu chooser for tool tests: while it lives, every popup the program tracks is
// answered with one command, and the items it offered are kept.
#pragma once

#include <span>
#include <vector>

#include "platform/resources.h"

class TPopupAnswer : public TPopupChooser {
 public:
  explicit TPopupAnswer(int command) : command_(command), previous_(SetPopupChooser(this)) {}
  ~TPopupAnswer() override { SetPopupChooser(previous_); }
  TPopupAnswer(const TPopupAnswer&) = delete;
  TPopupAnswer& operator=(const TPopupAnswer&) = delete;
  int Choose(std::span<const TPopupItem> items) override {
    offered.assign(items.begin(), items.end());
    ++calls;
    return command_;
  }
  bool Enabled(int id) const {
    for (const TPopupItem& it : offered)
      if (it.id == id) return it.enabled;
    return false;
  }
  std::vector<TPopupItem> offered;
  int calls = 0;

 private:
  int command_;
  TPopupChooser* previous_;
};
