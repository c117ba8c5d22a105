/*
 * Fills three modal dialogs with scan and curve settings and writes the edits back on OK. The
 * tracer and the document settings may be absent, so they are tested with HasVector and HasDat
 * before use, while the smoother is used without a test. Lengths are scaled for display on the way
 * in and must be scaled back by the same factor on the way out. CDlgArc, and CDlgScan for its four
 * corrections, leave the results in their members for the opener instead of storing them. The
 * default buttons change the controls alone, and nothing is stored before OK.
 */
#include "dialogs/scandlgs.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "document/globals.h"
#include "document/tdat.h"
#include "geometry/smooth.h"
#include "platform/feedback.h"
#include "resources/scandialogs.h"

namespace {

// The number of a correction: value x 10000 in single precision, half away from zero; 0
// when it does not fit.
int32_t Correction(float value) {
  const float v = value * 10000.0f;
  // NaN would pass both range comparisons below and reach the cast, so it has to be caught here.
  if (!std::isfinite(v)) return 0;
  const double r = std::round(static_cast<double>(v));
  // Converting a double outside the int32_t range is undefined, so the test must come before the
  // cast.
  if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max()) return 0;
  return static_cast<int32_t>(r);
}

// A text read as a float (0 for none, and for a number beyond the float range).
float ReadFloat(const TDialog& dlg, int id, double factor) {
  // The factor is applied in double before the range test: 1.25 typed with factor 100 gives 125.
  const double v = dlg.ItemNumber(id) * factor;
  return std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max() ? static_cast<float>(v) : 0.0f;
}

// A spinner's value as a float: its integer part.
int Whole(float v) {
  if (!std::isfinite(v)) return 0;
  // The limits of 1e9 keep the cast inside the int range. 15.9 becomes 15 and -2.7 becomes -2.
  return static_cast<int>(std::clamp(std::trunc(v), -1e9f, 1e9f));
}

// The value is clamped on opening, so a stored 150 in a spinner of 1 to 99 shows 99, and OK then
// stores 99.
void SetUpSpinner(TDialog& dlg, CIntCtrl& spin, int id, int value, int minimum, int maximum, int digits) {
  spin.minimum = minimum;
  spin.maximum = maximum;
  spin.step = 1;
  spin.digits = digits;
  spin.value = std::clamp(value, minimum, maximum);
  spin.AttachToDialog(dlg, id);
}

// Looks the stored value up in the entries, since a chooser works by position. A value that no
// entry has leaves the first one chosen.
void SetUpChooser(TDialog& dlg, CTxtCtrl& chooser, int id, std::span<const TItemEntry> items, int32_t value) {
  chooser.SetItems(items);
  chooser.wrap = 1;
  chooser.index = 0;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].value == value) chooser.index = static_cast<int>(i);
  chooser.AttachToDialog(dlg, id);
}

// Gives the entry's value and not its position; an index outside the list gives 0.
int32_t Chosen(const CTxtCtrl& chooser) {
  if (chooser.index < 0 || static_cast<std::size_t>(chooser.index) >= chooser.items.size()) return 0;
  return chooser.items[static_cast<std::size_t>(chooser.index)].value;
}

// Values and positions differ: 双线 stands second but has the value 2. Store through Chosen, never
// the index itself.
const TItemEntry kScanModes[] = {{"轮廓", 0}, {"双线", 2}, {"单线", 1}};
const TItemEntry kImportUnits[] = {{"毫米", 0}, {"公分", 1}, {"英寸", 2}};

bool Centimetres() { return HasDat() && Dat().displayUnit != 0; }

}  // namespace

// ---- CDlgAdv ----

CDlgAdv::CDlgAdv() : TDialog(kAdvTemplateId) {
  // Without a tracer the parameters keep their initial values, and OnOK has nowhere to store them.
  if (HasVector()) params = Vector().params;
  nearZero = Smoother().pointTolerance;
}

int CDlgAdv::OnInitDialog() {
  Show();
  return 1;
}

