// The header peek of the file dialog: what it reads of each generation, and that a damaged
// file gives nothing to show rather than a partial or stale preview.
#include "model/file/preview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "model/file/xie.h"
#include "model/file/xie_old.h"
#include "tests/support/pattern_builder.h"
#include "tests/support/preview_files.h"

namespace {

using preview_files::THeader;

// A current-generation pattern with an outline in its preview, dated and named.
std::vector<uint8_t> CurrentFile(TPattern& p, uint32_t extraFlags = 0) {
  // The caller owns the pattern, so a test can compare what the preview shows with the pattern
  // that was written. The write is checked with EXPECT because ASSERT works only in functions that
  // return void.
  PatternBuilder b(p);
  b.Sizes(220, 260, 10, 240);
  b.Part(0).Line({{0, 0}, {3000, 0}, {3000, 1500}}).Line({{3000, 1500}, {0, 0}});
  p.first.year = 2007;
  p.first.month = 5;
  p.first.day = 9;
  p.series.nameTemplate = "MAN##";
  p.series.flags |= extraFlags;
  ByteWriter w;
  EXPECT_TRUE(WritePatternFile(p, w));
  return w.Take();
}

// Version, outline, name and date are checked together, since a read that stops half way could
// otherwise leave behind the fields it had already filled.
void ExpectNothing(const TXiePreview& p) {
  EXPECT_EQ(p.version, kPreviewNothing);
  EXPECT_TRUE(p.outline.empty());
  EXPECT_TRUE(p.series.nameTemplate.empty());
  EXPECT_EQ(p.year, 0);
}

TEST(FilePreview, CurrentGenerationGivesOutlineSeriesDateAndName) {
  TPattern pattern;
  const std::vector<uint8_t> bytes = CurrentFile(pattern);
  TXiePreview p;
  ASSERT_EQ(ReadXiePreview(bytes, p), kPreviewV65);
  EXPECT_EQ(p.outline, WritePreviewOutline(pattern));
  EXPECT_FALSE(p.outline.empty());
  EXPECT_EQ(p.series.base, 240);
  EXPECT_EQ(p.series.smallest, 220);
  EXPECT_EQ(p.series.largest, 260);
  EXPECT_EQ(p.series.nameTemplate, "MAN##");
  EXPECT_EQ(p.series.flags & kSeriesSaveGraded, 0u);
  EXPECT_EQ(p.year, 2007);
  EXPECT_EQ(p.month, 5);
  EXPECT_EQ(p.day, 9);
}

TEST(FilePreview, TargetPairsAreSkippedBeforeTheName) {
  TPattern pattern;
  PatternBuilder(pattern).Sizes(220, 260, 10, 240).Graded();
  // One pair for each of the five sizes 220, 230, 240, 250 and 260. The pairs stand before the
  // name in the file, so the name comes out right only when all five are passed over.
  pattern.series.targets.assign(static_cast<std::size_t>(pattern.series.count), TPointF{1, 2});
  pattern.series.nameTemplate = "T##";
  ByteWriter w;
  ASSERT_TRUE(WritePatternFile(pattern, w));
  TXiePreview p;
  ASSERT_EQ(ReadXiePreview(w.data(), p), kPreviewV65);
  EXPECT_EQ(p.series.count, 5);
  EXPECT_EQ(p.series.nameTemplate, "T##");
}

TEST(FilePreview, MiddleGenerationReadsItsOwnHeaderAndDate) {
  THeader h;
  h.flags = 0x10000u | 3u;  // computed parameters, version byte 3
  const std::vector<TPointI> outline = {{10, 10}, {50, 10}, {0, 0}, {60, 20}, {80, 20}, {0, 0}};
  TXiePreview p;
  ASSERT_EQ(ReadXiePreview(preview_files::MiddleFile(h, outline), p), kPreviewV63);
  EXPECT_EQ(p.outline, outline);
  EXPECT_EQ(p.series.shoeClass, 2);
  EXPECT_EQ(p.series.base, 235);
  EXPECT_FLOAT_EQ(p.series.baseLength, 245.0f);
  EXPECT_FLOAT_EQ(p.series.widthStep, 5.25f);
  EXPECT_EQ(p.series.nameTemplate, "LADY##");
  EXPECT_EQ(p.year, 2003);
  EXPECT_EQ(p.month, 4);
  EXPECT_EQ(p.day, 17);
}

TEST(FilePreview, OldestGenerationScalesItsLinesAndEndsEachOne) {
  THeader h;
  h.base = 95;
  h.flags = 0x10000u;
  // 72 units a pixel, truncated toward zero; each line ends with (0, 0).
  const std::vector<std::vector<TPointF>> lines = {{{720, 144}, {7199, -100}}, {}, {{-72, 1}}};
  TXiePreview p;
  ASSERT_EQ(ReadXiePreview(preview_files::OldestFile(h, lines), p), kPreviewV50);
  // The first line gives 720 / 72 = 10 and 144 / 72 = 2, then 7199 / 72 = 99.98 cut to 99 and -100
  // / 72 = -1.39 cut to -1. The empty line still adds its end mark, hence two (0, 0) in a row.
  const std::vector<TPointI> want = {{10, 2}, {99, -1}, {0, 0}, {0, 0}, {-1, 0}, {0, 0}};
  EXPECT_EQ(p.outline, want);
  EXPECT_EQ(p.series.base, 95);
  EXPECT_EQ(p.series.flags, 0x10000u);
  EXPECT_EQ(p.series.nameTemplate, "LADY##");
  EXPECT_EQ(p.year, 0);
}

TEST(FilePreview, OtherSignaturesAreUnknown) {
  TPattern pattern;
  std::vector<uint8_t> bytes = CurrentFile(pattern);
  std::vector<std::vector<uint8_t>> files = {{}, {'A', 'B'}, std::vector<uint8_t>(200, 'x')};
  // The signature is 64 bytes long, so index 63 is its last character; a comparison that stopped
  // one short would accept this file.
  bytes[63] = 'X';  // one character off
  files.push_back(bytes);
  bytes[63] = '5';
  bytes[20] = 0;  // a zero byte inside the signature ends the compared text early
  files.push_back(bytes);
  for (const std::vector<uint8_t>& f : files) {
    TXiePreview p;
    // An unrecognised signature gives kPreviewUnknown, a different answer from the kPreviewNothing
    // of a recognised file whose contents are damaged.
    EXPECT_EQ(ReadXiePreview(f, p), kPreviewUnknown) << f.size();
    EXPECT_TRUE(p.outline.empty());
  }
}

// Every prefix of a file that stops before the end of its name template shows nothing,
// and nothing of a preview read before survives.
TEST(FilePreview, EveryTruncatedPrefixShowsNothing) {
  TPattern pattern;
  const std::vector<uint8_t> current = CurrentFile(pattern);
  THeader h;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::size_t needed;  // bytes a preview reads
  } cases[] = {
      {"current", current, 64 + 4 + 8 * WritePreviewOutline(pattern).size() + 185 + 4 + 5},
      {"middle", preview_files::MiddleFile(h, {{1, 2}, {0, 0}}, 0), 0},
      {"oldest", preview_files::OldestFile(h, {{{72, 72}, {144, 0}}}, 0), 0},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Zero stands for the whole file. For the current file the sum is 64 bytes of signature, 4 of
    // point count, 8 for each outline point, 185 of header, 4 of name length and the 5 characters
    // of MAN##.
    const std::size_t needed = c.needed != 0 ? c.needed : c.bytes.size();
    ASSERT_LE(needed, c.bytes.size());
    TXiePreview full;
    // Exactly the needed bytes are enough, which makes the limit sharp: the loop then shows that
    // one byte less fails.
    ASSERT_GT(ReadXiePreview(std::span(c.bytes).first(needed), full), kPreviewUnknown);
    // Starts at 64 because a shorter prefix has no whole signature and would count as unknown.
    for (std::size_t n = 64; n < needed; ++n) {
      TXiePreview p;
      ASSERT_GT(ReadXiePreview(c.bytes, p), kPreviewUnknown);  // a preview was there before
      ASSERT_EQ(ReadXiePreview(std::span(c.bytes).first(n), p), kPreviewNothing) << n;
      ExpectNothing(p);
    }
  }
}

