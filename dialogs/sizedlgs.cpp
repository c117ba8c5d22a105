/*
 * Runs two dialogs over a size series. The size choice turns the series' count into a template
 * with one selector and one label per size, keeps the clicks in the selectors and turns them into
 * bytes at OK, which GetSelection then hands out. The series card works on a copy of the values:
 * selectors and counters report through OnValueChanged, the four measure edits through OnCommand,
 * and both bring the copy up to date. Its locks are asked of the series itself, which stays
 * untouched until OnOK.
 */
#include "dialogs/sizedlgs.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "dialogs/runvalues.h"
#include "document/sizelimit.h"
#include "model/series.h"
#include "platform/feedback.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "platform/windows.h"
#include "resources/ctrldialogs.h"
#include "resources/sizedialogs.h"

namespace {

constexpr int kCellsPerRow = 16;
constexpr int kRowPitch = 55;
constexpr TColour kBaseSizeColour = 0x000080;   // dark red
// "√" chosen, blank not: one click always toggles.
const std::array<TItemEntry, 2> kChoice{{{"√", 1}, {"", 0}}};

// A null series and a negative count both become 0, so the loops built on this need no test of
// their own.
int Count(const TSizeSeries* series) { return series != nullptr ? std::max(series->count, 0) : 0; }

TBuiltTemplate& SlctLayout(TBuiltTemplate& layout, const TSizeSeries& series) {
  const int n = std::max(series.count, 0);
  // The height is 135 for one row and 55 more for each further row: 16 sizes give 135, 17 give
  // 190. An empty series is laid out as one row.
  BuildSizeCellTemplate(layout, kPartSlctTemplateId, series, CtlCustom, kSizeCellClass, {35, 20}, kRowPitch,
                        (std::max(n, 1) - 1) / kCellsPerRow * kRowPitch + 135);
  return layout;
}

}  // namespace

TPartSlctValues::TPartSlctValues(const TSizeSeries& s, std::span<const uint8_t> bytes, TPointI at)
    : position(at), series(&s) {
  selection.assign(static_cast<std::size_t>(Count(series)), 0);
  // Surplus bytes are ignored and any value but 0 becomes 1: with three sizes, the bytes 4 and 0
  // give 1, 0, 0.
  for (std::size_t i = 0; i < selection.size() && i < bytes.size(); ++i) selection[i] = bytes[i] != 0 ? 1 : 0;
}

CPartSlct::CPartSlct(const TSizeSeries& s, std::span<const uint8_t> bytes, TPointI at)
    : CPartSlct(TPartSlctValues(s, bytes, at)) {}

// The base order matters: TBuiltTemplate must exist before SlctLayout fills it, and TDialog takes
// its template from the result. The series is dereferenced here, so it must not be null.
CPartSlct::CPartSlct(const TPartSlctValues& values)
    : TBuiltTemplate(), TDialog(SlctLayout(*this, *values.series).tpl), TPartSlctValues(values) {}

CPartSlct::~CPartSlct() = default;

int RunPartSlct(TPartSlctValues& values, TWinHandle owner) { return RunOnValues<CPartSlct>(values, owner); }

void TPartSlctValues::GetSelection(std::vector<uint8_t>& bytes) const {
  // An empty vector is first sized to the series. One that already has entries keeps its length,
  // and entries beyond the selection keep their value.
  if (bytes.empty()) bytes.assign(static_cast<std::size_t>(Count(series)), 0);
  const std::size_t n = std::min(bytes.size(), selection.size());
  for (std::size_t i = 0; i < n; ++i) bytes[i] = selection[i];
}

