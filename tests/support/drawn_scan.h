// A drawn shoe pattern as a scan: known shapes (a part outline of Bézier curves with a
// heel corner, a style line touching it at both ends, a slot, a row of punched holes, a
// zigzag polyline with 45° stretches, an ellipse, two crossing strokes and dust specks),
// drawn 0.3 mm wide by ImageMagick into a 1-bit BMP at a chosen resolution, and the
// measures a trace is held to: distances between traced and drawn lines, and which traced
// polylines belong to which drawn stroke. Shapes are in millimetres on the sheet, y down.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "geometry/types.h"
#include "document/tvector.h"

namespace drawn {

struct TStroke {
  const char* name;
  std::vector<TPointF> line;   // the drawn centre line, densely sampled (mm)
  bool closed = false;
};

struct TDot {
  TPointF at;                  // mm
  float diameter;              // mm
};

struct TSheet {
  float width = 170, height = 110;   // mm
  float strokeWidth = 0.3f;          // mm
  std::vector<TStroke> strokes;
  std::vector<TDot> holes;
  std::vector<TDot> dust;
};

inline TPointF Bezier(TPointF a, TPointF b, TPointF c, TPointF d, float t) {
  const float u = 1 - t;
  return {u * u * u * a.x + 3 * u * u * t * b.x + 3 * u * t * t * c.x + t * t * t * d.x,
          u * u * u * a.y + 3 * u * u * t * b.y + 3 * u * t * t * c.y + t * t * t * d.y};
}

inline void AddBezier(std::vector<TPointF>& out, TPointF a, TPointF b, TPointF c, TPointF d) {
  for (int i = out.empty() ? 0 : 1; i <= 200; ++i) out.push_back(Bezier(a, b, c, d, i / 200.0f));
}

inline void AddSegment(std::vector<TPointF>& out, TPointF a, TPointF b) {
  for (int i = out.empty() ? 0 : 1; i <= 200; ++i)
    out.push_back({a.x + (b.x - a.x) * i / 200.0f, a.y + (b.y - a.y) * i / 200.0f});
}

// The pattern of the tracer's tests and benchmark, offset by (dx, dy) mm.
inline TSheet Pattern(float dx = 0, float dy = 0) {
  TSheet s;
  auto P = [&](float x, float y) { return TPointF{x + dx, y + dy}; };
  // The part's outline: three curves and a straight heel edge, one sharp corner at its foot.
  TStroke outline{"outline", {}, true};
  AddBezier(outline.line, P(10, 55), P(12, 25), P(40, 10), P(70, 12));
  AddBezier(outline.line, P(70, 12), P(95, 14), P(105, 40), P(95, 62));
  AddSegment(outline.line, P(95, 62), P(85, 98));
  AddBezier(outline.line, P(85, 98), P(60, 92), P(25, 92), P(10, 55));
  s.strokes.push_back(outline);
  // A style line from the first curve's middle to the second's: it touches the outline twice.
  TStroke style{"style line", {}, false};
  AddBezier(style.line, Bezier(P(10, 55), P(12, 25), P(40, 10), P(70, 12), 0.5f), P(50, 35), P(75, 35),
            Bezier(P(70, 12), P(95, 14), P(105, 40), P(95, 62), 0.5f));
  s.strokes.push_back(style);
  TStroke slot{"slot", {}, true};
  AddSegment(slot.line, P(30, 62), P(60, 62));
  AddSegment(slot.line, P(60, 62), P(60, 68));
  AddSegment(slot.line, P(60, 68), P(30, 68));
  AddSegment(slot.line, P(30, 68), P(30, 62));
  s.strokes.push_back(slot);
  // A zigzag whose lowest pixels are its inner corners, with 45° stretches.
  TStroke zigzag{"zigzag", {}, false};
  const TPointF zig[] = {P(110, 20), P(122, 32), P(134, 20), P(146, 32), P(158, 20)};
  for (int i = 0; i + 1 < 5; ++i) AddSegment(zigzag.line, zig[i], zig[i + 1]);
  s.strokes.push_back(zigzag);
  TStroke ellipse{"ellipse", {}, true};
  for (int i = 0; i <= 400; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / 400;
    ellipse.line.push_back(P(135 + 22 * std::cos(a), 60 + 10 * std::sin(a)));
  }
  ellipse.line.back() = ellipse.line.front();
  s.strokes.push_back(ellipse);
  TStroke cross1{"crossing stroke 1", {}, false};
  AddSegment(cross1.line, P(110, 80), P(160, 104));
  s.strokes.push_back(cross1);
  TStroke cross2{"crossing stroke 2", {}, false};
  AddSegment(cross2.line, P(110, 104), P(160, 80));
  s.strokes.push_back(cross2);
  // 15 punched holes of 0.1 inch in a row inside the part.
  for (int k = 0; k < 15; ++k) s.holes.push_back({P(22 + 3.6f * k, 47), 2.54f});
  // Dust of 0.5 to 0.8 mm inside the part and beside it.
  const float dust[][3] = {{40, 55, 0.5f}, {70, 55, 0.6f}, {45, 78, 0.7f}, {75, 80, 0.8f},
                           {104, 48, 0.8f}, {165, 45, 0.7f}, {106, 75, 0.6f}, {165, 72, 0.5f}};
  for (const auto& d : dust) s.dust.push_back({P(d[0], d[1]), d[2]});
  return s;
}

// cols x rows copies of the pattern side by side on one sheet.
inline TSheet Tiled(int cols, int rows) {
  TSheet all;
  const TSheet one = Pattern();
  all.width = one.width * static_cast<float>(cols);
  all.height = one.height * static_cast<float>(rows);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const TSheet t = Pattern(one.width * static_cast<float>(c), one.height * static_cast<float>(r));
      all.strokes.insert(all.strokes.end(), t.strokes.begin(), t.strokes.end());
      all.holes.insert(all.holes.end(), t.holes.begin(), t.holes.end());
      all.dust.insert(all.dust.end(), t.dust.begin(), t.dust.end());
    }
  return all;
}

