#include "dialogs/attrdlgs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "dialogs/runvalues.h"
#include "dialogs/services.h"
#include "dialogs/valuedlgs.h"
#include "model/pattern.h"
#include "document/globals.h"
#include "document/shellhooks.h"
#include "document/tdat.h"
#include "geometry/measures.h"
#include "geometry/polygon.h"
#include "model/basepoint.h"
#include "model/outline.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "resources/attrdialogs.h"
#include "document/units.h"

namespace {

int32_t OutputMode(uint32_t flags) { return static_cast<int32_t>(flags & kElemOutputMask); }

// The 折边 and 全刀 boxes of an element: on when it folds, on for a full cut.
int32_t FoldsBox(uint32_t flags) { return (flags & kElemFolds) != 0 ? 1 : 0; }
int32_t FullCutBox(uint32_t flags) { return OutputMode(flags) == kOutFullCut ? 1 : 0; }

void ShowCutFold(TDialog& dlg, int32_t cut, int32_t fold) {
  dlg.SetCheck(kAtrCut, cut);
  dlg.SetCheck(kAtrFold, fold);
}

void ReadCutFold(const TDialog& dlg, int32_t& cut, int32_t& fold) {
  cut = dlg.Check(kAtrCut);
  fold = dlg.Check(kAtrFold);
}

}  // namespace

// ---- CPlAtr ----

TPlAtrValues::TPlAtrValues(const TLine& line, float shown, bool nearStart)
    : mode(static_cast<int32_t>(line.flags & kLineOutputMask)),
      style(static_cast<int32_t>((line.flags & kLineStyleMask) >> kLineStyleShift)),
      width(static_cast<int32_t>((line.flags & kLineWidthMask) >> kLineWidthShift)),
      colour(line.colour),
      fold((line.flags & kLineFolds) != 0 ? 1 : 0),
      auxiliary((line.flags & kLineAuxiliary) != 0 ? 1 : 0),
      extend((line.flags & (nearStart ? kLineStartExt : kLineEndExt)) != 0 ? 1 : 0),
      extension(nearStart ? line.startExt : line.endExt),
      length(shown) {}

CPlAtr::CPlAtr(const TLine& line, float shown, bool nearStart) : CPlAtr(TPlAtrValues(line, shown, nearStart)) {}
CPlAtr::CPlAtr(const TPlAtrValues& values) : TDialog(kPlAtrTemplateId), TPlAtrValues(values) {}
int RunPlAtr(TPlAtrValues& values, TWinHandle owner) { return RunOnValues<CPlAtr>(values, owner); }

int CPlAtr::OnInitDialog() {
  const bool cm = DialogDivisor() > 100.0f;
  char caption[96];
  std::snprintf(caption, sizeof caption, "%s(%.2f%s)", Template().caption,
                static_cast<double>(length / DialogDivisor()), cm ? "厘米" : "毫米");
  SetCaption(caption);
  for (const char* entry : {"全刀", "半刀", "笔画", "不画"}) AddItem(kPlAtrEdge, entry);
  for (const char* entry : {"实线", "虚线", "不画"}) AddItem(kPlAtrStyle, entry);
  SetSelection(kPlAtrEdge, 3 - std::clamp(mode, 0, 3));
  SetSelection(kPlAtrStyle, 2 - std::clamp(style, 0, 2));
  SetCheck(kAtrFold, fold);
  SetCheck(kPlAtrAuxiliary, auxiliary);
  if (single != 0) {
    SetCheck(kAtrCheck20, extend);
    ShowLength(*this, kAtrValue0, extension, 2);
    EnableItem(kAtrValue0, extend != 0);
  } else {
    EnableItem(kAtrCheck20, false);
    EnableItem(kAtrValue0, false);
  }
  width_.value = std::clamp(width, 1, 15);
  width_.minimum = 1;
  width_.maximum = 15;
  width_.step = 1;
  width_.digits = 1;
  width_.AttachToDialog(*this, kPlAtrWidth);
  colour_.colour = colour;
  colour_.mode = 2;
  if (HasDat()) colour_.SetPalette(Dat().lineColours.data());
  colour_.AttachToDialog(*this, kPlAtrColour);
  return 1;
}

int CPlAtr::OnCommand(int id, int) {
  if (id != kAtrCheck20) return 0;
  EnableItem(kAtrValue0, Check(kAtrCheck20) != 0);
  return 1;
}

