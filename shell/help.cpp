/*
 * Shows and prints a help text, and runs the About box with its web link and logo. ReadHelpFile
 * turns a file into UTF-8 for the edit control; Print takes the text back from that control and
 * LayOutText breaks it into rows and pages by measured width. The About box registers its window
 * classes on construction, then OnInitDialog binds the link and logo objects to the template's
 * windows and paints them. A click on the link goes through Open, which checks the address before
 * passing it to the installed opener or to the platform.
 */
#include "shell/help.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/runvalues.h"
#include "document/globals.h"
#include "tools/tdocapp.h"
#include "platform/feedback.h"
#include "platform/printers.h"
#include "platform/system.h"
#include "resources/shelldialogs.h"
#include "controls/common.h"

namespace {

// A help file larger than this is shown up to this size.
constexpr std::size_t kMaxHelpBytes = 8u << 20;

// Bytes of the UTF-8 sequence that starts with b (1 for a stray byte).
std::size_t SequenceLength(unsigned char b) {
  // Judged by the first byte alone: 0xE6, which starts "汉", gives 3. The bytes that should follow
  // may be missing, so the caller has to limit the result to the end of the text.
  if (b >= 0xF0) return 4;
  if (b >= 0xE0) return 3;
  if (b >= 0xC0) return 2;
  return 1;
}

// True when the bytes are well-formed UTF-8: no stray or missing continuation bytes, no
// overlong forms, no surrogates, nothing above U+10FFFF.
bool IsUtf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    std::size_t n = 0;
    char32_t cp = 0;
    char32_t least = 0;
    // n is the length, cp starts with the payload bits of the first byte and least is the smallest
    // code point that needs n bytes. 0xC0 and 0xC1 could only begin overlong forms, and anything
    // from 0xF5 up would exceed U+10FFFF, so both are refused here.
    if (b >= 0xC2 && b <= 0xDF) n = 2, cp = b & 0x1Fu, least = 0x80;
    else if (b >= 0xE0 && b <= 0xEF) n = 3, cp = b & 0x0Fu, least = 0x800;
    else if (b >= 0xF0 && b <= 0xF4) n = 4, cp = b & 0x07u, least = 0x10000;
    else return false;
    if (i + n > bytes.size()) return false;
    for (std::size_t k = 1; k < n; ++k) {
      const auto c = static_cast<unsigned char>(bytes[i + k]);
      if ((c & 0xC0u) != 0x80u) return false;
      cp = (cp << 6) | (c & 0x3Fu);
    }
    // Catches what the first byte cannot show: E0 80 80 has the right shape but decodes to 0,
    // which is below 0x800 and so overlong.
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n;
  }
  return true;
}

// Splits one line into pieces no wider than width (at least one character each).
std::vector<std::string> WrapLine(TDC& dc, const std::string& line, int width) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < line.size()) {
    std::size_t end = start;
    std::size_t lastFit = start;
    while (end < line.size()) {
      const std::size_t next = std::min(line.size(), end + SequenceLength(static_cast<unsigned char>(line[end])));
      // The whole piece is measured from its start each time. With a width of 100 and characters
      // 30 wide, three fit at 90 and the fourth would make 120, so the piece ends after three. The
      // lastFit test lets the first character through even if it is too wide; without it the piece
      // would be empty and the outer loop would not advance.
      if (dc.TextExtent(std::string_view(line).substr(start, next - start)).cx > width && lastFit > start) break;
      lastFit = next;
      end = next;
    }
    out.push_back(line.substr(start, lastFit - start));
    start = lastFit;
  }
  // An empty line still gives one empty piece, so it takes up a row in print.
  if (out.empty()) out.emplace_back();
  return out;
}

// A closing newline adds no extra line: "a\nb\n" gives two lines and "a\n\nb" three, while an
// empty text gives none.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) nl = text.size();
    lines.emplace_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return lines;
}

