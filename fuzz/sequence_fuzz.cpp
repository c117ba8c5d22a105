// libFuzzer target that drives the program the way the user does: the whole program (main
// frame, canvas, panels, document) on Qt's offscreen platform starts once; each input starts
// from a fixture pattern (a part with every element kind, two pieces, a graded series) and a
// page of three items, and its bytes are steps: clicks and drags at points on and near the
// records of the screen shown, mouse moves, keys (Delete, Esc, Enter, Tab, Space, Backspace,
// arrows, Ctrl+Z, Ctrl+Y, digits, F10), menu commands (those the menu enables at the time)
// and screen switches. A tool's own loop takes the following steps as its input. Dialogs,
// message boxes, popup menus and file dialogs are answered from the bytes as well.
//
// After every step the pattern validator (tests/support/validate.h) and the page checks
// below run; at the end the pattern saved and read back must compare equal to the one
// held, and so must the page. A failed check prints what it found and traps.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "document/globals.h"
#include "document/tdat.h"
#include "tools/tdocapp.h"
#include "geometry/bytes.h"
#include "model/copy.h"
#include "model/file/readfinish.h"
#include "model/file/xie.h"
#include "model/grade.h"
#include "model/pattern.h"
#include "model/propagate.h"
#include "model/pltc.h"
#include "platform/dialogs.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "platform/windows.h"
#include "resources/qolm_resources.h"
#include "shell/common/korvexapp.h"
#include "shell/mainframe.h"
#include "model/file/ptnfile.h"
#include "shell/qolmapp.h"
#include "tests/model/every_kind_fixture.h"
#include "tests/support/compare.h"
#include "tests/support/platform/test_dialog_host.h"
#include "tests/support/validate.h"

namespace {

// ---- the input ----

struct TInput {
  const uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t pos = 0;
  bool More() const { return pos < size; }
  uint8_t Byte() { return pos < size ? data[pos++] : 0; }
};
TInput gInput;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "sequence fuzzer: %s\n", what.c_str());
  std::fflush(stderr);
  __builtin_trap();
}

// ---- dialogs, message boxes, file dialogs, popup menus ----

// What the user types into an edit control.
constexpr const char* kTexts[] = {"0", "1", "2", "5", "10", "-1", "-50", "100", "0.5", "1000", "99999", "1e9", "", "abc"};

class TFuzzDialogs : public TDialogHost, public TPopupChooser {
 public:
  explicit TFuzzDialogs(std::string folder) : folder_(std::move(folder)) {
    SetDialogHost(this);
    SetPopupChooser(this);
  }

  int Run(TDialog& dlg, TWinHandle owner) override {
    // A few controls changed, then OK or Cancel; a dialog that stays open is cancelled.
    return RunDialogInMemory(dlg, *this, owner, surface_, [](TDialog& d) {
      const auto& controls = d.Template().controls;
      for (int n = gInput.Byte() % 4; n > 0 && d.IsRunning() && !controls.empty(); --n) {
        const TControlTemplate& c = controls[gInput.Byte() % controls.size()];
        if (c.id == kIdOk || c.id == kIdCancel) continue;
        switch (c.kind) {
          case CtlEdit: d.UserSetText(c.id, kTexts[gInput.Byte() % std::size(kTexts)]); break;
          case CtlButton:
          case CtlCheckBox:
          case CtlRadio: d.UserClick(c.id); break;
          case CtlComboBox:
          case CtlListBox: d.UserSelect(c.id, gInput.Byte() % std::max(1, d.ItemCount(c.id))); break;
          default: break;
        }
      }
      if (d.IsRunning()) d.UserClick(gInput.Byte() % 3 != 0 ? kIdOk : kIdCancel);
    });
  }
  void ControlChanged(TDialog&, int) override {}
  void EndRun(TDialog&) override {}
  int MessageBox(std::string_view, std::string_view, TBoxButtons buttons, TBoxIcon, TWinHandle) override {
    const bool first = gInput.Byte() % 2 == 0;
    if (buttons == BoxYesNo) return first ? kIdYes : kIdNo;
    if (buttons == BoxOkCancel) return first ? kIdOk : kIdCancel;
    return kIdOk;
  }
  // Mostly cancelled; else the file "fuzz" of the asked extension in the input's folder
  // (saved there before, or written by this very dialog's save).
  int FileDialog(TFileDialogRequest& request, TWinHandle) override {
    if (gInput.Byte() % 3 != 0) return 0;
    std::string ext = request.defaultExt.empty() ? "XIE" : request.defaultExt;
    request.fileName = folder_ + "fuzz." + ext;
    struct stat st {};
    if (!request.save && ::stat(request.fileName.c_str(), &st) != 0) return 0;
    return 1;
  }
  int ColourDialog(TColourRequest& request, TWinHandle) override {
    if (gInput.Byte() % 2 == 0) return 0;
    request.colour = gInput.Byte() * 0x010101u;
    return 1;
  }
  int Choose(std::span<const TPopupItem> items) override {
    std::vector<int> enabled;
    for (const TPopupItem& i : items)
      if (i.enabled) enabled.push_back(i.id);
    const uint8_t b = gInput.Byte();
    if (enabled.empty() || b % 5 == 0) return 0;  // dismissed
    return enabled[b % enabled.size()];
  }

