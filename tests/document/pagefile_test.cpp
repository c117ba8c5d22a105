// Page files: the current generation's records round trip, the three older generations
// read from fixtures written by the test writers, damaged files are refused whole, and the
// back screen's open, save and save-as commands.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "document/globals.h"
#include "document/tdat.h"
#include "tools/tdocapp.h"
#include "io/tdocfil.h"
#include "model/file/xie.h"
#include "model/pltc.h"
#include "platform/dialogs.h"
#include "platform/resources.h"
#include "resources/qolm_resources.h"
#include "shell/dlgprefile.h"
#include "tests/document/shell_recorder.h"
#include "tests/support/page_writers.h"
#include "tests/support/platform/fakes.h"
#include "tests/support/platform/test_dialog_host.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Written(const PLTC& page) {
  ByteWriter w;
  WritePageFile(page, w);
  return w.Take();
}

// A page of three items: an outline with a label, a pointless path, hidden, selected and
// not-drawn paths, and two knife layouts.
void BuildPage(PLTC& page) {
  page.FreePaths();
  AddPath(page, {{0, 0}, {1000, 0}, {1000, 800}, {0, 0}}, kOutKindOutline, kToolTypeFullCut, 1, 0x1000 | 0x300);
  AddPath(page, {{100, 100}, {200, 150}}, kOutKindLabel, kToolTypeHalfCut, 1);
  AddPath(page, {}, kOutKindInner, kToolTypePen, 2);
  AddPath(page, {{-5.5f, 7.25f}}, kOutKindStitch, kToolTypePen, 2, kOutHidden | kOutNotDrawn);
  AddPath(page, {{3000, 0}, {3500, 400}}, kOutKindSlot, kToolTypeCornerLift, 5, kOutSelected | kOutSmoothed);
  page.nextItemId = 6;
  for (int i = 0; i < 2; ++i) {
    auto* k = new TKnifeLayout;
    k->flags = 0x1011u + static_cast<uint32_t>(i);
    k->itemId = i == 0 ? 1 : -1;
    k->rows = 3;
    k->perRow = 7;
    for (int j = 0; j < 6; ++j) k->reference[static_cast<size_t>(j)] = {10.0f * static_cast<float>(j), -2.5f};
    k->twinOffset = {1, 2};
    k->step = {3, 4};
    k->rowStep = {5, 6};
    k->secondRowStep = {7, 8};
    k->sheetWidth = 92300;
    k->sheetHeight = 61800;
    k->edgeSpacing = 150;
    k->usePerPiece = 0.125f;
    k->next = page.knifeLayouts;
    page.knifeLayouts = k;
  }
}

uint32_t WordAt(const std::vector<uint8_t>& b, size_t off) {
  uint32_t v;
  std::memcpy(&v, b.data() + off, 4);
  return v;
}

TEST(PageFile, CurrentGenerationReadsBackByteIdentical) {
  PLTC page;
  BuildPage(page);
  const std::vector<uint8_t> bytes = Written(page);
  ASSERT_EQ(std::memcmp(bytes.data(), kSignatureV65, 64), 0);
  // The first record: flags, id, count, points word, next word.
  EXPECT_EQ(WordAt(bytes, 64), page.paths->flags);
  EXPECT_EQ(WordAt(bytes, 68), 1u);
  EXPECT_EQ(WordAt(bytes, 72), 4u);
  EXPECT_NE(WordAt(bytes, 76), 0u);
  EXPECT_NE(WordAt(bytes, 80), 0u);
  const size_t pathBytes = 5 * 20 + 8 * (4 + 2 + 0 + 1 + 2);
  ASSERT_EQ(bytes.size(), 64 + pathBytes + 2 * 116);
  EXPECT_EQ(WordAt(bytes, 64 + pathBytes + 112), 1u);      // the first layout links on
  EXPECT_EQ(WordAt(bytes, bytes.size() - 4), 0u);          // the last one ends the list

  PLTC back;
  back.FreePaths();
  ASSERT_EQ(ReadPageFile(bytes, back), kPageGenV65);
  EXPECT_EQ(Written(back), bytes);
  EXPECT_EQ(back.nextItemId, 6);
  ASSERT_NE(back.knifeLayouts, nullptr);
  EXPECT_EQ(back.knifeLayouts->next->itemId, 1);
  EXPECT_EQ(back.knifeLayouts->next->next, nullptr);
  EXPECT_EQ(back.knifeLayouts->usePerPiece, 0.125f);
}