// The opener is shared by all links. As a static inside the function it is built on first use, so
// it does not depend on the order in which globals are initialised.
CStaticLink::TOpener& Opener() {
  static CStaticLink::TOpener opener;
  return opener;
}

void RegisterAboutClasses() {
  TWindowClass link;
  link.name = kLinkClass;
  link.cursorId = 517;
  link.hasBackground = true;
  link.background = kSysButtonFace;
  RegisterWindowClass(link);
  TWindowClass logo;
  logo.name = kLogoClass;
  logo.hasBackground = true;
  logo.background = kSysButtonFace;
  RegisterWindowClass(logo);
}

}  // namespace

// ---- help text ----

CDlgHelp::CDlgHelp(const char* titleIn, const char* pathIn) : CDlgHelp(THelpValues(titleIn, pathIn)) {}
CDlgHelp::CDlgHelp(const THelpValues& values) : TDialog(HelpTemplate()), THelpValues(values) {}
int RunHelp(THelpValues& values, TWinHandle owner) { return RunOnValues<CDlgHelp>(values, owner); }

std::string CDlgHelp::ReadHelpFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  // A file that cannot be opened gives an empty text and no message.
  if (!in) return {};
  std::vector<std::string> lines;
  std::string line;
  std::size_t total = 0;
  // The limit is tested between lines, so the line that crosses it is kept whole and no character
  // is cut in half.
  while (total < kMaxHelpBytes && std::getline(in, line)) {
    total += line.size() + 1;
    // The stream is binary, so the '\r' of a Windows line end is still there and has to be dropped
    // here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  // A file that is UTF-8 throughout is shown as it is; anything else is the code page's.
  bool utf8 = true;
  // Decided for the file as a whole: a single line that is not UTF-8 sends all lines through the
  // GBK conversion.
  for (const std::string& l : lines) utf8 = utf8 && IsUtf8(l);
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  // The mark is itself valid UTF-8 and passes the check above, so it has to be removed separately
  // or it would become part of the first line.
  if (utf8 && !lines.empty() && lines.front().starts_with(kBom)) lines.front().erase(0, kBom.size());
  std::string text;
  for (const std::string& l : lines) {
    text += utf8 ? l : GbkToUtf8(l);
    text += '\n';
  }
  return text;
}

int CDlgHelp::OnInitDialog() {
  if (!title.empty()) SetCaption(title);
  SetItemText(kHelpEdit, path.empty() ? std::string() : ReadHelpFile(path));
  return 1;
}

int CDlgHelp::OnCommand(int id, int code) {
  if (id == kHelpPrint && code == CodeClicked) {
    Print();
    return 1;
  }
  return 0;
}

int CDlgHelp::LayOutText(TDC& dc, TSizeI page, int dpi, std::string_view utf8,
                         const std::function<int()>& newPage) {
  if (dpi <= 0) dpi = 300;
  const int margin = dpi * 2 / 3;   // about 17 mm
  // At 300 dpi the margin is 200, so a page of 2480 by 3508 leaves rows 2080 wide and a bottom
  // limit of 3308. The lower bounds keep both values usable on a page smaller than its margins.
  const int width = std::max(1, page.cx - 2 * margin);
  const int bottom = std::max(margin + 1, page.cy - margin);
  // A point is 1/72 inch, so this is a ten-point font: 41 pixels at 300 dpi. It must be selected
  // before the measuring below, which depends on it.
  dc.SelectFont(TFontDesc{"宋体", std::max(1, dpi * 10 / 72), 400, false});
  dc.SetTransparent(true);
  dc.SetTextColour(0x000000);
  // The sample holds a tall letter, a descender and a Chinese character; a fifth of its height is
  // added as line spacing.
  const int lineHeight = std::max(1, dc.TextExtent("Hg汉").cy * 6 / 5);
  int drawn = 0;
  int y = margin;
  for (const std::string& line : SplitLines(utf8)) {
    for (const std::string& row : WrapLine(dc, line, width)) {
      // The second condition puts at least one row on a page: without it, a page too short for a
      // row would be left blank before the row was drawn on the next.
      if (y + lineHeight > bottom && y > margin) {
        // With no callback, or when it fails, the layout stops and returns the rows drawn so far.
        if (!newPage || !newPage()) return drawn;
        y = margin;
      }
      dc.TextOut(margin, y, row);
      y += lineHeight;
      ++drawn;
    }
  }
  return drawn;
}