 private:
  std::string folder_;
  TWindow surface_;
};

// ---- the program ----

// Commands the steps leave out: they reach devices, threads or the world outside (cutting,
// printing, the scanner and digitizers, the device dialog's test page, the help and About
// boxes), or end the program.
bool LeftOut(int id) {
  static const std::unordered_set<int> ids = {32800, 57664, 32833, 32910, 32853, 32854, 57616, 57665,
                                              32810, 32871, 32872, 34207, 32873, 32901};
  return ids.contains(id);
}

std::vector<int> MenuCommands() {
  std::vector<int> ids;
  for (const TMenuResource& m : QolmResources().menus)
    for (const TMenuRow& r : m.rows)
      if (r.id != 0 && !LeftOut(r.id) && std::find(ids.begin(), ids.end(), r.id) == ids.end()) ids.push_back(r.id);
  return ids;
}

struct TProgram {
  std::string folder;  // program folder; data folder under it
  std::unique_ptr<TFuzzDialogs> dialogs;
  std::unique_ptr<CQolmApp> app;
  std::vector<int> commands;
  TPattern fixture;
  TDat settings;
  int32_t startPrevTool = 0;
  TCursorState startCursor;
  TPointI startCursorPos;

  TProgram() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string tmpl = (std::filesystem::temp_directory_path() / "qolm-sequence-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) Fail("no temporary folder");
    folder = tmpl + "/";
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    SetProgramFolder(folder);
    SetProfileFile(folder + "profile.ini");
    std::filesystem::create_directories(folder + "data");
    dialogs = std::make_unique<TFuzzDialogs>(folder + "data/");
    StartPlatform();
    app = std::make_unique<CQolmApp>();
    if (app->InitInstance() != 1) Fail("the program did not start");
    TMsg m;
    while (PeekMsg(m, false)) {
    }
    startPrevTool = Doc().prevTool;
    startCursor = Doc().cur;
    startCursorPos = CursorPos();
    commands = MenuCommands();
    // The command of each index a step names, for writing seeds by hand.
    if (std::getenv("QOLM_SEQUENCE_COMMANDS") != nullptr)
      for (std::size_t i = 0; i < commands.size(); ++i)
        std::fprintf(stderr, "%zu %d %s\n", i, commands[i], MenuItemText(131, commands[i]).c_str());
    TDat& dat = Dat();
    dat.optionFlags &= ~kOptAutoSave;
    dat.folders[kFolderData] = folder + "data/";
    settings = dat;
    BuildFixture();
  }

  TDocApp& Doc() { return *app->MainFrame()->Document(); }
  CMainFrame& Frame() { return *app->MainFrame(); }

  // A part of layer 0 with every element kind and two pieces, graded to the series' sizes
  // with the graded copies saved.
  void BuildFixture() {
    EveryKind fx(0);
    Grade(fx.pattern);
    fx.pattern.series.flags |= kSeriesSaveGraded;
    // Settled as an opened pattern is: numbered, rebuilt.
    FinishPatternRead(fx.pattern);
    SwapPatterns(fixture, fx.pattern);
  }

