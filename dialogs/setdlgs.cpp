/*
 * Edits the program settings held in a TDat through three dialogs: CStp for general settings, COpt
 * for line, label and sizing options, CDisplay for colours. Each keeps a reference to the TDat,
 * fills its controls in OnInitDialog and writes them back in OnOK, so the TDat must outlive the
 * dialog. COpt can also store without closing, and some CDisplay buttons change the settings
 * before OK. Several tables pair controls with settings by position alone and must be changed
 * together. CStp also notes what changed, comparing old and new before it overwrites the old
 * value.
 */
#include "dialogs/setdlgs.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "document/profile.h"
#include "document/tdat.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "resources/setdialogs.h"

namespace {

// Entry i is the control for pointer i in Lengths, so a new field goes into both lists at the same
// place.
constexpr int kLengthIds[] = {2000, 2001, 2002, 2003, 2004, kStpNeedle, kStpOffset, kStpGrid,
                              kStpStitchCheck, kStpSlotDepth, kStpChamfer, kStpMarkDepth, kStpSafety};

// The settings the length fields edit, in the order of kLengthIds.
std::array<float*, 13> Lengths(TDat& d) {
  return {&d.seamPresets[0], &d.seamPresets[1], &d.seamPresets[2], &d.seamPresets[3], &d.seamPresets[4],
          &d.needleDiameter, &d.equalDistance, &d.gridPitch, &d.stitchPitchCheck, &d.slotDepth,
          &d.chamferRadius, &d.markDepth, &d.safetyDistance};
}

// A typed number as a whole number within the int range (0 for none).
int32_t ReadWhole(const TDialog& dlg, int id) {
  // The clamp is done in double because casting a number outside the int32_t range is undefined.
  // -3.7 gives -3, and 1e12 gives the largest int32_t.
  const double v = std::trunc(dlg.ItemNumber(id));
  return static_cast<int32_t>(std::clamp(v, static_cast<double>(std::numeric_limits<int32_t>::min()),
                                         static_cast<double>(std::numeric_limits<int32_t>::max())));
}

void SetBit(uint32_t& word, uint32_t bit, bool on) { word = on ? (word | bit) : (word & ~bit); }

void SetUpSpinner(TDialog& dlg, CIntCtrl& spin, int id, int value, int minimum, int maximum, int step = 1) {
  spin.minimum = minimum;
  spin.maximum = maximum;
  spin.step = step;
  // A stored value outside the limits is shown at the nearest one, and OK stores that.
  spin.value = std::clamp(value, minimum, maximum);
  spin.digits = 1;
  spin.AttachToDialog(dlg, id);
}

void FillCombo(TDialog& dlg, int id, std::initializer_list<const char*> items, int selected) {
  for (const char* item : items) dlg.AddItem(id, item);
  // A setting outside the list leaves the combo without a selection, and ReadCombo then keeps the
  // setting as it was.
  if (selected >= 0 && selected < static_cast<int>(items.size())) dlg.SetSelection(id, selected);
}

// A combo's choice into the setting; no choice keeps it.
void ReadCombo(const TDialog& dlg, int id, int32_t& setting) {
  const int sel = dlg.Selection(id);
  if (sel >= 0) setting = sel;
}

}  // namespace

// ---- CStp ----

CStp::CStp(TDat& dat) : TDialog(kStpTemplateId), dat_(dat) {}

