#include "dialogs/attrdlgs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "dialogs/valuedlgs.h"
#include "document/globals.h"
#include "document/tdat.h"
#include "resources/attrdialogs.h"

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

CPlAtr::CPlAtr(const TLine& line, float shown, bool nearStart)
    : TDialog(kPlAtrTemplateId),
      mode(static_cast<int32_t>(line.flags & kLineOutputMask)),
      style(static_cast<int32_t>((line.flags & kLineStyleMask) >> kLineStyleShift)),
      width(static_cast<int32_t>((line.flags & kLineWidthMask) >> kLineWidthShift)),
      colour(line.colour),
      fold((line.flags & kLineFolds) != 0 ? 1 : 0),
      auxiliary((line.flags & kLineAuxiliary) != 0 ? 1 : 0),
      extend((line.flags & (nearStart ? kLineStartExt : kLineEndExt)) != 0 ? 1 : 0),
      extension(nearStart ? line.startExt : line.endExt),
      length(shown) {}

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

CPtnAtr::CPtnAtr(uint32_t flags, const TBasePoint* basePoint, int highest, int m, TPointI at, float d)
    : TDialog(kPtnAtrTemplateId),
      selected((flags & kFlagSelected) != 0),
      fold(FoldsBox(flags)),
      cut(FullCutBox(flags)),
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

CStrAtr::CStrAtr(const TText& t)
    : TDialog(kStrAtrTemplateId),
      selected((t.flags & kFlagSelected) != 0),
      fold(FoldsBox(t.flags)),
      cut(OutputMode(t.flags) == kOutHalfCut ? 1 : 0),
      direction((t.flags & kTextHorizontal) != 0 ? 0 : 1),
      angle(t.angle),
      width(t.charWidth),
      height(t.charHeight),
      mode(0) {}

CStrAtr::CStrAtr(const TSizeLabel& label)
    : TDialog(kStrAtrTemplateId),
      selected((label.flags & kFlagSelected) != 0),
      fold(FoldsBox(label.flags)),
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
      fold(FoldsBox(notch.flags)),
      cut(FullCutBox(notch.flags)),
      position(at) {}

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

CSgnAtr::CSgnAtr(const TMark& mark, TPointI at)
    : TDialog(kSgnAtrTemplateId),
      depth(mark.depth),
      width(mark.width),
      fold(FoldsBox(mark.flags)),
      cut(FullCutBox(mark.flags)),
      position(at) {}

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

CCobAtr::CCobAtr(const TChamfer& chamfer)
    : TDialog(kCobAtrTemplateId),
      radius(chamfer.radius),
      fold(FoldsBox(chamfer.flags)),
      cut(FullCutBox(chamfer.flags)) {}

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

CSlotAtr::CSlotAtr(const TSlot& slot, TPointI at)
    : TDialog(kSlotAtrTemplateId),
      depth(slot.depth),
      offset(slot.offset),
      angle(slot.angle),
      fold(FoldsBox(slot.flags)),
      cut(FullCutBox(slot.flags)),
      oriented((slot.flags & kSlotOriented) != 0 ? 1 : 0),
      position(at) {}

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
