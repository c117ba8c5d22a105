/*
 * Answers the program's dialogs, message boxes, and file and colour choosers from queues that a
 * test fills beforehand. Each kind of request has its own queue, used first in, first out, and is
 * recorded in a public list before it is answered. A request that finds no answer adds a test
 * failure and gets a declining result, so the code under test carries on instead of blocking.
 * Dialogs run against bare windows on a shared surface, which is created once and reused.
 */
#include "tests/support/platform/test_dialog_host.h"

#include <gtest/gtest.h>

TTestDialogHost::TTestDialogHost() { previous_ = SetDialogHost(this); }
TTestDialogHost::~TTestDialogHost() { SetDialogHost(previous_); }

void TTestDialogHost::AnswerFileDialog(std::string path, std::vector<bool> checks) {
  fileAnswers_.push_back(TFileAnswer{true, std::move(path), std::move(checks)});
}
void TTestDialogHost::CancelFileDialog() { fileAnswers_.push_back(TFileAnswer{false, {}, {}}); }
void TTestDialogHost::AnswerColour(TColour colour) { colourAnswers_.push_back({true, colour, std::nullopt}); }
void TTestDialogHost::AnswerColour(TColour colour, const std::array<TColour, 16>& custom) {
  colourAnswers_.push_back({true, colour, custom});
}
void TTestDialogHost::CancelColour() { colourAnswers_.push_back({false, 0, std::nullopt}); }

int RunDialogInMemory(TDialog& dlg, TDialogHost& host, TWinHandle owner, TWindow& surface,
                      const std::function<void(TDialog&)>& user) {
  if (surface.Handle() == 0) {
    TWindowClass cls;
    cls.name = "test-dialog-surface";
    RegisterWindowClass(cls);
    surface.Create(cls.name, "", 0, TRectI{0, 0, 400, 300}, 0, 0);
  }
  dlg.AttachHost(&host);
  dlg.BeginRun(owner);
  // Custom controls get their windows before OnInitDialog, so the dialog's set-up can already use
  // them.
  std::vector<TWinHandle> made;
  for (const TControlTemplate& c : dlg.Template().controls) {
    if (c.kind != CtlCustom) continue;
    TWinHandle h = CreateBareWindow(c.className != nullptr ? c.className : "", c.rect, surface.Handle(), c.id);
    dlg.SetItemWindow(c.id, h);
    made.push_back(h);
  }
  dlg.OnInitDialog();
  // OnInitDialog may end the dialog itself; user is then skipped, and under Run the queued step
  // stays for the next dialog.
  if (dlg.IsRunning()) user(dlg);
  if (dlg.IsRunning()) dlg.EndDialog(kIdCancel);
  for (TWinHandle h : made) DestroyBareWindow(h);
  dlg.FinishRun();
  return dlg.Result();
}

int TTestDialogHost::Run(TDialog& dlg, TWinHandle owner) {
  dialogs.push_back(dlg.Template().id);
  return RunDialogInMemory(dlg, *this, owner, surface_, [&](TDialog& d) {
    if (steps_.empty()) {
      ADD_FAILURE() << "dialog " << d.Template().id << " opened without a scripted step";
      return;
    }
    TStep step = std::move(steps_.front());
    // Removed before it runs, because the step may open another dialog, which takes the next one.
    steps_.pop_front();
    step(d);
    if (d.IsRunning()) ADD_FAILURE() << "dialog " << d.Template().id << " was left open by its step";
  });
}

int TTestDialogHost::MessageBox(std::string_view text, std::string_view caption, TBoxButtons buttons,
                                TBoxIcon icon, TWinHandle) {
  boxes.push_back(TShownBox{std::string(text), std::string(caption), buttons, icon});
  if (boxAnswers_.empty()) {
    ADD_FAILURE() << "message box \"" << text << "\" shown without a scripted answer";
    // A yes/no box has no Cancel button, so it is declined with No.
    return buttons == BoxYesNo ? kIdNo : kIdCancel;
  }
  int a = boxAnswers_.front();
  boxAnswers_.pop_front();
  return a;
}

void TTestDialogHost::TFileSession::Select(const std::string& path) {
  if (!request_.preview) return;
  // A new white bitmap for each selection keeps the previous preview from showing through.
  preview_ = TBitmap(request_.previewSize.cx, request_.previewSize.cy, 0xFFFFFF);
  TDC dc(preview_);
  request_.preview(path, dc);
}

int TTestDialogHost::TFileSession::Toggle(int id) {
  for (TFileDialogCheck& c : request_.checks) {
    if (c.id != id) continue;
    c.checked = !c.checked;
    // The hook runs after the flip and receives the new state.
    if (request_.checkToggled) request_.checkToggled(*this, id, c.checked);
    return 1;
  }
  return 0;
}

int TTestDialogHost::TFileSession::Checked(int id) const {
  for (const TFileDialogCheck& c : request_.checks) {
    if (c.id == id) return c.checked ? 1 : 0;
  }
  return 0;
}

int TTestDialogHost::FileDialog(TFileDialogRequest& request, TWinHandle) {
  // Copied before the opened hook and the step run, so the record shows what was asked for, not
  // their changes.
  files.push_back(request);
  {
    TFileSession session(request);
    session.ShowPreview(request.previewShown);
    if (request.opened) request.opened(session);
    // A missing step is no failure here; only the answer is required.
    if (!fileSteps_.empty()) {
      TFileStep step = std::move(fileSteps_.front());
      fileSteps_.pop_front();
      if (step) step(session);
    }
  }
  if (fileAnswers_.empty()) {
    ADD_FAILURE() << "file dialog \"" << request.title << "\" shown without a scripted answer";
    return 0;
  }
  TFileAnswer a = fileAnswers_.front();
  fileAnswers_.pop_front();
  // Cancelling leaves the file name alone, but boxes toggled by the step stay toggled in the
  // request.
  if (!a.ok) return 0;
  request.fileName = a.path;
  // Matched by position, without calling the toggle hook. Two values for three boxes leave the
  // third as the step left it; surplus values are ignored.
  for (std::size_t i = 0; i < a.checks.size() && i < request.checks.size(); ++i) request.checks[i].checked = a.checks[i];
  return 1;
}

int TTestDialogHost::ColourDialog(TColourRequest& request, TWinHandle) {
  colours.push_back(request);
  if (colourAnswers_.empty()) {
    ADD_FAILURE() << "colour dialog shown without a scripted answer";
    return 0;
  }
  const TColourAnswer answer = colourAnswers_.front();
  colourAnswers_.pop_front();
  if (!answer.ok) return 0;
  request.colour = answer.colour;
  // Without custom colours in the answer, the request keeps its own.
  if (answer.custom) request.custom = *answer.custom;
  return 1;
}
