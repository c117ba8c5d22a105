#include "document/tdocapp.h"

#include <gtest/gtest.h>

TEST(DocumentChain, BuildsAndDestroys) {
  TDocApp doc;
  EXPECT_EQ(doc.points.size(), static_cast<size_t>(kPointBufferStart));
}
