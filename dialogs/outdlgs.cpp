/*
 * Moves output settings between their stored form and dialog controls. Each dialog works on its
 * own copy: OnInitDialog loads the controls from it, limiting numbers to the control's range, and
 * OnOK reads the controls back before EndDialog. CCutSetup and CMachine also change their copy
 * while the user works, so their displays follow a new material, device or printer at once.
 * CMachine can run a test page on a worker thread. The worker's end comes back as a posted message
 * to a hidden control, and until it has been handled OK and Cancel do not close the dialog.
 */
#include "dialogs/outdlgs.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "dialogs/valuedlgs.h"
#include "document/tdat.h"
#include "document/tdoc.h"
#include "output/outputworker.h"
#include "output/tdocplot.h"
#include "platform/feedback.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/parport.h"
#include "platform/printers.h"
#include "platform/system.h"
#include "resources/outdialogs.h"

namespace {

void SetBit(uint32_t& word, uint32_t bit, bool on) { word = on ? (word | bit) : (word & ~bit); }

// The value within the range, snapped down to the step grid from the minimum.
int Snap(int value, int minimum, int maximum, int step) {
  // Clamping comes first so that value - minimum is never negative and the remainder only pulls
  // the value down. With range 0 to 20 and step 5, 17 loses 17 % 5 = 2 and becomes 15.
  value = std::clamp(value, minimum, maximum);
  if (step > 1) value -= (value - minimum) % step;
  return value;
}

// A stored value outside the range is shown as the nearest limit, and OK then stores that limit:
// 12 on a counter from 0 to 9 becomes 9.
void SetUpCounter(TDialog& dlg, CInteger& c, int id, int value, int minimum, int maximum) {
  c.minimum = minimum;
  c.maximum = maximum;
  c.step = 1;
  c.value = Snap(value, minimum, maximum, 1);
  c.AttachToDialog(dlg, id);
}

// The index of the entry whose value is v; 0 when none is.
int IndexOf(std::span<const TItemEntry> items, int32_t v) {
  // The first match wins. A stored value that is not in the table cannot be told from the first
  // entry, so it is shown as that entry.
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].value == v) return static_cast<int>(i);
  return 0;
}

// The way back from IndexOf: list position to stored value. An index outside the table gives 0,
// which is the first material but no entry of kMethods.
int32_t ValueAt(std::span<const TItemEntry> items, int index) {
  return index >= 0 && index < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(index)].value : 0;
}

// The values run from 0 without gaps because materialIndex also selects the tool set in
// cut.materials.
constexpr TItemEntry kMaterials[] = {{"普通纸", 0}, {"白纸板", 1}, {"黄纸板", 2}, {"塑料板", 3},
                                     {"铁皮板", 4}, {"纤维板", 5}, {"中底板", 6}, {"其他板", 7}};
constexpr TItemEntry kMethods[] = {{"双头", 1}, {"单头", 2}};
constexpr int kSheetMaterial = 4;   // 铁皮板: the only material with a knife spacing

// Bit i belongs to box kCutKindBoxes[i]; OnInitDialog and Store both rely on this order.
constexpr uint32_t kKindBits[6] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x20};

// Material set words of the counters: full cut, corner lift, half cut, pen (tool indices).
constexpr int kFullTool = 2, kCornerTool = 3, kHalfTool = 1, kPenTool = 0;

}  // namespace

// ---------------------------------------------------------------------------------------
// CCutSetup

CCutSetup::CCutSetup(const TFrontSetup* s, const TCutSettings* c, int back)
    : TDialog(back != 0 ? kCutSetupBackTemplateId : kCutSetupFrontTemplateId),
      setup(s != nullptr ? *s : TFrontSetup{}),
      cut(c != nullptr ? *c : TCutSettings{}),
      backScreen(back) {}

CCutSetup::~CCutSetup() = default;

