/*
 * Builds and runs the grading-control dialogs. The two per-size ones construct their template from
 * the series before the dialog base exists, fill a working copy from the record, and on OK compare
 * the controls with that copy, writing to the record only if something differs. A size count
 * created for the layout stays provisional: the destructor takes it back unless OK has stored
 * non-zero data. The two zone dialogs touch no record; they edit their own value members, which
 * are updated from the fields on OK.
 */
#include "dialogs/ctrldlgs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "dialogs/runvalues.h"
#include "dialogs/valuedlgs.h"
#include "model/series.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "resources/ctrldialogs.h"

namespace {

constexpr int kCellsPerRow = 16;
constexpr TColour kBaseSizeColour = 0x000080;   // dark red
constexpr uint8_t kGroupMask = 0x7F;
constexpr uint8_t kMasterMark = 0x80;

std::string SizeText(int size) {
  char text[16];
  std::snprintf(text, sizeof text, "%3d", size);
  return text;
}

int Count(const TSizeSeries& series) { return std::max(series.count, 0); }

// Rounds up to full rows, and an empty series still counts as one: 16 sizes give 15 / 16 + 1 = 1
// row, 17 give 2.
int Rows(int count) { return count > 0 ? (count - 1) / kCellsPerRow + 1 : 1; }

// Labels of the running dialog's sizes, the base size's in dark red.
void AttachLabels(TDialog& dlg, const TSizeSeries& series, std::vector<std::unique_ptr<CLabCtrl>>& labels) {
  const int base = BaseIndex(series);
  for (int i = 0; i < Count(series); ++i) {
    auto label = std::make_unique<CLabCtrl>();
    // A label that can't be attached is dropped, so a position in labels need not be the size's
    // index.
    if (label->AttachToDialog(dlg, kSizeLabelId + i) == 0) continue;
    if (i == base) label->textColour = kBaseSizeColour;
    label->Repaint();
    labels.push_back(std::move(label));
  }
}

// Zero becomes empty text, so a size without a distance shows a blank cell instead of 0.0.
std::string DistanceText(float value) {
  if (value == 0.0f) return {};
  char text[32];
  std::snprintf(text, sizeof text, "%-.1f", static_cast<double>(value / DialogDivisor()));
  return text;
}

}  // namespace

void TBuiltTemplate::GiveCount(TSizeSeries& series) {
  // Saved before InitCount runs, because TakeBackCount has to restore the index as it was before
  // the count was made.
  currentBefore = series.current;
  countCreated = InitCount(series);
}

void TBuiltTemplate::TakeBackCount(TSizeSeries& series) const { ::TakeBackCount(series, currentBefore); }

void BuildSizeCellTemplate(TBuiltTemplate& out, int templateId, const TSizeSeries& series, TControlKind cellKind,
                           const char* cellClass, TSizeI cellSize, int rowPitch, int height) {
  const TDialogTemplate* base = FindDialogTemplate(templateId);
  const int count = Count(series);
  // Room for the extra rows: with 20 sizes there are two rows, so the template's own controls move
  // down by one rowPitch.
  const int shift = (Rows(count) - 1) * rowPitch;
  if (base != nullptr) {
    for (TControlTemplate c : base->controls) {
      c.rect.top += shift;
      c.rect.bottom += shift;
      out.controls.push_back(c);
    }
  }
  int x = 15, y = 35;
  for (int i = 0; i < count; ++i) {
    // The control keeps a bare pointer to this text. Each string has its own heap allocation, so
    // the pointer stays valid when the texts vector grows and moves its elements.
    out.texts.push_back(std::make_unique<std::string>(SizeText(SizeAt(series, i))));
    out.controls.push_back({kSizeLabelId + i, CtlCustom, out.texts.back()->c_str(),
                            {x + 2, y - 20, x + 50, y}, 0, kSizeLabelClass});
    TControlTemplate cell{kSizeCellId + i, cellKind, "", {x, y, x + cellSize.cx, y + cellSize.cy},
                          CtlStyleTabStop, cellKind == CtlCustom ? cellClass : nullptr};
    out.controls.push_back(cell);
    // The next row starts after 16 cells, but not after the last size: cell 15 lies at x = 15 + 15
    // * 41 = 630, cell 16 is back at 15, one rowPitch lower.
    if ((i + 1) % kCellsPerRow == 0 && i + 1 < count) {
      x = 15;
      y += rowPitch;
    } else {
      x += 41;
    }
  }
  // Never narrower than the resource template; 5 sizes ask for 5 * 40 + 50 = 250 pixels, and from
  // 16 sizes on it stays at 690.
  const int width = std::max(base != nullptr ? base->size.cx : 0, std::min(count, kCellsPerRow) * 40 + 50);
  // Assembled last, when the list of controls is complete. A template id that isn't found gives an
  // empty caption and just the size cells.
  out.tpl = TDialogTemplate{templateId, base != nullptr ? base->caption : "", {width, height}, out.controls};
  if (base != nullptr) {
    out.tpl.fontFace = base->fontFace;
    out.tpl.fontHeight = base->fontHeight;
  }
}

