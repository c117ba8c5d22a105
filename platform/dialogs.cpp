// Dialog logic (control state by id, user input) and the Qt dialog host.
#include "platform/dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/draw.h"
#include "platform/messages.h"
#include "platform/qt_bridge.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "platform/windows.h"

// ---- dialog logic ----

TDialog::TDialog(int templateId) : tpl_(FindDialogTemplate(templateId)) { BuildControls(); }
// Keeps a pointer to the caller's template rather than a copy, so the template has to outlive the
// dialog.
TDialog::TDialog(const TDialogTemplate& tpl) : tpl_(&tpl) { BuildControls(); }
TDialog::~TDialog() = default;

// Copies the starting state of the template's controls into controls_, keyed by id. If two
// controls share an id, the later one overwrites the earlier. Without a template the map stays
// empty, so lookups by id find nothing and the setters return early.
void TDialog::BuildControls() {
  if (tpl_ == nullptr) return;
  caption_ = tpl_->caption != nullptr ? tpl_->caption : "";
  for (const TControlTemplate& c : tpl_->controls) {
    TControlState s;
    s.kind = c.kind;
    s.text = c.text != nullptr ? c.text : "";
    s.enabled = (c.style & CtlStyleDisabled) == 0;
    s.visible = (c.style & CtlStyleHidden) == 0;
    controls_[c.id] = s;
  }
}

// Blocks until the dialog has ended and returns its result, or -1 if there is no template. An
// owner of 0 is replaced by the main window, which may itself be 0 if that window is gone.
int TDialog::DoModal(TWinHandle owner) {
  if (tpl_ == nullptr) return -1;
  return DialogHost().Run(*this, owner != 0 ? owner : MainWindow());
}

// Has to come before any user input, because the User... methods refuse while running_ is false.
// Clearing result_ here keeps the value of an earlier run from leaking into this one.
void TDialog::BeginRun(TWinHandle owner) {
  owner_ = owner;
  running_ = true;
  result_ = 0;
}
// Forgets the window handles and the host but leaves texts, checks and selections in place, so a
// caller can still read them after DoModal returns. With host_ null, later setters change the
// stored state alone.
void TDialog::FinishRun() {
  running_ = false;
  for (auto& [id, s] : controls_) s.window = 0;
  host_ = nullptr;
}

// Stores the result even when no run is active. During a run the first call clears running_, which
// ends the host's loop, and then wakes the host; a second call just replaces the result.
void TDialog::EndDialog(int result) {
  result_ = result;
  if (!running_) return;
  running_ = false;
  if (host_ != nullptr) host_->EndRun(*this);
}

// The host gets the id alone and reads the new state back from the dialog, so callers store their
// change before they notify. Id 0 stands for the dialog itself: its caption and position.
void TDialog::Notify(int id) {
  if (host_ != nullptr) host_->ControlChanged(*this, id);
}

namespace {

// Characters (code points) of UTF-8 text, and the byte offset of a character index.
int CharCount(std::string_view utf8) {
  int n = 0;
  // Continuation bytes have the form 10xxxxxx, so counting the other bytes counts the characters:
  // "宋体" is six bytes long and gives 2.
  for (char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}
// Walks to the lead byte of the wanted character. For "a宋b" and chars = 2 it passes one byte for
// "a" and three for "宋" and returns 4. An index at or past the end gives the size of the text,
// which substr accepts.
std::size_t ByteOffset(std::string_view utf8, int chars) {
  std::size_t i = 0;
  for (int n = 0; i < utf8.size(); ++i) {
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
      if (n == chars) return i;
      ++n;
    }
  }
  return utf8.size();
}
void CaretToEnd(TControlState& s) { s.selStart = s.selEnd = CharCount(s.text); }
// Either order; clamped to the text.
void SetSelectionRange(TControlState& s, int start, int end) {
  // For a text of 5 characters, start 9 and end 2 become 5 and 2 and are stored as 2 to 5. A
  // negative end becomes 0; it does not mean "to the end".
  const int n = CharCount(s.text);
  start = std::clamp(start, 0, n);
  end = std::clamp(end, 0, n);
  s.selStart = std::min(start, end);
  s.selEnd = std::max(start, end);
}

}  // namespace

