// The grade command and the commands that fill a back-screen page with the output paths of
// chosen sizes: by the size choice, all sizes of a piece, the current size, size stepping,
// the layer as drawn and the two front-screen output tools.
#include "output/tdocgrd.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "output/sizedlgs_values.h"
#include "document/globals.h"
#include "document/shellhooks.h"
#include "document/tdat.h"
#include "geometry/chain.h"
#include "model/grade.h"
#include "model/gradectl.h"
#include "model/kindcopy.h"
#include "model/outline.h"
#include "model/pattern.h"
#include "model/patternq.h"
#include "model/series.h"
#include "platform/feedback.h"
#include "platform/dialogs.h"
#include "platform/message_box.h"
#include "platform/resources.h"
#include "platform/windows.h"

TDocGrd::TDocGrd() = default;
TDocGrd::~TDocGrd() = default;

namespace {

constexpr int kAskClearGrading = 33073;     // "清除扩缩结果？"
constexpr int kCmdClearGrading = 32921;     // 清除扩缩
constexpr int kCmdClearScreen = 32894;      // 清屏
constexpr uint32_t kFilterParts = 0x1000000u;
constexpr uint32_t kFilterPartsAndGroups = 0x1020000u;
constexpr int kPartOutlinePen = 8;
constexpr int kOutputModeNested = 2;
constexpr int kOutputModeFixedAnchor = 3;
// The most sizes laid on one page in the nested mode, counting the one the page starts from.
constexpr int kNestedSizes = 4;

bool Graded(const TSizeSeries& series) { return (series.flags & kSeriesHasGraded) != 0; }

std::vector<int> AllSizes(const TSizeSeries& series) {
  std::vector<int> sizes;
  for (int i = 0; i < series.count; ++i) sizes.push_back(i);
  return sizes;
}

const char* ReasonText(int reason) {
  switch (reason) {
    case kKindOutlineLine: return "外线";
    case kKindInnerLine: return "内线";
    case kKindPointRow: return "排点";
    case kKindSeamAllow: return "扩边";
    case kKindSymLine: return "对称线";
    case kKindSlot: return "槽线";
    case kKindSymElem: return "对称元素";
    case kKindDim: return "标注";
    case kKindLine: return "外轮廓";
    default: return "尺码";
  }
}

// A page's paths and knife layouts taken out of it, with its item counter and flags: freed
// when the keeper goes, unless put back.
class TPageKeeper {
 public:
  // Taking the lists leaves the page with null heads, so rebuilding it cannot free what is kept
  // here. The keeper holds a reference and must not outlive its page.
  explicit TPageKeeper(PLTC& page)
      : page_(page), paths_(std::exchange(page.paths, nullptr)), knives_(std::exchange(page.knifeLayouts, nullptr)),
        nextItemId_(page.nextItemId), modified_(page.modified), ordered_(page.ordered) {}
  // Two keepers holding the same lists would free them twice.
  TPageKeeper(const TPageKeeper&) = delete;
  TPageKeeper& operator=(const TPageKeeper&) = delete;
  ~TPageKeeper() {
    FreeOutNodeList(paths_);
    FreeKnifeLayoutList(knives_);
  }
  // Answers for the lists still held here, so after Restore it is false whatever the page held
  // before.
  bool HadPaths() const { return paths_ != nullptr; }
  // What the page holds now goes, and the page is as it was taken.
  void Restore() {
    // The rebuilt content has to be freed before the kept heads overwrite the page's pointers, or
    // it would be lost. Exchanging the kept pointers with null hands ownership back, so the
    // destructor does not free the page's lists.
    page_.FreePaths();
    page_.paths = std::exchange(paths_, nullptr);
    page_.knifeLayouts = std::exchange(knives_, nullptr);
    page_.nextItemId = nextItemId_;
    page_.modified = modified_;
    page_.ordered = ordered_;
  }

 private:
  PLTC& page_;
  TOutNode* paths_;
  TKnifeLayout* knives_;
  int32_t nextItemId_;
  int32_t modified_;
  int32_t ordered_;
};

}  // namespace

// Parts are matched by address, not by content. The first part is a member of the pattern and has
// position 0; a part that is not in the list gives -1.
int TDocGrd::PartPosition(const TPart& part) const {
  int n = 0;
  for (const TPart* p = &pattern.first; p != nullptr; p = p->next, ++n)
    if (p == &part) return n;
  return -1;
}

