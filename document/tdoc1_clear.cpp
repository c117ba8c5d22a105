// Clearing, closing and the commands that act on the whole pattern.
#include <cstdio>
#include <string>

#include "document/choicedlgs_values.h"
#include "document/globals.h"
#include "document/shellhooks.h"
#include "document/tdat.h"
#include "document/tdoc1.h"
#include "geometry/chain.h"
#include "geometry/font.h"
#include "geometry/transform.h"
#include "document/tpic.h"
#include "model/copy.h"
#include "model/elements.h"
#include "model/features.h"
#include "model/file/xie.h"
#include "model/grade.h"
#include "model/line.h"
#include "model/pattern.h"
#include "model/patternq.h"
#include "model/propagate.h"
#include "model/series.h"
#include "model/cutsettings.h"
#include "platform/dialogs.h"
#include "platform/feedback.h"
#include "platform/message_box.h"
#include "platform/windows.h"

namespace {

constexpr int kAskDiscardPattern = 33032;
constexpr int kAskClearGrading = 33073;
constexpr int kCmdClearScreen = 32894;
constexpr int kCmdClearGrading = 32921;

template <class T>
int CountList(const T* list) {
  int n = 0;
  for (; list != nullptr; list = list->next) ++n;
  return n;
}

bool AnySharedModelNotes(const TPattern& pattern) {
  for (const TPart* p = &pattern.first; p != nullptr; p = p->next)
    if (!p->perSize.empty()) return true;
  for (const TPiece* p = pattern.pieces; p != nullptr; p = p->next)
    if (!p->perSize.empty()) return true;
  return false;
}

}  // namespace

int TDoc1::AskDiscardPattern() {
  if (pattern.modified == 0) return 1;
  return MessageBoxId(kAskDiscardPattern, kBoxAsk) != 0 ? 1 : 0;
}

void TDoc1::ForgetPatternRecords() {
  pointCount = 0;
  ResetToolTemporaries();
  if (cur.backScreen == 0) step = 0;
  front.step = 0;
  front.picks.fill(TPickSlot{});
  pick.kind = 0;
  pick.object = nullptr;
  pick.kindByte = 0;
  pick.part = nullptr;
  trace.active = 0;
  trace.part = nullptr;
  trace.takenBack = false;
  trace.amendAtRest = false;
}

void TDoc1::RestoreCurrentSnapshot() {
  if (undo.current == nullptr || undo.head == undo.oldest) return;
  // Copied aside first: a copy that runs out too leaves the pattern whole. It stands on the
  // size shown and shows what was shown, as an undo onto that snapshot would.
  TPattern restored;
  CopyCurrentSnapshotAsRestored(restored);
  SwapPatterns(pattern, restored);
  RestoreUndoGroups();
}

void TDoc1::TakeBackEdit() {
  // The tool held records of the pattern that is about to be replaced.
  ForgetPatternRecords();
  FreePreviewLine();
  RestoreCurrentSnapshot();
  RedrawScene();
  Present();
}

void TDoc1::RecoverFromFailedCommand() {
  try {
    // The tool held records of the pattern and page that are about to be replaced.
    ForgetPatternRecords();
    step = 0;
    FreePreviewLine();
    for (PLTC& page : pages) {
      page.step = 0;
      page.picks.fill(TPickSlot{});
    }
    RestoreCurrentSnapshot();
    PLTC& page = CurrentPageOf();
    if (page.current != nullptr && page.current != page.writeCursor) page.RestoreSnapshot();
    if (cur.backScreen != 0) RedrawBackScreen();
    else RedrawScene();
    Present();
    Shell().DrawParameterPanel();
    Shell().PaintBottomStrip();
  } catch (const std::bad_alloc&) {
    // Nothing more can be done now; what is there stays for the user to save.
  }
  BeepHigh();
  MessageBoxKind(kBoxWarn, "内存不够，命令没有完成，它所做的修改已撤消。");
}

