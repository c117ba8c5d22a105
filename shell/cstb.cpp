/*
 * Fills the main window's status bar and carries out the settings commands. OnCommand sends a
 * command id to one handler, which fetches the document or the installed settings anew and, in
 * most cases, returns without a word when they are missing. The dialogs run through the virtual
 * RunDialog. Some handlers give the dialog a copy and store it after kIdOk; others hand over the
 * live object and compare it with values saved beforehand to learn what changed. The follow-up
 * work, such as rebuilding pens, redrawing or pushing an undo step, comes after the values are in
 * place.
 */
#include "shell/cstb.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "dialogs/services.h"
#include "document/globals.h"
#include "document/shellhooks.h"
#include "document/tdat.h"
#include "tools/tdocapp.h"
#include "geometry/smooth.h"
#include "document/tvector.h"
#include "model/pattern.h"
#include "model/patternq.h"
#include "model/series.h"
#include "platform/draw.h"
#include "platform/feedback.h"
#include "platform/system.h"
#include "platform/windows.h"

namespace {

// Pane widths in pixels; -1 stretches (the prompt pane).
constexpr std::array<int, kStatusPaneCount> kPaneWidths = {70, 52, 76, -1, 76, 48, 132};

// The longest tool names have five characters.
constexpr const char* kLongestToolName = "平行四边形";

constexpr std::array<const char*, 7> kWeekdays = {"日", "一", "二", "三", "四", "五", "六"};

// The result points into doc.pages itself, so writing through it changes the document. It is null
// for an index outside the list, which includes any index while there are no pages.
PLTC* CurrentPage(TDocApp& doc) {
  const int page = doc.cur.currentPage;
  return page >= 0 && page < static_cast<int>(doc.pages.size()) ? &doc.pages[static_cast<std::size_t>(page)]
                                                                 : nullptr;
}

// Scales are stored as (scale - 1) x 10000 and offsets x 10000 in the dialogs' integers.
float ScaleFromInt(int32_t i) { return static_cast<float>(i) / 10000.0f + 1.0f; }
// A stored 125 is therefore a scale of 1.0125 but an offset of 0.0125, and a stored 0 means no
// correction in both forms.
float OffsetFromInt(int32_t i) { return static_cast<float>(i) / 10000.0f; }

}  // namespace

// Month and day are padded with a space to two places, so month 3 prints as " 3月". A weekday
// outside 0..6 leaves the name empty instead of reading past the table.
std::string FormatStatusDate(int year, int month, int day, int weekday) {
  const char* name = weekday >= 0 && weekday < 7 ? kWeekdays[static_cast<std::size_t>(weekday)] : "";
  char buf[96];
  std::snprintf(buf, sizeof buf, " %4d年%2d月%2d日 星期%s", year, month, day, name);
  return buf;
}

CStb::CStb() = default;
CStb::~CStb() = default;

int CStb::Create(TWinHandle frame, int id) {
  // A second call leaves the existing bar alone and returns 0, the same result as a bar that could
  // not be created.
  if (bar_ != 0) return 0;
  // The local date, written once: it is not updated while the program runs.
  const TLocalTime d = LocalTime();
  // Formatted before the bar exists, because the width of this text decides the width of its pane.
  const std::string date = FormatStatusDate(d.year, d.month, d.day, d.weekday);
  // The date and tool panes grow where the bar's font needs more room than their 132 and 48
  // pixels.
  std::array<int, kStatusPaneCount> widths = kPaneWidths;
  // The one-pixel bitmap only supplies a DC to measure text with; nothing is drawn on it.
  TBitmap probe(1, 1);
  TDC dc(probe);
  dc.SelectFont(TFontDesc{"宋体", 12, 400, false});
  // Eight pixels are added to the text as a margin: a date 140 pixels wide makes the pane 148,
  // while one of 120 needs 128 and the pane keeps its 132.
  widths[kPaneDate] = std::max(widths[kPaneDate], dc.TextExtent(date).cx + 8);
  widths[kPaneTool] = std::max(widths[kPaneTool], dc.TextExtent(kLongestToolName).cx + 8);
  // bar_ must be set before the texts below are written, since SetPaneText does nothing while it
  // is 0.
  bar_ = CreateStatusBar(frame, id, widths.data(), kStatusPaneCount);
  if (bar_ == 0) return 0;
  SetPaneText(kPaneExit, " Alt+X 退出");
  SetPaneText(kPaneHelp, " F1 帮助");
  SetPaneText(kPaneDigitizer, " F7 数字化仪");
  SetPaneText(kPaneDate, date);
  return 1;
}

// The :: in the body picks the platform's function; the bare name would find this member instead.
void CStb::SetPaneText(int pane, std::string_view utf8) {
  if (bar_ == 0 || pane < 0 || pane >= kStatusPaneCount) return;
  ::SetPaneText(bar_, pane, utf8);
}

