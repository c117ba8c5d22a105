// Dialogs. A dialog is built from its template (a table of controls by id) and its logic
// reaches the controls by id only. The controls' state lives in the dialog; a dialog host
// shows it: the Qt host with real widgets, the test host (tests/support/platform) in memory
// with scripted answers. Input from the user goes through the User* operations, which
// refuse disabled or hidden controls. Message boxes, the file dialog and the colour dialog
// go through the same host.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

class TDC;

// Dialog results and the ids of the standard buttons.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

enum TControlKind : int {
  CtlStatic = 0,
  CtlEdit,
  CtlButton,
  CtlDefaultButton,
  CtlCheckBox,
  CtlRadio,
  CtlGroupBox,
  CtlComboBox,   // a drop-down list
  CtlListBox,
  CtlCustom,     // a window of a registered class ("TDIALOG", "TCOLOR"), driven by a control object
};

// Control styles.
enum : std::uint32_t {
  CtlStyleDisabled = 0x1,
  CtlStyleHidden = 0x2,
  CtlStyleTabStop = 0x4,
  CtlStyleReadOnly = 0x8,
  CtlStyleMultiLine = 0x10,
  CtlStyleGroup = 0x20,     // starts a group of radio buttons
  CtlStyleCentre = 0x40,
  CtlStyleRight = 0x80,
  CtlStyleLeftText = 0x100, // a check box with its text on the left of the box
};

struct TControlTemplate {
  int id;
  TControlKind kind;
  const char* text;
  TRectI rect;             // pixels in the dialog's client area
  std::uint32_t style = 0;
  const char* className = nullptr;  // CtlCustom
};

// The height a drop-down list shows closed; the rest of its template rectangle is where the
// list drops.
inline constexpr int kClosedComboHeight = 24;
// The part of the dialog a control covers while it shows: its rectangle, for a drop-down
// list the closed box at the top of it.
TRectI ShownControlRect(const TControlTemplate& control);

struct TDialogTemplate {
  int id;
  const char* caption;
  TSizeI size;             // client size in pixels
  std::span<const TControlTemplate> controls;
  const char* fontFace = "宋体";
  int fontHeight = 12;
  // The dialog's second font, bold, for the controls that ask for it (SetItemBold): of the
  // same face, this height in pixels (0: fontHeight).
  int boldFontHeight = 0;
};

// Notification codes given to TDialog::OnCommand.
enum : int {
  CodeClicked = 0,
  CodeChanged = 1,     // edit text or list selection changed
  CodeFocus = 2,
  CodeKillFocus = 3,   // the control lost the focus
};

struct TControlState {
  TControlKind kind = CtlStatic;
  std::string text;
  int check = 0;
  bool enabled = true;
  bool visible = true;
  bool bold = false;       // in the dialog's bold font
  std::vector<std::string> items;
  int selection = -1;
  TWinHandle window = 0;   // custom controls
  // An edit's selection in characters of its text (start <= end); equal at the caret.
  int selStart = 0;
  int selEnd = 0;
};

class TDialogHost;

class TDialog {
 public:
  // From the template of the id in the program's resources.
  explicit TDialog(int templateId);
  explicit TDialog(const TDialogTemplate& tpl);
  virtual ~TDialog();
  TDialog(const TDialog&) = delete;
  TDialog& operator=(const TDialog&) = delete;

  // Runs the dialog modally through the current host. Returns the EndDialog result,
  // or -1 when there is no template.
  int DoModal(TWinHandle owner = 0);

  // Logic hooks.
  virtual int OnInitDialog() { return 1; }
  virtual void OnOK() { EndDialog(kIdOk); }
  virtual void OnCancel() { EndDialog(kIdCancel); }
  // A button other than OK and Cancel, a toggled check box or radio, changed edit text or
  // selection. Returns 1 when handled.
  virtual int OnCommand(int /*id*/, int /*code*/) { return 0; }
  // A click on the dialog itself (client point) and messages of custom controls.
  virtual void OnDialogClick(TPointI /*client*/, int /*button*/) {}
  // A key pressed in the dialog, whichever of its controls has the focus, before the
  // control sees it. 1 when the key is used up; with 0 it is processed as usual.
  virtual int OnKeyDown(std::uint32_t /*key*/) { return 0; }
  virtual void OnControlMessage(int /*id*/, std::uint32_t /*msg*/, std::int64_t /*param*/) {}