void TDocGrd::ReportSkippedSizes(const char* outcome) {
  if (skippedSizes.empty()) return;
  std::string text = "以下尺码未能输出：";
  const TSizeSeries& series = pattern.series;
  for (const TSkippedSize& k : skippedSizes) {
    char line[160];
    // Shows the size itself when the index lies in the series; an index outside it has no size, so
    // the bare index is printed.
    const int value = k.size >= 0 && k.size < series.count ? SizeAt(series, k.size) : k.size;
    if (k.reason == kKindLine)
      std::snprintf(line, sizeof line, "\n%s %d 号 %d：没有外轮廓", k.piece ? "分片" : "部位", k.owner, value);
    else if (k.reason < 0)
      std::snprintf(line, sizeof line, "\n%s %d 号 %d：尺码不在号码范围内", k.piece ? "分片" : "部位", k.owner, value);
    else
      std::snprintf(line, sizeof line, "\n%s %d 号 %d：%s缺少该号的扩缩结果", k.piece ? "分片" : "部位", k.owner, value,
                    ReasonText(k.reason));
    text += line;
  }
  if (outcome != nullptr) text += outcome;
  // The list is emptied before the box opens, but the text has already been built from it.
  skippedSizes.clear();
  MessageBoxKind(kBoxInform, text);
}

void TDocGrd::HighlightOnWindow(std::span<const TPointF> outline, int pen) {
  buffers.window.SelectPen(Dat().PenAt(pen));
  DrawStrokes(outline);
}

// ---------------------------------------------------------------------------------------
// Grading

int TDocGrd::GradePattern() {
  // A refused grading still runs through the display updates below; only the return value tells it
  // apart, with -1 taking precedence over the graded flag.
  const bool ran = Grade(pattern);
  // The current size may have moved: the "##" texts show it.
  RelayoutSizeNames(pattern);
  const TDat& dat = Dat();
  ShowSize(pattern, dat.Shows(kShowAllSizes), dat.Shows(kShowSizeMode));
  if (cur.backScreen == 0) {
    if (dat.Shows(kShowAllSizes)) {
      RedrawScene();
      Present();
    }
    Shell().RebindFirstButton(Graded(pattern.series) ? kCmdClearGrading : kCmdClearScreen);
  }
  Shell().DrawCurrentSize();
  if (!ran) return -1;
  return Graded(pattern.series) ? 1 : 0;
}

void TDocGrd::OnGrade() {
  if (HasGradedCopies(pattern) && MessageBoxId(kAskClearGrading, kBoxAsk) == 0) return;
  int result = 0;
  {
    TBusyCursor busy;
    if (backupTimer == 0) WriteBackup();
    result = GradePattern();
    // A result of 0 is also pushed as an undo step; only a refused size range leaves none. The
    // messages wait until the block has ended and the busy cursor is gone.
    if (result >= 0) PushUndo();
  }
  if (result < 0) MessageBoxKind(kBoxWarn, "号码范围无效，不能扩缩：请在本码参数中检查尺码范围与半号设置。");
  else if (result == 0) MessageBoxKind(kBoxWarn, "没有可扩缩的部位：请先为部位设置基点。");
  else TellFixDistsLeftOut();
}

void TDocGrd::TellFixDistsLeftOut() {
  std::string parts;
  int position = 0;
  // The position advances for skipped parts too, so it matches PartPosition: if part 0 has no base
  // points and part 2 has a rule left out, the text names 2. The inner loop stops at the first
  // such rule, so a part is named once.
  for (const TPart* p = &pattern.first; p != nullptr; p = p->next, ++position) {
    if (p->basePoints == nullptr) continue;  // not graded at all
    bool leftOut = false;
    for (const TFixDist* r = p->fixDists; r != nullptr && !leftOut; r = r->next) leftOut = LeftOutOfGrading(*r);
    if (!leftOut) continue;
    if (!parts.empty()) parts += "、";
    parts += "部位 " + std::to_string(position);
  }
  if (parts.empty()) return;
  MessageBoxKind(kBoxInform, "以下部位的定距没有参与扩缩：" + parts +
                                 "\n文件中这些定距在线上的位置不是 0 到 1 之间依次排列的比例。");
}