std::string CStb::PaneText(int pane) const { return bar_ != 0 ? ::PaneText(bar_, pane) : std::string(); }

// The list has to match the cases of OnCommand: a new command needs an entry in both.
int CStb::HandlesCommand(int id) {
  switch (id) {
    case kCmdCutSetup:
    case kCmdPrintCalibration:
    case kCmdSerialPort:
    case kCmdMachine:
    case kCmdOutputPort:
    case kCmdPenColours:
    case kCmdDisplayColours:
    case kCmdBaseSize:
    case kCmdTargetParams:
    case kCmdOutputSelection:
    case kCmdSettings:
    case kCmdOptions:
    case kCmdAdvanced:
      return 1;
    default:
      return 0;
  }
}

// The 1 says that the id was recognised, not that anything changed: it is also returned when the
// handler found no document or the user cancelled.
int CStb::OnCommand(int id) {
  switch (id) {
    case kCmdCutSetup: OnCutSetup(); return 1;
    case kCmdPrintCalibration: OnPrintCalibration(); return 1;
    case kCmdSerialPort: OnSerialPort(); return 1;
    case kCmdMachine: OnMachine(); return 1;
    case kCmdOutputPort: OnOutputPort(); return 1;
    case kCmdPenColours: OnPenColours(); return 1;
    case kCmdDisplayColours: OnDisplayColours(); return 1;
    case kCmdBaseSize: OnBaseSize(); return 1;
    case kCmdTargetParams: OnTargetParams(); return 1;
    case kCmdOutputSelection: OnOutputSelection(); return 1;
    case kCmdSettings: OnSettings(); return 1;
    case kCmdOptions: OnOptions(); return 1;
    case kCmdAdvanced: OnAdvanced(); return 1;
    default: return 0;
  }
}

// The handlers come through these two overloads instead of calling DoModal themselves, so a
// derived class can supply a dialog's result in its own way.
int CStb::RunDialog(TPendingDialog& dialog) { return dialog.DoModal(); }
int CStb::RunDialog(TDialog& dialog) { return dialog.DoModal(); }

void CStb::OnCutSetup() {
  TDocApp* doc = Doc();
  if (doc == nullptr) return;
  PLTC* page = CurrentPage(*doc);
  if (page == nullptr) return;
  // Read once before the dialog opens, so that the preview and the storing below agree on the side
  // being edited: the page's cut settings with the back screen on, the front setup with it off.
  const int back = doc->cur.backScreen != 0 ? 1 : 0;
  CCutSetup dlg(&doc->front.setup, &page->cut, back);
  // 应用 shows the copies on the pattern or the page; the stored settings stay until OK.
  dlg.apply = [doc, back](const TFrontSetup& setup, const TCutSettings& cut) {
    // The cut settings are passed along only for the back screen; the front gets a null pointer in
    // their place.
    doc->ApplyCutSetup(setup.cutFlags, back ? &cut : nullptr);
  };
  // BeginCutSetup and EndCutSetup enclose the dialog. Nothing between them may return early,
  // because the end call is due after Cancel as well.
  doc->BeginCutSetup();
  const int result = RunDialog(dlg);
  if (result == kIdOk) {
    if (back) page->cut = dlg.cut;
    else doc->front.setup = dlg.setup;
  }
  // Called after the accepted values are stored, so they are already in place when it runs; the
  // argument tells OK from Cancel.
  doc->EndCutSetup(result == kIdOk);
}

void CStb::OnPrintCalibration() {
  TDocApp* doc = Doc();
  if (doc == nullptr) return;
  PLTC* page = CurrentPage(*doc);
  if (page == nullptr) return;
  TCutSettings& cut = page->cut;
  CPrtCrt dlg;
  dlg.SetCalibration(cut.printScaleX, cut.printScaleY, cut.printOffsetX, cut.printOffsetY);
  if (RunDialog(dlg) != kIdOk) return;
  // Taken after OK and before the first write. The comparison below works on the converted floats,
  // so a stored value finer than 0.0001 cannot come back unchanged from the integers, and a plain
  // OK then counts as a change.
  const std::array<float, 4> before{cut.printScaleX, cut.printScaleY, cut.printOffsetX, cut.printOffsetY};
  cut.printScaleX = ScaleFromInt(dlg.values[0]);
  cut.printScaleY = ScaleFromInt(dlg.values[1]);
  cut.printOffsetX = OffsetFromInt(dlg.values[2]);
  cut.printOffsetY = OffsetFromInt(dlg.values[3]);
  // The calibration is saved with the page: a changed one is the page's unsaved work.
  if (before != std::array<float, 4>{cut.printScaleX, cut.printScaleY, cut.printOffsetX, cut.printOffsetY}) page->modified = 1;
}

