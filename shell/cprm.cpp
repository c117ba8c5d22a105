/*
 * Ties a child window to the document's parameter panel. Panel() looks the panel up again for each
 * event, so paint and presses do nothing while no document is installed. OnMessage also hands both
 * presses to the default handling, and offers messages it has no case for to the frame first.
 */
#include "shell/cprm.h"

#include <utility>

#include "document/globals.h"
#include "tools/tdocapp.h"
#include "platform/draw.h"
#include "platform/messages.h"
#include "shell/mainframe.h"
#include "document/tpar.h"

CPrm::CPrm() = default;
CPrm::~CPrm() = default;

TPar* CPrm::Panel() {
  TDocApp* doc = Doc();
  return doc != nullptr ? &doc->par : nullptr;
}

int CPrm::CreatePanel(TWinHandle frame, const TRectI& rect, int id) {
  return Create("TPRM", "", WinChild | WinVisible | WinNoFocus, rect, frame, id);
}

int CPrm::OnCmdMsg(int id, TCmdUI* ui) {
  if (id != kCmdSwitchPage) return 0;
  // A non-null ui only asks for the command's state, so the page must not switch then.
  if (ui == nullptr) {
    if (TDocApp* doc = Doc()) doc->SwitchPage();
  }
  return 1;
}

void CPrm::OnPaint() {
  TPar* par = Panel();
  if (par == nullptr || Handle() == 0) return;
  TDC paint = TDC::ForWindow(Handle());
  // The local context ends with this method, so the old pointer has to be back in par->dc before
  // returning.
  TDC* previous = std::exchange(par->dc, &paint);
  par->Draw();
  par->dc = previous;
}

void CPrm::OnLButtonDown(TPointI p) {
  if (TPar* par = Panel()) par->OnClick(1, p.x, p.y);
}

void CPrm::OnRButtonDown(TPointI p) {
  if (TPar* par = Panel()) par->OnClick(-1, p.x, p.y);
}

std::int64_t CPrm::OnMessage(const TMsg& msg) {
  switch (msg.id) {
    case MsgPaint:
      OnPaint();
      return 0;
    case MsgLButtonDown:
      OnLButtonDown(msg.pos);
      return DefaultHandling(msg);
    case MsgRButtonDown:
      OnRButtonDown(msg.pos);
      return DefaultHandling(msg);
    default: {
      std::int64_t result = 0;
      if (PassInputToFrame(Handle(), msg, result)) return result;
      return DefaultHandling(msg);
    }
  }
}