int CStp::OnInitDialog() {
  const std::array<float*, 13> lengths = Lengths(dat_);
  for (std::size_t i = 0; i < lengths.size(); ++i)
    SetItemNumber(kLengthIds[i], static_cast<double>(*lengths[i]) / 100.0, 1);
  // The interval is held in milliseconds and typed in seconds. The stored 0, which means the
  // timer's default, shows as 0.
  SetItemInt(kStpInterval, dat_.backupInterval / 1000);
  SetItemInt(kStpCounter, dat_.backupCounter);
  SetCheck(kStpAutoSave, dat_.HasOption(kOptAutoSave));
  SetCheck(kStpAutoFit, dat_.Shows(kShowFitAfterOpen));
  SetCheck(kStpShowGrid, dat_.Shows(kShowGrid));
  SetCheck(kStpDefaultFolders, dat_.HasOption(kOptDefaultFolders));
  SetCheck(kStpMultiPick, dat_.HasOption(kOptMultiPick));
  SetCheck(kStpEndMarks, dat_.Shows(kShowEndMarkers));
  SetCheck(kStpMoveCoincident, dat_.HasOption(kOptMoveCoincident));
  SetUpSpinner(*this, snap_, kStpSnapRange, dat_.snapAperture, 1, 16);
  SetUpSpinner(*this, pick_, kStpPickRange, dat_.pickAperture, 1, 8);
  // The length of the recent-files list is kept in the profile and not in the TDat.
  SetUpSpinner(*this, recent_, kStpRecentFiles, ProfileInt(kProfileSection, kRecentCountKey, kRecentCountDefault), 1, 16);
  FillCombo(*this, kStpExtractMode, {"存入分片区", "剪齐后生成部位", "剪齐拷贝", "取线拷贝"}, dat_.extractionMode);
  FillCombo(*this, kStpExtractLines, {"仅取外线", "拷贝内线"}, dat_.extractionInner);
  FillCombo(*this, kStpLengthUnit, {"英寸", "英尺", "毫米", "厘米", "米"}, dat_.lengthUnit);
  FillCombo(*this, kStpAreaUnit, {"平方英寸", "平方英尺", "平方毫米", "平方厘米", "平方米"}, dat_.areaUnit);
  // One flag drives both radios, so OnOK needs to read only the panning one.
  const bool pans = dat_.HasOption(kOptButtonsPan);
  SetCheck(kStpMiddlePans, pans ? 1 : 0);
  SetCheck(kStpMiddleZooms, pans ? 0 : 1);
  return 1;
}

void CStp::OnOK() {
  uint32_t& options = dat_.optionFlags;
  uint32_t& display = dat_.displayFlags;
  SetBit(options, kOptButtonsPan, Check(kStpMiddlePans) != 0);
  SetBit(display, kShowFitAfterOpen, Check(kStpAutoFit) != 0);
  const bool folders = Check(kStpDefaultFolders) != 0;
  // Must come before the flag is stored below; afterwards the old state would be gone and the
  // switch-on could not be seen.
  fixedFolderSwitchedOn = folders && !dat_.HasOption(kOptDefaultFolders) ? 1 : 0;
  SetBit(options, kOptDefaultFolders, folders);
  SetBit(options, kOptMultiPick, Check(kStpMultiPick) != 0);
  SetBit(options, kOptMoveCoincident, Check(kStpMoveCoincident) != 0);

  // Lengths: a negative one, or a grid pitch below 0.01 mm, keeps the setting.
  const float oldPitch = dat_.gridPitch;
  const std::array<float*, 13> lengths = Lengths(dat_);
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    const double v = ItemNumber(kLengthIds[i]) * 100.0;
    // The negated comparison also catches NaN. A skipped entry leaves that one setting alone and
    // the loop goes on with the next.
    if (!(v >= 0.0) || v > std::numeric_limits<float>::max()) continue;
    if (lengths[i] == &dat_.gridPitch && v < 1.0) continue;
    *lengths[i] = static_cast<float>(v);
  }
  const int32_t counter = ReadWhole(*this, kStpCounter);
  // Text that is no number reads as 0 and is stored; only a negative counter keeps the setting.
  if (counter >= 0) dat_.backupCounter = counter;

  // Ten seconds or less is the timer's default of 10 s, stored as 0.
  const int32_t seconds = std::min(ReadWhole(*this, kStpInterval), std::numeric_limits<int32_t>::max() / 1000);
  // 10 gives 0 and 11 gives 11000. The cap above, 2147483 seconds, keeps the product inside the
  // int32_t range.
  const int32_t interval = seconds <= 10 ? 0 : seconds * 1000;
  // Compared with the old interval before it is overwritten, so that OK without a change does not
  // report one.
  if (interval != dat_.backupInterval) backupChanged = 1;
  dat_.backupInterval = interval;
  const bool autoSave = Check(kStpAutoSave) != 0;
  if (autoSave != dat_.HasOption(kOptAutoSave)) backupChanged = 1;
  SetBit(options, kOptAutoSave, autoSave);

  const bool grid = Check(kStpShowGrid) != 0;
  const bool ends = Check(kStpEndMarks) != 0;
  // Both flags are compared before either is stored.
  if (grid != dat_.Shows(kShowGrid) || ends != dat_.Shows(kShowEndMarkers)) displayChanged = 1;
  SetBit(display, kShowGrid, grid);
  SetBit(display, kShowEndMarkers, ends);
  // A new pitch matters to the display only while the grid is shown. oldPitch was taken before the
  // loop over the lengths, which may have changed it.
  if (grid && dat_.gridPitch != oldPitch) displayChanged = 1;

  dat_.snapAperture = snap_.value;
  dat_.pickAperture = pick_.value;
  WriteProfileInt(kProfileSection, kRecentCountKey, recent_.value);
  ReadCombo(*this, kStpExtractMode, dat_.extractionMode);
  ReadCombo(*this, kStpExtractLines, dat_.extractionInner);
  ReadCombo(*this, kStpLengthUnit, dat_.lengthUnit);
  ReadCombo(*this, kStpAreaUnit, dat_.areaUnit);
  EndDialog(kIdOk);
}