void TDoc1::ClearPatternState(TPattern* keep) {
  TBusyCursor busy;
  // Nothing that names a record of the old pattern may outlive it.
  ForgetPatternRecords();
  if (keep != nullptr) SwapPatterns(*keep, pattern);
  Clear(pattern);
  TDat& dat = Dat();
  dat.ResetDisplayFlags();
  if (dat.Shows(kShowSizeMode)) {
    dat.displayFlags &= ~kShowSizeMode;
    Shell().RedrawLogo();
  }
  front.name = kUntitledName;
  RestartUndoRing();
}

int TDoc1::NewPattern() {
  if (AskDiscardPattern() == 0) return 0;
  ClearPatternState();
  return 1;
}

int TDoc1::QueryClose() {
  // The final backup copy; the backup itself writes only when backups are on and the
  // pattern is not empty.
  WriteBackup();

  // Every question first (the shown screen's first), and only once all agreed is anything
  // emptied: a refusal anywhere keeps the pattern, both pages and their undo steps.
  const int page = cur.currentPage != 0 ? 1 : 0;
  const bool agreed = cur.backScreen == 0
                          ? AskDiscardPattern() != 0 && MayClearPage(0) != 0 && MayClearPage(1) != 0
                          : MayClearPage(page) != 0 && MayClearPage(1 - page) != 0 && AskDiscardPattern() != 0;
  if (!agreed) return 0;
  EmptyPage(0);
  EmptyPage(1);
  ClearPatternState();
  return 1;
}

int TDoc1::DeletePictures() {
  FreePictureList(pictures);
  pick.picture = nullptr;
  return 1;
}

void TDoc::ClearPictures() {
  if (pictures == nullptr) return;
  if (MessageBoxKind(kBoxAsk, "全清背景图片？") == 0) return;
  auto* self = dynamic_cast<TDoc1*>(this);
  if (self != nullptr ? self->DeletePictures() == 0 : (FreePictureList(pictures), false)) return;
  RedrawScene();
  Present();
}

void TDoc::ClearReferenceGroups() {
  if (refGroups == nullptr) return;
  if (MessageBoxKind(kBoxAsk, "全清扫描参考线？") == 0) return;
  FreeRefGroupList(refGroups);
  pick.group = nullptr;
  RedrawScene();
  Present();
}

void TDoc1::ClearGradingSchemes() {
  TCleanValues dlg(pattern);
  if (RunClean(dlg) != kIdOk) return;
  auto anyPart = [this](auto holds) {
    for (const TPart* p = &pattern.first; p != nullptr; p = p->next)
      if (holds(*p)) return true;
    return false;
  };
  const bool hadShared = anyPart([](const TPart& p) { return p.shared != nullptr; });
  const bool hadRules = anyPart([](const TPart& p) { return p.fixDists != nullptr; });
  bool panel = false;
  if (dlg.clear[0] != 0) {
    panel |= HasTargetParams(pattern);
    ClearTargetParams(pattern);
  }
  if (dlg.clear[1] != 0) {
    panel |= AnySharedModelNotes(pattern);
    ClearSharedModelNotes(pattern);
  }
  if (dlg.clear[2] != 0) {
    panel |= HasSharingNotes(pattern);
    ClearSharingNotes(pattern);
  }
  if (dlg.clear[3] != 0) ClearSharedSegments(pattern);
  if (dlg.clear[4] != 0) {
    panel |= HasFixedDistNotes(pattern);
    ClearFixedDistNotes(pattern);
  }
  if (dlg.clear[5] != 0) ClearFixedDistRules(pattern);
  if (panel) Shell().DrawCurrentSize();
  if (dlg.clear[3] != 0 || dlg.clear[5] != 0) {
    RedrawScene();
    Present();
  }
  // What was cleared is one edit: an undo brings it back and no earlier edit with it.
  if (panel || (dlg.clear[3] != 0 && hadShared) || (dlg.clear[5] != 0 && hadRules)) PushUndo();
}

