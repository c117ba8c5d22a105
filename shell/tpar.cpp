/*
 * Paints the parameter panel and turns clicks on its fields into changes of the pattern's size
 * series and of the shared settings. The painters read the document and Dat() afresh on every
 * call, so a field is right as soon as it is painted after a change. OnClick finds the field under
 * the point and calls its Step or Toggle method, which first checks whether the change is allowed,
 * then makes it and repaints the fields that depend on it. Refusals are mostly told by a beep or
 * the size limit message. Without a device context the painters do nothing.
 */
#include "document/tpar.h"

#include <cstdio>

#include "document/globals.h"
#include "document/shellhooks.h"
#include "document/sizelimit.h"
#include "document/tdat.h"
#include "tools/tdocapp.h"
#include "model/grade.h"
#include "model/pattern.h"
#include "model/patternq.h"
#include "model/series.h"
#include "platform/draw.h"
#include "platform/feedback.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/system.h"
#include "platform/windows.h"
#include "shell/mainframe.h"

namespace {

constexpr TColour kWindowColour = 0xFFFFFF;  // the system's window colour
// Colours hold red in the low byte and blue in the high one, so this is cyan, not yellow.
constexpr TColour kHighlight = 0xFFFF00;
constexpr TColour kDarkRed = 0x80;
constexpr TColour kDarkBlue = 0x800000;
constexpr TColour kFrameColour = 0xC8C8C8;
constexpr int kIconSize = 16;
constexpr int kLargestBase = 990;
constexpr int kSmallestBase = 10;
constexpr int kAskCaption = 33006;
constexpr int kAskRecomputeTargets = 33083;

TDocApp* Document() { return Doc(); }

bool FrontScreen(const TDocApp& doc) { return doc.cur.backScreen == 0; }

// A graded series locks its size fields: the methods that change them beep and return.
// StepCurrentSize is the opposite case, since on the front screen it needs a graded series.
bool Graded(const TSizeSeries& s) { return (s.flags & TPar::kSeriesGraded) != 0; }

// value wrapped into lo..hi: below lo becomes hi, above hi becomes lo.
int Wrap(int value, int lo, int hi) {
  // An overshoot is not carried round: with 0..3 a value of 5 gives 0, not 1.
  if (value < lo) return hi;
  if (value > hi) return lo;
  return value;
}

// An index outside the table gives an empty text, so a bad value in a pattern or setting shows a
// blank field instead of reading past the table. The empty string is static because a reference to
// it is returned.
template <class Table>
const std::string& Entry(const Table& table, long index) {
  static const std::string kEmpty;
  if (index < 0 || index >= static_cast<long>(table.size())) return kEmpty;
  return table[static_cast<std::size_t>(index)];
}

// Opaque text in the given colours at (x, y): the field's rectangle is cleared to the
// background first so that a shorter text leaves nothing of the longer one behind.
void FieldText(TDC& dc, const TRectI& field, int x, int y, std::string_view utf8, TColour back, TColour fore,
               bool panelFont) {
  dc.FillRect(field, TBrush{BrushSolid, back});
  // Font, background mode and colours are put back in reverse order, so the next painter finds the
  // context as it was. The font is touched only for panelFont.
  TFontDesc oldFont;
  if (panelFont) oldFont = dc.SelectFont(TPar::PanelFont());
  const bool oldTransparent = dc.SetTransparent(false);
  const TColour oldBack = dc.SetBackColour(back);
  const TColour oldFore = dc.SetTextColour(fore);
  dc.TextOut(x, y, utf8);
  dc.SetTextColour(oldFore);
  dc.SetBackColour(oldBack);
  dc.SetTransparent(oldTransparent);
  if (panelFont) dc.SelectFont(oldFont);
}

// The name tables hold GBK while TextOut takes UTF-8. The formatted size numbers may come this way
// too, because ASCII is the same in both.
void GbkField(TDC& dc, const TRectI& field, const std::string& gbk, TColour back, TColour fore) {
  FieldText(dc, field, field.left, field.top, GbkToUtf8(gbk), back, fore, true);
}

void Icon(TDC& dc, int x, int y, int bitmapId) {
  TBitmap bmp;
  // A bitmap that cannot be loaded leaves its place as it is.
  if (!bmp.LoadResource(bitmapId)) return;
  if (bmp.Width() == kIconSize && bmp.Height() == kIconSize) {
    dc.DrawBitmap(x, y, bmp);
    return;
  }
  // Drawn at 16 by 16, never stretched: a larger image is cut.
  TDC src(bmp);
  dc.BitBlt(x, y, kIconSize, kIconSize, src, 0, 0);
}

void RedrawFront(TDocApp& doc) {
  if (!FrontScreen(doc)) return;
  doc.RedrawScene();
  doc.Present();
}

// Where the icons post their commands: the main window, else the panel's parent.
TWinHandle CommandWindow(TWinHandle panel) {
  // A frame that has no window yet counts as none. A result of 0 tells OnClick to post nothing.
  if (CMainFrame* frame = MainFrame(); frame != nullptr && frame->Handle() != 0) return frame->Handle();
  return panel != 0 ? WindowParent(panel) : 0;
}

}  // namespace

