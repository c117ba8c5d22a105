// Text entry: "请输入字串" takes a text with the size and direction of its stroke lettering;
// its button "字串选择" opens the text library "字串选择", the lines of the file Qolm.str in
// the program folder, and a chosen line goes into the entry field at the caret (over the
// selection).
//
// Texts are the legacy code page's bytes (GBK) in the members and in the file, UTF-8 only in
// the controls. Lengths are 0.01 mm, shown with "%.1f" in millimetres or, with the settings'
// centimetre flag, in centimetres.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/font.h"
#include "io/textdlgs_values.h"
#include "geometry/pixels.h"
#include "platform/dialogs.h"

// The library file's name in the program folder.
inline constexpr const char* kTextLibraryName = "Qolm.str";
// Largest library file read (bytes); a larger one lists nothing.
inline constexpr std::size_t kMaxTextLibraryBytes = 1 << 20;
// Most lines listed; later ones are left out.
inline constexpr std::size_t kMaxTextLibraryLines = 10000;

// The lines of a library file's bytes in file order: CRLF or LF ends a line, the break is
// removed, empty lines stay, a last line without a break counts, NUL bytes are dropped;
// at most kMaxTextLibraryLines.
std::vector<std::string> SplitTextLibrary(std::string_view bytes);
// Reads the library file (native path); false with no lines when it does not open, cannot
// be read whole or is larger than kMaxTextLibraryBytes.
bool ReadTextLibrary(const std::string& path, std::vector<std::string>& lines);

// "字串选择" (template 530): the list of library texts, opened with its top left corner at
// position. A change of the list's selection takes that line and ends with kIdOk at once;
// Enter ends with kIdOk and nothing chosen; Esc and the close box with kIdCancel.
class CTxtSlct : public TDialog {
 public:
  CTxtSlct(std::string libraryPath, TPointI position);

  int OnInitDialog() override;
  int OnCommand(int id, int code) override;

  std::string libraryPath;
  std::string chosen;   // GBK, empty until a line is chosen
  TPointI position;

 private:
  std::vector<std::string> lines_;
};

// "请输入字串" (template 531), on the values of io/textdlgs_values.h.
class CTxtInp : public TDialog, public TTxtInpValues {
 public:
  CTxtInp();
  explicit CTxtInp(const TTxtInpValues& values);

  int OnInitDialog() override;
  int OnCommand(int id, int code) override;
  void OnOK() override;

 private:
  void ChooseFromLibrary();
};
