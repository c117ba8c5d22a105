/*
 * Exercises the strip of motif cells in two layers: the byte form that holds the cells in a file,
 * and the window that draws, edits and saves them. The file tests push hand-built cells through
 * encode and decode, then damage the bytes to see where reading stops. The window tests run inside
 * a fixture that supplies a temporary program folder, a document and a frame. Opening a strip
 * there loads Qolm.ptn if it exists, and destroying the strip writes it, so a test closes the
 * strip before it looks at the file. Clicks go through the hit test, and their effect is checked
 * in the cells and in the pixels of the strip's buffer.
 */
#include "shell/cptn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "document/globals.h"
#include "document/tdat.h"
#include "tools/tdocapp.h"
#include "geometry/chain.h"
#include "geometry/list.h"
#include "model/elements.h"
#include "model/line.h"
#include "model/records.h"
#include "model/stitchmark.h"
#include "platform/dialogs.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "platform/windows.h"
#include "resources/qolm_resources.h"
#include "resources/textdialogs.h"
#include "tests/support/platform/fakes.h"
#include "tests/support/platform/menu_choice.h"
#include "tests/support/platform/test_dialog_host.h"

namespace {

using TCells = std::array<TMotifCell, kMotifCellCount>;

// A file that cannot be opened gives an empty vector, not an error, so a caller that needs the
// file to exist has to check for emptiness itself.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces whatever the file held. The stream closes on return, so the bytes are on file before a
// strip opens it.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Takes a span instead of the whole array so that CellOffset can encode just the leading cells.
std::vector<uint8_t> Encode(std::span<const TMotifCell> cells) {
  ByteWriter w;
  EncodeMotifCells(cells, w);
  return w.data();
}

// The list head is passed by reference because the first line added to an empty list has to become
// its head. The points are set to the bare corners here; RebuildCellGeometry later replaces them
// with samples.
TLine* AddLine(TLine*& list, std::initializer_list<TPointF> points) {
  TLine* line = NewLine(list, kLineNewColour);
  for (TPointF p : points) line->vertices.push_back(TVertex{p.x, p.y, kVertexCorner});
  line->points.assign(points.begin(), points.end());
  return line;
}

// Cells of every kind, with the sizes a user might have set.
std::unique_ptr<TCells> SampleCells() {
  // The cell numbers matter to the tests: 1 holds lines, 2 a stitch mark, 3 a motif, 4 a text, 5 a
  // size without content, and the remaining cells stay empty.
  auto cells = std::make_unique<TCells>();
  TMotifCell& lines = (*cells)[1];
  AddLine(lines.lines, {{0, 0}, {300, 0}, {300, 100}});
  AddLine(lines.lines2, {{0, 100}, {300, 100}});
  lines.ComputeBounds();
  // The content is 300 by 100 and the shown size is twice that, so a mix-up of shown and content
  // size would show up after a round trip.
  lines.shownWidth = 600;
  lines.shownHeight = 200;

  TMotifCell& mark = (*cells)[2];
  TDZ* dz = NewStitchMark(mark.stitchMarks);
  dz->x = 50;
  dz->y = 60;
  dz->diameter = 100;
  BuildOutline(*dz);
  mark.ComputeBounds();
  mark.shownWidth = mark.shownHeight = 100;

  TMotifCell& motif = (*cells)[3];
  TMotif* m = NewMotif(motif.motifs);
  m->x = 10;
  m->y = 20;
  m->flags |= kOutPen;
  m->chain = NewPolyline({{0, 0}, {200, 0}, {100, 150}, {0, 0}});
  motif.ComputeBounds();
  motif.shownWidth = 400;
  motif.shownHeight = 300;

  TMotifCell& text = (*cells)[4];
  TText* t = NewText(text.texts);
  t->text = "AB";
  t->charWidth = t->charHeight = 100;
  t->flags = kTextHorizontal;
  text.shownWidth = 250;

  (*cells)[5].shownWidth = 123.5f;
  (*cells)[5].shownHeight = 200;
  return cells;
}

// ---- the file form ----

TEST(MotifCellFile, EditedCellsWriteReadAndWriteTheSameBytes) {
  // Comparing the second encoding with the first covers every byte the format holds; the field
  // checks further down then catch a value that is lost in the same way on both sides.
  const auto cells = SampleCells();
  const std::vector<uint8_t> first = Encode(*cells);
  TCells read;
  bool complete = false;
  // Asserted, not expected, because the checks below follow pointers inside the decoded cells.
  ASSERT_EQ(DecodeMotifCells(first, read, complete), kMotifCellCount);
  EXPECT_TRUE(complete);
  EXPECT_EQ(Encode(read), first);

  // The kind code tells the contents apart: 21 for lines, 1 for a stitch mark, 4 for a motif. A
  // cell with nothing but text reports 0, the same as an empty one, so the code alone cannot show
  // that a cell is free.
  EXPECT_EQ(read[1].KindCode(), 21);
  EXPECT_EQ(ListLength(read[1].lines), 1u);
  EXPECT_EQ(ListLength(read[1].lines2), 1u);
  EXPECT_EQ(read[1].shownWidth, 600.0f);
  EXPECT_EQ(read[2].KindCode(), 1);
  EXPECT_EQ(read[2].stitchMarks->diameter, 100.0f);
  EXPECT_EQ(read[3].KindCode(), 4);
  ASSERT_NE(read[3].motifs->chain, nullptr);
  EXPECT_EQ(read[3].motifs->chain->count(), 4);
  EXPECT_EQ(read[4].KindCode(), 0);
  ASSERT_NE(read[4].texts, nullptr);
  EXPECT_EQ(read[4].texts->text, "AB");
  // 123.5 has an exact binary form, so plain equality is right here. The cell has a size and no
  // content, which shows that sizes are stored independently of content.
  EXPECT_EQ(read[5].shownWidth, 123.5f);
  EXPECT_TRUE(read[6].IsEmpty());
}

// Offset of cell k in the encoding of cells.
std::size_t CellOffset(const TCells& cells, int k) {
  // Encodes the k cells before it and takes the length, which works because cells are written one
  // after another. CellOffset(cells, 4) is therefore also the end of cell 3.
  return Encode(std::span<const TMotifCell>(cells.data(), static_cast<std::size_t>(k))).size();
}

// Overwrites four bytes in place, lowest byte first, the order the file uses. The caller must keep
// at + 3 inside the vector, since nothing is checked here.
void PutI32(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

TEST(MotifCellFile, HostileFilesKeepOnlyTheWholeCellsBeforeTheDamage) {
  const auto cells = SampleCells();
  const std::vector<uint8_t> good = Encode(*cells);
  const std::size_t cell1 = CellOffset(*cells, 1);  // the line cell
  // Within a cell: 0 line count, 4 stitch-mark count, 8 motif count, 12 record (16 shown
  // width, 40 first line head).
  struct TCase {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
    // Number of leading cells that must still decode, which is also the index of the first cell
    // that must come back empty.
    int whole;
  };
  // Example: "inside a shape" cuts 3 bytes before the end of cell 3, so cells 0, 1 and 2 are whole
  // and the count is 3. In the float fields, 0x7FC00000 is a NaN and 0xC0000000 is -2.0. The extra
  // byte at the end leaves every cell readable but still makes the file incomplete.
  const TCase cases[] = {
      {"empty", [](auto& b) { b.clear(); }, 0},
      {"inside the counts", [](auto& b) { b.resize(6); }, 0},
      {"inside the record", [&](auto& b) { b.resize(cell1 + 30); }, 1},
      {"inside a line", [&](auto& b) { b.resize(cell1 + 60 + 20); }, 1},
      {"inside a shape", [&](auto& b) { b.resize(CellOffset(*cells, 4) - 3); }, 3},
      {"last byte missing", [](auto& b) { b.pop_back(); }, kMotifCellCount - 1},
      {"a byte too many", [](auto& b) { b.push_back(0); }, kMotifCellCount},
      {"huge line count", [&](auto& b) { PutI32(b, cell1, 0x7FFFFFFF); }, 1},
      {"negative count", [&](auto& b) { PutI32(b, cell1 + 8, 0xFFFFFFFF); }, 1},
      {"more lines counted than listed", [&](auto& b) { PutI32(b, cell1, 3); }, 1},
      {"a mark counted that is not there", [&](auto& b) { PutI32(b, cell1 + 4, 1); }, 1},
      {"line list head cleared", [&](auto& b) { PutI32(b, cell1 + 40, 0); }, 1},
      {"shown width not a number", [&](auto& b) { PutI32(b, cell1 + 16, 0x7FC00000); }, 1},
      {"negative content height", [&](auto& b) { PutI32(b, cell1 + 28, 0xC0000000); }, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh copy, so damage from one case cannot reach the next.
    std::vector<uint8_t> bytes = good;
    c.damage(bytes);
    TCells read;
    // Starts as true so that the decoder has to clear it; the round-trip test starts from false
    // for the opposite reason.
    bool complete = true;
    EXPECT_EQ(DecodeMotifCells(bytes, read, complete), c.whole);
    EXPECT_FALSE(complete);
    // A cell that fails part way must not leave half its lists behind, so the damaged cell itself
    // is checked along with those after it.
    for (int n = c.whole; n < kMotifCellCount; ++n) EXPECT_TRUE(read[static_cast<std::size_t>(n)].IsEmpty()) << n;
  }
}

// ---- the strip ----

std::string SourceRoot() { return QOLM_SOURCE_DIR; }

constexpr int kW = 1024;
constexpr int kH = 93;  // the strip of a 1024-pixel frame
// Integer division gives 46, the side of a cell. The same value is the boundary between the two
// cell rows and the middle of the size fields at the right end.
constexpr int kHalf = kH / 2;

// Builds the surroundings a strip needs and takes them down again for each test. The folder is new
// each time, so a test begins without a Qolm.ptn unless it writes one before calling Open.
class Strip : public ::testing::Test {
 protected:
  void SetUp() override {
    StartPlatform();
    previousResources = SetResources(&QolmResources());
    // Window classes may still be registered from an earlier test in the same process, so each is
    // registered only when it is not found.
    if (FindWindowClass("TPTN") == nullptr) {
      TWindowClass c;
      c.name = "TPTN";
      c.traits = ClassDoubleClicks;
      RegisterWindowClass(c);
    }
    if (FindWindowClass("ptn-test-frame") == nullptr) {
      TWindowClass c;
      c.name = "ptn-test-frame";
      RegisterWindowClass(c);
    }
    // The document's stroke font comes from the program folder.
    std::filesystem::copy_file(SourceRoot() + "/resources/data/korvex.fnt", folder.File("korvex.fnt"));
    // The font has to be in the program folder before the document is created, and the document
    // has to exist before the scope that refers to it.
    doc = std::make_unique<TDocApp>();
    scope = std::make_unique<DocScope>(*doc);
    ASSERT_TRUE(frame.Create("ptn-test-frame", "", WinVisible, TRectI{0, 0, kW, 300}, 0, 0));
  }
  void TearDown() override {
    // The strip goes first because its destruction saves the cells and its window belongs to the
    // frame. The scope goes before the document it refers to, and the earlier resources come back
    // last.
    strip.reset();
    frame.Destroy();
    scope.reset();
    doc.reset();
    SetResources(previousResources);
  }

  // Uses EXPECT because ASSERT needs a function that returns void. The reference is valid until
  // Close or the next Open; call Close first when the saved file is to be read again.
  CPtn& Open() {
    strip = std::make_unique<CPtn>();
    EXPECT_EQ(strip->CreateStrip(frame.Handle(), TRectI{0, 200, kW, 200 + kH}, 65535), 1);
    return *strip;
  }
  void Close() { strip.reset(); }
  std::string PtnPath() const { return folder.File("Qolm.ptn"); }
  TColour Background() const { return Dat().motifBackground; }
  // A click of a button (MouseKeyLeft or MouseKeyRight) through the hit test.
  int Click(std::uint32_t button, int x, int y) { return strip->HitTest(button, x, y); }
  // A point 10 pixels inside cell n, with twenty cells to a row. Cell 25 is column 5 of the second
  // row: x = 5 * 46 + 10 = 240, y = 46 + 10 = 56.
  TPointI CellPoint(int n) const {
    return TPointI{(n % 20) * (kH / 2) + 10, (n / 20) * kHalf + 10};
  }

  TTempProgramFolder folder;
  const TResourceSet* previousResources = nullptr;
  std::unique_ptr<TDocApp> doc;
  std::unique_ptr<DocScope> scope;
  TWindow frame;
  std::unique_ptr<CPtn> strip;
};

// Copies the pixels row by row, so the result stays usable after the strip and its buffer are
// gone.
std::vector<TColour> Pixels(const TBitmap& b) {
  std::vector<TColour> out;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) out.push_back(b.Pixel(x, y));
  return out;
}

// Pixels of a rectangle of the buffer, in rows.
std::vector<TColour> Area(const TBitmap& b, const TRectI& r) {
  std::vector<TColour> out;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) out.push_back(b.Pixel(x, y));
  return out;
}

int CountColour(const std::vector<TColour>& pixels, TColour c) {
  int n = 0;
  for (TColour p : pixels) n += p == c ? 1 : 0;
  return n;
}

TEST_F(Strip, DefaultCellsAreWrittenAtExitAndReadBackTheSame) {
  CPtn& s = Open();
  EXPECT_EQ(s.MotifFileState(), kPtnMissing);
  EXPECT_EQ(s.Cell(0).shownWidth, 200.0f);
  EXPECT_TRUE(s.Cell(0).IsEmpty());
  for (int n = 1; n <= 5; ++n) {
    EXPECT_EQ(s.Cell(n).KindCode(), 4) << n;
    EXPECT_EQ(s.Cell(n).shownWidth, 500.0f) << n;
    EXPECT_GT(s.Cell(n).contentWidth, 0.0f) << n;
  }
  EXPECT_EQ(s.Cell(6).shownHeight, 400.0f);
  // Cell 20 + k holds a mark of diameters[k], so cell 22 is 200 and cell 26 is 600. Other tests
  // rely on these two values.
  const float diameters[] = {40, 100, 200, 300, 400, 500, 600};
  for (int k = 0; k < 7; ++k) {
    const TMotifCell& c = s.Cell(20 + k);
    ASSERT_EQ(c.KindCode(), 1);
    EXPECT_EQ(c.stitchMarks->diameter, diameters[k]);
    EXPECT_EQ(c.shownWidth, diameters[k]);
    EXPECT_EQ(c.stitchMarks->flags & 0xF, kOutPen);
  }
  EXPECT_TRUE(s.Cell(7).IsEmpty());
  EXPECT_TRUE(s.Cell(19).IsEmpty());
  // Taken before Close, because the buffer goes with the strip; it is compared with the reopened
  // strip below.
  const std::vector<TColour> shown = Pixels(s.Buffer());
  // With the variable set, the picture is also saved for viewing; otherwise this step is skipped.
  if (const char* dir = std::getenv("QOLM_SCREENSHOT_DIR")) {
    EXPECT_EQ(s.Buffer().SavePng(std::string(dir) + "/qolm-bottom-strip.png"), 1);
  }
  // The characters are drawn, in the grey pen.
  EXPECT_GT(CountColour(Area(s.Buffer(), TRectI{kHalf + 1, 1, 2 * kHalf, kHalf}), kCellPlainPen), 10);
  // Destroying the strip is what writes the default cells to Qolm.ptn, which did not exist until
  // now.
  Close();

  const std::vector<uint8_t> written = ReadBytes(PtnPath());
  ASSERT_FALSE(written.empty());
  CPtn& again = Open();
  EXPECT_EQ(again.MotifFileState(), kPtnRead);
  EXPECT_EQ(Pixels(again.Buffer()), shown);
  Close();
  // Opening and closing without an edit must leave the bytes as they were, or the file would drift
  // with each run.
  EXPECT_EQ(ReadBytes(PtnPath()), written);
}

TEST_F(Strip, EditedCellsSurviveTheExit) {
  CPtn& s = Open();
  const auto sample = SampleCells();
  // Cells as the strip holds them: their geometry built (a line's samples are set then).
  for (int n = 1; n <= 5; ++n) {
    // Sample cells 1 to 5 land in 7 to 11, clear of the default motifs in 1 to 5. The lists move
    // with the cell, so the sample no longer owns them.
    s.Cell(n + 6) = std::move((*sample)[static_cast<std::size_t>(n)]);
    RebuildCellGeometry(s.Cell(n + 6));
  }
  Close();
  const std::vector<uint8_t> written = ReadBytes(PtnPath());
  CPtn& again = Open();
  ASSERT_EQ(again.MotifFileState(), kPtnRead);
  // What the file does not hold is rebuilt: the line's points, the mark's circle, the text's
  // strokes at its position.
  EXPECT_FALSE(again.Cell(7).lines->points.empty());
  EXPECT_FALSE(again.Cell(8).stitchMarks->points.empty());
  ASSERT_NE(again.Cell(10).texts, nullptr);
  EXPECT_NE(again.Cell(10).texts->chain, nullptr);
  Close();
  // The second strip had to rebuild its geometry from the file, so equal bytes show that
  // rebuilding does not alter the stored values.
  EXPECT_EQ(ReadBytes(PtnPath()), written);
}

TEST_F(Strip, AFileThatCannotBeReadWholeIsNeverOverwritten) {
  const auto sample = SampleCells();
  std::vector<uint8_t> damaged = Encode(*sample);
  // Cuts 10 bytes into cell 3, inside its three counts, so cells 1 and 2 survive and cell 3 does
  // not.
  damaged.resize(CellOffset(*sample, 3) + 10);
  WriteBytes(PtnPath(), damaged);

  CPtn& s = Open();
  EXPECT_EQ(s.MotifFileState(), kPtnUnreadable);
  // The whole cells before the damage, the defaults after it.
  EXPECT_EQ(s.Cell(1).KindCode(), 21);
  EXPECT_EQ(s.Cell(2).KindCode(), 1);
  EXPECT_EQ(s.Cell(3).KindCode(), 4);
  // The sample and the default for cell 3 are both motifs, so the kind does not tell them apart.
  // The width does: 400 in the sample, 500 in the default.
  EXPECT_EQ(s.Cell(3).shownWidth, 500.0f);
  EXPECT_EQ(s.Cell(22).stitchMarks->diameter, 200.0f);
  // Gives the strip a change it could want to save; the damaged file must still be left byte for
  // byte as it was, so that its contents are not lost.
  s.Cell(12).shownWidth = 700;
  Close();
  EXPECT_EQ(ReadBytes(PtnPath()), damaged);
}

TEST_F(Strip, SizeFieldsStepByTheColumnAndButton) {
  CPtn& s = Open();
  // The size fields act on the current cell, so cell 7 is selected first.
  ASSERT_EQ(Click(MouseKeyLeft, CellPoint(7).x, CellPoint(7).y), 7);
  const int outer = kW - 50;  // 1 mm
  const int inner = kW - 30;  // 0.1 mm
  const int widthRow = kHalf - 5;
  const int heightRow = kHalf + 18;
  struct TCase {
    float start;
    std::uint32_t button;
    int x, y;
    float width, height;
  };
  // The outer column steps by 100 and the inner one by 10; left adds and right subtracts. Results
  // are held between 0 and 9990: 50 - 100 gives 0, and 9950 + 100 gives 9990. The upper row
  // changes the width, the lower one the height, and a click between them changes nothing.
  const TCase cases[] = {
      {200, MouseKeyLeft, outer, widthRow, 300, 200},
      {50, MouseKeyRight, outer, widthRow, 0, 50},
      {9950, MouseKeyLeft, outer, widthRow, 9990, 9950},
      {200, MouseKeyLeft, inner, heightRow, 200, 210},
      {5, MouseKeyRight, inner, heightRow, 5, 0},
      {200, MouseKeyLeft, outer, kHalf + 5, 200, 200},  // between the rows
  };
  for (const TCase& c : cases) {
    // Both sizes start equal, so a step applied to the wrong one is noticed.
    s.Cell(7).shownWidth = s.Cell(7).shownHeight = c.start;
    EXPECT_EQ(Click(c.button, c.x, c.y), -1);
    EXPECT_EQ(s.Cell(7).shownWidth, c.width) << c.start << " at " << c.x << "," << c.y;
    EXPECT_EQ(s.Cell(7).shownHeight, c.height) << c.start << " at " << c.x << "," << c.y;
  }
  EXPECT_EQ(s.CurrentCell(), 7);
}

TEST_F(Strip, TheRightEndShowsTheCurrentSizeAndPage) {
  CPtn& s = Open();
  const TRectI widthValue{kW - 66, kHalf - 15, kW - 24, kHalf + 1};
  const TRectI number{kW - 22, kH - 20, kW - 1, kH - 1};
  const auto value = Area(s.Buffer(), widthValue);
  EXPECT_GT(CountColour(value, kStripText), 0) << "the width is written";
  EXPECT_GT(CountColour(Area(s.Buffer(), TRectI{kW - 86, kHalf - 15, kW - 68, kHalf + 1}), kStripText), 0);
  EXPECT_GT(CountColour(Area(s.Buffer(), TRectI{kW - 18, 25, kW - 1, 45}), kStripText), 0) << "page numeral";
  const auto firstNumber = Area(s.Buffer(), number);

  // Another value and another cell number repaint their fields.
  Click(MouseKeyLeft, kW - 50, kHalf - 5);
  EXPECT_NE(Area(s.Buffer(), widthValue), value);
  Click(MouseKeyLeft, CellPoint(12).x, CellPoint(12).y);
  EXPECT_NE(Area(s.Buffer(), number), firstNumber);

  // The placement digit steps round 0..4.
  int& digit = doc->pages[0].cut.anchor;
  // Starting from 4 tests both ends of the range: left wraps 4 to 0, right wraps 0 back to 4, and
  // one more right gives 3.
  digit = 4;
  const TRectI digitArea{kW - 14, 3, kW - 1, 20};
  const auto before = Area(s.Buffer(), digitArea);
  EXPECT_EQ(Click(MouseKeyLeft, kW - 5, 5), -1);
  EXPECT_EQ(digit, 0);
  EXPECT_EQ(Click(MouseKeyRight, kW - 5, 5), -1);
  EXPECT_EQ(digit, 4);
  EXPECT_EQ(Click(MouseKeyRight, kW - 5, 5), -1);
  EXPECT_EQ(digit, 3);
  EXPECT_NE(Area(s.Buffer(), digitArea), before);
}

TEST_F(Strip, SelectingACellMovesTheHighlightWithoutRepainting) {
  CPtn& s = Open();
  // Cell 0 is current after opening, so this picture includes its highlight and can be matched
  // again once cell 0 is reselected.
  const std::vector<TColour> before = Pixels(s.Buffer());
  const TPointI p = CellPoint(25);
  // Through the window, as a press arrives.
  TMsg press;
  press.win = s.Handle();
  press.id = MsgLButtonDown;
  press.wparam = MouseKeyLeft;
  press.pos = p;
  DispatchMsg(press);
  EXPECT_EQ(s.CurrentCell(), 25);
  // The highlight is an XOR over the pixels, so applying it a second time restores them and no
  // cell needs redrawing.
  EXPECT_EQ(s.Buffer().Pixel(p.x, p.y + 20), Background() ^ kCellHighlight);
  // A repeated click must not apply the XOR again. If it did, the highlight would vanish here and
  // reappear on cell 25 when the selection moves on, and the final comparison would fail.
  EXPECT_EQ(Click(MouseKeyLeft, p.x, p.y), 25) << "the same cell again";
  Click(MouseKeyLeft, CellPoint(0).x, CellPoint(0).y);
  EXPECT_EQ(Pixels(s.Buffer()), before);
}

TEST_F(Strip, ArrowKeysAndTheWheelMoveThroughTheCells) {
  CPtn& s = Open();
  struct TCase {
    int from;
    std::uint32_t key;
    int to;
  };
  // Left and right wrap within a row of twenty: 20 goes left to 39, and 39 goes right to 20. Up
  // and down stop at the edge rows, so 5 stays on up and 25 stays on down.
  const TCase cases[] = {{5, KeyUp, 5}, {5, KeyDown, 25}, {25, KeyDown, 25}, {20, KeyLeft, 39},
                         {39, KeyRight, 20}, {0, KeyLeft, 19}, {7, KeyRight, 8}};
  for (const TCase& c : cases) {
    s.SelectCell(c.from);
    s.OnArrowKey(c.key);
    EXPECT_EQ(s.CurrentCell(), c.to) << c.from << " key " << c.key;
  }
  s.SelectCell(0);
  // A positive turn moves to lower cells and a negative one to higher cells. Unlike left and
  // right, the wheel stops at the first and last cell.
  s.OnMouseWheel(120);
  EXPECT_EQ(s.CurrentCell(), 0);
  s.OnMouseWheel(-120);
  EXPECT_EQ(s.CurrentCell(), 1);
  s.SelectCell(39);
  s.OnMouseWheel(-120);
  EXPECT_EQ(s.CurrentCell(), 39);
}

TEST_F(Strip, TheModeCornerSwitchesModes) {
  CPtn& s = Open();
  const std::vector<TColour> cells = Pixels(s.Buffer());
  EXPECT_EQ(Click(MouseKeyRight, kW - 5, kH - 5), -1);
  EXPECT_EQ(s.Mode(), 0) << "only the left button switches";
  EXPECT_EQ(Click(MouseKeyLeft, kW - 5, kH - 5), -1);
  EXPECT_EQ(s.Mode(), 1);
  EXPECT_NE(Pixels(s.Buffer()), cells);
  // The size fields are the cells' only.
  s.Cell(0).shownWidth = 200;
  // In mode 1 this click hits the spot where the width field was; the width must stay at 200.
  Click(MouseKeyLeft, kW - 50, kHalf - 5);
  EXPECT_EQ(s.Cell(0).shownWidth, 200.0f);
  s.ToggleMode();
  EXPECT_EQ(s.Mode(), 0);
  // Equality also depends on the cells being unchanged, which the ignored click above guarantees.
  EXPECT_EQ(Pixels(s.Buffer()), cells);

  // Switching to a mode for a free cell: the first empty one from 7; a text-only cell is
  // not empty though it shows nothing and has no kind.
  TText* t = NewText(s.Cell(7).texts);
  t->text = "A";
  EXPECT_EQ(s.Cell(7).KindCode(), 0);
  EXPECT_EQ(s.SelectFreeCell(0), 1);
  EXPECT_EQ(s.CurrentCell(), 8);
  // Filling everything from cell 8 on, with cell 7 holding its text, leaves no free cell, and
  // SelectFreeCell then reports 0.
  for (int n = 8; n < kMotifCellCount; ++n) s.Cell(n) = MakeDefaultCell(22);
  EXPECT_EQ(s.SelectFreeCell(0), 0);
}

TMotifCell LineCell() {
  TMotifCell c;
  AddLine(c.lines, {{0, 0}, {100, 100}});
  c.ComputeBounds();
  c.shownWidth = c.shownHeight = 100;
  return c;
}

TEST_F(Strip, StoredMotifsKeepToTheCellsRoles) {
  // Created before the strip is used so that it catches the tone of a refused store.
  TToneRecorder tones;
  CPtn& s = Open();
  s.SelectCell(6);
  // Cell 6 keeps its role: storing while it is current puts the motif into cell 39 and leaves cell
  // 6 empty with its size of 400.
  ASSERT_EQ(s.StoreMotif(LineCell()), 1);
  EXPECT_EQ(s.Cell(39).KindCode(), 21);
  EXPECT_TRUE(s.Cell(6).IsEmpty());
  EXPECT_EQ(s.Cell(6).shownWidth, 400.0f);
  // Cell 39 is taken: the next goes to the first empty cell.
  ASSERT_EQ(s.StoreMotif(LineCell()), 1);
  EXPECT_EQ(s.Cell(7).KindCode(), 21);

  // A stitch-mark cell takes one stitch mark only.
  s.SelectCell(22);
  TMotifCell lines = LineCell();
  EXPECT_EQ(s.StoreMotif(std::move(lines)), 0);
  // Reading the record after std::move is valid here because StoreMotif takes over the lists only
  // when it accepts them. A change that moves them out before the check would lose the caller's
  // motif.
  EXPECT_NE(lines.lines, nullptr) << "a refused record keeps its lists";
  EXPECT_EQ(s.Cell(22).stitchMarks->diameter, 200.0f);
  // Exactly one tone in total, so the two accepted stores before it made no sound.
  ASSERT_EQ(tones.tones.size(), 1u);
  EXPECT_EQ(tones.tones[0].first, 500);
  TMotifCell mark = MakeDefaultCell(26);
  mark.stitchMarks->flags |= 0x80000000u;  // selected where it came from
  EXPECT_EQ(s.StoreMotif(std::move(mark)), 1);
  EXPECT_EQ(s.Cell(22).stitchMarks->diameter, 600.0f);
  // The selection bit belongs to the place the mark came from and must not be carried into the
  // cell.
  EXPECT_EQ(s.Cell(22).stitchMarks->flags & 0x80000000u, 0u);
  EXPECT_EQ(s.StitchMarkDiameter(7), 600.0f);
  s.SelectCell(8);
  // The argument is the value returned when the current cell has no stitch mark; cell 8 is empty,
  // so 7 comes back.
  EXPECT_EQ(s.StitchMarkDiameter(7), 7.0f);
}

TEST(MotifCellShape, FlatAndSizedCells) {
  CPtn s;  // no window: the cells alone
  // Starts at a value none of the results use, so an anchor that was not written is noticed.
  TPointF anchor{9, 9};
  // A horizontal line: no height to scale by, so the width's factor serves both.
  AddLine(s.Cell(10).lines, {{100, 50}, {1100, 50}});
  s.Cell(10).ComputeBounds();
  s.Cell(10).shownWidth = 500;
  s.Cell(10).shownHeight = 300;
  TPolyline* flat = s.BuildCellPolylines(10, anchor);
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(anchor.x, 0.0f);
  for (const TPointF& p : flat->points) {
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    EXPECT_EQ(p.y, 0.0f);
  }
  EXPECT_FLOAT_EQ(flat->points.back().x, 500.0f);
  // The caller owns the chain returned by BuildCellPolylines and must free it.
  FreeChain(flat);

  // One motif: its own shape about its position, both scaled.
  TMotif* m = NewMotif(s.Cell(11).motifs);
  // The shape is 200 by 100 and shown at 400 by 100, so the factors are 2 and 1. The position
  // (100, 50) becomes the anchor (200, 50), and the corner (200, 100) becomes (400, 100).
  m->x = 100;
  m->y = 50;
  m->chain = NewPolyline({{0, 0}, {200, 100}});
  s.Cell(11).ComputeBounds();
  s.Cell(11).shownWidth = 400;
  s.Cell(11).shownHeight = 100;
  TPolyline* motif = s.BuildCellPolylines(11, anchor);
  ASSERT_NE(motif, nullptr);
  EXPECT_EQ(anchor.x, 200.0f);
  EXPECT_EQ(anchor.y, 50.0f);
  EXPECT_EQ(motif->points[1].x, 400.0f);
  EXPECT_EQ(motif->points[1].y, 100.0f);
  FreeChain(motif);

  // A single point has no extent at all: it is not scaled.
  TMotif* dot = NewMotif(s.Cell(12).motifs);
  dot->chain = NewPolyline({{30, 40}});
  s.Cell(12).ComputeBounds();
  s.Cell(12).shownWidth = s.Cell(12).shownHeight = 100;
  TPolyline* point = s.BuildCellPolylines(12, anchor);
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->points[0].x, 30.0f);
  FreeChain(point);