// Lengths are divided by 100 for display, counts and turns are not: a maxStep of 250 shows 2.50.
// OnOK multiplies the same fields back.
void CDlgAdv::Show() {
  SetItemInt(kAdvMinRun, params.minStitchRun);
  SetItemInt(kAdvPartPixels, params.minPartPixels);
  SetItemNumber(kAdvMaxStep, params.maxStep / 100.0, 2);
  SetItemNumber(kAdvSmallDeviation, params.smallDeviation / 100.0, 2);
  SetItemNumber(kAdvLargeDeviation, params.largeDeviation / 100.0, 2);
  SetItemNumber(kAdvNearZero, nearZero / 100.0, 2);
  SetItemNumber(kAdvMinSegment, params.minSegment / 100.0, 2);
  SetItemNumber(kAdvMinTurn, params.minTurn, 2);
  SetItemNumber(kAdvExtremeTurn, params.extremeTurn, 2);
  SetItemNumber(kAdvStitchSize, params.maxStitchSize / 100.0, 2);
}

int CDlgAdv::OnCommand(int id, int code) {
  if (id != kScanDefaultButton || code != CodeClicked) return 0;
  OnDefault();
  return 1;
}

void CDlgAdv::OnDefault() {
  TTraceParams::SetPreset(params, nearZero, IsCtrlDown() ? 1 : 0);
  // OnOK reads the fields and not params, so the preset takes effect only because it is shown
  // here.
  Show();
}

void CDlgAdv::OnOK() {
  if (HasVector()) {
    TTraceParams& p = Vector().params;
    p.minStitchRun = ItemInt(kAdvMinRun);
    p.minPartPixels = ItemInt(kAdvPartPixels);
    p.maxStep = ReadFloat(*this, kAdvMaxStep, 100);
    p.smallDeviation = ReadFloat(*this, kAdvSmallDeviation, 100);
    p.largeDeviation = ReadFloat(*this, kAdvLargeDeviation, 100);
    p.minSegment = ReadFloat(*this, kAdvMinSegment, 100);
    p.minTurn = ReadFloat(*this, kAdvMinTurn, 1);
    p.extremeTurn = ReadFloat(*this, kAdvExtremeTurn, 1);
    p.maxStitchSize = ReadFloat(*this, kAdvStitchSize, 100);
  }
  // Stored outside the tracer test, as the near-zero length belongs to the smoother and is kept
  // even without a tracer.
  Smoother().pointTolerance = ReadFloat(*this, kAdvNearZero, 100);
  EndDialog(kIdOk);
}

// ---- CDlgArc ----

CDlgArc::CDlgArc() : TDialog(kArcTemplateId) {}

int CDlgArc::OnInitDialog() {
  SetItemNumber(kArcDeviation, arcDeviation, 2);
  SetItemNumber(kLineDeviation, lineDeviation, 2);
  return 1;
}

void CDlgArc::OnOK() {
  arcDeviation = ReadFloat(*this, kArcDeviation, 1);
  lineDeviation = ReadFloat(*this, kLineDeviation, 1);
  EndDialog(kIdOk);
}

// ---- CDlgScan ----

CDlgScan::CDlgScan() : TDialog(kScanTemplateId) {
  if (!HasVector()) return;
  const TVector& v = Vector();
  // Scales are held as their difference from 1, so 1.0025 becomes 25; the offsets below are
  // converted as they are.
  scaleX = Correction(v.sx - 1.0f);
  scaleY = Correction(v.sy - 1.0f);
  offsetX = Correction(v.kx);
  offsetY = Correction(v.ky);
}

