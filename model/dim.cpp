#include "model/dim.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "geometry/chain.h"
#include "geometry/font.h"
#include "geometry/measures.h"
#include "geometry/offset.h"
#include "geometry/transform.h"

namespace {

TDisplayUnitSource& UnitSource() {
  static TDisplayUnitSource source;
  return source;
}

// Arrowhead half-angle (12 degrees) and length, and how far an extension line starts short
// of its anchor and runs past the dimension line.
constexpr double kArrowAngle = 0.20943952;
constexpr float kArrowLength = 400.0f;
constexpr float kExtensionGap = 100.0f;

// Ratio of t between the anchors' coordinates a and b; the middle when they coincide.
float RatioBetween(float t, float a, float b) {
  const float span = b - a;
  if (span == 0.0f) return 0.5f;
  return FiniteOr((t - a) / span, 0.5f);
}

// Offset and ratio of a text point t for the kind the flags give.
void PlaceText(TPointF a, TPointF b, TPointF t, TDim& dim) {
  if (dim.flags & kDimAligned) {
    // Positive to the left of b -> a, the side OffsetSegment shifts to for b -> a.
    dim.offset = SignedPointLineDistance(b, t, a);
    dim.ratio = 0.5f;
  } else if (dim.flags & kDimHorizontal) {
    dim.offset = t.y - a.y;
    dim.ratio = RatioBetween(t.x, a.x, b.x);
  } else {
    dim.offset = t.x - a.x;
    dim.ratio = RatioBetween(t.y, a.y, b.y);
  }
  dim.offset = FiniteOr(dim.offset, 0.0f);
}

// The vector of length `length` from p towards q; (0, 0) when they coincide.
TPointF Towards(TPointF p, TPointF q, float length) {
  const float d = Distance(p, q);
  if (!(d > 0.0f)) return {0, 0};
  const float s = length / d;
  return {FiniteOr((q.x - p.x) * s, 0.0f), FiniteOr((q.y - p.y) * s, 0.0f)};
}

TPointF Rotated(TPointF v, double angle) {
  const float c = static_cast<float>(std::cos(angle));
  const float s = static_cast<float>(std::sin(angle));
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// Closed triangle at tip pointing away from its base towards `towards`.
std::vector<TPointF> Arrowhead(TPointF tip, TPointF towards) {
  const TPointF u = Towards(tip, towards, kArrowLength);
  const TPointF l = Rotated(u, kArrowAngle);
  const TPointF r = Rotated(u, -kArrowAngle);
  return {tip, {tip.x + l.x, tip.y + l.y}, {tip.x + r.x, tip.y + r.y}, tip};
}

// The extension line from anchor a to its end d of the dimension line: from 100 past a to
// 100 past d along a -> d. None when a and d coincide (no direction to draw it in).
TPolyline* ExtensionLine(TPointF a, TPointF d) {
  const TPointF e = Towards(a, d, kExtensionGap);
  if (e.x == 0.0f && e.y == 0.0f) return nullptr;
  return NewPolyline({{a.x + e.x, a.y + e.y}, {d.x + e.x, d.y + e.y}});
}

// Follows the graded-copy links k + 1 times from the anchor's record; the copy's reference
// (same word), or an empty reference when the chain ends first.
template <class T>
TElemRef GradedCopyOf(T* record, uint32_t word, int k) {
  for (int i = 0; i <= k && record != nullptr; ++i) record = record->graded;
  return record != nullptr ? TElemRef(record, word) : TElemRef();
}

TElemRef GradedAnchor(const TElemRef& anchor, int k) {
  switch (anchor.Kind()) {
    case kKindStitchMark: return GradedCopyOf(anchor.StitchMark(), anchor.word, k);
    case kKindMotif: return GradedCopyOf(anchor.Motif(), anchor.word, k);
    case kKindLine: return GradedCopyOf(anchor.Line(), anchor.word, k);
    default: return TElemRef();
  }
}

}  // namespace

TDisplayUnitSource InstallDisplayUnitSource(TDisplayUnitSource source) {
  TDisplayUnitSource previous = std::move(UnitSource());
  UnitSource() = std::move(source);
  return previous;
}

int DisplayUnit() {
  const TDisplayUnitSource& source = UnitSource();
  return source ? source() : 0;
}

bool DimAnchorPoint(const TElemRef& anchor, TPointF& p) {
  if (anchor.Empty()) return false;
  switch (anchor.Kind()) {
    case kKindStitchMark: {
      const TDZ* mark = anchor.StitchMark();
      p = {mark->x, mark->y};
      return true;
    }
    case kKindMotif: {
      const TMotif* motif = anchor.Motif();
      p = {motif->x, motif->y};
      return true;
    }
    case kKindLine: {
      const TLine* line = anchor.Line();
      if (line->points.empty()) return false;
      p = (anchor.word & kDimAnchorLineStart) ? line->points.front() : line->points.back();
      return true;
    }
    default:
      return false;
  }
}

void ChooseKind(TPointF a, TPointF t, TDim& dim, TPointF b) {
  const bool inX = t.x >= std::min(a.x, b.x) && t.x <= std::max(a.x, b.x);
  const bool inY = t.y >= std::min(a.y, b.y) && t.y <= std::max(a.y, b.y);
  if (inX && !inY) {
    dim.flags = (dim.flags & ~kDimAligned) | kDimHorizontal;
  } else if (inY && !inX) {
    dim.flags &= ~(kDimAligned | kDimHorizontal);
  } else {
    dim.flags |= kDimAligned;
  }
  PlaceText(a, b, t, dim);
}

void SetTextPos(TPointF a, TPointF b, TPointF t, TDim& dim) { PlaceText(a, b, t, dim); }

std::string FormatDimValue(float distance) {
  float v = distance / 100.0f;
  if (DisplayUnit() != 0) v /= 10.0f;
  v = FiniteOr(v, 0.0f);
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(v),
                                    std::chars_format::fixed, 2);
  if (result.ec != std::errc()) return "0.00";
  return std::string(buffer, result.ptr);
}

