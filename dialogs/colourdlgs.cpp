/*
 * Edits the pen number of each line colour and switches the pattern's lines on and off by colour.
 * The pen dialog works on its own copy of the numbers, and a tab plus the shown group's offset
 * picks the entry that the name, the pen list and a new choice refer to. The colour dialog holds a
 * pointer to the document, which must outlive it, and works on it directly: a changed box updates
 * the shown flags, which are then applied to the lines and drawn.
 */
#include "dialogs/colourdlgs.h"

#include <string>

#include "document/globals.h"
#include "document/tdat.h"
#include "document/tdoc.h"
#include "resources/colourdialogs.h"

namespace {

// Fills the swatches left over when the pattern has fewer colours than the dialog has slots.
constexpr std::uint32_t kEmptySlotColour = 0xC0C0C0;
constexpr int kInertSwatch = 1;

std::string Digit(std::int32_t pen) { return std::to_string(pen); }

}  // namespace

const std::array<TLineColourName, 16>& LineColourNames() { return kLineColours; }

// ---- CPenClr ----

CPenClr::CPenClr() : TDialog(kPenClrTemplateId) {
  // Without a settings object the pen numbers stay 0.
  if (HasDat()) pens = Dat().keptWords;
}

// A missing or out-of-range selection counts as tab 0, so the tab plus a group of 0 or 8 stays
// within the 16 colours.
int CPenClr::Tab() const {
  const int t = Selection(kPenClrTabs);
  return t >= 0 && t < 8 ? t : 0;
}

void CPenClr::ShowSwatches() {
  // The shown group in the lower row, the other group in the upper one.
  for (int i = 0; i < 8; ++i) {
    // With group 0 the upper row gets colours 8 to 15 and the lower row 0 to 7; with group 8 they
    // change places.
    swatches[static_cast<std::size_t>(i)].SetColour(kLineColours[static_cast<std::size_t>((8 - group) + i)].colour);
    swatches[static_cast<std::size_t>(8 + i)].SetColour(kLineColours[static_cast<std::size_t>(group + i)].colour);
  }
}

int CPenClr::OnInitDialog() {
  for (std::size_t i = 0; i < swatches.size(); ++i) {
    swatches[i].mode = kInertSwatch;
    swatches[i].AttachToDialog(*this, kPenClrSwatch + static_cast<int>(i));
  }
  ShowSwatches();
  ClearItems(kPenClrTabs);
  for (std::size_t i = 0; i < tabLabels_.size(); ++i) {
    tabLabels_[i] = Digit(pens[i]);
    AddItem(kPenClrTabs, tabLabels_[i]);
  }
  SetSelection(kPenClrTabs, 0);
  ClearItems(kPenClrPen);
  for (int p = 1; p <= 8; ++p) AddItem(kPenClrPen, Digit(p));
  // Called by hand once both lists are filled, because it reads the selected tab and selects an
  // entry in the pen list.
  OnSelchangeTab();
  return 1;
}

int CPenClr::OnCommand(int id, int code) {
  if (id == kPenClrTabs && code == CodeChanged) OnSelchangeTab();
  else if (id == kPenClrGroup && code == CodeClicked) OnColourGroup();
  else if (id == kPenClrPen && code == CodeChanged) OnSelchangePen();
  else return 0;
  return 1;
}

void CPenClr::OnSelchangeTab() {
  const auto colour = static_cast<std::size_t>(Tab() + group);
  SetItemText(kPenClrName, kLineColours[colour].name);
  const std::int32_t pen = pens[colour];
  // Pens 1 to 8 sit at list entries 0 to 7. A number outside that range shows the first entry, but
  // the stored number stays until a pen is chosen.
  SetSelection(kPenClrPen, pen >= 1 && pen <= 8 ? pen - 1 : 0);
}

void CPenClr::OnColourGroup() {
  group = group == 0 ? 8 : 0;
  ShowSwatches();
  OnSelchangeTab();
}

void CPenClr::OnSelchangePen() {
  const int choice = Selection(kPenClrPen);
  if (choice < 0 || choice > 7) return;
  // The tab is read before the list is cleared, since it comes from the list's selection and is
  // needed to restore it.
  const int tab = Tab();
  // For example, tab 2 in group 8 with list entry 4 chosen sets the pen of colour 10 to 5 and the
  // tab's label to "5".
  pens[static_cast<std::size_t>(tab + group)] = choice + 1;
  tabLabels_[static_cast<std::size_t>(tab)] = Digit(choice + 1);
  ClearItems(kPenClrTabs);
  for (const std::string& label : tabLabels_) AddItem(kPenClrTabs, label);
  SetSelection(kPenClrTabs, tab);
}

// ---- CSelClr ----

CSelClr::CSelClr(TDoc& doc) : TDialog(kSelClrTemplateId), doc_(&doc) {
  count = CollectLineColours(doc.pattern, colours, shown);
  // The slots after the last found colour get the filler colour and an unticked box.
  for (int i = count; i < kLineColourCount; ++i) {
    colours[static_cast<std::size_t>(i)] = kEmptySlotColour;
    shown[static_cast<std::size_t>(i)] = 0;
  }
}

int CSelClr::OnInitDialog() {
  for (int i = 0; i < kLineColourCount; ++i) {
    const auto k = static_cast<std::size_t>(i);
    swatches[k].mode = kInertSwatch;
    swatches[k].AttachToDialog(*this, kSelClrSwatch + i);
    swatches[k].SetColour(colours[k]);
    SetCheck(kSelClrFirstBox + i, shown[k] != 0 ? 1 : 0);
  }
  return 1;
}

int CSelClr::OnCommand(int id, int code) {
  if (code != CodeClicked) return 0;
  // The box ids run on from the first one, so the difference is the slot number.
  if (id >= kSelClrFirstBox && id < kSelClrFirstBox + kLineColourCount) OnColourLine(id - kSelClrFirstBox);
  else if (id == kSelClrAllOn) OnAllOn();
  else if (id == kSelClrAllOff) OnAllOff();
  else return 0;
  return 1;
}

// When no line matched, nothing is redrawn. Otherwise the scene comes first and the tool overlay
// on top of it, and Present is called only if the overlay call returned 0.
void CSelClr::Apply() {
  if (!doc_->ShowLinesByColourKept(colours, shown)) return;
  doc_->RedrawScene();
  if (doc_->DrawToolOverlay() == 0) doc_->Present();
}

void CSelClr::OnColourLine(int i) {
  // All boxes are read into the checks, but only the changed one is taken over into the shown
  // flags.
  for (int k = 0; k < kLineColourCount; ++k) checks[static_cast<std::size_t>(k)] = Check(kSelClrFirstBox + k);
  shown[static_cast<std::size_t>(i)] = checks[static_cast<std::size_t>(i)];
  Apply();
}

// Sets boxes, checks and flags together so that they agree, then applies them once instead of once
// per colour.
void CSelClr::SetAll(std::int32_t on) {
  for (int k = 0; k < kLineColourCount; ++k) {
    checks[static_cast<std::size_t>(k)] = on;
    shown[static_cast<std::size_t>(k)] = on;
    SetCheck(kSelClrFirstBox + k, on);
  }
  Apply();
}

void CSelClr::OnAllOn() { SetAll(1); }
void CSelClr::OnAllOff() { SetAll(0); }

void CSelClr::OnOK() { EndDialog(kIdOk); }

// The flags must be filled before they are applied; the boxes are left alone because the dialog
// closes straight after.
void CSelClr::OnCancel() {
  shown.fill(1);
  Apply();
  EndDialog(kIdCancel);
}