  void EndDialog(int result);
  bool IsRunning() const { return running_; }
  int Result() const { return result_; }

  // Controls by id; an unknown id does nothing and reads empty or 0.
  void SetItemText(int id, std::string_view utf8);
  std::string ItemText(int id) const;
  void SetItemInt(int id, int value);
  int ItemInt(int id) const;
  // The text read as a decimal number in the C locale; text that is not a number reads
  // as far as it fits (0 for none).
  double ItemNumber(int id) const;
  // Whether the whole text (blanks around it aside) is one finite decimal number, or empty.
  bool ItemIsNumber(int id) const;
  void SetItemNumber(int id, double value, int decimals);
  void SetCheck(int id, int check);
  int Check(int id) const;
  void EnableItem(int id, bool enable);
  // The control's text in the dialog's bold font, or back in its ordinary one.
  void SetItemBold(int id, bool bold);
  int IsItemBold(int id) const;
  int IsItemEnabled(int id) const;
  void ShowItem(int id, bool show);
  int IsItemVisible(int id) const;
  void FocusItem(int id);
  int FocusedItem() const { return focus_; }
  // Focuses the edit and selects its whole text.
  void SelectAllText(int id);
  // An edit's selection in characters (code points) of its text, clamped to the text;
  // setting its text puts the caret at the end.
  void SetEditSelection(int id, int start, int end);
  std::pair<int, int> EditSelection(int id) const;
  // Replaces the selection (at the caret when nothing is selected) by the text and puts
  // the caret after it.
  void ReplaceEditSelection(int id, std::string_view utf8);
  void ClearItems(int id);
  int AddItem(int id, std::string_view utf8);
  int ItemCount(int id) const;
  void SetSelection(int id, int index);
  int Selection(int id) const;
  std::string ItemString(int id, int index) const;
  // The window of a custom control while the dialog runs (0 otherwise).
  TWinHandle ItemWindow(int id) const;
  bool HasItem(int id) const;
  const TControlState* State(int id) const;

  void SetCaption(std::string_view utf8);
  const std::string& Caption() const { return caption_; }
  // Placement: the top left corner of the dialog's window on the screen.
  void MoveTo(TPointI screenTopLeft);
  TRectI ScreenRect() const;
  TRectI ItemScreenRect(int id) const;
  TWinHandle Owner() const { return owner_; }
  const TDialogTemplate& Template() const { return *tpl_; }

  // Input from the user (hosts call these). Each returns 0 when refused: unknown,
  // disabled or hidden control, or the dialog not running.
  int UserSetText(int id, std::string_view utf8);
  int UserClick(int id);          // buttons, check boxes, radios
  int UserSelect(int id, int index);
  int UserClickDialog(TPointI client, int button);
  // A key (TKey) pressed in the dialog: OnKeyDown's answer, 0 when not running.
  int UserKey(std::uint32_t key);
  int UserFocus(int id);
  // The control lost the focus, to another control or another window.
  int UserLeave(int id);
  // The user moved the caret or the selection of an edit.
  int UserSetEditSelection(int id, int start, int end);

  // Host side.
  void AttachHost(TDialogHost* host) { host_ = host; }
  void BeginRun(TWinHandle owner);
  void FinishRun();
  const std::map<int, TControlState>& Controls() const { return controls_; }
  TPointI PlacedAt() const { return placedAt_; }
  bool IsPlaced() const { return placed_; }
  void SetItemWindow(int id, TWinHandle win);

 private:
  void Notify(int id);
  void BuildControls();
  const TDialogTemplate* tpl_ = nullptr;
  std::map<int, TControlState> controls_;
  std::string caption_;
  TDialogHost* host_ = nullptr;
  TWinHandle owner_ = 0;
  TPointI placedAt_;
  bool placed_ = false;
  bool running_ = false;
  int result_ = 0;
  int focus_ = 0;
};

