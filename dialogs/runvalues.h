// Runs a dialog on the values its opener filled: the dialog is built on a copy of them, run
// modally next to owner, and the values are left as the dialog left them, whichever button
// closed it. The dialog derives from its values and has a constructor that takes them.
#pragma once

#include "platform/dialogs.h"
#include "platform/types.h"

template <class Dialog, class Values>
int RunOnValues(Values& values, TWinHandle owner) {
  Dialog dlg(static_cast<const Values&>(values));
  const int result = dlg.DoModal(owner);
  values = static_cast<const Values&>(dlg);
  return result;
}
