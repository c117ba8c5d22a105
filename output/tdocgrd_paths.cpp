// Output paths of graded parts and pieces: every size of a part or piece becomes one layout
// item of the current page, its outline, lines and elements each a path stamped with a
// kind, a tool type and a pen; and the label macros of size labels and texts.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "document/globals.h"
#include "document/tdat.h"
#include "geometry/chain.h"
#include "geometry/font.h"
#include "geometry/measures.h"
#include "geometry/polygon.h"
#include "geometry/shapes.h"
#include "geometry/smooth.h"
#include "geometry/transform.h"
#include "model/basepoint.h"
#include "model/features.h"
#include "model/grade.h"
#include "model/line.h"
#include "model/outline.h"
#include "model/piece.h"
#include "model/pieceseg.h"
#include "model/pointrow.h"
#include "model/series.h"
#include "model/stitchmark.h"
#include "model/symmetry.h"
#include "model/text.h"
#include "output/tdocgrd.h"
#include "platform/system.h"
#include "document/units.h"

int OutputSetOf(int layer, uint32_t seriesFlags) {
  const bool variant = (seriesFlags & kSeriesPatternKind) != 0;
  switch (layer) {
    case 0: return variant ? 0 : 1;
    case 1: return variant ? 2 : 3;
    case 2: return 4;
    default: return 5;
  }
}

namespace {

// Columns of the output-selection table.
enum TSwitch : int { kSwStitch = 0, kSwLabel, kSwMark, kSwMotif, kSwText, kSwSlot, kSwBox };

// Ends of an outline nearer than this close its ring (a mirrored half closes within float
// rounding).
constexpr float kRingClosed = 0.01f;
// Points of the outline that move to its end when a symmetric part is cut: the cut then
// starts away from the axis corner.
constexpr std::size_t kOutlineTurn = 5;

// The output byte of size s: chosen when the owner has no bytes.
bool SizeChosen(std::span<const uint8_t> perSize, int s) {
  if (perSize.empty()) return true;
  return s >= 0 && static_cast<std::size_t>(s) < perSize.size() && (perSize[static_cast<std::size_t>(s)] & 0x80u) != 0;
}

template <class T>
const T* CopyAt(const T* element, int s) {
  const T* c = element->graded;
  for (int i = 0; i < s && c != nullptr; ++i) c = c->graded;
  return s >= 0 ? c : nullptr;
}

// A closed ring turned so that point kOutlineTurn comes first and the ring is closed again
// on it; every point is kept. Open arrays and rings of too few points stay as they are.
void TurnOutline(std::vector<TPointF>& outline) {
  if (outline.size() < 2 || Distance(outline.front(), outline.back()) > kRingClosed) return;
  if (outline.size() - 1 <= kOutlineTurn) return;
  outline.pop_back();
  std::rotate(outline.begin(), outline.begin() + static_cast<std::ptrdiff_t>(kOutlineTurn), outline.end());
  outline.push_back(outline.front());
}

// p moved to size s through the base point's factors (in its axis frame); unscaled without
// a base point or factors for s.
TPointF ScaledAtSize(const TBasePoint* base, int s, TPointF p) {
  if (base == nullptr || s < 0 || static_cast<std::size_t>(s) >= base->factors.size()) return p;
  ScalePointAbout(base->factors[static_cast<std::size_t>(s)], {base->x, base->y}, p, base->angle);
  return p;
}

std::string Gbk(const char* utf8) { return Utf8ToGbk(utf8); }

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The size label of a size value, systems 3 and 4 wrapping above 10.
int ShownSize(const TSizeSeries& series, int value) {
  if ((series.system == 3 || series.system == 4) && value > 10) return (value - 10) % 130 + 10;
  return value;
}

std::string SizeText(const TSizeSeries& series, std::span<const uint8_t> perSize, int s) {
  const int value = ShownSize(series, SizeAt(series, s));
  if (s < 0 || static_cast<std::size_t>(s) >= perSize.size() || (perSize[static_cast<std::size_t>(s)] & 0x80u) == 0)
    return FormatSizeLabel(series, 0, value);
  const uint8_t group = perSize[static_cast<std::size_t>(s)] & 0x7Fu;
  int first = s, last = s;
  while (first > 0 && (perSize[static_cast<std::size_t>(first - 1)] & 0x7Fu) == group) --first;
  while (static_cast<std::size_t>(last + 1) < perSize.size() && (perSize[static_cast<std::size_t>(last + 1)] & 0x7Fu) == group)
    ++last;
  return FormatSizeLabel(series, ShownSize(series, SizeAt(series, last)), ShownSize(series, SizeAt(series, first)));
}

}  // namespace