int CDlgHelp::Print() {
  TDocApp* doc = Doc();
  if (doc == nullptr || doc->printers.empty()) return 0;
  if (printerIndex < 0 || printerIndex >= static_cast<int>(doc->printers.size())) return 0;
  const std::string& name = doc->printers[static_cast<std::size_t>(printerIndex)].name;
  TPrintJob job;
  if (!job.Begin(name, Caption())) return 0;
  TPrinterInfo info;
  // Falls back to 300 when the printer cannot be queried or reports no resolution.
  const int dpi = QueryPrinter(name, info) && info.dpiY > 0 ? info.dpiY : 300;
  // Prints what the edit control holds, not the file. The row count is ignored, so the job is
  // ended properly even if a new page failed.
  LayOutText(job.Dc(), job.PageSize(), dpi, ItemText(kHelpEdit), [&job] { return job.NewPage(); });
  return job.End();
}

// ---- the web link ----

int IsWebAddress(std::string_view url) {
  // Only the address is lowered for the comparison, so the prefixes passed in must be lower case.
  auto starts = [url](std::string_view prefix) {
    if (url.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
    return true;
  };
  std::size_t hostStart;
  if (starts("https://")) hostStart = 8;
  else if (starts("http://")) hostStart = 7;
  else return 0;
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7F) return 0;
  // A host: at least one character before the path, query or fragment, not an '@' trick.
  const std::size_t hostEnd = url.find_first_of("/?#", hostStart);
  const std::string_view authority = url.substr(hostStart, hostEnd == std::string_view::npos ? std::string_view::npos
                                                                                             : hostEnd - hostStart);
  // An '@' would mean that the text before it is a user name and the real host comes after it, and
  // a leading ':' is a port without a host.
  if (authority.empty() || authority.find('@') != std::string_view::npos || authority.front() == ':') return 0;
  return 1;
}

std::string AboutAddress() { return ProfileString("Settings", "HomePage", kDefaultAboutAddress); }

CStaticLink::CStaticLink() : target(AboutAddress()) {}

// Returns the previous opener so that the caller can put it back. Setting an empty one returns
// Open to OpenWebAddress.
CStaticLink::TOpener CStaticLink::SetOpener(TOpener opener) {
  TOpener old = std::move(Opener());
  Opener() = std::move(opener);
  return old;
}

int CStaticLink::Open() {
  TBusyCursor busy;
  int ok = 0;
  // The address is checked before either way of opening it, so an installed opener is not called
  // with a refused target.
  if (IsWebAddress(target)) ok = Opener() ? Opener()(target) : OpenWebAddress(target);
  if (!ok) {
    BeepHigh();
    return 0;
  }
  visited = 1;
  // Painted at once so that the visited colour shows without waiting for a paint message; an
  // object without a window only keeps the mark.
  if (Handle() != 0) {
    TDC dc = TDC::ForWindow(Handle());
    if (dc.IsValid()) Paint(dc);
  }
  return 1;
}

void CStaticLink::Paint(TDC& dc) {
  const TSizeI size = dc.Size();
  // The text is drawn transparent, so the old content has to be covered first.
  dc.FillRect(TRectI{0, 0, size.cx, size.cy}, TBrush{BrushSolid, kSysButtonFace});
  const TColour c = visited ? visitedColour : unvisitedColour;
  dc.SelectFont(TFontDesc{"宋体", 12, 400, false});
  dc.SetTransparent(true);
  dc.SetTextColour(c);
  dc.TextOut(0, 2, target);
  // Underlined: a line under the text's extent.
  const TSizeI ext = dc.TextExtent(target);
  // The text starts at row 2, so a height of 12 puts the line at row 13; in a lower window it
  // moves up to the last row.
  const int y = std::min(size.cy - 1, 2 + ext.cy - 1);
  const TPen old = dc.SelectPen(TPen{PenSolid, 1, c});
  dc.MoveTo(0, y);
  dc.LineTo(std::min(size.cx, ext.cx), y);
  dc.SelectPen(old);
}

