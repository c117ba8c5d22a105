// Document layer TDocInp2: trace input on the back screen. Traced points become output paths
// of the current page instead of pattern lines; the joining trace (tool state 197) cuts the
// paths it starts and ends on so that the new piece of contour replaces a piece of them.
#pragma once

#include <span>

#include "geometry/types.h"
#include "io/tdocinp1.h"

struct TPolyline;

// Which end of a path lies nearer a curve: 0 its first point, 1 its last point, 2 neither.
// An end counts by its perpendicular distance to a curve segment whose foot lies inside
// that segment; equal distances go to the last point.
int NearerPathEnd(std::span<const TPointF> path, std::span<const TPointF> curve);

class TDocInp2 : public TDocInp1 {
 public:
  TDocInp2();
  ~TDocInp2() override;

  // Left click in back-screen tool state 1: Shift gives the finish code, else Ctrl the
  // special code, else the point code.
  void MouseToLayoutButton(uint32_t flags);
  // Right click in back-screen tool states 1 and 197: with flag 0x20 (Alt) and more than two
  // points pending the first point is appended as the last; then the close code.
  void LayoutRightButton(uint32_t flags);
  // The button handler of back-screen tracing, given a digitizer button code.
  void LayoutTraceButton(int code);
  // The back code: the last pending point dropped (80 Hz), or the refusal tone.
  void LayoutTraceBack();
  // The pending points become a path of the current page (close: the trace ends; else it
  // goes on from the last point); one page undo snapshot.
  void FinishLayoutPath(int close);
  // A circular hole path at the cursor; one page undo snapshot.
  void PunchPath();
  // The text dialog, then the placed text as label paths of one new item.
  void LayoutText();
  // The text laid out in the stroke font and placed turned at the cursor; null when the
  // text is empty or the placement was refused (80 Hz).
  TPolyline* PlaceLayoutText(const std::string& text);
  // Every polyline of the chain (taken over and freed) becomes a label path of one new item;
  // one page undo snapshot.
  void TextChainToPaths(TPolyline* chain);

  // Ends back-screen points pending on the current page as a path, before the page or the
  // screen changes (the points belong to this page, never to the pattern or the other page).
  void FinishPageTrace() override;

 private:
  // The page may take a new path: refused with the tone while it is being sent.
  bool PageTakesPaths();
};
