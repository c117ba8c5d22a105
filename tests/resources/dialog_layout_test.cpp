// Every dialog template lays its controls out so that they show whole: each lies inside its
// dialog, none covers another (neighbours may share a frame line), and what a group box
// frames lies inside it, clear of its title.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/resources.h"
#include "resources/qolm_resources.h"

namespace {

bool Overlap(const TRectI& a, const TRectI& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
// More than the one pixel line that two framed neighbours may share.
bool Covers(const TRectI& a, const TRectI& b) {
  return a.left < b.right - 1 && b.left < a.right - 1 && a.top < b.bottom - 1 && b.top < a.bottom - 1;
}
// The width a text takes in a font of the height: half the height for ASCII, the whole
// height for any other character.
int TextWidth(const char* text, int height) {
  int width = 0;
  for (const char* p = text; p != nullptr && *p != '\0'; ++p) {
    const auto byte = static_cast<unsigned char>(*p);
    if (byte < 0x80) width += height / 2;
    else if ((byte & 0xC0) == 0xC0) width += height;
  }
  return width;
}
bool Inside(const TRectI& inner, const TRectI& outer) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
         inner.bottom <= outer.bottom;
}
std::string Name(const TControlTemplate& c) {
  return std::to_string(c.id) + " \"" + (c.text != nullptr ? c.text : "") + "\"";
}

TEST(DialogLayout, NoControlCoversAnotherOrLeavesItsDialog) {
  const TResourceSet* previous = SetResources(&QolmResources());
  int checked = 0;
  for (const TDialogTemplate* t : Resources().dialogs) {
    ASSERT_NE(t, nullptr);
    SCOPED_TRACE(std::to_string(t->id) + " " + t->caption);
    const TRectI dialog{0, 0, t->size.cx, t->size.cy};
    std::vector<TControlTemplate> shown(t->controls.begin(), t->controls.end());
    for (const TControlTemplate& c : shown) {
      const TRectI r = ShownControlRect(c);
      EXPECT_TRUE(r.left < r.right && r.top < r.bottom) << Name(c);
      EXPECT_TRUE(Inside(r, dialog)) << Name(c) << " leaves the dialog";
    }
    for (std::size_t i = 0; i < shown.size(); ++i)
      for (std::size_t k = i + 1; k < shown.size(); ++k) {
        const TControlTemplate& a = shown[i];
        const TControlTemplate& b = shown[k];
        const TRectI ra = ShownControlRect(a), rb = ShownControlRect(b);
        if (!Overlap(ra, rb)) continue;
        const bool aGroup = a.kind == CtlGroupBox, bGroup = b.kind == CtlGroupBox;
        if (aGroup == bGroup) {
          if (Covers(ra, rb)) ADD_FAILURE() << Name(a) << " and " << Name(b) << " overlap";
          continue;
        }
        // What a group box frames lies inside it, clear of its title.
        const TControlTemplate& group = aGroup ? a : b;
        const TControlTemplate& framed = aGroup ? b : a;
        const TRectI g = ShownControlRect(group), f = ShownControlRect(framed);
        EXPECT_TRUE(Inside(f, g)) << Name(framed) << " crosses the frame of " << Name(group);
        const TRectI title{g.left + 4, g.top, g.left + 12 + TextWidth(group.text, t->fontHeight),
                           g.top + t->fontHeight + 2};
        EXPECT_FALSE(Overlap(f, title)) << Name(framed) << " covers the title of " << Name(group);
      }
    ++checked;
  }
  EXPECT_GT(checked, 50);
  SetResources(previous);
}

}  // namespace
