/*
 * Connects a child window to the current document: painting, mouse input, the timer and menu
 * commands all end in calls on it, and the class adds no data of its own. OnMessage sorts the
 * window messages, while OnCmdMsg looks a command id up in two tool tables, then among the display
 * toggles, then in a switch. A command comes either with a TCmdUI, which asks for the item's
 * state, or with null, which asks for the action. The document is fetched again in each call and
 * may be null, so it is tested before use.
 */
#include "shell/readdigit.h"

#include "dialogs/services.h"
#include "document/globals.h"
#include "document/shellhooks.h"
#include "document/tdat.h"
#include "tools/tdocapp.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "shell/mainframe.h"
#include "shell/qolmapp.h"

namespace {

// Takes a reference, so the caller must have tested the document for null; FrontScreenOnly makes
// that test itself.
bool Front(const TDocApp& doc) { return doc.cur.backScreen == 0; }

TPointI Point(const TMsg& msg) { return msg.pos; }

// The display flags that the three plain toggles flip before a redraw.
int DisplayToggleFlag(int id) {
  // 0 means that the id is not one of these toggles, and OnCmdMsg then goes on to its switch.
  switch (id) {
    case 32806: return static_cast<int>(kShowFrontSymmetry);
    case 32804: return static_cast<int>(kShowFixedDistances);
    case 32803: return static_cast<int>(kShowSharedSegments);
    default: return 0;
  }
}

// Input tools: command id and the input kind it selects (tool state 1).
struct TInputTool {
  int id;
  int kind;
  // True greys the item unless the front screen is showing; false leaves it enabled on both
  // screens.
  bool frontOnly;
};
// The first row with the id wins. Command 32867, for example, selects kind 3 and is enabled on the
// front screen only.
constexpr TInputTool kInputTools[] = {
    {32864, 0, false}, {32865, 1, false}, {32866, 2, false}, {32867, 3, true}, {34087, 4, true},
    {32868, 5, true},  {32869, 6, true},  {32870, 7, true},  {34090, 8, false},
};

// Shape and back-screen tools: command id and the tool state it starts.
struct TStateTool {
  int id;
  int state;
  int rule;  // 0 always, 1 front only, 2 back only
};
// Searched after kInputTools, so an id must not stand in both tables. Command 34101, for example,
// starts state 156 under rule 1, and 34148 starts state 173 under rule 2.
constexpr TStateTool kStateTools[] = {
    {34072, 9, 0},  {34101, 156, 1}, {34164, 5, 0},   {34165, 6, 0},   {34070, 7, 0},
    {34071, 8, 1},  {34158, 14, 1},  {34108, 11, 1},  {34073, 12, 1},  {34107, 13, 1},
    {34148, 173, 2}, {32776, 174, 2}, {32830, 200, 2}, {32831, 201, 2},
};

// A rule outside 0 to 2 never holds, so a mistyped row would leave its item greyed.
bool RuleHolds(int rule) {
  return rule == 0 || (rule == 1 && FrontScreenOnly()) || (rule == 2 && BackScreenOnly());
}

}  // namespace

CReadDigit::CReadDigit() = default;
CReadDigit::~CReadDigit() = default;

TDocApp* CReadDigit::Document() { return ::Doc(); }

int CReadDigit::CreateCanvas(TWinHandle frame, const TRectI& rect, int id) {
  return Create("TRDG", "", WinChild | WinVisible | WinEdge, rect, frame, id);
}

// The kind is stored before DrawInputKind is called, so the new value is already in place when the
// shell draws. Without a document nothing changes, not even the stored kind.
void CReadDigit::SetInputKind(int kind) {
  TDocApp* doc = Document();
  if (doc == nullptr) return;
  doc->SetTool(1);
  Dat().inputKind = kind;
  Shell().DrawInputKind();
}