// Runs after the counters are attached, since it writes their values directly and then repaints
// them. The index is clamped for the array access only; materialIndex itself stays as it was. The
// tool numbers and the repeat count belong to the material, while the knife spacing is one value
// for the whole page and is merely hidden for the other materials.
void CCutSetup::LoadMaterial() {
  const int m = std::clamp(cut.materialIndex, 0, kMaterialCount - 1);
  const TMaterialSet& set = cut.materials[static_cast<std::size_t>(m)];
  repeat_.value = Snap(set.repeat, 0, 9, 1);
  full_.value = Snap(set.tools[kFullTool], 0, 8, 1);
  corner_.value = Snap(set.tools[kCornerTool], 0, 8, 1);
  half_.value = Snap(set.tools[kHalfTool], 0, 8, 1);
  pen_.value = Snap(set.tools[kPenTool], 0, 8, 1);
  spacing_.value = Snap(cut.knifeSpacing, 0, 999, 1);
  const bool sheet = cut.materialIndex == kSheetMaterial;
  ShowItem(kCutSpacing, sheet);
  ShowItem(kCutSpacingLabel, sheet);
  for (CInteger* c : {&repeat_, &full_, &corner_, &half_, &pen_, &spacing_}) c->Repaint();
}

int CCutSetup::OnInitDialog() {
  // The material, method and counter controls are set up only for the back screen; the front
  // screen has just the six boxes.
  if (backScreen != 0) {
    material_.SetItems(kMaterials);
    material_.index = IndexOf(kMaterials, cut.materialIndex);
    material_.AttachToDialog(*this, kCutMaterial);
    method_.SetItems(kMethods);
    method_.index = IndexOf(kMethods, cut.cuttingMethod);
    method_.AttachToDialog(*this, kCutMethod);
    // The zeros only set up the ranges; LoadMaterial below puts in the real values.
    SetUpCounter(*this, repeat_, kCutRepeat, 0, 0, 9);
    SetUpCounter(*this, spacing_, kCutSpacing, 0, 0, 999);
    SetUpCounter(*this, full_, kCutFull, 0, 0, 8);
    SetUpCounter(*this, corner_, kCutCorner, 0, 0, 8);
    SetUpCounter(*this, half_, kCutHalf, 0, 0, 8);
    SetUpCounter(*this, pen_, kCutPen, 0, 0, 8);
    LoadMaterial();
  }
  // Flags() picks the word to show: cut.flags on the back screen, setup.cutFlags on the front one.
  for (int i = 0; i < 6; ++i) SetCheck(kCutKindBoxes[i], (Flags() & kKindBits[i]) != 0 ? 1 : 0);
  return 1;
}

// Each counter change goes straight into the set of the current material, so switching materials
// loses nothing. Set the full-cut tool to 3 on material 0, choose material 2 and return to 0:
// LoadMaterial shows 3 again.
void CCutSetup::OnControlMessage(int id, std::uint32_t, std::int64_t) {
  if (backScreen == 0) return;
  if (id == kCutMaterial) {
    // materialIndex must change before LoadMaterial, which reads the set to show from it.
    cut.materialIndex = ValueAt(kMaterials, material_.index);
    LoadMaterial();
    return;
  }
  const int m = std::clamp(cut.materialIndex, 0, kMaterialCount - 1);
  TMaterialSet& set = cut.materials[static_cast<std::size_t>(m)];
  switch (id) {
    case kCutRepeat: set.repeat = repeat_.value; break;
    case kCutFull: set.tools[kFullTool] = full_.value; break;
    case kCutCorner: set.tools[kCornerTool] = corner_.value; break;
    case kCutHalf: set.tools[kHalfTool] = half_.value; break;
    case kCutPen: set.tools[kPenTool] = pen_.value; break;
    case kCutSpacing: cut.knifeSpacing = spacing_.value; break;
    default: break;
  }
}

// Shared by OK and the apply button. The knife spacing is not read here; it reaches cut through
// OnControlMessage.
void CCutSetup::Store() {
  if (backScreen != 0) {
    cut.materialIndex = ValueAt(kMaterials, material_.index);
    cut.cuttingMethod = ValueAt(kMethods, method_.index);
    TMaterialSet& set = cut.materials[static_cast<std::size_t>(std::clamp(cut.materialIndex, 0, kMaterialCount - 1))];
    set.repeat = repeat_.value;
    set.tools[kFullTool] = full_.value;
    set.tools[kCornerTool] = corner_.value;
    set.tools[kHalfTool] = half_.value;
    set.tools[kPenTool] = pen_.value;
  }
  // SetBit touches one bit at a time, so the flags that have no box here keep their state.
  for (int i = 0; i < 6; ++i) SetBit(Flags(), kKindBits[i], Check(kCutKindBoxes[i]) != 0);
}

void CCutSetup::OnOK() {
  Store();
  EndDialog(kIdOk);
}