TPar::TPar() = default;
TPar::~TPar() = default;

TFontDesc TPar::PanelFont() {
  TFontDesc f;
  f.face = "宋体";
  f.height = 16;
  f.weight = 400;
  f.italic = false;
  return f;
}

// ---- texts ----

int TPar::ShownSize(int system, int value) {
  // In systems 3 and 4 the numbers above 10 repeat every 130: 139 stays 139, 140 shows as 10 and
  // 145 as 15. Only the shown number wraps; the stored value is untouched.
  if ((system == 3 || system == 4) && value > 10) return (value - 10) % 130 + 10;
  return value;
}

std::string TPar::FormatSizeField(int system, int value) {
  const int v = ShownSize(system, value);
  char buf[32];
  // Below 100 an extra blank goes in front, so 95 becomes two blanks and "95", while 100 is just
  // "100".
  std::snprintf(buf, sizeof buf, v >= 100 ? "%3d" : " %3d", v);
  return buf;
}

std::string TPar::FormatCurrentSize(int system, int value) {
  const int v = ShownSize(system, value);
  char buf[32];
  // Each digit fewer brings two more leading blanks: 120 has one, 36 has three and 8 has five.
  if (v < 10) std::snprintf(buf, sizeof buf, "     %1d# ", v);
  else if (v < 100) std::snprintf(buf, sizeof buf, "   %2d# ", v);
  else std::snprintf(buf, sizeof buf, " %3d# ", v);
  return buf;
}

// Kinds 1 and 2 are skipped, so single steps run 0, 3, 4, 5, 6, 7 and back to 0. Forward from 0
// the sum 1 becomes 3, and backward from 3 the sum 2 becomes 0. The two corrections assume steps
// of one.
int TPar::NextInputKind(int kind, int step) {
  const int k = kind + step;
  if (k > 7) return 0;
  if (k < 0) return 7;
  if (k == 1) return 3;
  if (k == 2) return 0;
  return k;
}

// ---- painters ----

void TPar::Draw() {
  if (dc == nullptr) return;
  const TPen oldPen = dc->SelectPen(TPen{PenSolid, 1, kFrameColour});
  // The first corner is repeated at the end because a polyline does not close itself.
  const TPointI frame[] = {{4, 69}, {89, 69}, {89, 95}, {4, 95}, {4, 69}};
  dc->Polyline(frame);
  dc->SelectPen(oldPen);
  DrawPatternKind();
  DrawSizeFields();
  DrawLayer();
  DrawCurrentSize();
  DrawSizeSystem();
  DrawColourSwatch();
  DrawInputKind();
  DrawParamMode();
  DrawAllSizesIcon();
  DrawScanIcon();
  DrawAuxIcon();
}