TEST(PageFile, AnEmptyPageIsTheSignatureAlone) {
  PLTC page;
  page.FreePaths();
  // Knife layouts without paths would be read as a path: they are not written.
  page.knifeLayouts = new TKnifeLayout;
  const std::vector<uint8_t> bytes = Written(page);
  EXPECT_EQ(bytes.size(), 64u);
  PLTC back;
  back.FreePaths();
  ASSERT_EQ(ReadPageFile(bytes, back), kPageGenV65);
  EXPECT_EQ(back.paths, nullptr);
  EXPECT_EQ(back.knifeLayouts, nullptr);
  EXPECT_EQ(back.nextItemId, 2);
}

TEST(PageFile, OutputStateIsNotTakenFromAFile) {
  PLTC page;
  page.FreePaths();
  AddPath(page, {{0, 0}, {99999999.0f, 0}}, kOutKindOutline, kToolTypeFullCut, 3,
          kOutSend | kOutSkip | kOutSelected | kOutHidden);
  PLTC back;
  back.FreePaths();
  ASSERT_EQ(ReadPageFile(Written(page), back), kPageGenV65);
  EXPECT_EQ(back.paths->flags, page.paths->flags & ~(kOutSend | kOutSkip));
}

TEST(PageFile, OlderGenerationsReadAsTheirTables) {
  const uint32_t kept = kOutSelected | kOutHidden | kOutKindNotch | (kToolTypeHalfCut << 4) | 0x200;
  const std::vector<TOldPagePath> old = {
      {kept | kOutSend, 7, {{1, 2}, {3, 4}}},
      {kOutKindOutline | kOutSkip, 3, {}},
      {kOutKindLabel, 300, {{5, 6}}},
  };
  const std::pair<TPageGeneration, std::vector<uint8_t>> files[] = {{kPageGenV63, PageFileV63(old)},
                                                                    {kPageGenRusk, PageFileRusk(old)}};
  for (const auto& [gen, bytes] : files) {
    PLTC page;
    page.FreePaths();
    ASSERT_EQ(ReadPageFile(bytes, page), gen);
    ASSERT_EQ(PathIds(page), (std::vector<int32_t>{7, 3, 300}));
    const TOutNode* a = page.paths;
    EXPECT_EQ(a->flags, kept);  // selected and hidden kept, send dropped
    EXPECT_EQ(a->points, (std::vector<TPointF>{{1, 2}, {3, 4}}));
    EXPECT_EQ(a->next->flags, kOutKindOutline);
    EXPECT_TRUE(a->next->points.empty());
    EXPECT_EQ(a->next->next->points, (std::vector<TPointF>{{5, 6}}));
    EXPECT_EQ(page.nextItemId, 301);
    EXPECT_EQ(page.knifeLayouts, nullptr);
  }
  // Ids 7 and 3 into a cleared page leave next item id 8.
  PLTC page;
  page.FreePaths();
  ASSERT_EQ(ReadPageFile(PageFileV63({{0, 7, {{1, 1}}}, {0, 3, {{2, 2}}}}), page), kPageGenV63);
  EXPECT_EQ(page.nextItemId, 8);
}