  // Three items on the page: an outline with an inner line and a label, a triangle with a
  // stitch mark, a notch and a slot line alone.
  static void BuildPage(PLTC& page) {
    NewOutNode(page.paths, std::vector<TPointF>{{1000, 1000}, {9000, 1000}, {9000, 6000}, {1000, 6000}, {1000, 1000}},
               kOutKindOutline | (kToolTypeFullCut << kOutToolTypeShift), 1);
    NewOutNode(page.paths, std::vector<TPointF>{{2000, 2000}, {8000, 5000}}, kOutKindInner | (kToolTypePen << kOutToolTypeShift), 1);
    NewOutNode(page.paths, std::vector<TPointF>{{5000, 3500}}, kOutKindLabel | (kToolTypePen << kOutToolTypeShift), 1);
    NewOutNode(page.paths, std::vector<TPointF>{{12000, 1000}, {20000, 1000}, {16000, 7000}, {12000, 1000}},
               kOutKindOutline | (kToolTypeFullCut << kOutToolTypeShift), 2);
    NewOutNode(page.paths, std::vector<TPointF>{{16000, 3000}}, kOutKindStitch | (kToolTypeFullCut << kOutToolTypeShift), 2);
    NewOutNode(page.paths, std::vector<TPointF>{{13000, 8000}, {13500, 8800}, {14000, 8000}},
               kOutKindNotch | (kToolTypeHalfCut << kOutToolTypeShift), 3);
    NewOutNode(page.paths, std::vector<TPointF>{{15000, 8500}, {19000, 8500}}, kOutKindSlot | (kToolTypeHalfCut << kOutToolTypeShift), 3);
    page.nextItemId = 4;
  }

  // Every input starts alike: the front screen with the fixture and its one snapshot, the
  // page of three items with its one, the settings as at start, no tool running.
  void Reset() {
    TMsg m;
    while (PeekMsg(m, false)) {
    }
    TDocApp& doc = Doc();
    if (doc.cur.backScreen != 0) doc.SwitchScreen();
    Dat() = settings;
    doc.ClearPatternState(nullptr);
    FreeRefGroupList(doc.refGroups);
    doc.pick.group = nullptr;
    doc.DeletePictures();
    TPattern copy;
    CopyFrom(copy, fixture);
    SwapPatterns(doc.pattern, copy);
    doc.pattern.modified = 0;
    doc.RestartUndoRing();
    for (PLTC& page : doc.pages) {
      FreeOutNodeList(page.paths);
      FreeKnifeLayoutList(page.knifeLayouts);
      page.ClearUndo();
      page.step = 0;
      page.picks.fill(TPickSlot{});
      page.tool = page.prevTool = kPageFirstTool;
      BuildPage(page);
      page.PushSnapshot();
      page.modified = 0;
      page.current->modified = 0;
    }
    doc.SetTool(0);
    doc.prevTool = startPrevTool;  // Tab goes back to it
    // The bottom strip's motif cells empty, as the program folder without Qolm.ptn had
    // them: a cell stored by one input must not reach the next.
    for (int n = 0; n < kMotifCellCount; ++n) Frame().BottomStrip().Cell(n).Clear();
    // The mouse where it was at start: tools read the last pixel and the system's cursor.
    doc.cur = startCursor;
    SetCursorPos(startCursorPos);
    Dat().currentLayer = 0;
    doc.ZoomToLayer(-1);
    doc.RedrawScene();
    doc.Present();
    if (std::getenv("QOLM_SEQUENCE_TRACE") != nullptr)
      std::fprintf(stderr, "reset: scale %g fit %g saved %g origin %d,%d buffer %d,%d scroll %d,%d world %g,%g mouse %d,%d prev %d\n",
                   doc.view.scale, doc.view.fitScale, doc.view.savedScale, doc.view.screenOrigin.x,
                   doc.view.screenOrigin.y, doc.view.bufferOrigin.x, doc.view.bufferOrigin.y, doc.buffers.scroll.x,
                   doc.buffers.scroll.y, doc.cur.world.x, doc.cur.world.y, doc.cur.lastMouse.x, doc.cur.lastMouse.y,
                   doc.prevTool);
  }
};

