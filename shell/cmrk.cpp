/*
 * Runs a panel of tool buttons and the commands behind them. kButtons says where each button sits
 * and what it posts; kCommands says which tool a command id starts and on which screen it is
 * allowed. A command reaches OnCmdMsg, which checks that rule and then sets the tool in the
 * document, while PressToolButtons makes the latched buttons match a tool state. Size changes go
 * through LayOutButtons, which creates or destroys the upper six buttons, and screen changes
 * through SetScreenMode, which gives some buttons other commands. backScreen_ links the two, so
 * buttons created later get the bindings of the current screen.
 */
#include "shell/cmrk.h"

#include <cstddef>
#include <string_view>
#include <vector>

#include "document/globals.h"
#include "document/tdat.h"
#include "tools/tdocapp.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "resources/menus.h"
#include "shell/mainframe.h"
#include "shell/qolmapp.h"

namespace {

// When a command of the panel is enabled.
enum TScreens : int {
  kBoth = 0,          // no update rule
  kFront = 1,         // front screen only
  kFrontPictures = 2, // front screen only, and only while the pattern holds background pictures
};

// One command of the panel: the tool it starts and the screen rule that OnCmdMsg applies before
// running it.
struct TPanelCommand {
  int id;
  int tool;  // -1: the command runs a part-position service instead of a tool
  int screens;
};

constexpr int kCmdRestorePositions = 34129;  // 归位
constexpr int kCmdRecordPositions = 34134;   // 存位

// Sorted by command id.
constexpr TPanelCommand kCommands[] = {
    {32770, 0, kBoth},    {32777, 177, kFrontPictures}, {32796, 127, kFront}, {32807, 161, kFront},
    {32855, 24, kFront},  {32856, 27, kFront},   {32857, 101, kFront}, {32858, 35, kBoth},
    {32859, 23, kBoth},   {32860, 20, kBoth},    {32861, 21, kBoth},   {32862, 22, kBoth},
    {32863, 103, kFront}, {32873, 104, kFront},  {32874, 106, kFront}, {32875, 107, kFront},
    {32876, 108, kFront}, {32877, 109, kFront},  {32878, 110, kFront}, {32879, 111, kFront},
    {32880, 112, kFront}, {32881, 113, kFront},  {32882, 114, kFront}, {32883, 30, kBoth},
    {32884, 115, kFront}, {32885, 118, kFront},  {32886, 116, kFront}, {32887, 117, kFront},
    {32888, 123, kFront}, {32889, 124, kFront},  {32890, 125, kFront}, {32891, 31, kBoth},
    {32897, 130, kFront}, {32898, 131, kFront},  {32899, 142, kBoth},  {32909, 153, kFront},
    {32915, 25, kFront},  {32916, 26, kFront},   {32920, 144, kFront}, {32922, 145, kFront},
    {32923, 146, kFront}, {32924, 150, kFront},  {34040, 154, kFront}, {34042, 190, kFront},
    {34047, 126, kFront}, {34075, 28, kFront},   {34082, 121, kFront}, {34085, 157, kFront},
    {34088, 33, kFront},  {34097, 191, kFront},  {34098, 141, kFront}, {34102, 122, kFront},
    {34104, 120, kFront}, {34105, 151, kFront},  {34110, 164, kBoth},  {34126, 34, kFront},
    {34127, 166, kFront}, {34128, 167, kFront},  {kCmdRestorePositions, -1, kFront},
    {34130, 168, kFront}, {34131, 169, kFront},  {kCmdRecordPositions, -1, kFront},
    {34135, 171, kFront}, {34138, 143, kFront},  {34139, 176, kFront}, {34147, 172, kFront},
    {34150, 175, kFront}, {34153, 29, kFront},   {34155, 180, kFront}, {34156, 102, kFront},
    {34157, 194, kFront}, {34159, 165, kFront},  {34161, 170, kFront}, {34163, 105, kFront},
    {34166, 132, kFront}, {34167, 193, kFront},  {34168, 148, kFront}, {34172, 147, kFront},
    {34173, 195, kFront}, {34188, 192, kBoth},
};
// Adding or dropping a row without changing this count stops the build.
static_assert(std::size(kCommands) == 80);

// Searches from the front and returns a pointer into the constant table, which stays valid; null
// means the id is not the panel's.
const TPanelCommand* FindCommand(int id) {
  for (const TPanelCommand& c : kCommands)
    if (c.id == id) return &c;
  return nullptr;
}

// The button table: place (x, y from the bottom), latch mode, command and tool state.
struct TButtonRow {
  int x;
  // Measured from the bottom so the buttons keep their distance from the lower edge: at h = 500, a
  // value of 202 gives y = 298.
  int fromBottom;  // y = h - fromBottom
  int latch;
  int command;
  int tool;
};
// The row index is the button number used throughout CMrk, so the order matters: rows 0 to 9 exist
// at any height, and rows 10 to 15 only on a tall panel.
constexpr TButtonRow kButtons[kToolButtonCount] = {
    {3, 202, 0, 32894, 0},    {3, 162, 1, 34098, 141},  {3, 122, 0, 32892, 0},    {3, 82, 0, 32910, 0},
    {3, 42, 0, 32893, 0},     {48, 202, 1, 32859, 23},  {48, 162, 1, 32860, 20},  {48, 122, 1, 32861, 21},
    {48, 82, 1, 32874, 106},  {48, 42, 1, 32876, 108},
    {3, kUpperRowsFromBottom, 1, 32891, 31},    {3, 288, 1, 32883, 30},   {3, 248, 1, 32909, 153},
    {48, kUpperRowsFromBottom, 1, 32880, 112},  {48, 288, 1, 32885, 118}, {48, 248, 1, 32887, 117},
};

constexpr int kCmdClearScreen = 32894;   // 清屏
constexpr int kCmdClearGrading = 32921;  // 清除扩缩

// The byte offsets where characters of a text in the two-byte code page start, and its end.
std::vector<std::size_t> CharacterStarts(std::string_view gbk) {
  std::vector<std::size_t> starts;
  std::size_t i = 0;
  while (i < gbk.size()) {
    starts.push_back(i);
    const auto lead = static_cast<unsigned char>(gbk[i]);
    // A lead byte takes the next byte with it; a lead byte at the very end counts as one
    // character, so the index never passes the end. One single-byte character and one two-byte
    // character give starts 0, 1 and 3.
    i += (lead >= 0x81 && lead <= 0xFE && i + 1 < gbk.size()) ? 2 : 1;
  }
  starts.push_back(gbk.size());
  return starts;
}

// The bytes [from, to) of the text, widened or narrowed to whole characters: it starts at
// the first character that starts at from or later and ends with the last character that
// ends at to or earlier, so a caption never holds half a character.
std::string WholeCharacters(std::string_view gbk, std::size_t from, std::size_t to) {
  const std::vector<std::size_t> starts = CharacterStarts(gbk);
  // If no character starts at from or later, begin stays at the end and the result is empty. With
  // starts 0, 1, 3 and 5, the range 0 to 4 yields bytes 0 to 3, since the last character would end
  // at 5.
  std::size_t begin = gbk.size();
  for (std::size_t s : starts)
    if (s >= from) {
      begin = s;
      break;
    }
  std::size_t end = begin;
  for (std::size_t s : starts)
    if (s >= begin && s <= to) end = s;
  return std::string(gbk.substr(begin, end - begin));
}

TDocApp* Document() { return ::Doc(); }

}  // namespace