TEST(PageFile, V50RecordsSplitAtTheOriginAndScale) {
  const std::vector<TV50PageRecord> records = {
      // Kind 7 (an old outline) with a half cut, tool number 0x13: two paths.
      {0x3, 0x27, 4, 0x13, {{0, 0}, {10, 20}, {30, 40}, {0, 0}, {0, 0}, {-4, 8}}},
      {0, 0x60 | 0x5, 2, 1, {{1, 1}}},  // both cut bits: a full cut; old 5 is an inner line
      {0, 0x3, 9, 2, {}},               // no points: no path, but its id counts
      {0, 0x2, 1, 2, {{0, 0}}},         // only the separator: no path
  };
  PLTC page;
  page.FreePaths();
  ASSERT_EQ(ReadPageFile(PageFileV50(records), page), kPageGenV50);
  ASSERT_EQ(PathIds(page), (std::vector<int32_t>{4, 4, 2}));
  const uint32_t first = kOutNotDrawn | kOutKindOutline | (kToolTypeHalfCut << 4) | (3u << 8);
  const TOutNode* n = page.paths;
  EXPECT_EQ(n->flags, first);  // the old skip bit is output state, not kept
  EXPECT_EQ(n->points, (std::vector<TPointF>{{25, 50}, {75, 100}}));
  EXPECT_EQ(n->next->flags, first);
  EXPECT_EQ(n->next->points, (std::vector<TPointF>{{-10, 20}}));
  EXPECT_EQ(n->next->next->flags, kOutKindInner | (kToolTypeFullCut << 4) | (1u << 8));
  EXPECT_EQ(page.nextItemId, 10);
  // Kinds 0 to 4 stay, 5 and above move up one; neither cut bit is a pen.
  for (uint8_t kind : {0, 4, 6}) {
    PLTC p;
    p.FreePaths();
    ASSERT_EQ(ReadPageFile(PageFileV50({{0, kind, 1, 0, {{1, 1}}}}), p), kPageGenV50);
    EXPECT_EQ(p.paths->Kind(), kind <= 4 ? kind : kind + 1u);
    EXPECT_EQ(p.paths->ToolType(), kToolTypePen);
  }
}

// Every prefix of a good file shorter than the whole is refused, with the page unchanged;
// but the signature alone is an empty page.
void ExpectPrefixesRefused(const std::vector<uint8_t>& bytes, size_t allowedCut = 64) {
  PLTC page;
  page.FreePaths();
  AddPath(page, {{1, 1}}, kOutKindOutline, kToolTypePen, 40);
  page.nextItemId = 41;
  const std::vector<uint8_t> before = Written(page);
  for (size_t n = 0; n < bytes.size(); ++n) {
    if (n == 64 || n == allowedCut) continue;
    const std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<long>(n));
    ASSERT_EQ(ReadPageFile(prefix, page), kPageGenNone) << n;
    ASSERT_EQ(Written(page), before) << n;
    ASSERT_EQ(page.nextItemId, 41);
  }
}

TEST(PageFile, EveryTruncatedPrefixIsRefused) {
  PLTC page;
  BuildPage(page);
  const std::vector<uint8_t> v65 = Written(page);
  // The knife layouts follow the paths without a count: the file cut just before them is
  // a whole page without knife layouts.
  ExpectPrefixesRefused(v65, v65.size() - 2 * 116);
  const std::vector<TOldPagePath> old = {{1, 1, {{1, 2}, {3, 4}}}, {2, 2, {}}, {3, 3, {{5, 6}}}};
  ExpectPrefixesRefused(PageFileV63(old));
  ExpectPrefixesRefused(PageFileRusk(old));
  ExpectPrefixesRefused(PageFileV50({{0, 8, 1, 1, {{1, 2}, {0, 0}, {3, 4}}}, {0, 6, 2, 1, {}}, {0, 1, 3, 1, {{5, 5}}}}));
}

