// What the commands that show a text file ask of the help text dialog (shell/help.h): its
// title and the file. The dialog derives from these values; RunHelp, defined with it, runs
// it next to owner.
#pragma once

#include <string>

#include "platform/types.h"

struct THelpValues {
  // Title (UTF-8) or null for the template's caption "操作指导"; the file path (native) or
  // null.
  THelpValues(const char* title, const char* path)
      : title(title != nullptr ? title : ""), path(path != nullptr ? path : "") {}

  std::string title;
  std::string path;
};
int RunHelp(THelpValues& values, TWinHandle owner = 0);