bool TDocGrd::RefuseSendingPage() {
  if (!CurrentPageOf().IsSending()) return false;
  BeepHigh();
  return true;
}

// Output commands call this before they use the sizes. An already graded pattern only gets its
// factors restored; otherwise it is graded here, and the graded flag, not the return value of
// GradePattern, decides the answer.
bool TDocGrd::EnsureGraded() {
  if (Graded(pattern.series)) {
    RestoreFactors();
    return true;
  }
  {
    TBusyCursor busy;
    TDat& dat = Dat();
    if (dat.Shows(kShowAllSizes)) {
      // With the flag off, GradePattern skips its redraw of the scene for the all-sizes display.
      dat.ToggleAllSizesFlag();
      Shell().DrawAllSizesIcon();
    }
    GradePattern();
  }
  // No undo step of its own: the snapshot the user stands on takes the grading, so that
  // undoing the next edit does not take it away.
  if (Graded(pattern.series)) AmendCurrentSnapshot();
  if (Graded(pattern.series)) TellFixDistsLeftOut();
  return Graded(pattern.series);
}

bool TDocGrd::AskAboutStaleGrading() {
  // Without a change of the base there is no question and output goes on.
  if (!BaseChangedSinceGrading(pattern)) return true;
  const int answer = ShowMessageBox(
      "基样在鞋样扩缩之后改过，各号还是改动之前的扩缩结果。\n"
      "是：重新扩缩后输出（基样没有改的线，在各号中的改动保留）\n"
      "否：按现有的扩缩结果输出\n"
      "取消：不输出",
      LoadString(kBoxAsk), BoxYesNoCancel, BoxIconQuestion);
  if (answer == kIdYes) {
    RegradeKeepingSizeEdits();
    return Graded(pattern.series);
  }
  // Any answer other than yes or no counts as cancel, so output stops.
  return answer == kIdNo;
}

void TDocGrd::RegradeKeepingSizeEdits() {
  TSizeEditsKeeper kept;
  // The edits must be collected before GradePattern replaces the graded copies, and put back
  // before the undo step is pushed, so that the step holds them too.
  kept.Keep(pattern);
  {
    TBusyCursor busy;
    if (backupTimer == 0) WriteBackup();
    GradePattern();
    kept.PutBack();
    // GradePattern draws the scene only with all sizes shown, and does so before the edits are
    // back, so the front screen is drawn again here.
    if (cur.backScreen == 0) {
      RedrawScene();
      Present();
    }
    PushUndo();
  }
  TellFixDistsLeftOut();
}

// ---------------------------------------------------------------------------------------
// Size output

void TDocGrd::KeepSizeChoice(const TPartSlctValues& dlg) {
  std::vector<uint8_t>& output = pattern.series.output;
  // GetSelection writes straight into the series, so the old bytes are copied first; an unchanged
  // choice leaves the snapshot alone.
  const std::vector<uint8_t> before = output;
  dlg.GetSelection(output);
  if (output != before) AmendCurrentSnapshot();
}

std::vector<int> TDocGrd::SelectedSizeIndices() const {
  std::vector<int> sizes;
  const TSizeSeries& series = pattern.series;
  // The output bytes may be fewer than the sizes; a size without a byte counts as not chosen. With
  // count 5 and bytes 1, 0, 1 the result is 0 and 2.
  for (int i = 0; i < series.count && static_cast<std::size_t>(i) < series.output.size(); ++i)
    if (series.output[static_cast<std::size_t>(i)] != 0) sizes.push_back(i);
  return sizes;
}

