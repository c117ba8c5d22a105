/*
 * Edits grading values in two dialogs. The target dialog first makes sure the series has a size
 * count, lays out a length and a width field per size, and fills them from the stored targets or
 * from defaults built out of the grades. OnOK stores the fields, or drops the targets when they
 * all equal the defaults, and the destructor takes a count made for the dialog back unless targets
 * were stored. The grade dialog shows ten numbers and passes them on only when all of them can be
 * read.
 */
#include "dialogs/targetdlgs.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "model/series.h"
#include "model/sizesystems.h"
#include "platform/message_box.h"
#include "platform/resources.h"
#include "resources/ctrldialogs.h"

namespace {

constexpr int kSizesPerRow = 10;
constexpr TColour kBaseSizeColour = 0x000080;   // dark red
constexpr double kSame = 1e-8;

int Count(const TSizeSeries& series) { return std::max(series.count, 0); }

std::string Text(const char* format, double value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The defaults from the series' grades, leaving the series' own increments as they were.
std::vector<TPointF> DefaultTargets(TSizeSeries& series) {
  // BuildStepIncrements writes its result into the series, so the old increments are set aside and
  // moved back afterwards.
  std::vector<TPointF> kept = series.increments;
  std::vector<TPointF> defaults;
  if (BuildStepIncrements(series)) defaults = series.increments;
  series.increments = std::move(kept);
  // One entry per size in every case: if the build fails for five sizes, the result is five points
  // of 0, 0.
  defaults.resize(static_cast<std::size_t>(Count(series)));
  return defaults;
}

// Lays out the rows of 目标参数 on a copy of its template.
TBuiltTemplate& TargetLayout(TBuiltTemplate& layout, TSizeSeries& series) {
  // Must come before the count is read, as it may create one. It also leaves the note in
  // countCreated that the destructor goes by.
  layout.GiveCount(series);
  const int n = Count(series);
  // At least one row: 0 and 10 sizes give one, 11 give two.
  const int rows = std::max(n - 1, 0) / kSizesPerRow + 1;
  auto text = [&](std::string s) {
    // The controls keep bare pointers to these texts. Each string has its own allocation, so the
    // pointers hold while the list grows.
    layout.texts.push_back(std::make_unique<std::string>(std::move(s)));
    return layout.texts.back()->c_str();
  };
  int lastY = 30;
  for (int r = 0; r < rows; ++r) {
    // Size index 12 falls in the second row, third column: y is 100 and x is 70 + 2 * 43 = 156,
    // with the size label 20 above.
    const int y = 30 + 70 * r;
    lastY = y;
    layout.controls.push_back({kTargetRowLabelId + 2 * r, CtlStatic, "长码差", {15, y, 65, y + 20}});
    layout.controls.push_back({kTargetRowLabelId + 2 * r + 1, CtlStatic, "宽码差", {15, y + 22, 65, y + 42}});
    int x = 70;
    for (int i = r * kSizesPerRow; i < std::min(n, (r + 1) * kSizesPerRow); ++i) {
      char size[16];
      std::snprintf(size, sizeof size, "%3d", SizeAt(series, i));
      layout.controls.push_back({kSizeLabelId + i, CtlCustom, text(size), {x + 2, y - 20, x + 42, y}, 0,
                                 kSizeLabelClass});
      layout.controls.push_back({kTargetLengthId + i, CtlEdit, "", {x, y, x + 40, y + 18}, CtlStyleTabStop});
      layout.controls.push_back({kTargetWidthId + i, CtlEdit, "", {x, y + 20, x + 40, y + 38}, CtlStyleTabStop});
      x += 43;
    }
  }
  layout.controls.push_back({kTargetReference1, CtlStatic, "", {18, lastY + 45, 58, lastY + 63}});
  layout.controls.push_back({kTargetReference2, CtlStatic, "", {18, lastY + 63, 58, lastY + 81}});
  const TDialogTemplate* base = FindDialogTemplate(kDstPrmTemplateId);
  if (base != nullptr) {
    for (TControlTemplate c : base->controls) {
      const int height = c.rect.bottom - c.rect.top;
      // The template's own controls all move to one line under the last row, keeping their height
      // and horizontal place.
      c.rect.top = lastY + 58;
      c.rect.bottom = c.rect.top + height;
      layout.controls.push_back(c);
    }
  }
  // Five sizes would need 320 and get the minimum of 350; ten or more get 530.
  const int width = std::max(350, std::min(n, kSizesPerRow) * 42 + 110);
  layout.tpl = TDialogTemplate{kDstPrmTemplateId, "目标参数", {width, rows * 70 + 80}, layout.controls};
  if (base != nullptr) {
    layout.tpl.fontFace = base->fontFace;
    layout.tpl.fontHeight = base->fontHeight;
    layout.tpl.boldFontHeight = base->boldFontHeight;
  }
  return layout;
}

bool Same(TPointF a, TPointF b) { return std::fabs(a.x - b.x) <= kSame && std::fabs(a.y - b.y) <= kSame; }

}  // namespace

// ---------------------------------------------------------------------------------------
// CDstPrm

CDstPrm::CDstPrm(TSizeSeries& series, TBasePoint* basePoint)
    : TBuiltTemplate(), TDialog(TargetLayout(*this, series).tpl), series(&series), basePoint(basePoint),
      countCreated(TBuiltTemplate::countCreated) {
  // The count is already there, because the layout ran while the base classes were constructed.
  defaults = DefaultTargets(series);
  const std::vector<TPointF>& stored = Targets();
  // Stored targets count only if they cover every size. With five sizes, seven stored entries are
  // cut to five and three are passed over for the defaults. working and defaults thus have the
  // same length, which OnOK relies on.
  working = stored.size() >= defaults.size() && !stored.empty()
                ? std::vector<TPointF>(stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(defaults.size()))
                : defaults;
}

CDstPrm::~CDstPrm() {
  // Still set unless OnOK stored targets, so a count created just for the layout goes away with
  // the dialog.
  if (countCreated) TakeBackCount(*series);
}

int CDstPrm::OnInitDialog() {
  const bool graded = (series->flags & kSeriesHasGraded) != 0;
  const int base = BaseIndex(*series);
  for (std::size_t i = 0; i < working.size(); ++i) {
    const int id = static_cast<int>(i);
    SetItemText(kTargetLengthId + id, Text("%-.2f", working[i].x));
    SetItemText(kTargetWidthId + id, Text("%-.2f", working[i].y));
    // A value that differs from the default of the grades shows in bold.
    const TPointF standard = i < defaults.size() ? defaults[i] : TPointF{};
    // The comparison uses the full values, not the two decimals shown: 5.004 against a default of
    // 5 reads 5.00 but is bold.
    SetItemBold(kTargetLengthId + id, std::fabs(working[i].x - standard.x) > kSame);
    SetItemBold(kTargetWidthId + id, std::fabs(working[i].y - standard.y) > kSame);
    EnableItem(kTargetLengthId + id, !graded);
    EnableItem(kTargetWidthId + id, !graded);
    auto label = std::make_unique<CLabCtrl>();
    if (label->AttachToDialog(*this, kSizeLabelId + id) != 0) {
      if (id == base) label->textColour = kBaseSizeColour;
      label->Repaint();
      labels_.push_back(std::move(label));
    }
  }
  // The reference values come from the base point if the dialog was opened for one, else from the
  // series.
  const float first = basePoint != nullptr ? basePoint->lengthRef : series->baseLength;
  const float second = basePoint != nullptr ? basePoint->widthRef : series->baseGirth;
  SetItemText(kTargetReference1, Text("%5.1f", first));
  SetItemText(kTargetReference2, Text("%5.1f", second));
  if (Targets().empty()) SetItemText(kIdOk, "创建");
  if (graded) EnableItem(kRestore, false);
  return 1;
}

int CDstPrm::OnCommand(int id, int code) {
  if (id != kRestore || code != CodeClicked) return 0;
  // Built anew and put into the fields only. working and the stored targets stay as they are until
  // OnOK.
  defaults = DefaultTargets(*series);
  for (std::size_t i = 0; i < defaults.size(); ++i) {
    SetItemText(kTargetLengthId + static_cast<int>(i), Text("%-.2f", defaults[i].x));
    SetItemText(kTargetWidthId + static_cast<int>(i), Text("%-.2f", defaults[i].y));
  }
  return 1;
}

void CDstPrm::OnOK() {
  bool changed = false;
  for (std::size_t i = 0; i < working.size(); ++i) {
    const auto length = static_cast<float>(ItemNumber(kTargetLengthId + static_cast<int>(i)));
    const auto width = static_cast<float>(ItemNumber(kTargetWidthId + static_cast<int>(i)));
    // A number that is not finite is taken as 0.
    const TPointF read{std::isfinite(length) ? length : 0.0f, std::isfinite(width) ? width : 0.0f};
    if (read.x != working[i].x || read.y != working[i].y) changed = true;
    working[i] = read;
  }
  // If no field differs from working, the stored targets are left alone.
  if (changed) {
    allDefaults = true;
    for (std::size_t i = 0; i < working.size() && allDefaults; ++i) allDefaults = Same(working[i], defaults[i]);
    if (allDefaults) {
      // Targets equal to the defaults are kept as no targets at all.
      Targets().clear();
      Targets().shrink_to_fit();
    } else {
      Targets() = working;
      // The stored targets have one entry per size, so the count must now stay with the series.
      countCreated = false;
    }
  }
  EndDialog(kIdOk);
}

// ---------------------------------------------------------------------------------------
// CDlgStd

CDlgStd::CDlgStd() : TDialog(kDlgStdTemplateId) {
  for (std::size_t i = 0; i < kGradeSteps.size(); ++i) {
    // Length and width alternate: step 2 fills entries 4 and 5.
    grades[2 * i] = kGradeSteps[i].length;
    grades[2 * i + 1] = kGradeSteps[i].width;
  }
}

void CDlgStd::Show() {
  for (std::size_t i = 0; i < values.size(); ++i) SetItemText(kGradeEdits[i], Text("%g", values[i]));
}

int CDlgStd::OnInitDialog() {
  // The edits show the leading entries of grades, so what the opener put there before the dialog
  // runs is what appears.
  std::copy_n(grades.begin(), values.size(), values.begin());
  Show();
  return 1;
}

int CDlgStd::OnCommand(int id, int code) {
  if (id != kRestore || code != CodeClicked) return 0;
  // A new object is the source of the built-in steps, since its constructor fills them in. grades
  // changes here at once, without waiting for OK.
  CDlgStd fresh;
  grades = fresh.grades;
  std::copy_n(grades.begin(), values.size(), values.begin());
  Show();
  return 1;
}

void CDlgStd::OnOK() {
  // Read into a local array first, so one bad field leaves values and grades as they were.
  std::array<float, 10> read{};
  for (std::size_t i = 0; i < read.size(); ++i) {
    const std::string text = ItemText(kGradeEdits[i]);
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin < end && *begin == ' ') ++begin;
    while (end > begin && end[-1] == ' ') --end;
    // The whole text must be a number: " 5.5 " passes once trimmed, while "5.5mm", "+5" and an
    // empty field do not. from_chars accepts "inf", hence the test for finite values.
    const auto [ptr, ec] = std::from_chars(begin, end, read[i]);
    if (ec != std::errc() || ptr != end || begin == end || !std::isfinite(read[i])) {
      // The number check of the dialog's data exchange: the dialog stays open there.
      MessageBoxKind(0, "请输入一个数字。");
      FocusItem(kGradeEdits[i]);
      return;
    }
  }
  values = read;
  // Only the leading ten entries are replaced; any further ones in grades keep their value.
  std::copy(values.begin(), values.end(), grades.begin());
  EndDialog(kIdOk);
}