int CPartSlct::OnInitDialog() {
  const int n = Count(series);
  const int base = series != nullptr ? BaseIndex(*series) : -1;
  for (int i = 0; i < n; ++i) {
    auto cell = std::make_unique<CDdlb>();
    cell->SetItems(kChoice);
    cell->wrap = 1;
    // Index 0 is the "√" entry, so the index runs opposite to the byte: 1 gives index 0, 0 gives
    // index 1.
    cell->index = selection[static_cast<std::size_t>(i)] != 0 ? 0 : 1;
    if (cell->AttachToDialog(*this, kSizeCellId + i) != 0) cell->Repaint();
    // The cell is kept even when it could not be attached, so that cells_[i] still belongs to
    // selection[i] in OnOK.
    cells_.push_back(std::move(cell));
    auto label = std::make_unique<CLabCtrl>();
    if (label->AttachToDialog(*this, kSizeLabelId + i) != 0) {
      if (i == base) label->textColour = kBaseSizeColour;
      label->Repaint();
      labels_.push_back(std::move(label));
    }
  }
  // Centred on the wanted x, its bottom 20 pixels above the wanted y, inside the owner.
  const TSizeI size = Template().size;
  // For a wanted point of 400, 300 and a dialog of 300 by 135 this gives left 250 and top 145, so
  // the bottom lies at 280.
  TRectI r{position.x - size.cx / 2, position.y - 20 - size.cy, 0, 0};
  r.right = r.left + size.cx;
  r.bottom = r.top + size.cy;
  const TWinHandle owner = Owner();
  if (owner != 0 && IsWindowAlive(owner)) {
    const TRectI client = WindowScreenRect(owner);
    if (r.left < client.left + 2) r = {client.left + 2, r.top, client.left + 2 + size.cx, r.bottom};
    // Tested after the left edge, so in an owner too narrow for the dialog the right edge decides.
    if (r.right > client.right - 2) r = {client.right - 2 - size.cx, r.top, client.right - 2, r.bottom};
    // With no room above the point, the dialog goes below it, its top 30 pixels under the wanted
    // y. Only left and top are used from here on, so the bottom need not follow.
    if (r.top < client.top) r.top = position.y + 30;
  }
  MoveTo(TPointI{r.left, r.top});
  return 1;
}

int CPartSlct::OnCommand(int id, int code) {
  if (id != kPartSlctToggle || code != CodeClicked) return 0;
  OnToggleAll();
  return 1;
}

void CPartSlct::OnToggleAll() {
  // A single chosen size is enough to clear them all; the next click then chooses all. Only the
  // cells change here, selection follows in OnOK.
  const bool any = std::any_of(cells_.begin(), cells_.end(), [](const auto& c) { return c->index == 0; });
  for (auto& c : cells_) {
    c->index = any ? 1 : 0;
    c->Repaint();
  }
}

void CPartSlct::OnOK() {
  // The clamp keeps the index within the two entries of kChoice, whose value is the byte to store.
  for (std::size_t i = 0; i < cells_.size() && i < selection.size(); ++i)
    selection[i] = static_cast<uint8_t>(kChoice[static_cast<std::size_t>(std::clamp(cells_[i]->index, 0, 1))].value);
  EndDialog(kIdOk);
}

// ---------------------------------------------------------------------------------------
// CCard

namespace {

const std::array<TItemEntry, 6> kSystems{{{"统一鞋号", 0}, {"中国鞋号", 1}, {"法国鞋号", 2},
                                          {"英国鞋号", 3}, {"美国鞋号", 4}, {"日本鞋号", 5}}};
const std::array<TItemEntry, 4> kClasses{{{"男鞋", 3}, {"女鞋", 2}, {"童鞋", 1}, {"婴儿", 0}}};
// The values are ten times the fitting's number, so 二型半 is 25. They are what the series stores,
// while the selectors work with positions in the table.
const std::array<TItemEntry, 9> kFittings{{{"一型", 10}, {"一型半", 15}, {"二型", 20}, {"二型半", 25},
                                           {"三型", 30}, {"三型半", 35}, {"四型", 40}, {"四型半", 45},
                                           {"五型", 50}}};
// The value is the step between sizes: 5 for half sizes, 10 for whole ones.
const std::array<TItemEntry, 2> kHalves{{{"√", 5}, {"", 10}}};
constexpr int kSizeMinimum = 10;
constexpr int kSizeMaximum = 995;

// The copy of template 133, its four value edits read-only while the base values come from
// the size system.
TBuiltTemplate& CardLayout(TBuiltTemplate& layout, const TSizeSeries& series) {
  const TDialogTemplate* base = FindDialogTemplate(kCardTemplateId);
  if (base == nullptr) return layout;
  for (TControlTemplate c : base->controls) {
    const bool value = c.id == kCardLastLength || c.id == kCardLengthGrade || c.id == kCardLastGirth ||
                       c.id == kCardWidthGrade;
    // Only the loop's own copy of the control changes, the shared template stays as it is. The
    // flag is looked at once, while the dialog is being constructed.
    if (value && (series.flags & kSeriesComputed) != 0) c.style |= CtlStyleReadOnly;
    layout.controls.push_back(c);
  }
  layout.tpl = *base;
  // The line above also brought over the base's own control list; without this the read-only
  // styles would be lost.
  layout.tpl.controls = layout.controls;
  return layout;
}

// A value that is not in the list leaves the index where it was.
void SelectValue(CDdlb& c, int value) {
  for (std::size_t i = 0; i < c.items.size(); ++i)
    if (c.items[i].value == value) c.index = static_cast<int>(i);
}
// An index outside the list gives 0, which is also the value of 统一鞋号 and 婴儿, so the result alone
// does not tell the cases apart.
int ValueOf(const CDdlb& c) {
  return c.index >= 0 && static_cast<std::size_t>(c.index) < c.items.size() ? c.items[static_cast<std::size_t>(c.index)].value
                                                                             : 0;
}
std::string TwoDecimals(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(v));
  return text;
}

}  // namespace

