// The tool states the program knows: each state's command id and the text of that command
// in the program's menus (the tool's name), and the menu that holds the command.
#pragma once

#include <span>
#include <string_view>

struct TToolName {
  int state;
  int command;          // 0: the state has no command and no name
  int menu;             // menu resource holding the command (131 main, 152, 153)
  std::string_view text;
};

// Every known tool state, in increasing order of state.
std::span<const TToolName> ToolNames();
// The row of a state, or null for a state the program does not know.
const TToolName* FindToolName(int state);
// The command id of a state; 0 when it has none.
int ToolCommand(int state);
// The text of a tool command in the program's menus; empty for any other command.
std::string_view ToolCommandMenuText(int commandId);
