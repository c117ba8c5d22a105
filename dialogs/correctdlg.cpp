/*
 * Shows two correction values in edit fields and refills them from the grading when the size
 * spinner moves. OnInitDialog copies the opener's inputs to the controls and gives the spinner its
 * range; a change there reaches OnValueChanged, which works out both values for the chosen size
 * and writes them to the fields. Closing by either button reads the fields back, so a typed value
 * replaces a calculated one.
 */
#include "dialogs/correctdlg.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>
#include <vector>

#include "dialogs/runvalues.h"
#include "dialogs/valuedlgs.h"
#include "geometry/polygon.h"
#include "model/series.h"
#include "resources/correctdialog.h"

namespace {

constexpr int kDecimals = 3;

// NaN, or a number too large for a float, becomes 0, so what is stored and shown stays finite.
float Finite(double v) {
  const float f = static_cast<float>(v);
  return std::isfinite(f) ? f : 0.0f;
}

}  // namespace

CPrmIsd::CPrmIsd() : CPrmIsd(TPrmIsdValues{}) {}
CPrmIsd::CPrmIsd(const TPrmIsdValues& values) : TDialog(kCorrectTemplateId), TPrmIsdValues(values) {}
int RunPrmIsd(TPrmIsdValues& values, TWinHandle owner) { return RunOnValues<CPrmIsd>(values, owner); }

void TPrmIsdValues::SetInputs(TPointI at, std::string firstLabel, std::string title, float first, float second,
                        std::string secondLabel, const TPart* forPart, const TSizeSeries* forSeries) {
  position = at;
  label1 = std::move(firstLabel);
  caption = std::move(title);
  value1 = first;
  value2 = second;
  label2 = std::move(secondLabel);
  part = forPart;
  series = forSeries;
}

int CPrmIsd::OnInitDialog() {
  PlaceAtPoint(*this, position);
  // An empty caption or label leaves the template's own text in place.
  if (!caption.empty()) SetCaption(caption);
  if (!label1.empty()) SetItemText(kCorrectLabel1, label1);
  if (!label2.empty()) SetItemText(kCorrectLabel2, label2);
  SetItemNumber(kCorrectValue1, static_cast<double>(value1), kDecimals);
  SetItemNumber(kCorrectValue2, static_cast<double>(value2), kDecimals);
  sizeStep_.value = 0;
  sizeStep_.digits = kDecimals;
  if (series != nullptr) {
    // The spinner counts as a distance from the base size, starting at 0: sizes 150 to 170 around
    // base 160 give a range of -10 to 10.
    sizeStep_.step = series->step;
    sizeStep_.minimum = series->smallest - series->base;
    sizeStep_.maximum = series->largest - series->base;
  } else {
    sizeStep_.step = 0;
    sizeStep_.minimum = 0;
    sizeStep_.maximum = 0;
    sizeStep_.digits = 0;
  }
  sizeStep_.AttachToDialog(*this, kCorrectSizeSpinner);
  if (series == nullptr) EnableItem(kCorrectSizeSpinner, false);
  return 1;
}

void CPrmIsd::OnControlMessage(int id, std::uint32_t msg, std::int64_t) {
  if (id == kCorrectSizeSpinner && msg == MsgValueChanged) OnValueChanged();
}

void CPrmIsd::OnValueChanged() {
  // Without a usable series the fields keep what they hold; this also rules out a division by a
  // zero step below.
  if (series == nullptr || series->count < 1 || series->step <= 0) return;
  const TSizeSeries& s = *series;
  const int b = BaseIndex(s);
  // Dividing by the step turns the size distance into places in the series: base index 2, step 5
  // and value 10 give 2 + 2 = 4. The clamp keeps k a valid index.
  const int k = std::clamp(b + sizeStep_.value / s.step, 0, s.count - 1);
  if (part != nullptr) {
    // Zeroed first, so a part without a base point, or with no factor for this size, shows no
    // correction.
    value1 = 0;
    value2 = 0;
    const TBasePoint* base = part->basePoints;
    if (base != nullptr && static_cast<std::size_t>(k) < base->factors.size()) {
      TRotatedBox box;
      box.angle = base->angle;
      RotatedBoundingBox(box, part->outline);
      const TPointF f = base->factors[static_cast<std::size_t>(k)];
      // The factor minus 1 is taken as a percentage of the box turned to the base point's angle:
      // factor 3 on a width of 5000 gives 2 * 5000 / 100 = 100.
      value1 = Finite((static_cast<double>(f.x) - 1.0) * box.width / 100.0);
      value2 = Finite((static_cast<double>(f.y) - 1.0) * box.height / 100.0);
    }
  } else if (!s.targets.empty()) {
    const TPointF sum = SumIncrementPairs(s.targets, b, k);
    value1 = sum.x;
    value2 = sum.y;
  } else {
    // The step increments in a scratch series, so the pattern's own stays as it is.
    TSizeSeries scratch;
    scratch.count = s.count;
    scratch.base = s.base;
    scratch.smallest = s.smallest;
    scratch.largest = s.largest;
    scratch.step = s.step;
    scratch.lengthStep = s.lengthStep;
    scratch.widthStep = s.widthStep;
    TPointF sum{};
    if (BuildStepIncrements(scratch)) sum = SumIncrementPairs(scratch.increments, b, k);
    value1 = sum.x;
    value2 = sum.y;
  }
  SetItemNumber(kCorrectValue1, static_cast<double>(value1), kDecimals);
  SetItemNumber(kCorrectValue2, static_cast<double>(value2), kDecimals);
}

void CPrmIsd::ReadValues() {
  value1 = Finite(ItemNumber(kCorrectValue1));
  value2 = Finite(ItemNumber(kCorrectValue2));
}

void CPrmIsd::OnOK() {
  ReadValues();
  EndDialog(kIdOk);
}

void CPrmIsd::OnCancel() {
  ReadValues();
  EndDialog(kIdCancel);
}
