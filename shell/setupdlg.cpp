/*
 * Lets the user pick a preset area or type a custom width and height. The setup record holds the
 * sizes in 0.01 mm, and the two fields only show them in the display unit. RefreshFields writes
 * the fields after a list choice, EnterField swaps in a bare number for editing, and LeaveField
 * parses the text back when the focus moves on or OK is pressed. OnOK closes the dialog for a
 * custom area only once both sizes have passed.
 */
#include "shell/setupdlg.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "document/globals.h"
#include "document/tdat.h"
#include "platform/message_box.h"
#include "platform/resources.h"
#include "resources/shelldialogs.h"

namespace {

constexpr const char* kAreaNames[] = {"A3", "A1", "A0", "A00", "自定义尺寸"};

bool Centimetres() { return HasDat() && Dat().displayUnit != 0; }
// Stored units in one shown unit: 29700 shows as 297.0 in millimetres and as 29.7 in centimetres.
float Divisor() { return Centimetres() ? 1000.0f : 100.0f; }
const char* UnitWord() { return Centimetres() ? "厘米" : "毫米"; }

int FieldIndex(int id) { return id == kNewDrwWidth ? 0 : 1; }
bool IsField(int id) { return id == kNewDrwWidth || id == kNewDrwHeight; }

std::string Bare(float size) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(size / Divisor()));
  return buf;
}

// The number a user typed, in the shown unit, optionally followed by the unit word; false
// for anything else.
bool ParseSize(std::string_view text, double& out) {
  auto isSpace = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end == text.data()) return false;
  std::string_view rest(end, static_cast<std::size_t>(text.data() + text.size() - end));
  while (!rest.empty() && isSpace(rest.front())) rest.remove_prefix(1);
  // Only the unit word now on display may follow the number, so a centimetre text is refused while
  // millimetres are shown instead of being read ten times too small.
  if (!rest.empty() && rest != UnitWord()) return false;
  // from_chars also reads "inf" and "nan" as numbers.
  if (!std::isfinite(v)) return false;
  out = v;
  return true;
}

bool ValidSize(float size) { return std::isfinite(size) && size > 0.0f && size <= kMaxCustomArea; }

}  // namespace

CNewDrw::CNewDrw(const TFrontSetup& s) : TDialog(NewDrwTemplate()), setup(s) {}

bool CNewDrw::Custom() const { return setup.inputArea < kAreaA3 || setup.inputArea > kAreaA00; }

float& CNewDrw::Stored(int id) { return id == kNewDrwWidth ? setup.customWidth : setup.customHeight; }

std::string CNewDrw::FormatSize(float size) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%.1f%s", static_cast<double>(size / Divisor()), UnitWord());
  return buf;
}

int CNewDrw::OnInitDialog() {
  ClearItems(kNewDrwArea);
  for (const char* name : kAreaNames) AddItem(kNewDrwArea, name);
  // An area index outside the list is the custom size, as the working area reads it.
  SetSelection(kNewDrwArea, Custom() ? kAreaCustom : setup.inputArea);
  RefreshFields();
  return 1;
}

void CNewDrw::RefreshFields() {
  const bool custom = Custom();
  for (int id : {kNewDrwWidth, kNewDrwHeight}) {
    float size;
    if (custom) size = Stored(id);
    else size = id == kNewDrwWidth ? kInputAreaSizes[static_cast<std::size_t>(setup.inputArea)].x
                                   : kInputAreaSizes[static_cast<std::size_t>(setup.inputArea)].y;
    SetItemText(id, FormatSize(size));
    EnableItem(id, custom);
    edited_[static_cast<std::size_t>(FieldIndex(id))] = false;
  }
}

// A field already being edited keeps the user's text. Otherwise the bare number is remembered in
// shown_, and LeaveField compares against it to tell a real change.
void CNewDrw::EnterField(int id) {
  if (!Custom()) return;
  const std::size_t i = static_cast<std::size_t>(FieldIndex(id));
  if (!edited_[i]) {
    shown_[i] = Bare(Stored(id));
    SetItemText(id, shown_[i]);
    SelectAllText(id);
  }
}

// On 0 the stored value and the edited mark stay as they were, so OnOK judges the same text again.
int CNewDrw::LeaveField(int id) {
  if (!Custom()) return 1;
  const std::size_t i = static_cast<std::size_t>(FieldIndex(id));
  const std::string text = ItemText(id);
  // Text the user did not change keeps the stored value exactly: the shown number is
  // rounded to one decimal.
  if (!edited_[i] || text == shown_[i]) {
    edited_[i] = false;
    SetItemText(id, FormatSize(Stored(id)));
    return 1;
  }
  double v = 0;
  if (!ParseSize(text, v)) return 0;
  const double size = v * static_cast<double>(Divisor());
  // Compared as double, before the narrowing to float. In millimetres 10000 gives 1000000 and
  // passes, while 10000.1 is refused.
  if (!(size > 0.0) || size > static_cast<double>(kMaxCustomArea)) return 0;
  Stored(id) = static_cast<float>(size);
  edited_[i] = false;
  SetItemText(id, FormatSize(Stored(id)));
  return 1;
}

int CNewDrw::OnCommand(int id, int code) {
  if (id == kNewDrwArea && code == CodeChanged) {
    const int sel = Selection(kNewDrwArea);
    if (sel >= 0) {
      setup.inputArea = sel;
      RefreshFields();
    }
    return 1;
  }
  if (IsField(id) && code == CodeChanged) {
    edited_[static_cast<std::size_t>(FieldIndex(id))] = true;
    return 1;
  }
  if (code == CodeFocus) {
    // The result is ignored here: a bad text stays in its field for OnOK to refuse.
    if (IsField(focused_) && focused_ != id) LeaveField(focused_);
    focused_ = id;
    if (IsField(id)) EnterField(id);
    return 1;
  }
  return 0;
}

void CNewDrw::OnOK() {
  if (Custom()) {
    for (int id : {kNewDrwWidth, kNewDrwHeight}) {
      // LeaveField accepts an unedited field without looking at its value, so ValidSize is needed
      // to catch a stored size of, say, 0.
      if (!LeaveField(id) || !ValidSize(Stored(id))) {
        MessageBoxId(kStrBadCustomArea, kBoxWarn);
        // Set before FocusItem, so that a focus notice for this field does not make OnCommand
        // leave it again.
        focused_ = id;
        FocusItem(id);
        EnterField(id);
        return;
      }
    }
  }
  EndDialog(kIdOk);
}
