/*
 * Keeps linked number fields in step while the user types. In CInpTpl a position along a line is
 * an offset or a percentage of its length; in CPrmScl a size, its change and its percentage
 * describe one scaling, optionally carried to the other axis. An edit arrives in OnCommand, whose
 * handler rewrites the dependent fields. Those writes can raise change events themselves, so
 * updating_ is set around them and OnCommand ignores events while it is on. OnOK reads the final
 * values from the fields.
 */
#include "dialogs/posdlgs.h"

#include <cmath>

#include "dialogs/runvalues.h"
#include "dialogs/valuedlgs.h"
#include "resources/posdialogs.h"

namespace {

// Narrows to float and turns NaN or infinity into 0, so such a value does not spread into the
// linked fields.
float Finite(double v) {
  const float f = static_cast<float>(v);
  return std::isfinite(f) ? f : 0.0f;
}

// a / b, 0 when b is 0 (or the quotient is no finite number).
float Ratio(float a, float b) {
  if (b == 0.0f) return 0.0f;
  // A very small b can still overflow the quotient, hence the second check.
  const float r = a / b;
  return std::isfinite(r) ? r : 0.0f;
}

// A plain number of the field (percentages).
float ReadNumber(const TDialog& dlg, int id) { return Finite(dlg.ItemNumber(id)); }

}  // namespace

// ---- CInpTpl ----

int32_t& TInpTplValues::RememberedMode() {
  // One value for the whole program, kept between openings of the dialog. OnOK writes it; Cancel
  // leaves it alone.
  static int32_t mode = 0;
  return mode;
}

CInpTpl::CInpTpl() : CInpTpl(TInpTplValues{}) {}
CInpTpl::CInpTpl(const TInpTplValues& values) : TDialog(kInpTplTemplateId), TInpTplValues(values) {}
int RunInpTpl(TInpTplValues& values, TWinHandle owner) { return RunOnValues<CInpTpl>(values, owner); }

// Exactly one of the two fields takes input: the offset in mode 0, the percentage otherwise.
void CInpTpl::EnableMode(int32_t m) {
  EnableItem(kInpTplOffset, m == 0);
  EnableItem(kInpTplPercent, m != 0);
}

int CInpTpl::OnInitDialog() {
  PlaceAtPoint(*this, position);
  // OnLButtonDown tests for 0 and 1 only, so another value would leave no way to switch modes.
  if (inputMode != 1) inputMode = 0;
  // Without the guard, showing the offset could trigger OnChangeOffset and recalculate the
  // percentage during loading.
  updating_ = true;
  ShowLength(*this, kInpTplOffset, offset, 2);
  ShowLength(*this, kInpTplHeight, height, 2);
  SetItemNumber(kInpTplPercent, static_cast<double>(percent), 1);
  updating_ = false;
  EnableMode(inputMode);
  return 1;
}

void CInpTpl::OnDialogClick(TPointI client, int button) {
  if (button == 1) OnLButtonDown(client);
}

// Switches modes by a click on the field that is disabled at the moment. The click comes in client
// coordinates and is moved to screen coordinates to compare it with the field's rectangle. A click
// elsewhere changes nothing.
void CInpTpl::OnLButtonDown(TPointI client) {
  const TPointI screen{PlacedAt().x + client.x, PlacedAt().y + client.y};
  if (inputMode == 1 && ItemScreenRect(kInpTplOffset).Contains(screen)) {
    EnableMode(0);
    SelectAllText(kInpTplOffset);
    inputMode = 0;
  } else if (inputMode == 0 && ItemScreenRect(kInpTplPercent).Contains(screen)) {
    EnableMode(1);
    SelectAllText(kInpTplPercent);
    inputMode = 1;
  }
}

int CInpTpl::OnCommand(int id, int code) {
  if (code != CodeChanged || updating_) return 0;
  if (id == kInpTplOffset) OnChangeOffset();
  else if (id == kInpTplPercent) OnChangePercent();
  else return 0;
  return 1;
}

void CInpTpl::OnChangeOffset() {
  updating_ = true;
  // An offset of 2500 on a line of 10000 shows 25.0; a line length of 0 shows 0.
  SetItemNumber(kInpTplPercent, static_cast<double>(Ratio(ReadLength(*this, kInpTplOffset), lineLength) * 100.0f), 1);
  updating_ = false;
}

void CInpTpl::OnChangePercent() {
  updating_ = true;
  // The reverse of OnChangeOffset: 25 percent of 10000 is 2500 units, shown as 25.0 with a divisor
  // of 100.
  const float at = ReadNumber(*this, kInpTplPercent) * lineLength / 100.0f;
  SetItemNumber(kInpTplOffset, static_cast<double>(Finite(at / DialogDivisor())), 1);
  updating_ = false;
}

// Both fields are read in either mode. Each edit has updated the other field, so they agree up to
// the decimals shown.
void CInpTpl::OnOK() {
  offset = ReadLength(*this, kInpTplOffset);
  height = ReadLength(*this, kInpTplHeight);
  percent = ReadNumber(*this, kInpTplPercent);
  RememberedMode() = inputMode;
  EndDialog(kIdOk);
}

// ---- CPrmScl ----

CPrmScl::CPrmScl() : CPrmScl(TPrmSclValues{}) {}
CPrmScl::CPrmScl(const TPrmSclValues& values) : TDialog(kPrmSclTemplateId), TPrmSclValues(values) {}
int RunPrmScl(TPrmSclValues& values, TWinHandle owner) { return RunOnValues<CPrmScl>(values, owner); }

