// The pattern file commands: save and reopen, merge, revert, browsing, the trailers,
// backups, refusals of damaged files, and the preview setting of the profile.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/globals.h"
#include "document/tdat.h"
#include "tools/tdocapp.h"
#include "geometry/chain.h"
#include "io/savenotice.h"
#include "io/tdocfil.h"
#include "document/tpic.h"
#include "model/copy.h"
#include "model/elements.h"
#include "model/file/xie.h"
#include "model/file/xie_old.h"
#include "model/gradectl.h"
#include "model/grade.h"
#include "model/pattern.h"
#include "platform/dialogs.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "resources/qolm_resources.h"
#include "platform/system.h"
#include "shell/dlgprefile.h"
#include "tests/document/shell_recorder.h"
#include "tests/model/old_file_writers.h"
#include "tests/support/compare.h"
#include "tests/support/pattern_builder.h"
#include "tests/support/preview_files.h"
#include "tests/support/platform/fakes.h"
#include "tests/support/platform/test_dialog_host.h"

namespace {

namespace fs = std::filesystem;

constexpr int kYes = kIdYes;
constexpr int kNo = kIdNo;
// The frequency that goes with a refused command. Refused() searches the recorded tones for it.
constexpr int kRefusalTone = 500;

// A folder of this test's own (ctest runs the tests side by side).
std::string TestFolder() {
  // Suite, test name and process id together keep two tests, or two runs at the same time, out of
  // each other's folder.
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string("qolm-tdocfil-") + info->test_suite_name() + "-" + info->name() + "-" +
                     std::to_string(getpid());
  // Names of parameterized tests contain slashes, which would turn the one folder into nested
  // ones.
  for (char& c : name)
    if (c == '/') c = '_';
  const fs::path p = fs::temp_directory_path() / name;
  // Process ids come round again, so a folder left by an earlier run may still be there with old
  // files in it.
  fs::remove_all(p);
  fs::create_directories(p);
  // The slash at the end lets the tests write dir + name, and it matches the form in which the
  // program keeps its folders.
  return p.string() + "/";
}

// A file that cannot be opened gives an empty vector and no error, so a test that depends on the
// file being there has to check that separately.
std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A part of three lines with a base point and a stitch mark, and one piece per number.
void BuildSample(TPattern& p, std::initializer_list<int> pieces, float x = 0) {
  // x shifts the part sideways, so that two samples built with different x differ in their
  // geometry as well as in their piece numbers.
  PatternBuilder b(p);
  b.Part(0).BasePoint({x, 0}).Line({{x, 0}, {x + 1000, 0}}).Line({{x + 1000, 0}, {x + 1000, 800}}).Closed();
  b.StitchMark({x + 500, 200});
  // An empty list leaves a part without pieces.
  for (int n : pieces) b.Piece(n).Segs();
}

TCompareOptions Loose() {
  // For comparing a pattern with one that went through a file: the modified mark and the computed
  // values may differ there. Without these options PatternsEqual compares them too.
  TCompareOptions o;
  o.skipModified = true;
  o.skipComputed = true;
  return o;
}

class FileTest : public ::testing::Test {
 protected:
  // The member doc is constructed before this body runs, so Dat() is already the one the document
  // installed. Backups are switched off and the folders are left free to follow the dialogs; tests
  // that need either option otherwise set it themselves.
  FileTest() : dir(TestFolder()), previousResources_(SetResources(&QolmResources())) {
    TDat& dat = Dat();
    dat.folders[kFolderData] = dir;
    dat.currentLayer = 0;
    dat.optionFlags &= ~(kOptAutoSave | kOptDefaultFolders);
    // A new document has no pick list, and no view is created here to supply one.
    doc.picks = doc.front.picks.data();
  }
  ~FileTest() override {
    SetResources(previousResources_);
    // The overload with an error code does not throw, which matters in a destructor.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // Counts from the oldest node up to head, which is not counted itself because it is the place
  // for the next snapshot. In a new ring head equals oldest and the result is 0.
  int Snapshots() const {
    int n = 0;
    for (const TUndoNode* node = doc.undo.oldest; node && node != doc.undo.head; node = node->next) ++n;
    return n;
  }
  // Looks at every tone recorded so far, so a test with several cases clears tones before each
  // one. Otherwise an earlier refusal would count for a later case.
  bool Refused() const {
    for (const auto& [f, ms] : tones.tones)
      if (f == kRefusalTone) return true;
    return false;
  }
  // The sample saved to dir + name from a document pattern of its own; the document is
  // emptied again afterwards.
  std::string SavedSample(const std::string& name, std::initializer_list<int> pieces) {
    BuildSample(doc.pattern, pieces);
    const std::string path = dir + name;
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and do not compile
    // in a function that returns a string.
    EXPECT_EQ(doc.SaveXie(path, 0), 1);
    Clear(doc.pattern);
    doc.ClearUndoRing();
    return path;
  }

  // The order of declaration matters: the recorders are constructed before doc and destroyed after
  // it, so they also catch what the document does while it is built and taken down.
  TTestDialogHost host;
  TShellRecorder shell;
  TToneRecorder tones;
  TDocApp doc;
  std::string dir;

 private:
  const TResourceSet* previousResources_;
};

// ---- save and open ----

TEST_F(FileTest, SaveThenOpenGivesThePatternBackWithOneCleanSnapshot) {
  BuildSample(doc.pattern, {1, 2});
  doc.pattern.modified = 1;
  // Two snapshots, so that the single one found after the save proves that saving cut the ring
  // down.
  doc.PushUndo();
  doc.PushUndo();
  const std::string first = dir + "first.XIE";
  ASSERT_EQ(doc.SaveXie(first, 0), 1);
  EXPECT_EQ(doc.pattern.modified, 0);
  EXPECT_EQ(Snapshots(), 1);
  for (const auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().filename(), "first.XIE");  // no temporary left

  // The reader rebuilds what is computed; from then on a save and an open change nothing.
  ASSERT_EQ(doc.OpenXie(first, 0), 1);
  // The expected pattern is taken after a first open and not from the builder, whose computed
  // parts differ from what the reader makes of them.
  TPattern expected;
  CopyFrom(expected, doc.pattern);
  const std::string path = dir + "shoe.XIE";
  ASSERT_EQ(doc.SaveXie(path, 0), 1);

  // Something else on screen, then the file again.
  doc.NewPattern();
  BuildSample(doc.pattern, {7}, 5000);
  // A modified pattern would bring up the question about lost changes, and the check below that no
  // box appeared would fail.
  doc.pattern.modified = 0;
  shell.Clear();
  ASSERT_EQ(doc.OpenFileByType(path, 0), 1);
  EXPECT_TRUE(PatternsEqual(expected, doc.pattern, Loose()));
  EXPECT_EQ(doc.pattern.modified, 0);
  EXPECT_EQ(Snapshots(), 1);
  EXPECT_EQ(doc.undo.current->pattern.modified, 0);
  // Compared without Loose(): the snapshot must equal the document even in its computed values.
  EXPECT_TRUE(PatternsEqual(doc.undo.current->pattern, doc.pattern));
  EXPECT_EQ(doc.front.name, path);
  EXPECT_EQ(doc.front.lastSaved, path);
  ASSERT_FALSE(shell.titles.empty());
  EXPECT_EQ(shell.titles.back(), path);
  EXPECT_EQ(shell.rebinds, std::vector<int>{32894});
  EXPECT_TRUE(host.boxes.empty());
  ASSERT_EQ(doc.SaveXie(dir + "again.XIE", 0), 1);
  // Reading and writing again must give the same bytes, so nothing is lost or altered on the way.
  EXPECT_EQ(FileBytes(dir + "again.XIE"), FileBytes(path));
}

// A bottom strip with a mode of its own.
class StripShell : public TShellRecorder {
 public:
  int BottomStripMode() override { return mode; }
  // 1 - mode flips between 0 and 1. The counter is needed besides, since two toggles would leave
  // the mode as it was.
  void ToggleBottomStripMode() override { mode = 1 - mode, ++toggles; }
  void ResetBottomStripPosition() override { ++resets; }
  int mode = 0, toggles = 0, resets = 0;
};

TEST_F(FileTest, TheStripFollowsTheLayerShownAfterAnOpen) {
  BuildSample(doc.pattern, {1});
  const std::string parts = dir + "parts.XIE";
  ASSERT_EQ(doc.SaveXie(parts, 0), 1);
  Clear(doc.pattern);
  PatternBuilder(doc.pattern).Line({{0, 0}, {100, 100}});  // loose lines only: layer 3
  const std::string loose = dir + "loose.XIE";
  ASSERT_EQ(doc.SaveXie(loose, 0), 1);

  // Layer 0 goes with mode 0 and layer 3 with mode 1. Where the mode is wrong it is toggled once,
  // as for parts with the strip at 1. Where it is already right there is no toggle, and the strip
  // is repainted for the loose lines but not for the parts.
  const struct {
    const char* name;
    std::string path;
    int modeBefore, layer, mode, toggles, repaints;
  } cases[] = {
      {"parts, strip on pieces", parts, 1, 0, 0, 1, 0},
      {"parts, strip on motifs", parts, 0, 0, 0, 0, 0},
      {"loose lines, strip on motifs", loose, 0, 3, 1, 1, 0},
      {"loose lines, strip on pieces", loose, 1, 3, 1, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new recorder for each case starts its counts at zero. It takes the place of the fixture's
    // shell for the length of the loop body.
    StripShell strip;
    strip.mode = c.modeBefore;
    ASSERT_EQ(doc.OpenXie(c.path, 0), 1);
    EXPECT_EQ(Dat().currentLayer, c.layer);
    EXPECT_EQ(strip.mode, c.mode);
    EXPECT_EQ(strip.toggles, c.toggles);
    EXPECT_EQ(strip.Count("strip"), c.repaints);
    EXPECT_EQ(strip.resets, 1);
  }
}

// A pattern file carries no display setting. An opened pattern shows the reference lines,
// auxiliary lines, shared segments, fixed distances and front symmetry again and leaves the
// all-sizes and size-display modes; every other display setting is the user's.
TEST_F(FileTest, AnOpenedPatternShowsItsAidsAndKeepsTheUsersOtherDisplaySettings) {
  constexpr uint32_t kShownOnOpen =
      kShowScanLines | kShowAuxiliary | kShowSharedSegments | kShowFixedDistances | kShowFrontSymmetry;
  constexpr uint32_t kLeftOnOpen = kShowAllSizes | kShowSizeMode;
  const std::string path = SavedSample("display.XIE", {});
  TDat& dat = Dat();
  // The flags are put back at the end of the test, because the loop overwrites the whole word.
  const uint32_t kept = dat.displayFlags;
  for (const uint32_t before : {0u, 0xFFFu, kShowGrid | kShowFilePreview, kShowEndMarkers | kShowHiddenFaded | kShowFitAfterOpen}) {
    SCOPED_TRACE(before);
    dat.displayFlags = before;
    ASSERT_EQ(doc.OpenXie(path, 0), 1);
    // A bit in neither mask must keep its value. kShowGrid, set in the third case, survives the
    // open, and in the first case it stays off.
    EXPECT_EQ(dat.displayFlags, (before | kShownOnOpen) & ~kLeftOnOpen);
  }
  dat.displayFlags = kept;
}

TEST_F(FileTest, OpeningOverAModifiedPatternAsksAndNoKeepsIt) {
  const std::string path = SavedSample("a.XIE", {1});
  BuildSample(doc.pattern, {5}, 3000);
  doc.PushUndo();  // modified
  TPattern before;
  CopyFrom(before, doc.pattern);

  host.AnswerMessageBox(kNo);
  // On No the call returns 0 and leaves pattern and name as they were. The question asks whether
  // to discard the changes made on the front screen.
  EXPECT_EQ(doc.OpenXie(path, 0), 0);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "放弃前屏所做修改？");
  EXPECT_TRUE(PatternsEqual(before, doc.pattern));
  // SavedSample has already written a.XIE at this point, so this shows as well that SaveXie leaves
  // front.name alone.
  EXPECT_EQ(doc.front.name, "vudorar");

  host.AnswerMessageBox(kYes);
  EXPECT_EQ(doc.OpenXie(path, 0), 1);
  EXPECT_EQ(doc.pattern.pieces->number, 1);
}

// The second argument of SaveXie decides about an existing file: with 1 the user is asked before
// it is replaced, with 0 it is replaced without a question. An empty pattern is refused before
// anything is written.
TEST_F(FileTest, SaveRefusalsAndTheOverwriteQuestion) {
  const std::string path = dir + "b.XIE";
  EXPECT_EQ(doc.SaveXie(path, 0), 0);  // empty pattern
  EXPECT_FALSE(fs::exists(path));

  BuildSample(doc.pattern, {1});
  ASSERT_EQ(doc.SaveXie(path, 1), 1);  // nothing there yet: no question
  EXPECT_TRUE(host.boxes.empty());
  const std::vector<uint8_t> first = FileBytes(path);

  PatternBuilder(doc.pattern).Part(1).Line({{0, 0}, {10, 10}});
  doc.PushUndo();
  host.AnswerMessageBox(kNo);
  EXPECT_EQ(doc.SaveXie(path, 1), 0);
  ASSERT_EQ(host.boxes.size(), 1u);
  // Asks whether to overwrite the existing file. After No the old bytes stay and the pattern still
  // counts as modified.
  EXPECT_EQ(host.boxes[0].text, "复盖已有文件？");
  EXPECT_EQ(FileBytes(path), first);
  EXPECT_EQ(doc.pattern.modified, 1);

  host.AnswerMessageBox(kYes);
  EXPECT_EQ(doc.SaveXie(path, 1), 1);
  EXPECT_NE(FileBytes(path), first);
}

TEST_F(FileTest, AFailedSaveSaysWhyAndChangesNothing) {
  BuildSample(doc.pattern, {1});
  doc.PushUndo();
  doc.PushUndo();
  const std::string readOnly = dir + "ro.XIE";
  WriteFile(readOnly, {1, 2, 3});
  ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
  // An ordinary file, used below as if it were a folder in the middle of a path.
  WriteFile(dir + "plain", {1});
  fs::create_directories(dir + "folder.XIE");
  struct Row {
    std::string path;
    std::string reason;
  };
  // One row for each reason the user can be told: the folder does not exist, there is no
  // permission to write the file, something in the path is not a folder, and the name itself is a
  // folder.
  const Row rows[] = {
      {dir + "missing/c.XIE", "文件夹不存在。"},
      {readOnly, "没有写入这个文件的权限。"},
      {dir + "plain/c.XIE", "路径中有一项不是文件夹。"},
      {dir + "folder.XIE", "这个名字是一个文件夹。"},
  };
  for (const Row& r : rows) {
    host.boxes.clear();
    tones.tones.clear();
    host.AnswerMessageBox(kIdOk);
    EXPECT_EQ(doc.SaveXie(r.path, 0), 0) << r.path;
    EXPECT_TRUE(Refused());
    ASSERT_EQ(host.boxes.size(), 1u) << r.path;
    // The box says that the file was not saved, then gives the full path, and the reason on a line
    // of its own.
    EXPECT_EQ(host.boxes[0].text, "文件没有保存：" + r.path + "\n" + r.reason);
    EXPECT_EQ(host.boxes[0].caption, "警告");
    EXPECT_EQ(doc.pattern.modified, 1);
    // A save that succeeds leaves one snapshot, so two mean that the undo history was not touched.
    EXPECT_EQ(Snapshots(), 2);
  }
  EXPECT_EQ(FileBytes(readOnly), (std::vector<uint8_t>{1, 2, 3}));
  ::chmod(readOnly.c_str(), 0644);
}

// The saves write nothing their reader would refuse: larger than it takes, the file is not
// written (the old one stays) and the user is told why; at the limit it is written.
TEST_F(FileTest, AFileLargerThanItsReaderTakesIsNotWritten) {
  const std::string path = dir + "big.xie";
  WriteFile(path, {1, 2, 3});
  host.AnswerMessageBox(kIdOk);
  // The limit counts as allowed: 101 bytes against a limit of 100 are refused, and the 100 bytes
  // further down are written.
  EXPECT_FALSE(SaveOrTellWhy(path, std::vector<uint8_t>(101, 7), 100));
  EXPECT_EQ(FileBytes(path), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_TRUE(Refused());
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_NE(host.boxes[0].text.find(FileSizeReason(100)), std::string::npos) << host.boxes[0].text;
  EXPECT_TRUE(SaveOrTellWhy(path, std::vector<uint8_t>(100, 7), 100));
  EXPECT_EQ(FileBytes(path).size(), 100u);
  // Still the one box from the refusal, so the save that fits says nothing.
  EXPECT_EQ(host.boxes.size(), 1u);
}

TEST_F(FileTest, AFileThatDoesNotOpenIsNotTheChosenPath) {
  const std::string damaged = dir + "damaged.XIE";
  // Only the 64 bytes of the signature, so the file is recognized as a pattern and then ends too
  // early.
  WriteFile(damaged, std::vector<uint8_t>(kSignatureV65, kSignatureV65 + 64));
  host.AnswerFileDialog(damaged);
  host.AnswerMessageBox(kIdOk);  // the file is incomplete
  // Starts with a text, so that finding it empty afterwards proves that the failed call cleared
  // it.
  std::string chosen = "before";
  EXPECT_EQ(doc.PromptOpenFile(chosen, kCmdFileOpen), 0);
  EXPECT_TRUE(chosen.empty());
  EXPECT_EQ(host.boxes.size(), 1u);
}

TEST_F(FileTest, F2WritesTheNameOrVudorarInTheDataFolder) {
  BuildSample(doc.pattern, {1});
  // Not where the program happens to run.
  const fs::path was = fs::current_path();
  fs::create_directories(dir + "elsewhere");
  // The working folder differs from the data folder here, so a bare file name written relative to
  // the former would land in elsewhere.
  fs::current_path(dir + "elsewhere");
  doc.OnSaveXie();
  EXPECT_TRUE(fs::exists(dir + "vudorar.xie"));
  EXPECT_FALSE(fs::exists(dir + "elsewhere/vudorar.xie"));
  // lastSaved takes the full path while name stays the starting one. The next save therefore goes
  // to the same file and has to ask.
  EXPECT_EQ(doc.front.lastSaved, dir + "vudorar.xie");
  EXPECT_EQ(doc.front.name, "vudorar");
  // The user named no file and no folder: the prompt pane and the title say where it went.
  ASSERT_FALSE(shell.titles.empty());
  EXPECT_EQ(shell.titles.back(), dir + "vudorar.xie");
  ASSERT_FALSE(shell.Pane(3).empty());
  EXPECT_EQ(shell.Pane(3).back(), "已保存到 " + dir + "vudorar.xie");
  host.AnswerMessageBox(kNo);  // the file is there now: asks
  doc.OnSaveXie();
  EXPECT_EQ(host.boxes.size(), 1u);
  // Has to happen before the fixture removes the test folder, which is the working folder until
  // now.
  fs::current_path(was);

  shell.Clear();
  doc.front.name = dir + "named.XIE";
  doc.OnSaveXie();
  EXPECT_TRUE(fs::exists(dir + "named.XIE"));
  EXPECT_EQ(doc.front.lastSaved, dir + "named.XIE");
  EXPECT_TRUE(shell.Pane(3).empty());  // a file the user named needs no word
}

// Unlike a plain SaveXie, saving under a chosen path makes that path the document's name, shows it
// in the title and moves the data folder to where the file went.
TEST_F(FileTest, SaveAsTakesTheChosenPathAndFolder) {
  BuildSample(doc.pattern, {1});
  fs::create_directories(dir + "sub");
  const std::string path = dir + "sub/d.XIE";
  host.AnswerFileDialog(path);
  doc.OnSaveXieAs();
  ASSERT_EQ(host.files.size(), 1u);
  EXPECT_TRUE(host.files[0].save);
  EXPECT_TRUE(fs::exists(path));
  EXPECT_EQ(doc.front.name, path);
  EXPECT_EQ(doc.front.lastSaved, path);
  EXPECT_EQ(shell.titles.back(), path);
  EXPECT_EQ(Dat().folders[kFolderData], dir + "sub/");

  // Fixed folders keep the data folder.
  Dat().optionFlags |= kOptDefaultFolders;
  host.AnswerFileDialog(dir + "e.XIE");
  doc.OnSaveXieAs();
  EXPECT_TRUE(fs::exists(dir + "e.XIE"));
  // e.XIE went into dir, yet the data folder is still sub, because kOptDefaultFolders is set.
  EXPECT_EQ(Dat().folders[kFolderData], dir + "sub/");
}

TEST_F(FileTest, OlderGenerationsOpenWithTheDocumentsLabelFlags) {
  preview_files::THeader h;
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"middle", preview_files::MiddleFile(h, {})},
      {"oldest", preview_files::OldestFile(h, {})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set again for each case, because the pattern is replaced by each open. The value has to pass
    // from the old pattern to the new one.
    doc.pattern.series.labelFlags = 0x85;
    const std::string path = dir + c.name + std::string(".XIE");
    WriteFile(path, c.bytes);
    ASSERT_EQ(doc.OpenXie(path, 0), 1);
    EXPECT_EQ(doc.pattern.series.labelFlags, 0x85u);
    EXPECT_EQ(doc.pattern.series.base, 235);
    EXPECT_EQ(doc.front.name, path);
    EXPECT_EQ(Snapshots(), 1);
  }
}

// A fixed-distance rule on a line whose four words are no fractions (an index of -1 where
// the fractions go) keeps its pattern openable: it opens, grades with that rule left out and
// the part named, and saves back byte for byte.
TEST_F(FileTest, AFixedDistanceRuleWithWordsThatAreNoFractionsIsKeptAndLeftOutOfGrading) {
  BuildSample(doc.pattern, {});
  TPart* part = doc.pattern.first.next;
  TFixDist* rule = NewFixDist(part->fixDists);
  rule->driven = TElemRef(part->outlineLines, kKindLine);
  rule->master = part->outlineLines->next;
  // Four different values that a float holds exactly. Their 16 bytes in a row are distinctive
  // enough to be found again in the file.
  rule->fraction = {0.125f, 0.25f, 0.625f, 0.875f};
  ASSERT_TRUE(Grade(doc.pattern));  // the file holds the series' sizes, as a graded pattern's does
  const std::string path = dir + "rule.XIE";
  ASSERT_EQ(doc.SaveXie(path, 0), 1);
  uint8_t fractions[16];
  std::memcpy(fractions, rule->fraction.data(), 16);
  // The file as the program writes the pattern it read from it.
  ASSERT_EQ(doc.OpenXie(path, 0), 1);
  ASSERT_EQ(doc.SaveXie(path, 0), 1);
  std::vector<uint8_t> bytes = FileBytes(path);
  const auto words = std::search(bytes.begin(), bytes.end(), std::begin(fractions), std::end(fractions));
  ASSERT_NE(words, bytes.end());
  // Each four-byte word is now -1 read as an integer and not a number read as a float.
  std::fill(words, words + 16, 0xFF);
  WriteFile(path, bytes);
  Clear(doc.pattern);

  ASSERT_EQ(doc.OpenXie(path, 0), 1);
  const std::string again = dir + "again.XIE";
  ASSERT_EQ(doc.SaveXie(again, 0), 1);
  // The odd words must come through unchanged. A reader that put them right would produce other
  // bytes here.
  EXPECT_EQ(FileBytes(again), bytes);
  host.boxes.clear();
  host.AnswerMessageBox(kIdOk);
  doc.OnGrade();
  ASSERT_TRUE(HasGradedCopies(doc.pattern));
  ASSERT_EQ(host.boxes.size(), 1u);
  // The message names part 1 and says that the fixed distance took no part in the grading.
  EXPECT_NE(host.boxes[0].text.find("部位 1"), std::string::npos) << host.boxes[0].text;
  EXPECT_NE(host.boxes[0].text.find("定距没有参与扩缩"), std::string::npos) << host.boxes[0].text;
  // Graded, it saves the same bytes but for the series' word that says so.
  std::vector<uint8_t> graded = bytes;
  int32_t previewPairs = 0;
  std::memcpy(&previewPairs, bytes.data() + 64, 4);
  // Offset 64 holds the number of preview pairs of 8 bytes each, and the series' flag word follows
  // them. With 3 pairs it starts at 68 + 24 = 92, and its third byte, at 94, holds bits 16 to 23,
  // hence the shift by 16.
  graded[68 + 8 * static_cast<std::size_t>(previewPairs) + 2] |= static_cast<uint8_t>(kSeriesHasGraded >> 16);
  ASSERT_EQ(doc.SaveXie(again, 0), 1);
  EXPECT_EQ(FileBytes(again), graded);
}

// ---- trailers ----

// Pictures travel only with their series flag; reference-line groups always, the save
// setting their flag for them.
TEST_F(FileTest, TrailersTravelWithTheirSeriesFlags) {
  struct Case {
    const char* name;
    uint32_t flags;
    bool pictures;
  };
  // The table has no column for the groups, because they are expected back in each case, even
  // where their flag was not set before the save.
  const Case cases[] = {
      {"neither", 0, false},
      {"groups", kSeriesSaveRefGroups, false},
      {"pictures", kSeriesSavePictures, true},
      {"both", kSeriesSaveRefGroups | kSeriesSavePictures, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.NewPattern();
    // The groups and pictures hang on the document and not on the pattern, so they are emptied by
    // hand here to keep one case out of the next.
    FreeRefGroupList(doc.refGroups);
    FreePictureList(doc.pictures);
    BuildSample(doc.pattern, {1});
    doc.pattern.series.flags |= c.flags;
    for (int i = 0; i < 2; ++i) {
      TRefGroup* g = NewRefGroup(doc.refGroups);
      g->flags = 0x90000005u;  // selected and hidden bits are not kept
      // The running number in the colour, and in the picture's flags below, shows after the open
      // that the order was kept.
      g->colour = 0x123456u + static_cast<uint32_t>(i);
      g->words = {0xFFFFu, 7u};
      auto* line = new TPolyline;
      line->points = {{0, 0}, {100.5f, -3}, {7, 8}};
      g->chain = line;
      auto* pic = new TPIC;
      pic->flags = kPictureHidden | static_cast<uint32_t>(i);
      AppendPicture(doc.pictures, pic);
    }
    const std::string path = dir + c.name + std::string(".XIE");
    ASSERT_EQ(doc.SaveXie(path, 0), 1);
    // With both lists empty, whatever is found after the open must have come from the file.
    FreeRefGroupList(doc.refGroups);
    FreePictureList(doc.pictures);

    ASSERT_EQ(doc.OpenXie(path, 0), 1);
    int n = 0;
    for (const TRefGroup* g = doc.refGroups; g != nullptr; g = g->next, ++n) {
      // 0x90000005 has lost its two high bits, 0x80000000 and 0x10000000, and kept the 5.
      EXPECT_EQ(g->flags, 0x00000005u);
      EXPECT_EQ(g->colour, 0x123456u + static_cast<uint32_t>(n));
      // The word goes through 16 bits in the file: 0xFFFF reads back as -1 and so fills the upper
      // half with ones, while 7 stays 7.
      EXPECT_EQ(g->words[0], 0xFFFFFFFFu);  // sign-extended
      EXPECT_EQ(g->words[1], 7u);
      ASSERT_NE(g->chain, nullptr);
      ASSERT_EQ(g->chain->points.size(), 3u);
      EXPECT_EQ(g->chain->points[1].x, 100.5f);
      EXPECT_EQ(g->chain->next, nullptr);
    }
    EXPECT_EQ(n, 2);
    EXPECT_NE(doc.pattern.series.flags & kSeriesSaveRefGroups, 0u);
    n = 0;
    for (const TPIC* p = doc.pictures; p != nullptr; p = p->next, ++n) {
      // Pictures keep their hidden bit through the file, unlike the groups.
      EXPECT_EQ(p->flags, kPictureHidden | static_cast<uint32_t>(n));
      EXPECT_EQ(p->worldWidth, 0.0f);
      EXPECT_TRUE(p->position == TPointF{});
    }
    EXPECT_EQ(n, c.pictures ? 2 : 0);
  }
}

TEST(FileTrailers, DamagedTrailersAreRefusedWithNothingKept) {
  ByteWriter w;
  auto* g = new TRefGroup;
  g->chain = new TPolyline;
  g->chain->points = {{1, 2}, {3, 4}};
  // The second group is given no chain, so the cuts below also fall into the record of a group
  // without lines.
  g->next = new TRefGroup;
  WriteRefGroupTrailer(g, w);
  FreeRefGroupList(g);
  const std::vector<uint8_t> whole = w.Take();
  // Tries each shorter length. It starts at 4 because the caller reads the first word itself and
  // passes it to the reader. A cut anywhere must fail and leave head null, with the groups read up
  // to there released.
  for (std::size_t n = 4; n < whole.size(); ++n) {
    ByteReader r(std::span(whole.data(), n));
    TRefGroup* head = nullptr;
    const uint32_t word = r.U32();
    EXPECT_FALSE(ReadRefGroupTrailer(r, word, head)) << n;
    EXPECT_EQ(head, nullptr);
  }
  // An endless chain of picture records ends at the end of the data.
  std::vector<uint8_t> pictures;
  for (int i = 0; i < 100; ++i) pictures.insert(pictures.end(), {0, 0, 0, 0, 1, 0, 0, 0});
  ByteReader r(pictures);
  TPIC* head = nullptr;
  EXPECT_FALSE(ReadPictureTrailer(r, 1, head));
  EXPECT_EQ(head, nullptr);
}

// ---- damaged files ----

TEST_F(FileTest, ADamagedFileIsRefusedWithTheDocumentUnchanged) {
  const std::string good = SavedSample("good.XIE", {1, 2});
  const std::vector<uint8_t> bytes = FileBytes(good);
  // Keeps the edits at fixed offsets below, up to byte 67, inside the file.
  ASSERT_GT(bytes.size(), 200u);

  BuildSample(doc.pattern, {9}, 4000);
  doc.pattern.modified = 1;  // a refused file must not even ask
  doc.PushUndo();
  doc.PushUndo();
  doc.front.name = doc.front.lastSaved = "mine.XIE";
  TPattern before;
  CopyFrom(before, doc.pattern);
  const TUndoNode* current = doc.undo.current;

  std::vector<uint8_t> badSignature = bytes;
  badSignature[10] ^= 0x20;
  std::vector<uint8_t> badCount = bytes;
  // Little-endian 0x7FFFFFFF, over two thousand million preview pairs, far more than the file has
  // bytes for.
  badCount[64] = 0xFF, badCount[65] = 0xFF, badCount[66] = 0xFF, badCount[67] = 0x7F;
  // An older generation's signature over this generation's body.
  std::vector<uint8_t> olderHead = bytes;
  std::memcpy(olderHead.data(), kSignatureV63, 64);
  std::vector<uint8_t> oldestHead = bytes;
  std::memcpy(oldestHead.data(), kSignatureV50, 64);
  // ... and over this generation's body cut short, which reads as an empty pattern.
  const auto cut = [](std::vector<uint8_t> file, std::size_t percent) {
    // Multiplies before dividing: a file of 1001 bytes cut to 90 percent keeps 900.
    file.resize(file.size() * percent / 100);
    return file;
  };
  // The three reasons say that the file is incomplete, that its header claims V6.3 but it reads as
  // empty, and that it is not a pattern file of this system.
  constexpr const char* kIncomplete = "文件不完整";
  constexpr const char* kReadsEmpty = "文件头标明是 V6.3 版的鞋样，读出来却是空的";
  constexpr const char* kForeign = "不是本系统的鞋样文件";
  const struct {
    const char* name;
    std::vector<uint8_t> data;
    const char* why;
  } cases[] = {
      {"empty", {}, kForeign},
      {"signature only", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 64), kIncomplete},
      {"half", std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2)), kIncomplete},
      {"without the picture word", std::vector<uint8_t>(bytes.begin(), bytes.end() - 4), kIncomplete},
      {"one byte short", std::vector<uint8_t>(bytes.begin(), bytes.end() - 1), kIncomplete},
      {"unknown signature", badSignature, kForeign},
      {"impossible preview count", badCount, kIncomplete},
      {"V6.3 signature over a V6.5 body", olderHead, "文件头标明是 V6.3 版的鞋样，内容却是 V6.5 版的"},
      {"V5.0 signature over a V6.5 body", oldestHead, "文件头标明是 V5.0 版的鞋样，内容却是 V6.5 版的"},
      {"V6.3 signature over half a V6.5 body", cut(olderHead, 50), kReadsEmpty},
      {"V6.3 signature over 90 % of a V6.5 body", cut(olderHead, 90), kReadsEmpty},
      {"V5.0 signature over 90 % of a V6.5 body", cut(oldestHead, 90), kIncomplete},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "bad.XIE";
    WriteFile(path, c.data);
    host.boxes.clear();
    tones.tones.clear();
    host.AnswerMessageBox(kIdOk);
    // One answer for each of the two calls below, the plain open and the merge.
    host.AnswerMessageBox(kIdOk);
    EXPECT_EQ(doc.OpenXie(path, 0), 0);
    // The second argument 1 asks for a merge. It has to refuse the same files, since a merge reads
    // them in the same way.
    EXPECT_EQ(doc.OpenXie(path, 1), 0);
    EXPECT_EQ(tones.tones.size(), 2u);
    EXPECT_TRUE(Refused());
    EXPECT_TRUE(PatternsEqual(before, doc.pattern));
    // The same node as before: the undo history was neither cleared nor extended.
    EXPECT_EQ(doc.undo.current, current);
    EXPECT_EQ(Snapshots(), 2);
    EXPECT_EQ(doc.front.name, "mine.XIE");
    // Nothing is asked; each refusal is a warning that names the file and why.
    ASSERT_EQ(host.boxes.size(), 2u);
    for (const auto& box : host.boxes) {
      EXPECT_EQ(box.caption, "警告");
      EXPECT_NE(box.text.find(path), std::string::npos) << box.text;
      EXPECT_NE(box.text.find(c.why), std::string::npos) << box.text;
    }
  }
  host.boxes.clear();
  tones.tones.clear();
  // A path with no file behind it also gives 0, but without a box or a tone, unlike a file that is
  // there and cannot be read.
  EXPECT_EQ(doc.OpenXie(dir + "nothing here.XIE", 0), 0);
  EXPECT_TRUE(host.boxes.empty());  // not there: passed over
  EXPECT_TRUE(tones.tones.empty());

