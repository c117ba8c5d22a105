// Stitch marks and motifs put in by the tools: on a graded pattern at the base place that
// the grading carries to where they were put in, each with a copy in every size.
#include <span>

#include "document/globals.h"
#include "document/tdat.h"
#include "document/tdoc1.h"
#include "geometry/transform.h"
#include "model/grade.h"
#include "model/line.h"
#include "model/pattern.h"
#include "model/series.h"
#include "model/stitchmark.h"

// Puts stitch marks, motifs and lines into a pattern that may be graded. A place given in the
// displayed size is first carried back to the base size, the record is made or moved there, and
// the grading then adds the copies for the sizes. PutInSize tells which size the place belongs to,
// or -1 when it needs no carrying back, and PutInGraded decides whether copies are made at all.
int TDoc1::PutInSize() const {
  const TSizeSeries& s = pattern.series;
  if ((s.flags & kSeriesHasGraded) == 0 || s.count <= 0 || !Dat().Shows(kShowAllSizes)) return -1;
  // With five sizes and base index 2, a current size of 4 gives 4, while 2 (the base itself) or 5
  // (out of range) gives -1.
  return s.current != BaseIndex(s) && s.current >= 0 && s.current < s.count ? s.current : -1;
}

bool TDoc1::PutInGraded(const TPart& part) const {
  return (pattern.series.flags & kSeriesHasGraded) != 0 && pattern.series.count > 0 && part.basePoints != nullptr &&
         HasGradedCopies(pattern);
}

TPointF TDoc1::BasePlaceOf(const TPart& part, const TBasePoint* basePoint, TPointF p) const {
  const int size = PutInSize();
  if (size < 0 || basePoint == nullptr || !PutInGraded(part)) return p;
  UngradeAlongAxis(*part.basePoints, *basePoint, size, p);  // p stays where it folds
  return p;
}

TDZ* TDoc1::PutStitchMark(TPart& part, TPointF p, TBasePoint* basePoint, bool cut, float diameter) {
  return PutStitchMarkAtBase(part, BasePlaceOf(part, basePoint, p), basePoint, cut, diameter, {});
}

TDZ* TDoc1::PutStitchMarkAtBase(TPart& part, TPointF base, TBasePoint* basePoint, bool cut, float diameter,
                                std::span<const TPointF> places) {
  TDZ* mark = NewStitchMarkAt(part.stitchMarks, base, basePoint, cut, diameter);
  // Graded copies need the whole scene redrawn; a mark without them is simply drawn on top.
  if (PutInGraded(part) && GradeStitchMark(part, *mark, pattern.series.count, places)) {
    ShowAsDisplayed();
    RedrawScene();
  } else {
    DrawStitchMark(*mark);
  }
  return mark;
}

TMotif* TDoc1::PutMotif(TPart& part, TPointF p, TBasePoint* basePoint, bool cut, TPolyline* shape) {
  const TPointF base = BasePlaceOf(part, basePoint, p);
  // The shape moves by the same shift as its place: put in at (10, 5) with base place (8, 4), it
  // shifts by (-2, -1).
  MoveChain(shape, {base.x - p.x, base.y - p.y});
  TMotif* motif = NewMotifAt(part.motifs, base, basePoint, cut, shape);
  if (PutInGraded(part) && GradeMotif(part, *motif, pattern.series.count)) {
    ShowAsDisplayed();
    RedrawScene();
  } else {
    DrawMotif(*motif);
  }
  return motif;
}

bool TDoc1::GradePutInRecords(TPart& part) {
  if (!PutInGraded(part)) return false;
  const int count = pattern.series.count;
  bool any = false;
  // The grading call stands left of the || so that it runs for each ungraded record; with any
  // first, it would stop after the first success.
  for (TDZ* m = part.stitchMarks; m != nullptr; m = m->next)
    if (m->graded == nullptr && m->basePoint != nullptr) any = GradeStitchMark(part, *m, count) || any;
  for (TMotif* m = part.motifs; m != nullptr; m = m->next)
    if (m->graded == nullptr && m->basePoint != nullptr) any = GradeMotif(part, *m, count) || any;
  if (any) ShowAsDisplayed();
  return any;
}

bool TDoc1::PutLineInGraded(TPart& part, TLine& line) {
  // A line that already has graded copies is refused, so its vertices are not carried back to the
  // base size a second time.
  if (line.basePoint == nullptr || line.graded != nullptr || !PutInGraded(part)) return false;
  if (PutInSize() >= 0) {
    for (TVertex& v : line.vertices) {
      const TPointF p = BasePlaceOf(part, line.basePoint, v.Pt());
      v.x = p.x;
      v.y = p.y;
    }
    Regenerate(line);
  }
  if (!GradeLine(part, line, pattern.series.count)) return false;
  ShowAsDisplayed();
  return true;
}
