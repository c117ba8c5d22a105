// Document layer TDocEdt1: the shape tools. Straight-sided shapes: rectangle (9), isosceles
// triangle (11), regular polygon (12), parallelogram (13), trapezoid (14); curved ones:
// two-point arc (5), three-point arc (6), circle (7), ellipse (8), round strip (156). A
// finished shape is an inner line of the part under it or the outline of a new part; each is
// one undo step. A typed value (Space) takes the same path as the click it replaces.
#pragma once

#include <span>

#include "tools/tdocedt.h"

class TDocEdt1 : public TDocEdt {
 public:
  TDocEdt1();
  ~TDocEdt1() override;

  // ---- straight-sided shape tools ----
  void RectangleOnLButtonDown(uint32_t flags);
  void RectangleOnMouseMove(uint32_t flags);
  int RectangleOnKeyDown(uint32_t key);
  void TriangleOnLButtonDown(uint32_t flags);
  void TriangleOnMouseMove(uint32_t flags);
  int TriangleOnKeyDown(uint32_t key);
  void PolygonOnLButtonDown(uint32_t flags);
  void PolygonOnRButtonDown(uint32_t flags);
  void PolygonOnMouseMove(uint32_t flags);
  int PolygonOnKeyDown(uint32_t key);
  void ParallelogramOnLButtonDown(uint32_t flags);
  void ParallelogramOnMouseMove(uint32_t flags);
  int ParallelogramOnKeyDown(uint32_t key);
  void TrapezoidOnLButtonDown(uint32_t flags);
  void TrapezoidOnMouseMove(uint32_t flags);
  int TrapezoidOnKeyDown(uint32_t key);

  // Builders: each returns the new line (the first of a new part's outline), or null when
  // nothing was made. part is in and out: when null, the part under the shape's mean point is
  // taken, or a new part on the current layer is made, and stored there.
  TLine* BuildRectangle(TPointF corner, TPointF guide, float width, float height, TPart*& part);
  TLine* BuildTriangle(TPointF firstEnd, TPointF apex, TPointF secondEnd, TPart*& part);
  TLine* BuildParallelogram(TPointF third, TPointF second, TPointF first, TPart*& part);
  TLine* BuildTrapezoid(TPointF firstTop, TPointF secondTop, TPointF bottomCorner, TPart*& part);
  // The bottom side parallel to the top at the signed height (right of first -> second for a
  // positive one), centred on it, bottomLength long.
  TLine* BuildTrapezoidTyped(float bottomLength, float height, TPointF firstTop, TPointF secondTop,
                             TPart*& part);
  TLine* BuildPolygon(int corners, TPointF firstCorner, TPointF centre, TPart*& part);
  // The horizontal and vertical centre lines of the shape (chained, horizontal first), each
  // cut to the shape where it crosses it twice. The caller owns the chain.
  TLine* BuildCentreLines(TLine& shape);

  // ---- curved shape tools ----
  void TwoPointArcOnLButtonDown(uint32_t flags);
  void TwoPointArcOnRButtonDown(uint32_t flags);
  void TwoPointArcOnMouseMove(uint32_t flags);
  void ThreePointArcOnLButtonDown(uint32_t flags);
  void ThreePointArcOnRButtonDown(uint32_t flags);
  void ThreePointArcOnMouseMove(uint32_t flags);
  int ArcOnKeyDown(uint32_t key);
  void CircleOnLButtonDown(uint32_t flags);
  void CircleOnMouseMove(uint32_t flags);
  int CircleOnKeyDown(uint32_t key);
  void EllipseOnLButtonDown(uint32_t flags);
  void EllipseOnMouseMove(uint32_t flags);
  int EllipseOnKeyDown(uint32_t key);
  void RoundStripOnLButtonDown(uint32_t flags);
  void RoundStripOnMouseMove(uint32_t flags);
  int RoundStripOnKeyDown(uint32_t key);

  TLine* BuildTwoPointArc(TPointF guide, TPart*& part, TPointF firstEnd, TPointF secondEnd);
  TLine* BuildThreePointArc(TPart*& part, TPointF third, TPointF second, TPointF first);
  TLine* BuildRoundStrip(TPointF end, TPart*& part, float width, TPointF start);
  // The closed circle or ellipse line of that size about the centre, in the part under the
  // centre or as a new part's outline.
  TLine* CreateShapeLine(TPart*& part, float width, float height, TPointF centre);
  // CreateShapeLine, painted, with the centre cross when that option is on, one undo step.
  // 1 when a line was made.
  int CommitShape(float width, float height, TPointF centre, TPart*& part);

  // A chain of count lines evenly between the lines a and b (the first nearest a), their
  // near ends paired, each with a's curve type and the base point. The caller owns it.
  TLine* BuildMiddleLine(const TLine& b, const TLine& a, int count, TBasePoint* basePoint);

 private:
  // The part whose outline holds the cursor (a parts-only hit test), or null.
  TPart* PartUnderCursor();
  // The closed point list as a shape line through the point buffer (AddLineOrNewPart at the
  // mean of its corners). Null for fewer than 3 points.
  TLine* AddShapeOutline(std::span<const TPointF> closed, TPart*& part);
  // The end of a finished shape: paints it (the whole scene when it made a new part), one
  // undo step when made, and back to step 0.
  void FinishShape(TLine* line, bool newPart);
  // The pattern's last part: new parts go to the end of the list, so a shape that made one
  // changes it.
  const TPart* LastPart() const;
  // The keys a started shape tool shares: Escape cancels the step (1), any key but Space is
  // not taken (0, as at step 0); -1 for Space, which the tool reads its value for.
  int StartedShapeKey(uint32_t key);
  // The preview line as a rubber band, with that length by the cursor.
  void DrawPreviewWithLength(float length);
  // A cross mark at p at the tail of the part's inner lines, painted.
  void AddCentreCross(TPart& part, TPointF p);
  // Each tool's next point, whether clicked or typed.
  void RectangleTakePoint(TPointF p, bool typed, float width, float height);
  void TriangleTakePoint(TPointF p);
  void PolygonTakePoint(TPointF p);
  void ParallelogramTakePoint(TPointF p);
  void TrapezoidTakePoint(TPointF p);
  void ArcTakePoint(TPointF p);
  void CircleEllipseCommit(float width, float height);
  void RoundStripTakePoint(TPointF p);
  // The current size of the circle (diameter twice) or the ellipse at the cursor.
  void ShapeSizeAtCursor(float& width, float& height) const;
  // A right click of the arcs: back from step 2 to 1, cancel at step 1, refusal at step 0.
  void ArcStepBack();
  void DrawArcPreview();
};