  // Larger than the reader takes (a sparse file: nothing is written).
  const std::string huge = dir + "huge.XIE";
  WriteFile(huge, bytes);
  // One byte over the limit. The content up front is a good pattern, so the size alone is the
  // reason for the refusal.
  fs::resize_file(huge, kMaxPatternFileBytes + 1);
  host.AnswerMessageBox(kIdOk);
  EXPECT_EQ(doc.OpenXie(huge, 0), 0);
  EXPECT_TRUE(PatternsEqual(before, doc.pattern));
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_NE(host.boxes[0].text.find("文件超过 256 MB，太大了，读不进来。"), std::string::npos) << host.boxes[0].text;
  EXPECT_TRUE(Refused());
}

// A middle-generation file of an empty pattern opens, padded with zeros or not; one whose
// empty pattern is followed by more of the file is refused as the cut bodies above are.
TEST_F(FileTest, AnEmptyOlderPatternOpensUnlessTheFileGoesOn) {
  std::vector<uint8_t> empty(kSignatureV63, kSignatureV63 + 64);
  const std::vector<uint8_t> body = old_files::WriteV63(old_files::V63File{});
  empty.insert(empty.end(), body.begin(), body.end());
  std::vector<uint8_t> padded = empty;
  padded.resize(padded.size() + 16, 0);
  std::vector<uint8_t> goesOn = padded;
  // The last padding byte is no longer zero, which is what separates padding from a file that goes
  // on.
  goesOn.back() = 1;
  const struct {
    const char* name;
    std::vector<uint8_t> file;
    bool opens;
  } rows[] = {{"empty", empty, true}, {"padded", padded, true}, {"goes on", goesOn, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // The document holds something before each open, so an empty pattern afterwards proves that
    // the file was taken in, and a filled one that it was refused.
    BuildSample(doc.pattern, {1});
    doc.pattern.modified = 0;
    const std::string path = dir + "old.XIE";
    WriteFile(path, r.file);
    host.boxes.clear();
    tones.tones.clear();
    if (!r.opens) host.AnswerMessageBox(kIdOk);
    EXPECT_EQ(doc.OpenXie(path, 0), r.opens ? 1 : 0);
    EXPECT_EQ(IsEmpty(doc.pattern), r.opens);
    EXPECT_EQ(Refused(), !r.opens);
    ASSERT_EQ(host.boxes.size(), r.opens ? 0u : 1u);
    if (!r.opens) {
      EXPECT_NE(host.boxes[0].text.find("读出来却是空的"), std::string::npos) << host.boxes[0].text;
    }
    Clear(doc.pattern);
  }
}

// ---- merge ----

TEST_F(FileTest, MergeRaisesPieceNumbersKeepsThePathAndMarksModified) {
  const std::string path = SavedSample("other.XIE", {1, 2, 3});
  BuildSample(doc.pattern, {4, 12}, 3000);
  doc.front.name = doc.front.lastSaved = dir + "own.XIE";
  doc.pattern.series.backupNumber = 42;
  doc.pattern.modified = 1;  // merging never asks

  ASSERT_EQ(doc.OpenXie(path, 1), 1);
  EXPECT_TRUE(host.boxes.empty());
  std::vector<int> numbers;
  for (const TPiece* p = doc.pattern.pieces; p != nullptr; p = p->next) numbers.push_back(p->number);
  // The largest number of the document is 12, so the merged 1, 2 and 3 are raised by 20. In the
  // dialog test below the largest is 3 and the 1 is raised by 10, to 11.
  EXPECT_EQ(numbers, (std::vector<int>{4, 12, 21, 22, 23}));
  int parts = 0;
  for (const TPart* p = doc.pattern.first.next; p != nullptr; p = p->next) ++parts;
  EXPECT_EQ(parts, 2);
  EXPECT_EQ(doc.pattern.modified, 1);
  EXPECT_EQ(doc.pattern.series.backupNumber, 42);  // the document's own series
  EXPECT_EQ(doc.front.name, dir + "own.XIE");
  EXPECT_EQ(doc.front.lastSaved, dir + "own.XIE");
  EXPECT_EQ(Snapshots(), 1);
  // The merged pattern is whole: it saves and reads back.
  ASSERT_EQ(doc.SaveXie(dir + "merged.XIE", 0), 1);
  TPattern again;
  EXPECT_GE(LoadPatternBlock(again, FileBytes(dir + "merged.XIE")), 0);
}

TEST_F(FileTest, MergesThatWouldBreakThePatternAreRefused) {
  // Numbers raised past what a file stores.
  const std::string plain = SavedSample("plain.XIE", {1});
  // Per-size bytes of 11 sizes joining a pattern without sizes.
  BuildSample(doc.pattern, {1});
  // Sizes from 200 to 300 in steps of 10 are 11 sizes, which is the length perSize gets below.
  PatternBuilder(doc.pattern).Sizes(200, 300, 10, 250).Graded();
  doc.pattern.first.next->perSize.assign(static_cast<std::size_t>(doc.pattern.series.count), 1);
  const std::string graded = dir + "graded.XIE";
  ASSERT_EQ(doc.SaveXie(graded, 0), 1);
  Clear(doc.pattern);

  const struct {
    const char* name;
    std::string path;
    // 250 leaves too little room for raised numbers. The other case uses 1, so that its refusal
    // comes from the sizes and not from the numbers.
    int largestPiece;
  } cases[] = {{"piece numbers", plain, 250}, {"size count", graded, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Clear(doc.pattern);
    doc.ClearUndoRing();
    tones.tones.clear();
    BuildSample(doc.pattern, {c.largestPiece}, 3000);
    doc.PushUndo();
    TPattern before;
    CopyFrom(before, doc.pattern);
    host.boxes.clear();
    host.AnswerMessageBox(kIdOk);
    EXPECT_EQ(doc.OpenXie(c.path, 1), 0);
    EXPECT_TRUE(Refused());
    ASSERT_EQ(host.boxes.size(), 1u);
    // The text looked for says that the file cannot be merged in.
    EXPECT_NE(host.boxes[0].text.find("不能合入"), std::string::npos);
    EXPECT_TRUE(PatternsEqual(before, doc.pattern));
    EXPECT_EQ(Snapshots(), 1);
  }
}

TEST_F(FileTest, TheOpenDialogOpensWithItsMergeChoiceAndFollowsTheFolder) {
  const std::string path = SavedSample("other.XIE", {1});
  BuildSample(doc.pattern, {3}, 3000);
  Dat().folders[kFolderData] = "d:\\elsewhere\\";

  // The handler is queued before the call that opens the dialog. Toggle returns the new state, so
  // 1 means that the merge box started unticked and is now ticked.
  host.OnNextFileDialog([](TTestDialogHost::TFileSession& s) { EXPECT_EQ(s.Toggle(kCheckMerge), 1); });
  host.AnswerFileDialog(path);
  std::string chosen;
  EXPECT_EQ(doc.PromptOpenFile(chosen, kCmdFileOpen), 1);
  EXPECT_EQ(chosen, path);
  EXPECT_EQ(doc.pattern.pieces->next->number, 11);  // merged: 1 raised past 3
  // The folder set above is replaced by the one the chosen file lies in.
  EXPECT_EQ(Dat().folders[kFolderData], dir);
  EXPECT_EQ(host.files.back().filters[0].first, "Halden - KORVEX");

  host.CancelFileDialog();
  // chosen still holds the path of the first dialog, and a cancelled one has to empty it.
  EXPECT_EQ(doc.PromptOpenFile(chosen, kCmdFileOpenHere), 0);
  EXPECT_TRUE(chosen.empty());
}

// ---- open by type, revert, browse ----

TEST_F(FileTest, OpenByTypeRefusesTheOtherScreensFilesAndShowsText) {
  const std::string xie = SavedSample("p.xie", {1});
  const std::string out = dir + "page.OUT";
  // The file carries a pattern's signature, so it is the extension and not the content that
  // decides about it.
  WriteFile(out, std::vector<uint8_t>(kSignatureV65, kSignatureV65 + 64));
  const std::string txt = dir + "notes.txt";
  WriteFile(txt, {'h', 'i'});

  host.AnswerMessageBox(kIdOk);
  host.AnswerMessageBox(kIdOk);
  EXPECT_EQ(doc.OpenFileByType(out, 0), 0);   // a page file on the front screen
  // No file of this name exists, and the call adds no box: the two boxes counted below belong to
  // the page file and the pattern file.
  EXPECT_EQ(doc.OpenFileByType(dir + "x.DXF", 0), 0);
  doc.cur.backScreen = 1;
  EXPECT_EQ(doc.OpenFileByType(xie, 0), 0);   // a pattern file on the back screen
  doc.cur.backScreen = 0;
  // Each file of the other screen says where it opens.
  ASSERT_EQ(host.boxes.size(), 2u);
  // The first box must mention the back screen, where a page file opens, and the second the front
  // screen, where a pattern file opens.
  EXPECT_NE(host.boxes[0].text.find("后屏"), std::string::npos);
  EXPECT_NE(host.boxes[1].text.find("前屏"), std::string::npos);
  host.boxes.clear();
  EXPECT_TRUE(IsEmpty(doc.pattern));
  EXPECT_TRUE(shell.titles.empty());

  // A text file is shown in a dialog, which this handler closes. The pattern is not touched by it.
  host.OnNextDialog([](TDialog& d) { d.EndDialog(kIdOk); });
  EXPECT_EQ(doc.OpenFileByType(txt, 0), 1);
  EXPECT_EQ(host.dialogs.size(), 1u);
  EXPECT_EQ(shell.titles.back(), txt);
  EXPECT_TRUE(IsEmpty(doc.pattern));
}

TEST_F(FileTest, RevertReopensTheFileAfterAsking) {
  const std::string path = SavedSample("r.XIE", {1});
  // SavedSample does not give the document a file name. This open does, and reverting needs it.
  ASSERT_EQ(doc.OpenXie(path, 0), 1);
  TPattern saved;
  CopyFrom(saved, doc.pattern);
  PatternBuilder(doc.pattern).Part(1).Line({{0, 0}, {10, 10}});
  doc.PushUndo();

  std::string reverted;
  host.AnswerMessageBox(kNo);
  EXPECT_EQ(doc.RevertFile(reverted), 0);
  EXPECT_TRUE(reverted.empty());
  // The second part added above is still there, so No kept the edit.
  EXPECT_NE(doc.pattern.first.next->next, nullptr);

  host.AnswerMessageBox(kYes);
  EXPECT_EQ(doc.RevertFile(reverted), 1);
  EXPECT_EQ(reverted, path);
  EXPECT_EQ(shell.titles.back(), path);
  EXPECT_TRUE(PatternsEqual(saved, doc.pattern));
  EXPECT_EQ(Snapshots(), 1);
}

TEST_F(FileTest, CtrlArrowsBrowseTheFolderByName) {
  SavedSample("a.xie", {1});
  SavedSample("b.XIE", {2});
  SavedSample("c.xie", {3});
  WriteFile(dir + "d.txt", {'x'});
  ASSERT_EQ(doc.OpenXie(dir + "b.XIE", 0), 1);

  // Starting from b: Left shows a, Up finds nothing before it, Down goes to b and Right to c. The
  // second Right gives 0 because d.txt is no pattern file, and Home is not a browsing key. A call
  // that gives 0 leaves the shown file in place.
  const struct {
    unsigned key;
    int done;
    int piece;  // the piece of the file shown afterwards
  } steps[] = {
      {KeyLeft, 1, 1}, {KeyUp, 0, 1}, {KeyDown, 1, 2}, {KeyRight, 1, 3}, {KeyRight, 0, 3}, {KeyHome, 0, 3},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.key);
    EXPECT_EQ(doc.BrowseXieFolder(static_cast<int>(s.key)), s.done);
    EXPECT_EQ(doc.pattern.pieces->number, s.piece);
  }
  EXPECT_EQ(doc.front.name, dir + "c.xie");
  EXPECT_EQ(shell.titles.back(), dir + "c.xie");
}

TEST_F(FileTest, TheHpglImportRemembersThePageFolder) {
  WriteFile(dir + "cut.PLT", {'I', 'N', ';'});
  host.AnswerFileDialog(dir + "cut.PLT");
  doc.OnImportFile(kCmdImportHpgl);
  ASSERT_EQ(host.files.size(), 1u);
  EXPECT_EQ(host.files[0].filters.size(), 2u);
  // The import remembers its place in the page folder.
  EXPECT_EQ(Dat().folders[kFolderPage], dir);
  EXPECT_TRUE(host.dialogs.empty());  // shown as text only while Ctrl is held
  EXPECT_TRUE(IsEmpty(doc.pattern));
}

// ---- backups ----

TEST_F(FileTest, BackupTakesTheCounterOnceAndGoesOnlyIntoAnExistingFolder) {
  TDat& dat = Dat();
  dat.backupCounter = 1;
  doc.WriteBackup();  // off, and empty besides
  BuildSample(doc.pattern, {1});
  doc.WriteBackup();
  // -1 stands for a pattern that has not taken a number yet. Neither an empty pattern nor a
  // switched-off option uses one up.
  EXPECT_EQ(doc.pattern.series.backupNumber, -1);

  // On, but the subfolder "---" is not there: the pattern takes its number, nothing is
  // written and no folder is made.
  dat.optionFlags |= kOptAutoSave;
  doc.WriteBackup();
  EXPECT_FALSE(fs::exists(dir + "---"));
  EXPECT_EQ(doc.pattern.series.backupNumber, 1);
  EXPECT_EQ(dat.backupCounter, 2);

  ASSERT_TRUE(fs::create_directory(dir + "---"));
  // The pattern has number 1 from the call above and keeps it, so the counter stays at 2.
  doc.WriteBackup();
  const std::string first = dir + "---/0001.XIE";
  ASSERT_TRUE(fs::exists(first));
  EXPECT_EQ(doc.pattern.series.backupNumber, 1);
  EXPECT_EQ(dat.backupCounter, 2);
  // A folder written with backslashes gets them in the rest of the path too, and the number is
  // padded to four digits.
  EXPECT_EQ(BackupFilePath("d:\\pwak\\", 1), "d:\\pwak\\---\\0001.XIE");

  // The backup is the pattern block and two zero words, and it opens.
  const std::vector<uint8_t> bytes = FileBytes(first);
  ASSERT_GE(bytes.size(), 72u);
  EXPECT_EQ(std::memcmp(bytes.data(), kSignatureV65, 64), 0);
  EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 8, bytes.end()), std::vector<uint8_t>(8, 0));
  // The same pattern as an ordinary file, kept for the comparison with the backup at the end of
  // the test.
  ASSERT_EQ(doc.SaveXie(dir + "same.XIE", 0), 1);

  // Later backups of the pattern overwrite its file.
  PatternBuilder(doc.pattern).Part(1).Line({{0, 0}, {10, 10}});
  doc.WriteBackup();
  EXPECT_EQ(dat.backupCounter, 2);
  EXPECT_NE(FileBytes(first), bytes);
  int files = 0;
  // The bool counts as 0 or 1, so the sum is the number of ordinary files.
  for (const auto& e : fs::directory_iterator(dir + "---")) files += e.is_regular_file();
  EXPECT_EQ(files, 1);

  ASSERT_EQ(doc.OpenXie(dir + "same.XIE", 0), 1);
  TPattern expected;
  CopyFrom(expected, doc.pattern);
  WriteFile(dir + "backup.XIE", bytes);
  ASSERT_EQ(doc.OpenXie(dir + "backup.XIE", 0), 1);
  EXPECT_TRUE(PatternsEqual(expected, doc.pattern, Loose()));
}

