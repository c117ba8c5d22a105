// The raster tracer on a drawn pattern scanned by ImageMagick at 200 and 300 dpi (tests/
// support/drawn_scan.h), measured against the drawn shapes: one centre line along each
// stroke, closed where the stroke is, within a stated distance of it; outlines along the
// strokes' edges; every punched hole found, no speck of dust kept; and the stages the
// centre lines rest on (thinning, the corner split of an open line).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "document/tvector.h"
#include "tests/support/drawn_scan.h"
#include "tests/support/platform/fakes.h"

namespace {

using Lines = std::vector<std::vector<TPointF>>;

struct TTraced {
  Lines pieces;   // every item's pieces (outlines)
  Lines inner;    // every item's inner pieces (centre lines, holes, inner contours)
};

TTraced Collect(const TVector& v) {
  TTraced t;
  for (const TTraceResult& r : v.results) {
    drawn::Collect(v, r.pieces, t.pieces);
    drawn::Collect(v, r.inner, t.inner);
  }
  return t;
}

class TracerDrawnPattern : public ::testing::TestWithParam<int> {
 protected:
  // The pattern's scan at the test's resolution, traced in a mode with the defaults.
  void Trace(int mode) {
    if (path.empty()) {
      path = folder.File("pattern.bmp");
      ASSERT_TRUE(drawn::WriteScan(sheet, GetParam(), path));
    }
    v.SetDefaults();
    v.mode = mode;
    ASSERT_EQ(v.Trace(path, 0, 1), 1);
    EXPECT_NEAR(v.pixelX, 2540.0f / static_cast<float>(GetParam()), 0.01f) << "the file's resolution";
    traced = Collect(v);
  }
  TTempProgramFolder folder;
  const drawn::TSheet sheet = drawn::Pattern();
  std::string path;
  TVector v;
  TTraced traced;
};

TEST_P(TracerDrawnPattern, EveryStrokeHasOneCentreLineClosedWhereTheStrokeIs) {
  Trace(1);
  const float w = sheet.strokeWidth;
  for (std::size_t s = 0; s < sheet.strokes.size(); ++s) {
    const drawn::TStroke& stroke = sheet.strokes[s];
    SCOPED_TRACE(stroke.name);
    const Lines along = drawn::Along(sheet, s, traced.inner, 3 * w);
    ASSERT_FALSE(along.empty());
    // One run of pieces, without a gap where the stroke touches or crosses another, closed
    // where the drawn stroke is.
    EXPECT_EQ(drawn::Runs(along), 1);
    EXPECT_EQ(drawn::ClosedRun(along), stroke.closed);
    // Nothing twice and nothing missing: its length is the stroke's, less a little at its
    // ends (where a centre line stops short of the drawn end).
    float length = 0;
    for (const auto& l : along) length += drawn::Length(l);
    const float drawnLength = drawn::Length(stroke.line);
    EXPECT_LT(length, drawnLength + 0.3f);
    EXPECT_GT(length, drawnLength - (stroke.closed ? 0.6f : 1.2f));
    // Within 0.3 mm of the stroke's own centre line, and it within 0.45 mm of the trace.
    EXPECT_LT(drawn::Farthest(along, {stroke.line}), 0.3f);
    EXPECT_LT(drawn::Farthest({stroke.line}, along), 0.45f);
  }
  // Every inner piece is a centre line along a stroke or the outline of a punched hole.
  for (const auto& l : traced.inner) {
    bool placed = false;
    for (std::size_t s = 0; s < sheet.strokes.size() && !placed; ++s)
      placed = !drawn::Along(sheet, s, {l}, 3 * w).empty();
    for (const drawn::TDot& h : sheet.holes)
      placed = placed || drawn::Distance(h.at, l) < h.diameter;
    EXPECT_TRUE(placed) << "a stray line at " << l.front().x << "," << l.front().y;
  }
  // Four items (the part, the zigzag, the ellipse and the crossing strokes), each the
  // outline of a drawing: no centre line makes an item of its own.
  EXPECT_EQ(v.results.size(), 4u);
  for (const TTraceResult& r : v.results) EXPECT_TRUE(r.outline.size() > 2 && r.outline.front() == r.outline.back());
}

TEST_P(TracerDrawnPattern, OutlinesRunAlongTheEdgesOfTheStrokes) {
  Lines strokes;
  for (const drawn::TStroke& s : sheet.strokes) strokes.push_back(s.line);
  const float half = sheet.strokeWidth / 2;
  for (int mode : {0, 2}) {
    SCOPED_TRACE(mode);
    Trace(mode);
    // Every outline point lies on an edge of a stroke (its centre line ± half the width)...
    float off = 0;
    for (const auto& l : traced.pieces)
      for (TPointF p : l) off = std::max(off, std::fabs(drawn::Distance(p, strokes) - half));
    EXPECT_LT(off, 0.2f);
    // ... and every stroke is inside its outlines (no stroke's end cut off).
    Lines all = traced.pieces;
    all.insert(all.end(), traced.inner.begin(), traced.inner.end());
    float bare = 0;
    for (const auto& s : strokes)
      for (TPointF p : s) bare = std::max(bare, drawn::Distance(p, all) - half);
    EXPECT_LT(bare, 0.1f);
  }
}

TEST_P(TracerDrawnPattern, PunchedHolesAreFoundAndDustIsNotInAnyMode) {
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    Trace(mode);
    for (const drawn::TDot& h : sheet.holes) {
      int found = 0;
      for (const auto& l : traced.inner) {
        TBoxF box;
        box.x0 = box.x1 = l[0].x;
        box.y0 = box.y1 = l[0].y;
        for (TPointF p : l) {
          box.x0 = std::min(box.x0, p.x), box.x1 = std::max(box.x1, p.x);
          box.y0 = std::min(box.y0, p.y), box.y1 = std::max(box.y1, p.y);
        }
        const float size = ((box.x1 - box.x0) + (box.y1 - box.y0)) / 2;
        found += drawn::Closed(l) && std::hypot((box.x0 + box.x1) / 2 - h.at.x, (box.y0 + box.y1) / 2 - h.at.y) < 0.15f &&
                 std::fabs(size - h.diameter) < 0.3f;
      }
      EXPECT_EQ(found, 1) << "the hole at " << h.at.x << "," << h.at.y;
    }
    for (const drawn::TDot& d : sheet.dust) {
      bool kept = false;
      for (const Lines* lines : {&traced.pieces, &traced.inner})
        for (const auto& l : *lines) kept = kept || drawn::Distance(d.at, l) < d.diameter / 2 + 0.3f;
      EXPECT_FALSE(kept) << "the speck at " << d.at.x << "," << d.at.y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Dpi, TracerDrawnPattern, ::testing::Values(200, 300));

// Long wavy strokes whose ends are the lowest pixels, slanted from 20° to 90°: the contour
// starts at a stroke's end, where its two edges run back nearly parallel. The joint where
// the contour closes is a corner like any other: no spike past the end, no end cut off.
TEST(Tracer, AContourStartingAtTheEndOfAStrokeKeepsThatEnd) {
  TTempProgramFolder folder;
  drawn::TSheet sheet;
  sheet.width = 260;
  sheet.height = 200;
  for (int k = 0; k < 6; ++k) {
    drawn::TStroke s{"wave", {}, false};
    const float y0 = 20 + 30.0f * static_cast<float>(k), slant = (20.0f + 14.0f * static_cast<float>(k)) * kPi / 180;
    const TPointF top{30, y0 + 6 * std::sin(1.2f)};
    drawn::AddSegment(s.line, {top.x - 12 * std::cos(slant), top.y + 12 * std::sin(slant)}, top);
    for (int i = 1; i <= 2000; ++i) {
      const float t = static_cast<float>(i) / 2000;
      s.line.push_back({30 + 210 * t, y0 + 6 * std::sin(t * 2 * kPi * 4 + 1.2f)});
    }
    sheet.strokes.push_back(s);
  }
  for (int dpi : {200, 300}) {
    SCOPED_TRACE(dpi);
    const std::string path = folder.File("waves.bmp");
    ASSERT_TRUE(drawn::WriteScan(sheet, dpi, path));
    TVector v;
    v.SetDefaults();
    ASSERT_EQ(v.Trace(path, 0, 1), 1);
    const TTraced traced = Collect(v);
    ASSERT_EQ(v.results.size(), sheet.strokes.size());
    for (const drawn::TStroke& s : sheet.strokes) {
      // The slanted end and the start of the wave.
      const std::vector<TPointF> end(s.line.begin(), s.line.begin() + 400);
      const TPointF tip = s.line.front();
      float off = 0;
      for (const auto& l : traced.pieces)
        for (TPointF p : l)
          if (std::hypot(p.x - tip.x, p.y - tip.y) < 15) off = std::max(off, drawn::Distance(p, end) - sheet.strokeWidth / 2);
      float bare = 0;
      for (TPointF p : end) bare = std::max(bare, drawn::Distance(p, traced.pieces) - sheet.strokeWidth / 2);
      EXPECT_LT(off, 0.2f) << "a spike past the end";
      EXPECT_LT(bare, 0.2f) << "the end cut off";
    }
  }
}

// Rings of 20 mm drawn with a gap: one no wider than the stroke closes, a wider one stays a
// gap.
TEST(Tracer, ACentreLineClosesWhereItsEndsMeetWithinTheStrokeWidth) {
  TTempProgramFolder folder;
  drawn::TSheet sheet;
  sheet.width = 60;
  sheet.height = 30;
  const float gaps[] = {0.2f, 1.5f};
  for (int k = 0; k < 2; ++k) {
    drawn::TStroke s{"ring", {}, false};
    const float half = gaps[k] / 20;   // of the angle, radius 10
    for (int i = 0; i <= 400; ++i) {
      const float a = half + (2 * kPi - 2 * half) * static_cast<float>(i) / 400;
      s.line.push_back({15 + 30.0f * static_cast<float>(k) + 10 * std::cos(a), 15 + 10 * std::sin(a)});
    }
    sheet.strokes.push_back(s);
  }
  for (int dpi : {200, 300}) {
    SCOPED_TRACE(dpi);
    const std::string path = folder.File("rings.bmp");
    ASSERT_TRUE(drawn::WriteScan(sheet, dpi, path));
    TVector v;
    v.SetDefaults();
    v.mode = 1;
    ASSERT_EQ(v.Trace(path, 0, 1), 1);
    const TTraced traced = Collect(v);
    for (std::size_t k = 0; k < 2; ++k) {
      const Lines along = drawn::Along(sheet, k, traced.inner, 1);
      ASSERT_FALSE(along.empty());
      EXPECT_EQ(drawn::Runs(along), 1);
      EXPECT_EQ(drawn::ClosedRun(along), k == 0) << "gap " << gaps[k];
    }
  }
}

// An open line of many points whose first and last segments are short: it is split where it
// turns, but keeps both its ends (an open line has no joint where it closes).
TEST(Tracer, SplittingAnOpenLineKeepsItsEnds) {
  TVector v;
  v.SetDefaults();
  std::vector<TPointF> line{{0, 0}, {60, 0}};
  for (int i = 1; i <= 60; ++i) line.push_back({60.0f + 200.0f * static_cast<float>(i), 0});
  for (int i = 1; i <= 60; ++i) line.push_back({12060, 200.0f * static_cast<float>(i)});   // a right angle
  line.push_back({12060 + 60, 12000});
  const std::vector<TTracedPiece> pieces = v.SplitAtCorners(line, 2);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces.front().points.front(), line.front());
  EXPECT_EQ(pieces.back().points.back(), line.back());
  EXPECT_EQ(pieces.front().points.back(), pieces.back().points.front()) << "one corner";
  EXPECT_NEAR(pieces.front().points.back().x, 12060, 1);
  EXPECT_NEAR(pieces.front().points.back().y, 0, 1);
}

// Thinning tests again only the ink beside what the pass before removed; it gives what the
// plain passes give, every pixel tested each time: the same skeleton, each removed pixel
// marked with the same pass.
TEST(Tracer, ThinningTestsOnlyWhatChangedAndMatchesPlainPasses) {
  auto plain = [](int rows, std::vector<std::uint8_t>& image, int stride) {
    const int at[8] = {1, -stride + 1, -stride, -stride - 1, -1, stride - 1, stride, stride + 1};
    auto ink = [&](int i) { return image[static_cast<std::size_t>(i)] == 0 ? 1 : 0; };
    auto changes = [&](int i) {
      int n = 0;
      for (int k = 0; k < 8; ++k) n += ink(i + at[k]) == 0 && ink(i + at[(k + 1) & 7]) == 1;
      return n;
    };
    for (int pass = 1;; ++pass) {
      std::vector<int> removed;
      for (int r = 2; r <= rows - 3; ++r)
        for (int c = 2; c <= stride - 3; ++c) {
          const int i = r * stride + c;
          if (!ink(i)) continue;
          int around = 0;
          for (int k = 0; k < 8; ++k) around += ink(i + at[k]);
          // A pixel with two neighbours in one run is an end and stays.
          if (around < 3 || around > 6 || changes(i) != 1) continue;
          if (ink(i - 1) * ink(i + 1) * ink(i + stride) != 0 && changes(i + stride) == 1) continue;
          if (ink(i - 1) * ink(i - stride) * ink(i + stride) != 0 && changes(i - 1) == 1) continue;
          removed.push_back(i);
        }
      if (removed.empty()) return;
      for (int i : removed) image[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(std::min(pass, 250));
    }
  };
  std::mt19937 random(7);
  const int stride = 90, rows = 70;
  for (int round = 0; round < 12; ++round) {
    std::vector<std::uint8_t> image(static_cast<std::size_t>(stride * rows), 255);
    // Blobs, bars and strokes of random size, some touching.
    for (int k = 0; k < 6; ++k) {
      const int cx = 5 + static_cast<int>(random() % 80), cy = 5 + static_cast<int>(random() % 60);
      const int rx = 1 + static_cast<int>(random() % 14), ry = 1 + static_cast<int>(random() % 9);
      const bool round2 = random() % 2 == 0;
      for (int r = 1; r < rows - 1; ++r)
        for (int c = 1; c < stride - 1; ++c) {
          const float dx = static_cast<float>(c - cx) / static_cast<float>(rx), dy = static_cast<float>(r - cy) / static_cast<float>(ry);
          if (round2 ? dx * dx + dy * dy <= 1 : std::fabs(dx) <= 1 && std::fabs(dy) <= 1)
            image[static_cast<std::size_t>(r * stride + c)] = 0;
        }
    }
    std::vector<std::uint8_t> expected = image;
    plain(rows, expected, stride);
    const std::vector<int> skeleton = TVector::ThinImage(rows, image, stride);
    EXPECT_EQ(image, expected) << "round " << round;
    for (int i : skeleton) EXPECT_EQ(image[static_cast<std::size_t>(i)], 0);
  }
}

}  // namespace
