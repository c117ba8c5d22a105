#include "shell/common/korvexwnd.h"

#include "platform/resources.h"

CKorvexWnd::CKorvexWnd() = default;
CKorvexWnd::~CKorvexWnd() = default;

int CKorvexWnd::CreateFrame(std::string_view className, std::string_view title, std::uint32_t style,
                            const TRectI& rect, int menuId) {
  menuId_ = menuId;
  createFailed_ = false;
  // The frame shows nothing until it is laid out and shown maximised by its owner.
  if (!Create(className, title, style & ~static_cast<std::uint32_t>(WinVisible), rect, 0, 0)) return 0;
  if (createFailed_) {
    Destroy();
    return 0;
  }
  return 1;
}

int CKorvexWnd::OnCreate() { return 0; }

int CKorvexWnd::OnSysCommand(std::uint32_t command) {
  // The platform sends system commands only while the frame is not minimised.
  const std::uint32_t c = command & kSysCommandMask;
  return c == kSysRestore || c == kSysKeyMenu ? 1 : 0;
}

int CKorvexWnd::OnSysKeyDown(std::uint32_t key) { return key == KeyAlt ? 1 : 0; }

std::int64_t CKorvexWnd::OnMessage(const TMsg& msg) {
  switch (msg.id) {
    case MsgCreate:
      if (menuId_ != 0) SetWindowMenu(Handle(), menuId_);
      if (OnCreate() < 0) createFailed_ = true;
      return 0;
    case MsgSysCommand:
      return OnSysCommand(static_cast<std::uint32_t>(msg.wparam));
    case MsgSysKeyDown:
      if (OnSysKeyDown(static_cast<std::uint32_t>(msg.wparam))) return 0;
      return DefaultHandling(msg);
    default:
      return TWindow::OnMessage(msg);
  }
}