// ---------------------------------------------------------------------------------------
// CPrmSha

namespace {

// The series given its size count first, so that the cells can be laid out.
TBuiltTemplate& ShaLayout(TBuiltTemplate& layout, TSizeSeries& series) {
  // The count must exist before the cells are laid out, as the number of cells and the height both
  // depend on it. With 17 sizes the height is 16 / 16 * 60 + 140 = 200.
  layout.GiveCount(series);
  const int count = Count(series);
  BuildSizeCellTemplate(layout, kPrmShaTemplateId, series, CtlCustom, kSizeCellClass, {40, 25}, 60,
                        (std::max(count, 1) - 1) / kCellsPerRow * 60 + 140);
  return layout;
}

}  // namespace

TPrmShaValues::TPrmShaValues(TSizeSeries& series, std::vector<uint8_t>& codes, int mode, TPointI position,
                             int baseIndex)
    : series(&series), codes(&codes), mode(mode), position(position), baseIndex(baseIndex) {}

CPrmSha::CPrmSha(TSizeSeries& series, std::vector<uint8_t>& codes, int mode, TPointI position, int baseIndex)
    : CPrmSha(TPrmShaValues(series, codes, mode, position, baseIndex)) {}

// The order of the bases matters: TBuiltTemplate is constructed first, ShaLayout then fills it,
// and only after that does TDialog receive the finished tpl. The layout takes the series from the
// argument because this object's own TPrmShaValues part is not constructed yet.
CPrmSha::CPrmSha(const TPrmShaValues& values)
    : TBuiltTemplate(), TDialog(ShaLayout(*this, *values.series).tpl), TPrmShaValues(values) {
  provisionalCount = countCreated;
  working.assign(static_cast<std::size_t>(Count(*series)), 0);
  // Codes missing at the end stay 0, and codes beyond the size count are not taken over.
  for (std::size_t i = 0; i < working.size() && i < codes->size(); ++i) working[i] = (*codes)[i];
}

int RunPrmSha(TPrmShaValues& values, TWinHandle owner) { return RunOnValues<CPrmSha>(values, owner); }

CPrmSha::~CPrmSha() {
  // Still set when the dialog was cancelled, nothing was changed, or the codes ended up all zero;
  // the series then goes back to having no count.
  if (provisionalCount) TakeBackCount(*series);
}

int CPrmSha::OnInitDialog() {
  static const char* const kCaptions[] = {"基点共用说明", "部位共模说明", "分片共模说明"};
  SetCaption(kCaptions[std::clamp(mode, 0, 2)]);
  // No codes yet: the OK button reads "create", since confirming would make the array.
  if (codes->empty()) SetItemText(kIdOk, "创建");
  if (mode == 0) {
    SetItemInt(kPrmShaIndex, baseIndex);
  } else {
    ShowItem(kPrmShaIndexLabel, false);
    ShowItem(kPrmShaIndex, false);
  }
  const int count = Count(*series);
  for (int i = 0; i < count; ++i) {
    auto cell = std::make_unique<CShnCtrl>();
    cell->value = working[static_cast<std::size_t>(i)];
    cell->minimum = 0;
    cell->maximum = kGroupMask;
    if (cell->AttachToDialog(*this, kSizeCellId + i) != 0) cell->Repaint();
    // Kept even if attaching failed, unlike the labels, so that a position in cells_ is always the
    // size's index.
    cells_.push_back(std::move(cell));
  }
  AttachLabels(*this, *series, labels_);
  PlaceAtPoint(*this, position);
  return 1;
}