// The sheet as ImageMagick's drawing language, in pixels at dpi.
inline std::string Mvg(const TSheet& s, int dpi) {
  const double k = dpi / 25.4;
  const long w = std::lround(s.width * k), h = std::lround(s.height * k);
  std::string m = "viewbox 0 0 " + std::to_string(w) + " " + std::to_string(h) + "\n";
  m += "fill white\nrectangle 0,0 " + std::to_string(w) + "," + std::to_string(h) + "\n";
  m += "fill none\nstroke black\nstroke-linecap round\nstroke-linejoin round\nstroke-width " +
       std::to_string(s.strokeWidth * k) + "\n";
  char xy[64];
  for (const TStroke& st : s.strokes) {
    m += st.closed ? "polygon" : "polyline";
    const std::size_t n = st.closed ? st.line.size() - 1 : st.line.size();
    for (std::size_t i = 0; i < n; ++i) {
      std::snprintf(xy, sizeof xy, " %.3f,%.3f", st.line[i].x * k, st.line[i].y * k);
      m += xy;
    }
    m += "\n";
  }
  m += "stroke none\nfill black\n";
  auto dots = [&](const std::vector<TDot>& v) {
    for (const TDot& d : v) {
      std::snprintf(xy, sizeof xy, "circle %.3f,%.3f %.3f,%.3f\n", d.at.x * k, d.at.y * k, (d.at.x + d.diameter / 2) * k,
                    d.at.y * k);
      m += xy;
    }
  };
  dots(s.holes);
  dots(s.dust);
  return m;
}

// Writes the sheet as a 1-bit BMP of dpi (with the resolution in its header); extra holds
// more ImageMagick operations on the drawn sheet. Returns whether convert succeeded.
inline bool WriteScan(const TSheet& s, int dpi, const std::string& path, const std::string& extra = "") {
  const std::string mvg = path + ".mvg";
  std::ofstream(mvg) << Mvg(s, dpi);
  const std::string cmd = "convert mvg:'" + mvg + "' " + extra + " -density " + std::to_string(dpi) +
                          " -units PixelsPerInch -type bilevel BMP3:'" + path + "' 2>/dev/null";
  const bool ok = std::system(cmd.c_str()) == 0;
  std::remove(mvg.c_str());
  return ok;
}

// A traced world point (0.01 mm, y up) back on the sheet (mm, y down), by the tracer's own
// pixel mapping of its last trace: pixel centres lie half a pixel inside the sheet.
inline TPointF ToSheet(const TVector& v, TPointF p) {
  const float rowFromBottom = p.x / v.pixelY;
  const float column = 2 * static_cast<float>((v.imageWidth + 2) / 2) - p.y / v.pixelX;
  const float row = static_cast<float>(v.imageHeight - 1) - rowFromBottom;
  return {(column + 0.5f) * v.pixelX / 100, (row + 0.5f) * v.pixelY / 100};
}

inline std::vector<TPointF> ToSheet(const TVector& v, const std::vector<TPointF>& pts) {
  std::vector<TPointF> out;
  out.reserve(pts.size());
  for (TPointF p : pts) out.push_back(ToSheet(v, p));
  return out;
}

