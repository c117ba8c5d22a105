/*
 * Turns a kind number into a caption, buttons and an icon, shows the box and reduces the answer to
 * 1 or 0; texts given by id are looked up first and take the same path.
 */
#include "platform/message_box.h"

#include <string>

#include "platform/dialogs.h"
#include "platform/resources.h"

int MessageBoxKind(int kind, std::string_view utf8Text) {
  std::string caption;
  TBoxButtons buttons = BoxOk;
  TBoxIcon icon = BoxIconNone;
  switch (kind) {
    case 0:
      caption = "提示";
      break;
    case kBoxAsk:
      caption = LoadString(kBoxAsk);
      buttons = BoxYesNo;
      icon = BoxIconQuestion;
      break;
    case kBoxWarn:
      caption = LoadString(kBoxWarn);
      icon = BoxIconWarning;
      break;
    case kBoxInform:
      caption = LoadString(kBoxInform);
      icon = BoxIconInformation;
      break;
    default:
      caption = LoadString(kind);
      break;
  }
  int answer = ShowMessageBox(utf8Text, caption, buttons, icon);
  // No on a question gives 0, as does any answer but kIdOk elsewhere.
  return answer == (buttons == BoxYesNo ? kIdYes : kIdOk) ? 1 : 0;
}

int MessageBoxId(int textId, int kind) { return MessageBoxKind(kind, LoadString(textId)); }