void ExpandLabelMacros(const TSizeSeries& series, const std::string& setName, const TLabelOwner& owner, int s,
                       std::string& text) {
  if (text.find('#') == std::string::npos) return;
  TBoxF box;
  BoundingBox(box, owner.outline);
  auto value = [&](char macro) -> std::string {
    switch (macro) {
      case '#': return setName + SizeText(series, owner.perSize, s);
      case 'a': return Gbk("楦号:");
      case 'b': return Gbk("货号:");
      case 'c': return Gbk("客户:");
      case 'd': {
        char date[48];
        std::snprintf(date, sizeof date, "%4d-%d-%d", owner.year, owner.month, owner.day);
        return date;
      }
      case 'e': return Gbk("周长:") + Format("%.3f", ToLengthUnit(PolylineLength(owner.outline)));
      case 'f': return Gbk("面积:") + Format("%.3f", ToAreaUnit(PolygonAreaScan(owner.outline)));
      case 'g': return Gbk("长度:") + Format("%.2f", ToLengthUnit(box.x1 - box.x0));
      case 'h': return Gbk("宽度:") + Format("%.2f", ToLengthUnit(box.y1 - box.y0));
      case 'i': return Gbk("样长:") + Format("%.2f", series.baseLength);
      case 'j': return Gbk("围度:") + Format("%.2f", series.baseGirth);
      default: return {};
    }
  };
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const char c = i + 1 < text.size() ? text[i + 1] : '\0';
    if (text[i] == '#' && (c == '#' || (c >= 'a' && c <= 'j'))) {
      out += value(c);
      i += 2;
    } else {
      out += text[i++];
    }
  }
  text = std::move(out);
}

void TDocGrd::ExpandPartLabel(const TPart& part, int outputSet, int s, std::string& text) const {
  const TDat& dat = Dat();
  TLabelOwner owner{part.outline, part.perSize, part.year, part.month, part.day};
  ExpandLabelMacros(pattern.series, dat.outputKindNames[static_cast<std::size_t>(std::clamp(outputSet, 0, 5))], owner,
                    s, text);
}

void TDocGrd::ExpandPieceLabel(const TPiece& piece, int outputSet, int s, std::string& text) const {
  const TDat& dat = Dat();
  TLabelOwner owner{piece.outline, piece.perSize, pattern.first.year, pattern.first.month, pattern.first.day};
  ExpandLabelMacros(pattern.series, dat.outputKindNames[static_cast<std::size_t>(std::clamp(outputSet, 0, 5))], owner,
                    s, text);
}

namespace {

// The paths of one part or piece under construction: a list of its own behind a dummy
// head, the page's pens and item id, the output set's switches and the symmetry axis.
class TPathBuilder {
 public:
  TPathBuilder(PLTC& page, int outputSet) : page_(page) {
    const auto& row = Dat().outputSelection[static_cast<std::size_t>(outputSet)];
    for (std::size_t k = 0; k < on_.size(); ++k) on_[k] = row[k] != 0;
  }
  ~TPathBuilder() { FreeOutNodeList(head_.next); }
  TPathBuilder(const TPathBuilder&) = delete;
  TPathBuilder& operator=(const TPathBuilder&) = delete;

  bool On(TSwitch s) const { return on_[static_cast<std::size_t>(s)]; }
  TOutNode* Tail() const { return tail_; }
  TOutNode* First() const { return head_.next; }
  // Hands the list over (the builder forgets it).
  TOutNode* Take() {
    TOutNode* list = head_.next;
    head_.next = nullptr;
    tail_ = &head_;
    return list;
  }

  void SetAxis(std::span<const TPointF> axis) {
    hasAxis_ = axis.size() >= 2;
    if (!hasAxis_) return;
    axisPoint_ = axis.front();
    axisAngle_ = SegmentAngle(axis.front(), axis.back());
  }
  bool HasAxis() const { return hasAxis_; }
  TPointF AxisPoint() const { return axisPoint_; }
  float AxisAngle() const { return axisAngle_; }

  // One path of the kind and tool type with a copy of the points.
  TOutNode* Path(uint32_t kind, uint32_t toolType, std::span<const TPointF> points) {
    page_.AppendPath(tail_, toolType, kind);
    tail_->points.assign(points.begin(), points.end());
    return tail_;
  }
  void Chain(uint32_t toolType, uint32_t kind, const TPolyline* chain, float dx = 0, float dy = 0) {
    if (chain != nullptr) page_.AppendChainPaths(toolType, kind, chain, dx, dy, tail_);
  }
  void Dashed(std::span<const TPointF> points) {
    TOutNode* before = tail_;
    page_.AppendDashedPath(tail_, points);
    MarkDrawnOnly(before);
  }
  void StampAtPoints(std::span<const TPointF> points, uint32_t toolType, std::span<const TPointF> outline,
                     const TPolyline* shape, std::span<const float> angles) {
    page_.StampAtPoints(points, tail_, toolType, outline, shape, angles);
  }
  void StampAtSegments(std::span<const TPointF> points, uint32_t toolType, std::span<const TPointF> outline,
                       const TPolyline* shape) {
    page_.StampAtSegments(points, tail_, toolType, outline, shape);
  }
  // The paths after before keep their tool type whatever the cut flags say.
  void MarkDrawnOnly(TOutNode* before) {
    for (TOutNode* n = before->next; n != nullptr; n = n->next) n->flags |= kOutDrawnOnly;
  }
  // Mirror images of the paths after before about the axis, when the element folds.
  void Mirror(TOutNode* before, uint32_t elemFlags) {
    if (!hasAxis_ || (elemFlags & kElemFolds) == 0 || before->next == nullptr) return;
    tail_ = AppendMirroredOutNodes(before->next, axisPoint_, tail_, axisAngle_);
  }
  std::vector<TPointF> Mirrored(std::span<const TPointF> points) const {
    std::vector<TPointF> m(points.begin(), points.end());
    MirrorPointsAboutLine(m, axisPoint_, axisAngle_);
    return m;
  }