void CPrmSha::OnControlMessage(int id, std::uint32_t msg, std::int64_t) {
  const int index = id - kSizeCellId;
  // Ids outside the cells, and messages arriving before the cells are filled in, are ignored.
  if (index < 0 || index >= static_cast<int>(cells_.size())) return;
  if (msg == MsgValueChanged) CellValueChanged(index);
  else if (msg == MsgDeactivated) CellMarkToggled(index);
}

// Example with eight cells 0 0 3 0 0 0 0 0 and index 2: both zeros before it become 3, which makes
// a run of 3, and the cells after it become 4 4 4 5 5. Cells after the index are overwritten
// whatever they held, while the walk back stops at the first group that is neither 0 nor v.
void CPrmSha::CellValueChanged(int index) {
  const int n = static_cast<int>(cells_.size());
  if (index < 0 || index >= n) return;
  auto group = [&](int i) { return static_cast<int>(cells_[static_cast<std::size_t>(i)]->value & kGroupMask); };
  auto setGroup = [&](int i, int v) {
    CShnCtrl& c = *cells_[static_cast<std::size_t>(i)];
    // Replaces just the group bits and keeps the mark bit. Groups counting up past 127 stay at 127
    // instead of spilling into the mark.
    c.value = (c.value & kMasterMark) | static_cast<uint32_t>(std::clamp(v, 0, static_cast<int>(kGroupMask)));
  };
  const int v = group(index);
  int run = 1;
  for (int j = index - 1; j >= 0; --j) {
    const int g = group(j);
    if (g == 0) setGroup(j, v);
    else if (g != v) break;
    ++run;
  }
  // The integer division moves to the next group after each run cells; the 1 added makes the first
  // following cell start a new group.
  for (int m = index + 1; m < n; ++m) setGroup(m, v + 1 + (m - index - 1) / run);
  for (auto& c : cells_) c->Repaint();
}

// Works on the state the cell has after the toggle. With groups 1 1 1 2 2 3 and a mark set at
// index 2, the position in its run is 2: index 2 is marked, the run of 2s is too short and gets no
// mark, and the single 3 is marked because a run of one cell always is.
void CPrmSha::CellMarkToggled(int index) {
  const int n = static_cast<int>(cells_.size());
  if (index < 0 || index >= n) return;
  auto at = [&](int i) -> CShnCtrl& { return *cells_[static_cast<std::size_t>(i)]; };
  auto group = [&](int i) { return static_cast<int>(at(i).value & kGroupMask); };
  if (at(index).Marked() == 0) {
    for (auto& c : cells_) c->value &= kGroupMask;
  } else {
    // Counts the neighbours before the cell that share its group, which is the cell's place in its
    // run.
    int position = 0;
    for (int j = index - 1; j >= 0 && group(j) == group(index); --j) ++position;
    for (int start = 0; start < n;) {
      int end = start + 1;
      while (end < n && group(end) == group(start)) ++end;
      for (int i = start; i < end; ++i) {
        const bool mark = end - start == 1 || i - start == position;
        // Assigns the mark bit both ways, so marks left at another position of a run disappear.
        at(i).value = (at(i).value & kGroupMask) | (mark ? kMasterMark : 0u);
      }
      start = end;
    }
  }
  for (auto& c : cells_) c->Repaint();
}

std::vector<uint8_t> CPrmSha::CellBytes() const {
  std::vector<uint8_t> bytes;
  // The byte holds the group in its low seven bits and the mark in the top one: group 3 with a
  // mark is 0x83.
  for (const auto& c : cells_) bytes.push_back(static_cast<uint8_t>(c->value & 0xFF));
  return bytes;
}

void CPrmSha::OnOK() {
  const std::vector<uint8_t> bytes = CellBytes();
  bool changed = false;
  for (std::size_t i = 0; i < bytes.size() && i < working.size(); ++i) {
    changed = changed || working[i] != bytes[i];
    working[i] = bytes[i];
  }
  if (changed) {
    // A mark alone counts as data, because a marked cell of group 0 has the byte 0x80.
    const bool any = std::any_of(working.begin(), working.end(), [](uint8_t b) { return b != 0; });
    if (any) {
      *codes = working;
      // The stored codes have one byte for each size, so the count they rely on must now outlive
      // the dialog.
      provisionalCount = false;
    } else {
      // All zero means no sharing codes: the array is emptied instead of stored as zeros, and
      // provisionalCount stays as it was, so a count made for the layout is taken back.
      codes->clear();
      codes->shrink_to_fit();
      allZero = true;
    }
  }
  EndDialog(kIdOk);
}

