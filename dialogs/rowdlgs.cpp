// The point-row dialog and the seam-allowance dialog.
#include "dialogs/rowdlgs.h"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "dialogs/runvalues.h"
#include "dialogs/valuedlgs.h"
#include "document/globals.h"
#include "document/tdat.h"
#include "geometry/nearest.h"
#include "model/pointrow.h"
#include "resources/rowdialogs.h"

namespace {

// While this bit is set the choice list is greyed, though OnOK still reads the entry selected in
// it.
constexpr uint32_t kRowNotInPart = 0x40000000u;
// OnOK ignores a typed count outside 2 to 599, so 1 or 600 leaves the row's requested count and
// spacing as they were.
constexpr int kMinCount = 2;
constexpr int kMaxCount = 599;

// The position in this table is the number stored in choice, so a new entry belongs at the end.
constexpr std::array<const char*, 6> kChoices{"不变", "删除", "更新", "取代", "解散", "转线"};
// CPrmDzs works with the position in this table: 0 clears the keep-spacing flag, 1 sets it
// together with the other-end flag, 2 and 3 set it alone.
constexpr TItemEntry kInsertModes[] = {{"正常插点", 0}, {"首部插点", 1}, {"尾部插点", 2}, {"中间插点", 3}};
// Entry i stands for the line style 2 - i: 虚线 at 1 is style 1, 不画 at 2 is style 0.
constexpr std::array<const char*, 3> kLineStyles{"实线", "虚线", "不画"};
// The seam presets of new settings, for a dialog run without settings.
constexpr std::array<float, 5> kDefaultSeamPresets{500.0f, 800.0f, 400.0f, 100.0f, 1200.0f};

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string FormatInt(int value) { return std::to_string(value); }

// The row's point count as the dialog shows it.
int RowCount(const TPointRow& row) { return static_cast<int>(row.points.size()); }

void SetFlag(uint32_t& flags, uint32_t bit, bool on) { flags = on ? (flags | bit) : (flags & ~bit); }

}  // namespace

// ---- CPrmDzs ----

TPrmDzsValues::TPrmDzsValues(TPointRow& row, float lineLength) : row(&row), lineLength(lineLength) {}

// The values keep a pointer to the row, so the row must outlive the dialog.
CPrmDzs::CPrmDzs(TPointRow& row, float lineLength) : CPrmDzs(TPrmDzsValues(row, lineLength)) {}
CPrmDzs::CPrmDzs(const TPrmDzsValues& values) : TDialog(kPrmDzsTemplateId), TPrmDzsValues(values) {}
// The dialog works on a copy of the values, but the copy points to the same row: OK changes that
// row directly, and only the plain values need copying back.
int RunPrmDzs(TPrmDzsValues& values, TWinHandle owner) { return RunOnValues<CPrmDzs>(values, owner); }

int CPrmDzs::Kind() const { return RowArrangement(*row); }

