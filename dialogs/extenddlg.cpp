/*
 * Runs the extend tool's modal choice, turning a click on the add-point button into its own result
 * code.
 */
#include "dialogs/extenddlg.h"

#include "resources/extenddialog.h"

CExtPl::CExtPl() : TDialog(kExtPlTemplateId) {}

int RunExtPl(TWinHandle owner) {
  CExtPl dlg;
  return dlg.DoModal(owner);
}

int CExtPl::OnCommand(int id, int code) {
  if (id != kExtPlAddPoint || code != CodeClicked) return 0;
  OnAddPoint();
  return 1;
}

void CExtPl::OnAddPoint() { EndDialog(kAddResult); }