inline float SegmentDistance(TPointF p, TPointF a, TPointF b) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float l2 = dx * dx + dy * dy;
  float t = l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0;
  t = std::clamp(t, 0.0f, 1.0f);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

inline float Distance(TPointF p, const std::vector<TPointF>& line) {
  float best = 1e30f;
  if (line.size() == 1) return std::hypot(p.x - line[0].x, p.y - line[0].y);
  for (std::size_t i = 0; i + 1 < line.size(); ++i) best = std::min(best, SegmentDistance(p, line[i], line[i + 1]));
  return best;
}

inline float Distance(TPointF p, const std::vector<std::vector<TPointF>>& lines) {
  float best = 1e30f;
  for (const auto& l : lines) best = std::min(best, Distance(p, l));
  return best;
}

// The farthest any point of a lies from b (points of a, the segments of b): one side of
// the Hausdorff distance.
inline float Farthest(const std::vector<std::vector<TPointF>>& a, const std::vector<std::vector<TPointF>>& b) {
  float worst = 0;
  for (const auto& l : a)
    for (std::size_t i = 0; i < l.size(); ++i) {
      worst = std::max(worst, Distance(l[i], b));
      if (i + 1 < l.size()) {   // and the middle of each segment
        const TPointF m{(l[i].x + l[i + 1].x) / 2, (l[i].y + l[i + 1].y) / 2};
        worst = std::max(worst, Distance(m, b));
      }
    }
  return worst;
}

inline float Length(const std::vector<TPointF>& l) {
  float s = 0;
  for (std::size_t i = 0; i + 1 < l.size(); ++i) s += std::hypot(l[i + 1].x - l[i].x, l[i + 1].y - l[i].y);
  return s;
}

inline bool Closed(const std::vector<TPointF>& l) { return l.size() > 2 && l.front() == l.back(); }

// Every polyline of a chain, on the sheet.
inline void Collect(const TVector& v, const TPolyline* chain, std::vector<std::vector<TPointF>>& out) {
  for (; chain != nullptr; chain = chain->next) out.push_back(ToSheet(v, chain->points));
}

// The traced polylines (on the sheet) that lie along a drawn stroke: every point within
// `near` mm of it, and nearer to it than to any other stroke for most of their points.
inline std::vector<std::vector<TPointF>> Along(const TSheet& s, std::size_t stroke,
                                               const std::vector<std::vector<TPointF>>& traced, float near) {
  std::vector<std::vector<TPointF>> out;
  for (const auto& l : traced) {
    bool all = !l.empty();
    int nearest = 0;
    for (TPointF p : l) {
      const float d = Distance(p, s.strokes[stroke].line);
      if (d > near) {
        all = false;
        break;
      }
      bool best = true;
      for (std::size_t o = 0; o < s.strokes.size(); ++o)
        if (o != stroke && Distance(p, s.strokes[o].line) < d) best = false;
      nearest += best ? 1 : 0;
    }
    if (all && 2 * nearest > static_cast<int>(l.size())) out.push_back(l);
  }
  return out;
}

// How many runs the polylines make when each one that starts where another ends continues
// it (ends within tol mm); a closed run counts once.
inline int Runs(const std::vector<std::vector<TPointF>>& lines, float tol = 1e-3f) {
  const std::size_t n = lines.size();
  std::vector<std::size_t> root(n);
  for (std::size_t i = 0; i < n; ++i) root[i] = i;
  auto find = [&](std::size_t i) {
    while (root[i] != i) i = root[i] = root[root[i]];
    return i;
  };
  std::vector<bool> hasNext(n, false), hasPrev(n, false);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) {
      if (i == j || hasNext[i] || hasPrev[j]) continue;
      const TPointF a = lines[i].back(), b = lines[j].front();
      if (std::hypot(a.x - b.x, a.y - b.y) > tol) continue;
      hasNext[i] = hasPrev[j] = true;
      root[find(i)] = find(j);
    }
  int runs = 0;
  for (std::size_t i = 0; i < n; ++i) runs += find(i) == i ? 1 : 0;
  return runs;
}

// Whether the polylines make one closed run: each ends where another starts.
inline bool ClosedRun(const std::vector<std::vector<TPointF>>& lines, float tol = 1e-3f) {
  if (lines.size() == 1) return Closed(lines[0]);
  for (const auto& a : lines) {
    bool found = false;
    for (const auto& b : lines)
      if (&a != &b && std::hypot(a.back().x - b.front().x, a.back().y - b.front().y) <= tol) found = true;
    if (!found) return false;
  }
  return Runs(lines, tol) == 1;
}

}  // namespace drawn