int CPrmDzs::OnInitDialog() {
  const TPointRow& r = *row;
  interval.value = r.sizeInterval;
  interval.minimum = -50;
  interval.maximum = 50;
  interval.step = 5;
  interval.digits = 3;
  interval.AttachToDialog(*this, kDzsInterval);
  countChange.value = r.countChange;
  countChange.minimum = 0;
  countChange.maximum = 9;
  countChange.step = 1;
  countChange.digits = 1;
  countChange.AttachToDialog(*this, kDzsCountChange);
  insertMode.SetItems(kInsertModes);
  // Keep-spacing is tested first, so the other-end flag counts only beside it. A row stored with
  // 中间插点 reopens as 尾部插点.
  insertMode.index = (r.flags & kRowKeepSpacing) == 0 ? 0 : ((r.flags & kRowKeepFromOtherEnd) != 0 ? 1 : 2);
  insertMode.AttachToDialog(*this, kDzsInsertMode);

  const double shownLength = static_cast<double>(lineLength / DialogDivisor());
  // The same fields change meaning with the arrangement: kDzsMain holds a count or a spacing, and
  // kDzsResult shows the other of the two.
  switch (Kind()) {
    case kRowByCount:
      SetCaption(Caption() + Format("-自动排(%.2f)", shownLength));
      SetItemText(kDzsMain, FormatInt(r.requested));
      ShowLength(*this, kDzsResult, r.spacing, 2);
      ShowItem(kDzsFurther, false);
      break;
    case kRowBySpacing:
      SetCaption(Caption() + Format("-等距排(%.2f)", shownLength));
      SetItemText(kDzsMainLabel, "间距");
      ShowLength(*this, kDzsMain, r.spacing, 2);
      SetItemText(kDzsResult, FormatInt(RowCount(r)));
      ShowLength(*this, kDzsFurther, r.pairDist, 1);
      break;
    // The nodes fix the number of points here, so the count is shown but cannot be typed.
    default:
      SetCaption(Caption() + Format("-节点排(%.2f)", shownLength));
      SetItemText(kDzsMain, FormatInt(RowCount(r)));
      SetItemText(kDzsResult, FormatInt(RowCount(r)));
      EnableItem(kDzsMain, false);
      break;
  }
  ShowLength(*this, kDzsDiameter, r.diameter, 1);
  ShowLength(*this, kDzsOffset, r.sideOffset, 2);
  ShowLength(*this, kDzsStartExt, r.startExt, 2);
  ShowLength(*this, kDzsEndExt, r.endExt, 2);
  ClearItems(kDzsChoice);
  for (const char* c : kChoices) AddItem(kDzsChoice, c);
  // A choice outside the table opens as its first entry, 不变.
  SetSelection(kDzsChoice, choice >= 0 && choice < static_cast<int>(kChoices.size()) ? choice : 0);
  EnableItem(kDzsChoice, (r.flags & kRowNotInPart) == 0);
  SetCheck(kDzsDropFirst, (r.flags & kRowDropFirst) != 0 ? 1 : 0);
  SetCheck(kDzsDropLast, (r.flags & kRowDropLast) != 0 ? 1 : 0);
  // The output mode is a field of several bits, so the whole masked field is compared instead of
  // testing one bit.
  SetCheck(kDzsCut, (r.flags & kElemOutputMask) == kOutFullCut ? 1 : 0);
  SetCheck(kDzsFold, (r.flags & kElemFolds) != 0 ? 1 : 0);
  return 1;
}

int CPrmDzs::OnCommand(int id, int code) {
  if ((id == kDzsMain || id == kDzsFurther) && code == CodeChanged) {
    ShowResult();
    return 1;
  }
  return 0;
}

void CPrmDzs::ShowResult() {
  switch (Kind()) {
    case kRowByCount: {
      const int n = ItemInt(kDzsMain);
      // n points leave n - 1 gaps: a length of 1000 with 5 points shows a spacing of 250. Below 2
      // points there is no gap to divide by, and the whole length is shown.
      ShowLength(*this, kDzsResult, n >= 2 ? lineLength / static_cast<float>(n - 1) : lineLength, 2);
      break;
    }
    case kRowBySpacing: {
      const float s = ReadLength(*this, kDzsMain);
      const float f = ReadLength(*this, kDzsFurther);
      // Without a positive spacing or a line there is nothing to lay out, and the row's present
      // count is shown.
      if (s > 0 && row->line != nullptr) {
        std::vector<TPointF> points;
        // A trial layout into a local vector, so typing does not touch the row. The text joins the
        // number of points and the returned length, for example 12,3.50 for 12 points and 350 with
        // a divisor of 100.
        const float left = PointRow(points, row->line->points, s, f);
        SetItemText(kDzsResult, std::to_string(points.size()) +
                                    Format(",%.2f", static_cast<double>(left / DialogDivisor())));
      } else {
        SetItemText(kDzsResult, FormatInt(RowCount(*row)));
      }
      break;
    }
    default:
      SetItemText(kDzsResult, FormatInt(RowCount(*row)));
      break;
  }
}

