// libFuzzer target that drives the program the way the user does: the whole program (main
// frame, canvas, panels, document) on Qt's offscreen platform starts once; each input starts
// from a fixture pattern (a part with every element kind, two pieces, a graded series), or
// from a start state drawn by the program's own tools when it started (an input that begins
// with kDrawnStartTag), and a page of three items. Its bytes are steps: clicks and drags at
// points on and near the records of the screen shown (Shift, Ctrl and Alt held or not),
// mouse moves, keys (Delete, Esc, Enter, Tab, Space, Backspace, arrows, Ctrl+Z, Ctrl+Y,
// digits, F10), menu commands (those the menu enables at the time), screen switches, and
// clicks, right clicks, double clicks and drags on the bottom strip's cells and corners. A
// tool's own loop takes the following steps as its input. Dialogs (their edits, boxes,
// lists and spinners), message boxes, popup menus and file dialogs are answered from the
// bytes as well.
//
// After every step the pattern validator (tests/support/validate.h) and the page checks
// below run; after a step that an undo ring records, Ctrl+Z must give back the pattern (or
// the page) as it was before the step and Ctrl+Y as it was after; at the end the pattern
// saved and read back must compare equal to the one held, and so must the page. A failed
// check prints what it found and traps.
//
// With QOLM_SEQUENCE_SEEDS set to a folder, the program writes there the seeds that start
// each line and part tool of kSeedRows on the drawn start states, and ends.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "document/globals.h"
#include "document/tdat.h"
#include "document/tpic.h"
#include "document/undo.h"
#include "model/cutsettings.h"
#include "tools/tdocapp.h"
#include "geometry/bytes.h"
#include "geometry/nearest.h"
#include "model/copy.h"
#include "model/line.h"
#include "model/file/readfinish.h"
#include "model/file/xie.h"
#include "model/grade.h"
#include "model/pattern.h"
#include "model/patternq.h"
#include "model/propagate.h"
#include "model/pltc.h"
#include "platform/dialogs.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "platform/windows.h"
#include "resources/attrdialogs.h"
#include "resources/outdialogs.h"
#include "resources/qolm_resources.h"
#include "resources/rowdialogs.h"
#include "resources/toolnames.h"
#include "resources/valuedialogs.h"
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
// The tools in whose state a step made a front-screen undo step.
std::set<int> gReach;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "sequence fuzzer: %s\n", what.c_str());
  std::fflush(stderr);
  __builtin_trap();
}

// ---- dialogs, message boxes, file dialogs, popup menus ----

TMsg MouseMsg(TWinHandle win, std::uint32_t id, TPointI p, std::uint32_t keys);

// What the user types into an edit control.
constexpr const char* kTexts[] = {"0", "1", "2", "5", "10", "-1", "-50", "100", "0.5", "1000", "99999", "1e9", "", "abc"};

class TFuzzDialogs : public TDialogHost, public TPopupChooser {
 public:
  explicit TFuzzDialogs(std::string folder) : folder_(std::move(folder)) {
    SetDialogHost(this);
    SetPopupChooser(this);
  }

  // Answers of the start states' drawing, taken in turn before the input's bytes: the step,
  // then OK.
  std::deque<std::function<void(TDialog&)>> answers;

