// Command targets: the windows and the application that a command id is offered to in turn.
// A target either runs the command or, for an update request, reports the state its menu
// item and accelerator should have.
#pragma once

// The state of a command's menu item; a target that maps the command fills it.
struct TCmdUI {
  bool enabled = true;
  bool checkable = false;  // the item shows a check mark only when a target sets this
  bool checked = false;
  void Enable(bool on) { enabled = on; }
  void SetCheck(bool on) {
    checkable = true;
    checked = on;
  }
};

class CCmdTarget {
 public:
  virtual ~CCmdTarget() = default;
  // With ui null: runs the command when this target maps it. With ui given: only fills the
  // item's state. Either way the result is 1 when this target maps the id, else 0.
  virtual int OnCmdMsg(int id, TCmdUI* ui) = 0;
};