void CPrmDzs::OnOK() {
  TPointRow& r = *row;
  // Taken once before the row is edited, so that the layout chosen at the end matches the fields
  // read here.
  const int kind = Kind();
  if (kind == kRowBySpacing) {
    const float s = ReadLength(*this, kDzsMain);
    // Zero or text that is no number keeps the old spacing, while the pair distance below is taken
    // as typed, zero included.
    if (s > 0) r.spacing = s;
    r.pairDist = ReadLength(*this, kDzsFurther);
  } else if (kind == kRowByCount) {
    const int n = ItemInt(kDzsMain);
    if (n >= kMinCount && n <= kMaxCount) {
      r.requested = n;
      r.spacing = lineLength / static_cast<float>(n);
    }
  }
  SetFlag(r.flags, kElemFolds, Check(kDzsFold) != 0);
  // The field is emptied before the new mode goes in, because or-ing onto the old mode could mix
  // two of them.
  r.flags = (r.flags & ~kElemOutputMask) | (Check(kDzsCut) != 0 ? kOutFullCut : kOutPen);
  SetFlag(r.flags, kRowDropFirst, Check(kDzsDropFirst) != 0);
  SetFlag(r.flags, kRowDropLast, Check(kDzsDropLast) != 0);
  r.diameter = ReadLength(*this, kDzsDiameter);
  r.sideOffset = ReadLength(*this, kDzsOffset);
  // No selection reads as a negative index and becomes 0, 不变.
  choice = Selection(kDzsChoice) >= 0 ? Selection(kDzsChoice) : 0;
  r.sizeInterval = interval.value;
  r.countChange = countChange.value;
  r.startExt = ReadLength(*this, kDzsStartExt);
  r.endExt = ReadLength(*this, kDzsEndExt);
  // 尾部插点 and 中间插点 store the same flags.
  const int mode = insertMode.index;
  if (mode > 0) {
    r.flags |= kRowKeepSpacing;
    SetFlag(r.flags, kRowKeepFromOtherEnd, mode == 1);
  } else {
    // The other-end flag may stay set; OnInitDialog looks at keep-spacing first and still shows
    // 正常插点.
    r.flags &= ~kRowKeepSpacing;
  }
  // The layout comes last because it works from the fields stored above. A refused count is laid
  // out with the row's earlier requested count.
  switch (kind) {
    case kRowByCount: LayoutByCount(r, r.requested); break;
    case kRowBySpacing: LayoutBySpacing(r); break;
    default: LayoutAtNodes(r); break;
  }
  EndDialog(kIdOk);
}

// ---- CPrmSide ----

TPrmSideValues::TPrmSideValues(int32_t kind, float margin, float x, float y)
    : kind(kind), margin(margin), position{static_cast<int>(x), static_cast<int>(y)} {}

CPrmSide::CPrmSide(int32_t kind, float margin, float x, float y) : CPrmSide(TPrmSideValues(kind, margin, x, y)) {}
CPrmSide::CPrmSide(const TPrmSideValues& values) : TDialog(kPrmSideTemplateId), TPrmSideValues(values) {}
int RunPrmSide(TPrmSideValues& values, TWinHandle owner) { return RunOnValues<CPrmSide>(values, owner); }

int CPrmSide::OnInitDialog() {
  PlaceAtPoint(*this, position);
  ShowLength(*this, kSideWidth, margin, 2);
  ClearItems(kSideLineStyle);
  for (const char* s : kLineStyles) AddItem(kSideLineStyle, s);
  // A style outside 0 to 2 opens as 实线: 5 gives -3, which falls back to entry 0.
  const int index = 2 - kind;
  SetSelection(kSideLineStyle, index >= 0 && index <= 2 ? index : 0);
  SetCheck(kSideOwn, 1);
  return 1;
}

int CPrmSide::OnCommand(int id, int code) {
  if (code != CodeClicked) return 0;
  if (id == kSideOwn) {
    // margin is not written before OnOK, so it still holds the opener's width here.
    ShowLength(*this, kSideWidth, margin, 2);
    EnableItem(kSideWidth, true);
    return 1;
  }
  // The range test and the preset index need the radios' ids to be consecutive. The first radio
  // gives preset 1, which is 800 (8 mm) without settings; preset 0 has no radio.
  if (id < kSideOverlap || id > kSideLasting) return 0;
  // 搭边, 折边, 修边, 帮脚: the settings' presets 1 to 4.
  const std::size_t preset = static_cast<std::size_t>(id - kSideOverlap + 1);
  const float width = HasDat() ? Dat().seamPresets[preset] : kDefaultSeamPresets[preset];
  ShowLength(*this, kSideWidth, width, 2);
  EnableItem(kSideWidth, false);
  return 1;
}

void CPrmSide::OnOK() {
  // The edit holds the width whether typed or a preset's.
  margin = ReadLength(*this, kSideWidth);
  const int index = Selection(kSideLineStyle);
  kind = 2 - (index >= 0 && index <= 2 ? index : 0);
  EndDialog(kIdOk);
}