// Counts, lengths and values that cannot be right are refused, never followed.
TEST(FilePreview, HostileCountsAndValuesShowNothing) {
  TPattern pattern;
  const std::vector<uint8_t> current = CurrentFile(pattern);
  const std::size_t n = WritePreviewOutline(pattern).size();
  // The header follows the 64 byte signature, the 4 byte point count and 8 bytes for each of the n
  // points.
  const std::size_t header = 68 + 8 * n;
  // The bytes are taken by value, so each case damages its own copy of the good file. Values are
  // stored lowest byte first.
  auto patch32 = [](std::vector<uint8_t> b, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    return b;
  };
  auto patch16 = [](std::vector<uint8_t> b, std::size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
    return b;
  };
  THeader h;
  // One line with one point. The cases patch its line count at 64, its block length at 66 and its
  // point count at 70.
  const std::vector<uint8_t> oldest = preview_files::OldestFile(h, {{{72, 72}}});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"negative point count", patch32(current, 64, 0xFFFFFFFFu)},
      {"point count past the end", patch32(current, 64, 0x10000000u)},
      {"name length past the end", patch32(current, header + 185, 0x7FFFFFFFu)},
      {"negative size count", patch16(current, header + 16, 0xFFFFu)},
      {"target pairs past the end", patch16(patch32(current, header + 34, 1), header + 16, 30000)},
      {"middle: point count past the end",
       patch32(preview_files::MiddleFile(h, {}), 64, 0x20000000u)},
      {"middle: current index outside the sizes",
       [&] {
         // Index 9 lies outside a table of 5 sizes, so following it would look up a size that is
         // not there.
         THeader bad = h;
         bad.count = 5;
         bad.current = 9;
         return preview_files::MiddleFile(bad, {});
       }()},
      {"oldest: negative line count", patch16(oldest, 64, 0x8000u)},
      {"oldest: block past the end", patch32(oldest, 66, 0x7FFFFFFFu)},
      {"oldest: negative block length", patch32(oldest, 66, 0xFFFFFFF0u)},
      {"oldest: point count past its block", patch16(oldest, 70, 3)},
      {"oldest: not a number", preview_files::OldestFile(h, {{{nan, 0}}})},
      {"oldest: beyond the pixel range", preview_files::OldestFile(h, {{{1e30f, 0}}})},
      {"oldest: more lines than the block holds", patch16(oldest, 64, 2)},
  };
  for (const Case& c : cases) {
    TXiePreview p;
    EXPECT_EQ(ReadXiePreview(c.bytes, p), kPreviewNothing) << c.name;
    ExpectNothing(p);
  }
}

TEST(FilePreview, FilesAreReadFromDisk) {
  const std::string dir = testing::TempDir() + "qolm-preview-model/";
  // Creates the test directory and, inside it, a directory that carries a file's name for the last
  // read.
  std::filesystem::create_directories(dir + "folder.XIE");
  TPattern pattern;
  ASSERT_TRUE(preview_files::WriteBytes(dir + "a.XIE", CurrentFile(pattern)));
  TXiePreview p;
  EXPECT_EQ(ReadXiePreviewFile(dir + "a.XIE", p), kPreviewV65);
  EXPECT_EQ(p.outline, WritePreviewOutline(pattern));
  // p still holds the preview of a.XIE here, so this also shows that a failed read clears it.
  EXPECT_EQ(ReadXiePreviewFile(dir + "missing.XIE", p), kPreviewNothing);
  ExpectNothing(p);
  EXPECT_EQ(ReadXiePreviewFile(dir + "folder.XIE", p), kPreviewNothing);
  std::filesystem::remove_all(dir);
}

}  // namespace