int CCutSetup::OnCommand(int id, int code) {
  if (id != kCutApply || code != CodeClicked) return 0;
  // What the dialog shows is what is applied; the stored settings change only on OK.
  Store();
  // The callback is optional; calling an empty std::function would throw.
  if (apply) apply(setup, cut);
  return 1;
}

// ---------------------------------------------------------------------------------------
// CMachine

namespace {

constexpr int kMachineWatch = 2340;
// The last row of the sheet table. ApplyDirectOutput selects it whenever output goes to a printer,
// whose paper then supplies the size.
constexpr int kCustomDevice = kSheetRows - 1;

// A hidden control that takes the test worker's end message for the dialog.
class CTestPageWatch : public TCustomControl {
 public:
  explicit CTestPageWatch(CMachine& owner) : owner_(owner) {}
  void Paint(TDC&) override {}

 protected:
  // The worker's callback only posts a message to this control's window. Joining the worker and
  // updating the controls therefore happen while the dialog handles its messages, not inside the
  // callback.
  std::int64_t OnMessage(const TMsg& msg) override {
    if (msg.id == MsgOutputEnded) {
      owner_.OnTestPageEnded(static_cast<int>(msg.lparam));
      return 0;
    }
    return TCustomControl::OnMessage(msg);
  }

 private:
  CMachine& owner_;
};

// std::to_chars ignores the locale, so the decimal separator is a point, as ReadNumber and the
// HP-GL text need. Even the largest float has 39 digits before the point, which with five decimals
// fits the buffer.
std::string Fixed(double v, int decimals) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  return std::string(buf, r.ptr);
}

// Lengths are held in hundredths of a millimetre, so a centimetre is 1000 units and a millimetre
// 100. A dialog divisor above 100 means centimetres are shown.
bool Centimetres() { return DialogDivisor() > 100.0f; }

// 21000 units give "210.0毫米", or "21.0厘米" when centimetres are shown.
std::string LengthText(float length) {
  const double v = static_cast<double>(length) / (Centimetres() ? 1000.0 : 100.0);
  return Fixed(std::isfinite(v) ? v : 0.0, 1) + (Centimetres() ? "厘米" : "毫米");
}

// The leading number of a text in the C locale; nothing when it has none.
bool ReadNumber(const std::string& text, double& out) {
  const char* b = text.data();
  const char* e = b + text.size();
  while (b < e && *b == ' ') ++b;
  // Parsing stops at the first character that is not part of the number, so "210.0毫米" reads as 210
  // without removing the unit. from_chars also accepts "inf" and "nan", which the finite check
  // rejects; out may then have been overwritten, so callers must not use it after a false result.
  const auto r = std::from_chars(b, e, out);
  return r.ec == std::errc() && std::isfinite(out);
}

}  // namespace

std::string PrinterLabel(const CPrinterList& p) {
  std::string label = p.description.empty() ? p.name : p.description;
  if (!p.port.empty()) label += "（" + p.port + "）";
  return label;
}

// The printer list is kept as a pointer and must outlive the dialog. A null pointer counts as an
// empty list through PrinterCount.
CMachine::CMachine(const TFrontSetup* s, const TCutSettings* c, const std::vector<CPrinterList>* p)
    : TDialog(kMachineTemplateId), setup(s != nullptr ? *s : TFrontSetup{}), cut(c != nullptr ? *c : TCutSettings{}), printers(p) {}

// Defined here because the header only declares TOutputWorker, and unique_ptr needs the complete
// type to delete it.
CMachine::~CMachine() {
  // A test page still on its way is stopped with the dialog.
  if (test_) test_->Stop();
  test_.reset();
}

int CMachine::PrinterCount() const { return printers != nullptr ? static_cast<int>(printers->size()) : 0; }

// "2:1" gives 1 / 2 = 0.5, "1:5" gives 5 and "3" gives 3. A failed read resets its side to 1, as
// ReadNumber may have changed the variable. The final check also turns zero, negative and
// overflowing results into 1, so the caller gets a positive finite scale.
float CMachine::ParseScale(const std::string& text) {
  double a = 1, b = 1;
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) {
    if (!ReadNumber(text, b)) b = 1;
  } else {
    if (!ReadNumber(text.substr(0, colon), a) || a == 0) a = 1;
    if (!ReadNumber(text.substr(colon + 1), b) || b == 0) b = 1;
  }
  const double s = b / a;
  return std::isfinite(s) && s > 0 && s < std::numeric_limits<float>::max() ? static_cast<float>(s) : 1.0f;
}

