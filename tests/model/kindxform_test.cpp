/*
 * Checks how texts, labels, base points, notches, motifs, lines and stitch marks respond to
 * rotation, mirroring and moving. Tests build bare elements, apply one transform and compare
 * positions and angles with hand-worked values. Free rotation goes through a shared current
 * rotation, so its state before a call matters. The last test builds two parts and hands marks and
 * motifs from one list to the other.
 */
#include "model/kindxform.h"

#include <gtest/gtest.h>

#include "geometry/chain.h"
#include "model/elements.h"
#include "tests/support/pattern_builder.h"
#include "tests/support/validate.h"

namespace {

TEST(KindTransforms, RotationTurnsLabelsAndAxesButNotTexts) {
  RotationSaver saver;
  TText text;
  text.x = 100;
  text.angle = 0.25f;
  TSizeLabel label;
  label.x = 100;
  TBasePoint base;
  base.x = 100;
  base.angle = 0.5f;
  const float a = 0.7f;
  RotateAll({0, 0}, &text, a);
  RotateAll({0, 0}, &label, a);
  RotateAll({0, 0}, &base, a);
  EXPECT_FLOAT_EQ(text.angle, 0.25f);
  EXPECT_FLOAT_EQ(label.angle, a);
  EXPECT_FLOAT_EQ(base.angle, 0.5f + a);
  for (TPointF p : {TPointF{text.x, text.y}, TPointF{label.x, label.y}, TPointF{base.x, base.y}}) {
    EXPECT_NEAR(p.x, 100 * CosF(a), 1e-3);
    EXPECT_NEAR(p.y, 100 * SinF(a), 1e-3);
  }
  // A quarter turn turns texts as well.
  Rotate90All(&text, {0, 0});
  EXPECT_FLOAT_EQ(text.angle, 0.25f + 1.5707964f);
}

TEST(KindTransforms, RotationByZeroResetsTheCurrentRotation) {
  RotationSaver saver;
  SetCurrentRotation(1.0f);
  TNotch notch;
  notch.x = 100;
  // The current rotation is still 1 radian from the line above. Were it reused for angle 0, the
  // notch would land near x = 54 instead of staying at 100.
  RotateAll({0, 0}, &notch, 0);
  EXPECT_EQ(notch.x, 100);
  EXPECT_EQ(notch.y, 0);
}

TEST(KindTransforms, TextAndBaseAngles) {
  struct Row {
    const char* name;
    float angle;
    int op;  // 0 mirror flag 1, 1 mirror flag 0, 2 quarter turn
    float want;
  };
  // Angles are wrapped after a quarter turn but not after a mirror: 5.0 + pi/2 = 6.571 comes back
  // as 0.288, while the vertical mirror of 0 stays at 2 pi.
  const Row rows[] = {
      {"horizontal mirror", 0, 0, 3.1415927f},
      {"vertical mirror", 0, 1, 6.2831855f},
      {"quarter wraps", 5.0f, 2, 5.0f + 1.5707964f - 6.2831855f},
      {"quarter plain", 1.0f, 2, 2.5707964f},
      {"quarter from 3pi/2", 4.712389f, 2, 0.0f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TText text;
    text.angle = r.angle;
    TBasePoint base;
    base.angle = r.angle;
    if (r.op == 2) {
      Rotate90All(&text, {0, 0});
      Rotate90All(&base, {0, 0});
    } else {
      MirrorAll(&text, r.op == 0 ? 1 : 0, {0, 0});
      MirrorAll(&base, r.op == 0 ? 1 : 0, {0, 0});
    }
    EXPECT_NEAR(text.angle, r.want, 1e-6);
    EXPECT_NEAR(base.angle, r.want, 1e-6);
  }
}

TEST(KindTransforms, MotifShapesMoveWithTheirAnchors) {
  TMotif motif;
  motif.x = 10;
  motif.y = 20;
  motif.chain = NewPolyline({{10, 20}, {30, 20}});
  // Flag 0 mirrors x and flag 1 mirrors y: about y = 100 the anchor goes from 20 to 2 * 100 - 20 =
  // 180. The quarter turn maps (x, y) to (-y, x), so (-10, 180) becomes (-180, -10).
  MirrorAll(&motif, {0, 0}, 0);
  EXPECT_EQ(motif.x, -10);
  EXPECT_EQ(motif.chain->points[1], (TPointF{-30, 20}));
  MirrorAll(&motif, {0, 100}, 1);
  EXPECT_EQ(motif.y, 180);
  EXPECT_EQ(motif.chain->points[0], (TPointF{-10, 180}));
  Rotate90All({0, 0}, &motif);
  EXPECT_EQ(motif.x, -180);
  EXPECT_EQ(motif.y, -10);
  EXPECT_EQ(motif.chain->points[1], (TPointF{-180, -30}));
  // Only selected records move in the selected forms, and they stay selected.
  MoveSelected(&motif, {5, 5});
  EXPECT_EQ(motif.x, -180);
  motif.flags |= kFlagSelected;
  MoveSelected(&motif, {5, 5});
  EXPECT_EQ(motif.x, -175);
  EXPECT_EQ(motif.chain->points[1], (TPointF{-175, -25}));
  EXPECT_NE(motif.flags & kFlagSelected, 0u);
}

TEST(KindTransforms, LinesMirrorTheirSeamSide) {
  TLine line;
  line.offsetDist = 50;
  line.vertices = {{1, 2, 7}, {3, 4, 0}};
  // Mirroring swaps left and right of the line's direction, so the signed distance must flip to
  // keep the seam on the same side of the shape. About x = 10, x = 1 becomes 19.
  MirrorAll(&line, {10, 0}, 0);
  EXPECT_EQ(line.offsetDist, -50);
  EXPECT_EQ(line.vertices[0], (TVertex{19, 2, 7}));
}

TEST(KindTransforms, MovingIntoAnotherPartByOutline) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Part(0).BasePoint({0, 0});
  TPart& first = b.CurrentPart();
  // Against the 1000 square below, the second mark lies outside and the third lies on its bottom
  // edge.
  b.StitchMark({100, 100}).StitchMark({2000, 0}).StitchMark({500, 0}).StitchMark({300, 300});
  b.Motif({10, 10}).Motif({-10, -10});
  b.Part(0).Line({{0, 0}, {1000, 0}}).Line({{1000, 0}, {1000, 1000}}).Line({{1000, 1000}, {0, 1000}}).Closed();
  TPart& second = b.CurrentPart();
  b.StitchMark({700, 700});
  TDZ* own = second.stitchMarks;

  TDZ* m0 = first.stitchMarks;
  TDZ* m1 = m0->next;
  TDZ* m2 = m1->next;
  TDZ* m3 = m2->next;
  MoveStitchMarksInside(first, second);
  MoveMotifsInside(first, second);
  // Kept order on both sides; the mark on the outline counts as inside.
  EXPECT_EQ(first.stitchMarks, m1);
  EXPECT_EQ(m1->next, nullptr);
  EXPECT_EQ(second.stitchMarks, own);
  EXPECT_EQ(own->next, m0);
  EXPECT_EQ(m0->next, m2);
  EXPECT_EQ(m2->next, m3);
  EXPECT_EQ(m3->next, nullptr);
  EXPECT_EQ(first.motifs->x, -10);
  EXPECT_EQ(second.motifs->x, 10);
  EXPECT_TRUE(PatternIsValid(pattern));
}

}  // namespace