CCard::CCard(TSizeSeries& s, int targets, int fixedDistanceNotes)
    : TBuiltTemplate(), TDialog(CardLayout(*this, s).tpl), series(&s), hasTargets(targets),
      hasFixedDistanceNotes(fixedDistanceNotes) {
  // The dialog keeps a pointer to the caller's series as well, which must outlive it because OnOK
  // writes there.
  CopySeriesValues(s, copy);
}

CCard::~CCard() = default;

// The locks read the series, not the copy, so their answers do not shift while the user edits. A
// graded series closes all three.
bool CCard::Graded() const { return (series->flags & kSeriesHasGraded) != 0; }
bool CCard::SystemLocked() const { return Graded() || series->count != 0; }
bool CCard::RangeLocked() const { return Graded() || hasTargets != 0 || hasFixedDistanceNotes != 0; }
bool CCard::GradesLocked() const { return Graded() || hasTargets != 0; }

int CCard::OnInitDialog() {
  // A step of 0 or less would leave the counters unable to move properly, so they fall back to
  // whole sizes.
  const int step = copy.step > 0 ? copy.step : 10;
  auto counter = [&](CInteger& c, int id, int value) {
    c.minimum = kSizeMinimum;
    c.maximum = kSizeMaximum;
    c.step = step;
    // The values as they stand: an OK without a change leaves the series as it was, the
    // whole sizes counted from the base included.
    c.value = std::clamp(value, kSizeMinimum, kSizeMaximum);
    if (c.AttachToDialog(*this, id) != 0) c.Repaint();
  };
  auto spinner = [&](CIntCtrl& c, int id, int value, int minimum, int maximum, int digits) {
    c.minimum = minimum;
    c.maximum = maximum;
    c.digits = digits;
    c.value = std::clamp(value, minimum, maximum);
    if (c.AttachToDialog(*this, id) != 0) c.Repaint();
  };
  auto selector = [&](CDdlb& c, int id, std::span<const TItemEntry> items, int value) {
    // The items have to be in place first, since SelectValue searches them.
    c.SetItems(items);
    c.wrap = 1;
    SelectValue(c, value);
    if (c.AttachToDialog(*this, id) != 0) c.Repaint();
  };
  selector(system_, kCardSystem, kSystems, copy.system);
  selector(class_, kCardClass, kClasses, copy.shoeClass);
  selector(fitting_, kCardFitting, kFittings, copy.fitting);
  selector(half_, kCardHalf, kHalves, copy.step);
  counter(base_, kCardBase, copy.base);
  counter(smallest_, kCardSmallest, copy.smallest);
  counter(largest_, kCardLargest, copy.largest);
  spinner(lengthAdj_, kCardLengthAdj, copy.lengthAdj, -99, 99, 2);
  spinner(widthAdj_, kCardWidthAdj, copy.widthAdj, -99, 99, 2);
  spinner(autoSave_, kCardAutoSave, copy.backupNumber, -1, 9999, 4);
  spinner(shrinkX_, kCardShrinkX, 0, 0, 0, 1);
  spinner(shrinkY_, kCardShrinkY, 0, 0, 0, 1);
  EnableItem(kCardShrinkX, false);
  EnableItem(kCardShrinkY, false);
  // Each control shows its focus on the label before it.
  TLabelledControl* const labelled[kCardLabelCount] = {&class_, &base_, &fitting_, &smallest_, &largest_, &half_};
  // The index picks both the label id and the control, so the array above must stay in the order
  // of the ids from kCardFirstLabel on.
  for (int i = 0; i < kCardLabelCount; ++i) {
    CLabCtrl& label = labels_[static_cast<std::size_t>(i)];
    if (label.AttachToDialog(*this, kCardFirstLabel + i) != 0) labelled[i]->label = &label;
  }

  // The series holds the name template in GBK and the dialog shows UTF-8; OnOK converts it back.
  SetItemText(kCardTemplate, GbkToUtf8(copy.nameTemplate));
  SetCheck(kCardSaveGraded, (copy.flags & kSeriesSaveGraded) != 0 ? 1 : 0);
  SetCheck(kCardSavePictures, (copy.flags & kSeriesSavePictures) != 0 ? 1 : 0);
  ShowBaseValues();

  // The locks differ in reach: with targets on an ungraded series the range and the grades are
  // closed, yet the last length, girth and fitting can still be edited. The name template, backup
  // number and check marks are not locked at all.
  for (int id : {kCardSystem, kCardClass, kCardHalf}) EnableItem(id, !SystemLocked());
  for (int id : {kCardBase, kCardSmallest, kCardLargest}) EnableItem(id, !RangeLocked());
  for (int id : {kCardLengthGrade, kCardWidthGrade}) EnableItem(id, !GradesLocked());
  for (int id : {kCardLastLength, kCardLastGirth, kCardLengthAdj, kCardWidthAdj, kCardFitting}) EnableItem(id, !Graded());
  return 1;
}