void TDoc1::ClearGrading(int ask) {
  if (ask == 1 && (!HasGradedCopies(pattern) || MessageBoxId(kAskClearGrading, kBoxAsk) == 0)) return;
  for (TPart* p = &pattern.first; p != nullptr; p = p->next) ClearGraded(*p);
  pattern.series.flags &= ~kSeriesHasGraded;
  ::ClearGrading(pattern);
  const TDat& dat = Dat();
  if (dat.Shows(kShowAllSizes)) {
    ShowSize(pattern, dat.Shows(kShowAllSizes), dat.Shows(kShowSizeMode));
    if (cur.backScreen != 0) {
      Shell().DrawCurrentSize();
      PushUndo();
      return;
    }
    RedrawScene();
    Present();
  }
  if (cur.backScreen == 0)
    Shell().RebindFirstButton((pattern.series.flags & kSeriesHasGraded) != 0 ? kCmdClearGrading : kCmdClearScreen);
  Shell().DrawCurrentSize();
  PushUndo();
}

void TDoc1::ShowStatistics() {
  int lines = 0, graded = 0, bad = 0, marks = 0, motifs = 0, bases = 0, rows = 0, seams = 0, fixes = 0;
  for (const TPart* p = &pattern.first; p != nullptr; p = p->next) {
    for (const TLine* list : {p->outlineLines, p->innerLines}) {
      for (const TLine* l = list; l != nullptr; l = l->next) {
        ++lines;
        if (l->points.empty()) ++bad;
      }
    }
    graded += CountList(p->gradedLines);
    marks += CountList(p->stitchMarks);
    motifs += CountList(p->motifs);
    bases += CountList(p->basePoints);
    rows += CountList(p->pointRows);
    seams += CountList(p->seamAllows);
    fixes += CountList(p->fixDists);
  }
  char text[512];
  std::snprintf(text, sizeof text,
                "线条总数 %d, 级放线条 %d, 坏线条 %d\n定针总数 %d\n图案总数 %d\n基点总数 %d\n排点总数 %d\n"
                "扩边总数 %d\n定距总数 %d\n",
                lines, graded, bad, marks, motifs, bases, rows, seams, fixes);
  DialogHost().MessageBox(text, "", BoxOk, BoxIconNone, 0);
}

int TDoc1::ApplyCutSetup(uint32_t cutFlags, const TCutSettings* settings) {
  // Each apply that changes anything is an undo step of its own, so that undoing a later
  // edit keeps it; the step holds the settings it applied, so that an undo leaves no
  // pattern or page whose settings say what its output modes or paths do not.
  TCutSetupRun& run = cutSetupRun_;
  if (cur.backScreen == 0) {
    TCutChoice before, after;
    before.kinds = (run.open ? run.frontFlags : front.setup.cutFlags) & TCutChoice::kKindBits;
    after.kinds = cutFlags & TCutChoice::kKindBits;
    if (!ApplyCutFlags(pattern, Dat().currentLayer, cutFlags)) return 0;
    PushUndo();
    if (undo.current != nullptr) undo.current->cutStep = {true, before, after};
    run.frontFlags = cutFlags;
    ++run.steps;
    return 1;
  }
  int pushed = 0;
  if (settings != nullptr) {
    PLTC& page = CurrentPageOf();
    // A page that is being sent keeps its paths, as at every other page command.
    if (page.IsSending()) {
      BeepHigh();
      return 0;
    }
    const TCutChoice before = run.open ? run.page : TCutChoice::Of(page.cut);
    if (settings->AssignToolTypes(page)) {
      page.PushCutStep(before, TCutChoice::Of(*settings));
      run.page = TCutChoice::Of(*settings);
      ++run.steps;
      pushed = 1;
    }
  }
  RedrawBackScreen();
  Present();
  return pushed;
}

void TDoc1::BeginCutSetup() {
  cutSetupRun_ = {true, 0, front.setup.cutFlags, TCutChoice::Of(CurrentPageOf().cut)};
}