TProgram& Program() {
  static TProgram* program = new TProgram;  // kept for the whole run
  return *program;
}

// ---- steps ----

// Points on the records of the screen shown, in canvas pixels: control and rendered points
// of the lines, element anchors, piece outlines, or the page's path points.
std::vector<TPointI> Targets(TDocApp& doc) {
  std::vector<TPointF> world;
  if (doc.cur.backScreen != 0) {
    for (const TOutNode* n = doc.CurrentPageOf().paths; n != nullptr; n = n->next)
      for (std::size_t i = 0; i < n->points.size(); i += 1 + n->points.size() / 8) world.push_back(n->points[i]);
  } else {
    for (const TPart* p = &doc.pattern.first; p != nullptr; p = p->next) {
      for (const TLine* list : {p->outlineLines, p->innerLines})
        for (const TLine* l = list; l != nullptr; l = l->next) {
          for (const TVertex& v : l->vertices) world.push_back(v.Pt());
          if (l->points.size() > 2) world.push_back(l->points[l->points.size() / 2]);
        }
      for (const TDZ* s = p->stitchMarks; s != nullptr; s = s->next) world.push_back({s->x, s->y});
      for (const TMotif* s = p->motifs; s != nullptr; s = s->next) world.push_back({s->x, s->y});
      for (const TNotch* s = p->notches; s != nullptr; s = s->next) world.push_back({s->x, s->y});
      for (const TText* s = p->texts; s != nullptr; s = s->next) world.push_back({s->x, s->y});
      for (const TSizeLabel* s = p->sizeLabels; s != nullptr; s = s->next) world.push_back({s->x, s->y});
      for (const TBasePoint* s = p->basePoints; s != nullptr; s = s->next) world.push_back({s->x, s->y});
    }
    for (const TPiece* pc = doc.pattern.pieces; pc != nullptr; pc = pc->next)
      for (std::size_t i = 0; i < pc->outline.size(); i += 1 + pc->outline.size() / 6) world.push_back(pc->outline[i]);
  }
  std::vector<TPointI> pixels;
  for (TPointF p : world) pixels.push_back(doc.WorldToScreen(p));
  return pixels;
}

// A point on or near a record (or anywhere on the canvas).
TPointI Target(TDocApp& doc, const TRectI& canvas) {
  const uint8_t which = gInput.Byte();
  const uint8_t near = gInput.Byte();
  const std::vector<TPointI> targets = Targets(doc);
  if (targets.empty() || which >= 240) return {which * canvas.Width() / 256, near * canvas.Height() / 256};
  TPointI p = targets[which % targets.size()];
  p.x += (near & 15) - 8;
  p.y += (near >> 4) - 8;
  p.x = std::clamp(p.x, 0, canvas.Width() - 1);
  p.y = std::clamp(p.y, 0, canvas.Height() - 1);
  return p;
}

void PostMouse(TWinHandle win, std::uint32_t id, TPointI p, std::uint32_t keys) {
  TMsg m;
  m.win = win;
  m.id = id;
  m.pos = p;
  m.keyState = keys;
  std::uint64_t f = 0;
  if (keys & KeyStateLeft) f |= MouseKeyLeft;
  if (keys & KeyStateRight) f |= MouseKeyRight;
  if (keys & KeyStateShift) f |= MouseKeyShift;
  if (keys & KeyStateCtrl) f |= MouseKeyCtrl;
  m.wparam = f;
  m.screen = ClientToScreen(win, p);
  m.time = TickCount();
  PostRecord(m);
}

void PostKey(TWinHandle win, std::uint32_t key, std::uint32_t keys) {
  TMsg m;
  m.win = win;
  m.id = MsgKeyDown;
  m.wparam = key;
  m.lparam = 1;
  m.keyState = keys;
  m.time = TickCount();
  PostRecord(m);
  m.id = MsgKeyUp;
  PostRecord(m);
}