// ---- COpt ----

namespace {
// The low seven bits hold the label style and the eighth the hash mark: 0x82 is style 2, the entry
// "3", with the mark set.
constexpr uint32_t kLabelStyleMask = 0x7F;
constexpr uint32_t kLabelHash = 0x80;
constexpr int kInsertStepGrid = 5;

// Template 136 with, when Shift is held, the insert-point step.
TBuiltTemplate& OptLayout(TBuiltTemplate& layout, int shiftHeld) {
  // Without the base template the layout comes back as it was passed in.
  const TDialogTemplate* base = FindDialogTemplate(kOptTemplateId);
  if (base == nullptr) return layout;
  layout.controls.assign(base->controls.begin(), base->controls.end());
  if (shiftHeld != 0)
    for (const TControlTemplate& c : OptInsertStepControls()) layout.controls.push_back(c);
  layout.tpl = *base;
  // The copied template still carries the base's control list, so it is replaced by the extended
  // one.
  layout.tpl.controls = layout.controls;
  return layout;
}

}  // namespace

// TDialog's argument is built inside the TBuiltTemplate base, so that base must be constructed
// first. The parameter shift is passed because the member shiftHeld is not yet initialised at that
// point.
COpt::COpt(TDat& dat, int shift) : TBuiltTemplate(), TDialog(OptLayout(*this, shift).tpl), shiftHeld(shift), dat_(dat) {}

int COpt::OnInitDialog() {
  FillCombo(*this, kOptLabelStyle, {"1", "2", "3"}, static_cast<int>(labelFlags & kLabelStyleMask));
  SetCheck(kOptLabelHash, (labelFlags & kLabelHash) != 0 ? 1 : 0);
  // The list runs from style 2 down to 0, so the entry is 2 - style, and Store turns it back the
  // same way.
  FillCombo(*this, kOptLineStyle, {"实线", "虚线", "不画"}, 2 - dat_.defaultLineStyle);
  FillCombo(*this, kOptCurveType, {"0", "1", "2"}, dat_.traceCurveType);
  SetCheck(kOptSharpSlotsBox, dat_.HasOption(kOptSharpSlots));
  SetCheck(kOptLengthByLastBox, dat_.HasOption(kOptLengthByLast));
  SetCheck(kOptWidthByGirthBox, dat_.HasOption(kOptWidthByGirth));
  SetUpSpinner(*this, width_, kOptLineWidth, dat_.defaultLineWidth, 1, 15);
  SetUpSpinner(*this, dashLong_, kOptDashLong, dat_.dashLong, 1, 99);
  SetUpSpinner(*this, dashShort_, kOptDashShort, dat_.dashShort, 1, 99);
  if (shiftHeld != 0) {
    const int step = std::clamp(dat_.traceSamples, 0, 995);
    // Rounded down to a multiple of 5 so that the spinner's steps stay on the grid: 43 opens as
    // 40, and 998 is first clamped to 995.
    SetUpSpinner(*this, insertStep_, kOptInsertStep, step - step % kInsertStepGrid, 0, 995, kInsertStepGrid);
  }
  return 1;
}

// Shared by OK and the apply button. Apply passes false, which leaves the two sizing options,
// length by last and width by girth, as they are stored.
void COpt::Store(bool withSizingOptions) {
  // Without Shift the step's spinner was never set up, so its value must not reach the settings.
  if (shiftHeld != 0) dat_.traceSamples = insertStep_.value;
  dat_.defaultLineWidth = width_.value;
  dat_.dashLong = dashLong_.value;
  dat_.dashShort = dashShort_.value;
  const int style = Selection(kOptLineStyle);
  if (style >= 0) dat_.defaultLineStyle = 2 - style;
  ReadCombo(*this, kOptCurveType, dat_.traceCurveType);
  const int labelStyle = Selection(kOptLabelStyle);
  // With no selection the old style bits are carried over, even when they match no entry.
  const uint32_t styleBits = labelStyle >= 0 ? static_cast<uint32_t>(labelStyle) : (labelFlags & kLabelStyleMask);
  // The style and hash bits are rebuilt and the higher bits kept: 0x182 with the first style and
  // no mark becomes 0x100.
  labelFlags = (labelFlags & ~(kLabelStyleMask | kLabelHash)) | styleBits | (Check(kOptLabelHash) != 0 ? kLabelHash : 0u);
  if (withSizingOptions) {
    SetBit(dat_.optionFlags, kOptLengthByLast, Check(kOptLengthByLastBox) != 0);
    SetBit(dat_.optionFlags, kOptWidthByGirth, Check(kOptWidthByGirthBox) != 0);
  }
  SetBit(dat_.optionFlags, kOptSharpSlots, Check(kOptSharpSlotsBox) != 0);
}