  int Run(TDialog& dlg, TWinHandle owner) override {
    if (!answers.empty()) {
      std::function<void(TDialog&)> step = std::move(answers.front());
      answers.pop_front();
      return RunDialogInMemory(dlg, *this, owner, surface_, [&step](TDialog& d) {
        step(d);
        if (d.IsRunning()) d.UserClick(kIdOk);
      });
    }
    // A few controls changed, then OK or Cancel; a dialog that stays open is cancelled.
    return RunDialogInMemory(dlg, *this, owner, surface_, [](TDialog& d) {
      const auto& controls = d.Template().controls;
      for (int n = gInput.Byte() % 4; n > 0 && d.IsRunning() && !controls.empty(); --n) {
        const uint8_t chosen = gInput.Byte();
        const TControlTemplate& c = controls[chosen % controls.size()];
        if (c.id == kIdOk || c.id == kIdCancel) continue;
        switch (c.kind) {
          case CtlEdit: d.UserSetText(c.id, kTexts[gInput.Byte() % std::size(kTexts)]); break;
          case CtlButton:
          case CtlCheckBox:
          case CtlRadio: d.UserClick(c.id); break;
          case CtlComboBox:
          case CtlListBox: d.UserSelect(c.id, gInput.Byte() % std::max(1, d.ItemCount(c.id))); break;
          case CtlCustom: Spin(d, c, static_cast<unsigned>(chosen / controls.size())); break;
          default: break;
        }
      }
      if (d.IsRunning()) d.UserClick(gInput.Byte() % 3 != 0 ? kIdOk : kIdCancel);
    });
  }
  // A spinner (or another control with a window of its own) clicked as the user clicks it:
  // the left button steps up, the right one down, with Shift or Ctrl for the larger steps,
  // one to four times. how is what the byte that chose the control leaves over, so that the
  // input's later bytes stay where they were.
  static void Spin(TDialog& d, const TControlTemplate& c, unsigned how) {
    const TWinHandle win = d.ItemWindow(c.id);
    if (win == 0) return;
    const bool up = (how & 1) == 0;
    const std::uint32_t keys = (how & 2 ? KeyStateShift : 0) | (how & 4 ? KeyStateCtrl : 0);
    // The upper half of an up-down control steps up, the lower half down.
    const TPointI p{(c.rect.right - c.rect.left) / 2, up ? 1 : std::max(c.rect.bottom - c.rect.top - 2, 1)};
    for (unsigned n = 1 + (how >> 3) % 4; n > 0 && d.IsRunning(); --n) {
      DispatchMsg(MouseMsg(win, up ? MsgLButtonDown : MsgRButtonDown, p, keys | (up ? KeyStateLeft : KeyStateRight)));
      DispatchMsg(MouseMsg(win, up ? MsgLButtonUp : MsgRButtonUp, p, keys));
    }
  }
  void ControlChanged(TDialog&, int) override {}
  void EndRun(TDialog&) override {}
  int MessageBox(std::string_view, std::string_view, TBoxButtons buttons, TBoxIcon, TWinHandle) override {
    const bool first = gInput.Byte() % 2 == 0;
    if (buttons == BoxYesNo) return first ? kIdYes : kIdNo;
    if (buttons == BoxOkCancel) return first ? kIdOk : kIdCancel;
    if (buttons == BoxYesNoCancel) return first ? kIdYes : gInput.Byte() % 2 == 0 ? kIdNo : kIdCancel;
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

class TFuzzMessages;

// An input that starts with this byte starts from the drawn start state its next byte names
// (modulo their number); any other input from the fixture.
constexpr uint8_t kDrawnStartTag = 0xA7;
constexpr int kDrawnStarts = 3;

struct TProgram {
  std::string folder;  // program folder; data folder under it
  std::unique_ptr<TFuzzDialogs> dialogs;
  std::unique_ptr<CQolmApp> app;
  std::vector<int> commands;
  TFuzzMessages* messages = nullptr;  // kept for the whole run
  TPattern fixture;
  TPattern drawn[kDrawnStarts];  // drawn by the program's tools when the program starts
  TDat settings;
  int32_t startPrevTool = 0;
  TCursorState startCursor;
  TPointI startCursorPos;
  int startStripMode = 0;
  int startStripCell = 0;
  TFrontSetup startFrontSetup;
  std::array<TCutSettings, 2> startCuts;
  // The view and the area it fits, of the front screen and each page: 新建 or an input
  // area chosen in one input must not fit the next one's view.
  TPointF startArea;
  TViewWords startView;
  std::array<TViewWords, 2> startPageViews;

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
    startStripMode = Frame().BottomStrip().Mode();
    startStripCell = Frame().BottomStrip().CurrentCell();
    startFrontSetup = Doc().front.setup;
    for (std::size_t i = 0; i < startCuts.size(); ++i) startCuts[i] = Doc().pages[i].cut;
    startArea = Doc().area;
    startView = Doc().view;
    for (std::size_t i = 0; i < startPageViews.size(); ++i) startPageViews[i] = Doc().pages[i].view;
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

  // Every input starts alike: the front screen with the fixture (or the drawn start state
  // start, from 0) and its one snapshot, the page of three items with its one, the settings
  // as at start, the data folder empty, no tool running.
  void Reset(int start = -1) {
    TMsg m;
    while (PeekMsg(m, false)) {
    }
    TDocApp& doc = Doc();
    if (doc.cur.backScreen != 0) doc.SwitchScreen();
    Dat() = settings;
    // The cut settings of the front setup and of the pages as at start: 切割设置's OK
    // in one input must not reach the next.
    doc.front.setup = startFrontSetup;
    for (std::size_t i = 0; i < startCuts.size(); ++i) doc.pages[i].cut = startCuts[i];
    doc.area = startArea;
    doc.view = startView;
    for (std::size_t i = 0; i < startPageViews.size(); ++i) doc.pages[i].view = startPageViews[i];
    // The data folder empty again: a file one input saved must not open in the next.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder + "data", ec))
      std::filesystem::remove_all(entry.path(), ec);
    doc.ClearPatternState(nullptr);
    FreeRefGroupList(doc.refGroups);
    doc.pick.group = nullptr;
    doc.DeletePictures();
    TPattern copy;
    CopyFrom(copy, start < 0 ? fixture : drawn[start]);
    SwapPatterns(doc.pattern, copy);
    // Shown as the display has it, as an opened pattern is.
    if ((doc.pattern.series.flags & kSeriesHasGraded) != 0)
      ShowSize(doc.pattern, Dat().Shows(kShowAllSizes), Dat().Shows(kShowSizeMode));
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
    doc.RegradeKeyRunEnded();      // the port failure is told again, as in a new run
    // The bottom strip's motif cells empty, as the program folder without Qolm.ptn had
    // them: a cell stored by one input must not reach the next.
    CPtn& strip = Frame().BottomStrip();
    for (int n = 0; n < kMotifCellCount; ++n) strip.Cell(n).Clear();
    // The strip in the mode, on the cell and the position it started with.
    if (strip.Mode() != startStripMode) strip.ToggleMode();
    strip.ResetPosition();
    strip.SelectCell(startStripCell);
    strip.PaintAll();
    strip.BlitBuffer();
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

TMsg MouseMsg(TWinHandle win, std::uint32_t id, TPointI p, std::uint32_t keys) {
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
  return m;
}

void PostMouse(TWinHandle win, std::uint32_t id, TPointI p, std::uint32_t keys) {
  PostRecord(MouseMsg(win, id, p, keys));
}

TMsg KeyMsg(TWinHandle win, std::uint32_t id, std::uint32_t key, std::uint32_t keys) {
  TMsg m;
  m.win = win;
  m.id = id;
  m.wparam = key;
  m.lparam = 1;
  m.keyState = keys;
  m.time = TickCount();
  return m;
}

void PostKey(TWinHandle win, std::uint32_t key, std::uint32_t keys) {
  PostRecord(KeyMsg(win, MsgKeyDown, key, keys));
  PostRecord(KeyMsg(win, MsgKeyUp, key, keys));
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

// Where the bottom strip is clicked, in its client pixels: the centre of each cell (the ten
// piece positions of the page shown, or the forty motif cells), the output-mark corner of
// each piece cell, the motif cells' size fields, the page digit and the mode corner.
std::vector<TPointI> StripPlaces(const CPtn& strip) {
  const TRectI& r = strip.StripRect();
  const int w = r.right, h = r.bottom, half = h / 2;
  std::vector<TPointI> places;
  if (strip.Mode() == 1) {
    const int cell = strip.PieceCellWidth();
    for (int i = 0; i < 10; ++i) places.push_back({i * cell + cell / 2, half});
    for (int i = 0; i < 10; ++i) places.push_back({(i + 1) * cell - 5, 4});
  } else {
    const int cell = strip.MotifCellWidth();
    for (int i = 0; i < kMotifCellCount; ++i)
      places.push_back({(i % kMotifRowLength) * cell + cell / 2, i < kMotifRowLength ? h / 4 : 3 * h / 4});
    for (int x : {w - 50, w - 30})
      for (int y : {half - 7, half + 18}) places.push_back({x, y});
  }
  places.push_back({w - 8, 8});      // the page digit
  places.push_back({w - 8, h - 8});  // the mode corner
  return places;
}

// A step on the bottom strip: a click, a right click (whose popup takes its row from the
// input), a double click, or a drag from one place to another; Alt held when the step's
// second byte says so.
void PostStripStep(CPtn& strip, std::uint32_t keys) {
  const TWinHandle win = strip.Handle();
  const std::vector<TPointI> places = StripPlaces(strip);
  const TPointI p = places[gInput.Byte() % places.size()];
  const uint8_t how = gInput.Byte();
  if (how & 0x80) keys |= KeyStateAlt;
  switch (how % 4) {
    case 0:
      PostMouse(win, MsgMouseMove, p, keys);
      PostMouse(win, MsgLButtonDown, p, keys | KeyStateLeft);
      PostMouse(win, MsgLButtonUp, p, keys);
      break;
    case 1:
      PostMouse(win, MsgMouseMove, p, keys);
      PostMouse(win, MsgRButtonDown, p, keys | KeyStateRight);
      PostMouse(win, MsgRButtonUp, p, keys);
      break;
    case 2:
      PostMouse(win, MsgLButtonDown, p, keys | KeyStateLeft);
      PostMouse(win, MsgLButtonUp, p, keys);
      PostMouse(win, MsgLButtonDblClk, p, keys | KeyStateLeft);
      PostMouse(win, MsgLButtonUp, p, keys);
      break;
    default: {
      const TPointI to = places[gInput.Byte() % places.size()];
      PostMouse(win, MsgLButtonDown, p, keys | KeyStateLeft);
      PostMouse(win, MsgMouseMove, {(p.x + to.x) / 2, (p.y + to.y) / 2}, keys | KeyStateLeft);
      PostMouse(win, MsgMouseMove, to, keys | KeyStateLeft);
      PostMouse(win, MsgLButtonUp, to, keys);
      break;
    }
  }
}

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
  const std::uint32_t keys = (op & 0x40 ? KeyStateShift : 0) | (op & 0x80 ? KeyStateCtrl : 0);
  // The mouse steps hold Alt as well when the op says so.
  const std::uint32_t mods = keys | (op & 0x20 ? KeyStateAlt : 0);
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
    case 5: {  // a key to the frame (accelerators become their commands), Shift or Ctrl held
      const TKeyStep k = kKeys[gInput.Byte() % std::size(kKeys)];
      PostKey(frame.Handle(), k.key, k.keys | keys);
      break;
    }
    case 6: {  // a menu command the menu offers now
      const int id = program.commands[(gInput.Byte() | (gInput.Byte() << 8)) % program.commands.size()];
      if (trace) std::fprintf(stderr, "  command %d%s\n", id, IsMenuCommandEnabled(frame.Handle(), id) ? "" : " (not offered)");
      if (!IsMenuCommandEnabled(frame.Handle(), id)) break;
      TMsg m;
      m.win = frame.Handle();
      m.id = MsgCommand;
      m.wparam = static_cast<std::uint64_t>(id);
      m.time = TickCount();
      PostRecord(m);
      break;
    }
    default: {  // the bottom strip, the screen switch, or the program losing the focus
      if (op & 0x20) {
        PostStripStep(frame.BottomStrip(), keys);
      } else if (op & 0x10) {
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

// While a page's output thread runs and nothing is queued: waits until the thread reports
// (true), so that what its report opens (the port's failure box) takes its answer from the
// input at the same place whenever the thread gets to it. False when no output runs.
bool AwaitOutputs(TProgram& program) {
  const auto running = [&program] {
    for (const PLTC& page : program.Doc().pages)
      if (page.outputRunning != 0) return true;
    return false;
  };
  const auto start = std::chrono::steady_clock::now();
  while (running() && PendingCount() == 0) {
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(30)) Fail("an output thread never reports");
    std::this_thread::yield();
  }
  return PendingCount() != 0;
}

// A tool's own loop that waits takes the next step; past the end of the input it is sent
// what ends every loop: the deactivation, then Esc, then the right button.
class TFuzzMessages : public TMessageSource {
 public:
  explicit TFuzzMessages(TProgram& program) : program_(program) { SetMessageSource(this); }
  void Restart() { endings_ = 0; }
  // The messages of a start state's drawing, handed over one at a time as the loops ask.
  std::deque<TMsg> script;
  bool drawing = false;
  int Produce() override {
    if (!script.empty()) {
      TMsg m = script.front();
      script.pop_front();
      m.time = TickCount();
      PostRecord(m);
      return 1;
    }
    if (drawing) Fail("a loop waits for more than the start state's drawing gives");
    if (AwaitOutputs(program_)) return 1;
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

// Dispatches what is queued as the main loop does, and what a running output reports until
// it ends.
void Drain(TProgram& program) {
  TMsg m;
  int guard = 0;
  do {
    while (PeekMsg(m, false)) {
      if (m.id == MsgQuit) continue;
      if (m.id == MsgCommand && (m.wparam & 0xFFFF) == static_cast<unsigned>(kAboutCommand)) continue;
      CQolmApp::DispatchCommand(m);
      if (program.app->MainFrame() == nullptr) Fail("the main window closed");
      if (++guard > 100000) Fail("the queue never empties");
    }
  } while (AwaitOutputs(program));
}

// ---- the drawn start states ----

// A pattern maker's input while a start state is drawn: tools by their menu commands, mouse
// input at world points of the drawing's view, keys, dialog answers. Run hands what was
// given to the program, message by message as its loops ask, and returns when the program
// waits again.
class TDrawing {
 public:
  explicit TDrawing(TProgram& program) : program_(program), doc_(program.Doc()) {}

  void Tool(int state) {
    const TToolName* t = FindToolName(state);
    if (t == nullptr || t->command == 0) Fail("no command for tool " + std::to_string(state));
    Command(t->command);
  }
  // The input tool (描入) with the input kind of its 鞋样描入 command: 0 曲线, 1 直线, 6 牙尖.
  void Input(int kind) {
    static constexpr int kCommands[] = {32864, 32865, 32866, 32867, 34087, 32868, 32869, 32870, 34090};
    Command(kCommands[kind]);
  }
  void Command(int id) {
    TMsg m;
    m.win = program_.Frame().Handle();
    m.id = MsgCommand;
    m.wparam = static_cast<std::uint64_t>(id);
    Script().push_back(m);
  }
  void Click(TPointF world, std::uint32_t keys = 0) { Button(world, keys, MsgLButtonDown, MsgLButtonUp, KeyStateLeft); }
  void RightClick(TPointF world) { Button(world, 0, MsgRButtonDown, MsgRButtonUp, KeyStateRight); }
  void Key(std::uint32_t key) {
    Script().push_back(KeyMsg(program_.Frame().Handle(), MsgKeyDown, key, 0));
    Script().push_back(KeyMsg(program_.Frame().Handle(), MsgKeyUp, key, 0));
  }
  // The next dialog: the step, then OK.
  void Answer(std::function<void(TDialog&)> step) { program_.dialogs->answers.push_back(std::move(step)); }
  void Run();

 private:
  std::deque<TMsg>& Script();
  void Button(TPointF world, std::uint32_t keys, std::uint32_t down, std::uint32_t up, std::uint32_t button) {
    const TWinHandle canvas = program_.Frame().Canvas().Handle();
    const TPointI p = doc_.WorldToScreen(world);
    Script().push_back(MouseMsg(canvas, MsgMouseMove, p, keys));
    Script().push_back(MouseMsg(canvas, down, p, keys | button));
    Script().push_back(MouseMsg(canvas, up, p, keys));
  }

  TProgram& program_;
  TDocApp& doc_;
};

std::deque<TMsg>& TDrawing::Script() { return program_.messages->script; }

void TDrawing::Run() {
  TFuzzMessages& source = *program_.messages;
  source.drawing = true;
  TMsg m;
  for (int guard = 0;; ++guard) {
    if (PendingCount() == 0) {
      if (source.script.empty()) break;
      source.Produce();
    }
    if (!PeekMsg(m, false) || m.id == MsgQuit) continue;
    if (m.id == MsgCommand && (m.wparam & 0xFFFF) == static_cast<unsigned>(kAboutCommand)) continue;
    CQolmApp::DispatchCommand(m);
    if (guard > 100000) Fail("the start state's drawing never ends");
  }
  source.drawing = false;
  if (!program_.dialogs->answers.empty()) Fail("a dialog of the start state's drawing never opened");
}

// The line of the list whose course passes within 1 of p.
TLine* LineThrough(TLine* list, TPointF p) {
  for (TLine* l = list; l != nullptr; l = l->next) {
    TPointF q = p;
    NearestOnPolyline(q, l->points);
    if (!l->points.empty() && std::hypot(p.x - q.x, p.y - q.y) < 1.0f) return l;
  }
  return nullptr;
}

// The point of the line's course at x.
TPointF At(const TLine* line, float x) {
  if (line == nullptr) Fail("a line of the start state's drawing is missing");
  float y = x;
  InterpolateYAtX(line->points, y);
  return {x, y};
}

// What the drawings share: a square traced from (1000, 1000) to (5000, 5000), its bottom
// edge a curve sagging 7 mm, the others straight, dressed as a pattern maker dresses a
// part: the bottom edge in colour 3 with extensions of 2 and 3 mm, a 9 -> 4 mm variable
// allowance and five holes in a row, a mark where a traced line crosses it at x 2500 and a
// slot; a 4 mm seam width on every edge, the top edge in colour 3 with a 2 mm extension and
// a notch. The square's part.
class TDressedSquare {
 public:
  explicit TDressedSquare(TProgram& program) : d(program), doc(program.Doc()) {}

  TPart* Draw() {
    TDat& dat = Dat();
    dat.traceCurveType = 2;
    d.Input(0);
    for (TPointF p : {TPointF{1000, 1000}, TPointF{2000, 950}, TPointF{3000, 930}, TPointF{4000, 950}}) d.Click(p);
    d.Click({5000, 1000}, KeyStateShift);
    d.Run();
    dat.inputKind = 1;  // the rest straight
    d.Click({5000, 5000}, KeyStateShift);
    for (float x : {4000.0f, 3000.0f, 2000.0f}) d.Click({x, 5000});
    d.Click({1000, 5000}, KeyStateShift);
    d.RightClick({1000, 5000});
    d.Run();
    part = doc.pattern.first.next;
    while (part != nullptr && part->next != nullptr) part = part->next;
    if (part == nullptr || CountOf(part->outlineLines) != 4) Fail("the traced square is no part of four lines");
    bottom = LineThrough(part->outlineLines, {1000, 1000});
    TLine* top = LineThrough(part->outlineLines, {3000, 5000});
    const TPointF mid = At(bottom, 3000);
    Colour(mid);
    Colour({3000, 5000});
    Extension(At(bottom, 1200), "2");
    Extension(At(bottom, 4800), "3");
    Extension({1200, 5000}, "2");
    for (TPointF on : {mid, TPointF{5000, 3000}, TPointF{3000, 5000}, TPointF{1000, 3000}}) SeamWidth(on, "4");
    d.Tool(107);  // 变量扩边: 9 mm at the start
    d.Click(mid);
    d.Answer([](TDialog& dlg) { dlg.UserSetText(kDistValue, "9"); });
    d.Click(At(bottom, 1010));
    d.Key(KeyEscape);
    d.Run();
    PointRow(mid, "5");
    if (Trace({{2500, 2000}, {2500, 500}}) == nullptr) Fail("the crossing line was not traced");
    d.Tool(120);  // 记号
    d.Click(At(bottom, 2300));
    d.Click({2500, 700});
    d.Run();
    d.Tool(142);  // 槽线
    d.Click(At(bottom, 3500));
    d.Click(At(bottom, 4500));
    d.Run();
    d.Input(6);  // a notch on the top edge
    d.Click({2000, 5000});
    d.Key(KeyEscape);
    d.Run();
    if (top == nullptr || top->offsetDist == 0 || CountOf(part->seamAllows) != 1 || CountOf(part->pointRows) != 1 ||
        CountOf(part->marks) != 1 || CountOf(part->slots) != 1 || CountOf(part->notches) != 1)
      Fail("the square is not dressed as drawn");
    return part;
  }

  // An inner line of the square traced through the points (the tracer's curve type).
  TLine* Trace(std::initializer_list<TPointF> points) {
    Dat().traceCurveType = 2;
    d.Input(0);
    const int before = CountOf(part->innerLines);
    for (TPointF p : points) d.Click(p);
    d.RightClick(*(points.end() - 1));
    d.Run();
    if (CountOf(part->innerLines) != before + 1) return nullptr;
    TLine* l = part->innerLines;
    while (l->next != nullptr) l = l->next;
    return l;
  }
  // A rectangle of its own part from a to b (矩形).
  TPart* Rectangle(TPointF a, TPointF b) {
    const int parts = CountOf(&doc.pattern.first);
    d.Tool(9);
    d.Click(a);
    d.Click(b);
    d.Run();
    if (CountOf(&doc.pattern.first) != parts + 1) Fail("the rectangle is no part of its own");
    TPart* p = &doc.pattern.first;
    while (p->next != nullptr) p = p->next;
    return p;
  }
  // 线色 with Ctrl: the line takes colour entry 3.
  void Colour(TPointF on) {
    Dat().colourIndex = 3;
    d.Tool(34);
    d.Click(on, KeyStateCtrl);
    d.Run();
    Dat().colourIndex = 0;
  }
  // 属性 near one end of a line: that end's extension of mm.
  void Extension(TPointF nearEnd, const char* mm) {
    d.Tool(30);
    d.Answer([mm](TDialog& dlg) {
      if (dlg.Check(kAtrCheck20) == 0) dlg.UserClick(kAtrCheck20);
      dlg.UserSetText(kAtrValue0, mm);
    });
    d.Click(nearEnd);
    d.Run();
  }
  // 等量扩边 on the whole line.
  void SeamWidth(TPointF on, const char* mm) {
    d.Tool(106);
    d.Answer([mm](TDialog& dlg) { dlg.UserSetText(kSideWidth, mm); });
    d.Click(on);
    d.Run();
  }
  // 定数排点 on a line.
  void PointRow(TPointF on, const char* count) {
    d.Tool(108);
    d.Answer([count](TDialog& dlg) { dlg.UserSetText(kDzsMain, count); });
    d.Click(on);
    d.Run();
  }

  template <class T>
  static int CountOf(const T* list) {
    int n = 0;
    for (; list != nullptr; list = list->next) ++n;
    return n;
  }

  TDrawing d;
  TDocApp& doc;
  TPart* part = nullptr;
  TLine* bottom = nullptr;
};

// The view the drawings are made at: world (-500, -1000) at the canvas's lower left corner,
// (9000, 5500) inside it.
void SetDrawingView(TDocApp& doc) {
  const float scale = std::min(static_cast<float>(doc.client.Width()) / 9500.0f, static_cast<float>(doc.client.Height()) / 6500.0f);
  doc.view.scale = scale;
  doc.SetOrigin({static_cast<int>(500 * scale), static_cast<int>(static_cast<float>(doc.client.Height()) - 1000 * scale)});
  doc.RedrawScene();
  doc.Present();
}

// Draws the start states after the fixture with the program's tools, from an empty
// pattern, at the program's settings with the tests' input choices (no snapping, the right
// button to the tool), and keeps each:
//   0  the dressed square, a line across its bottom left corner, a fixed-length line under
//      its top edge, and a board over its bottom right corner (a rectangle centred outside
//      the square, so a part of its own, with a 6 mm seam width on its right edge);
//   1  the dressed square with a curve inside it (colour 3, 3 mm seam width, a 2.5 mm
//      extension at its end, five holes) crossed by traced lines at x 2000 and 4000, a
//      plain curve with a 3 mm seam width above it, and a rectangle part to its right;
//   2  the dressed square with a line across it at x 3500 and a dart's centre line at
//      x 3000 crossing its bottom edge.
void DrawStarts(TProgram& program) {
  TDocApp& doc = program.Doc();
  const auto view = doc.view;
  for (int n = 0; n < kDrawnStarts; ++n) {
    program.Reset();
    Clear(doc.pattern);
    doc.RestartUndoRing();
    TDat& dat = Dat();
    dat.optionFlags |= kOptButtonsPan;
    dat.optionFlags &= ~(kOptCentreLines | kOptCentreCross);
    dat.snapModes = 0;
    dat.pickAperture = 4;
    dat.colourIndex = 0;
    SetDrawingView(doc);
    TDressedSquare s(program);
    s.Draw();
    if (n == 0) {
      if (s.Trace({{1600, 1250}, {1250, 1600}}) == nullptr) Fail("the corner line was not traced");
      TLine* fixed = s.Trace({{1500, 4000}, {3000, 4400}, {4500, 4000}});
      if (fixed == nullptr) Fail("the fixed line was not traced");
      s.d.Tool(30);
      s.d.Answer([](TDialog& dlg) { dlg.UserClick(kPlAtr1Fixed); });
      s.d.Click({3000, 4400}, KeyStateShift);
      s.d.Run();
      if ((fixed->flags & kLineFixedLength) == 0) Fail("the fixed line has no fixed length");
      s.Rectangle({4700, 200}, {6700, 1800});
      s.SeamWidth({6700, 1000}, "6");
    } else if (n == 1) {
      TLine* curve = s.Trace({{1500, 3000}, {2250, 3150}, {3000, 3200}, {3750, 3150}, {4500, 3000}});
      if (curve == nullptr || s.Trace({{2000, 2500}, {2000, 3700}}) == nullptr ||
          s.Trace({{4000, 2500}, {4000, 3700}}) == nullptr)
        Fail("the inner curve and its crossings were not traced");
      s.Colour(At(curve, 3000));
      s.Extension(At(curve, 4400), "2.5");
      s.SeamWidth(At(curve, 3000), "3");
      s.PointRow(At(curve, 3000), "5");
      TLine* plain = s.Trace({{1500, 4000}, {3000, 4200}, {4500, 4000}});
      if (plain == nullptr) Fail("the plain curve was not traced");
      s.SeamWidth(At(plain, 3000), "3");
      s.Rectangle({5500, 1500}, {7500, 4500});
    } else {
      if (s.Trace({{3500, 4750}, {3500, 3000}, {3500, 1250}}) == nullptr || s.Trace({{3000, 3000}, {3000, 800}}) == nullptr)
        Fail("the lines across were not traced");
    }
    const std::vector<std::string> problems = ValidatePattern(doc.pattern);
    if (!problems.empty()) Fail("start state " + std::to_string(n) + " drawn invalid: " + problems.front());
    Clear(program.drawn[n]);
    CopyFrom(program.drawn[n], doc.pattern);
  }
  Dat() = program.settings;
  doc.view = view;
  doc.SetOrigin(view.screenOrigin);
  program.Reset();
}

TProgram& Program() {
  static TProgram* program = [] {
    auto* p = new TProgram;  // kept for the whole run
    p->messages = new TFuzzMessages(*p);
    DrawStarts(*p);
    return p;
  }();
  return *program;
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

// ---- undo ----

// A page's paths in their order (the cut order, the DXF export's), its next item id and
// ordered word, and what an undo of the page's ring gives back beside them: the cut
// settings, the page's anchor and the size the series stands on. What is selected is no
// undo step, and the skip and send bits belong to one output.
constexpr uint32_t kPageStepFlags = ~(kOutSelected | kOutSkip | kOutSend);
struct TPageCopy {
  struct TPath {
    int32_t itemId;
    uint32_t flags;
    std::vector<TPointF> points;
    bool operator==(const TPath& o) const = default;
  };
  std::vector<TPath> paths;
  int32_t nextItemId = 0;
  int32_t ordered = 0;
  TCutChoice cut;
  int32_t anchor = 0;
  int32_t size = 0;
  std::array<int32_t, 5> sizes{};  // the words that tell which size an index names
  TPageCopy(const TOutNode* list, int32_t nextId, int32_t order) : nextItemId(nextId), ordered(order) {
    for (const TOutNode* n = list; n != nullptr; n = n->next) paths.push_back({n->itemId, n->flags & kPageStepFlags, n->points});
  }
  TPageCopy(const PLTC& page, const TPattern& pattern) : TPageCopy(page.paths, page.nextItemId, page.ordered) {
    cut = TCutChoice::Of(page.cut);
    anchor = page.cut.anchor;
    const TSizeSeries& s = pattern.series;
    size = s.current;
    sizes = {s.count, s.base, s.smallest, s.largest, s.step};
  }
  // What differs in now, empty when nothing does; withSettings compares what lies beside
  // the paths as well.
  std::string Differs(const TPageCopy& now, bool withSettings) const {
    if (now.nextItemId != nextItemId)
      return "next item id " + std::to_string(now.nextItemId) + " != " + std::to_string(nextItemId);
    for (std::size_t i = 0; i < std::min(paths.size(), now.paths.size()); ++i) {
      const TPath& a = now.paths[i];
      const TPath& b = paths[i];
      if (!(a == b))
        return "path " + std::to_string(i) + ": flags " + std::to_string(a.flags) + " / " + std::to_string(b.flags) +
               ", item " + std::to_string(a.itemId) + " / " + std::to_string(b.itemId) + ", points " +
               std::to_string(a.points.size()) + " / " + std::to_string(b.points.size());
    }
    if (now.paths.size() != paths.size())
      return std::to_string(now.paths.size()) + " paths, not " + std::to_string(paths.size());
    if (now.ordered != ordered) return "ordered " + std::to_string(now.ordered) + " != " + std::to_string(ordered);
    if (!withSettings) return {};
    if (!(now.cut == cut)) return "the cut settings differ";
    if (now.anchor != anchor) return "anchor " + std::to_string(now.anchor) + " != " + std::to_string(anchor);
    if (now.sizes == sizes && now.size != size) return "series current " + std::to_string(now.size) + " != " + std::to_string(size);
    return {};
  }
};

// The reference-line groups as the front ring holds them, without the selection.
struct TGroupCopy {
  std::array<uint32_t, 2> words;
  uint32_t colour;
  uint32_t flags;
  std::vector<std::vector<TPointF>> chain;
  bool operator==(const TGroupCopy&) const = default;
};
std::vector<TGroupCopy> CopyGroups(const TRefGroup* list) {
  std::vector<TGroupCopy> groups;
  for (const TRefGroup* g = list; g != nullptr; g = g->next) {
    TGroupCopy c{g->words, g->colour, g->flags & ~kFlagSelected, {}};
    for (const TPolyline* p = g->chain; p != nullptr; p = p->next) c.chain.push_back(p->points);
    groups.push_back(std::move(c));
  }
  return groups;
}

// Where each picture of live lies that held names too: an undo moves back no picture it
// did not move, and brings back none that went.
std::string PicturesDiffer(const std::vector<TPicturePlace>& held, const std::vector<TPicturePlace>& live) {
  for (const TPicturePlace& p : live)
    for (const TPicturePlace& h : held)
      if (h.serial == p.serial && !(h == p)) return "picture " + std::to_string(p.serial) + " lies elsewhere";
  return {};
}

// Snapshots kept before the current one: the undo steps the ring offers.
int UndoDepth(const TUndoRing& ring) {
  int n = 0;
  for (const TUndoNode* node = ring.oldest; node != nullptr && node != ring.current && n < kUndoNodes; node = node->next) ++n;
  return n;
}
int UndoDepth(const PLTC& page) {
  int n = 0;
  for (const TPageSnapshot* node = page.oldest; node != nullptr && node != page.current && n < kPageSnapshots; node = node->forward)
    ++n;
  return n;
}

// What differs between a state held and the live pattern, leaving out only what is
// selected (no undo step) and the modified flag.
std::vector<std::string> Differences(const TPattern& held, const TPattern& live) {
  TCompareOptions options;
  options.skipModified = true;
  options.skipSelected = true;
  return ComparePatterns(held, live, options);
}

// held shown on the size the live series stands on, when both name the same sizes: an
// undo changes the pattern, not the size the user stands on (a size key pressed while a
// tool held its step moved it after the state before the step was taken).
void StandOn(TPattern& held, const TSizeSeries& live) {
  TSizeSeries& s = held.series;
  if (s.count <= 0 || s.current == live.current || live.current < 0 || live.current >= s.count) return;
  if (s.count != live.count || s.base != live.base || s.smallest != live.smallest || s.largest != live.largest ||
      s.step != live.step)
    return;
  s.current = live.current;
  RelayoutSizeNames(held);
  const TDat& dat = Dat();
  if ((s.flags & kSeriesHasGraded) != 0) ShowSize(held, dat.Shows(kShowAllSizes), dat.Shows(kShowSizeMode));
}

// The front screen's state that its ring gives back: the pattern, the reference-line
// groups, the pictures' places and the front setup's cut flags. The auxiliary display is a
// view that every kept snapshot follows (辅助显示 pressed while a tool held its step): the
// pattern is compared as the display has it now.
struct TFrontCopy {
  TPattern pattern;
  std::vector<TGroupCopy> groups;
  std::vector<TPicturePlace> pictures;
  uint32_t cutFlags = 0;
  bool auxiliaryShown = false;
  static constexpr uint32_t kSizeDisplay = kShowAllSizes | kShowSizeMode;
  uint32_t sizeDisplay = 0;
  // The hidden bits of the current snapshot's outline and inner lines when this copy was
  // taken.
  std::vector<bool> keptHidden;
  template <class Pattern, class Op>
  static void ForEachLine(Pattern& p, const Op& op) {
    for (auto* part = &p.first; part != nullptr; part = part->next)
      for (auto* list : {part->outlineLines, part->innerLines})
        for (auto* l = list; l != nullptr; l = l->next) op(l);
  }
  static std::vector<bool> LinesHidden(const TPattern& p) {
    std::vector<bool> hidden;
    ForEachLine(p, [&hidden](const TLine* l) { hidden.push_back((l->flags & kFlagHidden) != 0); });
    return hidden;
  }
  explicit TFrontCopy(const TDocApp& doc)
      : groups(CopyGroups(doc.refGroups)),
        pictures(PicturePlaces(doc.pictures)),
        cutFlags(doc.front.setup.cutFlags),
        auxiliaryShown(Dat().Shows(kShowAuxiliary)),
        sizeDisplay(Dat().displayFlags & kSizeDisplay) {
    CopyFrom(pattern, doc.pattern);
    if (doc.undo.current != nullptr && doc.undo.current != doc.undo.head) keptHidden = LinesHidden(doc.undo.current->pattern);
  }
  // kept: the snapshot this copy equalled when it was taken, while the ring still holds it.
  // 恢复 shows the hidden parts and reference lines in every kept snapshot, and 颜色线 the
  // lines of a colour in the current one (pressed while a tool held its step): their hidden
  // bits are compared as that snapshot has them now.
  // flags: the front cut flags expected (this copy's unless told).
  std::vector<std::string> Differs(const TDocApp& doc, const TUndoNode* kept = nullptr,
                                   std::optional<uint32_t> flags = std::nullopt) const {
    std::vector<std::string> d = Differs(doc.pattern, doc.refGroups, kept);
    if (const std::string p = PicturesDiffer(pictures, PicturePlaces(doc.pictures)); !p.empty()) d.push_back(p);
    const uint32_t expected = flags.value_or(cutFlags);
    if (doc.front.setup.cutFlags != expected)
      d.push_back("cut flags " + std::to_string(doc.front.setup.cutFlags) + " != " + std::to_string(expected));
    return d;
  }
  // The same of the pattern and the reference-line groups alone, against a pattern and
  // groups given (a snapshot as an undo onto it would show it).
  std::vector<std::string> Differs(const TPattern& live, const TRefGroup* liveGroups, const TUndoNode* kept) const {
    TPattern shown;
    CopyFrom(shown, pattern);
    if (Dat().Shows(kShowAuxiliary) != auxiliaryShown) ShowAuxiliary(shown, !auxiliaryShown);
    std::vector<TGroupCopy> held = groups;
    if (kept != nullptr) {
      TPart* p = shown.first.next;
      for (const TPart* k = kept->pattern.first.next; p != nullptr && k != nullptr; p = p->next, k = k->next) {
        p->flags = (p->flags & ~kFlagHidden) | (k->flags & kFlagHidden);
        // The grading factors an output worked out on the way go into that snapshot too.
        TBasePoint* b = p->basePoints;
        for (const TBasePoint* c = k->basePoints; b != nullptr && c != nullptr; b = b->next, c = c->next) {
          b->factors = c->factors;
          b->displacements = c->displacements;
        }
      }
      // A line whose hidden bit the snapshot changed since this copy was taken takes it.
      const std::vector<bool> now = LinesHidden(kept->pattern);
      std::vector<TLine*> lines;
      ForEachLine(shown, [&lines](TLine* l) { lines.push_back(l); });
      for (std::size_t n = 0; n < lines.size() && n < now.size() && n < keptHidden.size(); ++n)
        if (now[n] != keptHidden[n]) lines[n]->flags = (lines[n]->flags & ~kFlagHidden) | (now[n] ? kFlagHidden : 0);
      std::size_t i = 0;
      for (const TRefGroup* g = kept->groups; g != nullptr && i < held.size(); g = g->next, ++i)
        held[i].flags = (held[i].flags & ~kFlagHidden) | (g->flags & kFlagHidden);
    }
    StandOn(shown, live.series);
    // The sizes shown as the display has them now when it changed since (全号显示 pressed
    // while a tool held its step), as an undo shows them.
    const TDat& dat = Dat();
    if ((dat.displayFlags & kSizeDisplay) != sizeDisplay && (shown.series.flags & kSeriesHasGraded) != 0 &&
        shown.series.count > 0)
      ShowSize(shown, dat.Shows(kShowAllSizes), dat.Shows(kShowSizeMode));
    std::vector<std::string> d = Differences(shown, live);
    if (CopyGroups(liveGroups) != held) d.push_back("the reference-line groups differ");
    return d;
  }
};

// What the user relies on after each step:
// - at rest (no tool holding a step, no trace points), the live pattern, its groups and
//   pictures equal the front ring's current snapshot as an undo onto it would show it, and
//   the current page equals its ring's current snapshot: a step that changes either
//   without recording it is found at the step that made the change;
// - after a step that the front ring or the current page's ring records: Ctrl+Z gives back
//   the screen's state as it was before the step and Ctrl+Y as it was after, on the screen
//   of that ring (a step that recorded on the other screen's ring is checked there). Before
//   is where the program last stood at rest: a tool that holds records over several steps
//   (点操作 until Esc) makes one undo step of them. A step that the ring records as several
//   (a tool's own loop that took more of the input, 自动擦除 erasing each record the mouse
//   passes) is undone and redone as many times. A step that restarted the front ring (a save
//   or an open) has nothing before it to undo to: the watch settles on where it stands.
// - after a step that started while a tool held its step and made front undo steps, the
//   snapshot an undo of them comes back to equals the state just before that step: an edit
//   finished inside a held step is checked by itself, not only with what follows it.
class TUndoWatch {
 public:
  explicit TUndoWatch(TProgram& program) : program_(program) { Settle(); }

  // Before each step that starts while the front screen is not at rest (a tool holds its
  // step): the front state then, for an edit the step finishes inside the held step. The
  // tools whose held step gathers its edits into the one undo step that ends it are left
  // to the check at rest: 点操作, 固定, 定距, 共用 (a shared segment made at its third click
  // keeps the step held for the next one), 对称控制 and 前对称控制, and the trace input while
  // trace points are pending (an outline contour's lines are one step when it closes, a
  // line taken back into the points is traced again).
  void BeforeStep() {
    TDocApp& doc = program_.Doc();
    beforeStep_.reset();
    static const std::unordered_set<int> gathering = {35, 116, 117, 118, 144, 154};
    if (frontSettled_ || gathering.contains(doc.tool) || doc.pointCount != 0) return;
    beforePushes_ = doc.undo.pushes;
    beforeRestarts_ = doc.undo.restarts;
    beforeStep_ = std::make_unique<TFrontCopy>(doc);
  }

  // A screen is at rest when no tool of it holds a step (the other screen's tool keeps its
  // step while parked); the rings are checked only while the screen shown is at rest too,
  // so that the switch to the other screen interrupts nothing.
  void AfterStep(const std::string& when) {
    TDocApp& doc = program_.Doc();
    CheckHeldEdit(doc, when);
    frontSettled_ = false;
    if (doc.step != 0 || doc.pointCount != 0) return;
    const bool back = doc.cur.backScreen != 0;
    if (!back || doc.front.step == 0) {
      CheckFrontAtRest(doc, when);
      if (doc.undo.restarts == restarts_) CheckFront(doc, when);
      SettleFront();
      frontSettled_ = true;
    }
    if (back || doc.CurrentPageOf().step == 0) {
      CheckPageAtRest(doc, when);
      CheckPage(doc, when);
      SettlePage();
    }
  }

 private:
  void Settle() {
    SettleFront();
    SettlePage();
  }
  void SettleFront() {
    TDocApp& doc = program_.Doc();
    pushes_ = doc.undo.pushes;
    restarts_ = doc.undo.restarts;
    depth_ = UndoDepth(doc.undo);
    frontNode_ = doc.undo.current != doc.undo.head ? doc.undo.current : nullptr;
    front_ = std::make_unique<TFrontCopy>(doc);
  }
  void SettlePage() {
    TDocApp& doc = program_.Doc();
    pageIndex_ = doc.cur.currentPage == 1 ? 1 : 0;
    const PLTC& page = doc.CurrentPageOf();
    pageDepth_ = UndoDepth(page);
    pageWrite_ = page.writeCursor;
    page_ = std::make_unique<TPageCopy>(page, doc.pattern);
  }

  static void AtRest(const std::vector<std::string>& d, const std::string& when) {
    if (d.empty()) return;
    std::string text = "after " + when + " the state differs from the current snapshot (a change no undo step records):";
    for (const std::string& line : d) text += "\n  " + line;
    Fail(text);
  }

  void CheckFrontAtRest(TDocApp& doc, const std::string& when) {
    std::vector<std::string> d;
    if (doc.undo.current != nullptr && doc.undo.current != doc.undo.head) {
      TPattern restored;
      doc.CopyCurrentSnapshotAsRestored(restored);
      d = Differences(restored, doc.pattern);
      if (CopyGroups(doc.undo.current->groups) != CopyGroups(doc.refGroups))
        d.push_back("the reference-line groups differ");
      if (const std::string p = PicturesDiffer(doc.undo.current->pictures, PicturePlaces(doc.pictures)); !p.empty())
        d.push_back(p);
    }
    AtRest(d, when);
  }

  // A step that started while a tool held its step and made front undo steps: an undo of
  // them must give back the state just before the step, as the ring holds it (the keys
  // cannot be pressed while the tool holds its step). A finished edit that pushed no step
  // of its own (a Ctrl trim whose step stays held for its hover) shows here at the next
  // edit that does, which an undo would take back together with it.
  void CheckHeldEdit(TDocApp& doc, const std::string& when) {
    if (beforeStep_ == nullptr || doc.undo.restarts != beforeRestarts_) return;
    const std::uint64_t made = doc.undo.pushes - beforePushes_;
    TUndoNode* const current = doc.undo.current;
    if (made == 0 || made > static_cast<std::uint64_t>(UndoDepth(doc.undo)) || current == nullptr ||
        current->next != doc.undo.head)
      return;
    TUndoNode* landing = current;
    for (std::uint64_t i = 0; i < made; ++i) landing = landing->previous;
    TPattern restored;
    doc.undo.current = landing;
    doc.CopyCurrentSnapshotAsRestored(restored);
    doc.undo.current = current;
    // While 指定 holds its step it shows only the piece it works on (the others hidden), a
    // view the step's end takes back: the pieces' hidden bits are taken as they were.
    if (doc.tool == 153) {
      TPiece* r = restored.pieces;
      for (const TPiece* b = beforeStep_->pattern.pieces; b != nullptr && r != nullptr; b = b->next, r = r->next)
        r->flags = (r->flags & ~kFlagHidden) | (b->flags & kFlagHidden);
    }
    Compare(beforeStep_->Differs(restored, landing->groups, landing), when + " (inside a held step)", "the ring's undo",
            static_cast<int>(made), "before");
  }

  void CheckPageAtRest(TDocApp& doc, const std::string& when) {
    const PLTC& page = doc.CurrentPageOf();
    if (page.current == nullptr || page.current == page.writeCursor || page.IsSending()) return;
    const TPageSnapshot& s = *page.current;
    const std::string p = TPageCopy(s.paths, s.nextItemId, s.ordered).Differs(TPageCopy(page, doc.pattern), false);
    if (!p.empty()) AtRest({"page: " + p}, when);
  }

  void Press(std::uint32_t key, int times) {
    for (int i = 0; i < times; ++i) {
      PostKey(program_.Frame().Handle(), key, KeyStateCtrl);
      Drain(program_);
    }
  }

  // The screen switched to the one whose ring is checked, and back after.
  class TOnScreen {
   public:
    TOnScreen(TProgram& program, bool back) : program_(program), switched_((program.Doc().cur.backScreen != 0) != back) {
      if (switched_) Switch();
    }
    ~TOnScreen() {
      if (switched_) Switch();
    }

   private:
    void Switch() {
      program_.Doc().SwitchScreen();
      Drain(program_);
    }
    TProgram& program_;
    bool switched_;
  };

  void CheckFront(TDocApp& doc, const std::string& when) {
    if (doc.undo.pushes == pushes_ || doc.undo.current == nullptr || doc.undo.current->next != doc.undo.head) return;
    const int depth = UndoDepth(doc.undo);
    // A full ring counts no deeper: there the pushes tell.
    const int steps = depth >= kUndoNodes - 2 ? static_cast<int>(doc.undo.pushes - pushes_) : depth - depth_;
    if (steps <= 0 || steps > depth) return;
    const TFrontCopy after(doc);
    bool cutStepUndone = false;
    const TUndoNode* n = doc.undo.current;
    for (int i = 0; i < steps && n != nullptr; ++i, n = n->previous) cutStepUndone = cutStepUndone || n->cutStep.on;
    TOnScreen front(program_, false);
    Press(KeyA + 25, steps);
    // The snapshot stood on before the step is the one the undo comes back to, unless the
    // ring has since written over it.
    const TUndoNode* kept = doc.undo.pushes - pushes_ < static_cast<std::uint64_t>(kUndoNodes - 1) ? frontNode_ : nullptr;
    // The front cut flags go back only with a cut step (切割设置's 应用) among those undone:
    // its OK inside a tool's held step changed them with no step of its own.
    std::optional<uint32_t> flags;
    if (!cutStepUndone) flags = after.cutFlags;
    Compare(front_->Differs(doc, kept, flags), when, "Ctrl+Z", steps, "before");
    Press(KeyA + 24, steps);
    Compare(after.Differs(doc), when, "Ctrl+Y", steps, "after");
  }

  void CheckPage(TDocApp& doc, const std::string& when) {
    PLTC& page = doc.CurrentPageOf();
    if ((doc.cur.currentPage == 1 ? 1 : 0) != pageIndex_ || page.step != 0 || page.IsSending()) return;
    if (page.writeCursor == pageWrite_ || page.CanRedo() || !page.CanUndo()) return;
    const int steps = UndoDepth(page) - pageDepth_;
    if (steps <= 0) return;
    const TPageCopy after(page, doc.pattern);
    // The cut settings and the anchor go back only with a step that changed them (切割设置's
    // 应用, a size step): its OK or the strip's page digit inside a page tool's held step
    // changed them with no step of their own.
    TPageCopy before = *page_;
    bool cutUndone = false, anchorUndone = false;
    const TPageSnapshot* n = page.current;
    for (int i = 0; i < steps && n != nullptr; ++i, n = n->backward) {
      cutUndone = cutUndone || n->cutStep.on;
      anchorUndone = anchorUndone || (n->sizeStep.on && n->sizeStep.anchorBefore != n->sizeStep.anchorAfter);
    }
    if (!cutUndone) before.cut = after.cut;
    if (!anchorUndone) before.anchor = after.anchor;
    TOnScreen back(program_, true);
    Press(KeyA + 25, steps);
    const std::string undone = before.Differs(TPageCopy(page, doc.pattern), true);
    if (!undone.empty()) Compare({undone}, when, "Ctrl+Z on the page", steps, "before");
    Press(KeyA + 24, steps);
    const std::string redone = after.Differs(TPageCopy(page, doc.pattern), true);
    if (!redone.empty()) Compare({redone}, when, "Ctrl+Y on the page", steps, "after");
  }

  static void Compare(const std::vector<std::string>& differences, const std::string& when, const char* keys, int steps,
                      const char* state) {
    if (differences.empty()) return;
    std::string text = std::string(keys) + " x" + std::to_string(steps) + " after " + when + " does not give back the state " +
                       state + " it:";
    for (const std::string& d : differences) text += "\n  " + d;
    Fail(text);
  }

  TProgram& program_;
  int pageIndex_ = 0;
  std::uint64_t pushes_ = 0;
  std::uint64_t restarts_ = 0;
  int depth_ = 0;
  int pageDepth_ = 0;
  const TPageSnapshot* pageWrite_ = nullptr;
  std::unique_ptr<TPageCopy> page_;
  std::unique_ptr<TFrontCopy> front_;
  const TUndoNode* frontNode_ = nullptr;
  bool frontSettled_ = true;
  std::unique_ptr<TFrontCopy> beforeStep_;
  std::uint64_t beforePushes_ = 0;
  std::uint64_t beforeRestarts_ = 0;
};

// What the file leaves out of a pattern: the grading results (per-size increments and
// output choices, the base points' factors and displacements, the fixed-distance rules'
// anchors and offsets, the control-point indices of shared segments and rules), which
// grading makes again, and the pieces' selection for output (the bottom strip's output
// mark), which the reader clears.
void DropUnstored(TPattern& p) {
  constexpr uint32_t kPieceOutputSelected = 0x100000u;
  for (TPiece* pc = p.pieces; pc != nullptr; pc = pc->next) pc->flags &= ~kPieceOutputSelected;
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

// ---- seeds ----

// An input written as the steps it takes from a drawn start state (or from the fixture,
// start -1). Points are given in world units and become the record point within a step's
// reach (-8 to 7 pixels each way) at the start state's view, so a seed follows its drawing
// when the drawing changes.
class TSeed {
 public:
  TSeed(TProgram& program, int start, std::string name)
      : program_(program), name_(std::move(name)), stripMode_(program.startStripMode) {
    program.Reset(start);
    targets_ = Targets(program.Doc());
    if (start >= 0) bytes_ = {kDrawnStartTag, static_cast<uint8_t>(start)};
  }
  ~TSeed() {
    if (program_.Doc().cur.backScreen != 0) program_.Doc().SwitchScreen();
  }
  // A menu command by its id.
  TSeed& Command(int id) {
    const auto at = std::find(program_.commands.begin(), program_.commands.end(), id);
    if (at == program_.commands.end()) Fail("seed " + name_ + ": command " + std::to_string(id) + " is no menu command");
    const auto index = static_cast<unsigned>(at - program_.commands.begin());
    bytes_.insert(bytes_.end(), {6, static_cast<uint8_t>(index & 0xFF), static_cast<uint8_t>(index >> 8)});
    return *this;
  }
  // The screen switch (F10); the points that follow are the other screen's.
  TSeed& Switch() {
    bytes_.push_back(7);
    program_.Doc().SwitchScreen();
    targets_ = Targets(program_.Doc());
    return *this;
  }
  // The bottom strip: the mode corner (a left click), and a click (how 0), right click (1)
  // or double click (2) on the cell of a piece position of the first page or a motif cell.
  TSeed& StripMode() {
    StripOp(0).push_back(static_cast<uint8_t>(stripMode_ == 1 ? 21 : kMotifCellCount + 5));
    bytes_.push_back(0);
    stripMode_ ^= 1;
    return *this;
  }
  TSeed& StripCell(int cell, int how, std::uint32_t keys = 0) {
    StripOp(keys).push_back(static_cast<uint8_t>(cell));
    bytes_.push_back(static_cast<uint8_t>(how | (keys & KeyStateAlt ? 0x80 : 0)));
    return *this;
  }
  // A drag from one cell to another.
  TSeed& StripDrag(int from, int to) {
    StripOp(0).insert(bytes_.end(), {static_cast<uint8_t>(from), 3, static_cast<uint8_t>(to)});
    return *this;
  }
  // A colour dialog answered with a grey.
  TSeed& Colour() {
    bytes_.insert(bytes_.end(), {1, 0x40});
    return *this;
  }
  // The output-mark corner of a piece position's cell.
  TSeed& StripMark(int position, std::uint32_t keys = 0) { return StripCell(10 + position % 10, 0, keys); }
  // The strip position of the pattern's n-th piece.
  int PiecePosition(int n) const {
    const TPiece* p = program_.Doc().pattern.pieces;
    for (; p != nullptr && n > 0; --n) p = p->next;
    if (p == nullptr) Fail("seed " + name_ + ": no such piece");
    return p->number;
  }
  // The row of a popup menu that offers count rows.
  TSeed& Row(int index, int count) {
    int b = index;
    while (b % 5 == 0) b += count;
    bytes_.push_back(static_cast<uint8_t>(b));
    return *this;
  }
  // A dialog answered: the controls given changed (a check box or button clicked, a spinner
  // stepped up once per step), then OK.
  TSeed& Answer(int templateId, std::initializer_list<int> controls) {
    const TDialogTemplate* t = FindDialogTemplate(templateId);
    if (t == nullptr || controls.size() > 3) Fail("seed " + name_ + ": no dialog " + std::to_string(templateId));
    bytes_.push_back(static_cast<uint8_t>(controls.size()));
    for (int id : controls) {
      std::size_t i = 0;
      while (i < t->controls.size() && t->controls[i].id != id) ++i;
      if (i == t->controls.size()) Fail("seed " + name_ + ": no control " + std::to_string(id));
      bytes_.push_back(static_cast<uint8_t>(i));
    }
    bytes_.push_back(1);
    return *this;
  }
  // A key of the step table with Shift or Ctrl held: Ctrl+Left.
  TSeed& TurnLeft() {
    bytes_.insert(bytes_.end(), {4 | 0x80, 9});
    return *this;
  }
  TSeed& Tool(int state) {
    const TToolName* t = FindToolName(state);
    const auto at = t == nullptr ? program_.commands.end()
                                 : std::find(program_.commands.begin(), program_.commands.end(), t->command);
    if (at == program_.commands.end()) Fail("seed " + name_ + ": tool " + std::to_string(state) + " has no menu command");
    const auto index = static_cast<unsigned>(at - program_.commands.begin());
    bytes_.insert(bytes_.end(), {6, static_cast<uint8_t>(index & 0xFF), static_cast<uint8_t>(index >> 8)});
    return *this;
  }
  // A point: a world point, nudged by pixels (x right, y down).
  struct TAt {
    TPointF world;
    TPointI nudge;
    TAt(float x, float y, int dx = 0, int dy = 0) : world{x, y}, nudge{dx, dy} {}
  };
  TSeed& Click(TAt at, std::uint32_t keys = 0) { return Op(0, keys).Aim(at); }
  TSeed& RightClick(TAt at) { return Op(1, 0).Aim(at); }
  TSeed& Drag(TAt from, TAt to, std::uint32_t keys = 0) { return Op(2, keys).Aim(from).Aim(to); }
  TSeed& Move(TAt at) { return Op(3, 0).Aim(at); }
  // A key of the step table: Ctrl+Z, Ctrl+Y, Enter, Esc.
  TSeed& Undo() { return Key(6); }
  TSeed& Redo() { return Key(7); }
  TSeed& Enter() { return Key(2); }
  TSeed& Escape() { return Key(1); }
  // A dialog confirmed as it opens; a message box answered Yes.
  TSeed& Confirm() {
    bytes_.insert(bytes_.end(), {0, 1});
    return *this;
  }
  TSeed& Yes() {
    bytes_.push_back(0);
    return *this;
  }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  TSeed& Op(uint8_t op, std::uint32_t keys) {
    bytes_.push_back(static_cast<uint8_t>(op | (keys & KeyStateShift ? 0x40 : 0) | (keys & KeyStateCtrl ? 0x80 : 0) |
                                          (keys & KeyStateAlt ? 0x20 : 0)));
    return *this;
  }
  std::vector<uint8_t>& StripOp(std::uint32_t keys) {
    bytes_.push_back(static_cast<uint8_t>(7 | 0x20 | (keys & KeyStateShift ? 0x40 : 0) | (keys & KeyStateCtrl ? 0x80 : 0)));
    return bytes_;
  }
  TSeed& Key(uint8_t index) {
    bytes_.insert(bytes_.end(), {4, index});
    return *this;
  }
  TSeed& Aim(TAt at) {
    const TPointI w = program_.Doc().WorldToScreen(at.world);
    const TPointI p{w.x + at.nudge.x, w.y + at.nudge.y};
    int best = -1, bestDistance = 0;
    for (int i = 0; i < static_cast<int>(std::min<std::size_t>(targets_.size(), 240)); ++i) {
      const int dx = p.x - targets_[static_cast<std::size_t>(i)].x, dy = p.y - targets_[static_cast<std::size_t>(i)].y;
      if (dx < -8 || dx > 7 || dy < -8 || dy > 7) continue;
      if (best < 0 || dx * dx + dy * dy < bestDistance) {
        best = i;
        bestDistance = dx * dx + dy * dy;
      }
    }
    if (best < 0 && std::getenv("QOLM_SEQUENCE_TRACE") != nullptr)
      for (std::size_t i = 0; i < targets_.size(); ++i)
        std::fprintf(stderr, "target %zu at %d,%d; wanted %d,%d\n", i, targets_[i].x, targets_[i].y, p.x, p.y);
    if (best < 0)
      Fail("seed " + name_ + ": no record within reach of " + std::to_string(at.world.x) + ", " + std::to_string(at.world.y));
    const TPointI t = targets_[static_cast<std::size_t>(best)];
    bytes_.insert(bytes_.end(), {static_cast<uint8_t>(best), static_cast<uint8_t>((p.x - t.x + 8) | ((p.y - t.y + 8) << 4))});
    return *this;
  }

  TProgram& program_;
  std::string name_;
  int stripMode_;
  std::vector<TPointI> targets_;
  std::vector<uint8_t> bytes_;
};

// The line and part tools, each started on the drawn lines as the pattern maker starts it,
// then undone and redone. Points as DrawStarts draws them; a point on the bottom edge at x
// is a control point there (1000, 2000, 3000, 4000 and 5000).
struct TSeedRow {
  const char* name;
  int start;
  void (*steps)(TSeed&);
};
constexpr TSeedRow kSeedRows[] = {
    // 断线: a drag across the bottom edge beside the crossing line.
    {"break", 0, [](TSeed& s) { s.Tool(27).Drag({2500, 2000, 5, 0}, {2500, 500, 5, 0}).Undo().Redo(); }},
    // 点操作: every line in the box, the bottom edge's node at x 3000 and Enter (a break), or
    // the top edge's last node and Enter (a join with the left edge).
    {"point-break", 0,
     [](TSeed& s) {
       s.Tool(35).Drag({1000, 5000, -8, -8}, {6700, 200, 7, 7}).Click({3000, 930, 4, 0});
       s.Enter().Escape().Undo().Redo();
     }},
    {"point-join", 0,
     [](TSeed& s) {
       s.Tool(35).Drag({1000, 5000, -8, -8}, {6700, 200, 7, 7}).Click({1000, 5000, 6, 0});
       s.Enter().Escape().Undo().Redo();
     }},
    // 截角: the line across the corner, then the bottom edge beside the corner.
    {"corner-cut", 0, [](TSeed& s) { s.Tool(105).Click({1600, 1250}).Click({1000, 1000, 6, 0}).Undo().Redo(); }},
    // 分板 and 叠板: the square's top edge, then the board's right edge.
    {"boards", 0, [](TSeed& s) { s.Tool(132).Click({3000, 5000}).Click({6700, 1800, 0, 6}).Undo().Redo(); }},
    {"stack", 0,
     [](TSeed& s) {
       s.Tool(164).Click({3000, 5000}).Click({6700, 1800, 0, 6}).RightClick({3000, 5000, 0, 7}).Undo().Redo();
     }},
    // 提取: the four edges, then the right button.
    {"extract", 0,
     [](TSeed& s) {
       s.Tool(112).Click({3000, 930}).Click({5000, 1000, 0, -6}).Click({3000, 5000}).Click({1000, 5000, 0, 6});
       s.RightClick({3000, 5000, 0, 7}).Undo().Redo();
     }},
    // 取线 of the top edge with Ctrl.
    {"take-out", 0, [](TSeed& s) { s.Tool(169).Click({3000, 5000}, KeyStateCtrl).Undo().Redo(); }},
    // 取代: the fixed-length line takes the top edge's place.
    {"replace", 0, [](TSeed& s) { s.Tool(165).Click({3000, 4400}).Click({3000, 5000}).Undo().Redo(); }},
    // 修剪 of the curve between its crossings, 对折 with Ctrl of both curves, 等距 copied
    // with Ctrl and in place with Shift.
    {"trim", 1, [](TSeed& s) { s.Tool(28).Click({3000, 3200}, KeyStateCtrl).Undo().Redo(); }},
    {"fold", 1,
     [](TSeed& s) { s.Tool(24).Click({3000, 3200}, KeyStateCtrl).Click({3000, 4200}, KeyStateCtrl).Undo().Redo(); }},
    {"offset", 1,
     [](TSeed& s) { s.Tool(26).Click({2250, 3150}, KeyStateCtrl).Click({2250, 3150}, KeyStateShift).Undo().Redo(); }},
    // 移动 and 拷贝: the curve selected with Ctrl, carried into the rectangle part.
    {"move", 1,
     [](TSeed& s) {
       s.Tool(20).Click({3000, 3200}, KeyStateCtrl).Click({3000, 3200}).Move({5500, 4500, 7, 7});
       s.Click({5500, 4500, 7, 7}).Undo().Redo();
     }},
    {"copy", 1,
     [](TSeed& s) {
       s.Tool(22).Click({3000, 3200}, KeyStateCtrl).Click({3000, 3200}).Move({5500, 4500, 7, 7});
       s.Click({5500, 4500, 7, 7}).Undo().Redo();
     }},
    // 合并: the square, then the rectangle part.
    {"merge", 1, [](TSeed& s) { s.Tool(114).Click({3000, 5000}).Click({5500, 4500, 0, 6}).Undo().Redo(); }},
    // 拆分 and 加裥 along the line across, 固定省 on the bottom edge about the dart's centre line.
    {"split", 2, [](TSeed& s) { s.Tool(113).Click({3500, 3000}, KeyStateCtrl).Undo().Redo(); }},
    {"pleat", 2, [](TSeed& s) { s.Tool(193).Click({3500, 3000}, KeyStateCtrl).Undo().Redo(); }},
    {"dart", 2, [](TSeed& s) { s.Tool(195).Click({2000, 950}).Click({3000, 3000}).Confirm().Undo().Redo(); }},
    // 对折 with Alt of the square's right edge; a Ctrl 修剪 of the curve (its step stays
    // held for the hover) followed by a plain one of the line across the bottom edge.
    {"fold-alt", 1, [](TSeed& s) { s.Tool(24).Click({5000, 5000, 0, 7}, KeyStateAlt).Undo().Redo(); }},
    {"trim-ctrl-then-plain", 1,
     [](TSeed& s) { s.Tool(28).Click({3000, 3200}, KeyStateCtrl).Click({2500, 2000}).Yes().Undo().Redo(); }},
    // 断线 by a line: the line across as the cutter, the bottom edge chosen, Enter.
    {"break-by-line", 0, [](TSeed& s) { s.Tool(27).Click({2500, 2000}).Click({2000, 950}).Enter().Undo().Redo(); }},
    // 切割设置 inside 两点圆弧's held step: a box toggled and OK (no undo step), then the
    // arc's other two points.
    {"cut-setup-inside-arc", 0,
     [](TSeed& s) {
       s.Tool(5).Click({1600, 1250}).Command(32852).Answer(kCutSetupFrontTemplateId, {2020});
       s.Click({1250, 1600}).Click({1000, 1000, 7, -7}).Undo().Redo();
     }},
    // The back screen's own tools: 切割设置 with the full cut's tool spun and 应用, 排刀 of
    // the first item turned with Ctrl+Left, 算料报表.
    {"cut-setup-apply", 0,
     [](TSeed& s) { s.Switch().Command(32852).Answer(kCutSetupBackTemplateId, {2305, 2053}).Undo().Redo(); }},
    {"knife-layout", 0, [](TSeed& s) { s.Switch().Tool(174).Click({1000, 1000}).TurnLeft().Enter().Undo().Redo(); }},
    {"material-report", 0, [](TSeed& s) { s.Switch().Command(34112).Undo().Redo(); }},
};

// Seeds of the bottom strip, from the fixture and its two pieces: the piece menu's 生成部位,
// 复制 and 删除此分片 (Ctrl held, no question), the output mark with Alt, a piece dragged to
// another position, a piece's colour by a double click.
constexpr TSeedRow kStripSeedRows[] = {
    {"strip-make-part", -1,
     [](TSeed& s) { s.StripMode().StripCell(s.PiecePosition(0) % 10, 1).Row(2, 9).Undo().Redo(); }},
    {"strip-copy-piece", -1,
     [](TSeed& s) { s.StripMode().StripCell(s.PiecePosition(0) % 10, 1).Row(3, 9).Undo().Redo(); }},
    {"strip-delete-piece", -1,
     [](TSeed& s) { s.StripMode().StripCell(s.PiecePosition(1) % 10, 1, KeyStateCtrl).Row(5, 9).Undo().Redo(); }},
    {"strip-output-mark", -1,
     [](TSeed& s) { s.StripMode().StripMark(s.PiecePosition(1), KeyStateAlt).Undo().Redo(); }},
    {"strip-drag-piece", -1, [](TSeed& s) { s.StripMode().StripDrag(s.PiecePosition(0) % 10, 7).Undo().Redo(); }},
    {"strip-piece-colour", -1,
     [](TSeed& s) { s.StripMode().StripCell(s.PiecePosition(0) % 10, 2).Colour().Undo().Redo(); }},
};

void WriteSeeds(TProgram& program, const std::string& folder) {
  std::filesystem::create_directories(folder);
  std::vector<std::pair<const TSeedRow*, const char*>> rows;
  for (const TSeedRow& row : kSeedRows) rows.push_back({&row, "/seed-drawn-"});
  for (const TSeedRow& row : kStripSeedRows) rows.push_back({&row, "/seed-"});
  for (const auto& [row, prefix] : rows) {
    std::vector<uint8_t> bytes;
    {
      TSeed seed(program, row->start, row->name);
      row->steps(seed);
      bytes = seed.Bytes();
    }
    const std::string path = folder + prefix + row->name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() ||
        std::fclose(f) != 0)
      Fail("cannot write " + path);
  }
}

}  // namespace

// The third-party leaks the tests suppress (fontconfig, Qt's plugins).
extern "C" const char* __lsan_default_options() { return "suppressions=" QOLM_LSAN_SUPPRESSIONS; }

// With QOLM_SEQUENCE_SEEDS set to a folder, the run writes the seeds of the drawn start
// states there and ends. With QOLM_SEQUENCE_REACH set, the run ends by naming the tools that
// made a front-screen undo step, the measure of which tools' edits the inputs reach.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (std::getenv("QOLM_SEQUENCE_REACH") != nullptr)
    std::atexit([] {
      std::string tools;
      for (int t : gReach) tools += " " + std::to_string(t);
      std::fprintf(stderr, "tools that made an undo step:%s\n", tools.c_str());
    });
  if (const char* folder = std::getenv("QOLM_SEQUENCE_SEEDS")) {
    WriteSeeds(Program(), folder);
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  TProgram& program = Program();
  const bool drawn = size >= 2 && data[0] == kDrawnStartTag;
  program.Reset(drawn ? data[1] % kDrawnStarts : -1);
  gInput = TInput{data, size, drawn ? 2u : 0u};
  program.messages->Restart();
  Check(program, "the start");
  TUndoWatch watch(program);
  for (int step = 1;; ++step) {
    const std::uint64_t pushes = program.Doc().undo.pushes;
    watch.BeforeStep();
    if (!PostStep(program)) break;
    Drain(program);
    if (program.Doc().undo.pushes != pushes) gReach.insert(program.Doc().tool);
    const std::string when = "step " + std::to_string(step);
    Check(program, when.c_str());
    watch.AfterStep(when);
    Check(program, (when + " undone and redone").c_str());
  }
  // Whatever tool still runs is ended as the user would: Esc.
  watch.BeforeStep();
  PostKey(program.Frame().Handle(), KeyEscape, 0);
  Drain(program);
  Check(program, "the end");
  watch.AfterStep("the Esc at the end");
  CheckRoundTrip(program);
  return 0;
}