struct TKeyStep {
  std::uint32_t key;
  std::uint32_t keys;
};
constexpr TKeyStep kKeys[] = {
    {KeyDelete, 0}, {KeyEscape, 0}, {KeyReturn, 0}, {KeyTab, 0}, {KeySpace, 0}, {KeyBack, 0},
    {KeyA + 25, KeyStateCtrl} /* Ctrl+Z */, {KeyA + 24, KeyStateCtrl} /* Ctrl+Y */, {KeyF10, 0},
    {KeyLeft, 0}, {KeyRight, 0}, {KeyUp, 0}, {KeyDown, 0}, {KeyPrior, 0}, {KeyNext, 0},
    {Key0, 0}, {Key0 + 1, 0}, {Key0 + 2, 0}, {Key0 + 3, 0}, {Key0 + 4, 0}, {Key0 + 5, 0},
    {Key0 + 6, 0}, {Key0 + 7, 0}, {Key0 + 8, 0}, {Key0 + 9, 0}, {KeyDelete, KeyStateShift},
    {KeyReturn, KeyStateCtrl}, {KeyTab, KeyStateShift},
};

// Posts the messages of the next step; false at the end of the input.
bool PostStep(TProgram& program) {
  if (!program.app->MainFrame()) return false;
  TDocApp& doc = program.Doc();
  // The save of an untitled pattern (F2) writes into the current folder: into the input's
  // folder here, as though the user had named the pattern.
  if (doc.front.name == kUntitledName) doc.front.name = program.folder + "data/vudorar.xie";
  CMainFrame& frame = program.Frame();
  const TWinHandle canvas = frame.Canvas().Handle();
  if (!gInput.More()) return false;
  const TRectI area = doc.client;
  const uint8_t op = gInput.Byte();
  static const bool trace = std::getenv("QOLM_SEQUENCE_TRACE") != nullptr;
  if (trace)
    std::fprintf(stderr, "step op %u at byte %zu: screen %d tool %d step %d, %zu records\n", op % 8, gInput.pos - 1,
                 doc.cur.backScreen, doc.tool, doc.step, Targets(doc).size());
  const std::uint32_t mods = (op & 0x40 ? KeyStateShift : 0) | (op & 0x80 ? KeyStateCtrl : 0);
  switch (op % 8) {
    case 0:
    case 1: {  // a click, mostly with the left button
      const TPointI p = Target(doc, area);
      const bool right = op % 8 == 1;
      const std::uint32_t button = right ? KeyStateRight : KeyStateLeft;
      PostMouse(canvas, MsgMouseMove, p, mods);
      PostMouse(canvas, right ? MsgRButtonDown : MsgLButtonDown, p, mods | button);
      PostMouse(canvas, right ? MsgRButtonUp : MsgLButtonUp, p, mods);
      break;
    }
    case 2: {  // a drag from one record to another
      const TPointI a = Target(doc, area);
      const TPointI b = Target(doc, area);
      PostMouse(canvas, MsgMouseMove, a, mods);
      PostMouse(canvas, MsgLButtonDown, a, mods | KeyStateLeft);
      for (int i = 1; i <= 3; ++i)
        PostMouse(canvas, MsgMouseMove, {a.x + (b.x - a.x) * i / 3, a.y + (b.y - a.y) * i / 3}, mods | KeyStateLeft);
      PostMouse(canvas, MsgLButtonUp, b, mods);
      break;
    }
    case 3:  // the mouse moved there
      PostMouse(canvas, MsgMouseMove, Target(doc, area), mods);
      break;
    case 4:
    case 5: {  // a key to the frame (accelerators become their commands)
      const TKeyStep k = kKeys[gInput.Byte() % std::size(kKeys)];
      PostKey(frame.Handle(), k.key, k.keys);
      break;
    }
    case 6: {  // a menu command the menu offers now
      const int id = program.commands[(gInput.Byte() | (gInput.Byte() << 8)) % program.commands.size()];
      if (!IsMenuCommandEnabled(frame.Handle(), id)) break;
      TMsg m;
      m.win = frame.Handle();
      m.id = MsgCommand;
      m.wparam = static_cast<std::uint64_t>(id);
      m.time = TickCount();
      PostRecord(m);
      break;
    }
    default: {  // the screen switch, or the program losing the focus
      if (op & 0x10) {
        TMsg m;
        m.win = canvas;
        m.id = MsgDeactivated;
        PostRecord(m);
        m.win = frame.BottomStrip().Handle();
        PostRecord(m);
      } else {
        PostKey(frame.Handle(), KeyF10, 0);
      }
      break;
    }
  }
  return true;
}

