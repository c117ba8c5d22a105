/*
 * Runs small prompts that open beside a screen point and edit the values they derive from.
 * OnInitDialog places the dialog and fills its controls, converting lengths and angles to display
 * units; OnOK converts them back and ends the dialog. Where number fields are checked, the check
 * comes before any value is written, so a refused OK leaves the values as they were. Two things
 * outlast a dialog: the mode CCond remembers and the centre-lines bit that CLenWid writes to the
 * settings.
 */
#include "dialogs/valuedlgs.h"

#include "dialogs/runvalues.h"

#include <cmath>
#include <initializer_list>

#include "document/globals.h"
#include "document/tdat.h"
#include "platform/feedback.h"
#include "platform/windows.h"
#include "resources/valuedialogs.h"
#include "document/units.h"

namespace {

// The single-precision half turn the angle conversions use.
constexpr float kHalfTurn = 3.1415927f;
// Option bit of the settings: new rectangles get centre lines.
constexpr uint32_t kOptionCentreLines = 0x100;

// A number that overflows the float becomes 0, as text that is no number does.
float Finite(double v) {
  // The test catches NaN as well as infinity.
  const float f = static_cast<float>(v);
  return std::isfinite(f) ? f : 0.0f;
}

// OK with letters in a number field: the refusal tone, that field focused with its text
// selected, and true, so that the dialog stays open for the user to mend it. An empty field
// reads as 0, and a field the user cannot type into is not looked at.
bool RefuseNonNumbers(TDialog& dlg, std::initializer_list<int> ids) {
  for (int id : ids) {
    // CCond passes all four of its fields; this skip keeps text in the pair that its mode has
    // disabled from blocking OK.
    if (dlg.IsItemEnabled(id) == 0 || dlg.ItemIsNumber(id)) continue;
    BeepHigh();
    dlg.SelectAllText(id);
    return true;
  }
  return false;
}

// Value and range are filled in before the control joins the dialog. The caller passes a member,
// not a local, because OnOK reads the count from the same object later.
void SetUpSpinner(TDialog& dlg, CIntCtrl& spin, int id, int value, int minimum, int maximum) {
  spin.value = value;
  spin.minimum = minimum;
  spin.maximum = maximum;
  spin.step = 1;
  spin.digits = 1;
  spin.AttachToDialog(dlg, id);
}

}  // namespace

float DialogDivisor() { return HasDat() ? Dat().DisplayDivisor() : 100.0f; }

// A length of 1250 shows as 12.50 with divisor 100 and two decimals, or as 1.25 with divisor 1000.
void ShowLength(TDialog& dlg, int id, float length, int decimals) {
  dlg.SetItemNumber(id, static_cast<double>(length / DialogDivisor()), decimals);
}

float ReadLength(const TDialog& dlg, int id) {
  return Finite(dlg.ItemNumber(id) * static_cast<double>(DialogDivisor()));
}

void ShowAngle(TDialog& dlg, int id, float radians, int decimals) {
  dlg.SetItemNumber(id, static_cast<double>(radians * 180.0f / kHalfTurn), decimals);
}

// Narrowing comes first, so the arithmetic is single precision as in ShowAngle: 90 becomes about
// 1.5708. An infinity from the narrowing or the product survives the division, and Finite still
// turns it into 0.
float ReadAngle(const TDialog& dlg, int id) {
  return Finite(static_cast<double>(static_cast<float>(dlg.ItemNumber(id)) * kHalfTurn / 180.0f));
}

void PlaceAtPoint(TDialog& dlg, TPointI screenPoint) {
  const TSizeI size = dlg.Template().size;
  // Starts at the origin with the template's size; PlacePopup then moves it, and only its top left
  // corner is used.
  TRectI rect{0, 0, size.cx, size.cy};
  const TWinHandle owner = dlg.Owner();
  TRectI bounds = owner != 0 && IsWindowAlive(owner) ? WindowScreenRect(owner) : TRectI{};
  // An owner that is missing, gone or without area leaves bounds empty, and the screen holding the
  // point takes over.
  if (bounds.Width() <= 0 || bounds.Height() <= 0) bounds = ScreenRectAt(screenPoint);
  PlacePopup(rect, bounds, screenPoint.x, screenPoint.y);
  dlg.MoveTo(TPointI{rect.left, rect.top});
}