// ---------------------------------------------------------------------------------------
// CPrmSlave

namespace {

TBuiltTemplate& SlaveLayout(TBuiltTemplate& layout, TSizeSeries& series) {
  // As in ShaLayout, the count comes first; the cells here are plain edits with a row pitch of 45,
  // so 17 sizes give a height of 45 + 135 = 180.
  layout.GiveCount(series);
  const int count = Count(series);
  BuildSizeCellTemplate(layout, kPrmSlaveTemplateId, series, CtlEdit, nullptr, {40, 18}, 45,
                        (std::max(count, 1) - 1) / kCellsPerRow * 45 + 135);
  return layout;
}

}  // namespace

TPrmSlaveValues::TPrmSlaveValues(TSizeSeries& series, TFixDist& rule, TPointI position)
    : series(&series), rule(&rule), position(position) {}

CPrmSlave::CPrmSlave(TSizeSeries& series, TFixDist& rule, TPointI position)
    : CPrmSlave(TPrmSlaveValues(series, rule, position)) {}

// Relies on the same order of bases as CPrmSha: the layout has to be complete before TDialog is
// given tpl. A note that is not finite is taken as 0, and so are missing ones.
CPrmSlave::CPrmSlave(const TPrmSlaveValues& values)
    : TBuiltTemplate(), TDialog(SlaveLayout(*this, *values.series).tpl), TPrmSlaveValues(values) {
  provisionalCount = countCreated;
  working.assign(static_cast<std::size_t>(Count(*series)), 0.0f);
  for (std::size_t i = 0; i < working.size() && i < rule->note.size(); ++i)
    working[i] = std::isfinite(rule->note[i]) ? rule->note[i] : 0.0f;
}

int RunPrmSlave(TPrmSlaveValues& values, TWinHandle owner) { return RunOnValues<CPrmSlave>(values, owner); }

CPrmSlave::~CPrmSlave() {
  if (provisionalCount) TakeBackCount(*series);
}

int CPrmSlave::OnInitDialog() {
  if (rule->note.empty()) SetItemText(kIdOk, "创建");
  for (std::size_t i = 0; i < working.size(); ++i) {
    const int id = kSizeCellId + static_cast<int>(i);
    SetItemText(id, DistanceText(working[i]));
    // A size with a distance of its own stands out.
    SetItemBold(id, working[i] != 0.0f);
  }
  AttachLabels(*this, *series, labels_);
  PlaceAtPoint(*this, position);
  return 1;
}

int CPrmSlave::OnCommand(int id, int code) {
  const int cell = id - kSizeCellId;
  // The sign is tested before the cast, as a negative cell would otherwise turn into a huge index.
  // Bold follows the text while it is typed.
  if (code == CodeChanged && cell >= 0 && static_cast<std::size_t>(cell) < working.size()) {
    SetItemBold(id, ReadLength(*this, id) != 0.0f);
    return 1;
  }
  if (code != CodeClicked) return 0;
  if (id == kPrmSlaveEmpty) {
    // Clears the fields alone; working and the rule change when OK reads the blanks as 0, so
    // Cancel still undoes this.
    for (std::size_t i = 0; i < working.size(); ++i) SetItemText(kSizeCellId + static_cast<int>(i), "");
    return 1;
  }
  if (id == kCtrlDelete) {
    // Takes effect at once, without OnOK and without reading the cells. It ends with kIdOk, so the
    // deleted flag is what sets it apart from a normal OK.
    deleted = true;
    std::fill(working.begin(), working.end(), 0.0f);
    allZero = true;
    rule->note.clear();
    rule->note.shrink_to_fit();
    EndDialog(kIdOk);
    return 1;
  }
  return 0;
}

void CPrmSlave::OnOK() {
  std::vector<float> read(working.size(), 0.0f);
  bool changed = false;
  for (std::size_t i = 0; i < read.size(); ++i) {
    read[i] = ReadLength(*this, kSizeCellId + static_cast<int>(i));
    // Compared with the values the dialog started from; if none differs, the rule and a
    // provisional count are left alone.
    changed = changed || read[i] != working[i];
  }
  if (changed) {
    working = read;
    if (std::all_of(working.begin(), working.end(), [](float v) { return v == 0.0f; })) {
      allZero = true;
      rule->note.clear();
      rule->note.shrink_to_fit();
    } else {
      rule->note = working;
      // The stored notes need the size count, so the destructor must no longer take it back.
      provisionalCount = false;
    }
  }
  EndDialog(kIdOk);
}