// A tool's own loop that waits takes the next step; past the end of the input it is sent
// what ends every loop: the deactivation, then Esc, then the right button.
class TFuzzMessages : public TMessageSource {
 public:
  explicit TFuzzMessages(TProgram& program) : program_(program) { SetMessageSource(this); }
  void Restart() { endings_ = 0; }
  int Produce() override {
    if (PostStep(program_)) return 1;
    CMainFrame* frame = program_.app->MainFrame();
    if (frame == nullptr || ++endings_ > 64) Fail("a loop waits for input that never comes");
    TMsg m;
    switch (endings_ % 3) {
      case 1:
        m.win = frame->Canvas().Handle();
        m.id = MsgDeactivated;
        PostRecord(m);
        break;
      case 2: PostKey(frame->Handle(), KeyEscape, 0); break;
      default:
        PostMouse(frame->Canvas().Handle(), MsgRButtonDown, {10, 10}, KeyStateRight);
        PostMouse(frame->Canvas().Handle(), MsgRButtonUp, {10, 10}, 0);
        break;
    }
    return 1;
  }

 private:
  TProgram& program_;
  int endings_ = 0;
};

// Dispatches what is queued as the main loop does.
void Drain(TProgram& program) {
  TMsg m;
  int guard = 0;
  while (PeekMsg(m, false)) {
    if (m.id == MsgQuit) continue;
    if (m.id == MsgCommand && (m.wparam & 0xFFFF) == static_cast<unsigned>(kAboutCommand)) continue;
    CQolmApp::DispatchCommand(m);
    if (program.app->MainFrame() == nullptr) Fail("the main window closed");
    if (++guard > 100000) Fail("the queue never empties");
  }
}

// ---- checks ----

// The page's paths and ring: every list ends, every point is finite, ids lie below the next
// one, and the ring's three pointers lie on it in order.
std::vector<std::string> ValidatePage(const PLTC& page, const char* name) {
  std::vector<std::string> problems;
  auto checkList = [&](const TOutNode* list, int32_t nextId, const std::string& what) {
    std::size_t n = 0;
    for (const TOutNode* p = list; p != nullptr; p = p->next) {
      if (++n > 10000000) {
        problems.push_back(what + ": the list does not end");
        return;
      }
      for (TPointF q : p->points)
        if (!std::isfinite(q.x) || !std::isfinite(q.y)) {
          problems.push_back(what + ": a point is not finite");
          break;
        }
      if (p->itemId < 0 || p->itemId >= std::max(nextId, 1))
        problems.push_back(what + ": item id " + std::to_string(p->itemId) + " at or past the next id " + std::to_string(nextId));
    }
  };
  checkList(page.paths, page.nextItemId, std::string(name) + " paths");
  if (page.oldest == nullptr || page.current == nullptr || page.writeCursor == nullptr) {
    problems.push_back(std::string(name) + ": no undo ring");
    return problems;
  }
  int steps = 0;
  bool sawCurrent = false;
  const TPageSnapshot* n = page.oldest;
  for (; n != page.writeCursor && steps < 40; n = n->forward, ++steps) {
    if (n == page.current) sawCurrent = true;
    checkList(n->paths, n->nextItemId, std::string(name) + " snapshot " + std::to_string(steps));
  }
  if (n != page.writeCursor) problems.push_back(std::string(name) + ": the write cursor is not on the ring");
  if (!sawCurrent && page.current != page.writeCursor) problems.push_back(std::string(name) + ": the current snapshot lies outside");
  return problems;
}

void Check(TProgram& program, const char* when) {
  TDocApp& doc = program.Doc();
  std::vector<std::string> problems = ValidatePattern(doc.pattern);
  for (int i = 0; i < 2; ++i) {
    const auto page = ValidatePage(doc.pages[static_cast<std::size_t>(i)], i == 0 ? "page 1" : "page 2");
    problems.insert(problems.end(), page.begin(), page.end());
  }
  if (problems.empty()) return;
  std::string text = std::string("after ") + when + ":";
  for (const std::string& p : problems) text += "\n  " + p;
  Fail(text);
}