void CPlAtr::OnOK() {
  mode = 3 - std::clamp(Selection(kPlAtrEdge), 0, 3);
  style = 2 - std::clamp(Selection(kPlAtrStyle), 0, 2);
  width = std::clamp(width_.value, 1, 15);
  colour = colour_.colour;
  fold = Check(kAtrFold);
  auxiliary = Check(kPlAtrAuxiliary);
  if (single != 0) {
    extend = Check(kAtrCheck20);
    extension = ReadLength(*this, kAtrValue0);
  }
  EndDialog(kIdOk);
}

// ---- CPtnAtr ----

namespace {

constexpr int kMotifNarrowing = 65;

// Template 537; for a motif without the diameter, narrower and its buttons moved left.
TBuiltTemplate& PtnAtrLayout(TBuiltTemplate& layout, int mode) {
  const TDialogTemplate* base = FindDialogTemplate(kPtnAtrTemplateId);
  if (base == nullptr) return layout;
  for (TControlTemplate c : base->controls) {
    if (mode != 1) {
      if (c.id == kIdOk || c.id == kIdCancel) {
        c.rect.left -= kMotifNarrowing;
        c.rect.right -= kMotifNarrowing;
      }
      if (c.id == kPtnAtrDiameterLabel || c.id == kPtnAtrDiameter) c.style |= CtlStyleHidden;
    }
    layout.controls.push_back(c);
  }
  layout.tpl = *base;
  if (mode != 1) layout.tpl.size.cx -= kMotifNarrowing;
  layout.tpl.controls = layout.controls;
  return layout;
}

}  // namespace

TPtnAtrValues::TPtnAtrValues(uint32_t flags, const TBasePoint* basePoint, int highest, int m, TPointI at, float d)
    : selected((flags & kFlagSelected) != 0),
      fold(FoldsBox(flags)),
      cut(FullCutBox(flags)),
      baseIndex(basePoint != nullptr ? basePoint->index : -1),
      highestIndex(highest),
      diameter(d),
      mode(m),
      position(at) {}

CPtnAtr::CPtnAtr(uint32_t flags, const TBasePoint* basePoint, int highest, int m, TPointI at, float d)
    : CPtnAtr(TPtnAtrValues(flags, basePoint, highest, m, at, d)) {}
CPtnAtr::CPtnAtr(const TPtnAtrValues& values)
    : TBuiltTemplate(), TDialog(PtnAtrLayout(*this, values.mode).tpl), TPtnAtrValues(values) {}
int RunPtnAtr(TPtnAtrValues& values, TWinHandle owner) { return RunOnValues<CPtnAtr>(values, owner); }

int CPtnAtr::OnInitDialog() {
  if (mode == 1) {
    SetCaption("定针属性");
    if (!selected) PlaceAtPoint(*this, position);
    ShowLength(*this, kPtnAtrDiameter, diameter, 1);
  } else if (!selected) {
    PlaceAtPoint(*this, position);
  }
  for (const char* entry : {"不变", "删除", "更新"}) AddItem(kAtrChoice, entry);
  SetSelection(kAtrChoice, 0);
  if (highestIndex < 0) {
    EnableItem(kPtnAtrBasePoint, false);
  } else {
    for (int i = 0; i <= highestIndex; ++i) AddItem(kPtnAtrBasePoint, std::to_string(i));
    if (baseIndex >= 0 && baseIndex <= highestIndex) SetSelection(kPtnAtrBasePoint, baseIndex);
  }
  ShowCutFold(*this, cut, fold);
  return 1;
}

void CPtnAtr::OnOK() {
  if (mode == 1) diameter = ReadLength(*this, kPtnAtrDiameter);
  choice = Selection(kAtrChoice);
  if (choice < 0 || choice > 2) choice = 0;
  if (IsItemEnabled(kPtnAtrBasePoint) != 0 && Selection(kPtnAtrBasePoint) >= 0) baseIndex = Selection(kPtnAtrBasePoint);
  ReadCutFold(*this, cut, fold);
  EndDialog(kIdOk);
}

// ---- CStrAtr ----