void TDocGrd::OnOutputSizes() {
  // The key state is read before any dialog can open, so it reflects the moment the command was
  // given.
  const bool all = IsCtrlDown() != 0;
  if (RefuseSendingPage()) return;
  BeginSizeRun();
  // The question about old results comes before EnsureGraded, and a cancel ends the command before
  // anything is graded or output.
  if (!AskAboutStaleGrading()) return;
  if (!EnsureGraded()) {
    MessageBoxKind(kBoxWarn, "鞋样不能扩缩，没有尺码可输出：请先为部位设置基点。");
    return;
  }
  TSizeSeries& series = pattern.series;
  if (all) {
    const std::vector<int> sizes = AllSizes(series);
    OutputSelectedSizes(sizes, true);
  } else {
    const TRectI client = canvas != 0 ? WindowScreenRect(canvas) : TRectI{};
    TPartSlctValues dlg(series, series.output, {client.left + 200, client.top + 30});
    if (RunPartSlct(dlg, canvas) != kIdOk) return;
    // The choice is stored even when it is empty, so the next dialog opens with it although
    // nothing is output now.
    KeepSizeChoice(dlg);
    const std::vector<int> sizes = SelectedSizeIndices();
    if (sizes.empty()) {
      MessageBoxKind(kBoxInform, "没有选择尺码，没有输出。");
      return;
    }
    OutputSelectedSizes(sizes, false);
  }
  ReportSkippedSizes();
}

// Layer 3 works on the pieces, any other layer on the visible parts; allLayers lifts the layer
// test for parts but does not add the pieces. The whole run is committed once after the loops, so
// one undo takes back all owners and sizes together.
void TDocGrd::OutputSelectedSizes(std::span<const int> sizes, bool allLayers) {
  std::string badPieces;
  bool output = false;
  {
    TBusyCursor busy;
    const TDat& dat = Dat();
    if (dat.currentLayer == 3) {
      for (TPiece* piece = pattern.pieces; piece != nullptr; piece = piece->next) {
        if (piece->outline.empty()) {
          // Numbers are gathered with a trailing comma, as in "3,7,", and reported in one message
          // after the busy cursor has gone.
          badPieces += std::to_string(piece->number) + ",";
          continue;
        }
        if (!allLayers && cur.backScreen == 0) HighlightOnWindow(piece->outline, kPenFlash);
        const TOutNode* first = OutputPiece(*piece, sizes);
        output |= first != nullptr;
        // Without allLayers each owner is shown as soon as it is built, drawing from its first new
        // path on; with allLayers the screen is refreshed once at the end.
        if (!allLayers) {
          if (cur.backScreen != 0) DrawPagePaths(first);
          BeepMid();
          Present();
        }
      }
    } else {
      for (TPart* part = &pattern.first; part != nullptr; part = part->next) {
        if ((part->flags & kFlagHidden) != 0) continue;
        if (!allLayers && part->Layer() != dat.currentLayer) continue;
        if (!allLayers && cur.backScreen == 0) HighlightOnWindow(part->outline, kPenFlash);
        const TOutNode* first = OutputPart(*part, sizes, 0.0f, 0);
        output |= first != nullptr;
        if (!allLayers) {
          if (cur.backScreen != 0) DrawPagePaths(first);
          BeepMid();
          Present();
        }
      }
    }
    CommitOutput(output);
    if (allLayers) {
      if (cur.backScreen != 0) RedrawBackScreen();
      Present();
    }
  }
  if (!badPieces.empty())
    MessageBoxKind(kBoxInform, "第 " + badPieces + " 分片外轮廓线有问题，需重新提取！");
}

void TDocGrd::OutputPieceSizes(int pieceNumber) {
  TSizeSeries& series = pattern.series;
  if (RefuseSendingPage()) return;
  BeginSizeRun();
  TPiece* piece = pattern.pieces;
  while (piece != nullptr && piece->number != pieceNumber) piece = piece->next;
  if (piece == nullptr) return;
  if (!AskAboutStaleGrading()) return;
  // A graded pattern opened from a file has its output bytes again.
  RestoreFactors();
  if (series.output.empty() || series.count <= 0) {
    MessageBoxKind(kBoxWarn, "鞋样尚未扩缩，没有尺码可选：请先执行鞋样扩缩。");
    return;
  }
  TPartSlctValues dlg(series, series.output, CursorPos());
  if (RunPartSlct(dlg, canvas) != kIdOk) return;
  KeepSizeChoice(dlg);
  const std::vector<int> sizes = SelectedSizeIndices();
  if (piece->outline.empty()) {
    MessageBoxKind(kBoxInform, "第 " + std::to_string(piece->number) + ", 分片外轮廓线有问题，需重新提取！");
    return;
  }
  // The stored choice stays, but nothing is built, so there is no snapshot and no report.
  if (sizes.empty()) return;
  TOutNode* first = nullptr;
  {
    TBusyCursor busy;
    if (cur.backScreen == 0) HighlightOnWindow(piece->outline, kPenFlash);
    first = OutputPiece(*piece, sizes);
    CommitOutput(first != nullptr);
    if (cur.backScreen != 0) DrawPagePaths(first);
    else BeepMid();
    Present();
  }
  ReportSkippedSizes();
}

