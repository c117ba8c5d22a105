/*
 * Puts the size-limit message in status pane 3, after a high beep when the change was refused.
 */
#include "document/sizelimit.h"

#include <string>

#include "document/shellhooks.h"
#include "platform/feedback.h"

void TellSizeLimit(bool moved) {
  if (!moved) BeepHigh();
  const std::string most = std::to_string(kMostSizes);
  Shell().SetPaneText(3, moved ? "尺码最多 " + most + " 个：范围的另一端随之移动" : "尺码最多 " + most + " 个：这一改动不予执行");
}