// Replaces the text and puts the caret behind it. It does not call OnCommand itself, unlike
// UserSetText, so a change handler can correct its own control's text here without starting over.
void TDialog::SetItemText(int id, std::string_view utf8) {
  auto it = controls_.find(id);
  if (it == controls_.end()) return;
  it->second.text = std::string(utf8);
  CaretToEnd(it->second);
  Notify(id);
}
std::string TDialog::ItemText(int id) const {
  auto it = controls_.find(id);
  return it == controls_.end() ? std::string() : it->second.text;
}
void TDialog::SetItemInt(int id, int value) { SetItemText(id, std::to_string(value)); }
// Reads the leading digits and ignores what follows: "12ab" gives 12, while an empty text, an
// unknown id or a text without a leading number gives 0.
int TDialog::ItemInt(int id) const {
  std::string t = ItemText(id);
  return static_cast<int>(std::strtol(t.c_str(), nullptr, 10));
}
double TDialog::ItemNumber(int id) const {
  std::string t = ItemText(id);
  // Numbers are read in the C locale (the platform keeps LC_NUMERIC at "C").
  double v = std::strtod(t.c_str(), nullptr);
  // strtod also accepts "inf" and "nan" and overflows on input such as "1e999"; these become 0, so
  // callers calculate with finite values.
  return std::isfinite(v) ? v : 0.0;
}
// Checks the whole text, where ItemNumber takes any numeric start. " 1.5 " passes; "1.5x" and
// "inf" do not. A blank text counts as a number, in line with ItemNumber reading it as 0.
bool TDialog::ItemIsNumber(int id) const {
  const std::string t = ItemText(id);
  const char* begin = t.c_str();
  while (*begin == ' ' || *begin == '\t') ++begin;
  if (*begin == '\0') return true;
  char* end = nullptr;
  const double v = std::strtod(begin, &end);
  if (end == begin || !std::isfinite(v)) return false;
  while (*end == ' ' || *end == '\t') ++end;
  return *end == '\0';
}
void TDialog::SetItemNumber(int id, double value, int decimals) {
  char buf[64];
  // The number of decimals is held between 0 and 10: with 12 asked for, 2.5 is written as
  // "2.5000000000".
  std::snprintf(buf, sizeof buf, "%.*f", decimals < 0 ? 0 : (decimals > 10 ? 10 : decimals), value);
  SetItemText(id, buf);
}
// Stores the value as given and touches no other control. For a radio button the caller has to
// clear the rest of the group; UserClick does that for the user's own clicks.
void TDialog::SetCheck(int id, int check) {
  auto it = controls_.find(id);
  if (it == controls_.end()) return;
  it->second.check = check;
  Notify(id);
}
int TDialog::Check(int id) const {
  auto it = controls_.find(id);
  return it == controls_.end() ? 0 : it->second.check;
}
void TDialog::EnableItem(int id, bool enable) {
  auto it = controls_.find(id);
  if (it == controls_.end()) return;
  it->second.enabled = enable;
  // A custom control has a window handle of its own and is not among the host's Qt widgets, so
  // Notify would not reach it. The window is therefore switched directly here, and likewise in
  // ShowItem and FocusItem.
  if (TWinHandle w = it->second.window) EnableWin(w, enable);
  Notify(id);
}
int TDialog::IsItemEnabled(int id) const {
  auto it = controls_.find(id);
  return it != controls_.end() && it->second.enabled ? 1 : 0;
}
void TDialog::SetItemBold(int id, bool bold) {
  auto it = controls_.find(id);
  if (it == controls_.end()) return;
  it->second.bold = bold;
  Notify(id);
}
int TDialog::IsItemBold(int id) const {
  auto it = controls_.find(id);
  return it != controls_.end() && it->second.bold ? 1 : 0;
}
// Hiding also shuts out user input, since Takes refuses a control that is not visible.
void TDialog::ShowItem(int id, bool show) {
  auto it = controls_.find(id);
  if (it == controls_.end()) return;
  it->second.visible = show;
  if (TWinHandle w = it->second.window) ShowWin(w, show);
  Notify(id);
}
int TDialog::IsItemVisible(int id) const {
  auto it = controls_.find(id);
  return it != controls_.end() && it->second.visible ? 1 : 0;
}
// Works before the run too: focus_ is remembered, and the host gives the widget the focus when it
// first brings the controls up to date.
void TDialog::FocusItem(int id) {
  if (controls_.count(id) == 0) return;
  focus_ = id;
  if (TWinHandle w = controls_[id].window) SetFocusWin(w);
  Notify(id);
}
void TDialog::SelectAllText(int id) {
  auto it = controls_.find(id);
  // The selection is stored without a notification, because FocusItem notifies right after and the
  // host then applies selection and focus together.
  if (it != controls_.end()) SetSelectionRange(it->second, 0, CharCount(it->second.text));
  FocusItem(id);
}
void TDialog::SetEditSelection(int id, int start, int end) {
  auto it = controls_.find(id);
  if (it == controls_.end()) return;
  SetSelectionRange(it->second, start, end);
  Notify(id);
}
std::pair<int, int> TDialog::EditSelection(int id) const {
  auto it = controls_.find(id);
  if (it == controls_.end()) return {0, 0};
  return {it->second.selStart, it->second.selEnd};
}
// Replaces the selected characters, or inserts at the caret if nothing is selected, and leaves the
// caret behind the new text. With "abcd", selection 1 to 3 and "X", the text becomes "aXd" and the
// caret 2.
void TDialog::ReplaceEditSelection(int id, std::string_view utf8) {
  auto it = controls_.find(id);
  if (it == controls_.end()) return;
  TControlState& s = it->second;
  const int n = CharCount(s.text);
  // The stored range may reach past the text, as SetSelection and UserSelect change a combo box's
  // text without adjusting it; hence the clamp before the range is turned into byte offsets.
  const int a = std::clamp(std::min(s.selStart, s.selEnd), 0, n);
  const int b = std::clamp(std::max(s.selStart, s.selEnd), 0, n);
  const std::size_t from = ByteOffset(s.text, a);
  const std::size_t to = ByteOffset(s.text, b);
  s.text = s.text.substr(0, from) + std::string(utf8) + s.text.substr(to);
  s.selStart = s.selEnd = a + CharCount(utf8);
  Notify(id);
}
void TDialog::ClearItems(int id) {
  auto it = controls_.find(id);
  if (it == controls_.end()) return;
  it->second.items.clear();
  // The old index would point at an item that is gone. A combo box keeps its text.
  it->second.selection = -1;
  Notify(id);
}
// Returns the index of the new item, or -1 for an unknown id. The selection stays as it was.
int TDialog::AddItem(int id, std::string_view utf8) {
  auto it = controls_.find(id);
  if (it == controls_.end()) return -1;
  it->second.items.emplace_back(utf8);
  Notify(id);
  return static_cast<int>(it->second.items.size()) - 1;
}
int TDialog::ItemCount(int id) const {
  auto it = controls_.find(id);
  return it == controls_.end() ? 0 : static_cast<int>(it->second.items.size());
}
void TDialog::SetSelection(int id, int index) {
  auto it = controls_.find(id);
  if (it == controls_.end()) return;
  TControlState& s = it->second;
  // An index outside the list clears the selection: with three items, 3 and -1 both give -1. A
  // combo box's text follows and becomes empty then. OnCommand is not called from here.
  s.selection = index >= 0 && index < static_cast<int>(s.items.size()) ? index : -1;
  if (s.kind == CtlComboBox) s.text = s.selection >= 0 ? s.items[static_cast<std::size_t>(s.selection)] : "";
  Notify(id);
}
int TDialog::Selection(int id) const {
  auto it = controls_.find(id);
  return it == controls_.end() ? -1 : it->second.selection;
}
// Gives an empty string for an unknown id or an index out of range, so an empty result alone does
// not tell these from an empty item.
std::string TDialog::ItemString(int id, int index) const {
  auto it = controls_.find(id);
  if (it == controls_.end() || index < 0 || index >= static_cast<int>(it->second.items.size())) return {};
  return it->second.items[static_cast<std::size_t>(index)];
}
TWinHandle TDialog::ItemWindow(int id) const {
  auto it = controls_.find(id);
  return it == controls_.end() ? 0 : it->second.window;
}
void TDialog::SetItemWindow(int id, TWinHandle win) {
  auto it = controls_.find(id);
  if (it != controls_.end()) it->second.window = win;
}
bool TDialog::HasItem(int id) const { return controls_.count(id) != 0; }
const TControlState* TDialog::State(int id) const {
  auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : &it->second;
}
void TDialog::SetCaption(std::string_view utf8) {
  caption_ = std::string(utf8);
  Notify(0);
}
// Setting placed_ makes the host keep this position instead of centring the dialog. The host looks
// at it after OnInitDialog, so a call from there still counts.
void TDialog::MoveTo(TPointI screenTopLeft) {
  placedAt_ = screenTopLeft;
  placed_ = true;
  Notify(0);
}
// The size comes from the template and the corner from placedAt_, which the host fills in as well
// when it centres the dialog.
TRectI TDialog::ScreenRect() const {
  TSizeI sz = tpl_ != nullptr ? tpl_->size : TSizeI{};
  return TRectI{placedAt_.x, placedAt_.y, placedAt_.x + sz.cx, placedAt_.y + sz.cy};
}
// Shifts the template's rectangle by the dialog's corner: a control at left 10, top 20 in a dialog
// at (100, 50) starts at (110, 70). A combo box keeps its full template height here, not the one
// ShownControlRect gives. An unknown id gives a default rectangle.
TRectI TDialog::ItemScreenRect(int id) const {
  if (tpl_ == nullptr) return {};
  for (const TControlTemplate& c : tpl_->controls)
    if (c.id == id)
      return TRectI{placedAt_.x + c.rect.left, placedAt_.y + c.rect.top, placedAt_.x + c.rect.right,
                    placedAt_.y + c.rect.bottom};
  return {};
}