enum TBoxButtons : int { BoxOk = 0, BoxOkCancel = 1, BoxYesNoCancel = 3, BoxYesNo = 4 };
enum TBoxIcon : int { BoxIconNone = 0, BoxIconQuestion = 1, BoxIconWarning = 2, BoxIconInformation = 3 };

struct TFileDialogCheck {
  int id;
  std::string text;
  bool checked = false;
};

// The running file dialog as its hooks see it.
class TFileDialogView {
 public:
  virtual ~TFileDialogView() = default;
  // The dialog window's rectangle on the screen; setting it moves and sizes the window.
  virtual TRectI WindowRect() const = 0;
  virtual void SetWindowRect(const TRectI& rect) = 0;
  // Shows or hides the preview pane (it keeps what it last drew).
  virtual void ShowPreview(bool show) = 0;
  virtual bool PreviewShown() const = 0;
};

struct TFileDialogRequest {
  bool save = false;
  std::string title;
  // Filter rows as pairs: description, patterns separated by ';' ("*.XIE").
  std::vector<std::pair<std::string, std::string>> filters;
  std::string defaultExt;
  std::string folder;        // native path; empty the current folder
  std::string fileName;      // initial name; the chosen full native path on return
  bool mustExist = true;
  std::vector<TFileDialogCheck> checks;  // extra check boxes, read back on return
  // The preview pane: called with a path whenever the selection changes, to draw into a
  // context of previewSize; null for no pane.
  std::function<void(const std::string& path, TDC& dc)> preview;
  TSizeI previewSize{200, 200};
  bool previewShown = true;  // the pane's visibility when the dialog opens
  // Called once when the dialog has opened, before the user does anything.
  std::function<void(TFileDialogView& view)> opened;
  // Called when the user toggles one of the extra check boxes, with its id and new state.
  std::function<void(TFileDialogView& view, int id, bool checked)> checkToggled;
};

struct TColourRequest {
  TColour colour = 0;
  std::array<TColour, 16> custom{};
  bool fullOpen = true;
  bool placed = false;
  TPointI position;          // top left on the screen when placed
};

class TDialogHost {
 public:
  virtual ~TDialogHost() = default;
  // Runs a dialog modally: BeginRun, OnInitDialog, show and take input until EndDialog,
  // FinishRun. Returns the result.
  virtual int Run(TDialog& dlg, TWinHandle owner) = 0;
  // The logic changed a control (or the caption or the position, id 0).
  virtual void ControlChanged(TDialog& dlg, int id) = 0;
  // EndDialog was called.
  virtual void EndRun(TDialog& dlg) = 0;
  // Returns kIdOk, kIdCancel, kIdYes or kIdNo.
  virtual int MessageBox(std::string_view text, std::string_view caption, TBoxButtons buttons,
                         TBoxIcon icon, TWinHandle owner) = 0;
  // 1 on OK (request.fileName holds the path), 0 on Cancel.
  virtual int FileDialog(TFileDialogRequest& request, TWinHandle owner) = 0;
  // 1 on OK (request.colour and request.custom hold the choice), 0 on Cancel.
  virtual int ColourDialog(TColourRequest& request, TWinHandle owner) = 0;
};

// The current host (the Qt host unless a test installed one); SetDialogHost returns the
// previous host, null puts back the Qt host.
TDialogHost& DialogHost();
TDialogHost* SetDialogHost(TDialogHost* host);
std::unique_ptr<TDialogHost> MakeQtDialogHost();

// Shortcuts through the current host, owned by the main window.
int ShowMessageBox(std::string_view text, std::string_view caption, TBoxButtons buttons,
                   TBoxIcon icon);
int RunFileDialog(TFileDialogRequest& request);
int RunColourDialog(TColourRequest& request);

// The owner of message boxes and dialogs when none is given.
void SetMainWindow(TWinHandle win);
TWinHandle MainWindow();
