// Printers: the list with the default first, each with its page size and resolution, and
// a printer device context for one document of one page. A printer named "PDF:<path>"
// prints to that PDF file (used by tests and where no printer exists).
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/draw.h"

struct TPrinterInfo {
  std::string name;         // the system's name of the printer, by which it is opened
  std::string description;  // what the user reads: the printer's own description (the name without one)
  std::string port;
  bool isDefault = false;
  int paperWidthMm = 0;
  int paperHeightMm = 0;
  int widthPixels = 0;
  int heightPixels = 0;
  int dpiX = 0;
  int dpiY = 0;
};

// The system's printers, the default one first and the others in the system's order,
// then "PDF:<path>" when the profile names a file as PDF= under [Printers]; empty when
// there are none.
std::vector<TPrinterInfo> EnumeratePrinters();
// The page of one printer by name (for "PDF:<path>" an A4 page at 300 dpi); 0 when unknown.
int QueryPrinter(std::string_view name, TPrinterInfo& info);

// What a job's pages are drawn on: a page image that Dc() draws on (with the lines and
// texts over it), or the lines and texts alone (Dc() then draws nowhere), which needs no
// image of the page however fine the printer's resolution.
enum class TPrintSurface { ImageAndLines, LinesOnly };

// One document: Begin opens it on its first page, Dc() draws on the page in device pixels,
// NewPage starts the next page, End prints it. Destroying an unfinished job abandons it.
class TPrintJob {
 public:
  TPrintJob();
  ~TPrintJob();
  TPrintJob(const TPrintJob&) = delete;
  TPrintJob& operator=(const TPrintJob&) = delete;
  int Begin(std::string_view printerName, std::string_view documentName,
            TPrintSurface surface = TPrintSurface::ImageAndLines);
  TDC& Dc();
  // The whole paper in device pixels, and the device pixels per inch; 0 when not open.
  TSizeI PageSize() const;
  int Dpi() const;
  // The paper's width (x) and height (y) in millimetres, unrounded; 0 when not open.
  TPointF PaperSizeMm() const;
  // Drawn on the page over what Dc() drew, as the printer's own lines and text (a PDF keeps
  // the text as text): a polyline in device pixels, and a line of text (UTF-8) whose top
  // left corner is at (x, y), in type of that many pixels.
  void DrawPolyline(std::span<const TPointI> points);
  // A pen line: a polyline in (fractional) device pixels, in that colour and that many
  // pixels wide, with round ends and joins.
  void DrawPenLine(std::span<const TPointF> points, TColour colour, double widthPixels);
  void DrawText(int x, int y, std::string_view utf8, int heightPixels);
  // Sends the page drawn so far and gives Dc() a blank one; 0 when the job is not open or
  // the printer refused the page.
  int NewPage();
  int End();
 private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};
