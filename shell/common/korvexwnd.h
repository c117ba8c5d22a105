// The maker's frame window: a top-level window that keeps its fixed, maximised layout. It
// drops the system commands that would restore it or open the window menu from the
// keyboard, and a press of the Alt key itself, so that the menu bar is entered only
// through the menu's own keys while Alt accelerators still work.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/windows.h"

// System commands (wparam of MsgSysCommand). The platform keeps the low four bits for
// itself (a restore by a title-bar double click arrives as kSysRestore | 2), so a command
// is compared only after masking them.
inline constexpr std::uint32_t kSysCommandMask = 0xFFF0u;
inline constexpr std::uint32_t kSysSize = 61440;
inline constexpr std::uint32_t kSysMove = 61456;
inline constexpr std::uint32_t kSysMinimise = 61472;
inline constexpr std::uint32_t kSysMaximise = 61488;
inline constexpr std::uint32_t kSysKeyMenu = 61696;
inline constexpr std::uint32_t kSysRestore = 61728;

class CKorvexWnd : public TWindow {
 public:
  CKorvexWnd();
  ~CKorvexWnd() override;

  // Creates the top-level window with its menu bar in place before the creation handler
  // (OnCreate) runs, so that the client rectangle it lays out from is final. 1 on success;
  // 0 when the class is unknown or OnCreate failed (the window is gone then).
  int CreateFrame(std::string_view className, std::string_view title, std::uint32_t style,
                  const TRectI& rect, int menuId);

  // The creation handler; -1 fails the creation. The base only accepts.
  virtual int OnCreate();
  // 1 when the system command was dropped; otherwise the platform's handling runs.
  int OnSysCommand(std::uint32_t command);
  // 1 when the key was dropped (the Alt key itself).
  int OnSysKeyDown(std::uint32_t key);

  std::int64_t OnMessage(const TMsg& msg) override;

 private:
  int menuId_ = 0;
  bool createFailed_ = false;
};
