#include "model/text.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "geometry/chain.h"
#include "geometry/list.h"
#include "model/elements.h"
#include "model/series.h"
#include "tests/model/test_font.h"
#include "tests/support/pattern_builder.h"
#include "tests/support/validate.h"

namespace {

TBoxF NodeBox(const TPolyline& n) {
  TBoxF b{1e30f, 1e30f, -1e30f, -1e30f};
  for (TPointF p : n.points) {
    b.x0 = std::min(b.x0, p.x);
    b.y0 = std::min(b.y0, p.y);
    b.x1 = std::max(b.x1, p.x);
    b.y1 = std::max(b.y1, p.y);
  }
  return b;
}

void ExpectBox(const TBoxF& b, float x0, float y0, float x1, float y1) {
  EXPECT_NEAR(b.x0, x0, 0.01f);
  EXPECT_NEAR(b.y0, y0, 0.01f);
  EXPECT_NEAR(b.x1, x1, 0.01f);
  EXPECT_NEAR(b.y1, y1, 0.01f);
}

struct TextFixture {
  TPattern pattern;
  PatternBuilder b{pattern};
  RotationSaver keepRotation;
  FontScope font{DiagonalFont()};
  TText* text = nullptr;

  TextFixture() {
    text = NewText(pattern.first.texts);
    text->charWidth = 100;
    text->charHeight = 200;
  }
};

TEST(Texts, PlaceholderShowsTheCurrentSizeAndStaysStored) {
  TextFixture f;
  f.b.Sizes(200, 300, 5, 235).Graded();
  f.pattern.series.labelFlags = 2;  // half sizes ".5"
  ASSERT_EQ(SizeAt(f.pattern.series, f.pattern.series.current), 235);
  f.text->text = "##AB##";
  f.text->flags = kTextHorizontal;
  Layout(&f.pattern.series, *f.text);
  EXPECT_EQ(ShownText(&f.pattern.series, *f.text), "23.5AB23.5");
  EXPECT_EQ(f.text->text, "##AB##");
  ASSERT_NE(f.text->chain, nullptr);

  // The next size fills the placeholder again.
  ASSERT_EQ(StepCurrent(f.pattern.series, 1), kStepMoved);
  EXPECT_EQ(ShownText(&f.pattern.series, *f.text), "24AB24");
  // Without a series the string is laid out as stored.
  EXPECT_EQ(ShownText(nullptr, *f.text), "##AB##");
  EXPECT_TRUE(PatternIsValid(f.pattern));
}

TEST(Texts, CurrentSizeLabelWrapsInSystemsThreeAndFour) {
  struct Case { int system; int current; const char* label; };
  for (const Case& c : {Case{3, 150, "20"}, Case{4, 150, "20"}, Case{3, 10, "10"}, Case{0, 150, "150"}}) {
    TPattern pattern;
    PatternBuilder b(pattern);
    b.Sizes(10, 200, 10, c.current).Graded();
    pattern.series.system = c.system;
    pattern.series.labelFlags = 1;
    EXPECT_EQ(CurrentSizeLabel(pattern.series), c.label) << c.system << " " << c.current;
  }
  // Not graded yet (no sizes counted): the base size stands in.
  TPattern pattern;
  PatternBuilder(pattern).Sizes(200, 300, 10, 250);
  pattern.series.labelFlags = 1;
  EXPECT_EQ(CurrentSizeLabel(pattern.series), "250");
}

TEST(Texts, LayoutDirectionPositionAndAngle) {
  TextFixture f;
  f.text->text = "AB";
  f.text->x = 1000;
  f.text->y = 500;

  // Latin glyphs take half the width and 0.9 of the height, a tenth of the size apart.
  // Clear: characters stacked downwards from the position.
  Layout(nullptr, *f.text);
  ASSERT_EQ(ListLength(f.text->chain), 2u);
  ExpectBox(NodeBox(*NthInList(f.text->chain, 0)), 1000, 300, 1050, 480);
  ExpectBox(NodeBox(*NthInList(f.text->chain, 1)), 1000, 100, 1050, 280);

  // Set: left to right; a quarter turn about the position makes it run upwards.
  f.text->flags = kTextHorizontal;
  Layout(nullptr, *f.text);
  ExpectBox(NodeBox(*NthInList(f.text->chain, 0)), 1010, 520, 1060, 700);
  ExpectBox(NodeBox(*NthInList(f.text->chain, 1)), 1070, 520, 1120, 700);
  f.text->angle = kPi / 2;
  Layout(nullptr, *f.text);
  ExpectBox(NodeBox(*NthInList(f.text->chain, 0)), 800, 510, 980, 560);
  EXPECT_TRUE(PatternIsValid(f.pattern));
}

TEST(SizeLabels, LayoutIsHorizontalAndEmptyStringGivesNoChain) {
  RotationSaver keep;
  FontScope font(DiagonalFont());
  TPattern pattern;
  TSizeLabel* label = NewSizeLabel(pattern.first.sizeLabels);
  label->x = 100;
  label->y = 100;
  label->charWidth = 100;
  label->charHeight = 100;
  label->flags = 0;  // no direction bit: still horizontal
  Layout(*label, "12");
  ASSERT_EQ(ListLength(label->chain), 2u);
  ExpectBox(NodeBox(*NthInList(label->chain, 1)), 170, 110, 220, 200);
  Layout(*label, "");
  EXPECT_EQ(label->chain, nullptr);
  EXPECT_TRUE(PatternIsValid(pattern));
}

}  // namespace