std::string DimText(const TDim& dim, float distance) {
  std::string shown = dim.text;
  const std::string value = FormatDimValue(distance);
  const std::string_view placeholder = kDimPlaceholder;
  for (std::size_t at = shown.find(placeholder); at != std::string::npos;
       at = shown.find(placeholder, at + value.size()))
    shown.replace(at, placeholder.size(), value);
  return shown;
}

void Update(TDim& dim) {
  TPointF a, b;
  if (!DimAnchorPoint(dim.anchor1, a) || !DimAnchorPoint(dim.anchor2, b)) return;
  FreeChain(dim.textChain);
  FreeChain(dim.lineChain);

  // The dimension line d0-d1 and the measured value.
  TPointF d0, d1;
  float value;
  if (dim.flags & kDimAligned) {
    OffsetSegment(b, d1, d0, a, dim.offset);
    value = Distance(a, b);
  } else if (dim.flags & kDimHorizontal) {
    d0 = {a.x, a.y + dim.offset};
    d1 = {b.x, a.y + dim.offset};
    value = std::fabs(a.x - b.x);
  } else {
    d0 = {a.x + dim.offset, a.y};
    d1 = {a.x + dim.offset, b.y};
    value = std::fabs(a.y - b.y);
  }

  // The text: the stored string with the value in place of each placeholder, centred on the
  // middle of the line and read along it from left to right.
  const std::string shown = DimText(dim, value);
  TFont& font = StrokeFont();
  font.width = dim.charWidth;
  font.height = dim.charHeight;
  font.vertical = 0;
  TPointF extent;
  dim.textChain = font.TextToChain(shown, extent);
  const TPointF m = MidPoint(d0, d1);
  MoveChain(dim.textChain, {m.x - extent.x / 2.0f, m.y});
  const float angle = d0.x < d1.x ? SegmentAngle(d0, d1) : SegmentAngle(d1, d0);
  if (dim.textChain != nullptr) RotateChain(dim.textChain, m, angle);

  // Dimension line, the two arrowheads, the two extension lines.
  AppendToChain(dim.lineChain, NewPolyline({d0, d1}));
  AppendToChain(dim.lineChain, NewPolyline(Arrowhead(d0, d1)));
  AppendToChain(dim.lineChain, NewPolyline(Arrowhead(d1, d0)));
  AppendToChain(dim.lineChain, ExtensionLine(a, d0));
  AppendToChain(dim.lineChain, ExtensionLine(b, d1));
}

bool GradeToSize(int k, TDim& dim) {
  if (k < 0) return false;
  const TElemRef copy1 = GradedAnchor(dim.anchor1, k);
  const TElemRef copy2 = GradedAnchor(dim.anchor2, k);
  if (copy1.Empty() || copy2.Empty()) return false;
  const TElemRef saved1 = dim.anchor1;
  const TElemRef saved2 = dim.anchor2;
  dim.anchor1 = copy1;
  dim.anchor2 = copy2;
  Update(dim);
  dim.anchor1 = saved1;
  dim.anchor2 = saved2;
  return true;
}
