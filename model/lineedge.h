// The edge of a line that a click names. An open line is one edge from its first control
// point to its last; a closed line (its last control point on its first) has an edge between
// each pair of neighbouring nodes, and a click names the one whose span of the course lies
// nearest to it, so that what a tool does there does not depend on where the line starts.
#pragma once

#include <vector>

#include "geometry/types.h"
#include "model/records.h"

struct TLineEdge {
  int first = 0;                // control point at the edge's start
  int last = 0;                 // control point at its end (first < last)
  bool whole = true;            // the edge is the whole line
  std::vector<TPointF> course;  // the line's course from first's place to last's
};

// True when the line's last control point lies on its first (within 0.01) and it has more
// than two.
bool IsClosedLine(const TLine& line);

// The edge of the line nearest to the click. False, edge untouched, for a line of fewer than
// two control points or with no course. On a closed line of an arc type, and on every open
// line, the edge is the whole line.
bool ClickedEdge(const TLine& line, TPointF click, TLineEdge& edge);
