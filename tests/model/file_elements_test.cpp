// Element records of the pattern file: what each reader keeps, drops and refuses.
#include "model/file/elements.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "geometry/chain.h"
#include "model/elements.h"
#include "model/records.h"

namespace {

template <class T>
void FreeAll(T*& head) {
  while (head != nullptr) {
    T* next = head->next;
    delete head;
    head = next;
  }
}

// The reader's token table as it was first written, on one hash map per kind, to check
// the open-addressing one against.
struct ReferenceFileTable {
  std::array<int64_t, kFileKinds> room;
  std::array<std::unordered_map<uint32_t, void*>, kFileKinds> records;
  ReferenceFileTable() { room.fill(-1); }
  bool Register(int kind, uint32_t token, void* rec) {
    if (kind < 0 || kind >= kFileKinds || token == 0 || rec == nullptr) return false;
    auto& map = records[static_cast<std::size_t>(kind)];
    if (room[static_cast<std::size_t>(kind)] >= 0 &&
        static_cast<int64_t>(map.size()) >= room[static_cast<std::size_t>(kind)])
      return false;
    return map.emplace(token, rec).second;
  }
  void* Find(int kind, uint32_t token) const {
    if (kind < 0 || kind >= kFileKinds || token == 0) return nullptr;
    const auto& map = records[static_cast<std::size_t>(kind)];
    const auto it = map.find(token);
    return it == map.end() ? nullptr : it->second;
  }
};

// Registrations, refusals and look-ups agree with the first-written table on runs of
// tokens that count up, jump, repeat, are 0, name no kind, or pass a kind's room.
TEST(FileTable, AgreesWithTheFirstWrittenTable) {
  std::vector<int> records(5000);
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (int run = 0; run < 6; ++run) {
    SCOPED_TRACE(run);
    TFileTable table;
    ReferenceFileTable reference;
    table.room[kFileLines] = reference.room[kFileLines] = run == 3 ? 700 : -1;
    table.room[kFileMotifs] = reference.room[kFileMotifs] = 0;
    std::vector<std::pair<int, uint32_t>> asked;
    for (int i = 0; i < 5000; ++i) {
      const uint32_t r = next();
      const int kind = run == 5 ? static_cast<int>(r % (kFileKinds + 2)) - 1 : static_cast<int>(r % 3);
      uint32_t token = 0;
      switch (run % 3) {
        case 0: token = static_cast<uint32_t>(i + 1); break;             // as a writer numbers them
        case 1: token = (r >> 8) % 2000; break;                          // repeats and zeros
        case 2: token = (r >> 4) | (i % 7 == 0 ? 0x80000000u : 0u); break;  // anywhere
      }
      void* rec = i % 97 == 0 ? nullptr : &records[static_cast<std::size_t>(i)];
      std::vector<uint8_t> none;
      ByteReader bytes(none);
      ASSERT_EQ(table.Register(bytes, kind, token, rec), reference.Register(kind, token, rec)) << i;
      asked.emplace_back(kind, token);
      asked.emplace_back(kind, token + 1);
    }
    for (int k = 0; k < kFileKinds; ++k)
      EXPECT_EQ(table.Registered(k), static_cast<int64_t>(reference.records[static_cast<std::size_t>(k)].size()));
    for (const auto& [kind, token] : asked) ASSERT_EQ(table.Find(kind, token), reference.Find(kind, token));
  }
}

TEST(FileElements, FlagsOnReading) {
  TDZ mark;
  mark.flags = kFlagHidden | kFlagSelected | 0x10003u;
  TPointRow row;
  row.flags = kFlagHidden | 0x20u;
  TFileTokens tokens;
  tokens.Number(kFileStitchMarks, &mark);
  tokens.Number(kFilePointRows, &row);
  ByteWriter w;
  WriteStitchMarkList(&mark, w, tokens);
  WritePointRowList(&row, w, tokens);

  ByteReader r(w.data());
  TFileTable table;
  TDZ* marks = nullptr;
  TPointRow* rows = nullptr;
  ASSERT_TRUE(ReadStitchMarkList(r, table, 1, marks));
  ASSERT_TRUE(ReadPointRowList(r, table, 1, rows));
  EXPECT_TRUE(r.AtEnd());
  EXPECT_EQ(marks->flags, 0x10003u);            // visible and unselected
  EXPECT_EQ(rows->flags, kFlagHidden | 0x20u);  // kept whole
  FreeAll(marks);
  FreeAll(rows);
}

TEST(FileElements, TextStrings) {
  TText empty;
  TText cut;
  cut.text = std::string("AB\0CD", 5);
  empty.next = &cut;
  TFileTokens tokens;
  ByteWriter w;
  WriteTextList(&empty, w, tokens);
  empty.next = nullptr;
  EXPECT_EQ(w.size(), 2u * (32 + 4) + 5);

  ByteReader r(w.data());
  TText* texts = nullptr;
  ASSERT_TRUE(ReadTextList(r, 1, texts));
  ASSERT_NE(texts->next, nullptr);
  EXPECT_EQ(texts->text, "");
  EXPECT_EQ(texts->next->text, "AB");
  FreeAll(texts);
}

TEST(FileElements, BasePointArraysFollowTheirMarkers) {
  TBasePoint b;
  b.sharing = {1, 0x81, 1};
  TFileTokens tokens;
  tokens.Number(kFileBasePoints, &b);
  ByteWriter w;
  WriteBasePointList(&b, w, tokens, 3);
  EXPECT_EQ(w.size(), 52u + 3u);  // sharing codes only

  b.targets = {{1, 2}, {3, 4}, {5, 6}};
  ByteWriter w2;
  WriteBasePointList(&b, w2, tokens, 3);
  ByteReader r(w2.data());
  TFileTable table;
  TBasePoint* read = nullptr;
  ASSERT_TRUE(ReadBasePointList(r, table, 3, 1, read));
  EXPECT_TRUE(r.AtEnd());
  EXPECT_EQ(read->sharing, b.sharing);
  ASSERT_EQ(read->targets.size(), 3u);
  EXPECT_EQ(read->targets[2].y, 6.0f);
  FreeAll(read);

  // Arrays in a series without sizes cannot be right.
  ByteReader r0(w2.data());
  TBasePoint* none = nullptr;
  EXPECT_FALSE(ReadBasePointList(r0, table, 0, 1, none));
  FreeAll(none);
}

// References by kind, including chamfers on seam allowances and segments cut from segments,
// which a table of lines and segments alone would lose.
TEST(FileElements, ReferencesResolveThroughTheTables) {
  TLine line;
  TSeamAllow sa;
  TPieceSeg segA, segB;
  segA.next = &segB;
  segA.source = {&line, kKindLine};
  segB.source = {&segA, kKindPieceSeg};
  segA.succ = &segB;
  TChamfer chamfer;
  chamfer.first = {&sa, kKindSeamAllow};
  chamfer.second = {&segB, kKindPieceSeg};
  TLine stranger;  // not written: saved as none
  TMark mark;
  mark.first = {&stranger, kKindLine};
  mark.second = {&line, kKindLine | 0x10000u};

  TFileTokens tokens;
  tokens.Number(kFileLines, &line);
  tokens.Number(kFileSeamAllows, &sa);
  tokens.Number(kFilePieceSegs, &segA);
  tokens.Number(kFilePieceSegs, &segB);
  EXPECT_EQ(tokens.Token(kFilePieceSegs, &segB), 2u);
  EXPECT_EQ(tokens.Token(kFileLines, &stranger), 0u);
  ByteWriter w;
  WriteLineList(&line, w, tokens);
  WriteSeamAllowList(&sa, w, tokens);
  WritePieceSegList(&segA, w, tokens);
  WriteChamferList(&chamfer, w, tokens);
  WriteMarkList(&mark, w, tokens);
  segA.next = nullptr;

  ByteReader r(w.data());
  TFileTable table;
  TLine* lines = nullptr;
  TSeamAllow* sas = nullptr;
  TPieceSeg* segs = nullptr;
  TChamfer* chamfers = nullptr;
  TMark* marks = nullptr;
  ASSERT_TRUE(ReadLineListV65(r, table, 1, lines));
  ASSERT_TRUE(ReadSeamAllowList(r, table, 1, sas));
  ASSERT_TRUE(ReadPieceSegList(r, table, 1, segs));
  ASSERT_TRUE(ReadChamferList(r, table, 1, chamfers));
  ASSERT_TRUE(ReadMarkList(r, table, 1, marks));
  EXPECT_TRUE(r.AtEnd());
  // Before resolving, no field holds anything from the file.
  EXPECT_EQ(segs->source.record, nullptr);
  EXPECT_EQ(segs->succ, nullptr);
  table.Resolve();
  ASSERT_NE(segs->next, nullptr);
  EXPECT_EQ(segs->source, TElemRef(lines, kKindLine));
  EXPECT_EQ(segs->next->source, TElemRef(segs, kKindPieceSeg));
  EXPECT_EQ(segs->succ, segs->next);
  EXPECT_EQ(chamfers->first, TElemRef(sas, kKindSeamAllow));
  EXPECT_EQ(chamfers->second, TElemRef(segs->next, kKindPieceSeg));
  EXPECT_EQ(marks->first.record, nullptr);
  EXPECT_EQ(marks->second, TElemRef(lines, kKindLine | 0x10000u));
  FreeAll(lines);
  FreeAll(sas);
  FreeAll(segs);
  FreeAll(chamfers);
  FreeAll(marks);
}

// Controls stored falling, as a line reversed by an earlier version left them, read rising
// with their widths; a rising set reads as it was.
TEST(FileElements, SeamAllowanceControlsReadInRisingOrder) {
  struct Row {
    std::vector<float> positions, widths;
    std::vector<float> readPositions, readWidths;
  } rows[] = {
      {{1.0f, 0.5f, 0.0f}, {-200, -300, -400}, {0.0f, 0.5f, 1.0f}, {-400, -300, -200}},
      {{0.0f, 0.3f, 1.0f}, {100, 500, 100}, {0.0f, 0.3f, 1.0f}, {100, 500, 100}},
  };
  for (const Row& row : rows) {
    TSeamAllow sa;
    sa.positions = row.positions;
    sa.widths = row.widths;
    TFileTokens tokens;
    tokens.Number(kFileSeamAllows, &sa);
    ByteWriter w;
    WriteSeamAllowList(&sa, w, tokens);
    ByteReader r(w.data());
    TFileTable table;
    TSeamAllow* read = nullptr;
    ASSERT_TRUE(ReadSeamAllowList(r, table, 1, read));
    EXPECT_EQ(read->positions, row.readPositions);
    EXPECT_EQ(read->widths, row.readWidths);
    FreeAll(read);
  }
}

TEST(FileElements, PieceRowsAndSlotsAreNotRegistered) {
  TPointRow row;
  TSlot slot;
  TFileTokens tokens;
  ByteWriter w;
  WritePointRowList(&row, w, tokens);
  WriteSlotList(&slot, w, tokens);
  ByteReader r(w.data());
  TFileTable table;
  table.room.fill(0);  // a file whose totals count no part rows or slots
  TPointRow* rows = nullptr;
  TSlot* slots = nullptr;
  EXPECT_TRUE(ReadPointRowList(r, table, 1, rows, false));
  EXPECT_TRUE(ReadSlotList(r, table, 1, slots));
  EXPECT_EQ(table.Registered(kFilePointRows), 0);
  EXPECT_EQ(table.Registered(kFileSlots), 0);
  FreeAll(rows);
  FreeAll(slots);
}

// A reference whose kind word names no table of its field is read as none; the record
// stays, and so does the word.
TEST(FileElements, ReferenceOfAKindItsFieldDoesNotTakeReadsAsNone) {
  auto u32 = [](ByteWriter& w, std::initializer_list<uint32_t> v) {
    for (uint32_t x : v) w.U32(x);
  };
  {
    ByteWriter w;  // symmetry line mastered by a text
    u32(w, {7, kKindText, 0, 0, 0, 0, 0});
    ByteReader r(w.data());
    TFileTable t;
    TSymLine* h = nullptr;
    EXPECT_TRUE(ReadSymLineList(r, t, 1, h));
    ASSERT_NE(h, nullptr);
    t.Resolve();
    EXPECT_TRUE(h->master.Empty());
    EXPECT_EQ(h->master.Kind(), kKindText);
    FreeAll(h);
  }
  for (uint32_t kind : {static_cast<uint32_t>(kKindLine), 0xC8u}) {
    ByteWriter w;  // piece element of a line, and of a kind no table holds
    u32(w, {3, kind, 0, 0, 0});
    ByteReader r(w.data());
    TFileTable t;
    TPieceElem* h = nullptr;
    EXPECT_TRUE(ReadPieceElemList(r, t, 1, h)) << kind;
    ASSERT_NE(h, nullptr);
    t.Resolve();
    EXPECT_TRUE(h->element.Empty());
    FreeAll(h);
  }
}

// Records whose bytes cannot be right; each list must be refused.
TEST(FileElements, RefusesImpossibleRecords) {
  auto u32 = [](ByteWriter& w, std::initializer_list<uint32_t> v) {
    for (uint32_t x : v) w.U32(x);
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool (*read)(ByteReader&, TFileTable&);
  };
  std::vector<Case> cases;
  {
    ByteWriter w;  // two lines under one token
    for (int i = 0; i < 2; ++i) u32(w, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, i == 0 ? 5u : 0u});
    cases.push_back({"token used twice", w.Take(), [](ByteReader& r, TFileTable& t) {
                       TLine* h = nullptr;
                       bool ok = ReadLineListV65(r, t, 5, h);
                       FreeAll(h);
                       return ok;
                     }});
  }
  {
    ByteWriter w;  // a line claiming 2^31 control points
    u32(w, {0x80000000u, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    cases.push_back({"line point count", w.Take(), [](ByteReader& r, TFileTable& t) {
                       TLine* h = nullptr;
                       bool ok = ReadLineListV65(r, t, 1, h);
                       FreeAll(h);
                       return ok;
                     }});
  }
  {
    ByteWriter w;  // a seam allowance claiming 2^30 widths
    u32(w, {0x40000000u, 1, 1, 0, 0, 0, 0, 0});
    cases.push_back({"seam allowance count", w.Take(), [](ByteReader& r, TFileTable& t) {
                       TSeamAllow* h = nullptr;
                       bool ok = ReadSeamAllowList(r, t, 1, h);
                       FreeAll(h);
                       return ok;
                     }});
  }
  {
    ByteWriter w;  // a stitch mark that says another follows, then ends
    u32(w, {0, 0, 0, 0, 0, 0, 0, 9});
    cases.push_back({"list ends early", w.Take(), [](ByteReader& r, TFileTable& t) {
                       TDZ* h = nullptr;
                       bool ok = ReadStitchMarkList(r, t, 1, h);
                       EXPECT_NE(h, nullptr);  // what was read stays linked for the caller
                       FreeAll(h);
                       return ok;
                     }});
  }
  {
    ByteWriter w;  // a stitch mark at NaN
    u32(w, {0x7FC00000u, 0, 0, 0, 0, 0, 0, 0});
    cases.push_back({"NaN position", w.Take(), [](ByteReader& r, TFileTable& t) {
                       TDZ* h = nullptr;
                       bool ok = ReadStitchMarkList(r, t, 1, h);
                       FreeAll(h);
                       return ok;
                     }});
  }
  {
    ByteWriter w;  // a line whose one control point lies at infinity
    u32(w, {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x7F800000u, 0, 0});
    cases.push_back({"infinite control point", w.Take(), [](ByteReader& r, TFileTable& t) {
                       TLine* h = nullptr;
                       bool ok = ReadLineListV65(r, t, 1, h);
                       FreeAll(h);
                       return ok;
                     }});
  }
  for (const Case& c : cases) {
    ByteReader r(c.bytes);
    TFileTable t;
    EXPECT_FALSE(c.read(r, t)) << c.name;
    EXPECT_FALSE(r.ok()) << c.name;
  }
}

TEST(FileElements, RegistrationsStayWithinTheTotals) {
  TDZ a, b;
  a.next = &b;
  TFileTokens tokens;
  tokens.Number(kFileStitchMarks, &a);
  tokens.Number(kFileStitchMarks, &b);
  ByteWriter w;
  WriteStitchMarkList(&a, w, tokens);
  a.next = nullptr;
  ByteReader r(w.data());
  TFileTable table;
  table.room[kFileStitchMarks] = 1;
  TDZ* marks = nullptr;
  EXPECT_FALSE(ReadStitchMarkList(r, table, 1, marks));
  EXPECT_EQ(table.Registered(kFileStitchMarks), 1);
  FreeAll(marks);
}

}  // namespace