// 0.5 shows as "2.0:1" and 5 as "1:5.0". One decimal is kept, so reading the text back can change
// the scale: 0.3 shows as "3.3:1", which parses to about 0.303. OnKillfocusScale and OnOK
// therefore parse it only while scaleEdited_ is set.
std::string CMachine::ScaleText(float scale) {
  if (scale < 1) return Fixed(1.0 / scale, 1) + ":1";
  if (scale > 1) return "1:" + Fixed(scale, 1);
  return "1:1";
}

// The device row alone is not enough: with direct output off the custom row is selected too, but
// the printer's paper decides the size.
bool CMachine::SizeEditable() const { return (cut.flags & kCutDirect) != 0 && cut.deviceIndex > kLastSheetRow; }

void CMachine::ShowSheetSize() {
  const TPointF size = cut.SheetSize();
  SetItemText(kMachineWidth, LengthText(size.x));
  SetItemText(kMachineHeight, LengthText(size.y));
  EnableItem(kMachineWidth, SizeEditable());
  EnableItem(kMachineHeight, SizeEditable());
}

void CMachine::OnSelchangePrinter() {
  const int sel = Selection(kMachinePrinter);
  // Without a printer there is no paper to take the size from.
  if (sel < 0 || sel >= PrinterCount()) return;
  const CPrinterList& p = (*printers)[static_cast<std::size_t>(sel)];
  // Paper sizes come in millimetres: 210 mm becomes 21000 units.
  cut.customWidth = static_cast<float>(p.paperWidthMm) * 100.0f;
  cut.customHeight = static_cast<float>(p.paperHeightMm) * 100.0f;
  ShowSheetSize();
}

// Brings the controls in line with the direct-output flag, so it must run after each change of
// that flag. Direct output uses the device list; otherwise the printer list and the mirror boxes
// are open and the device is fixed to the custom row.
void CMachine::ApplyDirectOutput() {
  const bool direct = (cut.flags & kCutDirect) != 0;
  if (direct) {
    EnableItem(kMachineModel, true);
  } else {
    cut.deviceIndex = kCustomDevice;
    SetSelection(kMachineModel, kCustomDevice);
    EnableItem(kMachineModel, false);
    OnSelchangePrinter();
  }
  // Needed after both branches, since OnSelchangePrinter returns before showing a size when no
  // printer is selected.
  ShowSheetSize();
  EnableItem(kMachinePrinter, !direct);
  EnableItem(kMachineMirrorX, !direct);
  EnableItem(kMachineMirrorY, !direct);
}

int CMachine::OnInitDialog() {
  // Rows are added in table order because the selected position is read back as deviceIndex. The
  // printer list below depends on its order in the same way.
  for (const TSheetRow& row : kSheetTable) AddItem(kMachineModel, row.name);
  SetSelection(kMachineModel, std::clamp(cut.deviceIndex, 0, kCustomDevice));
  ShowSheetSize();
  for (int i = 0; i < PrinterCount(); ++i) {
    const CPrinterList& p = (*printers)[static_cast<std::size_t>(i)];
    AddItem(kMachinePrinter, PrinterLabel(p));
  }
  if (cut.printerIndex >= 0 && cut.printerIndex < PrinterCount()) SetSelection(kMachinePrinter, cut.printerIndex);
  else if (PrinterCount() > 0) SetSelection(kMachinePrinter, 0);
  SetCheck(kMachineDirect, (cut.flags & kCutDirect) != 0);
  SetCheck(kMachineMirrorX, (cut.flags & kCutMirrorX) != 0);
  SetCheck(kMachineMirrorY, (cut.flags & kCutMirrorY) != 0);
  SetItemText(kMachineScale, ScaleText(cut.drawingScale > 0 ? cut.drawingScale : 1.0f));
  // Must follow the choice of printer above: with direct output off it takes the paper size from
  // the printer selected in the list.
  ApplyDirectOutput();
  for (int i = 0; i < 5; ++i)
    SetUpCounter(*this, buttons_[static_cast<std::size_t>(i)], kMachineButtons[i], setup.buttons[static_cast<std::size_t>(i)], 0, 4);
  // OnTestPage passes this control's window to the worker, so it has to be attached before a test
  // page can start.
  watch_ = std::make_unique<CTestPageWatch>(*this);
  watch_->AttachToDialog(*this, kMachineWatch);
  return 1;
}