void TDoc1::EndCutSetup(bool kept) {
  const int steps = cutSetupRun_.open ? cutSetupRun_.steps : 0;
  cutSetupRun_ = {};
  if (steps == 0) return;
  if (cur.backScreen != 0) {
    CurrentPageOf().EndCutSteps(steps, kept);
    return;
  }
  TUndoNode* node = undo.current;
  for (int i = 0; i < steps && node != nullptr && node != undo.head && node->cutStep.on; ++i) {
    if (!kept) node->cutStep.on = false;
    else if (i == 0) node->cutStep.after.kinds = front.setup.cutFlags & TCutChoice::kKindBits;
    if (node == undo.oldest) break;
    node = node->previous;
  }
}

bool TDoc1::SetLabelFlags(uint32_t labelFlags) {
  TSizeSeries& series = pattern.series;
  if (labelFlags == series.labelFlags) return false;
  series.labelFlags = labelFlags;
  const std::string name = SizedName(series);
  TFont& font = StrokeFont();
  for (TPart* p = &pattern.first; p != nullptr; p = p->next) {
    for (TSizeLabel* label = p->sizeLabels; label != nullptr; label = label->next) {
      FreeChain(label->chain);
      font.width = label->charWidth;
      font.height = label->charHeight;
      font.vertical = 0;
      TPointF extent;
      label->chain = font.TextToChain(name, extent);
      const TPointF at{label->x, label->y};
      MoveChain(label->chain, at);
      RotateChain(label->chain, at, label->angle);
    }
  }
  return true;
}

void TDoc1::TakeLabelFlags(uint32_t labelFlags) {
  if (!SetLabelFlags(labelFlags)) return;
  if (cur.backScreen == 0) {
    RedrawScene();
    Present();
  }
  PushUndo();
}

void TDoc1::ApplyOptionsToPattern(uint32_t labelFlags) {
  const TDat& dat = Dat();
  bool changed = SetLabelFlags(labelFlags);

  const uint32_t style = (static_cast<uint32_t>(dat.defaultLineStyle) & 0x3u) << kLineStyleShift;
  const uint32_t width = static_cast<uint32_t>(dat.defaultLineWidth) & 0xFu;
  const uint32_t trace = static_cast<uint32_t>(dat.traceCurveType) & 0xFu;
  for (TPart* p = &pattern.first; p != nullptr; p = p->next) {
    for (TLine* list : {p->outlineLines, p->innerLines}) {
      for (TLine* l = list; l != nullptr; l = l->next) {
        if ((l->flags & kLineStyleMask) != style) {
          l->flags = (l->flags & ~kLineStyleMask) | style;
          changed = true;
        }
        // Arcs (3), straight lines (4) and fitted arcs (5) keep their form; only the
        // spline types follow the trace curve type.
        const uint32_t type = l->CurveType();
        if (type != 3 && type != 4 && type != 5 && type != trace) {
          l->SetCurveType(trace);
          LineChanged(*p, *l, pattern.pieces);
          changed = true;
        }
        if (l->Width() != width) {
          l->flags = (l->flags & ~kLineWidthMask) | (width << kLineWidthShift);
          changed = true;
        }
      }
    }
    const uint32_t sharp = dat.HasOption(kOptSharpSlots) ? kSlotWithNotch : 0u;
    for (TSlot* s = p->slots; s != nullptr; s = s->next) {
      if ((s->flags & kSlotWithNotch) == sharp) continue;
      s->flags = (s->flags & ~kSlotWithNotch) | sharp;
      Rebuild(*s);
      changed = true;
    }
  }
  const uint32_t segStyle = (static_cast<uint32_t>(dat.defaultLineStyle) & 0xFu) << 4;
  for (TPiece* piece = pattern.pieces; piece != nullptr; piece = piece->next)
    for (TPieceSeg* list : {piece->outlineSegs, piece->innerSegs})
      for (TPieceSeg* s = list; s != nullptr; s = s->next) {
        if ((s->flags & 0xF0u) == segStyle) continue;
        s->flags = (s->flags & ~0xF0u) | segStyle;
        changed = true;
      }

  if (!changed) return;
  if (cur.backScreen == 0) {
    RedrawScene();
    Present();
  }
  PushUndo();
}