void TDocGrd::OutputPieceAllSizes(TPiece* piece) {
  if (piece == nullptr || RefuseSendingPage()) return;
  BeginSizeRun();
  if (pattern.series.count <= 0) {
    MessageBoxKind(kBoxWarn, "鞋样尚未扩缩，没有尺码可输出：请先执行鞋样扩缩。");
    return;
  }
  if (piece->outline.empty()) {
    MessageBoxKind(kBoxInform, "第 " + std::to_string(piece->number) + ", 分片外轮廓线有问题，需重新提取！");
    return;
  }
  if (!AskAboutStaleGrading()) return;
  {
    TBusyCursor busy;
    if (cur.backScreen == 0) HighlightOnWindow(piece->outline, kPenFlash);
    const std::vector<int> sizes = AllSizes(pattern.series);
    TOutNode* first = OutputPiece(*piece, sizes);
    // The snapshot is pushed only when a path was made; if all sizes failed the page is unchanged
    // and the report below gives the reasons.
    CommitOutput(first != nullptr);
    BeepMid();
    if (cur.backScreen != 0) DrawPagePaths(first);
    Present();
  }
  ReportSkippedSizes();
}

// ---------------------------------------------------------------------------------------
// The current size on the back screen

void TDocGrd::OutputCurrentSize() {
  // Makes no snapshot and ignores the returned paths: the caller commits, and learns of sizes that
  // failed from skippedSizes. Outside layer 3 the visible parts of all layers are output, not just
  // those of the current one.
  const TSizeSeries& series = pattern.series;
  if (series.count <= 0) return;
  const int s = series.current;
  const std::span<const int> sizes(&s, 1);
  if (Dat().currentLayer == 3) {
    for (TPiece* piece = pattern.pieces; piece != nullptr; piece = piece->next) OutputPiece(*piece, sizes);
  } else {
    for (TPart* part = &pattern.first; part != nullptr; part = part->next)
      if ((part->flags & kFlagHidden) == 0) OutputPart(*part, sizes, 0.0f, 0);
  }
}

void TDocGrd::RebuildPageForSize() {
  PLTC& page = CurrentPageOf();
  if (page.IsSending()) return;
  page.FreePaths();
  TSizeSeries& series = pattern.series;
  if (page.cut.outputMode != kOutputModeNested) {
    OutputCurrentSize();
    return;
  }
  OutputCurrentSize();
  // Moves series.current along as it goes and leaves it on the last size laid out, so the next
  // size step continues from there. The loop ends early at the last size of the series.
  for (int k = 1; k < kNestedSizes && series.current < series.count - 1; ++k) {
    const int previous = SizeAt(series, series.current);
    ++series.current;
    // Sizes that are no whole step apart are passed over: with step 10 and sizes 230, 235, 240,
    // 245, 250, starting at 230 gives 230, 240, 250. The test for a positive step also keeps the
    // remainder from dividing by zero.
    if (series.step > 0 && (SizeAt(series, series.current) - previous) % series.step != 0) {
      if (series.current < series.count - 1) ++series.current;
      else --series.current;
      if (SizeAt(series, series.current) == previous) break;
    }
    OutputCurrentSize();
  }
  Shell().DrawParameterPanel();
}