TEST_F(FileTest, CopiesOfOneFileKeepBackupsOfTheirOwn) {
  TDat& dat = Dat();
  dat.optionFlags |= kOptAutoSave;
  dat.backupCounter = 1;
  ASSERT_TRUE(fs::create_directory(dir + "---"));
  BuildSample(doc.pattern, {1});
  doc.WriteBackup();  // number 1 travels in the file
  ASSERT_EQ(doc.SaveXie(dir + "a.XIE", 0), 1);
  fs::copy_file(dir + "a.XIE", dir + "copy.XIE");
  const std::vector<uint8_t> backupOfA = FileBytes(dir + "---/0001.XIE");

  // The copy carries number 1 inside it, like a.XIE. If an open kept that number, the backup of
  // the copy would overwrite the backup of a.
  ASSERT_EQ(doc.OpenXie(dir + "copy.XIE", 0), 1);
  PatternBuilder(doc.pattern).Part(1).Line({{0, 0}, {10, 10}});
  doc.WriteBackup();
  EXPECT_EQ(FileBytes(dir + "---/0001.XIE"), backupOfA);
  EXPECT_TRUE(fs::exists(dir + "---/0002.XIE"));

  // The counter stays within the four digits of the name.
  dat.backupCounter = 9999;
  ASSERT_EQ(doc.OpenXie(dir + "a.XIE", 0), 1);
  doc.WriteBackup();
  EXPECT_TRUE(fs::exists(dir + "---/9999.XIE"));
  // After 9999 the counter goes back to 0, since 10000 would need a fifth digit. Even a.XIE,
  // opened again, took a new number and did not go back to its old 1.
  EXPECT_EQ(dat.backupCounter, 0);
}

// ---- profile ----

TEST(FileDialogProfile, PreviewPagesIsReadFromTheSettingsSection) {
  // The settings are written to a temporary program folder, so the first read finds no value and
  // the tester's own settings stay as they are.
  TTempProgramFolder folder;
  EXPECT_EQ(PreviewPagesSetting(), 0);  // absent
  const struct {
    int stored, read;
  } cases[] = {{1, 1}, {2, 2}, {0, 0}, {-3, 0}};
  for (const auto& c : cases) {
    ASSERT_EQ(WriteProfileInt("Settings", "PreviewPages", c.stored), 1);
    EXPECT_EQ(PreviewPagesSetting(), c.read) << c.stored;
  }
}

}  // namespace