void TPar::DrawPatternKind() {
  TDocApp* doc = Document();
  if (dc == nullptr || doc == nullptr) return;
  const TDat& dat = Dat();
  const bool kind = (doc->pattern.series.flags & kSeriesKind) != 0;
  // The table holds two names per layer, the one for a set flag first: layer 2 reads entry 4 with
  // the flag and entry 5 without it.
  const long index = static_cast<long>(dat.currentLayer) * 2 + (kind ? 0 : 1);
  GbkField(*dc, kPatternKindRect, Entry(dat.patternKindNames, index), kWindowColour, kDarkRed);
}

void TPar::DrawSizeFields() {
  TDocApp* doc = Document();
  if (dc == nullptr || doc == nullptr) return;
  const TDat& dat = Dat();
  const TSizeSeries& s = doc->pattern.series;
  GbkField(*dc, kShoeClassRect, Entry(dat.shoeClassNames, s.shoeClass), kWindowColour, 0);
  // The division drops the remainder, so a step of 5 reads entry 0 and a step of 10 entry 1.
  GbkField(*dc, kStepRect, Entry(dat.symbols, s.step / 10), kWindowColour, 0);
  GbkField(*dc, kBaseSizeRect, FormatSizeField(s.system, s.base), kWindowColour, 0);
  GbkField(*dc, kSmallestRect, FormatSizeField(s.system, s.smallest), kWindowColour, 0);
  GbkField(*dc, kLargestRect, FormatSizeField(s.system, s.largest), kWindowColour, 0);
}

void TPar::DrawLayer() {
  if (dc == nullptr) return;
  const TDat& dat = Dat();
  GbkField(*dc, kLayerRect, Entry(dat.layerNames, dat.currentLayer), kHighlight, kDarkRed);
}

void TPar::DrawCurrentSize() {
  TDocApp* doc = Document();
  if (dc == nullptr || doc == nullptr) return;
  const TSizeSeries& s = doc->pattern.series;
  const std::string text = FormatCurrentSize(s.system, SizeAt(s, s.current));
  // Drawn in the font the context already holds, not in the panel font that GbkField selects.
  FieldText(*dc, kCurrentSizeRect, kCurrentSizeRect.left, kCurrentSizeRect.top, text, kHighlight, 0, false);
}

void TPar::DrawSizeSystem() {
  TDocApp* doc = Document();
  if (dc == nullptr || doc == nullptr) return;
  GbkField(*dc, kSizeSystemRect, Entry(Dat().sizeSystemNames, doc->pattern.series.system), kWindowColour, 0);
}

void TPar::DrawColourSwatch() {
  TDocApp* doc = Document();
  if (dc == nullptr || doc == nullptr) return;
  const TDat& dat = Dat();
  // The front screen shows the line colour and the back screen the colour of the new-path tool. A
  // tool number outside its table leaves the swatch black.
  TColour c = 0;
  if (FrontScreen(*doc)) {
    c = dat.LineColour(dat.colourIndex);
  } else if (dat.newPathTool >= 0 && dat.newPathTool < static_cast<int>(dat.newPathToolColours.size())) {
    c = dat.newPathToolColours[static_cast<std::size_t>(dat.newPathTool)];
  }
  dc->FillRect(kSwatchFill, TBrush{BrushSolid, c});
}

void TPar::DrawInputKind() {
  if (dc == nullptr) return;
  const TDat& dat = Dat();
  GbkField(*dc, kInputKindRect, Entry(dat.inputKindNames, dat.inputKind), kHighlight, kDarkBlue);
}

void TPar::DrawParamMode() {
  TDocApp* doc = Document();
  if (dc == nullptr || doc == nullptr) return;
  const bool standard = (doc->pattern.series.flags & kSeriesStandard) != 0;
  GbkField(*dc, kParamModeRect, Entry(Dat().seriesKindNames, standard ? 1 : 0), kHighlight, kDarkBlue);
}