void TDocGrd::StepLayoutSize(int step) {
  TSizeSeries& series = pattern.series;
  PLTC& page = CurrentPageOf();
  if (series.count <= 0) {
    BeepHigh();
    return;
  }
  if (page.IsSending()) {
    BeepHigh();
    return;
  }
  // Both values are read before CycleCurrent and the anchor change below, since a failed step
  // restores the size and a successful one records both in its snapshot.
  const int32_t sizeBefore = series.current;
  const int32_t anchorBefore = page.cut.anchor;
  // The page as it stands, kept aside (and freed however the step ends): a size that cannot
  // be built puts it back.
  TPageKeeper kept(page);
  CycleCurrent(series, step);
  BeginSizeRun();
  TDat& dat = Dat();
  dat.outputBuild = 0;
  RebuildPageForSize();
  dat.outputBuild = 1;
  // One size that cannot be built cancels the whole step, even if other parts or nested sizes
  // succeeded. The anchor has not been touched yet, so only the page and the size need restoring;
  // the panel is drawn again because a nested rebuild may have painted it for the new size.
  if (!skippedSizes.empty()) {
    kept.Restore();
    series.current = sizeBefore;
    Shell().DrawParameterPanel();
    BeepHigh();
    ReportSkippedSizes("\n换号未执行，页面保持不变。");
    return;
  }
  NoteShownSize();
  // The front screen's "##" texts show the size the page now stands on (with 全号显示 on;
  // off, the base the lines show).
  RelayoutSizeNames(pattern);
  const int m = page.cut.anchor;
  if (m > 1) {
    const TPointF sheet = page.cut.SheetSize();
    // Anchors 0 and 1 leave the layout in place, 2 moves it half the sheet both ways, 3 only in y
    // and 4 only in x. On a sheet of 1000 by 800 these are shifts of (500, 400), (0, 400) and
    // (500, 0).
    const float dx = (m == 2 || m == 4) ? sheet.x / 2 : 0.0f;
    const float dy = (m == 2 || m == 3) ? sheet.y / 2 : 0.0f;
    page.MoveItem(-1, dx, dy);
  }
  if (m > 0 && page.cut.outputMode != kOutputModeFixedAnchor) {
    // The anchor for the next step runs 1, 2, 3, 4 and back to 1. An anchor of 0 is left out by
    // the test above and stays 0.
    page.cut.anchor = m % 4 + 1;
    Shell().PaintPageNumeral(cur.currentPage);
  }
  // The replaced page is one step: an undo brings back what it held, its size and anchor.
  CommitSizeStep(kept.HadPaths() || page.paths != nullptr, sizeBefore, anchorBefore);
  Shell().DrawCurrentSize();
  RedrawBackScreen();
  Present();
}

void TDocGrd::CommitSizeStep(bool changed, int32_t sizeBefore, int32_t anchorBefore) {
  PLTC& page = CurrentPageOf();
  // A size or anchor moved over a page that holds no paths before or after is a step too:
  // undo and redo bring the size back with the page.
  if (!changed && pattern.series.current == sizeBefore && page.cut.anchor == anchorBefore) return;
  page.PushSnapshot();
  // Written after the push, so that the size and anchor belong to the new step and not to the one
  // before it.
  page.current->sizeStep = {true, sizeBefore, pattern.series.current, anchorBefore, page.cut.anchor};
}

void TDocGrd::OutputLayerAsDrawn() {
  PLTC& page = CurrentPageOf();
  if (page.IsSending()) {
    BeepHigh();
    return;
  }
  TBusyCursor busy;
  // Remembered before the page is cleared, because emptying a page that held paths is a change to
  // commit even when the layer yields none.
  const bool had = page.paths != nullptr;
  page.FreePaths();
  TOutListHead head;
  TOutNode* tail = &head.node;
  const int layer = Dat().currentLayer;
  for (TPart* part = &pattern.first; part != nullptr; part = part->next) {
    if ((part->flags & kFlagHidden) != 0 || part->Layer() != layer) continue;
    std::vector<TPointF> outline;
    // The outline is joined anew from the part's lines rather than taken from its stored outline,
    // and no grading is needed.
    JoinRendered(part->outlineLines, outline);
    // The outline tool from the outline lines' modes, as the graded output takes it.
    page.AppendPath(tail, ToolTypeOfMode(OutlineToolOf(*part)),
                    kOutKindOutline);
    tail->points = std::move(outline);
    for (const TLine* l = part->innerLines; l != nullptr; l = l->next) {
      page.AppendPath(tail, kToolTypePen, kOutKindInner);
      tail->points = l->points;
    }
    for (const TDZ* m = part->stitchMarks; m != nullptr; m = m->next) {
      page.AppendPath(tail, kToolTypePen, kOutKindStitch);
      tail->points = {{m->x, m->y}};
    }
    for (const TMotif* m = part->motifs; m != nullptr; m = m->next)
      if (m->chain != nullptr) page.AppendChainPaths(kToolTypePen, kOutKindMotif, m->chain, 0, 0, tail);
    for (const TText* t = part->texts; t != nullptr; t = t->next)
      if (t->chain != nullptr) page.AppendChainPaths(kToolTypePen, kOutKindMotif, t->chain, 0, 0, tail);
    for (const TPointRow* r = part->pointRows; r != nullptr; r = r->next) {
      for (TPointF p : r->points) {
        // Each point of a row becomes a path of its own with a single point, like the stitch marks
        // above.
        page.AppendPath(tail, kToolTypePen, kOutKindStitch);
        tail->points = {p};
      }
    }
    // Advanced once per part, after its last path, so that everything drawn for the part shares
    // one item number.
    ++page.nextItemId;
  }
  page.paths = head.Take();
  CommitOutput(had || page.paths != nullptr);
}