  // A line's path of the tool type, joined with its mirror image into one path when their
  // ends meet, else beside it.
  void LineWithMirror(std::span<const TPointF> points, uint32_t toolType, bool folds) {
    TOutNode* own = Path(kOutKindInner, toolType, points);
    if (!folds || !hasAxis_ || points.empty()) return;
    std::vector<TPointF> m = Mirrored(points);
    ReversePoints(m);
    const TSmooth& smooth = Smoother();
    std::vector<TPointF> joined;
    if (smooth.PointsNear(m.back(), points.front()) != 0) {
      joined.assign(m.begin(), m.end() - 1);
      joined.push_back(MidPoint(m.back(), points.front()));
      joined.insert(joined.end(), points.begin() + 1, points.end());
    } else if (smooth.PointsNear(m.front(), points.back()) != 0) {
      joined.assign(points.begin(), points.end() - 1);
      joined.push_back(MidPoint(points.back(), m.front()));
      joined.insert(joined.end(), m.begin() + 1, m.end());
    }
    if (joined.empty()) Path(kOutKindInner, toolType, m);
    else own->points = std::move(joined);
  }

  // Element operations shared by parts and pieces.
  void StitchMarkPath(const TDZ& mark, int s, uint32_t mode, uint32_t foldFlags) {
    const TDZ* copy = CopyAt(&mark, s);
    if (copy == nullptr) return;
    std::vector<TPointF> circle;
    NeedleCircle(circle, static_cast<int>(mode), mark.diameter);
    MovePoints(circle, copy->x, copy->y);
    TOutNode* before = tail_;
    Path(kOutKindStitch, ToolTypeOfMode(mode), circle);
    Mirror(before, foldFlags);
  }
  void MotifPaths(const TMotif& motif, int s, uint32_t mode, uint32_t foldFlags) {
    const TMotif* copy = CopyAt(&motif, s);
    if (copy == nullptr) return;
    TOutNode* before = tail_;
    Chain(ToolTypeOfMode(mode), kOutKindMotif, motif.chain, copy->x - motif.x, copy->y - motif.y);
    Mirror(before, foldFlags);
  }
  void PointRowPaths(const TPointRow& row, std::span<const TPointF> outline, uint32_t mode, uint32_t foldFlags) {
    const uint32_t type = ToolTypeOfMode(mode);
    TOutNode* before = tail_;
    if (row.shape != nullptr) {
      if (((row.flags & kRowArrangeMask) >> kRowArrangeShift) == 2) {
        StampAtSegments(row.points, type, outline, row.shape);
      } else {
        const std::span<const float> angles =
            row.directions.size() == row.points.size() ? std::span<const float>(row.directions) : std::span<const float>();
        StampAtPoints(row.points, type, outline, row.shape, angles);
        if (!row.second.empty()) {
          const std::span<const float> second =
              row.directions.size() == row.second.size() ? std::span<const float>(row.directions) : std::span<const float>();
          StampAtPoints(row.second, type, outline, row.shape, second);
        }
      }
    } else {
      TPolyline circle;
      NeedleCircle(circle.points, static_cast<int>(mode), row.diameter);
      StampAtPoints(row.points, type, outline, &circle, {});
      StampAtPoints(row.second, type, outline, &circle, {});
    }
    Mirror(before, foldFlags);
  }
  // Labels and texts in the stroke font, each moved to its position scaled about the base
  // point at size s and turned by its angle; with an outline, strokes that would not lie
  // inside it go to the nearest place where they do.
  void TextPath(std::string_view text, float charWidth, float charHeight, int vertical, TPointF at, float angle,
                uint32_t mode, std::span<const TPointF> inside = {}) {
    TFont& font = StrokeFont();
    font.width = charWidth;
    font.height = charHeight;
    font.vertical = vertical;
    TPointF extent;
    TPolyline* chain = font.TextToChain(text, extent);
    if (chain == nullptr) return;
    MoveChain(chain, at);
    RotateChain(chain, at, angle);
    if (!inside.empty()) MoveStrokesInside(chain, inside);
    Chain(ToolTypeOfMode(mode), kOutKindLabel, chain);
    FreeChain(chain);
  }
  // The outline at the outline tool, with the owner's piece count and turning sense.
  void Outline(uint32_t outlineTool, std::span<const TPointF> points, uint32_t ownerFlags) {
    TOutNode* outline = Path(kOutKindOutline, ToolTypeOfMode(outlineTool), points);
    outline->flags |= ownerFlags & kPartPieceCountMask;
    if ((ownerFlags & kPartCcw) != 0) outline->flags |= 0x80000u;
  }
  void SlotPaths(const TSlot& slot, uint32_t mode) {
    TOutNode* before = tail_;
    Path(kOutKindSlot, ToolTypeOfMode(mode), slot.points);
    Mirror(before, slot.flags);
  }
  void SymElemPaths(const TSymElem& elem, uint32_t mode) {
    uint32_t kind = kOutKindSlot;
    TSwitch sw = kSwSlot;
    if (elem.master.Kind() == kKindStitchMark) {
      kind = kOutKindStitch;
      sw = kSwStitch;
    } else if (elem.master.Kind() == kKindMotif) {
      kind = kOutKindMotif;
      sw = kSwMotif;
    }
    if (On(sw)) Chain(ToolTypeOfMode(mode), kind, elem.chain);
  }
  void NetCourse(std::span<const TPointF> net, uint32_t style, uint32_t foldFlags) {
    TOutNode* before = tail_;
    if (style == 2) {
      Path(kOutKindInner, kToolTypePen, net);
      MarkDrawnOnly(before);
    } else if (style == 1) {
      Dashed(net);
    }
    Mirror(before, foldFlags);
  }
  // The common box of the paths after before.
  TBoxF PlaceBox(TOutNode* before) const {
    TBoxF box{};
    bool first = true;
    for (TOutNode* n = before->next; n != nullptr; n = n->next) {
      if (n->points.empty()) continue;
      if (first) BoundingBox(box, n->points);
      else ExtendBox(box, n->points);
      first = false;
    }
    return box;
  }
  // Links the built paths at the end of the page, which is then changed and out of order;
  // the first of them.
  TOutNode* AppendToPage() {
    TOutNode* first = Take();
    if (first != nullptr) {
      AppendOutList(page_.paths, first);
      page_.modified = 1;
      page_.ordered = 0;
    }
    return first;
  }
  static void MoveAfter(TOutNode* before, float dx, float dy) {
    for (TOutNode* n = before->next; n != nullptr; n = n->next) MovePoints(n->points, dx, dy);
  }