// The result is dropped and nothing is written back here, so the dialog itself has to store what
// it changes.
void CStb::OnSerialPort() {
  if (!HasDat()) return;
  CSetComm dlg(Dat());
  RunDialog(dlg);
}

void CStb::OnMachine() {
  TDocApp* doc = Doc();
  if (doc == nullptr) return;
  PLTC* page = CurrentPage(*doc);
  if (page == nullptr) return;
  CMachine dlg(&doc->front.setup, &page->cut, &doc->printers);
  dlg.page = doc->cur.currentPage;
  if (RunDialog(dlg) != kIdOk) return;
  doc->front.setup = dlg.setup;
  // ApplyPageSetup must stay on the left of the &&: it has to run whichever screen is shown, and
  // with the operands swapped the new cut settings would be lost while the front is on screen.
  if (doc->ApplyPageSetup(dlg.cut) && doc->cur.backScreen != 0) {
    doc->RedrawBackScreen();
    doc->Present();
  }
}

void CStb::OnOutputPort() {
  TDocApp* doc = Doc();
  if (doc == nullptr) return;
  PLTC* page = CurrentPage(*doc);
  if (page == nullptr) return;
  COutPort dlg;
  // The dialog starts from the page's whole settings block because the whole block is stored again
  // on OK; fields it does not edit would otherwise be reset.
  dlg.cut = page->cut;
  dlg.page = doc->cur.currentPage;
  if (RunDialog(dlg) != kIdOk) return;
  page->cut = dlg.cut;
}

void CStb::OnPenColours() {
  if (!HasDat()) return;
  CPenClr dlg;
  TDat& dat = Dat();
  dlg.pens = dat.keptWords;
  if (RunDialog(dlg) != kIdOk) return;
  dat.keptWords = dlg.pens;
}

void CStb::OnDisplayColours() {
  if (!HasDat()) return;
  CDisplay dlg(Dat());
  if (RunDialog(dlg) != kIdOk) return;
  // The pens are rebuilt before any redraw below, which would otherwise still draw with the
  // earlier ones.
  Dat().DeletePens();
  Dat().CreatePens();
  // Without a document there is no scene to redraw, yet the panel and the bottom strip are still
  // painted.
  if (TDocApp* doc = Doc()) {
    if (doc->cur.backScreen != 0) doc->RedrawBackScreen();
    else doc->RedrawScene();
    doc->Present();
  }
  Shell().DrawParameterPanel();
  Shell().PaintBottomStrip();
}

void CStb::OnBaseSize() {
  TDocApp* doc = Doc();
  if (doc == nullptr) return;
  TPattern& pattern = doc->pattern;
  TSizeSeries before;
  // The dialog edits pattern.series directly, so this copy is the only record of the old values.
  // It serves to put the range back, to resize the arrays and to detect a change.
  CopySeriesValues(pattern.series, before);
  CCard dlg(pattern.series, HasTargetParams(pattern) ? 1 : 0, HasFixedDistNotes(pattern) ? 1 : 0);
  if (RunDialog(dlg) != kIdOk) return;
  if (pattern.series.count > 0 && !SizeChangeKeepsSharing(pattern, before)) {
    // The sharing codes are made for the sizes as they were: the range stays.
    TSizeSeries& s = pattern.series;
    // Only the four range values go back. The method does not return here: other edits from the
    // dialog stay and still go through the comparison below.
    s.smallest = before.smallest;
    s.largest = before.largest;
    s.base = before.base;
    s.step = before.step;
    BeepHigh();
    Shell().SetPaneText(3, "基点的共用说明是按原来的尺码定的：号码范围没有改动，请先清除共用说明");
  }
  // Has to come before the labels are laid out and the scene is drawn, so that the arrays already
  // fit the new sizes; the old series tells it what they were made for.
  if (pattern.series.count > 0) ResizeSizeArrays(pattern, before);
  // A changed series is an edit of its own: an undo takes it back and no more.
  if (!SameSeriesValues(before, pattern.series)) {
    // The size labels and the "##" texts show the new base size and name.
    RelayoutSizeNames(pattern);
    if (doc->cur.backScreen == 0) {
      doc->RedrawScene();
      doc->Present();
    }
    // Pushed last, once arrays and labels agree with the new series, so that the step does not
    // catch the pattern half updated.
    doc->PushUndo();
  }
  // The size fields, the current size and the size system are fields of the panel.
  Shell().DrawParameterPanel();
}