// ---------------------------------------------------------------------------------------
// Front-screen output tools

bool TDocGrd::HighlightAndGrade(const TPart& part) {
  HighlightOnWindow(part.outline, kPartOutlinePen);
  if (EnsureGraded()) return true;
  // Only the failure shows the highlight here; on success the callers present the screen after
  // they have built their paths.
  Present();
  BeepHigh();
  MessageBoxKind(kBoxWarn, "鞋样不能扩缩，没有尺码可输出：请先为部位设置基点。");
  return false;
}

void TDocGrd::PartOutputOnLButtonDown(uint32_t) {
  if (RefuseSendingPage()) return;
  BeginSizeRun();
  pick.filter = kFilterParts;
  if (HitTest() == 0 || pick.part == nullptr) {
    BeepHigh();
    return;
  }
  TPart& part = *pick.part;
  // Kept before the drag, because cur.world holds the end point afterwards.
  const TPointF start = cur.world;
  const int drag = DragRubberLine();
  // A negative result ends the tool before anything is highlighted, graded or output. Otherwise
  // the value goes on to OutputPart as the placement: 0 keeps the part where it lies, 1 and 2 lay
  // the sizes in a row.
  if (drag < 0) return;
  float angle = 0;
  if (drag > 0) {
    // The angle is in radians, counted from the x axis: a drag of 100 in x and 100 in y gives
    // about 0.785. A result that is not finite falls back to 0.
    const double a = std::atan2(static_cast<double>(cur.world.y - start.y), static_cast<double>(cur.world.x - start.x));
    angle = std::isfinite(a) ? static_cast<float>(a) : 0.0f;
  }
  {
    TBusyCursor busy;
    if (!HighlightAndGrade(part)) return;
    const std::vector<int> sizes = AllSizes(pattern.series);
    CommitOutput(OutputPart(part, sizes, angle, drag) != nullptr);
    BeepMid();
    Present();
  }
  ReportSkippedSizes();
}

void TDocGrd::SingleOutputOnLButtonDown(uint32_t) {
  if (RefuseSendingPage()) return;
  BeginSizeRun();
  pick.filter = kFilterPartsAndGroups;
  const int kind = HitTest();
  if (kind != 0 && kind != kPickRefGroup && pick.part != nullptr) {
    TPart& part = *pick.part;
    {
      TBusyCursor busy;
      if (!HighlightAndGrade(part)) return;
      // Read only after HighlightAndGrade, since grading may move the current size.
      const int s = pattern.series.current;
      CommitOutput(OutputPart(part, std::span<const int>(&s, 1), 0.0f, 0) != nullptr);
      BeepMid();
      Present();
    }
    ReportSkippedSizes();
    return;
  }
  if (kind == kPickRefGroup && pick.group != nullptr) {
    PLTC& page = CurrentPageOf();
    TOutListHead head;
    TOutNode* tail = &head.node;
    // A reference group is copied as it stands, without grading, and each polyline gets its own
    // item number, so the lines are separate items on the page.
    for (const TPolyline* p = pick.group->chain; p != nullptr; p = p->next) {
      page.AppendPath(tail, kToolTypePen, kOutKindOutline);
      tail->points = p->points;
      ++page.nextItemId;
    }
    // The new list is kept in a variable of its own because page.paths may already hold older
    // paths and so could not tell whether the group added any.
    TOutNode* paths = head.Take();
    AppendOutList(page.paths, paths);
    CommitOutput(paths != nullptr);
    BeepMid();
    return;
  }
  BeepHigh();
}