TEST(PageFile, HostileRecordsAreRefused) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Row {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  PLTC one;
  one.FreePaths();
  AddPath(one, {{1, 2}, {3, 4}}, kOutKindOutline, kToolTypePen, 1);
  const std::vector<uint8_t> good = Written(one);
  auto with = [&](size_t off, uint32_t v) {
    std::vector<uint8_t> b = good;
    std::memcpy(b.data() + off, &v, 4);
    return b;
  };
  const Row rows[] = {
      {"negative count", with(72, static_cast<uint32_t>(-2))},
      {"count beyond the file", with(72, 0x7FFFFFFFu)},
      {"id without a next", with(68, 0x7FFFFFFFu)},
      {"negative id", with(68, static_cast<uint32_t>(-1))},
      {"next announced, nothing follows", with(80, 1)},
      {"not a number", PageFileV63({{0, 1, {{nan, 0}}}})},
      {"infinite", PageFileRusk({{0, 1, {{0, inf}}}})},
      {"too large in old units", PageFileV50({{0, 8, 1, 1, {{3e38f, 0}}}})},
      {"negative old id", PageFileV63({{0, -4, {{1, 1}}}})},
      {"half a knife layout", [&] {
         std::vector<uint8_t> b = good;
         b.resize(b.size() + 100, 0);
         return b;
       }()},
  };
  for (const Row& r : rows) {
    PLTC page;
    page.FreePaths();
    EXPECT_EQ(ReadPageFile(r.bytes, page), kPageGenNone) << r.name;
    EXPECT_EQ(page.paths, nullptr) << r.name;
    EXPECT_EQ(page.nextItemId, 1) << r.name;
  }
  std::vector<uint8_t> unknown = good;
  unknown[10] ^= 1;
  PLTC page;
  page.FreePaths();
  EXPECT_EQ(ReadPageFile(unknown, page), kPageGenNone);
}

// ---- the file commands ----

std::string TestFolder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string("qolm-pagefile-") + info->name() + "-" + std::to_string(getpid());
  const fs::path p = fs::temp_directory_path() / name;
  fs::remove_all(p);
  fs::create_directories(p);
  return p.string() + "/";
}

std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class PageFileCommands : public ::testing::Test {
 protected:
  PageFileCommands() : dir(TestFolder()), previousResources_(SetResources(&QolmResources())) {
    TDat& dat = Dat();
    dat.folders[kFolderData] = dir;
    dat.optionFlags &= ~(kOptAutoSave | kOptDefaultFolders);
    doc.cur.backScreen = 1;
    doc.cur.currentPage = 1;
    Page().cut.Reset();
    Page().FreePaths();
  }
  ~PageFileCommands() override {
    SetResources(previousResources_);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  PLTC& Page() { return doc.pages[1]; }
  int Snapshots() {
    int n = 0;
    for (TPageSnapshot* s = Page().oldest; s != Page().writeCursor; s = s->forward) ++n;
    return n;
  }
  // A page saved under dir + name; the page keeps it.
  std::string SavedPage(const std::string& name) {
    BuildPage(Page());
    Page().PushSnapshot();
    const std::string path = dir + name;
    EXPECT_EQ(doc.SaveOut(path, 0), 1);
    return path;
  }

  TTestDialogHost host;
  TShellRecorder shell;
  TToneRecorder tones;
  TDocApp doc;
  std::string dir;

 private:
  const TResourceSet* previousResources_;
};

TEST_F(PageFileCommands, SaveThenOpenGivesThePageBackWithOneCleanSnapshot) {
  const std::string path = SavedPage("a.OUT");
  EXPECT_EQ(Page().modified, 0);
  EXPECT_EQ(Snapshots(), 1);
  const std::vector<uint8_t> saved = FileBytes(path);
  EXPECT_EQ(saved, Written(Page()));

  AddPath(Page(), {{1, 1}}, kOutKindLabel, kToolTypePen, 9);
  Page().PushSnapshot();
  Page().PushSnapshot();
  host.AnswerMessageBox(kIdYes);
  shell.Clear();
  ASSERT_EQ(doc.OpenFileByType(path, 0), 1);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "放弃后屏所做修改？");
  EXPECT_EQ(Written(Page()), saved);
  EXPECT_EQ(Page().nextItemId, 6);
  EXPECT_EQ(Page().name, path);
  EXPECT_EQ(Page().filePath, path);
  EXPECT_EQ(shell.titles.back(), path);
  EXPECT_EQ(Page().modified, 0);
  EXPECT_EQ(Snapshots(), 1);
  EXPECT_EQ(Page().current->modified, 0);
  EXPECT_EQ(doc.pages[0].paths, nullptr);  // the other page is not touched
}

