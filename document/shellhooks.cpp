/*
 * Keeps one process-wide pointer to the installed shell and substitutes a do-nothing shell while
 * it is null, so callers of Shell() need no null test.
 */
#include "document/shellhooks.h"

#include "resources/toolnames.h"

std::string TShellHooks::MenuText(int commandId) {
  return std::string(ToolCommandMenuText(commandId));
}

namespace {

TShellHooks& NullShell() {
  static TShellHooks shell;
  return shell;
}

TShellHooks* installed = nullptr;

}  // namespace

TShellHooks& Shell() { return installed ? *installed : NullShell(); }

TShellHooks* InstallShell(TShellHooks* shell) {
  TShellHooks* previous = installed;
  installed = shell;
  return previous;
}
