// Services of the system: the profile store, the program folder, native paths, the legacy
// Chinese code page, the single-copy lock and the local date.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// 1 while the application is active. The platform calls NotifyApplicationActive when Qt
// reports a change: on deactivation every top-level window is sent MsgActivate with
// wparam 0 and MsgActivateApp with wparam 0 (the frame then posts MsgDeactivated).
void NotifyApplicationActive(bool active);
int IsApplicationActive();

// Starts the platform (the Qt application object) when it is not running yet; every
// operation that needs it calls this itself. Sets LC_NUMERIC back to "C".
void StartPlatform();

// Profile values under "Korvex" (QSettings, organisation "Korvex"), by section and key.
// A test may point the store at its own file with SetProfileFile.
int ProfileInt(std::string_view section, std::string_view key, int fallback);
int WriteProfileInt(std::string_view section, std::string_view key, int value);
std::string ProfileString(std::string_view section, std::string_view key, std::string_view fallback);
int WriteProfileString(std::string_view section, std::string_view key, std::string_view value);
// Stores the profile in an INI file of that path instead of the user's store (empty puts
// the user's store back).
void SetProfileFile(std::string_view path);

// The folder of the running executable as a native path with a trailing slash, so that
// folder + "Qolm.dat" names a file of it. Tests may set another folder.
const std::string& ProgramFolder();
void SetProgramFolder(std::string_view nativeFolder);

// Native paths from Windows-form ones: NativePath and FileExists of geometry/paths.h.

// GBK (a superset of GB2312) to and from UTF-8 through iconv. Bytes that do not convert
// become '?' (never dropped silently into nothing); ok reports whether all converted.
std::string GbkToUtf8(std::string_view gbk, bool* ok = nullptr);
std::string Utf8ToGbk(std::string_view utf8, bool* ok = nullptr);

// The single-copy check: a lock file of the name in a folder of the user's own
// ($XDG_RUNTIME_DIR, else /run/user/<uid>, else the user's cache folder; only without any
// of them /tmp with the user's number in the name), held while the object lives, so one
// user's copy never blocks another user's. Acquired() is false when another process of the
// user (or another holder in this one) has it.
class TSingleCopyLock {
 public:
  explicit TSingleCopyLock(std::string_view name);
  ~TSingleCopyLock();
  TSingleCopyLock(const TSingleCopyLock&) = delete;
  TSingleCopyLock& operator=(const TSingleCopyLock&) = delete;
  bool Acquired() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }
 private:
  int fd_ = -1;
  std::string path_;
};

// Hands an http or https address to the desktop's browser; any other scheme is refused.
// 1 when the desktop took it.
int OpenWebAddress(std::string_view url);

// The system clock's local date and time of day.
struct TLocalTime {
  int year = 0;
  int month = 0;   // 1..12
  int day = 0;     // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int weekday = 0; // 0 Sunday
};
TLocalTime LocalTime();