void CCard::ShowBaseValues() {
  SetItemText(kCardLastLength, TwoDecimals(copy.baseLength));
  SetItemText(kCardLengthGrade, TwoDecimals(copy.lengthStep));
  SetItemText(kCardLastGirth, TwoDecimals(copy.baseGirth));
  SetItemText(kCardWidthGrade, TwoDecimals(copy.widthStep));
}

int CCard::OnCommand(int id, int code) {
  if (code != CodeChanged) return 0;
  switch (id) {
    case kCardLastLength: OnChangeLastLength(); return 1;
    case kCardLengthGrade: OnChangeLengthGrade(); return 1;
    case kCardLastGirth: OnChangeLastGirth(); return 1;
    case kCardWidthGrade: OnChangeWidthGrade(); return 1;
    default: return 0;
  }
}

// OnOK takes the four measures from the copy, not from the edits, so each change has to arrive
// there through these methods.
void CCard::OnChangeLastLength() { copy.baseLength = static_cast<float>(ItemNumber(kCardLastLength)); }
void CCard::OnChangeLengthGrade() { copy.lengthStep = static_cast<float>(ItemNumber(kCardLengthGrade)); }
void CCard::OnChangeLastGirth() { copy.baseGirth = static_cast<float>(ItemNumber(kCardLastGirth)); }
void CCard::OnChangeWidthGrade() { copy.widthStep = static_cast<float>(ItemNumber(kCardWidthGrade)); }

void CCard::OnControlMessage(int id, std::uint32_t msg, std::int64_t) {
  if (msg == MsgValueChanged) OnValueChanged(id);
}

void CCard::OnValueChanged(int id) {
  // Moves a counter one of its steps up or down within its limits: 300 with step 5 and up 0
  // becomes 295.
  auto stepCounter = [](CInteger& c, int up) {
    c.value = std::clamp(c.value + (up != 0 ? c.step : -c.step), c.minimum, c.maximum);
    c.Repaint();
  };
  switch (id) {
    case kCardSystem:
    case kCardClass:
      ApplySystemDefaults();
      break;
    case kCardBase:
    case kCardFitting:
      if (id == kCardBase) {
        // A base off the range's grid is a size of its own.
        TSizeSeries moved;
        CopySeriesValues(copy, moved);
        moved.base = base_.value;
        // The new base is tried on a scratch copy. It is refused only when this move crosses the
        // limit; a series already past it can still change its base.
        if (PastSizeLimit(moved) && !PastSizeLimit(copy)) {
          base_.value = copy.base;
          base_.Repaint();
          TellSizeLimit();
          break;
        }
      }
      // Base and fitting are both stored before ComputeIncrements gets the copy, and the edits are
      // refreshed only if it reports success.
      copy.base = base_.value;
      copy.fitting = ValueOf(fitting_);
      if (ComputeIncrements(copy)) ShowBaseValues();
      break;
    case kCardSmallest:
      copy.smallest = smallest_.value;
      if (copy.largest >= copy.smallest) {
        // A range grown too long at the lower end is shortened at the upper one: with step 5,
        // going from 230 to 225 takes a largest size of 300 to 295. TellSizeLimit gets true where
        // the other end moved along, and no argument where the change is refused.
        if (PastSizeLimit(copy)) {
          stepCounter(largest_, 0);
          copy.largest = largest_.value;
          TellSizeLimit(true);
        }
      } else {
        // The smallest size may equal the largest but not pass it, so the counter goes back a
        // step.
        stepCounter(smallest_, 0);
        copy.smallest = smallest_.value;
      }
      break;
    case kCardLargest:
      copy.largest = largest_.value;
      // The mirror of the case above: a largest size below the smallest steps back up, and a range
      // past the limit gives up a step at its lower end.
      if (copy.largest < copy.smallest) {
        stepCounter(largest_, 1);
        copy.largest = largest_.value;
      } else if (PastSizeLimit(copy)) {
        stepCounter(smallest_, 1);
        copy.smallest = smallest_.value;
        TellSizeLimit(true);
      }
      break;
    case kCardHalf: {
      // Half sizes halve the grades; whole sizes double them and put the range on the
      // whole-size grid counted from the base, shown in the counters at once. Half sizes
      // past the size limit are refused.
      const int step = ValueOf(half_);
      if (step == copy.step) break;
      // Only a step of 5 or 10 can be toggled. With any other stored step, such as 0, the new step
      // is simply taken over and the grades and range stay.
      if ((copy.step == 5 || copy.step == 10) && !ToggleHalfSizes(copy)) {
        SelectValue(half_, copy.step);
        half_.Repaint();
        TellSizeLimit();
        break;
      }
      copy.step = step;
      ShowBaseValues();
      // The counters carry their own step and would otherwise go on moving by the old one.
      for (CInteger* c : {&base_, &smallest_, &largest_}) c->step = copy.step;
      smallest_.value = copy.smallest;
      largest_.value = copy.largest;
      smallest_.Repaint();
      largest_.Repaint();
      break;
    }
    default:
      break;
  }
}