// Bundles an axis's field ids with its starting size, so one handler serves both axes. The start
// values must stay unchanged until OnOK, because each edit is calculated from them and not from
// the previous edit.
CPrmScl::TAxis CPrmScl::Length() const { return {kPrmSclLength, kPrmSclLengthDelta, kPrmSclLengthPercent, startLength}; }
CPrmScl::TAxis CPrmScl::Width() const { return {kPrmSclWidth, kPrmSclWidthDelta, kPrmSclWidthPercent, startWidth}; }

int CPrmScl::OnInitDialog() {
  updating_ = true;
  ShowLength(*this, kPrmSclLength, startLength, 2);
  ShowLength(*this, kPrmSclWidth, startWidth, 2);
  SetItemText(kPrmSclLengthDelta, "0.00");
  SetItemText(kPrmSclWidthDelta, "0.00");
  SetItemText(kPrmSclLengthPercent, "0.0");
  SetItemText(kPrmSclWidthPercent, "0.0");
  SetCheck(kPrmSclKeepRatio, keepRatio != 0 ? 1 : 0);
  updating_ = false;
  return 1;
}

int CPrmScl::OnCommand(int id, int code) {
  if (updating_) return 0;
  if (id == kPrmSclKeepRatio && code == CodeClicked) {
    // Ticking the box recalculates nothing; the other axis follows from the next edit on.
    keepRatio = Check(kPrmSclKeepRatio) != 0 ? 1 : 0;
    return 1;
  }
  if (code != CodeChanged) return 0;
  keepRatio = Check(kPrmSclKeepRatio) != 0 ? 1 : 0;
  updating_ = true;
  switch (id) {
    case kPrmSclLength: OnChangeLength(); break;
    case kPrmSclWidth: OnChangeWidth(); break;
    case kPrmSclLengthDelta: OnChangeLengthDelta(); break;
    case kPrmSclWidthDelta: OnChangeWidthDelta(); break;
    case kPrmSclLengthPercent: OnChangeLengthPercent(); break;
    case kPrmSclWidthPercent: OnChangeWidthPercent(); break;
    // The guard must be released here too, or the dialog would ignore each later edit.
    default: updating_ = false; return 0;
  }
  updating_ = false;
  return 1;
}

// Length and width share one handler per kind of field, with the roles exchanged.
void CPrmScl::OnChangeLength() { OnChangeSize(Length(), Width()); }
void CPrmScl::OnChangeWidth() { OnChangeSize(Width(), Length()); }
void CPrmScl::OnChangeLengthDelta() { OnChangeDelta(Length(), Width()); }
void CPrmScl::OnChangeWidthDelta() { OnChangeDelta(Width(), Length()); }
void CPrmScl::OnChangeLengthPercent() { OnChangePercent(Length(), Width()); }
void CPrmScl::OnChangeWidthPercent() { OnChangePercent(Width(), Length()); }

// The size typed: its change and percentage follow; with keep-ratio the other axis grows by
// the same fraction.
void CPrmScl::OnChangeSize(const TAxis& axis, const TAxis& other) {
  const float d = ReadLength(*this, axis.size) - axis.start;
  // From 10000 to 11000 the change is 1000 and the ratio 0.1, shown as 10.0. With keep-ratio,
  // another axis of 5000 shows 5500 and a change of 500. A starting size of 0 gives ratio 0.
  const float ratio = Ratio(d, axis.start);
  ShowLength(*this, axis.delta, d, 2);
  SetItemNumber(axis.percent, static_cast<double>(ratio * 100.0f), 1);
  if (keepRatio == 0) return;
  ShowLength(*this, other.size, other.start * (1.0f + ratio), 2);
  ShowLength(*this, other.delta, other.start * ratio, 2);
  // Copies the text itself, so both percentages read the same.
  SetItemText(other.percent, ItemText(axis.percent));
}

// The change typed: the size shows the starting size again; only the ratio follows.
void CPrmScl::OnChangeDelta(const TAxis& axis, const TAxis& other) {
  // A change of 500 on 10000 gives ratio 0.05 and shows 5.0, while the size field stays at 10000.
  const float ratio = Ratio(ReadLength(*this, axis.delta), axis.start);
  ShowLength(*this, axis.size, axis.start, 2);
  SetItemNumber(axis.percent, static_cast<double>(ratio * 100.0f), 1);
  if (keepRatio == 0) return;
  ShowLength(*this, other.size, other.start, 2);
  ShowLength(*this, other.delta, other.start * ratio, 2);
  SetItemText(other.percent, ItemText(axis.percent));
}

// The percentage typed sets the ratio directly, also for a starting size of 0.
void CPrmScl::OnChangePercent(const TAxis& axis, const TAxis& other) {
  // No division by the starting size is needed: 5 percent gives 0.05, and on 10000 a change of
  // 500.
  const float ratio = ReadNumber(*this, axis.percent) / 100.0f;
  ShowLength(*this, axis.size, axis.start, 2);
  ShowLength(*this, axis.delta, ratio * axis.start, 1);
  if (keepRatio == 0) return;
  ShowLength(*this, other.size, other.start, 2);
  ShowLength(*this, other.delta, ratio * other.start, 1);
  SetItemText(other.percent, ItemText(axis.percent));
}

// The size fields replace the starting sizes. Typing a size of 11000 over 10000 returns 11000 with
// ratio 0.1, but typing a change of 500 returns 10000 with ratio 0.05. The ratios come from
// percentages shown with one decimal, so a calculated third returns as 0.333.
void CPrmScl::OnOK() {
  startLength = ReadLength(*this, kPrmSclLength);
  startWidth = ReadLength(*this, kPrmSclWidth);
  lengthRatio = ReadNumber(*this, kPrmSclLengthPercent) / 100.0f;
  widthRatio = ReadNumber(*this, kPrmSclWidthPercent) / 100.0f;
  EndDialog(kIdOk);
}