TStrAtrValues::TStrAtrValues(const TText& t)
    : selected((t.flags & kFlagSelected) != 0),
      fold(FoldsBox(t.flags)),
      cut(OutputMode(t.flags) == kOutHalfCut ? 1 : 0),
      direction((t.flags & kTextHorizontal) != 0 ? 0 : 1),
      angle(t.angle),
      width(t.charWidth),
      height(t.charHeight),
      mode(0) {}

CStrAtr::CStrAtr(const TText& t) : CStrAtr(TStrAtrValues(t)) {}

TStrAtrValues::TStrAtrValues(const TSizeLabel& label)
    : selected((label.flags & kFlagSelected) != 0),
      fold(FoldsBox(label.flags)),
      cut(OutputMode(label.flags) == kOutHalfCut ? 1 : 0),
      angle(label.angle),
      width(label.charWidth),
      height(label.charHeight),
      mode(1) {}

CStrAtr::CStrAtr(const TSizeLabel& label) : CStrAtr(TStrAtrValues(label)) {}
CStrAtr::CStrAtr(const TStrAtrValues& values) : TDialog(kStrAtrTemplateId), TStrAtrValues(values) {}
int RunStrAtr(TStrAtrValues& values, TWinHandle owner) { return RunOnValues<CStrAtr>(values, owner); }

int CStrAtr::OnInitDialog() {
  SetItemText(kAtrValue2, text);
  AddItem(kAtrChoice, "横排");
  AddItem(kAtrChoice, "竖排");
  SetSelection(kAtrChoice, direction == 0 ? 0 : 1);
  ShowAngle(*this, kAtrValue0, angle, 1);
  ShowLength(*this, kAtrValue3, width, 1);
  ShowLength(*this, kAtrValue1, height, 1);
  SetCheck(kAtrCheck20, cut);
  SetCheck(kAtrFold, fold);
  if (mode == 1) {
    SetCaption("鞋号属性");
    EnableItem(kAtrValue2, false);
    EnableItem(kAtrValue3, false);
    EnableItem(kAtrValue1, false);
    EnableItem(kAtrChoice, false);
  } else if (selected) {
    EnableItem(kAtrValue2, false);
  }
  return 1;
}

void CStrAtr::OnOK() {
  text = ItemText(kAtrValue2);
  direction = Selection(kAtrChoice) == 0 ? 0 : 1;
  angle = ReadAngle(*this, kAtrValue0);
  width = ReadLength(*this, kAtrValue3);
  height = ReadLength(*this, kAtrValue1);
  cut = Check(kAtrCheck20);
  fold = Check(kAtrFold);
  EndDialog(kIdOk);
}

// ---- CShpAtr ----

TShpAtrValues::TShpAtrValues(const TNotch& notch, TPointI at)
    : angle(notch.angle),
      depth(notch.depth),
      fold(FoldsBox(notch.flags)),
      cut(FullCutBox(notch.flags)),
      position(at) {}

CShpAtr::CShpAtr(const TNotch& notch, TPointI at) : CShpAtr(TShpAtrValues(notch, at)) {}
CShpAtr::CShpAtr(const TShpAtrValues& values) : TDialog(kShpAtrTemplateId), TShpAtrValues(values) {}
int RunShpAtr(TShpAtrValues& values, TWinHandle owner) { return RunOnValues<CShpAtr>(values, owner); }

int CShpAtr::OnInitDialog() {
  PlaceAtPoint(*this, position);
  ShowAngle(*this, kAtrValue0, angle, 2);
  ShowLength(*this, kAtrValue1, depth, 2);
  ShowCutFold(*this, cut, fold);
  return 1;
}

void CShpAtr::OnOK() {
  // Angle and depth are only shown: reading their rounded text back would change them.
  ReadCutFold(*this, cut, fold);
  EndDialog(kIdOk);
}

// ---- CSgnAtr ----

TSgnAtrValues::TSgnAtrValues(const TMark& mark, TPointI at)
    : depth(mark.depth),
      width(mark.width),
      fold(FoldsBox(mark.flags)),
      cut(FullCutBox(mark.flags)),
      position(at) {}

CSgnAtr::CSgnAtr(const TMark& mark, TPointI at) : CSgnAtr(TSgnAtrValues(mark, at)) {}
CSgnAtr::CSgnAtr(const TSgnAtrValues& values) : TDialog(kSgnAtrTemplateId), TSgnAtrValues(values) {}
int RunSgnAtr(TSgnAtrValues& values, TWinHandle owner) { return RunOnValues<CSgnAtr>(values, owner); }