void TPar::DrawAllSizesIcon() {
  if (dc == nullptr) return;
  Icon(*dc, kAllSizesIconRect.left, kAllSizesIconRect.top,
       Dat().Shows(kShowAllSizes) ? kAllSizesIconOn : kAllSizesIconOff);
}

void TPar::DrawScanIcon() {
  if (dc == nullptr) return;
  Icon(*dc, kScanIconRect.left, kScanIconRect.top, Dat().Shows(kShowScanLines) ? kScanIconOn : kScanIconOff);
}

void TPar::DrawAuxIcon() {
  if (dc == nullptr) return;
  Icon(*dc, kAuxIconRect.left, kAuxIconRect.top, Dat().Shows(kShowAuxiliary) ? kAuxIconOn : kAuxIconOff);
}

// ---- clicks ----

void TPar::OnClick(int step, int x, int y) {
  TDocApp* doc = Document();
  if (doc == nullptr) return;
  const TPointI p{x, y};
  // The fields tested down to the swatch answer on both screens; what follows the front-screen
  // check below does not.
  if (kLayerRect.Contains(p)) return StepLayer(step);
  if (kCurrentSizeRect.Contains(p)) return StepCurrentSize(step);
  if (kSmallestRect.Contains(p)) return StepSmallest(step);
  if (kLargestRect.Contains(p)) return StepLargest(step);
  if (kStepRect.Contains(p)) return ToggleStep();
  if (kPatternKindRect.Contains(p)) return TogglePatternKind();
  if (kSizeSystemRect.Contains(p)) return StepSizeSystem(step);
  if (kParamModeRect.Contains(p)) return ToggleParamMode();
  if (kShoeClassRect.Contains(p)) return StepShoeClass(step);
  if (kBaseSizeRect.Contains(p)) return StepBaseSize(step);
  TDat& dat = Dat();
  if (kSwatchRect.Contains(p)) {
    // The swatch steps the setting that DrawColourSwatch shows on this screen: nine line colours
    // on the front, four new-path tools on the back.
    if (FrontScreen(*doc)) dat.colourIndex = Wrap(dat.colourIndex + step, 0, 8);
    else dat.newPathTool = Wrap(dat.newPathTool + step, 0, 3);
    DrawColourSwatch();
    return;
  }
  // On the back screen any other point of the panel beeps, even one outside every field. On the
  // front screen such a click does nothing.
  if (!FrontScreen(*doc)) {
    BeepHigh();
    return;
  }
  int command = 0;
  if (kScanIconRect.Contains(p)) command = kCmdScanDisplay;
  else if (kAuxIconRect.Contains(p)) command = kCmdAuxDisplay;
  else if (kAllSizesIconRect.Contains(p)) command = kCmdAllSizes;
  if (command != 0) {
    // Posted, not called, so the command runs from the message loop after this click has returned.
    // The icon is not repainted here.
    if (TWinHandle target = CommandWindow(window)) PostMsg(target, MsgCommand, static_cast<std::uint64_t>(command), 0);
    return;
  }
  if (kInputKindRect.Contains(p)) {
    dat.inputKind = NextInputKind(dat.inputKind, step);
    doc->SetTool(1);
    DrawInputKind();
  }
}

void TPar::StepLayer(int step) {
  TDocApp* doc = Document();
  if (doc == nullptr) return;
  TDat& dat = Dat();
  dat.currentLayer = Wrap(dat.currentLayer + step, 0, 3);
  DrawLayer();
  // The pattern kind's name is looked up by layer, so it has to be repainted along with the layer.
  DrawPatternKind();
  RedrawFront(*doc);
  const int wanted = dat.currentLayer == 3 ? 1 : 0;
  // The shell offers only a toggle, so the mode is compared first; without that, a step from layer
  // 0 to 1 would flip the strip. Layer 3 wants mode 1, the others mode 0.
  if (Shell().BottomStripMode() != wanted) Shell().ToggleBottomStripMode();
}

