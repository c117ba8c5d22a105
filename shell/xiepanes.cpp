/*
 * Paints the two preview panes: a line of text about a pattern file's version and sizes, and its
 * outline drawn as strokes. Both painters only read the fields set beforehand and keep nothing
 * between calls. They draw into one shared context, so each puts back the font, colours, pen and
 * modes it changed.
 */
#include "shell/xiepanes.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>

#include "document/globals.h"
#include "document/tdat.h"
#include "model/file/preview.h"
#include "platform/draw.h"
#include "platform/system.h"
#include "controls/common.h"

namespace {

// Point sizes at the screen's 96 dots per inch: 11 points are 15 pixels, 10 points 13.
constexpr int kVersionFontHeight = 15;
constexpr int kFieldFontHeight = 13;
// The caption in the dialogs' own font: 9-point "宋体".
constexpr int kCaptionFontHeight = 12;
constexpr TColour kVersionColour = 0x000080;
constexpr TColour kCaptionColour = 0x800000;
// The pixel range a drawn point is clamped to.
constexpr std::int64_t kPixelLimit = 32767;

const char* VersionText(int version) {
  switch (version) {
    case kPreviewV65:
      return "V6.5";
    case kPreviewV63:
      return "V6";
    case kPreviewV50:
      return "V5";
    case kPreviewUnknown:
      return "无效格式";
    // A code not listed gives null, and OnPaint then leaves out the version text but can still
    // draw the size fields.
    default:
      return nullptr;
  }
}

// value with `decimals` digits after the point, in the C locale.
std::string Fixed(float value, int decimals) {
  char buf[64];
  // The buffer holds any float at the one decimal used here: at most 39 digits, a sign, the point
  // and the decimal. to_chars writes no closing zero, so the string is built from the range.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  if (ec != std::errc()) return "0";
  return std::string(buf, end);
}

std::string ShoeClassText(int shoeClass) {
  if (!HasDat()) return {};
  return GbkToUtf8(Dat().ShoeClassName(shoeClass));
}

int ClampPixel(std::int64_t v) {
  return static_cast<int>(std::clamp(v, -kPixelLimit, kPixelLimit));
}

}  // namespace

void CXieParam::OnPaint(TDC& dc, TSizeI size) const {
  dc.FillRect(TRectI{0, 0, size.cx, size.cy}, TBrush{BrushSolid, kSysButtonFace});
  // The background is already filled, so an earlier summary is wiped even when there is nothing to
  // show.
  if (version <= 0) return;
  const bool transparent = dc.SetTransparent(true);
  const TFontDesc oldFont = dc.SelectFont(TFontDesc{"SYSTEM", kVersionFontHeight});
  const TColour oldColour = dc.SetTextColour(kVersionColour);
  if (const char* text = VersionText(version)) dc.TextOut(0, 0, text);
  if (version > 10) {
    const TSizeSeries& s = series;
    dc.SelectFont(TFontDesc{"宋体", kFieldFontHeight});
    dc.SetTextColour(0x000000);
    dc.TextOut(30, 2, ShoeClassText(s.shoeClass));
    char base[16];
    std::snprintf(base, sizeof base, s.base < 100 ? "%4d" : "%3d", static_cast<int>(s.base));
    dc.TextOut(60, 2, base);
    dc.TextOut(90, 2, (s.flags & kSeriesComputed) != 0 ? "标准" : "自定");
    dc.TextOut(130, 2, Fixed(s.baseLength, 0) + " " + Fixed(s.lengthStep, 1));
    dc.TextOut(190, 2, Fixed(s.baseGirth, 0) + " " + Fixed(s.widthStep, 1));
  }
  dc.SetTextColour(oldColour);
  dc.SelectFont(oldFont);
  dc.SetTransparent(transparent);
}

void CXiePicture::OnPaint(TDC& dc, TSizeI size, bool erase) const {
  if (erase) dc.FillRect(TRectI{0, 0, size.cx, size.cy}, TBrush{BrushSolid, 0xFFFFFF});
  // Without points the caption is not drawn either.
  if (points.empty()) return;
  if (!caption.empty()) {
    const bool transparent = dc.SetTransparent(true);
    const TColour oldColour = dc.SetTextColour(kCaptionColour);
    const TFontDesc oldFont = dc.SelectFont(TFontDesc{"宋体", kCaptionFontHeight});
    dc.TextOut(1, 2, caption);
    dc.SelectFont(oldFont);
    dc.SetTextColour(oldColour);
    dc.SetTransparent(transparent);
  }
  const TPen oldPen = dc.SelectPen(TPen{PenSolid, 1, 0x000000});
  const TRop oldRop = dc.SetRop(RopCopy);
  // Flips y, which grows upward in the points: in a pane 160 pixels high y 0 lands on row 159 and
  // y 159 on row 0. The 64-bit type keeps the subtraction from overflowing before ClampPixel
  // narrows it.
  const std::int64_t bottom = static_cast<std::int64_t>(size.cy) - 1;
  bool startStroke = true;
  for (const TPointI& p : points) {
    // Tested before the flip and the clamping, on the raw pair. Several marks in a row do no harm,
    // and a stroke of a single point only moves the pen.
    if (p.x == 0 && p.y == 0) {
      startStroke = true;
      continue;
    }
    const int x = ClampPixel(p.x);
    const int y = ClampPixel(bottom - p.y);
    if (startStroke) {
      dc.MoveTo(x, y);
      startStroke = false;
    } else {
      dc.LineTo(x, y);
    }
  }
  dc.SetRop(oldRop);
  dc.SelectPen(oldPen);
}

// Swapping with an empty vector releases the memory, which clear() would keep.
void CXiePicture::OnDestroy() { std::vector<TPointI>().swap(points); }