int CSgnAtr::OnInitDialog() {
  PlaceAtPoint(*this, position);
  ShowLength(*this, kAtrValue1, depth, 2);
  ShowLength(*this, kAtrValue0, width, 2);
  ShowCutFold(*this, cut, fold);
  return 1;
}

void CSgnAtr::OnOK() {
  depth = ReadLength(*this, kAtrValue1);
  width = ReadLength(*this, kAtrValue0);
  ReadCutFold(*this, cut, fold);
  EndDialog(kIdOk);
}

// ---- CCobAtr ----

TCobAtrValues::TCobAtrValues(const TChamfer& chamfer)
    : radius(chamfer.radius),
      fold(FoldsBox(chamfer.flags)),
      cut(FullCutBox(chamfer.flags)) {}

CCobAtr::CCobAtr(const TChamfer& chamfer) : CCobAtr(TCobAtrValues(chamfer)) {}
CCobAtr::CCobAtr(const TCobAtrValues& values) : TDialog(kCobAtrTemplateId), TCobAtrValues(values) {}
int RunCobAtr(TCobAtrValues& values, TWinHandle owner) { return RunOnValues<CCobAtr>(values, owner); }

int CCobAtr::OnInitDialog() {
  PlaceAtPoint(*this, position);
  ShowLength(*this, kAtrValue1, radius, 2);
  ShowCutFold(*this, cut, fold);
  return 1;
}

void CCobAtr::ReadBack() {
  radius = ReadLength(*this, kAtrValue1);
  ReadCutFold(*this, cut, fold);
}

void CCobAtr::OnOK() {
  ReadBack();
  EndDialog(kIdOk);
}

int CCobAtr::OnCommand(int id, int) {
  if (id != kCobAtrToLines && id != kCobAtrCornerLines) return 0;
  ReadBack();
  EndDialog(id == kCobAtrToLines ? 6 : 7);
  return 1;
}

// ---- CSlotAtr ----

namespace {
constexpr uint32_t kSlotOriented = 0x20000u;
const TItemEntry kSlotSides[] = {{"外", 0}, {"内", 1}, {"中", 2}};
}  // namespace

TSlotAtrValues::TSlotAtrValues(const TSlot& slot, TPointI at)
    : depth(slot.depth),
      offset(slot.offset),
      angle(slot.angle),
      fold(FoldsBox(slot.flags)),
      cut(FullCutBox(slot.flags)),
      oriented((slot.flags & kSlotOriented) != 0 ? 1 : 0),
      position(at) {}

CSlotAtr::CSlotAtr(const TSlot& slot, TPointI at) : CSlotAtr(TSlotAtrValues(slot, at)) {}
CSlotAtr::CSlotAtr(const TSlotAtrValues& values) : TDialog(kSlotAtrTemplateId), TSlotAtrValues(values) {}
int RunSlotAtr(TSlotAtrValues& values, TWinHandle owner) { return RunOnValues<CSlotAtr>(values, owner); }

int CSlotAtr::OnInitDialog() {
  PlaceAtPoint(*this, position);
  ShowLength(*this, kAtrValue1, depth, 2);
  ShowLength(*this, kAtrValue0, std::fabs(offset), 2);
  ShowAngle(*this, kAtrValue2, angle, 0);
  ShowCutFold(*this, cut, fold);
  side_.SetItems(kSlotSides);
  side_.index = oriented == 0 ? 2 : offset < 0 ? 0 : 1;
  side_.AttachToDialog(*this, kSlotAtrSide);
  return 1;
}

void CSlotAtr::OnOK() {
  angle = ReadAngle(*this, kAtrValue2);
  offset = std::fabs(ReadLength(*this, kAtrValue0));
  depth = ReadLength(*this, kAtrValue1);
  ReadCutFold(*this, cut, fold);
  const int side = std::clamp(side_.index, 0, 2);
  if (side == 0) offset = -offset;
  if (side != 2 && oriented == 0) {
    oriented = 1;
    turned = 1;
  } else if (side == 2 && oriented != 0) {
    oriented = 0;
    turned = 1;
  }
  EndDialog(kIdOk);
}

// ---- CSidAtr ----