 private:
  PLTC& page_;
  // The texts and the owner's rebuild lay out at sizes of their own; the user's font
  // settings come back when the output ends.
  FontSettingsKeeper font_{StrokeFont()};
  std::array<bool, kOutputSwitchCount> on_{};
  TOutNode head_;
  TOutNode* tail_ = &head_;
  bool hasAxis_ = false;
  TPointF axisPoint_;
  float axisAngle_ = 0;
};

// The size label text of an owner: the series' template, "##" added when it lacks one.
std::string LabelTemplate(const TSizeSeries& series) {
  std::string t = series.nameTemplate;
  if (t.find("##") != std::string::npos) return t;
  return t.empty() ? std::string("##") : t + ";##";
}

// The size labels with the owner's label text, expanded by expand and placed at size s
// about the base point; where the strokes would not lie inside the owner's outline at that
// size, at the nearest place where they do.
template <typename Expand>
void LabelPaths(TPathBuilder& b, const TSizeSeries& series, const TSizeLabel* labels, std::span<const TPointF> outline,
                const TBasePoint* base, int s, Expand expand) {
  if (labels == nullptr) return;
  std::string text = LabelTemplate(series);
  expand(text);
  for (const TSizeLabel* l = labels; l != nullptr; l = l->next)
    b.TextPath(text, l->charWidth, l->charHeight, 0, ScaledAtSize(base, s, {l->x, l->y}), l->angle,
               l->flags & kElemOutputMask, outline);
}

// The text strings, each expanded by expand and placed at size s about the base point.
template <typename Expand>
void TextStringPaths(TPathBuilder& b, const TText* texts, const TBasePoint* base, int s, Expand expand) {
  for (const TText* t = texts; t != nullptr; t = t->next) {
    std::string text = t->text;
    expand(text);
    b.TextPath(text, t->charWidth, t->charHeight, (t->flags & kTextHorizontal) != 0 ? 0 : 1,
               ScaledAtSize(base, s, {t->x, t->y}), t->angle, t->flags & kElemOutputMask);
  }
}

// Cuts the mark into the polyline, and its mirror image about the axis too when it folds.
void CutMark(TMark& mark, std::vector<TPointF>& polyline, const TPathBuilder& b) {
  CutIntoOutline(mark, polyline);
  if (!b.HasAxis() || (mark.flags & kElemFolds) == 0) return;
  const std::vector<TPointF> own = mark.points;
  mark.points = b.Mirrored(own);
  CutIntoOutline(mark, polyline);
  mark.points = own;
}

bool InList(const TLine* list, const TLine* line) {
  for (const TLine* l = list; l != nullptr; l = l->next)
    if (l == line) return true;
  return false;
}
bool InList(const TPieceSeg* list, const TPieceSeg* seg) {
  for (const TPieceSeg* s = list; s != nullptr; s = s->next)
    if (s == seg) return true;
  return false;
}

TBoxF OutlineBox(std::span<const TPointF> outline) {
  TBoxF box;
  BoundingBox(box, outline);
  return box;
}

// ---- the element operations of a part at size s ----

// Notches at their positions scaled about the base point: cut into the outline when they
// have the outline's tool (with their mirror image when they fold), else V paths that
// point into the outline.
void NotchPaths(TPathBuilder& b, TPart& part, const TBasePoint* base, int s, uint32_t outlineTool) {
  for (const TNotch* n = part.notches; n != nullptr; n = n->next) {
    const TPointF p = ScaledAtSize(base, s, {n->x, n->y});
    const uint32_t mode = n->flags & kElemOutputMask;
    const bool folds = b.HasAxis() && (n->flags & kElemFolds) != 0;
    if (mode == outlineTool) {
      InsertVNotch(p, n->angle, n->depth, part.outline);
      if (folds) {
        std::vector<TPointF> m = b.Mirrored(std::span<const TPointF>(&p, 1));
        InsertVNotch(m[0], n->angle, n->depth, part.outline);
      }
      continue;
    }
    std::array<TPointF, 3> v{};
    MakeVNotch(p, v, n->angle, n->depth, part.outline);
    if (WindingNumber(part.outline, v[1]) == 0) {
      const TPointF mid = MidPoint(v[0], v[2]);
      MovePoints(v, mid.x - v[1].x, mid.y - v[1].y);
    }
    TOutNode* at = b.Tail();
    b.Path(kOutKindNotch, ToolTypeOfMode(mode), v);
    b.Mirror(at, n->flags);
  }
}

// Marks with the outline's tool cut into the polyline cutInto gives for them (none: the
// mark stands on nothing it can be cut into); other marks as paths of their points.
template <typename CutInto>
void MarkListPaths(TPathBuilder& b, TMark* marks, uint32_t outlineTool, CutInto cutInto) {
  for (TMark* m = marks; m != nullptr; m = m->next) {
    if (m->points.empty()) continue;
    const uint32_t mode = m->flags & kElemOutputMask;
    if (mode == outlineTool) {
      if (std::vector<TPointF>* polyline = cutInto(*m); polyline != nullptr) {
        CutMark(*m, *polyline, b);
        continue;
      }
    }
    TOutNode* at = b.Tail();
    b.Path(kOutKindNotch, ToolTypeOfMode(mode), m->points);
    b.Mirror(at, m->flags);
  }
}

// Marks with the outline's tool cut into the outline, or into the line they stand on when
// that is not an outline line; other marks as paths of their points.
void MarkPaths(TPathBuilder& b, TPart& part, uint32_t outlineTool) {
  MarkListPaths(b, part.marks, outlineTool, [&part](const TMark& m) -> std::vector<TPointF>* {
    TLine* line = m.first.Line();
    if (line == nullptr) return nullptr;
    return InList(part.outlineLines, line) ? &part.outline : &line->points;
  });
}

// The net course of every outline line, then every inner line, that has a seam width, by
// its net-line style.
void SeamNetLinePaths(TPathBuilder& b, const TPart& part, int s) {
  for (const TLine* list : {part.outlineLines, part.innerLines}) {
    for (const TLine* l = list; l != nullptr; l = l->next) {
      if (l->offsetDist == 0) continue;
      const TLine* copy = CopyAt(l, s);
      b.NetCourse(copy != nullptr ? std::span<const TPointF>(copy->points) : std::span<const TPointF>(l->points),
                  l->Style(), l->flags);
    }
  }
}

// Every inner line that is output and not auxiliary: dashed, or at its tool type joined
// with its mirror image when it folds.
void InnerLinePaths(TPathBuilder& b, const TPart& part) {
  for (const TLine* l = part.innerLines; l != nullptr; l = l->next) {
    if (!IsOutputInnerLine(*l)) continue;
    const uint32_t mode = l->OutputMode();
    const bool folds = (l->flags & kLineFolds) != 0;
    if (l->Style() == 1) {
      b.Dashed(l->points);
      if (folds && b.HasAxis()) b.Dashed(b.Mirrored(l->points));
      continue;
    }
    b.LineWithMirror(l->points, mode == 2 ? kToolTypeHalfCut : mode == 3 ? kToolTypeFullCut : kToolTypePen, folds);
  }
}

// The part's size labels and its texts, with its label macros.
void SizeLabelPaths(TPathBuilder& b, const TDocGrd& doc, const TPart& part, const TBasePoint* base, int set, int s) {
  LabelPaths(b, doc.pattern.series, part.sizeLabels, part.outline, base, s,
             [&](std::string& text) { doc.ExpandPartLabel(part, set, s, text); });
}

void TextPaths(TPathBuilder& b, const TDocGrd& doc, const TPart& part, const TBasePoint* base, int set, int s) {
  TextStringPaths(b, part.texts, base, s, [&](std::string& text) { doc.ExpandPartLabel(part, set, s, text); });
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Parts

TOutNode* TDocGrd::OutputPart(TPart& part, std::span<const int> sizes, float angle, int placement) {
  // Labels, texts and notches are placed by the base points' factors, which a graded
  // pattern opened from a file does not bring.
  RestoreFactors();
  PLTC& page = CurrentPageOf();
  const TSizeSeries& series = pattern.series;
  const TDat& dat = Dat();
  TLine* axis = nullptr;
  for (TLine* l = part.outlineLines; l != nullptr && axis == nullptr; l = l->next)
    if ((l->flags & kLineSymAxis) != 0) axis = l;
  // A part without outline lines (the loose-lines part) has nothing to cut.
  if (part.outlineLines == nullptr) return nullptr;
  const TLine* const head = part.outlineLines;
  // The lines' offsets as they stand: the rebuild after the sizes makes them anew.
  std::vector<std::vector<TPointF>> offsets;
  for (const TLine* list : {part.outlineLines, part.innerLines})
    for (const TLine* l = list; l != nullptr; l = l->next) offsets.push_back(l->offset);
  // And the outline: an edit leaves it on the lines' rendered points, the rebuild on the
  // seam where the seam lies outside.
  const std::vector<TPointF> outline = part.outline;
  const int set = OutputSetOf(part.Layer(), series.flags);
  TPathBuilder b(page, set);
  const TPointF sheet = page.cut.SheetSize();
  page.cursor.x = sheet.x;
  const TSizeOps ops = GradeSizeOps();
  const TBasePoint* base = part.basePoints;
  float lastHeight = 0;

  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const int s = sizes[i];
    if (s < 0 || (series.count > 0 && s >= series.count)) {
      skippedSizes.push_back({false, PartPosition(part), s, -1});
      continue;
    }
    if (!SizeChosen(part.perSize, s)) continue;
    const int value = series.count > 0 ? SizeAt(series, s) : 0;
    if (const int missing = GradeToSize(s, part, set, value - series.base, ops); missing != 0) {
      skippedSizes.push_back({false, PartPosition(part), s, missing});
      continue;
    }
    const uint32_t outlineTool = OutlineToolOf(part);
    TOutNode* before = b.Tail();

    b.SetAxis(axis != nullptr ? std::span<const TPointF>(axis->points) : std::span<const TPointF>());
    if (b.HasAxis()) {
      if (const uint32_t mode = axis->flags & kLineOutputMask; mode != 0) {
        TOutNode* at = b.Tail();
        b.Path(kOutKindInner, ToolTypeOfMode(mode), axis->points);
        b.MarkDrawnOnly(at);
      }
      TurnOutline(part.outline);
    }

    // Notches and marks may cut into the outline, so they go before it.
    if (b.On(kSwMark)) {
      NotchPaths(b, part, base, s, outlineTool);
      MarkPaths(b, part, outlineTool);
    }

    b.Outline(outlineTool, part.outline, part.flags);

    if ((series.flags & kSeriesPatternKind) == 0) SeamNetLinePaths(b, part, s);
    InnerLinePaths(b, part);

    if (b.On(kSwStitch))
      for (const TDZ* m = part.stitchMarks; m != nullptr; m = m->next) b.StitchMarkPath(*m, s, m->flags & kElemOutputMask, m->flags);
    if (b.On(kSwMotif))
      for (const TMotif* m = part.motifs; m != nullptr; m = m->next) b.MotifPaths(*m, s, m->flags & kElemOutputMask, m->flags);
    if (b.On(kSwText)) {
      for (const TDim* d = part.dims; d != nullptr; d = d->next) {
        TOutNode* at = b.Tail();
        b.Chain(kToolTypePen, kOutKindMotif, d->textChain);
        b.Chain(kToolTypePen, kOutKindMotif, d->lineChain);
        b.MarkDrawnOnly(at);
      }
    }
    if (b.On(kSwStitch))
      for (const TPointRow* r = part.pointRows; r != nullptr; r = r->next)
        b.PointRowPaths(*r, part.outline, r->flags & kElemOutputMask, r->flags);
    for (const TSymLine* l = part.symLines; l != nullptr; l = l->next)
      b.Path(kOutKindInner, ToolTypeOfMode(l->flags & kElemOutputMask), l->points);
    for (const TChamfer* c = part.chamfers; c != nullptr; c = c->next) {
      if ((c->flags & kElemOutputMask) != kOutPen) continue;
      TOutNode* at = b.Tail();
      b.Path(kOutKindInner, kToolTypePen, c->points);
      b.MarkDrawnOnly(at);
    }
    for (const TSymElem* e = part.symElems; e != nullptr; e = e->next) b.SymElemPaths(*e, e->flags & kElemOutputMask);

    if (b.On(kSwLabel)) SizeLabelPaths(b, *this, part, base, set, s);
    if (b.On(kSwText)) TextPaths(b, *this, part, base, set, s);
    if (b.On(kSwSlot))
      for (const TSlot* sl = part.slots; sl != nullptr; sl = sl->next) b.SlotPaths(*sl, sl->flags & kElemOutputMask);
    if (b.On(kSwBox) && !part.outline.empty()) {
      TRotatedBox rb;
      rb.angle = base != nullptr ? base->angle : 0.0f;
      RotatedBoundingBox(rb, part.outline);
      const std::array<TPointF, 5> rect{rb.corners[0], rb.corners[1], rb.corners[2], rb.corners[3], rb.corners[0]};
      b.Path(2, kToolTypePen, rect);
    }

    // Placement of this size's paths.
    const TBoxF partBox = OutlineBox(part.outline);
    if (placement > 0) {
      CurrentRotation() = {std::cos(angle), std::sin(angle)};
      const TPointF centre{(partBox.x0 + partBox.x1) / 2, (partBox.y0 + partBox.y1) / 2};
      for (TOutNode* n = before->next; n != nullptr; n = n->next) {
        RotatePoints(centre, n->points);
        if (placement == 2 && i % 2 == 1) RotatePoints180(centre, n->points);
      }
      const TBoxF box = b.PlaceBox(before);
      const float w = box.x1 - box.x0;
      TPathBuilder::MoveAfter(before, page.cursor.x - box.x0, page.cursor.y - box.y0);
      page.cursor.x += w;
      if (i > 0) {
        TPathBuilder::MoveAfter(before, -w, 0);
        TPointF v{-w, 0};
        TOutNode::PushApart(b.First(), page.nextItemId, v);
        page.cursor.x += v.x - w;
      }
      lastHeight = box.y1 - box.y0;
    } else if (dat.outputBuild != 0) {
      TPathBuilder::MoveAfter(before, sheet.x - partBox.x1, sheet.y - partBox.y1);
    }
    ++page.nextItemId;
  }

  TOutNode* first = b.AppendToPage();
  if (angle != 0) page.cursor.y += lastHeight;
  RebuildForOutput(part);
  // The outline at a size starts its list at the symmetry axis, and the list stays so; the
  // rebuild may have made offsets that were missing and puts the outline on the seam: the
  // current snapshot takes what no undo step gives back.
  bool rebuilt = part.outlineLines != head || part.outline != outline;
  std::size_t n = 0;
  for (const TLine* list : {part.outlineLines, part.innerLines})
    for (const TLine* l = list; l != nullptr && !rebuilt; l = l->next, ++n)
      rebuilt = n >= offsets.size() || l->offset != offsets[n];
  if (rebuilt) AmendCurrentSnapshot();
  return first;
}

// ---------------------------------------------------------------------------------------
// Pieces

namespace {

// Every part's dependent elements and the piece's segments at size s; 0, or the kind code of
// what lacks the size (20: no outline afterwards).
int GradePieceToSize(TPattern& pattern, TPiece& piece, int s, int set, int sizeOffset) {
  for (TPart* p = &pattern.first; p != nullptr; p = p->next) {
    if (!GradeAllToSize(p->pointRows, s, sizeOffset)) return kKindPointRow;
    if (!GradeAllToSize(p->seamAllows, s)) return kKindSeamAllow;
    if (!GradeAllToSize(p->symLines, s)) return kKindSymLine;
    if (!GradeAllToSize(p->slots, s)) return kKindSlot;
    if (!GradeAllToSize(p->symElems, s)) return kKindSymElem;
  }
  if (!GradeAllToSize(piece.outlineSegs, s)) return kKindOutlineLine;
  if (!GradeAllToSize(piece.innerSegs, s)) return kKindInnerLine;
  const bool seams = (set & 1) != 0;
  for (TPieceSeg* g = piece.outlineSegs; g != nullptr; g = g->next) {
    TrimToNeighbours(*g);
    if (seams) OffsetAndTrim(*g);
  }
  if (IsRingOpen(piece.outlineSegs)) CloseRing(piece.outlineSegs);
  for (TPieceSeg* g = piece.innerSegs; g != nullptr; g = g->next) {
    TrimToNeighbours(*g);
    if (seams) OffsetAndTrim(*g);
  }
  RebuildChamfers(piece);
  for (TPieceSeg* g = piece.innerSegs; g != nullptr; g = g->next) BuildMirror(*g);
  for (TSlot* sl = piece.slots; sl != nullptr; sl = sl->next) {
    Rebuild(*sl);
    BuildMirror(*sl);
  }
  for (TMark* m = piece.marks; m != nullptr; m = m->next) Rebuild(*m);
  BuildOutline(piece);
  return piece.outline.empty() ? kKindLine : 0;
}

void RestorePieceAfterOutput(TPattern& pattern, TPiece& piece) {
  for (TPart* p = &pattern.first; p != nullptr; p = p->next) {
    RebuildPointRows(*p);
    for (TSeamAllow* a = p->seamAllows; a != nullptr; a = a->next) Rebuild(*a);
    for (TSymLine* l = p->symLines; l != nullptr; l = l->next) Rebuild(*l);
    for (TSlot* sl = p->slots; sl != nullptr; sl = sl->next) Rebuild(*sl);
    for (TSymElem* e = p->symElems; e != nullptr; e = e->next) Rebuild(*e);
  }
  RebuildSegments(piece);
  BuildOutline(piece);
}

// ---- the element operations of a piece at size s ----

// Marks with the outline's tool cut into the piece outline, or into the segment they stand
// on when that is not an outline segment; other marks as paths of their points.
void PieceMarkPaths(TPathBuilder& b, TPiece& piece, uint32_t outlineTool) {
  MarkListPaths(b, piece.marks, outlineTool, [&piece](const TMark& m) -> std::vector<TPointF>* {
    TPieceSeg* seg = m.first.PieceSeg();
    if (seg == nullptr) return nullptr;
    return InList(piece.outlineSegs, seg) ? &piece.outline : &seg->working;
  });
}

// The net course of every outline segment, then every inner segment, that has a seam
// width, by its net-line style (after an odd set's seam offset the offset copy holds it).
void PieceSeamNetLinePaths(TPathBuilder& b, const TPiece& piece, int set) {
  for (const TPieceSeg* list : {piece.outlineSegs, piece.innerSegs}) {
    for (const TPieceSeg* g = list; g != nullptr; g = g->next) {
      if (g->seamWidth == 0) continue;
      b.NetCourse((set & 1) != 0 ? g->offset : g->working, (g->flags >> 4) & 0xFu, g->flags);
    }
  }
}

// Every inner segment that is output, joined with its mirror image when it folds, and its
// mirrored copy beside it.
void PieceInnerSegmentPaths(TPathBuilder& b, const TPiece& piece) {
  for (const TPieceSeg* g = piece.innerSegs; g != nullptr; g = g->next) {
    const uint32_t mode = g->flags & kElemOutputMask;
    if (mode == 0) continue;
    const uint32_t type = ToolTypeOfMode(mode);
    b.LineWithMirror(g->working, type, (g->flags & kSegFolds) != 0);
    if (!g->mirrored.empty()) b.Path(kOutKindInner, type, g->mirrored);
  }
}

// The elements of the piece list by their kind, then the mirrored chains of the elements
// that fold along a segment.
void PieceElementPaths(TPathBuilder& b, TPiece& piece, int s) {
  for (TPieceElem* e = piece.elems; e != nullptr; e = e->next) {
    const uint32_t mode = e->flags & kElemOutputMask;
    TOutNode* at = b.Tail();
    switch (e->element.Kind()) {
      case kKindStitchMark:
        if (b.On(kSwStitch) && e->element.record != nullptr)
          b.StitchMarkPath(*static_cast<const TDZ*>(e->element.record), s, mode, e->flags);
        break;
      case kKindMotif:
        if (b.On(kSwMotif) && e->element.record != nullptr)
          b.MotifPaths(*static_cast<const TMotif*>(e->element.record), s, mode, e->flags);
        break;
      case kKindPointRow:
        if (b.On(kSwStitch) && e->element.record != nullptr)
          b.PointRowPaths(*static_cast<const TPointRow*>(e->element.record), piece.outline, mode, e->flags);
        break;
      case kKindSlot:
        if (b.On(kSwSlot) && e->element.record != nullptr) {
          b.Path(kOutKindSlot, ToolTypeOfMode(mode), static_cast<const TSlot*>(e->element.record)->points);
          b.Mirror(at, e->flags);
        }
        break;
      case kKindSymElem:
        if (const auto* se = static_cast<const TSymElem*>(e->element.record); se != nullptr) {
          const uint8_t master = se->master.Kind();
          if (master == kKindStitchMark || master == kKindMotif || master == kKindSlot) {
            b.SymElemPaths(*se, mode);
            b.Mirror(at, e->flags);
          }
        }
        break;
      default: break;
    }
  }
  for (TPieceElem* e = piece.elems; e != nullptr; e = e->next) {
    if (e->foldSeg == nullptr) continue;
    MirrorForSize(s, *e);
    b.Chain(ToolTypeOfMode(e->flags & kElemOutputMask), kOutKindMotif, e->chain);
  }
}

// The piece's size labels and its texts, with its label macros.
void PieceSizeLabelPaths(TPathBuilder& b, const TDocGrd& doc, const TPiece& piece, const TBasePoint* base, int set,
                         int s) {
  LabelPaths(b, doc.pattern.series, piece.sizeLabels, piece.outline, base, s,
             [&](std::string& text) { doc.ExpandPieceLabel(piece, set, s, text); });
}

void PieceTextPaths(TPathBuilder& b, const TDocGrd& doc, const TPiece& piece, const TBasePoint* base, int set, int s) {
  TextStringPaths(b, piece.texts, base, s,
                  [&](std::string& text) { doc.ExpandPieceLabel(piece, set, s, text); });
}

}  // namespace

TOutNode* TDocGrd::OutputPiece(TPiece& piece, std::span<const int> sizes) {
  RestoreFactors();
  PLTC& page = CurrentPageOf();
  const TSizeSeries& series = pattern.series;
  const TDat& dat = Dat();
  TPieceSeg* axis = nullptr;
  for (TPieceSeg* g = piece.outlineSegs; g != nullptr && axis == nullptr; g = g->next)
    if ((g->flags & kSegSymAxis) != 0) axis = g;
  const int set = OutputSetOf(static_cast<int>(piece.flags & kPartLayerMask), series.flags);
  TPathBuilder b(page, set);
  const TPointF sheet = page.cut.SheetSize();

  for (const int s : sizes) {
    if (s < 0 || (series.count > 0 && s >= series.count)) {
      skippedSizes.push_back({true, piece.number, s, -1});
      continue;
    }
    if (!SizeChosen(piece.perSize, s)) continue;
    const int value = series.count > 0 ? SizeAt(series, s) : 0;
    if (const int missing = GradePieceToSize(pattern, piece, s, set, value - series.base); missing != 0) {
      skippedSizes.push_back({true, piece.number, s, missing});
      continue;
    }
    const uint32_t outlineTool = OutlineToolOf(piece);
    TOutNode* before = b.Tail();

    b.SetAxis(axis != nullptr ? std::span<const TPointF>(axis->working) : std::span<const TPointF>());
    if (b.HasAxis()) {
      if (const uint32_t mode = axis->flags & kElemOutputMask; mode != 0) {
        TOutNode* at = b.Tail();
        b.Path(kOutKindInner, ToolTypeOfMode(mode), axis->working);
        b.MarkDrawnOnly(at);
      }
      TurnOutline(piece.outline);
    }

    if (b.On(kSwMark)) PieceMarkPaths(b, piece, outlineTool);

    b.Outline(outlineTool, piece.outline, piece.flags);

    if ((series.flags & kSeriesPatternKind) == 0) PieceSeamNetLinePaths(b, piece, set);
    PieceInnerSegmentPaths(b, piece);
    PieceElementPaths(b, piece, s);

    // The piece's main base point is the centre its labels and texts are scaled about.
    const TBasePoint* base = MainBasePoint(piece);
    if (b.On(kSwLabel)) PieceSizeLabelPaths(b, *this, piece, base, set, s);
    if (b.On(kSwText)) PieceTextPaths(b, *this, piece, base, set, s);
    if (b.On(kSwSlot)) {
      for (const TSlot* sl = piece.slots; sl != nullptr; sl = sl->next) {
        TOutNode* at = b.Tail();
        const uint32_t type = ToolTypeOfMode(sl->flags & kElemOutputMask);
        b.Path(kOutKindSlot, type, sl->points);
        if (sl->foldSeg != nullptr && !sl->mirrored.empty()) b.Path(kOutKindSlot, type, sl->mirrored);
        b.Mirror(at, sl->flags);
      }
    }

    if (dat.outputBuild != 0) {
      const TBoxF box = OutlineBox(piece.outline);
      TPathBuilder::MoveAfter(before, sheet.x - box.x1, sheet.y - box.y1);
    }
    ++page.nextItemId;
  }

  TOutNode* first = b.AppendToPage();
  RestorePieceAfterOutput(pattern, piece);
  return first;
}
