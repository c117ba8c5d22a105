// The test dialog host: dialogs run in memory. A test queues what the user does in each
// dialog that will open (a step run after OnInitDialog) and the answers of message boxes,
// file and colour dialogs. A dialog without a step, or left open by its step, fails the
// test and ends with Cancel; so does a message box without an answer.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/draw.h"
#include "platform/windows.h"

// Runs dlg in memory for host: its custom controls get bare windows on surface (made on
// first use), OnInitDialog runs, then user(dlg) while the dialog runs; one still open after
// that ends with Cancel. Returns the dialog's result.
int RunDialogInMemory(TDialog& dlg, TDialogHost& host, TWinHandle owner, TWindow& surface,
                      const std::function<void(TDialog&)>& user);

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
  // As AnswerColour, the user having also changed the custom colours to these.
  void AnswerColour(TColour colour, const std::array<TColour, 16>& custom);
  void CancelColour();

  // The user's side of an open file dialog: a scripted step selects paths (the preview
  // hook draws into Preview()) and toggles the extra check boxes (the toggle hook runs)
  // before the queued answer closes the dialog. The window starts at kFileDialogRect.
  class TFileSession : public TFileDialogView {
   public:
    static constexpr TRectI kFileDialogRect{200, 150, 760, 510};
    explicit TFileSession(TFileDialogRequest& request) : request_(request) {}
    void Select(const std::string& path);
    // Flips a check box and calls the toggle hook; 0 when the dialog has no such box.
    int Toggle(int id);
    int Checked(int id) const;
    const TBitmap& Preview() const { return preview_; }
    TFileDialogRequest& Request() { return request_; }
    TRectI WindowRect() const override { return rect_; }
    void SetWindowRect(const TRectI& rect) override { rect_ = rect; }
    void ShowPreview(bool show) override { shown_ = show; }
    bool PreviewShown() const override { return shown_; }

   private:
    TFileDialogRequest& request_;
    TBitmap preview_;
    TRectI rect_ = kFileDialogRect;
    bool shown_ = false;
  };
  using TFileStep = std::function<void(TFileSession&)>;
  // What the user does in the next file dialog before its answer (optional).
  void OnNextFileDialog(TFileStep step) { fileSteps_.push_back(std::move(step)); }

  struct TShownBox {
    std::string text;
    std::string caption;
    TBoxButtons buttons;
    TBoxIcon icon;
  };
  std::vector<TShownBox> boxes;            // every message box shown
  std::vector<int> dialogs;                // template ids of the dialogs run
  std::vector<TFileDialogRequest> files;   // the file dialogs asked for (before answering)
  std::vector<TColourRequest> colours;     // the colour dialogs asked for (before answering)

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
  std::deque<TFileStep> fileSteps_;
  struct TColourAnswer {
    bool ok;
    TColour colour;
    std::optional<std::array<TColour, 16>> custom;
  };
  std::deque<TColourAnswer> colourAnswers_;
  TDialogHost* previous_ = nullptr;
  TWindow surface_;   // parent of the custom controls of running dialogs
};