// Returns 1 when the id belongs here, whether it was run or only asked about, and 0 to leave it to
// another target. Without a document it returns 0 for every id. An update request must never run
// the action, so each command branches on ui; where ui is not touched, the item keeps the state it
// came with.
int CReadDigit::OnCmdMsg(int id, TCmdUI* ui) {
  TDocApp* doc = Document();
  if (doc == nullptr) return 0;
  const bool front = Front(*doc);
  const TDat& dat = Dat();
  // The mask keeps the index at 0 or 1, whatever currentPage holds. As a lambda it reads the page
  // only when the ruler or border item asks for its check mark.
  auto page = [&]() -> PLTC& { return doc->pages[static_cast<std::size_t>(doc->cur.currentPage & 1)]; };

  for (const TInputTool& t : kInputTools) {
    if (t.id != id) continue;
    if (ui != nullptr) ui->Enable(!t.frontOnly || FrontScreenOnly());
    else SetInputKind(t.kind);
    return 1;
  }
  for (const TStateTool& t : kStateTools) {
    if (t.id != id) continue;
    if (ui != nullptr) ui->Enable(RuleHolds(t.rule));
    else doc->SetTool(t.state);
    return 1;
  }
  if (int flag = DisplayToggleFlag(id); flag != 0) {
    if (ui != nullptr) {
      ui->Enable(front);
      ui->SetCheck(dat.Shows(static_cast<uint32_t>(flag)));
    } else {
      // Exclusive-or flips just this flag and leaves the others alone. The scene has to be redrawn
      // before Present, or the old picture would be shown again.
      Dat().displayFlags ^= static_cast<uint32_t>(flag);
      doc->RedrawScene();
      doc->Present();
    }
    return 1;
  }

  switch (id) {
    case 34133:  // 颜色线
      if (ui != nullptr) ui->Enable(FrontScreenOnly());
      else {
        CSelClr dlg(*doc);
        dlg.DoModal(Handle());
      }
      return 1;
    case 34100:  // 扫描显示
      if (ui != nullptr) {
        // Needs reference groups as well as the front screen; the check mark follows the flag even
        // while the item is greyed.
        ui->Enable(front && doc->refGroups != nullptr);
        ui->SetCheck(dat.Shows(kShowScanLines));
      } else {
        doc->ToggleScanDisplay();
      }
      return 1;
    case 34044:  // 全号显示
      if (ui != nullptr) {
        ui->Enable(front);
        ui->SetCheck(dat.Shows(kShowAllSizes));
      } else {
        doc->ToggleAllSizes();
      }
      return 1;
    case 34103:  // 辅助显示
      if (ui != nullptr) {
        ui->Enable(front);
        ui->SetCheck(dat.Shows(kShowAuxiliary));
      } else {
        doc->ToggleAuxiliaryDisplay();
      }
      return 1;
    case 32808:  // 隐藏显示
      if (ui != nullptr) {
        ui->Enable(front);
        ui->SetCheck(dat.Shows(kShowHiddenFaded));
      } else {
        doc->TogglePictures();
      }
      return 1;
    case 32892:  // 恢复
      if (ui == nullptr) doc->RestoreView(3);
      return 1;
    case 34181:  // 满屏
      if (ui == nullptr) doc->RestoreView(0);
      return 1;
    case 32893:  // 换屏
      if (ui == nullptr) doc->SwitchScreen();
      return 1;
    case 32894:  // 清屏
      // Leaves before either branch, since a mere menu update must not clear anything.
      if (ui != nullptr) return 1;
      if (front) {
        // The default size series and the refresh follow only when NewPattern reports success; on
        // 0 or false the screen is left as it was. The back-screen branch treats ClearPage the
        // same way.
        if (doc->NewPattern()) {
          doc->RestoreDefaultSizeSeries();
          doc->RefreshAfterClear();
        }
      } else if (doc->ClearPage(doc->cur.currentPage)) {
        doc->RefreshBackScreenPage();
      }
      return 1;
    case 32917:  // 选区: the bottom strip between motif cells and piece positions
      if (ui == nullptr) Shell().ToggleBottomStripMode();
      return 1;
    case 32775:  // 选页
      if (ui == nullptr) {
        if (front) doc->NextLayer();
        else doc->SwitchPage();
      }
      return 1;
    case 32795:  // Alt+S: redraw
      if (ui == nullptr) {
        if (front) doc->RedrawScene();
        else doc->RedrawBackScreen();
        doc->Present();
      }
      return 1;
    case 32871:  // 开/关
      // The option is consulted only when the command runs, and picks between the serial digitizer
      // and the tablet.
      if (ui != nullptr) ui->Enable(FrontScreenOnly());
      else if (dat.HasOption(kOptSerialDigitizer)) doc->RunSerialDigitizer();
      else doc->RunTablet();
      return 1;
    case 32872:  // 信息
      if (ui == nullptr) doc->ShowDigitizerInfo();
      return 1;
    case 34039:  // 鞋样扩缩
      if (ui == nullptr) doc->OnGrade();
      return 1;
    case 32921:  // 清除扩缩
      if (ui == nullptr) doc->ClearGrading(1);
      return 1;
    case 32824:  // 全清方案
      if (ui == nullptr) doc->ClearGradingSchemes();
      return 1;
    case 34086:  // 选号输出
      if (ui == nullptr) doc->OnOutputSizes();
      return 1;
    case 34069:  // Ctrl+R
      if (ui == nullptr) doc->ShowStatistics();
      return 1;
    case 34112:  // 算料报表
      if (ui == nullptr) doc->OnMaterialReport();
      return 1;
    case 34152:  // 查正
      if (ui == nullptr) {
        if (front) doc->CheckDesign();
        else doc->PreviewPackedLayout();
      }
      return 1;
    case 32829:  // Alt+Q: accepted, does nothing
      return 1;
    case 32919:  // 标尺
      if (ui != nullptr) {
        ui->Enable(BackScreenOnly());
        ui->SetCheck((page().cut.flags & kCutRuler) != 0);
      } else {
        doc->TogglePageRuler();
      }
      return 1;
    case 34116:  // 边框
      if (ui != nullptr) {
        ui->Enable(BackScreenOnly());
        ui->SetCheck((page().cut.flags & kCutBorder) != 0);
      } else {
        doc->TogglePageBorder();
      }
      return 1;
    case 32896:  // 排位
      if (ui != nullptr) ui->Enable(BackScreenOnly());
      else doc->AutoLayout();
      return 1;
    case 32895:  // 顺序
      if (ui != nullptr) ui->Enable(BackScreenOnly());
      else doc->ShowCutOrder();
      return 1;
    default:
      return 0;
  }
}

