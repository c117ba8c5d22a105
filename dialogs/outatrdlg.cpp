/*
 * Edits an edge's tool type and tool number. OnInitDialog turns the type into a list position and
 * OnOK turns it back, while the number travels as text.
 */
#include "dialogs/outatrdlg.h"

#include <algorithm>

#include "dialogs/runvalues.h"
#include "resources/attrdialogs.h"

namespace {

// By list index; the tool type of index i is 4 - i.
constexpr const char* kEdgeTypes[] = {"全刀!", "全刀", "半刀", "笔画", "不画"};
constexpr int32_t kLastType = 4;

}  // namespace

TPntAtrValues::TPntAtrValues(int32_t kindIn, int32_t toolTypeIn, int32_t toolNumberIn)
    : kind(kindIn), toolType(toolTypeIn), toolNumber(toolNumberIn) {}

CPntAtr::CPntAtr(int32_t kindIn, int32_t toolTypeIn, int32_t toolNumberIn)
    : CPntAtr(TPntAtrValues(kindIn, toolTypeIn, toolNumberIn)) {}
CPntAtr::CPntAtr(const TPntAtrValues& values) : TDialog(kPntAtrTemplateId), TPntAtrValues(values) {}
int RunPntAtr(TPntAtrValues& values, TWinHandle owner) { return RunOnValues<CPntAtr>(values, owner); }

int CPntAtr::OnInitDialog() {
  for (const char* text : kEdgeTypes) AddItem(kPntAtrEdge, text);
  // The list runs opposite to the types: type 4 is at index 0 and type 0 at index 4. Types outside
  // 0 to 4 are limited first.
  index = kLastType - std::clamp(toolType, 0, kLastType);
  toolNumberText = std::to_string(toolNumber);
  SetSelection(kPntAtrEdge, index);
  SetItemText(kPntAtrToolNumber, toolNumberText);
  return 1;
}

void CPntAtr::OnOK() {
  toolNumberText = ItemText(kPntAtrToolNumber);
  // With nothing selected, the index from OnInitDialog stays, and with it the type.
  if (Selection(kPntAtrEdge) >= 0) index = Selection(kPntAtrEdge);
  toolType = kLastType - std::clamp(index, 0, kLastType);
  EndDialog(kIdOk);
}