int CDlgScan::OnInitDialog() {
  // This order must match the control ids counted up from kScanCorrection0 and the reading order
  // in OnOK.
  const int32_t values[4] = {scaleX, scaleY, offsetX, offsetY};
  for (std::size_t i = 0; i < counters_.size(); ++i) {
    CInteger& c = counters_[i];
    c.step = 1;
    c.wrap = 0;
    c.minimum = -999;
    c.maximum = 999;
    c.value = values[i];   // shown as it is, even outside the range
    c.AttachToDialog(*this, kScanCorrection0 + static_cast<int>(i));
  }
  const TVector* v = HasVector() ? &Vector() : nullptr;
  const TDat* dat = HasDat() ? &Dat() : nullptr;
  correctDxf = dat != nullptr && dat->HasOption(kOptCorrectDxf) ? 1 : 0;
  SetCheck(kScanCorrectDxf, correctDxf);
  SetItemInt(kScanResolution, v != nullptr ? v->resolution : 0);
  const double size = v != nullptr ? v->params.maxStitchSize / 100.0 : 0.0;
  // A size of 200 shows as 2.0 in millimetres or 0.2 in centimetres.
  SetItemNumber(kScanStitchSize, Centimetres() ? size / 10.0 : size, 1);
  SetUpChooser(*this, mode_, kScanMode, kScanModes, v != nullptr ? v->mode : 0);
  SetUpChooser(*this, unit_, kScanImportUnit, kImportUnits, dat != nullptr ? dat->dxfUnit : 0);
  // The spinners hold whole numbers, so a deviation of 15.7 opens as 15 and is stored as 15 on OK.
  // Without a tracer they open at their minimum.
  SetUpSpinner(*this, smallDeviation_, kScanSmallDeviation, v != nullptr ? Whole(v->params.smallDeviation) : 1, 1, 99, 2);
  SetUpSpinner(*this, largeDeviation_, kScanLargeDeviation, v != nullptr ? Whole(v->params.largeDeviation) : 1, 1, 99, 2);
  SetUpSpinner(*this, minRun_, kScanMinRun, v != nullptr ? v->params.minStitchRun : 1, 1, 99, 2);
  SetUpSpinner(*this, curveDeviation_, kScanCurveDeviation, Smoother().deviation, 1, 10, 2);
  SetUpSpinner(*this, curveChord_, kScanCurveChord, Smoother().maxChord, 20, 100, 3);
  return 1;
}

int CDlgScan::OnCommand(int id, int code) {
  if (id != kScanDefaultButton || code != CodeClicked) return 0;
  OnDefault();
  return 1;
}

// Mode, import unit, resolution and the two curve spinners keep what they show.
void CDlgScan::OnDefault() {
  for (CInteger& c : counters_) {
    c.value = 0;
    c.Repaint();
  }
  const auto set = [](CIntCtrl& spin, int value) {
    spin.value = std::clamp(value, spin.minimum, spin.maximum);
    spin.Repaint();
  };
  set(smallDeviation_, 15);
  set(largeDeviation_, 20);
  set(minRun_, 10);
  // Both texts mean 2 mm.
  SetItemText(kScanStitchSize, Centimetres() ? "0.2" : "2.0");
}

void CDlgScan::OnOK() {
  // The corrections go no further than these members; the opener stores them.
  scaleX = counters_[0].value;
  scaleY = counters_[1].value;
  offsetX = counters_[2].value;
  offsetY = counters_[3].value;
  correctDxf = Check(kScanCorrectDxf) != 0 ? 1 : 0;
  if (HasDat()) {
    TDat& dat = Dat();
    dat.dxfUnit = Chosen(unit_);
    dat.optionFlags = correctDxf != 0 ? (dat.optionFlags | kOptCorrectDxf) : (dat.optionFlags & ~kOptCorrectDxf);
  }
  if (HasVector()) {
    TVector& v = Vector();
    v.resolution = ItemInt(kScanResolution);
    v.mode = Chosen(mode_);
    v.params.smallDeviation = static_cast<float>(smallDeviation_.value);
    v.params.largeDeviation = static_cast<float>(largeDeviation_.value);
    v.params.minStitchRun = minRun_.value;
    // The factor undoes the display scaling: 2.0 mm x 100 and 0.2 cm x 1000 both give 200.
    v.params.maxStitchSize = ReadFloat(*this, kScanStitchSize, Centimetres() ? 1000 : 100);
  }
  Smoother().deviation = curveDeviation_.value;
  Smoother().maxChord = curveChord_.value;
  EndDialog(kIdOk);
}
