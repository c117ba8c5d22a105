// The print command's output: the marked paths of the current page at true size on the
// page's printer, through the page's print calibration, tiled when the sheet is larger
// than the paper. It runs on the user-interface thread with its progress in the prompt
// pane; Esc abandons the job before anything reaches the printer.
#include "output/tdocplot_print.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "document/globals.h"
#include "document/linecolours.h"
#include "document/shellhooks.h"
#include "document/tdat.h"
#include "geometry/polygon.h"
#include "model/pltc.h"
#include "output/progress.h"
#include "output/tdocplot.h"
#include "platform/feedback.h"
#include "platform/message_box.h"
#include "platform/printers.h"
#include "platform/system.h"
#include "platform/windows.h"

namespace {

constexpr int kPanePrompt = 3;
// World units (0.01 mm) per metre: the unit of the calibration's offsets.
constexpr double kUnitsPerMetre = 100000.0;
// The sheet may be this much larger than the paper and still go on one page, in mm.
constexpr double kFitSlack = 1.0;
// A path this close past the paper's edge is still on it (float rounding), in mm.
constexpr double kOnPaperTolerance = 1e-3;
// The smallest tile worth printing, in mm.
constexpr double kMinTile = 10.0;
// Crop marks: this far from the tile's corner, this long, this wide (mm).
constexpr double kMarkGap = 1.0;
constexpr double kMarkLength = 6.0;
constexpr double kMarkWidth = 0.1;
// The tile label: its height and where it starts in the top margin (mm).
constexpr double kLabelHeight = 3.5;
constexpr double kLabelTop = 4.0;
// Half the width of the cross that stands for a path of one point (mm).
constexpr double kPointCross = 0.5;

bool Positive(double v) { return std::isfinite(v) && v > 0; }

double ScaleOr1(float v) { return Positive(v) ? static_cast<double>(v) : 1.0; }
double OffsetOr0(float v) { return std::isfinite(v) ? static_cast<double>(v) * kUnitsPerMetre : 0.0; }

// A world point on the calibrated sheet, in mm from the sheet's top left corner, y down.
TPointF OnSheet(const TPrintPlan& plan, TPointF p) {
  const double x = static_cast<double>(p.x) * plan.scaleX + plan.offsetX;
  const double y = plan.sheetHeight - (static_cast<double>(p.y) * plan.scaleY + plan.offsetY);
  return {static_cast<float>(x / 100.0), static_cast<float>(y / 100.0)};
}

// The box of a world box on the calibrated sheet, mm.
TBoxF CalibratedBox(const TPrintPlan& plan, const TBoxF& world) {
  const TPointF a = OnSheet(plan, {world.x0, world.y1});
  const TPointF b = OnSheet(plan, {world.x1, world.y0});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

struct TSheetLine {
  std::vector<TPointF> points;  // mm on the sheet
  TBoxF box;
  TColour colour;
};

// Whether the path goes on paper: marked to send and drawn.
bool Printed(const TOutNode& n) { return (n.flags & kOutSend) != 0 && (n.flags & kOutNotDrawn) == 0 && !n.points.empty(); }

bool Overlaps(const TBoxF& a, const TBoxF& b) { return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1; }

// The runs of the polyline inside the box, each moved by shift; appended to out.
void ClipInto(const std::vector<TPointF>& pts, const TBoxF& box, TPointF shift, TColour colour,
              std::vector<TPrintLine>& out) {
  TPrintLine run{{}, colour, kPrintPenWidth};
  auto flush = [&] {
    if (run.points.size() >= 2) {
      for (TPointF& p : run.points) p = {p.x + shift.x, p.y + shift.y};
      out.push_back(run);
    }
    run.points.clear();
  };
  for (std::size_t i = 1; i < pts.size(); ++i) {
    TPointF a = pts[i - 1], b = pts[i];
    if (ClipSegmentToRect(box, a, b) == 0) {
      flush();
      continue;
    }
    // An end inside the box is left as it was, so a run goes on where the last one ended.
    if (run.points.empty() || run.points.back().x != a.x || run.points.back().y != a.y) {
      flush();
      run.points.push_back(a);
    }
    run.points.push_back(b);
  }
  flush();
}

// The two short strokes at each corner of the tile, outside it.
void AddCropMarks(const TPrintPlan& plan, std::vector<TPrintLine>& lines) {
  const double x0 = plan.margin, y0 = plan.margin;
  const double x1 = x0 + plan.tileWidth, y1 = y0 + plan.tileHeight;
  auto stroke = [&](double ax, double ay, double bx, double by) {
    lines.push_back({{{static_cast<float>(ax), static_cast<float>(ay)}, {static_cast<float>(bx), static_cast<float>(by)}},
                     0x000000,
                     kMarkWidth});
  };
  for (const double x : {x0, x1}) {
    for (const double y : {y0, y1}) {
      const double sx = x == x0 ? -1 : 1, sy = y == y0 ? -1 : 1;
      stroke(x + sx * kMarkGap, y, x + sx * (kMarkGap + kMarkLength), y);
      stroke(x, y + sy * kMarkGap, x, y + sy * (kMarkGap + kMarkLength));
    }
  }
}

// The world box of what is printed, the crosses of one-point paths included; false when
// nothing is.
bool PrintedBox(const PLTC& page, TBoxF& box) {
  bool any = false;
  for (const TOutNode* n = page.paths; n != nullptr; n = n->next) {
    if (!Printed(*n)) continue;
    std::vector<TPointF> pts = n->points;
    if (pts.size() == 1) {
      const TPointF c = pts.front();
      const auto dx = static_cast<float>(kPointCross * 100.0 / ScaleOr1(page.cut.printScaleX));
      const auto dy = static_cast<float>(kPointCross * 100.0 / ScaleOr1(page.cut.printScaleY));
      pts = {{c.x - dx, c.y - dy}, {c.x + dx, c.y + dy}};
    }
    if (!any) BoundingBox(box, pts);
    else ExtendBox(box, pts);
    any = true;
  }
  return any;
}

}  // namespace

int PlanPrint(TPointF sheet, const TCutSettings& cut, double paperWidthMm, double paperHeightMm, TPrintPlan& plan,
              const TBoxF* printed) {
  plan = TPrintPlan{};
  if (!Positive(sheet.x) || !Positive(sheet.y) || !Positive(paperWidthMm) || !Positive(paperHeightMm)) return 0;
  TPrintPlan p;
  p.scaleX = ScaleOr1(cut.printScaleX);
  p.scaleY = ScaleOr1(cut.printScaleY);
  p.offsetX = OffsetOr0(cut.printOffsetX);
  p.offsetY = OffsetOr0(cut.printOffsetY);
  p.sheetHeight = static_cast<double>(sheet.y) * p.scaleY;
  // Where the sheet, and what is printed of it, land once calibrated (mm on the paper).
  const TBoxF calibrated = CalibratedBox(p, {0, 0, sheet.x, sheet.y});
  auto onPaper = [&](const TBoxF& b, double slack) {
    return b.x0 >= -slack && b.y0 >= -slack && b.x1 <= paperWidthMm + slack && b.y1 <= paperHeightMm + slack;
  };
  // The slack is for the sheet's size, which the device dialog rounds to whole millimetres;
  // what is printed goes on one page only where every path of it lies on the paper.
  const bool onePage =
      printed != nullptr ? onPaper(CalibratedBox(p, *printed), kOnPaperTolerance) : onPaper(calibrated, kFitSlack);
  if (onePage) {
    p.tileWidth = paperWidthMm;
    p.tileHeight = paperHeightMm;
    p.columns = p.rows = 1;
    plan = p;
    return 1;
  }
  p.margin = kPrintTileMargin;
  p.tileWidth = paperWidthMm - 2 * p.margin;
  p.tileHeight = paperHeightMm - 2 * p.margin;
  if (p.tileWidth < kMinTile || p.tileHeight < kMinTile) return 0;
  // The tiles run from the paper's corner, or from the calibrated sheet's where the
  // calibration moves it before that: nothing of the sheet falls outside them.
  p.originX = std::min(0.0, static_cast<double>(calibrated.x0));
  p.originY = std::min(0.0, static_cast<double>(calibrated.y0));
  // A hair's breadth over a tile edge asks for no further tile.
  const double columns = std::ceil((calibrated.x1 - p.originX) / p.tileWidth - 1e-9);
  const double rows = std::ceil((calibrated.y1 - p.originY) / p.tileHeight - 1e-9);
  if (!std::isfinite(columns) || !std::isfinite(rows)) return 0;
  plan.columns = static_cast<int>(std::clamp(columns, 1.0, static_cast<double>(kMaxPrintPages) + 1));
  plan.rows = static_cast<int>(std::clamp(rows, 1.0, static_cast<double>(kMaxPrintPages) + 1));
  if (static_cast<long long>(plan.columns) * plan.rows > kMaxPrintPages) return 0;
  p.columns = plan.columns;
  p.rows = plan.rows;
  plan = p;
  return 1;
}

TColour PrintPenColour(int32_t pen, const std::array<int32_t, 16>& pens) {
  for (std::size_t i = 0; i < pens.size(); ++i)
    if (pens[i] == pen && kLineColours[i].colour != 0xFFFFFF) return kLineColours[i].colour;
  return 0x000000;
}

std::vector<TPrintPage> LayOutPrintPages(const PLTC& page, const TPrintPlan& plan, const std::array<int32_t, 16>& pens) {
  std::vector<TPrintPage> out;
  if (plan.columns < 1 || plan.rows < 1) return out;
  std::vector<TSheetLine> lines;
  auto add = [&](std::vector<TPointF> pts, TColour colour) {
    TBoxF box;
    BoundingBox(box, pts);
    lines.push_back({std::move(pts), box, colour});
  };
  for (const TOutNode* n = page.paths; n != nullptr; n = n->next) {
    if (!Printed(*n)) continue;
    const TColour colour = PrintPenColour(static_cast<int32_t>((n->flags & kOutToolNumberMask) >> kOutToolNumberShift), pens);
    std::vector<TPointF> pts;
    pts.reserve(n->points.size());
    for (const TPointF& p : n->points) pts.push_back(OnSheet(plan, p));
    if (pts.size() == 1) {
      const TPointF c = pts.front();
      const auto d = static_cast<float>(kPointCross);
      add({{c.x - d, c.y}, {c.x + d, c.y}}, colour);
      pts = {{c.x, c.y - d}, {c.x, c.y + d}};
    }
    add(std::move(pts), colour);
  }
  for (int r = 0; r < plan.rows; ++r) {
    for (int c = 0; c < plan.columns; ++c) {
      const double left = plan.originX + c * plan.tileWidth, top = plan.originY + r * plan.tileHeight;
      const TBoxF tile{static_cast<float>(left), static_cast<float>(top), static_cast<float>(left + plan.tileWidth),
                       static_cast<float>(top + plan.tileHeight)};
      const TPointF shift{static_cast<float>(plan.margin - left), static_cast<float>(plan.margin - top)};
      TPrintPage printed;
      printed.row = r + 1;
      printed.column = c + 1;
      for (const TSheetLine& l : lines)
        if (Overlaps(l.box, tile)) ClipInto(l.points, tile, shift, l.colour, printed.lines);
      if (printed.lines.empty()) continue;
      if (plan.Tiled()) {
        AddCropMarks(plan, printed.lines);
        printed.label = "第" + std::to_string(r + 1) + "行 第" + std::to_string(c + 1) + "列 (共" +
                        std::to_string(plan.rows) + "行" + std::to_string(plan.columns) + "列)";
        printed.labelAt = {static_cast<float>(plan.margin + 2 * kMarkGap), static_cast<float>(kLabelTop)};
        printed.labelHeight = kLabelHeight;
      }
      out.push_back(std::move(printed));
    }
  }
  return out;
}

int PrintPage(const PLTC& page, const std::string& printerName) {
  TPrintJob job;
  const std::string title = page.name.empty() ? std::string("打印") : GbkToUtf8(page.name);
  if (printerName.empty() || !job.Begin(printerName, title, TPrintSurface::LinesOnly) || job.Dpi() <= 0) {
    MessageBoxKind(kBoxWarn, "不能打开打印机 " + printerName);
    return 0;
  }
  // Until its first page is sent the job has reached nothing: a refusal below abandons it.
  const TPointF paper = job.PaperSizeMm();
  TBoxF printed{};
  const bool any = PrintedBox(page, printed);
  TPrintPlan plan;
  if (!PlanPrint(page.cut.SheetSize(), page.cut, paper.x, paper.y, plan, any ? &printed : nullptr)) {
    if (plan.columns > 0)
      MessageBoxKind(kBoxWarn, "图纸要分成 " + std::to_string(static_cast<long long>(plan.columns) * plan.rows) +
                                   " 页打印，超出了上限 " + std::to_string(kMaxPrintPages) + " 页！");
    else
      MessageBoxKind(kBoxWarn, "打印纸太小，不能打印！");
    return 0;
  }
  const std::vector<TPrintPage> pages = LayOutPrintPages(page, plan, Dat().keptWords);
  if (pages.empty()) {
    BeepHigh();
    MessageBoxKind(kBoxInform, "没有可打印的路径：超出图纸边界、隐藏、不画出或没有刀具的路径都不打印。");
    return 0;
  }
  TBusyCursor busy;
  const double perMm = job.Dpi() / 25.4;
  std::size_t total = 0;
  for (const TPrintPage& p : pages) total += p.lines.size();
  bool cancelled = false, refused = false;
  {
    TLayoutProgress progress("打印", static_cast<int>(std::min<std::size_t>(total, INT32_MAX)));
    int done = 0;
    std::vector<TPointF> px;
    for (std::size_t i = 0; i < pages.size() && !cancelled && !refused; ++i) {
      const TPrintPage& p = pages[i];
      if (i > 0 && !job.NewPage()) {
        refused = true;
        break;
      }
      for (const TPrintLine& l : p.lines) {
        if (!progress.Step(done)) {
          cancelled = true;
          break;
        }
        done = done < INT32_MAX ? done + 1 : done;
        px.clear();
        for (const TPointF& q : l.points)
          px.push_back({static_cast<float>(q.x * perMm), static_cast<float>(q.y * perMm)});
        job.DrawPenLine(px, l.colour, l.width * perMm);
      }
      if (!p.label.empty())
        job.DrawText(static_cast<int>(std::lround(p.labelAt.x * perMm)),
                     static_cast<int>(std::lround(p.labelAt.y * perMm)), p.label,
                     std::max(1, static_cast<int>(std::lround(p.labelHeight * perMm))));
    }
  }
  if (cancelled) {
    // The job is abandoned unfinished: the printer gets nothing.
    BeepLow();
    Shell().SetPaneText(kPanePrompt, "打印已取消");
    return 0;
  }
  if (refused || !job.End()) {
    MessageBoxKind(kBoxWarn, "打印机没有接受样板！");
    Shell().SetPaneText(kPanePrompt, "打印失败");
    return 0;
  }
  Shell().SetPaneText(kPanePrompt, "打印完成，共 " + std::to_string(pages.size()) + " 页");
  return 1;
}

void TDocPlot::PrintMarkedPaths() {
  PLTC& page = CurrentPageOf();
  const int count = static_cast<int>(printers.size());
  const int chosen = page.cut.printerIndex >= 0 && page.cut.printerIndex < count ? page.cut.printerIndex : 0;
  PrintPage(page, count > 0 ? printers[static_cast<std::size_t>(chosen)].name : std::string());
  // Whatever the print's end, the marks go: a cut that follows marks the page afresh.
  for (TOutNode* n = page.paths; n != nullptr; n = n->next) n->flags &= ~(kOutSkip | kOutSend);
  if (cur.backScreen != 0) {
    RedrawBackScreen();
    Present();
  }
}