// What the file leaves out of a pattern: the grading results (per-size increments and
// output choices, the base points' factors and displacements, the fixed-distance rules'
// anchors and offsets, the control-point indices of shared segments and rules), which
// grading makes again.
void DropUnstored(TPattern& p) {
  p.series.increments.clear();
  p.series.output.clear();
  for (TPart* part = &p.first; part != nullptr; part = part->next) {
    for (TBasePoint* b = part->basePoints; b != nullptr; b = b->next) {
      b->factors.clear();
      b->displacements.clear();
    }
    for (TFixDist* f = part->fixDists; f != nullptr; f = f->next) {
      f->anchors.clear();
      f->offsets.clear();
      f->index = {};
    }
    for (TShared* s = part->shared; s != nullptr; s = s->next) s->index = {};
  }
}

// Saved and read back, the pattern and the pages compare equal to what is held: the
// pattern as the reader finishes one it has read (layers, base point numbers, everything
// rebuilt), without what the file leaves out.
void CheckRoundTrip(TProgram& program) {
  TDocApp& doc = program.Doc();
  if (CheckFileFormat(doc.pattern) == TFileFit::kFits) {
    ByteWriter w;
    if (!WritePatternFile(doc.pattern, w)) Fail("a pattern that fits its file was not written");
    TPattern back;
    if (LoadPatternBlock(back, w.data()) < 0) Fail("the saved pattern does not open again");
    TPattern held;
    CopyFrom(held, doc.pattern);
    if ((held.series.flags & kSeriesSaveGraded) == 0)
      for (TPart* part = &held.first; part != nullptr; part = part->next) ClearGraded(*part);
    DropUnstored(held);
    FinishPatternRead(held);
    DropUnstored(back);
    TCompareOptions options;
    options.skipComputed = true;
    options.skipModified = true;
    options.skipViewFlags = true;
    const std::vector<std::string> differences = ComparePatterns(held, back, options);
    if (!differences.empty()) {
      std::string text = "the pattern read back differs:";
      for (const std::string& d : differences) text += "\n  " + d;
      Fail(text);
    }
  }
  for (const PLTC& page : doc.pages) {
    ByteWriter w;
    WritePageFile(page, w);
    PLTC back;
    back.FreePaths();
    if (ReadPageFile(w.data(), back) == kPageGenNone) Fail("the saved page does not open again");
    const TOutNode* a = page.paths;
    const TOutNode* b = back.paths;
    // The skip and send bits belong to one output, not to the file.
    constexpr uint32_t kKept = ~(kOutSkip | kOutSend);
    for (int i = 0; a != nullptr && b != nullptr; a = a->next, b = b->next, ++i)
      if (a->points != b->points || (a->flags & kKept) != b->flags || a->itemId != b->itemId)
        Fail("path " + std::to_string(i) + " read back differs: flags " + std::to_string(a->flags) + " / " +
             std::to_string(b->flags) + ", item " + std::to_string(a->itemId) + " / " + std::to_string(b->itemId) +
             ", points " + std::to_string(a->points.size()) + " / " + std::to_string(b->points.size()));
    if (a != nullptr || b != nullptr) Fail("the page read back has another number of paths");
  }
}

}  // namespace

// The third-party leaks the tests suppress (fontconfig, Qt's plugins).
extern "C" const char* __lsan_default_options() { return "suppressions=" QOLM_LSAN_SUPPRESSIONS; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  TProgram& program = Program();
  static TFuzzMessages messages(program);
  program.Reset();
  gInput = TInput{data, size, 0};
  messages.Restart();
  Check(program, "the start");
  int step = 0;
  while (PostStep(program)) {
    Drain(program);
    Check(program, ("step " + std::to_string(++step)).c_str());
  }
  // Whatever tool still runs is ended as the user would: Esc.
  PostKey(program.Frame().Handle(), KeyEscape, 0);
  Drain(program);
  Check(program, "the end");
  CheckRoundTrip(program);
  return 0;
}