// ---------------------------------------------------------------------------------------
// CScnAtr and CShade

CScnAtr::CScnAtr() : CScnAtr(TScnAtrValues{}) {}
CScnAtr::CScnAtr(const TScnAtrValues& values) : TDialog(kScnAtrTemplateId), TScnAtrValues(values) {}
int RunScnAtr(TScnAtrValues& values, TWinHandle owner) { return RunOnValues<CScnAtr>(values, owner); }

int CScnAtr::OnInitDialog() {
  SetCaption(caption);
  ShowLength(*this, kScnAtrFront, front, 1);
  ShowLength(*this, kScnAtrBack, back, 1);
  ClearItems(kScnAtrBasePoint);
  // The choices run from 0 to highest, so a list position equals the base point index. A negative
  // highest gives an empty, disabled list.
  for (int i = 0; i <= highest; ++i) AddItem(kScnAtrBasePoint, std::to_string(i));
  if (index >= 0 && index <= highest) SetSelection(kScnAtrBasePoint, index);
  EnableItem(kScnAtrBasePoint, highest >= 0);
  PlaceAtPoint(*this, position);
  return 1;
}

int CScnAtr::OnCommand(int id, int code) {
  if (id != kCtrlDelete || code != CodeClicked) return 0;
  // Ends without reading the fields, so the lengths and the index keep the values the dialog was
  // given.
  EndDialog(kIdDeleted);
  return 1;
}

void CScnAtr::OnOK() {
  front = ReadLength(*this, kScnAtrFront);
  back = ReadLength(*this, kScnAtrBack);
  // Without choices the index given by the opener is kept.
  if (highest >= 0) index = Selection(kScnAtrBasePoint);
  EndDialog(kIdOk);
}

// The result reports a change of either length; the index is always handed over but doesn't count
// as a change.
bool TScnAtrValues::GetResults(float& frontOut, float& backOut, int& indexOut) const {
  bool changed = false;
  if (frontOut != front) {
    frontOut = front;
    changed = true;
  }
  if (backOut != back) {
    backOut = back;
    changed = true;
  }
  indexOut = index;
  return changed;
}

CShade::CShade() : CShade(TShadeValues{}) {}
CShade::CShade(const TShadeValues& values) : TDialog(kShadeTemplateId), TShadeValues(values) {}
int RunShade(TShadeValues& values, TWinHandle owner) { return RunOnValues<CShade>(values, owner); }

namespace {

constexpr int kShadeSpinMost = 50;

// The whole display units of a length, as the arrows step it.
int WholeUnits(float length) {
  const float units = length / DialogDivisor();
  // Fractions are cut off and the range is held to the arrows': 12.7 units give 12, 80 give 50, -3
  // gives 0. Limiting before the cast keeps a huge length from overflowing the int.
  return std::isfinite(units) ? static_cast<int>(std::clamp(std::trunc(units), 0.0f, static_cast<float>(kShadeSpinMost))) : 0;
}

}  // namespace

int CShade::OnInitDialog() {
  SetItemText(kShadeLabel, label);
  ShowLength(*this, kShadeLength, length, 1);
  spin.minimum = 0;
  spin.maximum = kShadeSpinMost;
  spin.value = WholeUnits(length);
  if (spin.AttachToDialog(*this, kShadeSpin) != 0) spin.Repaint();
  PlaceAtPoint(*this, position);
  return 1;
}

int CShade::OnCommand(int id, int code) {
  // Typed text: the arrows step on from it.
  if (id != kShadeLength || code != CodeChanged) return 0;
  // If 12.7 units are typed, the arrows continue from 12; the typed text itself is not altered.
  spin.value = WholeUnits(ReadLength(*this, kShadeLength));
  return 1;
}

void CShade::OnControlMessage(int id, std::uint32_t msg, std::int64_t) {
  if (id != kShadeSpin || msg != MsgValueChanged) return;
  ShowLength(*this, kShadeLength, static_cast<float>(spin.value) * DialogDivisor(), 1);
}

void CShade::OnOK() {
  // Read from the field and not from the arrows, so fractions and lengths above 50 units can be
  // entered.
  length = ReadLength(*this, kShadeLength);
  EndDialog(kIdOk);
}
