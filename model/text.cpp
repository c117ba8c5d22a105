#include "model/text.h"

#include <algorithm>
#include <vector>

#include "geometry/chain.h"
#include "geometry/font.h"
#include "geometry/polygon.h"
#include "geometry/transform.h"
#include "model/series.h"

namespace {

// Lays str out with the font's current direction at the given character size, moved to p
// and turned about it by angle.
TPolyline* LayOut(std::string_view str, float charWidth, float charHeight, int vertical,
                  TPointF p, float angle) {
  TFont& font = StrokeFont();
  font.width = charWidth;
  font.height = charHeight;
  font.vertical = vertical;
  TPointF extent;
  TPolyline* chain = font.TextToChain(str, extent);
  if (chain == nullptr) return nullptr;
  MoveChain(chain, p);
  RotateChain(chain, p, angle);
  return chain;
}

}  // namespace

std::string CurrentSizeLabel(const TSizeSeries& series) {
  // A series not graded yet has no current size: its base size stands in, as it does where
  // the display shows the base whatever the current size.
  int size = series.base;
  if (series.count > 0 && !series.shownAtBase)
    size = SizeAt(series, std::clamp(series.current, 0, series.count - 1));
  if ((series.system == 3 || series.system == 4) && size > 10) size = (size - 10) % 130 + 10;
  return FormatSizeLabel(series, 0, size);
}

std::string ShownText(const TSizeSeries* series, const TText& text) {
  if (series == nullptr || text.text.find("##") == std::string::npos) return text.text;
  const std::string label = CurrentSizeLabel(*series);
  std::string shown;
  const std::string& t = text.text;
  for (std::size_t i = 0; i < t.size();) {
    if (t.compare(i, 2, "##") == 0) {
      shown += label;
      i += 2;
    } else {
      shown += t[i++];
    }
  }
  return shown;
}

void Layout(const TSizeSeries* series, TText& text) {
  FreeChain(text.chain);
  const int vertical = (text.flags & kTextHorizontal) ? 0 : 1;
  text.chain = LayOut(ShownText(series, text), text.charWidth, text.charHeight, vertical,
                      {text.x, text.y}, text.angle);
}

void Layout(TSizeLabel& label, std::string_view str) {
  FreeChain(label.chain);
  label.chain = LayOut(str, label.charWidth, label.charHeight, 0, {label.x, label.y}, label.angle);
}

TPointF MoveStrokesInside(TPolyline* chain, std::span<const TPointF> outline) {
  if (chain == nullptr || outline.size() < 3) return {0, 0};
  std::vector<TPointF> closed(outline.begin(), outline.end());
  if (closed.front() != closed.back()) closed.push_back(closed.front());
  TBoxF box;
  ChainBoundingBox(chain, box);
  const TPointF d = PlaceBoxInside(closed, box);
  if (d.x != 0 || d.y != 0) MoveChain(chain, d);
  return d;
}

void PlaceLabelInside(TSizeLabel& label, std::span<const TPointF> outline) {
  const TPointF d = MoveStrokesInside(label.chain, outline);
  label.x += d.x;
  label.y += d.y;
}
