// The two panes beside the file list of the file dialog with preview: CXieParam, a one-line
// summary of the probed pattern file's generation and size data, and CXiePicture, its
// outline with a caption. The dialog (shell/dlgprefile.h) fills their fields when the
// selection changes; the panes only paint them.
//
// The file dialog of the platform draws its preview area through one device context; the
// panes paint into it at their rectangles (kParamPaneRect, kPicturePaneRect), given in the
// preview area's coordinates.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/pixels.h"
#include "model/records.h"

class TDC;

// The preview area beside the dialog's list and the panes inside it.
inline constexpr int kPaneWidth = 240;
inline constexpr TSizeI kPreviewAreaSize{kPaneWidth, 196};
inline constexpr TRectI kParamPaneRect{0, 10, kPaneWidth, 35};
inline constexpr TRectI kPicturePaneRect{0, 36, kPaneWidth, 196};
// Control id of both panes.
inline constexpr int kPaneId = 0xFFFF;

// Summary line: version code and the probed file's series.
class CXieParam {
 public:
  // Version code: 0 nothing to show, 1 a file of no known generation, 51, 61 or 65.
  int version = 0;
  // The probed file's header fields; of it the pane shows the shoe class, the base size,
  // flag 0x10000, base length, base girth, length step and width step.
  TSizeSeries series;

  // Fills dc's client rectangle (0, 0, size) with the button face. Above 0: the version text
  // ("V6.5", "V6", "V5" or "无效格式") at (0, 0) in 11-pixel "SYSTEM", colour 0x000080.
  // Above 10 also, at y 2 in 10-pixel "宋体", colour 0: the shoe class name at x 30, the base
  // size ("%4d" below 100, else "%3d") at 60, "标准" or "自定" (flag 0x10000 set or clear)
  // at 90, base length and length step ("%.0f %.1f") at 130, base girth and width step at
  // 190. The class name comes from the installed settings (empty without them).
  void OnPaint(TDC& dc, TSizeI size) const;
};

// Outline with a caption.
class CXiePicture {
 public:
  std::string caption;  // UTF-8
  // Pairs in pane pixels, y measured upward from the bottom edge; (0, 0) lifts the pen.
  std::vector<TPointI> points;
  int32_t commandId = 0;  // the dialog's command, kept for it

  // erase: fills the client rectangle (0, 0, size) white. With points: a non-empty caption
  // at (1, 2) in 0x800000, 12-pixel "宋体", on a transparent background, then the points in order
  // with a 1-pixel black pen, each at (x, H - y - 1): the first point and every point after a (0,
  // 0) pair start a stroke, the others continue it; (0, 0) pairs are not drawn. Coordinates are
  // clamped to the pixel range the context takes.
  void OnPaint(TDC& dc, TSizeI size, bool erase = true) const;
  // Frees the points (count 0).
  void OnDestroy();
  int32_t Count() const { return static_cast<int32_t>(points.size()); }
};