CSidAtr::CSidAtr() : CSidAtr(TSidAtrValues{}) {}
CSidAtr::CSidAtr(const TSidAtrValues& values) : TDialog(kSidAtrTemplateId), TSidAtrValues(values) {}
int RunSidAtr(TSidAtrValues& values, TWinHandle owner) { return RunOnValues<CSidAtr>(values, owner); }

int CSidAtr::OnInitDialog() {
  ShowLength(*this, kAtrValue0, std::fabs(margin), 2);
  SetCheck(kAtrCheck20, release);
  SetCheck(kAtrFold, flip);
  return 1;
}

void CSidAtr::OnOK() {
  release = Check(kAtrCheck20);
  flip = Check(kAtrFold);
  margin = ReadLength(*this, kAtrValue0);
  if (flip != 0) margin = -margin;
  EndDialog(kIdOk);
}

// ---- CFlAtr ----

namespace {
constexpr uint32_t kSegModeMask = 0xFu;
constexpr uint32_t kSegStyleMask = 0xF0u;
constexpr int kSegStyleShift = 4;
}  // namespace

CFlAtr::CFlAtr() : CFlAtr(TFlAtrValues{}) {}
CFlAtr::CFlAtr(const TFlAtrValues& values) : TDialog(kFlAtrTemplateId), TFlAtrValues(values) {}
int RunFlAtr(TFlAtrValues& values, TWinHandle owner) { return RunOnValues<CFlAtr>(values, owner); }

int CFlAtr::OnInitDialog() {
  char caption[96];
  std::snprintf(caption, sizeof caption, "%s(%.2f)", Template().caption, static_cast<double>(length / 100.0f));
  SetCaption(caption);
  for (const char* entry : {"全刀", "半刀", "笔画", "不画"}) AddItem(kPlAtrEdge, entry);
  for (const char* entry : {"实线", "虚线", "不画"}) AddItem(kPlAtrStyle, entry);
  const int mode = static_cast<int>(flags & kSegModeMask);
  const int style = static_cast<int>((flags & kSegStyleMask) >> kSegStyleShift);
  SetSelection(kPlAtrEdge, 3 - std::clamp(mode, 0, 3));
  SetSelection(kPlAtrStyle, 2 - std::clamp(style, 0, 2));
  SetCheck(kAtrFold, (flags & kSegFolds) != 0 ? 1 : 0);
  SetCheck(kAtrCheck20, extend);
  SetItemNumber(kAtrValue0, static_cast<double>(extension) / 100.0, 2);
  return 1;
}

void CFlAtr::OnOK() {
  const auto mode = static_cast<uint32_t>(3 - std::clamp(Selection(kPlAtrEdge), 0, 3));
  const auto style = static_cast<uint32_t>(2 - std::clamp(Selection(kPlAtrStyle), 0, 2));
  flags = (flags & ~(kSegModeMask | kSegStyleMask | kSegFolds)) | mode | (style << kSegStyleShift) |
          (Check(kAtrFold) != 0 ? kSegFolds : 0u);
  extend = Check(kAtrCheck20);
  const double typed = ItemNumber(kAtrValue0) * 100.0;
  extension = std::isfinite(typed) && std::fabs(typed) < 1e30 ? static_cast<float>(typed) : 0.0f;
  EndDialog(kIdOk);
}

// ---- CPlAtr1 ----

TPlAtr1Values::TPlAtr1Values(const TLine& line)
    : curveMethod(static_cast<int32_t>((line.flags & kLineCurveMask) >> kLineCurveShift)),
      type(static_cast<int32_t>((line.flags & kLineTypeMask) >> kLineTypeShift)),
      baseIndex(line.basePoint != nullptr ? line.basePoint->index : -1),
      fixedLength((line.flags & kLineFixedLength) != 0 ? 1 : 0),
      selfSymmetric((line.flags & kLineSelfSymmetric) != 0 ? 1 : 0) {}

CPlAtr1::CPlAtr1(const TLine& line) : CPlAtr1(TPlAtr1Values(line)) {}
CPlAtr1::CPlAtr1(const TPlAtr1Values& values) : TDialog(kPlAtr1TemplateId), TPlAtr1Values(values) {}
int RunPlAtr1(TPlAtr1Values& values, TWinHandle owner) { return RunOnValues<CPlAtr1>(values, owner); }

