// What the text entry "请输入字串" (dialogs/textdlgs.h) takes from its opener and hands back,
// and the function that runs it. The dialog derives from its values; RunTxtInp builds it on
// them, runs it next to owner and leaves the values as the dialog left them.
//
// Texts are the legacy code page's bytes (GBK); lengths are 0.01 mm.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dialogs.h"
#include "platform/types.h"

class TFont;

// The text library's file: ProgramFolder() + "Qolm.str".
std::string TextLibraryPath();

struct TTxtInpValues {
  // Width, height and direction from the stroke font's current values, and back into it
  // after OK, so the next text starts with the last size and direction.
  void TakeFontSettings(const TFont& font);
  void GiveFontSettings(TFont& font) const;

  std::string libraryPath = TextLibraryPath();
  std::string text;        // the entry field's contents, shown when it opens
  std::string result;      // the text confirmed with OK
  float width = 0;         // one character
  float height = 0;
  int32_t vertical = 0;    // 0 horizontal lettering, 1 vertical
};
int RunTxtInp(TTxtInpValues& values, TWinHandle owner = 0);