void TPar::StepSizeSystem(int step) {
  TDocApp* doc = Document();
  if (doc == nullptr) return;
  TSizeSeries& s = doc->pattern.series;
  // A high beep means that the series is graded or already has sizes, a low one that the pattern
  // is not empty. StepShoeClass follows the same rule.
  if (Graded(s) || s.count != 0) return BeepHigh();
  if (!IsEmpty(doc->pattern)) return BeepLow();
  s.system = Wrap(s.system + step, 0, 4);
  LoadSystemDefaults(s);
  DrawSizeSystem();
  DrawSizeFields();
  DrawCurrentSize();
}

void TPar::StepShoeClass(int step) {
  TDocApp* doc = Document();
  if (doc == nullptr) return;
  TSizeSeries& s = doc->pattern.series;
  if (Graded(s) || s.count != 0) return BeepHigh();
  if (!IsEmpty(doc->pattern)) return BeepLow();
  // The step is subtracted, so this field runs against the others: a step of 1 goes from class 2
  // to 1, and from 0 round to 3.
  s.shoeClass = Wrap(s.shoeClass - step, 0, 3);
  LoadSystemDefaults(s);
  DrawSizeFields();
  DrawCurrentSize();
}

void TPar::ToggleStep() {
  TDocApp* doc = Document();
  if (doc == nullptr) return;
  TSizeSeries& s = doc->pattern.series;
  if (Graded(s) || s.count != 0) return BeepHigh();
  // Nothing is repainted when the toggle is refused.
  if (!ToggleHalfSizes(s)) return TellSizeLimit();
  DrawSizeFields();
}

void TPar::StepBaseSize(int step) {
  TDocApp* doc = Document();
  if (doc == nullptr) return;
  TPattern& pattern = doc->pattern;
  TSizeSeries& s = pattern.series;
  if (Graded(s)) return BeepHigh();
  const bool targets = HasTargetParams(pattern);
  if (targets || HasFixedDistNotes(pattern) || (step > 0 && s.base >= kLargestBase) ||
      (step < 0 && s.base <= kSmallestBase) || !IsEmpty(pattern))
    return BeepLow();
  // Asked before anything is changed, so an answer of 0 leaves the series as it was.
  if ((s.flags & kSeriesStandard) != 0 && !s.targets.empty() &&
      MessageBoxId(kAskRecomputeTargets, kAskCaption) == 0)
    return;
  // An off-grid base or a damaged step could overshoot the range: the base stays in 10..990.
  long base = static_cast<long>(s.base) + static_cast<long>(step) * s.step;
  // With base 985 and step 10 the sum is 995, which is held at 990.
  if (base > kLargestBase) base = kLargestBase;
  if (base < kSmallestBase) base = kSmallestBase;
  // A base off the range's grid is a size of its own.
  TSizeSeries moved;
  // The new base is tried on a copy first. It is refused only when it would push a series past the
  // limit that was not past it before; one already past it can still be stepped.
  CopySeriesValues(s, moved);
  moved.base = static_cast<int32_t>(base);
  if (PastSizeLimit(moved) && !PastSizeLimit(s)) return TellSizeLimit();
  s.base = static_cast<int32_t>(base);
  DrawSizeFields();
  if (ComputeIncrements(s) && HasTargetParams(pattern)) BuildStepIncrements(s);
  // The labels are renewed before the redraw, so the scene shows them with the new base.
  RelabelParts(pattern, Shell().SizeLabelCharSize());
  RedrawFront(*doc);
}

void TPar::StepSmallest(int step) {
  TDocApp* doc = Document();
  if (doc == nullptr) return;
  TSizeSeries& s = doc->pattern.series;
  if (Graded(s)) return BeepHigh();
  if (HasTargetParams(doc->pattern) || HasFixedDistNotes(doc->pattern)) return BeepLow();
  // Kept to see afterwards whether the shift moved both ends. With no sizes counted yet, that
  // means the largest was pulled along with the smallest, and the user is told of the size limit;
  // the shift itself stands.
  const int32_t smallest = s.smallest, largest = s.largest;
  ShiftSmallest(s, step, s.count > 0);
  if (s.count <= 0 && s.smallest != smallest && s.largest != largest) TellSizeLimit(true);
  DrawSizeFields();
  DrawCurrentSize();
}