// Runs on each change of the text and again when the edit is left. Unreadable or negative input
// leaves the last accepted size in place. In centimetres, "21.5" stores 21500.
void CMachine::ReadSize(int id) {
  if (!SizeEditable()) return;
  double v = 0;
  if (!ReadNumber(ItemText(id), v) || v < 0) return;
  const double units = v * (Centimetres() ? 1000.0 : 100.0);
  // Checked before the cast, because converting a double beyond the float range is undefined.
  if (units > std::numeric_limits<float>::max()) return;
  (id == kMachineWidth ? cut.customWidth : cut.customHeight) = static_cast<float>(units);
}

void CMachine::OnSelchangeModel() {
  // No selection, a negative index, is taken as the first row.
  cut.deviceIndex = std::clamp(Selection(kMachineModel), 0, kCustomDevice);
  ShowSheetSize();
}

void CMachine::OnDirectOutput() {
  if (Check(kMachineDirect) != 0) cut.flags |= kCutDirect;
  else if (PrinterCount() > 0) cut.flags &= ~kCutDirect;
  else SetCheck(kMachineDirect, 1);   // without printers direct output stays on
  ApplyDirectOutput();
}

// Entering a size edit replaces "210.0毫米" with the bare "210.0" for typing; leaving it stores the
// number and puts the unit back.
void CMachine::OnSetfocusWidth() { ShowPlainSize(kMachineWidth); }
void CMachine::OnSetfocusHeight() { ShowPlainSize(kMachineHeight); }
void CMachine::OnKillfocusWidth() { LeaveSize(kMachineWidth); }
void CMachine::OnKillfocusHeight() { LeaveSize(kMachineHeight); }

void CMachine::LeaveSize(int id) {
  if (!SizeEditable()) return;
  ReadSize(id);
  const TPointF size = cut.SheetSize();
  // Shown from the settings, not from the typed text, so a rejected entry disappears.
  SetItemText(id, LengthText(id == kMachineWidth ? size.x : size.y));
}

void CMachine::OnKillfocusScale() {
  if (!scaleEdited_) return;
  cut.drawingScale = ParseScale(ItemText(kMachineScale));
  SetItemText(kMachineScale, ScaleText(cut.drawingScale));
  // Cleared last: a change notice caused by SetItemText would otherwise mark the scale as edited
  // again.
  scaleEdited_ = false;
}

void CMachine::ShowPlainSize(int id) {
  if (!SizeEditable()) return;
  const TPointF size = cut.SheetSize();
  const float v = id == kMachineWidth ? size.x : size.y;
  SetItemText(id, Fixed(static_cast<double>(v) / (Centimetres() ? 1000.0 : 100.0), 1));
  SelectAllText(id);
}

// Returns 1 for a handled event and 0 for one left alone.
int CMachine::OnCommand(int id, int code) {
  switch (id) {
    case kMachineModel:
      if (code != CodeChanged) return 0;
      OnSelchangeModel();
      return 1;
    case kMachinePrinter:
      if (code != CodeChanged) return 0;
      OnSelchangePrinter();
      return 1;
    case kMachineDirect:
      if (code != CodeClicked) return 0;
      OnDirectOutput();
      return 1;
    case kMachineWidth:
    case kMachineHeight:
      if (code == CodeFocus) {
        if (id == kMachineWidth) OnSetfocusWidth();
        else OnSetfocusHeight();
      } else if (code == CodeKillFocus) {
        if (id == kMachineWidth) OnKillfocusWidth();
        else OnKillfocusHeight();
      } else if (code == CodeChanged) {
        // OnOK does not read the size edits, so the size has to be current after each keystroke.
        ReadSize(id);
      }
      return 1;
    case kMachineScale:
      // Only noted here. Parsing while the user types would turn a half-written "1:" into 1 and
      // replace the text.
      if (code == CodeChanged) scaleEdited_ = true;
      else if (code == CodeKillFocus) OnKillfocusScale();
      return 1;
    case kMachineTestPage:
      if (code != CodeClicked) return 0;
      OnTestPage();
      return 1;
    default:
      return 0;
  }
}

