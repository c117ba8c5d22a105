// The canvas: the main frame's drawing area. It draws nothing itself: painting copies the
// visible part of the document's scene buffer; mouse messages, the backup timer and tablet
// packets go to the document. The frame offers every command to it first, so it carries the
// commands of the Display, Input and Observe menus, each one call on the document.
#pragma once

#include <cstdint>

#include "platform/windows.h"
#include "shell/cmdtarget.h"

class TDocApp;

class CReadDigit : public TWindow, public CCmdTarget {
 public:
  CReadDigit();
  ~CReadDigit() override;

  // Creates the canvas as a visible child of the frame with a sunken edge.
  int CreateCanvas(TWinHandle frame, const TRectI& rect, int id);

  int OnCmdMsg(int id, TCmdUI* ui) override;
  std::int64_t OnMessage(const TMsg& msg) override;

  // Message handlers.
  void OnPaint();
  void OnSetCursor();
  void OnTimer(int id);
  void OnTabletPacket();

  // The input tool commands: tool state 1 and the input kind.
  void SetInputKind(int kind);

 private:
  static TDocApp* Document();
};