TEST_F(PageFileCommands, AFileWithoutKnifeLayoutsLeavesNoneOfTheOldItems) {
  // A file of one item and no knife layout.
  AddPath(Page(), {{0, 0}, {1000, 0}, {1000, 800}, {0, 0}}, kOutKindOutline, kToolTypeFullCut, 1);
  Page().PushSnapshot();
  const std::string plain = dir + "plain.OUT";
  ASSERT_EQ(doc.SaveOut(plain, 0), 1);
  const std::vector<uint8_t> saved = FileBytes(plain);
  // A page whose item 1 has a knife layout.
  BuildPage(Page());
  ASSERT_NE(Page().knifeLayouts, nullptr);
  Page().PushSnapshot();
  host.AnswerMessageBox(kIdYes);
  ASSERT_EQ(doc.OpenFileByType(plain, 0), 1);
  EXPECT_EQ(Page().knifeLayouts, nullptr);
  // So the next save holds none either.
  EXPECT_EQ(Written(Page()), saved);
}

TEST_F(PageFileCommands, RefusedFilesLeaveThePageAsItWas) {
  BuildPage(Page());
  Page().PushSnapshot();
  const std::vector<uint8_t> before = Written(Page());
  const std::string unknown = dir + "unknown.OUT";
  WriteFile(unknown, std::vector<uint8_t>(80, 'x'));
  std::vector<uint8_t> cut = Written(Page());
  cut.resize(cut.size() - 2 * 116 - 3);
  const std::string damaged = dir + "damaged.OUT";
  WriteFile(damaged, cut);
  const std::string huge = dir + "huge.OUT";
  WriteFile(huge, before);
  fs::resize_file(huge, kMaxPageFileBytes + 1);  // sparse: nothing is written
  // Nothing is asked; a file that is there and refused is named with why, with the refusal
  // tone; one that is not there is passed over.
  const struct {
    std::string path;
    const char* why;
  } rows[] = {{unknown, "不是本系统的切割文件"},
              {damaged, "文件不完整"},
              {huge, "文件超过 128 MB，太大了，读不进来。"},
              {dir + "missing.OUT", nullptr}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    host.boxes.clear();
    tones.tones.clear();
    if (row.why != nullptr) host.AnswerMessageBox(kIdOk);
    EXPECT_EQ(doc.OpenOut(row.path), 0);
    EXPECT_EQ(Written(Page()), before);
    EXPECT_EQ(Page().modified, 1);
    EXPECT_EQ(Page().name, "vudorar");
    ASSERT_EQ(tones.tones.size(), row.why != nullptr ? 1u : 0u);
    if (row.why != nullptr) {
      EXPECT_EQ(tones.tones[0].first, 500);
    }
    ASSERT_EQ(host.boxes.size(), row.why != nullptr ? 1u : 0u);
    if (row.why == nullptr) continue;
    EXPECT_EQ(host.boxes[0].caption, "警告");
    EXPECT_NE(host.boxes[0].text.find(row.path), std::string::npos);
    EXPECT_NE(host.boxes[0].text.find(row.why), std::string::npos) << host.boxes[0].text;
  }
  host.boxes.clear();

  // Keeping the changes refuses too.
  const std::string good = dir + "good.OUT";
  WriteFile(good, PageFileV63({{0, 1, {{1, 1}}}}));
  host.AnswerMessageBox(kIdNo);
  EXPECT_EQ(doc.OpenOut(good), 0);
  EXPECT_EQ(Written(Page()), before);
  // So does a page that is being sent.
  Page().outputRunning = 1;
  EXPECT_EQ(doc.OpenOut(good), 0);
  EXPECT_EQ(Written(Page()), before);
  Page().outputRunning = 0;
  host.AnswerMessageBox(kIdYes);
  EXPECT_EQ(doc.OpenOut(good), 1);
  EXPECT_EQ(PathIds(Page()), (std::vector<int32_t>{1}));
}