// Returns true whenever a worker exists, whatever the answer, and the caller then leaves the
// dialog open. Even after Yes the dialog closes only on a later OK or Cancel, once OnTestPageEnded
// has released the worker.
bool CMachine::AskStopTestPage() {
  if (!test_) return false;
  // The test page is held while the user answers.
  test_->Hold();
  if (MessageBoxId(33078, kBoxAsk) != 0) test_->Stop();
  test_->Resume();
  return true;
}

void CMachine::OnOK() {
  if (AskStopTestPage()) return;
  // Covers an OK that arrives while the scale edit still has the focus and has not been parsed.
  if (scaleEdited_) cut.drawingScale = ParseScale(ItemText(kMachineScale));
  SetBit(cut.flags, kCutMirrorX, Check(kMachineMirrorX) != 0);
  SetBit(cut.flags, kCutMirrorY, Check(kMachineMirrorY) != 0);
  // The printer chosen is the one the print command uses.
  const int printer = Selection(kMachinePrinter);
  // Without a valid selection the stored printer index stays unchanged.
  if (printer >= 0 && printer < PrinterCount()) cut.printerIndex = printer;
  for (int i = 0; i < 5; ++i) setup.buttons[static_cast<std::size_t>(i)] = buttons_[static_cast<std::size_t>(i)].value;
  EndDialog(kIdOk);
}

void CMachine::OnCancel() {
  if (AskStopTestPage()) return;
  EndDialog(kIdCancel);
}

// Direct output only starts the worker here, and its result arrives later in OnTestPageEnded. The
// printer branch finishes the whole job before returning.
int CMachine::OnTestPage() {
  if (test_) return 0;
  if (Check(kMachineDirect) != 0) {
    // HP-GL: absolute, pen up at the origin, the work area's border, pen up, end.
    const TPointF size = cut.SheetSize();
    // An HP-GL unit is 0.025 mm, or 2.5 of the stored units, so 21000 (210 mm) becomes 8400.
    const double w = static_cast<double>(size.x) / 2.5, h = static_cast<double>(size.y) / 2.5;
    if (!std::isfinite(w) || !std::isfinite(h)) {
      BeepHigh();
      return 0;
    }
    auto f = [](double v) { return Fixed(v, 5); };
    const std::string text = "\x03INPAPU" + f(0) + "," + f(0) + "PD" + f(w) + "," + f(0) + "," + f(w) + "," + f(h) +
                             "," + f(0) + "," + f(h) + "," + f(0) + "," + f(0) + "PU;ZE";
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    // The page's own port, as the cutter output uses it.
    test_ = std::make_unique<TOutputWorker>(bytes, ParallelPortDevice(PortName(cut.portIndex)), 1);
    // The window handle is fetched now and captured by value, so the callback does not touch the
    // dialog object.
    const TWinHandle watch = ItemWindow(kMachineWatch);
    if (!test_->Start([watch](bool ended, int value) {
          if (ended) PostMsg(watch, MsgOutputEnded, 0, value);
        })) {
      // A worker left in test_ would block the next attempt and keep OK and Cancel from closing
      // the dialog.
      test_.reset();
      return 0;
    }
    // Stays disabled until OnTestPageEnded, so one test page runs at a time.
    EnableItem(kMachineTestPage, false);
    return 1;
  }
  const int sel = Selection(kMachinePrinter);
  if (sel < 0 || sel >= PrinterCount()) {
    BeepHigh();
    return 0;
  }
  const CPrinterList& p = (*printers)[static_cast<std::size_t>(sel)];
  TPrintJob job;
  if (!job.Begin(p.name, ItemText(kMachineTestPage))) {
    MessageBoxKind(kBoxWarn, "不能打开打印机 " + p.name);
    return 0;
  }
  const TSizeI px = job.PageSize();
  // Pixels count from 0, so the far edges lie at size - 1; the fifth point closes the rectangle.
  const TPointI border[] = {{0, 0}, {px.cx - 1, 0}, {px.cx - 1, px.cy - 1}, {0, px.cy - 1}, {0, 0}};
  job.DrawPolyline(border);
  char line[96];
  // A sixth of an inch: 50 pixels at 300 dpi. Below 72 dpi the minimum of 12 applies.
  const int height = std::max(12, p.dpiY / 6);
  std::snprintf(line, sizeof line, "SIZE = %dmm, %dmm", p.paperWidthMm, p.paperHeightMm);
  job.DrawText(100, 100, line, height);
  std::snprintf(line, sizeof line, "SCOPE = %d, %d", p.widthPixels, p.heightPixels);
  job.DrawText(100, 200, line, height);
  std::snprintf(line, sizeof line, "RESOLUTION(dpi) = %d, %d", p.dpiX, p.dpiY);
  job.DrawText(100, 300, line, height);
  if (!job.End()) {
    MessageBoxKind(kBoxWarn, "打印机没有接受测试页！");
    return 0;
  }
  return 1;
}