// The gate for user input to a control: the dialog must be running and the control known, enabled
// and visible. Callers index controls_ with [] after it, which cannot add an entry because the id
// has been found.
static bool Takes(const std::map<int, TControlState>& controls, int id, bool running) {
  auto it = controls.find(id);
  return running && it != controls.end() && it->second.enabled && it->second.visible;
}

// Takes text typed by the user. Read-only is looked up in the template and stops the user here,
// while SetItemText may still change such a control. Returns 1 if the text was accepted.
int TDialog::UserSetText(int id, std::string_view utf8) {
  if (!Takes(controls_, id, running_)) return 0;
  TControlState& s = controls_[id];
  if (s.kind != CtlEdit && s.kind != CtlComboBox) return 0;
  if (tpl_ != nullptr)
    for (const TControlTemplate& c : tpl_->controls)
      if (c.id == id && (c.style & CtlStyleReadOnly)) return 0;
  s.text = std::string(utf8);
  CaretToEnd(s);
  // There is no Notify, since the input came from the widget and it shows the text already. The
  // handler runs last and so sees the new text and caret.
  OnCommand(id, CodeChanged);
  return 1;
}

// Handles a click by the control's kind and returns 1 if it meant something there. State changes
// come before OnCommand, so a handler reads the new check value.
int TDialog::UserClick(int id) {
  if (!Takes(controls_, id, running_)) return 0;
  TControlState& s = controls_[id];
  switch (s.kind) {
    case CtlButton:
    case CtlDefaultButton:
      // These two ids go to OnOK and OnCancel and do not reach OnCommand.
      if (id == kIdOk) OnOK();
      else if (id == kIdCancel) OnCancel();
      else OnCommand(id, CodeClicked);
      return 1;
    case CtlCheckBox:
      s.check = s.check ? 0 : 1;
      Notify(id);
      OnCommand(id, CodeClicked);
      return 1;
    case CtlRadio: {
      // The radios of one group: from the group's first (CtlStyleGroup) to the next group.
      if (tpl_ != nullptr) {
        // Gathers the clicked radio's group in template order. With radios 1 (group start), 2, 3
        // (group start) and 4, a click on 2 stops at 3 with {1, 2}; a click on 4 drops {1, 2} at 3
        // and ends with {3, 4}. Other kinds of control are skipped, even if they carry the group
        // style.
        std::vector<int> group;
        bool mine = false;
        for (const TControlTemplate& c : tpl_->controls) {
          if (c.kind != CtlRadio) continue;
          if (c.style & CtlStyleGroup) {
            if (mine) break;
            group.clear();
          }
          group.push_back(c.id);
          if (c.id == id) mine = true;
        }
        for (int g : group)
          if (g != id && controls_[g].check) {
            // Qt's own exclusive behaviour is switched off in MakeControl, so the button being
            // cleared has to be reported for its widget to change.
            controls_[g].check = 0;
            Notify(g);
          }
      }
      s.check = 1;
      Notify(id);
      OnCommand(id, CodeClicked);
      return 1;
    }
    default:
      return 0;
  }
}

// Unlike SetSelection, an index out of range is refused and leaves the old selection alone; the
// user cannot clear a selection this way.
int TDialog::UserSelect(int id, int index) {
  if (!Takes(controls_, id, running_)) return 0;
  TControlState& s = controls_[id];
  if ((s.kind != CtlComboBox && s.kind != CtlListBox) || index < 0 || index >= static_cast<int>(s.items.size()))
    return 0;
  s.selection = index;
  if (s.kind == CtlComboBox) s.text = s.items[static_cast<std::size_t>(index)];
  OnCommand(id, CodeChanged);
  return 1;
}

// Returns 1 whenever the dialog is running, whatever OnDialogClick did with the click. The Qt
// dialog passes button 2 for the right button and 1 for the others.
int TDialog::UserClickDialog(TPointI client, int button) {
  if (!running_) return 0;
  OnDialogClick(client, button);
  return 1;
}