TEST_F(PageFileCommands, SaveAsksBeforeReplacingAndAFailedSaveKeepsTheFile) {
  const std::string path = SavedPage("b.OUT");
  const std::vector<uint8_t> first = FileBytes(path);
  AddPath(Page(), {{1, 1}}, kOutKindLabel, kToolTypePen, 9);
  Page().PushSnapshot();
  host.AnswerMessageBox(kIdNo);
  EXPECT_EQ(doc.SaveOut(path, 1), 0);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "复盖已有文件？");
  EXPECT_EQ(FileBytes(path), first);
  EXPECT_EQ(Page().modified, 1);

  host.boxes.clear();
  host.AnswerMessageBox(kIdOk);
  EXPECT_EQ(doc.SaveOut(dir + "missing/c.OUT", 0), 0);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].caption, "警告");
  EXPECT_EQ(Page().modified, 1);
  EXPECT_EQ(Snapshots(), 2);
  ASSERT_FALSE(tones.tones.empty());
  EXPECT_EQ(tones.tones.back().first, 500);

  host.AnswerMessageBox(kIdYes);
  EXPECT_EQ(doc.SaveOut(path, 1), 1);
  EXPECT_NE(FileBytes(path), first);
  // Nothing is left beside the file.
  int entries = 0;
  for (const auto& e : fs::directory_iterator(dir)) entries += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(entries, 1);
}

TEST_F(PageFileCommands, F2AndF4NameTheFile) {
  BuildPage(Page());
  Page().PushSnapshot();
  doc.OnSaveOut();
  const std::string untitled = dir + "Qolm.out";
  EXPECT_TRUE(fs::exists(untitled));
  EXPECT_EQ(Page().filePath, untitled);
  EXPECT_EQ(Page().name, "vudorar");
  // The user named no file: the prompt pane and the title say where it went.
  EXPECT_EQ(shell.titles.back(), untitled);
  ASSERT_FALSE(shell.Pane(3).empty());
  EXPECT_EQ(shell.Pane(3).back(), "已保存到 " + untitled);

  const std::string chosen = dir + "sub/chosen.OUT";
  fs::create_directories(dir + "sub");
  host.AnswerFileDialog(chosen);
  doc.OnSaveOutAs();
  EXPECT_TRUE(fs::exists(chosen));
  EXPECT_EQ(Page().filePath, chosen);
  EXPECT_EQ(Page().name, chosen);
  EXPECT_EQ(shell.titles.back(), chosen);
  EXPECT_EQ(Dat().folders[kFolderData], dir + "sub/");

  // F2 now writes under the page's name; revert reads it back.
  AddPath(Page(), {{1, 1}}, kOutKindLabel, kToolTypePen, 9);
  Page().PushSnapshot();
  host.AnswerMessageBox(kIdYes);  // replace
  doc.OnSaveOut();
  EXPECT_EQ(FileBytes(chosen), Written(Page()));
  AddPath(Page(), {{2, 2}}, kOutKindLabel, kToolTypePen, 10);
  Page().PushSnapshot();
  const std::vector<uint8_t> saved = FileBytes(chosen);
  std::string reverted;
  host.AnswerMessageBox(kIdYes);  // discard
  EXPECT_EQ(doc.RevertFile(reverted), 1);
  EXPECT_EQ(reverted, chosen);
  EXPECT_EQ(Written(Page()), saved);
}

TEST_F(PageFileCommands, PageFilesOpenOnlyOnTheBackScreen) {
  const std::string path = SavedPage("c.out");
  doc.cur.backScreen = 0;
  host.AnswerMessageBox(kIdOk);  // says where page files open
  EXPECT_EQ(doc.OpenFileByType(path, 0), 0);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_NE(host.boxes[0].text.find("后屏"), std::string::npos);
  doc.cur.backScreen = 1;
  host.AnswerFileDialog(path);
  std::string opened;
  EXPECT_EQ(doc.PromptOpenFile(opened, kCmdFileOpen), 1);
  EXPECT_EQ(opened, path);
}

}  // namespace