int CPlAtr1::OnInitDialog() {
  for (const char* entry : {"一般线", "长度线", "宽度线", "中心线"}) AddItem(kPlAtr1Type, entry);
  for (int i = 0; i <= 4; ++i) AddItem(kPlAtr1Curve, std::to_string(i));
  SetSelection(kPlAtr1Type, std::clamp(type, 0, 3));
  SetSelection(kPlAtr1Curve, std::clamp(curveMethod, 0, 4));
  if (highestIndex < 0) {
    EnableItem(kPlAtr1BasePoint, false);
  } else {
    for (int i = 0; i <= highestIndex; ++i) AddItem(kPlAtr1BasePoint, std::to_string(i));
    if (baseIndex >= 0 && baseIndex <= highestIndex) SetSelection(kPlAtr1BasePoint, baseIndex);
  }
  SetCheck(kPlAtr1Fixed, fixedLength);
  SetCheck(kPlAtr1SelfSymmetric, selfSymmetric);
  return 1;
}

void CPlAtr1::OnOK() {
  if (Selection(kPlAtr1Type) >= 0) type = Selection(kPlAtr1Type);
  if (Selection(kPlAtr1Curve) >= 0) curveMethod = Selection(kPlAtr1Curve);
  if (IsItemEnabled(kPlAtr1BasePoint) != 0 && Selection(kPlAtr1BasePoint) >= 0) baseIndex = Selection(kPlAtr1BasePoint);
  fixedLength = Check(kPlAtr1Fixed);
  selfSymmetric = Check(kPlAtr1SelfSymmetric);
  EndDialog(kIdOk);
}

// ---- CPtAtr ----