TRectI ShownControlRect(const TControlTemplate& c) {
  TRectI r = c.rect;
  // The template's rectangle may be taller than a closed combo box, so the height is cut to
  // kClosedComboHeight; a shorter rectangle stays as it is.
  if (c.kind == CtlComboBox) r.bottom = std::min(r.bottom, r.top + kClosedComboHeight);
  return r;
}

// A result other than 0 means the dialog used the key, and callers then keep it from the control
// or the default handling.
int TDialog::UserKey(std::uint32_t key) {
  if (!running_) return 0;
  return OnKeyDown(key);
}

// Follows the widget's own caret, so it neither notifies nor calls OnCommand; a notification would
// write the same selection back into the widget.
int TDialog::UserSetEditSelection(int id, int start, int end) {
  if (!Takes(controls_, id, running_)) return 0;
  TControlState& s = controls_[id];
  if (s.kind != CtlEdit) return 0;
  SetSelectionRange(s, start, end);
  return 1;
}

int TDialog::UserFocus(int id) {
  if (!Takes(controls_, id, running_)) return 0;
  focus_ = id;
  OnCommand(id, CodeFocus);
  return 1;
}

int TDialog::UserLeave(int id) {
  if (!Takes(controls_, id, running_)) return 0;
  // The control no longer holds the focus: what its handler shows does not take it back.
  if (focus_ == id) focus_ = 0;
  OnCommand(id, CodeKillFocus);
  return 1;
}

// ---- the host of the program and its main window ----

namespace {
// Overrides the Qt host while it is set. The pointer is not owned: whoever sets it keeps the host
// alive until it is replaced.
TDialogHost* g_host = nullptr;
TWinHandle g_mainWindow = 0;
}  // namespace

TDialogHost& DialogHost() {
  if (g_host != nullptr) return *g_host;
  // The Qt host is built at the first call that finds no other host set, so a program that sets
  // its own host beforehand does not create it.
  static std::unique_ptr<TDialogHost> qt = MakeQtDialogHost();
  return *qt;
}
// Hands back the previous host so the caller can restore it later; null brings the Qt host back.
TDialogHost* SetDialogHost(TDialogHost* host) {
  TDialogHost* old = g_host;
  g_host = host;
  return old;
}
void SetMainWindow(TWinHandle win) { g_mainWindow = win; }
// Tests the handle at every call, so a main window that has been destroyed is reported as 0
// instead of as a stale owner.
TWinHandle MainWindow() { return IsWindowAlive(g_mainWindow) ? g_mainWindow : 0; }

int ShowMessageBox(std::string_view text, std::string_view caption, TBoxButtons buttons, TBoxIcon icon) {
  return DialogHost().MessageBox(text, caption, buttons, icon, MainWindow());
}
int RunFileDialog(TFileDialogRequest& request) { return DialogHost().FileDialog(request, MainWindow()); }
int RunColourDialog(TColourRequest& request) { return DialogHost().ColourDialog(request, MainWindow()); }

// ---- the Qt host ----

namespace {

// Passes the length along because a string_view need not end in a zero byte.
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }

// A line edit's positions are UTF-16 units; the dialog's are characters (code points).
int ToChars(const QString& text, int units) {
  // A character beyond the basic plane takes two UTF-16 units. For an emoji followed by "a",
  // position 3 in units is 2 in characters.
  return static_cast<int>(text.left(std::clamp(units, 0, static_cast<int>(text.size()))).toUcs4().size());
}
// The way back from ToChars: it steps two units over a surrogate pair and one over anything else,
// and stops at the end of the text. With an emoji first, character 1 is unit 2.
int ToUnits(const QString& text, int chars) {
  int units = 0;
  for (int n = 0; n < chars && units < text.size(); ++n)
    units += text.at(units).isHighSurrogate() && units + 1 < text.size() ? 2 : 1;
  return units;
}

// Passes what the user does to the dialog window itself on to the dialog's logic. It holds no
// state of its own, and the logic decides when the dialog closes.
class TQtDialog : public QDialog {
 public:
  TQtDialog(TDialog& dlg, QWidget* parent) : QDialog(parent), dlg_(dlg) {}
  // Qt calls this for Escape and for the window's close button. The base version is left out
  // because it would hide the widget at once, whereas OnCancel may decide to keep the dialog open.
  void reject() override {
    if (dlg_.IsRunning()) dlg_.OnCancel();
  }
  void mousePressEvent(QMouseEvent* e) override {
    int b = e->button() == Qt::RightButton ? 2 : 1;
    dlg_.UserClickDialog(TPointI{e->pos().x(), e->pos().y()}, b);
    QDialog::mousePressEvent(e);
  }
  // Enter in a dialog without a default button is its OK, as the platform's dialogs do.
  // Keys that the focused widget leaves come here and go to the dialog's logic first.
  void keyPressEvent(QKeyEvent* e) override {
    if (const std::uint32_t key = KeyOfQtKey(e->key()); key != 0 && dlg_.UserKey(key) != 0) return;
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    // The keypad's Enter carries KeypadModifier, so that one is masked out. Enter with Ctrl, Shift
    // or Alt goes on to QDialog.
    if (enter && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      bool hasDefault = false;
      // A default button that is hidden does not count, so Enter then means OK as well.
      for (QPushButton* pb : findChildren<QPushButton*>())
        if (pb->isDefault() && pb->isVisible()) hasDefault = true;
      if (!hasDefault) {
        if (dlg_.IsRunning()) dlg_.OnOK();
        return;
      }
    }
    // QDialog clicks the default button on Enter and calls reject on Escape, which leads back to
    // the override above.
    QDialog::keyPressEvent(e);
  }
  TDialog& dlg_;
};

// Among the dialog's controls, the host gives a window handle to the custom ones, so this picks
// out messages meant for them.
bool IsControlOf(const TDialog& dlg, TWinHandle win) {
  if (win == 0) return false;
  for (const auto& [id, state] : dlg.Controls())
    if (state.window == win) return true;
  return false;
}