std::string GetButtonCaption(int commandId, int toolState) {
  if (toolState == 108) return "排点";
  std::string text = MenuItemText(kMainMenuId, commandId);
  // Anything after an embedded terminator is not part of the text.
  if (const std::size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
  bool ok = true;
  const std::string gbk = Utf8ToGbk(text, &ok);
  // Text that does not convert to the code page is returned whole, because the cuts below count
  // its bytes.
  if (!ok) return text;
  if (gbk.size() <= 4) return text;
  // Four two-byte characters fill 8 bytes: bytes 4 to 8 are the last two characters, bytes 0 to 4
  // the first two.
  if (toolState == 106) return GbkToUtf8(WholeCharacters(gbk, 4, 8));
  return GbkToUtf8(WholeCharacters(gbk, 0, 4));
}

// ---- CBtnLayout ----

int CBtnLayout::Create(int x, int y, int latchModeIn, int commandId, int toolStateIn, TWinHandle parent) {
  // Set before the base call, whose caption argument depends on it.
  toolState = toolStateIn;
  return CBtn::Create(x, y, kToolButtonWidth, kToolButtonHeight, GetButtonCaption(commandId, toolState),
                      parent, latchModeIn, commandId, 0);
}

int CBtnLayout::CommandId() const { return Handle() != 0 ? WindowId(Handle()) : 0; }

void CBtnLayout::Rebind(int latchModeIn, int toolStateIn, int commandId) {
  const TWinHandle self = Handle();
  // With an unchanged id the latch mode and tool state passed in are ignored too.
  if (self == 0 || WindowId(self) == commandId) return;
  // A tool state of 0 keeps the old one, so a button that loses its latch mode on the back screen
  // still knows its tool when the front binding returns.
  if (toolStateIn > 0) toolState = toolStateIn;
  // Released while the old mode is still set: once the mode is 0, OnButtonLatched and
  // PressToolButtons skip the button and would leave it latched.
  if (latchModeIn != latchMode && latchMode != 0 && latched != 0) SetLatched(0);
  latchMode = latchModeIn;
  SetWindowId(self, commandId);
  SetWinText(self, GetButtonCaption(commandId, toolState));
  InvalidateWin(Handle());
  UpdateWin(Handle());
  Repaint();
}

std::int64_t CBtnLayout::OnMessage(const TMsg& msg) {
  // highlighted_ lets only the first move after entering report to the frame, not each one.
  if (msg.id == MsgMouseMove && !highlighted_) {
    highlighted_ = true;
    TellFrame(CommandId(), false);
  } else if (msg.id == MsgMouseLeave && highlighted_) {
    highlighted_ = false;
    TellFrame(0, true);
  }
  return CBtn::OnMessage(msg);
}

void CBtnLayout::TellFrame(int commandId, bool none) {
  // The panel's parent is the frame, as for the command the button posts.
  const TWinHandle frame = WindowParent(WindowParent(Handle()));
  if (frame != 0) SendMsg(frame, MsgMenuSelect, static_cast<std::uint64_t>(commandId), none ? 1 : 0);
}

// ---- CMrk ----

CMrk::CMrk() = default;
CMrk::~CMrk() = default;

int CMrk::CreatePanel(TWinHandle frame, const TRectI& rect, int id) {
  return Create("TMRK", "", WinChild | WinVisible | WinNoFocus, rect, frame, id);
}

bool CMrk::HasButton(int i) const {
  return i >= 0 && i < kToolButtonCount && buttons_[static_cast<std::size_t>(i)].Handle() != 0;
}

void CMrk::MakeButton(int i, int h) {
  const TButtonRow& r = kButtons[i];
  buttons_[static_cast<std::size_t>(i)].Create(r.x, h - r.fromBottom, r.latch, r.command, r.tool, Handle());
}

void CMrk::OnCreate(int h) {
  // Remembered so that a size message with the same height does nothing in LayOutButtons.
  laidOutHeight_ = h;
  // The limit is 85 + 328 - 1 = 412. At h = 413 the highest row starts at 413 - 328 = 85, exactly
  // where the logo ends.
  if (h > kToolPanelShortHeight)
    for (int i = 10; i < kToolButtonCount; ++i) MakeButton(i, h);
  for (int i = 0; i < 10; ++i) MakeButton(i, h);
}

void CMrk::LayOutButtons(int h) {
  if (Handle() == 0 || h == laidOutHeight_) return;
  laidOutHeight_ = h;
  const bool tall = h > kToolPanelShortHeight;
  // Button 10 stands for all six upper buttons, which are created and destroyed together.
  if (tall && !HasButton(10)) {
    // The upper buttons appear with the bindings of the screen shown and the current tool.
    for (int i = 10; i < kToolButtonCount; ++i) {
      CBtnLayout& b = buttons_[static_cast<std::size_t>(i)];
      // The button objects outlive their windows, so flags from an earlier window are cleared
      // before a new one is made.
      b.latched = 0;
      b.pressed = 0;
      MakeButton(i, h);
    }
    // MakeButton uses the table's front-screen bindings, so the current screen is applied next.
    // Pressing comes last because it compares the tool states left by the rebinding: button 15
    // stands for 117 in front and 174 on the back.
    RebindUpperButtons(backScreen_);
    if (TDocApp* doc = Document()) PressToolButtons(doc->tool);
  } else if (!tall) {
    for (int i = 10; i < kToolButtonCount; ++i) buttons_[static_cast<std::size_t>(i)].Destroy();
  }
  for (int i = 0; i < kToolButtonCount; ++i) {
    if (!HasButton(i)) continue;
    const TButtonRow& r = kButtons[i];
    const int y = h - r.fromBottom;
    MoveWin(buttons_[static_cast<std::size_t>(i)].Handle(),
            TRectI{r.x, y, r.x + kToolButtonWidth, y + kToolButtonHeight});
  }
}

void CMrk::PaintLogo(TDC& dc) {
  // Loaded at the first paint; if loading leaves the bitmap empty, the next paint tries again.
  if (logo_.IsEmpty()) logo_.LoadResource(kLogoBitmap);
  if (!logo_.IsEmpty()) dc.DrawBitmap(kLogoRect.left, kLogoRect.top, logo_);
  if (HasDat() && Dat().Shows(kShowSizeMode)) {
    const TPen old = dc.SelectPen(TPen{PenSolid, 2, kLogoFrameColour});
    // Five points close the rectangle: 5 + 84 = 89 is the last pixel column of the 85-pixel logo,
    // and 84 its last row.
    const TPointI frame[] = {{5, 0}, {89, 0}, {89, 84}, {5, 84}, {5, 0}};
    dc.Polyline(frame);
    dc.SelectPen(old);
  }
}

void CMrk::OnPaint() {
  TDC dc = TDC::ForWindow(Handle());
  PaintLogo(dc);
}

void CMrk::RedrawLogo() {
  if (Handle() == 0) return;
  TDC dc = TDC::ForWindow(Handle());
  PaintLogo(dc);
}

void CMrk::OnLButtonDown(TPointI p) {
  if (!kLogoRect.Contains(p)) return;
  if (TDocApp* doc = Document()) doc->ToggleSizeDisplayMode();
}

void CMrk::OnButtonLatched(const CBtn* sender) {
  // The sender is only compared by address, and buttons without a latch mode are left alone.
  for (CBtnLayout& b : buttons_)
    if (&b != sender && b.Handle() != 0 && b.latchMode != 0 && b.latched != 0) b.SetLatched(0);
}

void CMrk::PressToolButtons(int toolState) {
  for (CBtnLayout& b : buttons_) {
    if (b.Handle() == 0 || b.latchMode == 0) continue;
    const int want = b.toolState == toolState ? 1 : 0;
    if (b.latched == want && b.pressed == want) continue;
    // A difference in pressed alone is corrected without a repaint. A tool state that no latch
    // button stands for releases them all.
    const bool changed = b.latched != want;
    b.latched = want;
    b.pressed = want;
    if (changed) b.Repaint();
  }
}

void CMrk::RebindFirstButton(int commandId) { buttons_[0].Rebind(0, 0, commandId); }

void CMrk::SetScreenMode(int backScreen, int graded) {
  const bool back = backScreen != 0;
  backScreen_ = back;
  // The swatch shows the line colour on the front screen and the path colour on the back.
  if (TDocApp* doc = Document()) doc->par.DrawColourSwatch();
  // Graded copies matter only on the front screen; the back screen always gets the plain clear
  // command.
  buttons_[0].Rebind(0, 0, !back && graded != 0 ? kCmdClearGrading : kCmdClearScreen);
  // Buttons 8 and 9 start tools 106 and 108, which kCommands allows on the front screen only.
  for (int i : {8, 9})
    if (HasButton(i)) EnableWin(Button(i).Handle(), !back);
  RebindUpperButtons(back);
}

void CMrk::RebindUpperButtons(bool back) {
  struct TBinding {
    int latch, tool, command;
  };
  struct TScreenBindings {
    int button;
    TBinding front, back;
  };
  // The front bindings repeat the commands in kButtons, so a newly made button on the front screen
  // already has its id and Rebind returns at once. Buttons 10 and 11 are missing because their
  // commands work on both screens.
  static constexpr TScreenBindings kRebound[] = {
      {12, {1, 0, 32909}, {0, 0, 32853}},
      {13, {1, 0, 32880}, {0, 0, 32896}},
      {14, {1, 0, 32885}, {0, 0, 32895}},
      {15, {1, 117, 32887}, {1, 174, 32776}},
  };
  for (const TScreenBindings& r : kRebound) {
    if (!HasButton(r.button)) continue;
    const TBinding& b = back ? r.back : r.front;
    Button(r.button).Rebind(b.latch, b.tool, b.command);
  }
}

int CMrk::OnCmdMsg(int id, TCmdUI* ui) {
  const TPanelCommand* c = FindCommand(id);
  // 0 tells the caller that this target does not map the id; the same answer is given while there
  // is no document.
  if (c == nullptr) return 0;
  TDocApp* doc = Document();
  if (doc == nullptr) return 0;
  bool enabled = true;
  if (c->screens == kFront) enabled = FrontScreenOnly();
  else if (c->screens == kFrontPictures) enabled = FrontScreenOnly() && doc->pictures != nullptr;
  if (ui != nullptr) {
    ui->Enable(enabled);
    return 1;
  }
  // A command its rule disables does nothing, also when a panel button posted it; the
  // button that the click latched shows the current tool again.
  if (!enabled) {
    PressToolButtons(doc->tool);
    return 1;
  }
  // These two rows carry tool -1, so they are handled before the general case to keep -1 from
  // reaching SetTool.
  if (id == kCmdRestorePositions) doc->RestorePartPositions();
  else if (id == kCmdRecordPositions) doc->RecordPartPositions();
  else doc->SetTool(c->tool);
  return 1;
}

std::int64_t CMrk::OnMessage(const TMsg& msg) {
  std::int64_t result = 0;
  // The frame's input check comes first; when it takes the message, the panel does nothing more
  // with it.
  if (PassInputToFrame(Handle(), msg, result)) return result;
  switch (msg.id) {
    case MsgCreate:
      OnCreate(ClientRect(Handle()).Height());
      return 0;
    case MsgSize:
      LayOutButtons(ClientRect(Handle()).Height());
      return 0;
    case MsgPaint:
      OnPaint();
      return 0;
    case MsgLButtonDown:
      OnLButtonDown(msg.pos);
      return DefaultHandling(msg);
    case MsgLatched:
      // The message carries the address of the button that was latched in lparam.
      OnButtonLatched(reinterpret_cast<const CBtn*>(static_cast<std::intptr_t>(msg.lparam)));
      return 0;
    default:
      return DefaultHandling(msg);
  }
}
