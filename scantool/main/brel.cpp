// The scanning tool: the platform first, numbers in the C locale, then the panel.
#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "platform/system.h"
#include "scantool/brel.h"

int main() {
  const char* d = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  const char* q = std::getenv("QT_QPA_PLATFORM");
  if ((d == nullptr || *d == '\0') && (w == nullptr || *w == '\0') && (q == nullptr || *q == '\0')) {
    std::fputs("brel: no display to show the program on (neither DISPLAY nor WAYLAND_DISPLAY is set).\n", stderr);
    return 1;
  }
  StartPlatform();
  std::setlocale(LC_NUMERIC, "C");
  CBrelApp app;
  return app.InitInstance();
}