  // A zero width is enough to give no shape, even though the height is still 100.
  s.Cell(12).shownWidth = 0;
  EXPECT_EQ(s.BuildCellPolylines(12, anchor), nullptr) << "no shown size";
  EXPECT_EQ(s.BuildCellPolylines(13, anchor), nullptr) << "an empty cell";

  // Cell 0 holds no content; its shape comes from the shown size alone, an ellipse with half-axes
  // 100 and 50 whose last point returns to the x of its first.
  s.Cell(0).shownWidth = 200;
  s.Cell(0).shownHeight = 100;
  TPolyline* circle = s.BuildCellPolylines(0, anchor);
  ASSERT_NE(circle, nullptr);
  float maxX = 0, maxY = 0;
  for (const TPointF& p : circle->points) {
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
  }
  EXPECT_FLOAT_EQ(maxX, 100.0f);
  EXPECT_NEAR(maxY, 50.0f, 0.01f);
  EXPECT_EQ(circle->points.front().x, circle->points.back().x);
  FreeChain(circle);
}

TEST_F(Strip, TheCellMenuLeavesTheRoleCellsAlone) {
  // Stands in for the dialogs, so that the test can count those opened and act in them without a
  // user.
  TTestDialogHost host;
  CPtn& s = Open();
  {
    // Cell 0 offers only the text entry, which does nothing there; so is cell 6.
    TMenuChoice answer(kCmdEnterMotifText);
    s.OnContextMenu(MouseKeyRight, CellPoint(0));
    EXPECT_EQ(answer.offered, std::vector<int>{kCmdEnterMotifText});
    s.OnContextMenu(MouseKeyRight, CellPoint(6));
    EXPECT_TRUE(host.dialogs.empty());
    EXPECT_EQ(s.Cell(6).shownWidth, 400.0f);
  }
  {
    TMenuChoice answer(kCmdDeleteMotif);
    s.OnContextMenu(MouseKeyRight, CellPoint(22));
    EXPECT_EQ(s.Cell(22).KindCode(), 1) << "a stitch-mark cell stays";
    s.OnContextMenu(MouseKeyRight, CellPoint(3));
    EXPECT_TRUE(s.Cell(3).IsEmpty());
    // Deleting clears the shown size together with the content, so the cell does not keep the old
    // 500.
    EXPECT_EQ(s.Cell(3).shownWidth, 0.0f);
  }
  {
    // A text typed into a free cell becomes its motif.
    TMenuChoice answer(kCmdEnterMotifText);
    // Set up before the menu is opened, because the dialog runs inside the OnContextMenu call and
    // the test gets no turn until it closes.
    host.OnNextDialog([](TDialog& d) {
      EXPECT_EQ(d.ItemText(kTxtInpWidth), "4.0");
      d.UserSetText(kTxtInpText, "AB");
      d.OnOK();
    });
    s.OnContextMenu(MouseKeyRight, CellPoint(11));
    ASSERT_EQ(s.Cell(11).KindCode(), 4);
    EXPECT_GT(s.Cell(11).shownWidth, 0.0f);
    // A new text motif is shown at its natural size, so shown and content width start out equal.
    EXPECT_EQ(s.Cell(11).shownWidth, s.Cell(11).contentWidth);
    EXPECT_EQ(s.Cell(11).motifs->flags & 0xF, kOutPen);
  }
  {
    TMenuChoice answer(kCmdRestoreMotifSize);
    // Any width other than the content width would do; without this change the command would have
    // nothing to restore.
    s.Cell(1).shownWidth = 900;
    s.OnContextMenu(MouseKeyRight, CellPoint(1));
    EXPECT_EQ(s.Cell(1).shownWidth, s.Cell(1).contentWidth);
  }
}

}  // namespace
