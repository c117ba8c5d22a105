// The main program: the platform (the Qt application) first, numbers in the C locale, then
// the application object's start and its message loop.
#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "platform/system.h"
#include "shell/qolmapp.h"

namespace {

bool Set(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0';
}

}  // namespace

int main() {
  // Without a display Qt would abort; say why instead.
  if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY") && !Set("QT_QPA_PLATFORM")) {
    std::fputs("qolm: no display to show the program on (neither DISPLAY nor WAYLAND_DISPLAY is set).\n", stderr);
    return 1;
  }
  StartPlatform();
  std::setlocale(LC_NUMERIC, "C");
  CQolmApp app;
  if (!app.InitInstance()) return 0;
  return app.Run();
}
