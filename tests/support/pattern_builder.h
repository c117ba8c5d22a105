// Readable fixtures: builds real records into a pattern through the list operations.
//
//   TPattern pattern;
//   PatternBuilder b(pattern);
//   b.Sizes(200, 300, 10, 255)
//    .Part(1).BasePoint({0, 0})
//    .Line({{0, 0}, {1000, 0}}).Line({{1000, 0}, {1000, 500}}).Closed()
//    .StitchMark({500, 250})
//    .Piece(1).Segs();
//
// The builder works on a current part (the first part until Part is called) and a current
// piece. Lines get the given points as control points and as rendered points (no smoothing),
// and, like every element it makes, the current part's root base point when it has one. The
// accessors hand out the records last made so a test can set what the builder does not.
#pragma once

#include <initializer_list>
#include <vector>

#include "geometry/types.h"
#include "model/records.h"

class PatternBuilder {
 public:
  explicit PatternBuilder(TPattern& pattern);

  // Size series: range, step and base; count and current index stay 0 (not graded).
  PatternBuilder& Sizes(int smallest, int largest, int step, int base);
  // The grading increments: the base size's length and girth and each size step's length
  // and width increments (0.01 mm as the series holds them).
  PatternBuilder& Steps(float baseLength, float baseGirth, float lengthStep, float widthStep);
  // Sets count and current index as grading does (count from the range, current at base).
  PatternBuilder& Graded();

  // Parts
  PatternBuilder& First();              // the first part becomes current
  PatternBuilder& Part(int layer = 0);  // a new part at the tail of the part list

  // Lines of the current part
  PatternBuilder& Line(std::initializer_list<TPointF> points);   // outline line
  PatternBuilder& Inner(std::initializer_list<TPointF> points);  // inner line
  // Closes the outline: a line from the last line's end to the first line's start unless
  // they meet, and the part's outline polygon (closing point included), box, outward copy
  // and orientation from the lines' points, as UpdateOutline makes them.
  PatternBuilder& Closed();
  // count graded copies of the last line (MakeGraded, points unmoved), in the part's
  // graded-line list and chained from the line through `graded`. Nothing for a line
  // without a base point.
  PatternBuilder& GradedCopies(int count);

  // Elements of the current part
  // The first base point of a part is its root; later ones hang on the root.
  PatternBuilder& BasePoint(TPointF at);
  PatternBuilder& StitchMark(TPointF at, float diameter = 100);
  PatternBuilder& Motif(TPointF at);
  PatternBuilder& SeamAllow(float from = 0, float to = 1);  // on the last line
  PatternBuilder& PointRow();                               // on the last line
  PatternBuilder& Shared();                                 // on the last line
  // A fixed-distance rule driving the last stitch mark from the last line.
  PatternBuilder& FixDist();

  // The output tests' pattern: sizes 200 to 240 by 10 (base 220) graded 10 mm in length and
  // 5 mm in width on 250 mm, layer 0 cutting along the net line; a part (1000, 1000)-(5000,
  // 5000) of straight lines with its base point at (3000, 3000) and an inner line along
  // y = 3000, the outline lines' flags in outlineMode and the inner line's in innerMode (their
  // output-mode bits replaced). The part becomes current.
  PatternBuilder& OutputSquare(uint32_t outlineMode, uint32_t innerMode);

  // Pieces
  PatternBuilder& Piece(int number);
  // An outline segment of the current piece taken from source between two fractions; the
  // outline segments are kept a ring through prev/succ.
  PatternBuilder& Seg(TElemRef source, float from = 0, float to = 1);
  // One outline segment per outline line of the current part, in order.
  PatternBuilder& Segs();
  PatternBuilder& InnerSeg(TElemRef source, float from = 0, float to = 1);
  PatternBuilder& Elem(TElemRef element);  // an element assigned to the current piece

  // The records last made, and the current ones.
  TPattern& Pattern() { return pattern_; }
  TPart& CurrentPart() { return *part_; }
  TPiece& CurrentPiece() { return *piece_; }
  TLine* LastLine() { return line_; }
  TBasePoint* LastBasePoint() { return basePoint_; }
  TDZ* LastStitchMark() { return stitchMark_; }
  TMotif* LastMotif() { return motif_; }
  TPieceSeg* LastSeg() { return seg_; }
  // Outline line i of the current part (nullptr past the end).
  TLine* OutlineLine(int i);

 private:
  TLine* AddLine(TLine*& list, std::initializer_list<TPointF> points);
  TBasePoint* Root() { return part_->basePoints; }

  TPattern& pattern_;
  TPart* part_;
  TPiece* piece_ = nullptr;
  TLine* line_ = nullptr;
  TBasePoint* basePoint_ = nullptr;
  TDZ* stitchMark_ = nullptr;
  TMotif* motif_ = nullptr;
  TPieceSeg* seg_ = nullptr;
};

// Element references by kind.
inline TElemRef LineRef(TLine* line) { return {line, kKindLine}; }
inline TElemRef StitchMarkRef(TDZ* mark) { return {mark, kKindStitchMark}; }
inline TElemRef MotifRef(TMotif* motif) { return {motif, kKindMotif}; }
inline TElemRef PieceSegRef(TPieceSeg* seg) { return {seg, kKindPieceSeg}; }