void CCard::ApplySystemDefaults() {
  copy.system = ValueOf(system_);
  copy.shoeClass = ValueOf(class_);
  TSizeSeries kept;
  // LoadSystemDefaults overwrites the copy, so the values that may be locked are saved first.
  CopySeriesValues(copy, kept);
  LoadSystemDefaults(copy);
  // The targets and fixed-distance notes hold one entry per size of the range they were
  // made for, and the targets were made with the grades.
  if (RangeLocked()) {
    copy.base = kept.base;
    copy.smallest = kept.smallest;
    copy.largest = kept.largest;
    copy.step = kept.step;
    ComputeIncrements(copy);
  }
  // Restored after ComputeIncrements, so nothing that call does to the grades remains.
  // Fixed-distance notes alone keep the range but let the new grades in; targets keep both.
  if (GradesLocked()) {
    copy.lengthStep = kept.lengthStep;
    copy.widthStep = kept.widthStep;
  }
  for (CInteger* c : {&base_, &smallest_, &largest_}) c->step = copy.step > 0 ? copy.step : 10;
  base_.value = copy.base;
  smallest_.value = copy.smallest;
  largest_.value = copy.largest;
  SelectValue(fitting_, copy.fitting);
  SelectValue(half_, copy.step);
  for (TCustomControl* c : std::initializer_list<TCustomControl*>{&base_, &smallest_, &largest_, &fitting_, &half_})
    c->Repaint();
  // OnOK reads the flag from this check mark, so loading defaults also turns the option off unless
  // the user sets it again.
  SetCheck(kCardSaveGraded, 0);
  ShowBaseValues();
}

int CCard::OnKeyDown(std::uint32_t key) { return PreTranslateMessage(key); }

int CCard::PreTranslateMessage(std::uint32_t key) {
  if (key != KeyF8) return 0;
  // The defaults would replace values that the grading data already made hold on to.
  if (SystemLocked() || RangeLocked() || GradesLocked()) {
    BeepHigh();
    return 0;
  }
  ApplySystemDefaults();
  BeepMid();
  return 0;
}

void CCard::OnOK() {
  // A graded series keeps its measures, system and range whatever the controls show. Otherwise the
  // four measures come from the copy and the rest straight from the controls.
  if (!Graded()) {
    series->baseLength = copy.baseLength;
    series->baseGirth = copy.baseGirth;
    series->lengthStep = copy.lengthStep;
    series->widthStep = copy.widthStep;
    series->lengthAdj = lengthAdj_.value;
    series->widthAdj = widthAdj_.value;
    series->system = ValueOf(system_);
    series->shoeClass = ValueOf(class_);
    series->base = base_.value;
    series->fitting = ValueOf(fitting_);
    series->smallest = smallest_.value;
    series->largest = largest_.value;
    series->step = ValueOf(half_);
  }
  series->backupNumber = autoSave_.value;
  series->nameTemplate = Utf8ToGbk(ItemText(kCardTemplate));
  // Changes one bit and leaves the others, so flags such as kSeriesHasGraded survive.
  auto setFlag = [&](uint32_t flag, int on) { series->flags = on != 0 ? (series->flags | flag) : (series->flags & ~flag); };
  setFlag(kSeriesSaveGraded, Check(kCardSaveGraded));
  setFlag(kSeriesSavePictures, Check(kCardSavePictures));
  EndDialog(kIdOk);
}