void TPar::StepLargest(int step) {
  TDocApp* doc = Document();
  if (doc == nullptr) return;
  TSizeSeries& s = doc->pattern.series;
  if (Graded(s)) return BeepHigh();
  if (HasTargetParams(doc->pattern) || HasFixedDistNotes(doc->pattern)) return BeepLow();
  const int32_t smallest = s.smallest, largest = s.largest;
  ShiftLargest(s, step, s.count > 0);
  // The same test as in StepSmallest, here for a smallest size that moved together with the
  // largest.
  if (s.count <= 0 && s.smallest != smallest && s.largest != largest) TellSizeLimit(true);
  DrawSizeFields();
  DrawCurrentSize();
}

void TPar::ToggleParamMode() {
  TDocApp* doc = Document();
  if (doc == nullptr) return;
  TSizeSeries& s = doc->pattern.series;
  if (Graded(s)) return BeepHigh();
  // Switching the flag off asks nothing and keeps the parameters as they are.
  if ((s.flags & kSeriesStandard) != 0) {
    s.flags &= ~kSeriesStandard;
    DrawParamMode();
    return;
  }
  // Empty parameters are never compared: they count as differing in both respects, so the question
  // names both and both may be recomputed.
  TSeriesDiff differ{true, true};
  if (!ParamsEmpty(s)) differ = IncrementsDiffer(s);
  if (differ.base || differ.steps) {
    std::string question = "重新计算本码参数";
    if (differ.steps) question += "和目标参数";
    question += "吗？";
    // An answer of 0 returns before the flag is set, so the mode and the parameters both stay.
    if (MessageBoxKind(kAskCaption, question) == 0) return;
  }
  s.flags |= kSeriesStandard;
  // The parameters are recomputed whenever the answer was Yes: with only the steps
  // differing, the standard flag would otherwise stand beside steps the system does not give.
  if (differ.base || differ.steps) {
    // The step increments are rebuilt only after the base increments were computed, and only when
    // there are targets and the steps differed.
    if (ComputeIncrements(s) && !s.targets.empty() && differ.steps) BuildStepIncrements(s);
  }
  DrawParamMode();
}

void TPar::StepCurrentSize(int step) {
  TDocApp* doc = Document();
  if (doc == nullptr) return;
  TSizeSeries& s = doc->pattern.series;
  if (!FrontScreen(*doc)) {
    // The mask keeps the page index at 0 or 1. While the page's output is running, or with no
    // sizes, the click is ignored without a beep.
    const PLTC& page = doc->pages[static_cast<std::size_t>(doc->cur.currentPage & 1)];
    if (page.outputRunning != 0 || s.count <= 0) return;
    doc->StepLayoutSize(step);
    DrawCurrentSize();
    return;
  }
  if (!Graded(s) || s.count <= 0) return;
  // A tool in the middle of its work keeps the shown size fixed.
  if (doc->step != 0) return BeepHigh();
  // The current size moves first, because the size names and the visible parts are then set up for
  // it. The scene is redrawn only after both.
  CycleCurrent(s, step);
  doc->NoteShownSize();
  RelayoutSizeNames(doc->pattern);
  const TDat& dat = Dat();
  ShowSize(doc->pattern, dat.Shows(kShowAllSizes), dat.Shows(kShowSizeMode));
  doc->RedrawScene();
  doc->Present();
  DrawCurrentSize();
}

void TPar::TogglePatternKind() {
  TDocApp* doc = Document();
  if (doc == nullptr) return;
  // Allowed for a graded series too, unlike the size fields, and on both screens; only the front
  // scene is redrawn.
  doc->pattern.series.flags ^= kSeriesKind;
  DrawPatternKind();
  RedrawFront(*doc);
}
