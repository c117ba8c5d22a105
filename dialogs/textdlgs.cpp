/*
 * Lets the user type a text with its lettering size and direction, or pull a line from a library
 * file into the entry field. CTxtSlct reads the file each time it starts, keeps its lines as GBK
 * bytes and converts them to UTF-8 only for the list. The picked line travels back in chosen to
 * CTxtInp, which inserts it and stays open. CTxtInp takes the field contents into its values in
 * OnOK.
 */
#include "dialogs/textdlgs.h"

#include <cmath>
#include <fstream>
#include <iterator>

#include "dialogs/runvalues.h"
#include "document/globals.h"
#include "document/tdat.h"
#include "geometry/paths.h"
#include "platform/system.h"
#include "resources/textdialogs.h"

namespace {

float Divisor() { return HasDat() ? Dat().DisplayDivisor() : 100.0f; }

// The typed length in 0.01 mm; a number too large for a float reads as 0.
float ReadLength(const TDialog& dlg, int id) {
  // The product is formed in double and narrowed once: 12.5 typed with divisor 100 gives 1250.
  const float f = static_cast<float>(dlg.ItemNumber(id) * static_cast<double>(Divisor()));
  return std::isfinite(f) ? f : 0.0f;
}

}  // namespace

std::string TextLibraryPath() { return ProgramFolder() + kTextLibraryName; }

std::vector<std::string> SplitTextLibrary(std::string_view bytes) {
  std::vector<std::string> lines;
  std::string line;
  bool open = false;   // a line has begun that no break has ended yet
  for (char c : bytes) {
    if (lines.size() >= kMaxTextLibraryLines) return lines;
    if (c == '\n') {
      // Just the one CR next to the break belongs to it; a CR elsewhere stays in the text.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(std::move(line));
      line.clear();
      open = false;
      continue;
    }
    // Set before the NUL test, so a last line holding nothing but NUL bytes still counts, as an
    // empty line. "a\n" leaves open false and gives one line, not two.
    open = true;
    if (c != '\0') line.push_back(c);
  }
  if (open && lines.size() < kMaxTextLibraryLines) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  return lines;
}

bool ReadTextLibrary(const std::string& path, std::vector<std::string>& lines) {
  lines.clear();
  // Opening at the end makes tellg the file size; binary mode keeps CR bytes and makes that size
  // match what read delivers.
  std::ifstream in(NativePath(path), std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  // tellg answers -1 on failure, so the sign is tested before the cast, which would turn it into a
  // huge number.
  if (size < 0 || static_cast<unsigned long long>(size) > kMaxTextLibraryBytes) return false;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  in.seekg(0);
  if (size > 0 && !in.read(bytes.data(), size)) return false;
  lines = SplitTextLibrary(bytes);
  return true;
}

// ---- CTxtSlct ----

CTxtSlct::CTxtSlct(std::string path, TPointI at)
    : TDialog(kTxtSlctTemplateId), libraryPath(std::move(path)), position(at) {}

int CTxtSlct::OnInitDialog() {
  MoveTo(position);
  ClearItems(kTxtSlctList);
  // A library that does not open lists nothing; the user closes the list and types.
  ReadTextLibrary(libraryPath, lines_);
  for (const std::string& line : lines_) AddItem(kTxtSlctList, GbkToUtf8(line));
  return 1;
}

int CTxtSlct::OnCommand(int id, int code) {
  if (id != kTxtSlctList || code != CodeChanged) return 0;
  const int sel = Selection(kTxtSlctList);
  if (sel < 0 || static_cast<std::size_t>(sel) >= lines_.size()) return 1;
  // The row number indexes lines_, so the list must keep the order in which OnInitDialog added the
  // lines. Taking the stored bytes avoids a conversion back from UTF-8.
  chosen = lines_[static_cast<std::size_t>(sel)];
  EndDialog(kIdOk);
  return 1;
}

// ---- CTxtInp ----

CTxtInp::CTxtInp() : CTxtInp(TTxtInpValues{}) {}
CTxtInp::CTxtInp(const TTxtInpValues& values) : TDialog(kTxtInpTemplateId), TTxtInpValues(values) {}
int RunTxtInp(TTxtInpValues& values, TWinHandle owner) { return RunOnValues<CTxtInp>(values, owner); }

// GiveFontSettings is the mirror of this; a setting added to one belongs in the other.
void TTxtInpValues::TakeFontSettings(const TFont& font) {
  width = font.width;
  height = font.height;
  vertical = font.vertical;
}

void TTxtInpValues::GiveFontSettings(TFont& font) const {
  font.width = width;
  font.height = height;
  font.vertical = vertical;
}

int CTxtInp::OnInitDialog() {
  // The field keeps one decimal, so with divisor 100 a width of 1234 shows as 12.3 and OK stores
  // 1230.
  SetItemNumber(kTxtInpWidth, static_cast<double>(width / Divisor()), 1);
  SetItemNumber(kTxtInpHeight, static_cast<double>(height / Divisor()), 1);
  ClearItems(kTxtInpDirection);
  AddItem(kTxtInpDirection, "横排");
  AddItem(kTxtInpDirection, "竖排");
  // OnOK reads the direction back by index, so the order of the two entries above is part of the
  // meaning: 0 horizontal, 1 vertical.
  SetSelection(kTxtInpDirection, vertical == 1 ? 1 : 0);
  SetItemText(kTxtInpText, GbkToUtf8(text));
  return 1;
}

int CTxtInp::OnCommand(int id, int code) {
  if (id != kTxtInpLibrary || code != CodeClicked) return 0;
  ChooseFromLibrary();
  return 1;
}

void CTxtInp::ChooseFromLibrary() {
  // The list opens right below this dialog, on its left edge.
  const TRectI r = ScreenRect();
  CTxtSlct list(libraryPath, TPointI{r.left, r.bottom});
  if (list.DoModal(Owner()) == kIdOk) ReplaceEditSelection(kTxtInpText, GbkToUtf8(list.chosen));
  // Runs after a cancelled list too, so typing can go on in either case.
  FocusItem(kTxtInpText);
}

void CTxtInp::OnOK() {
  result = Utf8ToGbk(ItemText(kTxtInpText));
  text = result;
  width = ReadLength(*this, kTxtInpWidth);
  height = ReadLength(*this, kTxtInpHeight);
  vertical = Selection(kTxtInpDirection) == 1 ? 1 : 0;
  EndDialog(kIdOk);
}