namespace {
const TItemEntry kPartKinds[] = {{"帮", 0}, {"底", 1}, {"里", 2}, {"样", 3}};

void ShowMeasure(TDialog& dlg, int id, float value) {
  char text[48];
  std::snprintf(text, sizeof text, "%.2f", std::isfinite(value) ? static_cast<double>(value) : 0.0);
  dlg.SetItemText(id, text);
}

// Year, month and day of "yyyy-mm-dd" (also with '/' or '.'); false for anything else or a
// day that the month does not have.
bool ParseDate(const std::string& text, int32_t& year, int32_t& month, int32_t& day) {
  int y = 0, m = 0, d = 0;
  char a = 0, b = 0, extra = 0;
  if (std::sscanf(text.c_str(), "%d%c%d%c%d %c", &y, &a, &m, &b, &d, &extra) != 5) return false;
  if (a != b || (a != '-' && a != '/' && a != '.')) return false;
  if (y < 1900 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (d > kDays[m - 1] || (m == 2 && d == 29 && !leap)) return false;
  year = y;
  month = m;
  day = d;
  return true;
}
}  // namespace

CPtAtr::CPtAtr() : CPtAtr(TPtAtrValues{}) {}
CPtAtr::CPtAtr(const TPtAtrValues& values) : TDialog(kPtAtrTemplateId), TPtAtrValues(values) {}
int RunPtAtr(TPtAtrValues& values, TWinHandle owner) { return RunOnValues<CPtAtr>(values, owner); }

int CPtAtr::OnInitDialog() {
  kind_.SetItems(kPartKinds);
  kind_.index = std::clamp(kind, 0, 3);
  kind_.AttachToDialog(*this, kPtAtrKind);
  count_.value = std::clamp(count, 1, 8);
  count_.minimum = 1;
  count_.maximum = 8;
  count_.step = 1;
  count_.digits = 1;
  count_.AttachToDialog(*this, kPtAtrCount);
  colour_.colour = colour;
  colour_.mode = 2;
  if (HasDat()) colour_.SetPalette(Dat().lineColours.data());
  colour_.AttachToDialog(*this, kPtAtrColour);
  if (pieceMode != 0) {
    SetCaption("分片特性");
  } else if (kind == 3) {
    EnableItem(kPtAtrKind, false);
    EnableItem(kPtAtrColour, false);
  }
  SetCheck(kPtAtrShrink, shrink);
  char date[32] = "";
  if (year > 0 && month > 0 && day > 0) std::snprintf(date, sizeof date, "%04d-%02d-%02d", year, month, day);
  SetItemText(kPtAtrDate, date);
  const float divisor = DialogDivisor();
  ShowMeasure(*this, kPtAtrLength, length / divisor);
  ShowMeasure(*this, kPtAtrWidth, width / divisor);
  ShowMeasure(*this, kPtAtrLengthStep, lengthStep / divisor);
  ShowMeasure(*this, kPtAtrWidthStep, widthStep / divisor);
  ShowMeasure(*this, kPtAtrPerimeter, perimeter / divisor);
  ShowMeasure(*this, kPtAtrArea, ToAreaUnit(area));
  return 1;
}

void CPtAtr::OnOK() {
  if (!ParseDate(ItemText(kPtAtrDate), year, month, day)) year = month = day = 0;
  kind = kPartKinds[std::clamp(kind_.index, 0, 3)].value;
  colour = colour_.colour;
  count = std::clamp(count_.value, 1, 8);
  shrink = Check(kPtAtrShrink);
  EndDialog(kIdOk);
}

// ---- CRgnAtr ----

namespace {
const TItemEntry kLengthModes[] = {{"取本码参数", 0}, {"取实际长度", 1}, {"取长度线", 2}, {"自定义", 3}};
const TItemEntry kWidthModes[] = {{"取本码参数", 0}, {"取实际宽度", 1}, {"取宽度线", 2}, {"自定义", 3}};
const TItemEntry kStepModes[] = {{"取本码参数", 0}, {"锁定不变", 1}, {"自定义", 2}};

float Chord(const TLine* line) {
  if (line == nullptr || line->points.size() < 2) return -1;
  return Distance(line->points.front(), line->points.back());
}

// The selector of each value and the mode nibble it edits.
struct TRgnField {
  int selector;
  int edit;
  int shift;
  int custom;   // the entry that makes the edit editable
};
constexpr TRgnField kRgnFields[] = {
    {kRgnAtrLengthMode, kRgnAtrLength, 0, 3},
    {kRgnAtrWidthMode, kRgnAtrWidth, 4, 3},
    {kRgnAtrLengthStepMode, kRgnAtrLengthStep, 8, 2},
    {kRgnAtrWidthStepMode, kRgnAtrWidthStep, 12, 2},
};
}  // namespace

TRgnAtrValues::TRgnAtrValues(TBasePoint& point, const TPart& owner, TSizeSeries& s, TPointI at)
    : basePoint(&point),
      part(&owner),
      series(&s),
      position(at),
      ownIndex(point.index),
      ownerIndex(point.parent != nullptr ? point.parent->index : -1),
      independent((point.mode & kBaseAxisAligned) == 0 ? 1 : 0) {}

CRgnAtr::CRgnAtr(TBasePoint& point, const TPart& owner, TSizeSeries& s, TPointI at)
    : CRgnAtr(TRgnAtrValues(point, owner, s, at)) {}
CRgnAtr::CRgnAtr(const TRgnAtrValues& values) : TDialog(kRgnAtrTemplateId), TRgnAtrValues(values) {}
int RunRgnAtr(TRgnAtrValues& values, TWinHandle owner) { return RunOnValues<CRgnAtr>(values, owner); }

void CRgnAtr::ShowValue(int selectorId) {
  CTxtCtrl* selectors[] = {&lengthMode_, &widthMode_, &lengthStepMode_, &widthStepMode_};
  for (std::size_t i = 0; i < 4; ++i) {
    const TRgnField& f = kRgnFields[i];
    if (f.selector != selectorId) continue;
    const int mode = selectors[i]->index;
    const bool isLength = i == 0 || i == 2;
    float value = 0;
    if (i < 2) {
      value = isLength ? series->baseLength : series->baseGirth;
      if (mode == 1 && !part->outline.empty()) {
        TRotatedBox box;
        box.angle = part->basePoints != nullptr ? part->basePoints->angle : 0.0f;
        RotatedBoundingBox(box, part->outline);
        value = (isLength ? box.width : box.height) / DialogDivisor();
      } else if (mode == 2) {
        const float chord = Chord(isLength ? FindLengthLine(*part) : FindWidthLine(*part));
        if (chord >= 0) value = chord / DialogDivisor();
      } else if (mode == 3) {
        value = isLength ? basePoint->lengthRef : basePoint->widthRef;
      }
    } else {
      value = mode == 0 ? (isLength ? series->lengthStep : series->widthStep)
              : mode == 1 ? 0.0f
                          : (isLength ? basePoint->lengthStep : basePoint->widthStep);
    }
    ShowMeasure(*this, f.edit, value);
    EnableItem(f.edit, mode == f.custom && !locked_[i]);
  }
}

int CRgnAtr::OnInitDialog() {
  PlaceAtPoint(*this, position);
  SetItemInt(kRgnAtrOwnIndex, ownIndex);
  const std::string uses = BaseRefCountText(basePoint, *part);
  if (!uses.empty()) SetCaption(std::string(Template().caption) + uses);
  CTxtCtrl* selectors[] = {&lengthMode_, &widthMode_, &lengthStepMode_, &widthStepMode_};
  const std::span<const TItemEntry> tables[] = {kLengthModes, kWidthModes, kStepModes, kStepModes};
  for (std::size_t i = 0; i < 4; ++i) {
    const TRgnField& f = kRgnFields[i];
    selectors[i]->SetItems(tables[i]);
    const int nibble = static_cast<int>((basePoint->mode >> f.shift) & 0xFu);
    selectors[i]->index = std::clamp(nibble, 0, static_cast<int>(tables[i].size()) - 1);
    selectors[i]->AttachToDialog(*this, f.selector);
  }
  if (ownerIndex < 0) {
    EnableItem(kRgnAtrOwner, false);
  } else {
    int highest = -1;
    for (const TBasePoint* b = part->basePoints; b; b = b->next) highest = std::max(highest, static_cast<int>(b->index));
    for (int i = 0; i <= highest; ++i) {
      if (i == ownIndex) continue;
      const int at = AddItem(kRgnAtrOwner, std::to_string(i));
      if (i == ownerIndex) SetSelection(kRgnAtrOwner, at);
    }
  }
  SetCheck(kRgnAtrIndependent, independent);
  const bool graded = (series->flags & kSeriesHasGraded) != 0;
  locked_[0] = locked_[1] = graded;
  locked_[2] = locked_[3] = graded || !basePoint->targets.empty();
  for (std::size_t i = 0; i < 4; ++i) {
    EnableItem(kRgnFields[i].selector, !locked_[i]);
    ShowValue(kRgnFields[i].selector);
  }
  if (graded) {
    EnableItem(kRgnAtrOwner, false);
    EnableItem(kRgnAtrIndependent, false);
  }
  return 1;
}

void CRgnAtr::OnControlMessage(int id, std::uint32_t msg, std::int64_t) {
  if (msg == MsgValueChanged) ShowValue(id);
}

int CRgnAtr::OnCommand(int id, int) {
  if (id != kRgnAtrTargets) return 0;
  CDstPrm targets(*series, basePoint);
  if (targets.DoModal() == kIdOk && !targets.countCreated) {
    if (targets.allDefaults && pattern != nullptr) GradingEmpty(*pattern);
    Shell().DrawCurrentSize();
  }
  return 1;
}

void CRgnAtr::OnOK() {
  CTxtCtrl* selectors[] = {&lengthMode_, &widthMode_, &lengthStepMode_, &widthStepMode_};
  float* values[] = {&basePoint->lengthRef, &basePoint->widthRef, &basePoint->lengthStep, &basePoint->widthStep};
  uint32_t mode = basePoint->mode & ~0xFFFFu;
  for (std::size_t i = 0; i < 4; ++i) {
    const TRgnField& f = kRgnFields[i];
    const int entry = selectors[i]->index;
    // Only a custom value is the base point's own: the others are shown, not stored, so that
    // a later switch back to 自定义 finds the value kept.
    if (entry == f.custom && IsItemEnabled(f.edit) != 0) {
      const double typed = ItemNumber(f.edit);
      if (std::isfinite(typed) && std::fabs(typed) < 1e30) *values[i] = static_cast<float>(typed);
    }
    mode |= static_cast<uint32_t>(entry & 0xF) << f.shift;
  }
  basePoint->mode = mode;
  if (IsItemEnabled(kRgnAtrOwner) != 0) {
    const int at = Selection(kRgnAtrOwner);
    if (at >= 0) ownerIndex = std::atoi(ItemString(kRgnAtrOwner, at).c_str());
  }
  independent = Check(kRgnAtrIndependent);
  EndDialog(kIdOk);
}
