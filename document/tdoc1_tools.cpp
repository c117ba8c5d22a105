// The tool state machine: starting a tool, its name, prompt and cursor, cancelling a step,
// releasing what a tool keeps in its temporaries, and the commit at the end of an edit.
#include <algorithm>
#include <span>
#include <string>

#include "document/globals.h"
#include "document/shellhooks.h"
#include "document/tdat.h"
#include "document/tdoc1.h"
#include "document/toolblock.h"
#include "geometry/chain.h"
#include "geometry/list.h"
#include "model/line.h"
#include "model/outline.h"
#include "model/patternq.h"
#include "model/piece.h"
#include "model/pieceseg.h"
#include "model/series.h"
#include "model/stretch.h"
#include "platform/feedback.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "resources/toolnames.h"

namespace {

// Prompts of the tool state machine.
constexpr int32_t kPromptFixBasePoint = 34028;    // "选择做固定用的基点..."
constexpr int32_t kPromptFixedDistance = 34027;   // "选择被定距的元素..."
constexpr int32_t kPromptSymmetryAxis = 34029;    // "选择对称轴..."
constexpr int32_t kPromptChoosePart = 34020;      // "请选择部位！"
constexpr int kTraceStateName = 33021;            // string of state 1's name
constexpr int kCourseWordPane = 3;               // the status bar's prompt pane

// Cursor resources of the tools.
constexpr int kCursorDrawing = 508;
constexpr int kCursorDelete = 510;
constexpr int kCursorPointOp = 511;
constexpr int kCursorRotate = 512;
constexpr int kCursorTool = 515;

bool AllZero(const TToolTemps& temps) {
  return std::all_of(temps.words.begin(), temps.words.end(), [](std::uintptr_t w) { return w == 0; });
}

int CursorOfState(int state) {
  switch (state) {
    case 0: return 0;
    case 1: case 5: case 6: case 7: case 8: case 9: case 11: case 12: case 13: case 14:
    case 147: case 156:
      return kCursorDrawing;
    case 21: return kCursorRotate;
    case 23: return kCursorDelete;
    case 35: return kCursorPointOp;
    default: return kCursorTool;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Names, cursors and the backup timer

int TDoc::ToolCursor() const { return CursorOfState(tool); }

void TDoc::ToolCommandText(std::string& text) const {
  text.clear();
  if (tool == 1) {
    text = LoadString(kTraceStateName);
    return;
  }
  const int command = ToolCommand(tool);
  if (command == 0) return;
  text = Shell().MenuText(command);
  // A menu item's text may carry its key after a tab; the tool's name is the part before.
  if (const auto tab = text.find('\t'); tab != std::string::npos) text.erase(tab);
}

void TDoc::RestartBackupTimer() {
  if (backupTimer != 0) {
    KillTimer(canvas, 0);
    backupTimer = 0;
  }
  // Zero (and a value that cannot be an interval) means the 10-second default.
  const int interval = Dat().backupInterval > 0 ? Dat().backupInterval : 10000;
  if (SetTimer(canvas, 0, interval) != 0) backupTimer = 1;
}

// ---------------------------------------------------------------------------------------
// Starting a tool

void TDoc1::FinishPendingTrace() {
  if (pointCount < 1 || static_cast<std::size_t>(pointCount) >= points.size()) return;
  if (cur.backScreen != 0) {
    FinishPageTrace();
    return;
  }
  // The rubber point ends the pending trace input through the close button.
  cur.world = points[static_cast<std::size_t>(pointCount)].Pt();
  TraceButton(front.setup.buttons[3]);
}

void TDoc1::SetTool(int32_t state) {
  if (state == tool) return;
  const bool onFront = cur.backScreen == 0;
  if (onFront) {
    FinishPendingTrace();
    CancelStep();
  }
  prevTool = tool;
  tool = state;
  // Clean words belong to the new tool; words the back screen kept stay with their owner.
  if (AllZero(temps)) temps.owner = tool;
  UpdateToolStatus();
  if (!onFront) return;

  const int layer = Dat().currentLayer;
  auto clearSelection = [&] {
    if (ClearLayerSelection(pattern, layer)) {
      RedrawScene();
      Present();
    }
  };
  switch (state) {
    case 34:
      clearSelection();
      break;
    case 116:
      clearSelection();
      ShowPrompt(kPromptFixBasePoint);
      break;
    case 117:
      ShowPrompt(kPromptFixedDistance);
      break;
    case 144:
    case 154:
      clearSelection();
      ShowPrompt(kPromptSymmetryAxis);
      break;
    default:
      break;
  }
}

void TDoc1::UpdateToolStatus() {
  TShellHooks& shell = Shell();
  shell.PressToolButtons(tool);
  std::string name;
  ToolCommandText(name);
  shell.SetPaneText(5, name);
  shell.SetPaneText(4, std::string());

  int32_t prompt = defaultPrompt;
  if (tool == 126) prompt = kPromptChoosePart;
  else if (tool == 153) prompt = Dat().assignPrompt;
  // The output tools and the back screen's 连角 and 指定 show their status texts.
  else if (tool == 157 || tool == 172 || tool == 200 || tool == 201) prompt = ToolCommand(tool);
  if (prompt != lastPrompt) {
    lastPrompt = prompt;
    shell.SetPaneText(3, LoadString(prompt));
  }

  const int cursor = ToolCursor();
  if (cursor != cur.cursor) {
    cur.cursor = cursor;
    // Outside the canvas the cursor changes at the canvas's next cursor message.
    if (canvas != 0) {
      const TRectI r = WindowScreenRect(canvas);
      const TPointI p = CursorPos();
      if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) SetCursorShape(cursor);
    }
  }
}

void TDoc1::ShowPrompt(int32_t id) {
  if (id == lastPrompt) return;
  Shell().SetPaneText(3, LoadString(id));
  lastPrompt = id;
}

// ---------------------------------------------------------------------------------------
// Cancelling and releasing

void TDoc1::CancelStep() {
  // What the step held may have gone: the clean-up below must not read it.
  ForgetVanishedPicks();
  if (step <= 0) {
    ResetToolTemporaries();
    return;
  }
  step = 0;
  FreePreviewLine();
  const int layer = Dat().currentLayer;
  const bool onFront = cur.backScreen == 0;
  auto commonEnding = [&] {
    Present();
    ShowPrompt(defaultPrompt);
    ResetToolTemporaries();
  };
  auto presentPromptRelease = [&](int32_t prompt) {
    Present();
    ShowPrompt(prompt);
    ResetToolTemporaries();
  };

  switch (tool) {
    case 35:
      if (!onFront) {
        Present();
        ResetToolTemporaries();
        return;
      }
      // Every line the step changed, though the layer shown or a part's hidden bit changed
      // while it ran: none is left unbuilt and out of the undo step.
      if (CommitChangedLines(pattern, -1)) PushUndo();
      cur.cursor = CursorOfState(35);
      SetCursorShape(cur.cursor);
      RestoreSavedZoom();
      RedrawScene();
      commonEnding();
      return;
    case 116:
      presentPromptRelease(kPromptFixBasePoint);
      return;
    case 117:
      presentPromptRelease(kPromptFixedDistance);
      return;
    case 154:
      presentPromptRelease(kPromptSymmetryAxis);
      return;
    case 126: {
      if (TPart* part = picks ? picks[0].part : nullptr) {
        std::span<const TPointF> offsets;
        if (temps.owner == 126) {
          if (auto* block = WordArray<TPointF>(temps.Word(1))) {
            const auto n = std::min<std::size_t>(block->items.size(),
                                                 static_cast<std::size_t>(std::max(pattern.series.count, 0)));
            offsets = std::span<const TPointF>(block->items.data(), n);
          }
        }
        OffsetGradedCopies(*part, offsets);
      }
      if (temps.Word(0) != 0) {
        temps.Word(0) = 0;
        UnhideLayer(pattern, layer);
        ZoomToLayer(layer);
        // 全号显示 as the user had it before the step.
        if (temps.owner == 126 && temps.Word(2) != 0 && Dat().Shows(kShowAllSizes)) {
          ToggleAllSizes();
        } else {
          RedrawScene();
          Present();
        }
        ShowPrompt(defaultPrompt);
        ResetToolTemporaries();
        return;
      }
      RedrawScene();
      commonEnding();
      return;
    }
    case 132:
      if (TPart* part = picks ? picks[0].part : nullptr) {
        part->flags &= ~kFlagSelected;
        DrawPart(*part);
      }
      commonEnding();
      return;
    case 153: {
      if (temps.owner == 153) {
        auto* piece = reinterpret_cast<TPiece*>(temps.Word(2));
        if (piece != nullptr && IndexInList(pattern.pieces, piece) >= 0) piece->flags |= kFlagHidden;
      }
      for (TPart* part = &pattern.first; part; part = part->next)
        if (part->Layer() == layer) part->flags &= ~kFlagHidden;
      RestoreSavedZoom();
      RedrawScene();
      Present();
      ShowPrompt(defaultPrompt);
      if (temps.owner == 153 && temps.Word(3) != 0)
        Dat().assignPrompt = static_cast<int32_t>(temps.Word(3));
      const std::uint64_t pushes = undo.pushes;
      ResetToolTemporaries();
      // The view the step's end leaves is no edit; a snapshot pushed meanwhile (a command of
      // the bottom strip) holds the step's own view: where the step pushes nothing, the
      // current snapshot takes the view left.
      if (undo.pushes == pushes) AmendCurrentSnapshot();
      return;
    }
    default:
      commonEnding();
      return;
  }
}

namespace {

// Frees what the words hold by the layout of `owner`; returns true when that tool asks for
// an undo snapshot of its change.
bool ReleaseByLayout(int owner, TToolTemps& temps) {
  switch (owner) {
    case 31:
    case 194:
      FreeBlockWord(temps.Word(0));
      temps.Word(1) = 0;
      return false;
    case 35: {
      auto* list = reinterpret_cast<TLineRef*>(temps.Word(0));
      FreeLineRefList(list);
      temps.Word(0) = 0;
      return false;
    }
    case 112: {
      temps.Word(6) = 0;
      auto* segs = reinterpret_cast<TPieceSeg*>(temps.Word(0));
      FreePieceSegList(segs);
      temps.Word(0) = 0;
      FreeBlockWord(temps.Word(1));
      temps.Word(2) = 0;
      return false;
    }
    case 116:
      return temps.Word(0) != 0;
    case 117:
    case 118:
      FreeBlockWord(temps.Word(1));
      temps.Word(2) = 0;
      return temps.Word(0) != 0;
    case 126:
      FreeBlockWord(temps.Word(1));
      return false;
    case 144:
      return temps.Word(0) != 0;
    case 153:
    case 154: {
      auto* chain = reinterpret_cast<TPolyline*>(temps.Word(1));
      FreeChain(chain);
      temps.Word(1) = 0;
      return temps.Word(0) != 0;
    }
    default:
      return false;
  }
}

}  // namespace

void TDoc1::ResetToolTemporaries() {
  const bool push = ReleaseByLayout(temps.owner, temps);
  if (push) PushUndo();
  temps.Zero();
  temps.owner = tool;
  // The records of the step are no longer the tool's.
  ForgetPickRecords();
}

void TDoc1::ParkToolTemporaries(int holder) {
  if (holder < 0 || holder >= static_cast<int>(parkedTemps.size())) return;
  TToolTemps& slot = parkedTemps[static_cast<std::size_t>(holder)];
  // A holder's set is only ever parked once; anything still there is released first.
  ReleaseByLayout(slot.owner, slot);
  slot = temps;
  temps = TToolTemps{};
  temps.owner = tool;
}

void TDoc1::UnparkToolTemporaries(int holder) {
  if (holder < 0 || holder >= static_cast<int>(parkedTemps.size())) return;
  TToolTemps& slot = parkedTemps[static_cast<std::size_t>(holder)];
  ReleaseByLayout(temps.owner, temps);
  temps = slot;
  slot = TToolTemps{};
  if (AllZero(temps)) temps.owner = tool;
}

void TDoc1::ReleaseAllToolTemporaries() {
  ReleaseByLayout(temps.owner, temps);
  temps = TToolTemps{};
  for (TToolTemps& slot : parkedTemps) {
    ReleaseByLayout(slot.owner, slot);
    slot = TToolTemps{};
  }
  parkedPrompts.fill(0);
}

// ---------------------------------------------------------------------------------------
// The first status display, once the canvas exists

void TDoc1::InitStatus() {
  lastPrompt = defaultPrompt;
  LoadSystemDefaults(pattern.series);
  Shell().SetBottomStripMode(Dat().currentLayer == 3 ? 1 : 0);
  std::string name;
  ToolCommandText(name);
  Shell().SetPaneText(5, name);
}

// ---------------------------------------------------------------------------------------
// The end of an edit

void TDoc1::CommitEdit() {
  RedrawScene();
  Present();
  for (TPiece* piece = pattern.pieces; piece; piece = piece->next) RebuildIfDirty(*piece);
  Shell().RepaintChangedPieces();
  PushUndo();
}

bool TDoc1::RefuseCourseNotHeld(unsigned before, bool low) {
  if (RefusedStretches() == before) return false;
  if (low) BeepLow();
  else BeepHigh();
  Shell().SetPaneText(kCourseWordPane, " 线太长或线形折回，断开后的线无法保持原线形，未断开！");
  return true;
}

bool TDoc1::RefuseOffCourse(unsigned before, bool low) {
  if (RefusedStretches() == before) return false;
  TakeBackEdit();
  return RefuseCourseNotHeld(before, low);
}

bool TDoc1::CommitEditOnCourse(unsigned before, bool low) {
  if (RefuseOffCourse(before, low)) return true;
  CommitEdit();
  return false;
}