// A message that finds no worker is ignored. The thread is joined before its object goes, and the
// button is back before a message box opens. End values other than the two failures are not
// reported.
void CMachine::OnTestPageEnded(int end) {
  if (!test_) return;
  test_->Join();
  test_.reset();
  EnableItem(kMachineTestPage, true);
  if (end == kOutputOpenFailed) {
    ShowMessageBox(PortOpenFailureText(cut.portIndex) + "！", "Qolm", BoxOk, BoxIconNone);
  } else if (end == kOutputWriteFailed) {
    MessageBoxKind(kBoxWarn, "端口写入出错，测试页没有全部输出！");
  }
}

// ---------------------------------------------------------------------------------------
// COutPort

namespace {

constexpr TItemEntry kStops[] = {{"右下角", 0}, {"左下角", 1}, {"右上角", 2}, {"左边中", 3}, {"正中心", 4}, {"原位", 5}};
// Lets a single flag bit be edited with a selector: the bit is turned into 0 or 1 on loading and
// back in OnOK.
constexpr TItemEntry kYesNo[] = {{"否", 0}, {"是", 1}};

// The limits also correct the stored value: a port of 0 shows as 1, and OK writes 1.
void SetUpSpinner(TDialog& dlg, CIntCtrl& spin, int id, int value, int minimum, int maximum) {
  spin.minimum = minimum;
  spin.maximum = maximum;
  spin.step = 1;
  spin.value = std::clamp(value, minimum, maximum);
  spin.digits = 1;
  spin.AttachToDialog(dlg, id);
}

void SetUpSelector(TDialog& dlg, CTxtCtrl& sel, int id, std::span<const TItemEntry> items, int32_t value) {
  sel.SetItems(items);
  sel.index = IndexOf(items, value);
  sel.AttachToDialog(dlg, id);
}

}  // namespace

// Takes no settings, so the opener fills cut and page before OnInitDialog reads them.
COutPort::COutPort() : TDialog(kOutPortTemplateId) {}

int COutPort::OnInitDialog() {
  SetItemText(kPortPage, page == 1 ? "Ⅱ" : "Ⅰ");
  SetCheck(kPortPage, 1);
  SetUpSpinner(*this, port_, kPortIndex, cut.portIndex, 1, 2);
  SetUpSpinner(*this, extension_, kPortExtension, cut.extension, 0, 4);
  SetUpSpinner(*this, mode_, kPortOutputMode, cut.outputMode, 1, 3);
  SetUpSelector(*this, stop_, kPortStop, kStops, cut.stopPosition);
  SetUpSelector(*this, symmetric_, kPortSymmetric, kYesNo, (cut.flags & kCutSymmetric) != 0 ? 1 : 0);
  SetUpSelector(*this, cornerEnd_, kPortCornerEnd, kYesNo, (cut.flags & kCutCornerEnd) != 0 ? 1 : 0);
  return 1;
}

void COutPort::OnOK() {
  cut.portIndex = port_.value;
  cut.extension = extension_.value;
  cut.outputMode = mode_.value;
  cut.stopPosition = ValueAt(kStops, stop_.index);
  // Only these two bits are replaced; the other flags in the word stay as loaded.
  SetBit(cut.flags, kCutSymmetric, ValueAt(kYesNo, symmetric_.index) != 0);
  SetBit(cut.flags, kCutCornerEnd, ValueAt(kYesNo, cornerEnd_.index) != 0);
  EndDialog(kIdOk);
}

// ---------------------------------------------------------------------------------------
// CMms