// ---- CCond ----

int32_t& TCondValues::RememberedMode() {
  // Lives for the whole run and starts at 0. CCond::OnOK writes through the returned reference, so
  // a cancelled dialog does not change it.
  static int32_t mode = 0;
  return mode;
}

CCond::CCond() : CCond(TCondValues{}) {}
CCond::CCond(const TCondValues& values) : TDialog(kCondTemplateId), TCondValues(values) {}
int RunCond(TCondValues& values, TWinHandle owner) { return RunOnValues<CCond>(values, owner); }

// Switches the controls only; the caller keeps the mode member in step.
void CCond::EnableMode(int32_t m) {
  EnableItem(kCondDistance, m == 0);
  EnableItem(kCondAngle, m == 0);
  EnableItem(kCondDx, m != 0);
  EnableItem(kCondDy, m != 0);
}

int CCond::OnInitDialog() {
  PlaceAtPoint(*this, position);
  // Folding every other value to 0 leaves two modes, which the click handler and EnableMode rely
  // on.
  if (mode != 1) mode = 0;
  EnableMode(mode);
  ShowLength(*this, kCondDistance, length, 2);
  ShowAngle(*this, kCondAngle, angle, 2);
  ShowLength(*this, kCondDx, dx, 2);
  ShowLength(*this, kCondDy, dy, 2);
  return 1;
}

void CCond::OnDialogClick(TPointI client, int button) {
  if (button != 1) return;
  // Item rectangles are in screen coordinates, so the click is shifted by the dialog's position
  // before the comparison.
  const TPointI screen{PlacedAt().x + client.x, PlacedAt().y + client.y};
  if (ItemScreenRect(kCondPolarGroup).Contains(screen)) {
    // A click in the group already active changes nothing, so the user's selection in its field is
    // left alone.
    if (mode != 1) return;
    // The pair is enabled before its first field is selected, so the user can type there at once.
    EnableMode(0);
    SelectAllText(kCondDistance);
    mode = 0;
  } else if (ItemScreenRect(kCondDeltaGroup).Contains(screen)) {
    if (mode != 0) return;
    EnableMode(1);
    SelectAllText(kCondDx);
    mode = 1;
  }
}

void CCond::OnOK() {
  if (RefuseNonNumbers(*this, {kCondDistance, kCondAngle, kCondDx, kCondDy})) return;
  length = ReadLength(*this, kCondDistance);
  angle = ReadAngle(*this, kCondAngle);
  dx = ReadLength(*this, kCondDx);
  dy = ReadLength(*this, kCondDy);
  // Reached only after the number check has passed, so a refused OK does not alter the remembered
  // mode.
  RememberedMode() = mode;
  EndDialog(kIdOk);
}

// ---- CDist ----

CDist::CDist() : CDist(TDistValues{}) {}
CDist::CDist(const TDistValues& values) : TDialog(kDistTemplateId), TDistValues(values) {}
int RunDist(TDistValues& values, TWinHandle owner) { return RunOnValues<CDist>(values, owner); }

const char* CDist::CaptionOf(int mode) {
  static constexpr const char* kCaptions[] = {"输入百分比", "输入直径", "输入长度", "输入宽度", "端点偏离",
                                              "输入底长",   "输入高度", "输入边距", "输入增量", "输入厚度"};
  // Mode 4 takes entry 3, "输入宽度"; 0, 11 or a negative mode falls through to the general caption.
  if (mode >= 1 && mode <= 10) return kCaptions[mode - 1];
  return "输入距离";
}

int CDist::OnInitDialog() {
  PlaceAtPoint(*this, position);
  SetCaption(CaptionOf(mode));
  // A percentage skips the unit divisor, and OnOK has to make the same distinction: 50 typed in
  // mode 1 stays 50, but as a length with divisor 100 it becomes 5000.
  if (mode == 1) SetItemNumber(kDistValue, static_cast<double>(value), 1);
  else ShowLength(*this, kDistValue, value, 1);
  return 1;
}