void COpt::OnOK() {
  Store(true);
  EndDialog(kIdOk);
}

int COpt::OnCommand(int id, int code) {
  if (id != kOptApply || code != CodeClicked) return 0;
  Store(false);
  // The callback may be empty. It runs after Store, so it gets the new label flags and finds the
  // settings already updated, while the dialog stays open.
  if (apply) apply(labelFlags);
  return 1;
}

// ---- CDisplay ----

CDisplay::CDisplay(TDat& dat) : TDialog(kDisplayTemplateId), dat_(dat) {}

// This order is shared with kDisplaySwatchIds and DefaultColours; moving one entry alone would tie
// a swatch to the wrong colour.
std::array<TColour*, 14> CDisplay::Colours(TDat& d) {
  return {&d.backgroundColour, &d.motifBackground, &d.motifGrid, &d.seamColour, &d.fixedColour,
          &d.fixedDistanceColour, &d.symmetryColour, &d.sharedAreaColour, &d.joinAreaColour,
          &d.frontSymmetryColour, &d.lengthLineColour, &d.widthLineColour, &d.auxiliaryColour,
          &d.highlightColour};
}

// Built on the first call and shared afterwards. Position i is the default for pointer i in
// Colours: the third, (180, 180, 0), belongs to motifGrid.
const std::array<TColour, 14>& CDisplay::DefaultColours() {
  static const std::array<TColour, 14> defaults{
      MakeColour(0, 0, 0),       MakeColour(150, 100, 100), MakeColour(180, 180, 0),
      MakeColour(104, 80, 80),   MakeColour(255, 255, 255), MakeColour(0, 80, 128),
      MakeColour(104, 80, 80),   MakeColour(255, 0, 0),     MakeColour(128, 255, 255),
      MakeColour(100, 100, 150), MakeColour(122, 40, 40),   MakeColour(122, 40, 40),
      MakeColour(64, 64, 64),    MakeColour(160, 0, 160)};
  return defaults;
}

int CDisplay::OnInitDialog() {
  const std::array<TColour*, 14> colours = Colours(dat_);
  for (std::size_t i = 0; i < swatches_.size(); ++i) {
    CClrCtrl& swatch = swatches_[i];
    swatch.mode = 0;
    // The swatch gets its own copy of the colour, so edits stay in the swatches until OnOK copies
    // them back.
    swatch.colour = *colours[i];
    swatch.SetPalette(dat_.lineColours.data());
    const TRectI r = ItemScreenRect(kDisplaySwatchIds[i]);
    // The position is in screen coordinates, one past the right edge of the control and level with
    // its top.
    swatch.x = r.right + 1;
    swatch.y = r.top;
    swatch.AttachToDialog(*this, kDisplaySwatchIds[i]);
  }
  return 1;
}

void CDisplay::OnOK() {
  const std::array<TColour*, 14> colours = Colours(dat_);
  for (std::size_t i = 0; i < swatches_.size(); ++i) *colours[i] = swatches_[i].colour;
  EndDialog(kIdOk);
}

int CDisplay::OnCommand(int id, int code) {
  if (code != CodeClicked) return 0;
  if (id == kDisplayRestore) {
    dat_.SetDefaultColours();
    // The swatches hold their own colours and must be set as well; otherwise OnOK would write the
    // old ones over the restored settings.
    for (std::size_t i = 0; i < swatches_.size(); ++i) swatches_[i].SetColour(DefaultColours()[i]);
    return 1;
  }
  if (id == kDisplayCommonColours) {
    CClrPick pick(dat_.currentColour);
    // The palette is copied into the picker here and copied back below, so custom and lineColours
    // must have the same length.
    std::copy(dat_.lineColours.begin(), dat_.lineColours.end(), pick.custom.begin());
    const TRectI r = ItemScreenRect(kDisplayCommonColours);
    pick.x = r.right + 1;
    pick.y = r.top;
    // An accepted palette goes into the settings at once, without waiting for this dialog's OK; a
    // cancelled picker changes nothing.
    if (pick.DoModal() == kIdOk) std::copy(pick.custom.begin(), pick.custom.end(), dat_.lineColours.begin());
    return 1;
  }
  return 0;
}
