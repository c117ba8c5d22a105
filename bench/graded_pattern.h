// A graded pattern of shoe-factory size for benchmarks: 40 parts of 25 outline lines of 40
// control points (rendered points and a seam offset beside them), each line with graded
// copies for 15 sizes, one base point per part with per-size factors, and one piece per
// part with a segment per line. Part p lies at x = 3000 p .. 3000 p + 2500 (0.01 mm), its
// lines stacked 50 apart in y from 0 to about 1240. The first part is the pattern's own
// (layer 3); the others are on layer 1.
#pragma once

#include "geometry/types.h"
#include "model/basepoint.h"
#include "model/line.h"
#include "model/part.h"
#include "model/piece.h"
#include "model/pieceseg.h"
#include "model/records.h"

namespace graded_pattern {

inline constexpr int kParts = 40;
inline constexpr int kLines = 25;
inline constexpr int kVertices = 40;
inline constexpr int kSizes = 15;
inline constexpr int kLayer = 1;

inline void BuildLine(TLine& line, int part, int l, float scale) {
  for (int i = 0; i < kVertices; ++i) {
    const TPointF p{scale * static_cast<float>(part * 3000 + l * 100 + i * 2),
                    scale * static_cast<float>(l * 50 + (i * i) % 37)};
    line.vertices.push_back(MakeVertex(p));
    line.points.push_back(p);
    line.offset.push_back({p.x + 3, p.y - 3});
  }
}

inline void Build(TPattern& pattern) {
  pattern.series.smallest = 200;
  pattern.series.largest = 200 + 5 * (kSizes - 1);
  pattern.series.step = 5;
  pattern.series.base = 235;
  pattern.series.count = kSizes;
  pattern.series.current = 7;
  pattern.series.increments.assign(kSizes, {5, 3});
  pattern.series.output.assign(kSizes, 1);
  for (int p = 0; p < kParts; ++p) {
    TPart* part = p == 0 ? &pattern.first : NewPart(kLayer, pattern.first.next);
    TBasePoint* bp = NewBasePoint(part->basePoints);
    bp->factors.assign(kSizes, {1.01f, 0.99f});
    bp->displacements.assign(kSizes, {1, 1});
    part->perSize.assign(kSizes, 0);
    TPiece* piece = NewPiece(p + 1, pattern.pieces);
    for (int l = 0; l < kLines; ++l) {
      TLine* line = NewLine(part->outlineLines, 0);
      line->basePoint = bp;
      BuildLine(*line, p, l, 1);
      TLine* prev = line;
      for (int s = 0; s < kSizes; ++s) {
        TLine* g = NewLine(part->gradedLines, 0);
        g->flags |= kLineGradedCopy;
        g->basePoint = bp;
        BuildLine(*g, p, l, 0.9f + 0.01f * static_cast<float>(s));
        prev->graded = g;
        prev = g;
      }
      TPieceSeg* seg = NewPieceSeg(piece->outlineSegs);
      seg->source = {line, kKindLine};
      seg->cut = line->points;
    }
  }
}

}  // namespace graded_pattern