// The host's record of one dialog on screen. It lives on the stack of Run, and the widgets' signal
// handlers hold references to it, so Run deletes the widgets before it returns.
struct TRun {
  TDialog* dlg = nullptr;
  TQtDialog* widget = nullptr;
  // Widgets by control id. Custom controls are missing here and are reached through their window
  // handle.
  std::map<int, QWidget*> widgets;
  // Set while Sync writes to a widget, so that the signals this raises are not taken for user
  // input.
  bool updating = false;
};

// Tells the dialog when an edit takes and loses the focus.
class TFocusWatch : public QObject {
 public:
  // The edit is the parent, so Qt deletes the watch together with it.
  TFocusWatch(QWidget* edit, TRun& run, int id) : QObject(edit), run_(run), id_(id) { edit->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::FocusIn) run_.dlg->UserFocus(id_);
    else if (e->type() == QEvent::FocusOut) run_.dlg->UserLeave(id_);
    // The event goes on to the edit, which needs it to draw its caret and selection.
    return false;
  }

 private:
  TRun& run_;
  int id_;
};

// The file list's columns as the program's users read them, whatever the system's language:
// sizes in KB (as the Chinese system shows them, never "KiB"), the type of a file by its
// extension ("XIE 文件", never the desktop's "unknown"), dates as "2024/5/9 13:05".
class TChineseFileColumns : public QIdentityProxyModel {
 public:
  explicit TChineseFileColumns(QObject* parent) : QIdentityProxyModel(parent) {}
  // Replaces the displayed text of the columns after the name. Icons, alignment and the other
  // roles come from the file model unchanged.
  QVariant data(const QModelIndex& index, int role) const override {
    auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || files == nullptr || index.column() == 0) return QIdentityProxyModel::data(index, role);
    // The index belongs to this proxy, while the file model accepts its own indexes alone.
    const QModelIndex source = mapToSource(index);
    const QFileInfo info = files->fileInfo(source);
    switch (index.column()) {
      case 1: return info.isDir() ? QString() : FileSizeText(info.size());
      case 2: return FileTypeText(info);
      case 3: {
        const QDateTime t = info.lastModified();
        return t.isValid() ? t.toString(QStringLiteral("yyyy/M/d H:mm")) : QString();
      }
      default: return QIdentityProxyModel::data(index, role);
    }
  }

  static QString FileSizeText(qint64 bytes) {
    // Whole kilobytes, rounded up, with thousands grouped: 1 KB for any file of some bytes.
    const qint64 kb = bytes <= 0 ? 0 : (bytes + 1023) / 1024;
    QString digits = QString::number(kb);
    // Inserts from the right, so the positions still to come do not shift: "1234567" becomes
    // "1234,567" and then "1,234,567".
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(at, QLatin1Char(','));
    return digits + QStringLiteral(" KB");
  }
  static QString FileTypeText(const QFileInfo& info) {
    if (info.isDir()) return QStringLiteral("文件夹");
    // The part after the last dot counts: "a.tar.gz" is shown as "GZ 文件".
    const QString suffix = info.suffix();
    if (suffix.isEmpty()) return QStringLiteral("文件");
    return suffix.toUpper() + QStringLiteral(" 文件");
  }
};

class TQtHost : public TDialogHost {
 public:
  // Builds the widgets, lets the dialog initialise itself, shows it and pumps messages until
  // EndDialog clears the running flag. Runs may nest, when a handler in one dialog opens another.
  // The dialog object belongs to the caller; the widgets belong to this call.
  int Run(TDialog& dlg, TWinHandle owner) override {
    StartPlatform();
    const TDialogTemplate& tpl = dlg.Template();
    TRun run;
    run.dlg = &dlg;
    QWidget* parent = QtWidgetOf(owner);
    auto* w = new TQtDialog(dlg, parent != nullptr ? parent->window() : nullptr);
    run.widget = w;
    w->setFixedSize(tpl.size.cx, tpl.size.cy);
    w->setFont(MakeQFont(TFontDesc{tpl.fontFace != nullptr ? tpl.fontFace : "宋体", tpl.fontHeight, 400, false}));
    w->setWindowTitle(Q(dlg.Caption()));
    // The host is attached and the run recorded before the controls are made and OnInitDialog
    // runs, so setters called there find their widgets through ControlChanged.
    dlg.AttachHost(this);
    dlg.BeginRun(owner);
    runs_.push_back(&run);
    // Group boxes first, so that the controls they frame lie above them.
    for (int pass = 0; pass < 2; ++pass)
      for (const TControlTemplate& c : tpl.controls)
        if ((c.kind == CtlGroupBox) == (pass == 0)) MakeControl(run, c);
    dlg.OnInitDialog();
    // Needed even for controls OnInitDialog left alone: MakeControl does not apply the stored
    // state to the Qt widgets, and texts or checks may have been set before DoModal.
    for (const TControlTemplate& c : tpl.controls) Sync(run, c.id);
    if (dlg.IsPlaced()) {
      w->move(dlg.PlacedAt().x, dlg.PlacedAt().y);
    } else if (QScreen* s = QGuiApplication::primaryScreen()) {
      QRect g = s->geometry();
      // On a 1920 by 1080 screen at the origin the centre is (959, 539), so a dialog of 400 by 300
      // goes to (759, 389).
      w->move(g.center().x() - tpl.size.cx / 2, g.center().y() - tpl.size.cy / 2);
      // Records the position, so that ScreenRect and ItemScreenRect match what is on screen.
      dlg.MoveTo(TPointI{w->x(), w->y()});
    }
    w->setModal(true);
    // OnInitDialog may already have ended the dialog; then it is not shown and the loop below does
    // not start.
    if (dlg.IsRunning()) w->show();
    // The program's own queue keeps running while the dialog is up: its custom controls
    // are the program's windows.
    while (dlg.IsRunning()) {
      TMsg m;
      if (!PeekMsg(m, true)) continue;
      if (m.id == MsgQuit) {
        // Quitting concerns the outer loops too, so the message is posted again before this dialog
        // ends. EndDialog is called directly, which gives OnCancel no chance to keep the dialog
        // open.
        PostRecord(m);
        dlg.EndDialog(kIdCancel);
        break;
      }
      // A key on one of the dialog's custom controls reaches the dialog before the control.
      if (m.id == MsgKeyDown && IsControlOf(dlg, m.win) && dlg.UserKey(static_cast<std::uint32_t>(m.wparam)) != 0)
        continue;
      DispatchMsg(m);
    }
    w->hide();
    // Has to come before FinishRun, which sets these handles to 0, and before the parent widget is
    // deleted.
    for (auto& [id, s] : dlg.Controls())
      if (s.window != 0) DestroyEmbeddedWindow(s.window);
    // Nested runs finish innermost first, so the last entry is this one.
    runs_.pop_back();
    dlg.FinishRun();
    delete w;
    return dlg.Result();
  }

