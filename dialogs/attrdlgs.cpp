#include "dialogs/attrdlgs.h"

#include <cmath>
#include <string>

#include "dialogs/valuedlgs.h"
#include "document/globals.h"
#include "document/tdat.h"
#include "resources/attrdialogs.h"

namespace {

// The single-precision half turn the angle conversions use.
constexpr float kHalfTurn = 3.1415927f;

float Divisor() { return HasDat() ? Dat().DisplayDivisor() : 100.0f; }

float Finite(double v) {
  const float f = static_cast<float>(v);
  return std::isfinite(f) ? f : 0.0f;
}

void ShowLength(TDialog& dlg, int id, float length, int decimals) {
  dlg.SetItemNumber(id, static_cast<double>(length / Divisor()), decimals);
}

float ReadLength(const TDialog& dlg, int id) { return Finite(dlg.ItemNumber(id) * static_cast<double>(Divisor())); }

void ShowAngle(TDialog& dlg, int id, float radians, int decimals) {
  dlg.SetItemNumber(id, static_cast<double>(radians * 180.0f / kHalfTurn), decimals);
}

float ReadAngle(const TDialog& dlg, int id) {
  return Finite(static_cast<double>(static_cast<float>(dlg.ItemNumber(id)) * kHalfTurn / 180.0f));
}

int32_t OutputMode(uint32_t flags) { return static_cast<int32_t>(flags & kElemOutputMask); }

}  // namespace

// ---- CPtnAtr ----

CPtnAtr::CPtnAtr(uint32_t flags, const TBasePoint* basePoint, int highest, int m, TPointI at, float d)
    : TDialog(kPtnAtrTemplateId),
      selected((flags & kFlagSelected) != 0),
      fold((flags & kElemFolds) != 0 ? 1 : 0),
      cut(OutputMode(flags) == kOutFullCut ? 1 : 0),
      baseIndex(basePoint != nullptr ? basePoint->index : -1),
      highestIndex(highest),
      diameter(d),
      mode(m),
      position(at) {}

int CPtnAtr::OnInitDialog() {
  if (mode == 1) {
    SetCaption("定针属性");
    if (!selected) PlaceAtPoint(*this, position);
    ShowLength(*this, kPtnAtrDiameter, diameter, 1);
  } else {
    if (!selected) PlaceAtPoint(*this, position);
    ShowItem(kPtnAtrDiameterLabel, false);
    ShowItem(kPtnAtrDiameter, false);
  }
  for (const char* entry : {"不变", "删除", "更新"}) AddItem(kAtrChoice, entry);
  SetSelection(kAtrChoice, 0);
  if (highestIndex < 0) {
    EnableItem(kPtnAtrBasePoint, false);
  } else {
    for (int i = 0; i <= highestIndex; ++i) AddItem(kPtnAtrBasePoint, std::to_string(i));
    if (baseIndex >= 0 && baseIndex <= highestIndex) SetSelection(kPtnAtrBasePoint, baseIndex);
  }
  SetCheck(kAtrCut, cut);
  SetCheck(kAtrFold, fold);
  return 1;
}

void CPtnAtr::OnOK() {
  if (mode == 1) diameter = ReadLength(*this, kPtnAtrDiameter);
  choice = Selection(kAtrChoice);
  if (choice < 0 || choice > 2) choice = 0;
  if (IsItemEnabled(kPtnAtrBasePoint) != 0 && Selection(kPtnAtrBasePoint) >= 0) baseIndex = Selection(kPtnAtrBasePoint);
  cut = Check(kAtrCut);
  fold = Check(kAtrFold);
  EndDialog(kIdOk);
}

// ---- CStrAtr ----

CStrAtr::CStrAtr(const TText& t)
    : TDialog(kStrAtrTemplateId),
      selected((t.flags & kFlagSelected) != 0),
      fold((t.flags & kElemFolds) != 0 ? 1 : 0),
      cut(OutputMode(t.flags) == kOutHalfCut ? 1 : 0),
      direction((t.flags & kTextHorizontal) != 0 ? 0 : 1),
      angle(t.angle),
      width(t.charWidth),
      height(t.charHeight),
      mode(0) {}

CStrAtr::CStrAtr(const TSizeLabel& label)
    : TDialog(kStrAtrTemplateId),
      selected((label.flags & kFlagSelected) != 0),
      fold((label.flags & kElemFolds) != 0 ? 1 : 0),
      cut(OutputMode(label.flags) == kOutHalfCut ? 1 : 0),
      angle(label.angle),
      width(label.charWidth),
      height(label.charHeight),
      mode(1) {}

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

CShpAtr::CShpAtr(const TNotch& notch, TPointI at)
    : TDialog(kShpAtrTemplateId),
      angle(notch.angle),
      depth(notch.depth),
      fold((notch.flags & kElemFolds) != 0 ? 1 : 0),
      cut(OutputMode(notch.flags) == kOutFullCut ? 1 : 0),
      position(at) {}

int CShpAtr::OnInitDialog() {
  PlaceAtPoint(*this, position);
  ShowAngle(*this, kAtrValue0, angle, 2);
  ShowLength(*this, kAtrValue1, depth, 2);
  SetCheck(kAtrCut, cut);
  SetCheck(kAtrFold, fold);
  return 1;
}

void CShpAtr::OnOK() {
  // Angle and depth are only shown: reading their rounded text back would change them.
  cut = Check(kAtrCut);
  fold = Check(kAtrFold);
  EndDialog(kIdOk);
}

// ---- CSgnAtr ----

CSgnAtr::CSgnAtr(const TMark& mark, TPointI at)
    : TDialog(kSgnAtrTemplateId),
      depth(mark.depth),
      width(mark.width),
      fold((mark.flags & kElemFolds) != 0 ? 1 : 0),
      cut(OutputMode(mark.flags) == kOutFullCut ? 1 : 0),
      position(at) {}

int CSgnAtr::OnInitDialog() {
  PlaceAtPoint(*this, position);
  ShowLength(*this, kAtrValue1, depth, 2);
  ShowLength(*this, kAtrValue0, width, 2);
  SetCheck(kAtrCut, cut);
  SetCheck(kAtrFold, fold);
  return 1;
}

void CSgnAtr::OnOK() {
  depth = ReadLength(*this, kAtrValue1);
  width = ReadLength(*this, kAtrValue0);
  cut = Check(kAtrCut);
  fold = Check(kAtrFold);
  EndDialog(kIdOk);
}

// ---- CCobAtr ----

CCobAtr::CCobAtr(const TChamfer& chamfer)
    : TDialog(kCobAtrTemplateId),
      radius(chamfer.radius),
      fold((chamfer.flags & kElemFolds) != 0 ? 1 : 0),
      cut(OutputMode(chamfer.flags) == kOutFullCut ? 1 : 0) {}

int CCobAtr::OnInitDialog() {
  PlaceAtPoint(*this, position);
  ShowLength(*this, kAtrValue1, radius, 2);
  SetCheck(kAtrCut, cut);
  SetCheck(kAtrFold, fold);
  return 1;
}

void CCobAtr::ReadBack() {
  radius = ReadLength(*this, kAtrValue1);
  cut = Check(kAtrCut);
  fold = Check(kAtrFold);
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

// ---- CSidAtr ----

CSidAtr::CSidAtr() : TDialog(kSidAtrTemplateId) {}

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