void CStb::OnTargetParams() {
  TDocApp* doc = Doc();
  if (doc == nullptr) return;
  bool countCreated = true;
  bool allDefaults = false;
  TSizeSeries& series = doc->pattern.series;
  // The dialog works on the live series, so these three copies are what its result is compared
  // with at the end.
  const std::vector<TPointF> targets = series.targets;
  const int32_t count = series.count;
  const int32_t current = series.current;
  {
    // The inner scope destroys the dialog before the follow-up work starts, which is why its two
    // flags are copied out first.
    CDstPrm dlg(series);
    if (RunDialog(dlg) != kIdOk) return;
    countCreated = dlg.countCreated;
    allDefaults = dlg.allDefaults;
  }
  if (!countCreated) {
    // Done before the comparison below, so anything it changes in the targets, the count or the
    // current size falls into the same undo step.
    if (allDefaults) GradingEmpty(doc->pattern);
    Shell().DrawCurrentSize();
  }
  // Changed targets are an edit of their own, as a changed series is: an undo of a later
  // edit must not take them away.
  if (series.targets != targets || series.count != count || series.current != current) doc->PushUndo();
}

void CStb::OnOutputSelection() {
  if (!HasDat()) return;
  CMms dlg;
  TDat& dat = Dat();
  // Selections and names are parallel arrays sharing one index. The bound is that of dlg.sets, so
  // the names and both arrays in the settings need at least as many entries.
  for (std::size_t i = 0; i < dlg.sets.size(); ++i) {
    dlg.sets[i] = dat.outputSelection[i];
    dlg.names[i] = dat.outputKindNames[i];
  }
  if (RunDialog(dlg) != kIdOk) return;
  for (std::size_t i = 0; i < dlg.sets.size(); ++i) {
    dat.outputSelection[i] = dlg.sets[i];
    dat.outputKindNames[i] = dlg.names[i];
  }
}

void CStb::OnSettings() {
  if (!HasDat()) return;
  CStp dlg(Dat());
  if (RunDialog(dlg) != kIdOk) return;
  TDocApp* doc = Doc();
  // Only the front scene is redrawn; with the back screen on, this step is skipped.
  if (dlg.displayChanged && doc != nullptr && doc->cur.backScreen == 0) {
    doc->RedrawScene();
    doc->Present();
  }
  if (dlg.backupChanged && doc != nullptr) {
    const TDat& dat = Dat();
    // The timer is restarted so that a new interval takes effect. With saving switched off or an
    // interval of 0, a running timer is stopped instead.
    if (dat.HasOption(kOptAutoSave) && dat.backupInterval > 0) {
      doc->RestartBackupTimer();
    } else if (doc->backupTimer != 0) {
      KillTimer(doc->canvas, 0);
      // Cleared together with the timer, so that a later pass finds nothing left to stop.
      doc->backupTimer = 0;
    }
  }
  if (dlg.fixedFolderSwitchedOn) {
    Dat().SetDefaultFolders();
    // The tracer keeps its folder outside the settings, so SetDefaultFolders does not cover it and
    // it is set separately.
    if (HasVector()) Vector().folder = kDefaultScanFolder;
  }
}

void CStb::OnOptions() {
  TDocApp* doc = Doc();
  if (doc == nullptr || !HasDat()) return;
  COpt dlg(Dat(), IsShiftDown() ? 1 : 0);
  // The label flags belong to the pattern and not to the settings, so they are carried into the
  // dialog and taken back by hand after OK.
  dlg.labelFlags = doc->pattern.series.labelFlags;
  dlg.apply = [doc](uint32_t labelFlags) { doc->ApplyOptionsToPattern(labelFlags); };
  if (RunDialog(dlg) != kIdOk) return;
  doc->TakeLabelFlags(dlg.labelFlags);
}

void CStb::OnAdvanced() {
  if (IsAltDown()) {
    CDlgAdv dlg;
    RunDialog(dlg);
  } else if (IsCtrlDown()) {
    TSmooth& smooth = Smoother();
    CDlgArc dlg;
    // The tolerances are kept at a hundred times the dialog's figure: 25 is shown as 0.25 and
    // comes back as 25.
    dlg.arcDeviation = smooth.arcTolerance / 100.0f;
    dlg.lineDeviation = smooth.collinearTolerance / 100.0f;
    if (RunDialog(dlg) != kIdOk) return;
    smooth.arcTolerance = dlg.arcDeviation * 100.0f;
    smooth.collinearTolerance = dlg.lineDeviation * 100.0f;
  } else if (IsShiftDown()) {
    CDlgStd dlg;
    RunDialog(dlg);
  } else {
    CDlgScan dlg;
    // The tracer is checked only after the dialog has run, so the dialog opens without one too;
    // its values then have nowhere to go.
    if (RunDialog(dlg) != kIdOk || !HasVector()) return;
    TVector& v = Vector();
    v.sx = ScaleFromInt(dlg.scaleX);
    v.sy = ScaleFromInt(dlg.scaleY);
    v.kx = OffsetFromInt(dlg.offsetX);
    v.ky = OffsetFromInt(dlg.offsetY);
  }
}