  // Finds the run of this dialog and updates one control, or the caption and position for id 0. A
  // dialog that is not on screen has no entry and nothing happens.
  void ControlChanged(TDialog& dlg, int id) override {
    for (TRun* r : runs_)
      if (r->dlg == &dlg) {
        if (id == 0) {
          r->widget->setWindowTitle(Q(dlg.Caption()));
          if (dlg.IsPlaced()) r->widget->move(dlg.PlacedAt().x, dlg.PlacedAt().y);
        } else {
          Sync(*r, id);
        }
      }
  }

  // The loop in Run stops because of the running flag; the posted event is there to end a wait for
  // input, so that the flag is looked at soon.
  void EndRun(TDialog&) override { QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::User)); }

  int MessageBox(std::string_view text, std::string_view caption, TBoxButtons buttons, TBoxIcon icon,
                 TWinHandle owner) override {
    StartPlatform();
    QWidget* parent = QtWidgetOf(owner);
    QMessageBox box(parent != nullptr ? parent->window() : nullptr);
    box.setText(Q(text));
    box.setWindowTitle(Q(caption));
    box.setIcon(icon == BoxIconQuestion      ? QMessageBox::Question
                : icon == BoxIconWarning     ? QMessageBox::Warning
                : icon == BoxIconInformation ? QMessageBox::Information
                                             : QMessageBox::NoIcon);
    if (buttons == BoxYesNo) {
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      // The texts are set by hand so that they do not depend on the language Qt was started with.
      box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
      box.button(QMessageBox::No)->setText(QStringLiteral("否"));
    } else if (buttons == BoxYesNoCancel) {
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
      box.button(QMessageBox::No)->setText(QStringLiteral("否"));
      box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
    } else if (buttons == BoxOkCancel) {
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
      box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
    } else {
      box.setStandardButtons(QMessageBox::Ok);
      box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    }
    int r = box.exec();
    switch (r) {
      case QMessageBox::Yes: return kIdYes;
      case QMessageBox::No: return kIdNo;
      case QMessageBox::Ok: return kIdOk;
      // Any other result counts as a refusal: No for a box with Yes and No, Cancel for the other
      // kinds.
      default: return buttons == BoxYesNo ? kIdNo : kIdCancel;
    }
  }

  // The detail view's size, type and date columns (the second to the fourth) as wide as
  // what they show, the names taking the rest; the user may still widen the names.
  static void GiveColumnsRoom(QFileDialog& fd) {
    // Looks up the tree view inside Qt's own file dialog by its object name; if there is none, the
    // columns stay as Qt lays them out.
    auto* tree = fd.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (tree == nullptr || tree->header() == nullptr) return;
    QHeaderView* header = tree->header();
    // Otherwise the last column would take the spare width that is meant for the names.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column <= 3; ++column) header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  }

  // Returns 1 if the user accepted, with the file name and check boxes written back to the
  // request. On 0 these fields are not written here, though the hooks may have run in the
  // meantime.
  int FileDialog(TFileDialogRequest& req, TWinHandle owner) override {
    StartPlatform();
    QWidget* parent = QtWidgetOf(owner);
    QFileDialog fd(parent != nullptr ? parent->window() : nullptr, Q(req.title), Q(req.folder));
    // The check boxes, the preview and the column texts are put into Qt's own dialog, which a
    // native one would not allow.
    fd.setOption(QFileDialog::DontUseNativeDialog, true);
    fd.setAcceptMode(req.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    fd.setFileMode(req.save ? QFileDialog::AnyFile : (req.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
    if (!req.defaultExt.empty()) fd.setDefaultSuffix(Q(req.defaultExt));
    QStringList filters;
    // Qt separates patterns by spaces, the request by semicolons: "*.a;*.b" becomes "(*.a *.b)"
    // after the description.
    for (auto& [desc, pats] : req.filters) filters << Q(desc) + QStringLiteral(" (") + Q(pats).replace(';', ' ') + QLatin1Char(')');
    if (!filters.isEmpty()) fd.setNameFilters(filters);
    if (!req.fileName.empty()) fd.selectFile(Q(req.fileName));
    // The dialog's child: it goes after the dialog's views.
    fd.setProxyModel(new TChineseFileColumns(&fd));
    GiveColumnsRoom(fd);
    auto* grid = qobject_cast<QGridLayout*>(fd.layout());
    std::vector<QCheckBox*> boxes;
    QLabel* preview = nullptr;
    // The hooks' view of the dialog: its geometry and the pane's visibility.
    class TQtFileView : public TFileDialogView {
     public:
      TQtFileView(QFileDialog& dialog, QLabel*& pane) : dialog_(dialog), pane_(pane) {}
      TRectI WindowRect() const override {
        // QRect's right() and bottom() lie one less than left plus width and top plus height, so
        // the edges are worked out from the size.
        const QRect g = dialog_.geometry();
        return TRectI{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
      }
      void SetWindowRect(const TRectI& r) override {
        dialog_.setGeometry(r.left, r.top, std::max(1, r.Width()), std::max(1, r.Height()));
      }
      void ShowPreview(bool show) override {
        if (pane_ != nullptr) pane_->setVisible(show);
      }
      // Asks isHidden because isVisible would also be false while the dialog itself is not on
      // screen.
      bool PreviewShown() const override { return pane_ != nullptr && !pane_->isHidden(); }

     private:
      QFileDialog& dialog_;
      QLabel*& pane_;
    };
    // Made before the preview label exists. The view holds a reference to the pointer, so it sees
    // the label once it is assigned and does nothing if there is none.
    TQtFileView view(fd, preview);
    if (grid != nullptr) {
      int row = grid->rowCount();
      for (const TFileDialogCheck& c : req.checks) {
        auto* cb = new QCheckBox(Q(c.text), &fd);
        cb->setChecked(c.checked);
        grid->addWidget(cb, row++, 0, 1, -1);
        boxes.push_back(cb);
        const int id = c.id;
        QObject::connect(cb, &QCheckBox::toggled, [&req, &view, id](bool on) {
          if (req.checkToggled) req.checkToggled(view, id, on);
        });
      }
      if (req.preview) {
        preview = new QLabel(&fd);
        preview->setFixedSize(req.previewSize.cx, req.previewSize.cy);
        preview->setFrameShape(QFrame::Box);
        preview->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Hidden while the dialog takes its first size; shown once it has opened.
        preview->setVisible(false);
        // Placed in a new column across all rows, so it is added after the check boxes have
        // brought in theirs.
        grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1, Qt::AlignTop);
        QObject::connect(&fd, &QFileDialog::currentChanged, [&](const QString& path) {
          // Each newly highlighted path gets a fresh bitmap, so nothing of the previous preview
          // remains; the label then receives its own pixmap of it.
          TBitmap bmp(req.previewSize.cx, req.previewSize.cy, 0xFFFFFF);
          TDC dc(bmp);
          req.preview(path.toStdString(), dc);
          preview->setPixmap(QPixmap::fromImage(bmp.Impl()->image));
        });
      }
    }
    // Runs at the first turn of the event loop inside exec. With the dialog as its context the
    // call is dropped if the dialog goes first.
    QTimer::singleShot(0, &fd, [&]() {
      view.ShowPreview(req.previewShown);
      if (req.opened) req.opened(view);
    });
    if (fd.exec() != QDialog::Accepted || fd.selectedFiles().isEmpty()) return 0;
    req.fileName = fd.selectedFiles().front().toStdString();
    // The boxes were added in the order of req.checks, so the same index fits both. Without a grid
    // layout there are no boxes and the checks stay as they were.
    for (std::size_t i = 0; i < boxes.size(); ++i) req.checks[i].checked = boxes[i]->isChecked();
    return 1;
  }

  int ColourDialog(TColourRequest& req, TWinHandle owner) override {
    StartPlatform();
    QWidget* parent = QtWidgetOf(owner);
    // Qt keeps one set of custom colours for the whole program, so the request's 16 are loaded
    // first and read back after acceptance. Changes made before a cancel do not reach the request.
    for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, ToQColor(req.custom[static_cast<std::size_t>(i)]));
    QColorDialog cd(ToQColor(req.colour), parent != nullptr ? parent->window() : nullptr);
    cd.setOption(QColorDialog::DontUseNativeDialog, true);
    if (req.placed) cd.move(req.position.x, req.position.y);
    if (cd.exec() != QDialog::Accepted) return 0;
    QColor c = cd.selectedColor();
    req.colour = MakeColour(c.red(), c.green(), c.blue());
    for (int i = 0; i < 16; ++i) {
      QColor k = QColorDialog::customColor(i);
      req.custom[static_cast<std::size_t>(i)] = MakeColour(k.red(), k.green(), k.blue());
    }
    return 1;
  }

 private:
  // Creates the widget for one control and connects its signals to the dialog's User... methods.
  // The changing state, such as checks and list items, is left to Sync. The handlers keep a
  // reference to run, not a copy.
  void MakeControl(TRun& run, const TControlTemplate& c) {
    TDialog& dlg = *run.dlg;
    QWidget* parent = run.widget;
    QString text = Q(c.text != nullptr ? c.text : "");
    QWidget* made = nullptr;
    int id = c.id;
    switch (c.kind) {
      case CtlStatic: {
        auto* l = new QLabel(text, parent);
        if (c.style & CtlStyleCentre) l->setAlignment(Qt::AlignCenter);
        if (c.style & CtlStyleRight) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        made = l;
        break;
      }
      case CtlEdit:
        if (c.style & CtlStyleMultiLine) {
          auto* e = new QPlainTextEdit(parent);
          e->setReadOnly((c.style & CtlStyleReadOnly) != 0);
          QObject::connect(e, &QPlainTextEdit::textChanged, [&run, e, id] {
            if (!run.updating) run.dlg->UserSetText(id, e->toPlainText().toStdString());
          });
          made = e;
        } else {
          auto* e = new QLineEdit(parent);
          e->setReadOnly((c.style & CtlStyleReadOnly) != 0);
          // The caret and the selection follow the widget's.
          auto caret = [&run, e, id] {
            if (run.updating) return;
            const QString t = e->text();
            int a = e->cursorPosition(), b = a;
            if (e->hasSelectedText()) {
              a = e->selectionStart();
              b = a + static_cast<int>(e->selectedText().size());
            }
            run.dlg->UserSetEditSelection(id, ToChars(t, a), ToChars(t, b));
          };
          QObject::connect(e, &QLineEdit::textEdited, [&run, id, caret](const QString& t) {
            if (!run.updating) run.dlg->UserSetText(id, t.toStdString());
            // UserSetText puts the caret at the end, so the widget's real position is reported
            // afterwards: typing "x" between "a" and "b" gives 3 first and then 2.
            caret();
          });
          QObject::connect(e, &QLineEdit::cursorPositionChanged, caret);
          QObject::connect(e, &QLineEdit::selectionChanged, caret);
          new TFocusWatch(e, run, id);
          made = e;
        }
        break;
      case CtlButton:
      case CtlDefaultButton: {
        auto* b = new QPushButton(text, parent);
        // With auto-default on, a button that has the focus would take Enter away from the
        // dialog's default button.
        b->setAutoDefault(false);
        b->setDefault(c.kind == CtlDefaultButton);
        QObject::connect(b, &QPushButton::clicked, [&run, id] { run.dlg->UserClick(id); });
        made = b;
        break;
      }
      case CtlCheckBox: {
        auto* b = new QCheckBox(text, parent);
        if (c.style & CtlStyleLeftText) b->setLayoutDirection(Qt::RightToLeft);
        QObject::connect(b, &QCheckBox::clicked, [&run, id] {
          run.dlg->UserClick(id);
          // Qt has already toggled the box by itself. Reading the state back undoes that if the
          // dialog refused the click or its handler chose another value.
          Sync(run, id);
        });
        made = b;
        break;
      }
      case CtlRadio: {
        auto* b = new QRadioButton(text, parent);
        // Qt would treat all radio buttons with the same parent as one group; the dialog's logic
        // keeps the template's groups instead. A click on a checked button would then uncheck it,
        // which the Sync in its handler reverses.
        b->setAutoExclusive(false);
        QObject::connect(b, &QRadioButton::clicked, [&run, id] {
          run.dlg->UserClick(id);
          Sync(run, id);
        });
        made = b;
        break;
      }
      case CtlGroupBox:
        made = new QGroupBox(text, parent);
        // Clicks inside the frame pass through to the dialog and arrive at UserClickDialog.
        made->setAttribute(Qt::WA_TransparentForMouseEvents);
        break;
      case CtlComboBox: {
        auto* b = new QComboBox(parent);
        // This signal comes from a choice by the user, also when the same item is chosen again,
        // and not from setCurrentIndex.
        QObject::connect(b, QOverload<int>::of(&QComboBox::activated), [&run, id](int i) {
          if (!run.updating) run.dlg->UserSelect(id, i);
        });
        made = b;
        break;
      }
      case CtlListBox: {
        auto* l = new QListWidget(parent);
        // A selection the user makes; the current row alone moves when the list takes the
        // focus, which selects nothing.
        QObject::connect(l, &QListWidget::itemSelectionChanged, [&run, l, id] {
          if (run.updating) return;
          const QList<QListWidgetItem*> chosen = l->selectedItems();
          if (!chosen.isEmpty()) run.dlg->UserSelect(id, l->row(chosen.front()));
        });
        made = l;
        break;
      }
      case CtlCustom: {
        TWinHandle h = CreateEmbeddedWindow(c.className != nullptr ? c.className : "", c.rect, parent, c.id);
        // Only a tab stop takes the focus when the dialog opens or the user tabs.
        if (QWidget* q = QtWidgetOf(h); q != nullptr && (c.style & CtlStyleTabStop) == 0)
          q->setFocusPolicy(Qt::ClickFocus);
        dlg.SetItemWindow(c.id, h);
        // The function returns without adding to run.widgets, so Sync will not see this control;
        // disabled and hidden are applied here.
        if (h != 0 && (c.style & CtlStyleDisabled)) EnableWin(h, false);
        if (h != 0 && (c.style & CtlStyleHidden)) ShowWin(h, false);
        return;
      }
    }
    if (made == nullptr) return;
    made->setObjectName(QString::number(c.id));
    const TRectI shown = ShownControlRect(c);
    made->setGeometry(shown.left, shown.top, shown.Width(), shown.Height());
    run.widgets[c.id] = made;
  }

  // Copies the stored state of one control to its widget. It returns early for custom controls and
  // unknown ids, which have no entry in run.widgets.
  static void Sync(TRun& run, int id) {
    auto it = run.widgets.find(id);
    const TControlState* s = run.dlg->State(id);
    if (it == run.widgets.end() || s == nullptr) return;
    QWidget* w = it->second;
    run.updating = true;
    w->setEnabled(s->enabled);
    w->setVisible(s->visible);
    // The font is rebuilt only when the weight changes. Without a bold height in the template,
    // bold text keeps the normal height.
    if (w->font().bold() != s->bold) {
      const TDialogTemplate& tpl = run.dlg->Template();
      const int height = s->bold && tpl.boldFontHeight > 0 ? tpl.boldFontHeight : tpl.fontHeight;
      w->setFont(MakeQFont(TFontDesc{tpl.fontFace != nullptr ? tpl.fontFace : "宋体", height, s->bold ? 700 : 400, false}));
    }
    QString text = Q(s->text);
    if (auto* l = qobject_cast<QLabel*>(w)) l->setText(text);
    else if (auto* e = qobject_cast<QLineEdit*>(w)) {
      // Setting the same text again would clear the line edit's undo history and move the caret
      // while the user types.
      if (e->text() != text) e->setText(text);
      const int a = ToUnits(text, s->selStart), b = ToUnits(text, s->selEnd);
      // The stored range is in order, so b - a is positive here; equal ends mean a plain caret.
      if (a != b) e->setSelection(a, b - a);
      else e->setCursorPosition(a);
    }
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) { if (p->toPlainText() != text) p->setPlainText(text); }
    else if (auto* c = qobject_cast<QCheckBox*>(w)) { c->setText(text); c->setChecked(s->check != 0); }
    else if (auto* r = qobject_cast<QRadioButton*>(w)) { r->setText(text); r->setChecked(s->check != 0); }
    else if (auto* b = qobject_cast<QPushButton*>(w)) b->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(text);
    else if (auto* cb = qobject_cast<QComboBox*>(w)) {
      // The list is refilled from the stored items on every update, which drops the widget's
      // selection, so it is set again afterwards; -1 leaves nothing selected.
      cb->clear();
      for (const std::string& item : s->items) cb->addItem(Q(item));
      cb->setCurrentIndex(s->selection);
    } else if (auto* lw = qobject_cast<QListWidget*>(w)) {
      lw->clear();
      for (const std::string& item : s->items) lw->addItem(Q(item));
      lw->setCurrentRow(s->selection);
    }
    // TFocusWatch does not look at run.updating, so an edit that gains the focus here still
    // reports it through UserFocus.
    if (run.dlg->FocusedItem() == id) w->setFocus();
    run.updating = false;
  }

  // The dialogs now running, innermost last. The entries point to locals of the Run calls still
  // active, which remove them before returning.
  std::vector<TRun*> runs_;
};

}  // namespace

std::unique_ptr<TDialogHost> MakeQtDialogHost() { return std::make_unique<TQtHost>(); }