namespace {

constexpr std::size_t kMmsNameBytes = 4;

// At most four bytes of the name's GBK, never half a character.
std::string ClipName(const std::string& gbk) {
  std::size_t n = 0;
  while (n < gbk.size()) {
    // A GBK lead byte is 0x81 or higher and takes a second byte with it. One letter and two
    // Chinese characters need 1 + 2 + 2 bytes, so the cut falls after 3. A lead byte without its
    // partner at the end is dropped too.
    const std::size_t len = static_cast<unsigned char>(gbk[n]) >= 0x81 ? 2 : 1;
    if (n + len > kMmsNameBytes || n + len > gbk.size()) break;
    n += len;
  }
  return gbk.substr(0, n);
}

}  // namespace

CMms::CMms() : TDialog(kMmsTemplateId) {}

// Fills both arrays completely. The names are GBK, the form in which the dialog holds them; Show
// and OnOK convert to and from the UTF-8 of the controls.
void CMms::Defaults(std::array<std::array<int32_t, 7>, 6>& s, std::array<std::string, 6>& n) {
  TOutputSelection selection{};
  DefaultOutputSelection(selection);
  s = selection;
  TOutputKindNames kinds;
  DefaultOutputKindNames(kinds);
  n = kinds;
}

// Relies on consecutive control ids: each word has a row starting at kMmsRows[k] with one box per
// set. The array is indexed the other way round, set first.
void CMms::Show() {
  for (int i = 0; i < 6; ++i) SetItemText(kMmsNames + i, GbkToUtf8(names[static_cast<std::size_t>(i)]));
  for (int k = 0; k < 7; ++k)
    for (int set = 0; set < 6; ++set)
      SetCheck(kMmsRows[k] + set, sets[static_cast<std::size_t>(set)][static_cast<std::size_t>(k)] != 0 ? 1 : 0);
}

int CMms::OnInitDialog() {
  Show();
  return 1;
}

int CMms::OnCommand(int id, int code) {
  if (id != kMmsDefault || code != CodeClicked) return 0;
  // Overwrites the copies at once; what was ticked or typed before is gone, and Cancel is the only
  // way back.
  Defaults(sets, names);
  Show();
  return 1;
}

// Words become 0 or 1 here, so any other nonzero value that was loaded ends as 1.
void CMms::OnOK() {
  for (int i = 0; i < 6; ++i) names[static_cast<std::size_t>(i)] = ClipName(Utf8ToGbk(ItemText(kMmsNames + i)));
  for (int k = 0; k < 7; ++k)
    for (int set = 0; set < 6; ++set)
      sets[static_cast<std::size_t>(set)][static_cast<std::size_t>(k)] = Check(kMmsRows[k] + set) != 0 ? 1 : 0;
  EndDialog(kIdOk);
}

// ---------------------------------------------------------------------------------------
// CPrtCrt

namespace {

// Half away from zero; 0 when the value does not fit.
int32_t RoundToInt(double v) {
  // NaN would pass both range comparisons below and reach the cast, so it is caught first.
  if (!std::isfinite(v)) return 0;
  const double r = std::round(v);
  // The range applies to the rounded value: 2147483647.4 still fits, while 2147483647.5 rounds up
  // past the limit and gives 0.
  if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max()) return 0;
  return static_cast<int32_t>(r);
}

// Same order as values and counters_, which are paired with these ids by index.
constexpr int kPrtIds[4] = {kPrtScaleX, kPrtScaleY, kPrtOffsetX, kPrtOffsetY};

}  // namespace

CPrtCrt::CPrtCrt() : TDialog(kPrtCrtTemplateId) {}

void CPrtCrt::SetCalibration(float scaleX, float scaleY, float offsetX, float offsetY) {
  // A scale of 1.005 gives 50. The float lies slightly below 1.005, so cutting off the fraction
  // instead of rounding would give 49.
  values = {RoundToInt((static_cast<double>(scaleX) - 1.0) * 10000.0),
            RoundToInt((static_cast<double>(scaleY) - 1.0) * 10000.0),
            RoundToInt(static_cast<double>(offsetX) * 10000.0),
            RoundToInt(static_cast<double>(offsetY) * 10000.0)};
}

int CPrtCrt::OnInitDialog() {
  // The counters clamp: a scale of 1.05 is loaded as 500 but shown as 199, and OK then returns
  // 199.
  for (std::size_t i = 0; i < 4; ++i) SetUpCounter(*this, counters_[i], kPrtIds[i], values[i], -199, 199);
  return 1;
}

void CPrtCrt::OnOK() {
  for (std::size_t i = 0; i < 4; ++i) values[i] = counters_[i].value;
  EndDialog(kIdOk);
}