std::int64_t CStaticLink::OnMessage(const TMsg& msg) {
  switch (msg.id) {
    case MsgPaint: {
      TDC dc = TDC::ForWindow(Handle());
      if (dc.IsValid()) Paint(dc);
      return 0;
    }
    case MsgLButtonDown:
      Open();
      return DefaultHandling(msg);
    default:
      return DefaultHandling(msg);
  }
}

// ---- the About box ----

CDlgAbout::CDlgAbout() : TDialog(AboutTemplate()) {
  // The template's link and picture are windows of our own classes.
  RegisterAboutClasses();
}

void CAboutLogo::Paint() {
  TDC dc = TDC::ForWindow(Handle());
  if (!dc.IsValid()) return;
  const TSizeI size = dc.Size();
  TBitmap bmp;
  // The bitmap from the resources is used when it loads; otherwise the simple drawing below takes
  // its place.
  if (bmp.LoadResource(kAboutLogo)) {
    dc.DrawBitmap(0, 0, bmp);
    return;
  }
  const int w = size.cx, h = size.cy;
  dc.FillRect(TRectI{0, 0, w, h}, TBrush{BrushSolid, MakeColour(250, 246, 232)});
  dc.FrameRect(TRectI{0, 0, w, h}, MakeColour(96, 96, 96));
  // The points are 64ths of the window, so the shape follows its size: in a window 128 wide the
  // first x is 28. Multiplying before dividing keeps the integer results from collapsing to 0.
  const TPointI outline[] = {
      {w * 14 / 64, h * 40 / 64}, {w * 16 / 64, h * 24 / 64}, {w * 26 / 64, h * 14 / 64},
      {w * 36 / 64, h * 16 / 64}, {w * 40 / 64, h * 28 / 64}, {w * 52 / 64, h * 34 / 64},
      {w * 56 / 64, h * 42 / 64}, {w * 50 / 64, h * 48 / 64}, {w * 20 / 64, h * 48 / 64}};
  dc.SelectPen(TPen{PenSolid, 2, MakeColour(0, 88, 180)});
  dc.SelectBrush(TBrush{BrushSolid, MakeColour(200, 220, 250)});
  dc.Polygon(outline);
  dc.SelectPen(TPen{PenDash, 1, MakeColour(160, 0, 160)});
  dc.MoveTo(w * 8 / 64, h * 56 / 64);
  dc.LineTo(w * 58 / 64, h * 56 / 64);
}

std::int64_t CAboutLogo::OnMessage(const TMsg& msg) {
  if (msg.id == MsgPaint) {
    Paint();
    return 0;
  }
  return DefaultHandling(msg);
}

int CDlgAbout::OnInitDialog() {
  // The handle test keeps a link that already has a window from being attached again, should this
  // run twice.
  if (TWinHandle w = ItemWindow(kAboutAddress); w != 0 && link.Handle() == 0 && AttachWindowObject(w, link)) {
    link.cursorId = 517;
    // The link draws its target itself, so the template's own text is removed from the window.
    SetWinText(w, "");
    TDC dc = TDC::ForWindow(w);
    if (dc.IsValid()) link.Paint(dc);
  }
  if (TWinHandle w = ItemWindow(kAboutLogo); w != 0 && logo.Handle() == 0 && AttachWindowObject(w, logo))
    logo.Paint();
  build = "Build 03102";
  SetItemText(kAboutBuild, build);
  return 1;
}
