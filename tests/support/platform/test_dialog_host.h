// The test dialog host: dialogs run in memory. A test queues what the user does in each
// dialog that will open (a step run after OnInitDialog) and the answers of message boxes,
// file and colour dialogs. A dialog without a step, or left open by its step, fails the
// test and ends with Cancel; so does a message box without an answer.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/windows.h"

class TTestDialogHost : public TDialogHost {
 public:
  TTestDialogHost();   // installs itself
  ~TTestDialogHost() override;

  using TStep = std::function<void(TDialog&)>;
  void OnNextDialog(TStep step) { steps_.push_back(std::move(step)); }
  void AnswerMessageBox(int answer) { boxAnswers_.push_back(answer); }
  void AnswerFileDialog(std::string path, std::vector<bool> checks = {});
  void CancelFileDialog();
  void AnswerColour(TColour colour);
  void CancelColour();

  struct TShownBox {
    std::string text;
    std::string caption;
    TBoxButtons buttons;
    TBoxIcon icon;
  };
  std::vector<TShownBox> boxes;            // every message box shown
  std::vector<int> dialogs;                // template ids of the dialogs run
  std::vector<TFileDialogRequest> files;   // the file dialogs asked for (before answering)

  int Run(TDialog& dlg, TWinHandle owner) override;
  void ControlChanged(TDialog&, int) override {}
  void EndRun(TDialog&) override {}
  int MessageBox(std::string_view text, std::string_view caption, TBoxButtons buttons, TBoxIcon icon,
                 TWinHandle owner) override;
  int FileDialog(TFileDialogRequest& request, TWinHandle owner) override;
  int ColourDialog(TColourRequest& request, TWinHandle owner) override;

 private:
  struct TFileAnswer {
    bool ok;
    std::string path;
    std::vector<bool> checks;
  };
  std::deque<TStep> steps_;
  std::deque<int> boxAnswers_;
  std::deque<TFileAnswer> fileAnswers_;
  std::deque<std::pair<bool, TColour>> colourAnswers_;
  TDialogHost* previous_ = nullptr;
  TWindow surface_;   // parent of the custom controls of running dialogs
};