void CDist::OnOK() {
  if (RefuseNonNumbers(*this, {kDistValue})) return;
  value = mode == 1 ? Finite(ItemNumber(kDistValue)) : ReadLength(*this, kDistValue);
  EndDialog(kIdOk);
}

// ---- CEliPrm ----

CEliPrm::CEliPrm() : CEliPrm(TEliPrmValues{}) {}
CEliPrm::CEliPrm(const TEliPrmValues& values) : TDialog(kEliPrmTemplateId), TEliPrmValues(values) {}
int RunEliPrm(TEliPrmValues& values, TWinHandle owner) { return RunOnValues<CEliPrm>(values, owner); }

int CEliPrm::OnInitDialog() {
  PlaceAtPoint(*this, position);
  ShowLength(*this, kEliPrmSpacing, spacing, 2);
  SetUpSpinner(*this, repeat_, kEliPrmRepeat, count, 1, 99);
  return 1;
}

void CEliPrm::OnOK() {
  if (RefuseNonNumbers(*this, {kEliPrmSpacing})) return;
  spacing = ReadLength(*this, kEliPrmSpacing);
  // The count comes from the spinner object rather than from field text, which is why the check
  // above names only the spacing.
  count = repeat_.value;
  EndDialog(kIdOk);
}

// ---- CLenWid ----

CLenWid::CLenWid() : CLenWid(TLenWidValues{}) {}
CLenWid::CLenWid(const TLenWidValues& values) : TDialog(kLenWidTemplateId), TLenWidValues(values) {}
int RunLenWid(TLenWidValues& values, TWinHandle owner) { return RunOnValues<CLenWid>(values, owner); }

int CLenWid::OnInitDialog() {
  PlaceAtPoint(*this, position);
  // Mode 0 has no branch and keeps the template's caption and labels.
  if (mode == 1) {
    SetCaption("输入长与高");
    SetItemText(kValueLabel1, "边长");
    SetItemText(kValueLabel2, "高");
  } else if (mode == 2) {
    SetCaption("输入偏离");
    SetItemText(kValueLabel1, "偏离1");
    SetItemText(kValueLabel2, "偏离2");
  }
  ShowLength(*this, kLenWidLength, values[0], 2);
  ShowLength(*this, kLenWidWidth, values[1], 2);
  // The box starts from the settings, not from the centreLines value passed in; with no settings
  // it starts unchecked.
  SetCheck(kLenWidCentreLines, HasDat() && Dat().HasOption(kOptionCentreLines) ? 1 : 0);
  return 1;
}

void CLenWid::OnOK() {
  if (RefuseNonNumbers(*this, {kLenWidLength, kLenWidWidth})) return;
  values = {ReadLength(*this, kLenWidLength), ReadLength(*this, kLenWidWidth)};
  centreLines = Check(kLenWidCentreLines) != 0 ? 1 : 0;
  // Dat() aborts when nothing is installed, hence the guard; centreLines carries the answer either
  // way. Only the one bit changes: flags 0x101 with the box cleared become 0x001.
  if (HasDat()) {
    if (centreLines) Dat().optionFlags |= kOptionCentreLines;
    else Dat().optionFlags &= ~kOptionCentreLines;
  }
  EndDialog(kIdOk);
}

// ---- CNum ----

CNum::CNum() : CNum(TNumValues{}) {}
CNum::CNum(const TNumValues& values) : TDialog(kNumTemplateId), TNumValues(values) {}
int RunNum(TNumValues& values, TWinHandle owner) { return RunOnValues<CNum>(values, owner); }

int CNum::OnInitDialog() {
  PlaceAtPoint(*this, position);
  if (mode == 1) SetCaption("输入切刀数");
  else if (mode == 2) SetCaption("输入线条数");
  // The limits are the opener's, unlike the fixed 1 to 99 in CEliPrm.
  SetUpSpinner(*this, spinner_, kNumCount, value, minimum, maximum);
  return 1;
}

void CNum::OnOK() {
  value = spinner_.value;
  EndDialog(kIdOk);
}