// The scroll position is the source offset: with scroll at (40, 10), the window's top left pixel
// shows scene pixel (40, 10). Nothing is copied until both the window and the scene surface are
// valid.
void CReadDigit::OnPaint() {
  TDocApp* doc = Document();
  if (doc == nullptr || !doc->buffers.window.IsValid() || !doc->buffers.sceneDc.IsValid()) return;
  doc->buffers.window.BitBlt(0, 0, doc->client.Width(), doc->client.Height(), doc->buffers.sceneDc,
                             doc->buffers.scroll.x, doc->buffers.scroll.y);
}

void CReadDigit::OnSetCursor() {
  TDocApp* doc = Document();
  if (doc == nullptr) return;
  // Sets the shape only when it differs, which spares needless changes as the mouse moves.
  if (CursorShape() != doc->cur.cursor) SetCursorShape(doc->cur.cursor);
}

// SetCursorShape returns the shape it replaced, which is put back once the work is done. Only
// timer 0 writes the backup.
void CReadDigit::OnTimer(int id) {
  TDocApp* doc = Document();
  const int previous = SetCursorShape(kBusyCursorId);
  if (id == 0 && doc != nullptr) doc->WriteBackup();
  SetCursorShape(previous);
}

void CReadDigit::OnTabletPacket() {
  // Packets reach the canvas only outside the tablet loop, which drains its own queue; the
  // platform's tablet events keep no queue of their own here, so there is nothing to drop.
}

std::int64_t CReadDigit::OnMessage(const TMsg& msg) {
  TDocApp* doc = Document();
  const uint32_t flags = static_cast<uint32_t>(msg.wparam);
  switch (msg.id) {
    case MsgPaint:
      OnPaint();
      return 0;
    case MsgSetCursor:
      if (doc == nullptr) return DefaultHandling(msg);
      OnSetCursor();
      // 1 reports the message as handled, so default handling does not run and replace the
      // document's cursor.
      return 1;
    case MsgTimer:
      OnTimer(static_cast<int>(msg.wparam));
      return 0;
    case MsgLButtonDown:
      if (doc != nullptr) doc->OnLButtonDown(flags, Point(msg).x, Point(msg).y);
      return DefaultHandling(msg);
    case MsgRButtonDown:
      if (doc != nullptr) doc->OnRButtonDown(flags, Point(msg).x, Point(msg).y);
      return DefaultHandling(msg);
    case MsgMButtonDown:
      if (doc != nullptr) doc->OnMButtonDown(flags, Point(msg).x, Point(msg).y);
      return DefaultHandling(msg);
    case MsgMouseMove:
      if (doc != nullptr) doc->OnMouseMove(flags, Point(msg).x, Point(msg).y);
      return DefaultHandling(msg);
    case MsgLButtonUp:
      if (doc != nullptr) {
        // The position is recorded on both screens, but only the front screen gets the button-up
        // call.
        doc->cur.lastMouse = Point(msg);
        if (Front(*doc)) doc->OnLButtonUp();
      }
      return DefaultHandling(msg);
    case MsgTabletPacket:
      OnTabletPacket();
      return 0;
    case MsgOutputProgress:
    case MsgOutputEnded:
      if (doc != nullptr) doc->OnOutputMessage(msg);
      return 0;
    case MsgInitMenu:
      // The items of a tool's popup menu are the tool's to grey.
      if (doc != nullptr) {
        // A negative state means that the item is not the tool's, and default handling takes over;
        // 0 greys it and a positive value enables it.
        const int state = doc->PopupItemState(static_cast<int>(msg.wparam));
        if (state >= 0) return MenuUpdateHandled | (state != 0 ? MenuUpdateEnabled : std::int64_t{0});
      }
      return DefaultHandling(msg);
    default: {
      std::int64_t result = 0;
      // When the frame took the input, its result is returned and default handling is skipped.
      if (PassInputToFrame(Handle(), msg, result)) return result;
      return DefaultHandling(msg);
    }
  }
}
