// The file dialog with preview: start folders and check boxes by command, the preview
// check box's placement, the panes' painting, and previews of files of every generation
// (damaged ones show nothing), through the test host and once through the Qt host.
#include "shell/dlgprefile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "document/globals.h"
#include "document/tdat.h"
#include "geometry/paths.h"
#include "document/tvector.h"
#include "model/file/xie.h"
#include "platform/draw.h"
#include "platform/system.h"
#include "platform/testing.h"
#include "controls/common.h"
#include "tests/support/pattern_builder.h"
#include "tests/support/platform/fakes.h"
#include "tests/support/platform/test_dialog_host.h"
#include "tests/support/preview_files.h"

namespace {

using TSession = TTestDialogHost::TFileSession;

// Pairs of description and pattern separated by bars, with a double bar marking the end of the
// list.
constexpr char kXieFilter[] = "鞋样文件 (*.XIE)|*.XIE||";

std::vector<int> CheckIds(const TFileDialogRequest& r) {
  std::vector<int> ids;
  for (const TFileDialogCheck& c : r.checks) ids.push_back(c.id);
  return ids;
}

// Keeps every drawing call of a context.
class TRecorder : public TDrawObserver {
 public:
  void OnDraw(const TDrawRecord& rec) override { calls.push_back(rec); }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const TDrawRecord& r : calls)
      if (r.op == "TextOut") out.push_back(r.text);
    return out;
  }
  // The arguments of each LineTo are the start and the end of the segment, x before y, so a stroke
  // can be compared without following the pen from call to call.
  std::vector<std::vector<int>> Lines() const {
    std::vector<std::vector<int>> out;
    for (const TDrawRecord& r : calls)
      if (r.op == "LineTo") out.push_back(r.args);
    return out;
  }
  std::vector<TDrawRecord> calls;
};

// Fixture for the file dialog. It supplies the settings, the folders and a scripted host, and
// gives each test a scratch folder that is emptied before the test and removed after it.
class PreFileDialog : public ::testing::Test {
 protected:
  // A home folder of the test's own: the start folders are made there.
  TTempProgramFolder home_;
  void SetUp() override {
    StartPlatform();
    dat.SetDefaults();
    // The order matters, since the dialog picks a start folder by position: data, pictures, plots,
    // DXF. The scan folder is not among them; it comes from the vector settings below.
    dat.folders = {"d:\\pwak\\", "d:\\pwak\\pic\\", "d:\\pwak\\plt\\", "d:\\pwak\\dxf\\"};
    vector.folder = "d:\\pwak\\bmp\\";
    // One folder per test: ctest runs the tests of this program side by side.
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps apart two runs of the same test, which the test's name alone would not.
    dir = testing::TempDir() + "qolm-prefile-" + info->name() + "-" + std::to_string(getpid()) + "/";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // A current-generation file with a two-line outline, dated and named; graded adds the
  // series flag of saved grading results.
  std::string CurrentFile(const std::string& name, bool graded = false) {
    TPattern p;
    PatternBuilder b(p);
    b.Sizes(220, 260, 10, 240);
    b.Part(0).Line({{0, 0}, {3000, 0}, {3000, 1500}}).Line({{3000, 1500}, {0, 0}});
    p.first.year = 2007;
    p.first.month = 5;
    p.first.day = 9;
    p.series.nameTemplate = "\xC4\xD0##";  // 男## in GBK
    if (graded) p.series.flags |= kSeriesSaveGraded;
    ByteWriter w;
    EXPECT_TRUE(WritePatternFile(p, w));
    // Kept as the expected outline. Each call replaces it, which does no harm when two files are
    // made in one test because the outline is the same with and without the graded flag.
    outline65 = WritePreviewOutline(p);
    return Write(name, w.data());
  }
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    EXPECT_TRUE(preview_files::WriteBytes(dir + name, bytes));
    return dir + name;
  }
  // Runs the dialog with the step, then answers with the path (or cancels when empty).
  int Run(CDlgPreFile& dlg, const TTestDialogHost::TFileStep& step, const std::string& answer = {},
          std::vector<bool> checks = {}) {
    // The step is queued before the answer, and both before DoModal, which uses them up. A null
    // step is allowed when a test cares only about the result.
    if (step) host.OnNextFileDialog(step);
    if (answer.empty())
      host.CancelFileDialog();
    else
      host.AnswerFileDialog(answer, std::move(checks));
    return dlg.DoModal();
  }

  // Each record is declared before the scope that makes it current. Members are destroyed in
  // reverse order, so the scope ends while its record still exists.
  TDat dat;
  DatScope datScope{dat};
  TVector vector;
  VectorScope vectorScope{vector};
  TTestDialogHost host;
  std::string dir;
  std::vector<TPointI> outline65;
};

TEST_F(PreFileDialog, FolderKindAndCheckBoxesByCommand) {
  dat.displayFlags |= kShowFilePreview;
  const std::string data = NativePath("d:\\pwak\\");
  struct Row {
    int command;
    bool save;
    bool mustExist;
    std::string folder;
    std::vector<int> checks;
    bool preview;
    const char* title;
  } rows[] = {
      {kCmdFileOpen, false, true, data, {kCheckPreview, kCheckMerge}, true, "打开..."},
      // Ctrl+F3: the current folder, otherwise the open command.
      {kCmdFileOpenHere, false, true, "", {kCheckPreview, kCheckMerge}, true, "打开..."},
      {kCmdFileSaveAs, true, false, data, {kCheckPreview}, true, "另存为..."},
      {kCmdImportUsm3, false, true, data, {}, false, "USM3"},
      {kCmdImportWireCut, false, true, data, {}, false, "线切割"},
      {kCmdImportDxf, false, true, NativePath("d:\\pwak\\dxf\\"), {}, false, "转入DXF"},
      {kCmdImportHpgl, false, true, NativePath("d:\\pwak\\plt\\"), {}, false, "转入HPGL"},
      {kCmdScanInput,
       false,
       true,
       NativePath("d:\\pwak\\bmp\\"),
       {kCheckMirrorX, kCheckMirrorY},
       false,
       "扫描输入"},
      {kCmdInsertPicture, false, true, NativePath("d:\\pwak\\pic\\"), {}, false, "插入背景"},
      {32913, false, true, "", {}, false, "保存"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.command);
    CDlgPreFile dlg("XIE", row.command, kXieFilter);
    // These three are settled by the constructor. The title, check boxes and filters of the
    // request are checked after OnInitDialog, which builds them.
    EXPECT_EQ(dlg.IsSave(), row.save);
    EXPECT_EQ(dlg.MustExist(), row.mustExist);
    EXPECT_EQ(dlg.StartFolder(), row.folder);
    dlg.OnInitDialog();
    const TFileDialogRequest& r = dlg.Request();
    EXPECT_EQ(CheckIds(r), row.checks);
    EXPECT_EQ(static_cast<bool>(r.preview), row.preview);
    EXPECT_EQ(r.title, row.title);
    EXPECT_EQ(r.defaultExt, "XIE");
    ASSERT_EQ(r.filters.size(), 1u);
    EXPECT_EQ(r.filters[0].second, "*.XIE");
  }
  // On initialisation the dialog turns the open-here command into the plain open command, in
  // itself and in its picture pane. Later code has a single command to test for.
  CDlgPreFile here("XIE", kCmdFileOpenHere, kXieFilter);
  here.OnInitDialog();
  EXPECT_EQ(here.CommandId(), kCmdFileOpen);
  EXPECT_EQ(here.picture.commandId, kCmdFileOpen);
}

TEST_F(PreFileDialog, FiltersAndTexts) {
  // The first double bar ends the list, so the pair after it is dropped. A pattern with several
  // extensions, such as *.XIE;*.txt, stays one row.
  const auto rows =
      ParseFileFilter("Halden - KORVEX|*.XIE;*.txt|鞋样文件 (*.XIE)|*.XIE||ignored|*.x");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].first, "Halden - KORVEX");
  EXPECT_EQ(rows[0].second, "*.XIE;*.txt");
  EXPECT_EQ(rows[1].first, "鞋样文件 (*.XIE)");
  EXPECT_TRUE(ParseFileFilter("").empty());
  // The flag in the settings decides how the preview box starts, so it has to be set before
  // OnInitDialog builds the request.
  dat.displayFlags |= kShowFilePreview;
  CDlgPreFile open("XIE", kCmdFileOpen, kXieFilter);
  open.OnInitDialog();
  EXPECT_EQ(open.Request().checks[0].text, "预览");
  EXPECT_EQ(open.Request().checks[1].text, "合入");
  EXPECT_TRUE(open.Request().checks[0].checked);
  CDlgPreFile scan("BMP", kCmdScanInput, "位图|*.BMP||");
  scan.OnInitDialog();
  EXPECT_EQ(scan.Request().checks[0].text, "X反相");
  EXPECT_EQ(scan.Request().checks[1].text, "Y反相");
}

TEST_F(PreFileDialog, CheckBoxWordsReadBack) {
  // Merge from the answer of the open dialog.
  CDlgPreFile open("XIE", kCmdFileOpen, kXieFilter);
  // The answers follow the order of the check boxes: preview false, merge true. The merge word is
  // then read back from the dialog after it closes.
  EXPECT_EQ(Run(open, nullptr, dir + "a.XIE", {false, true}), kIdOk);
  EXPECT_EQ(open.merge, 1);
  EXPECT_EQ(open.PathName(), dir + "a.XIE");
  EXPECT_EQ(open.FileName(), "a.XIE");
  EXPECT_EQ(open.FileExt(), "XIE");
  // The scan dialog shows the preset mirror words and takes the user's changes.
  CDlgPreFile scan("BMP", kCmdScanInput, "位图|*.BMP||");
  scan.mirrorX = 1;
  // Starts at -1, a value no check box can report, so a step that never ran would not pass for an
  // unchecked box.
  int shownX = -1;
  EXPECT_EQ(Run(
                scan,
                [&](TSession& s) {
                  shownX = s.Checked(kCheckMirrorX);
                  // The box opens checked from the preset word, and one toggle clears it. The Y
                  // box starts clear and becomes 1, so both directions are covered.
                  s.Toggle(kCheckMirrorX);
                  s.Toggle(kCheckMirrorY);
                },
                dir + "1.bmp"),
            kIdOk);
  EXPECT_EQ(shownX, 1);
  EXPECT_EQ(scan.mirrorX, 0);
  EXPECT_EQ(scan.mirrorY, 1);
  // Cancel leaves the path empty.
  CDlgPreFile again("XIE", kCmdFileOpen, kXieFilter);
  EXPECT_EQ(Run(again, nullptr), kIdCancel);
  EXPECT_TRUE(again.PathName().empty());
}

TEST_F(PreFileDialog, PreviewBoxMovesAndWidensTheDialogAndPutsItBack) {
  dat.displayFlags |= kShowFilePreview;
  const TRectI start = TSession::kFileDialogRect;
  // The preview widens the dialog to the right only; the left, top and bottom edges stay where the
  // host put them.
  const TRectI wide{start.left, start.top, start.right + kPreviewWiden, start.bottom};
  std::vector<TRectI> rects;
  std::vector<bool> panes;
  std::vector<bool> flags;
  CDlgPreFile dlg("XIE", kCmdFileOpen, kXieFilter);
  Run(dlg, [&](TSession& s) {
    auto note = [&] {
      rects.push_back(s.WindowRect());
      panes.push_back(s.PreviewShown());
      flags.push_back(dat.Shows(kShowFilePreview));
    };
    // Three readings: as opened, after switching the preview off, and after switching it on again.
    note();
    s.Toggle(kCheckPreview);
    note();
    s.Toggle(kCheckPreview);
    note();
  });
  ASSERT_EQ(rects.size(), 3u);
  EXPECT_EQ(rects[0], wide);  // opened with the preview on: wider, same place
  // Switching off moves the dialog right by kPreviewShift and takes the extra width away. The
  // right edge ends at the starting edge plus the shift.
  EXPECT_EQ(rects[1], (TRectI{wide.left + kPreviewShift, wide.top,
                              wide.right + kPreviewShift - kPreviewWiden, wide.bottom}));
  // Switching on undoes both the move and the narrowing exactly, so repeated toggling does not
  // make the dialog creep across the screen.
  EXPECT_EQ(rects[2], wide);
  EXPECT_EQ(panes, (std::vector<bool>{true, false, true}));
  // The box writes the flag into the settings at once, while the dialog is still open, and not
  // when it closes.
  EXPECT_EQ(flags, (std::vector<bool>{true, false, true}));

  // With the preview off the dialog opens at its own size with the box clear.
  dat.displayFlags &= ~kShowFilePreview;
  CDlgPreFile off("XIE", kCmdFileOpen, kXieFilter);
  TRectI opened;
  // Starts at the opposite of what is expected, so the check fails if the step never runs.
  bool shown = true;
  Run(off, [&](TSession& s) {
    opened = s.WindowRect();
    shown = s.PreviewShown();
  });
  EXPECT_EQ(opened, start);
  EXPECT_FALSE(shown);
  EXPECT_FALSE(off.Request().checks[0].checked);
}

TEST_F(PreFileDialog, PreviewsFilesOfEveryGeneration) {
  dat.displayFlags |= kShowFilePreview;
  const std::string current = CurrentFile("current.XIE");
  const std::string graded = CurrentFile("graded.XIE", true);
  preview_files::THeader h;
  h.year = 2003;
  // A 0, 0 pair ends a stroke, so this outline is one line from 10, 10 to 50, 10.
  const std::vector<TPointI> outline63 = {{10, 10}, {50, 10}, {0, 0}};
  const std::string middle = Write("middle.xie", preview_files::MiddleFile(h, outline63));
  h.base = 95;
  const std::string oldest =
      Write("oldest.XIE", preview_files::OldestFile(h, {{{720, 720}, {1440, 720}}}));
  std::vector<uint8_t> bytes = preview_files::MiddleFile(h, outline63);
  const std::string truncated =
      Write("short.XIE", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 120));
  bytes[64] = 0xFF;  // a preview count past the end
  const std::string hostile = Write("hostile.XIE", bytes);
  // A hundred letters carry no header of a known generation. With the right extension the file is
  // read and found to be unknown, while the same bytes under .txt are not previewed.
  const std::string text = Write("notes.XIE", std::vector<uint8_t>(100, 'a'));
  const std::string other = Write("current.txt", std::vector<uint8_t>(100, 'a'));

  struct Seen {
    int version;
    int shown;
    std::vector<TPointI> points;
    std::string caption;
  };
  std::vector<Seen> seen;
  CDlgPreFile dlg("XIE", kCmdFileOpen, kXieFilter);
  Run(dlg, [&](TSession& s) {
    // The good file comes before the hostile, the unknown and the .txt file, and a good one before
    // the shortened file too. Whatever a failed preview leaves behind would then be seen.
    for (const std::string& path : {current, oldest, graded, middle, truncated, current, hostile,
                                    current, text, current, other, dir + "missing.XIE"}) {
      s.Select(path);
      // Copied at once because the next selection overwrites the panes.
      seen.push_back({dlg.param.version, dlg.shown, dlg.picture.points, dlg.picture.caption});
    }
  });
  ASSERT_EQ(seen.size(), 12u);
  EXPECT_EQ(seen[0].version, kPreviewV65);
  EXPECT_EQ(seen[0].points, outline65);
  EXPECT_EQ(seen[0].caption, "2007/5/9: 男##");
  // The oldest file shows only its own outline, and its name as the caption.
  EXPECT_EQ(seen[1].version, kPreviewV50);
  // The oldest format uses a finer unit, 72 to a pixel here: 720 becomes 10 and 1440 becomes 20.
  // The reader adds the closing 0, 0 pair.
  EXPECT_EQ(seen[1].points, (std::vector<TPointI>{{10, 10}, {20, 10}, {0, 0}}));
  EXPECT_EQ(seen[1].caption, "LADY##");
  // The series flag for saved grading results adds this remark after the name; the rest of the
  // caption matches the ungraded file.
  EXPECT_EQ(seen[2].caption, "2007/5/9: 男##->带扩缩结果！");
  // A lower-case extension is previewed.
  EXPECT_EQ(seen[3].version, kPreviewV63);
  EXPECT_EQ(seen[3].points, outline63);
  EXPECT_EQ(seen[3].caption, "2003/4/17: LADY##");
  // Damaged files show nothing, not what was shown before them.
  for (int i : {4, 6, 11}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[static_cast<std::size_t>(i)].version, 0);
    EXPECT_EQ(seen[static_cast<std::size_t>(i)].shown, 0);
    EXPECT_TRUE(seen[static_cast<std::size_t>(i)].points.empty());
    EXPECT_TRUE(seen[static_cast<std::size_t>(i)].caption.empty());
  }
  // An unknown format shows the mark alone.
  EXPECT_EQ(seen[8].version, kPreviewUnknown);
  // An unknown format still counts as shown, unlike a damaged file, because the parameter pane has
  // a message to give.
  EXPECT_EQ(seen[8].shown, 1);
  EXPECT_TRUE(seen[8].points.empty());
  EXPECT_TRUE(seen[8].caption.empty());
  // Another extension clears the panes.
  EXPECT_EQ(seen[10].version, 0);
  EXPECT_TRUE(seen[10].points.empty());

  // With the preview off nothing is read.
  dat.displayFlags &= ~kShowFilePreview;
  CDlgPreFile off("XIE", kCmdFileOpen, kXieFilter);
  // Set to -1 so that the 0 checked below must have been read from the dialog during the run.
  int version = -1;
  Run(off, [&](TSession& s) {
    s.Select(current);
    version = off.param.version;
  });
  EXPECT_EQ(version, 0);
}

TEST_F(PreFileDialog, ParameterPaneTexts) {
  struct Row {
    int version;
    int base;
    uint32_t flags;
    std::vector<std::string> texts;
  } rows[] = {
      {0, 235, 0, {}},
      {kPreviewUnknown, 235, 0, {"无效格式"}},
      {kPreviewV50, 95, 0x10000, {"V5", "女鞋", "  95", "标准", "245 6.7", "231 5.2"}},
      {kPreviewV63, 235, 0, {"V6", "女鞋", "235", "自定", "245 6.7", "231 5.2"}},
      {kPreviewV65, 1050, 0, {"V6.5", "女鞋", "1050", "自定", "245 6.7", "231 5.2"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.version);
    CXieParam pane;
    pane.version = row.version;
    pane.series.shoeClass = 2;
    pane.series.base = row.base;
    // The flag word selects the fourth text: the row with 0x10000 reads 标准 and the rows with 0
    // read 自定.
    pane.series.flags = row.flags;
    pane.series.baseLength = 245.0f;
    pane.series.lengthStep = 6.7f;
    pane.series.baseGirth = 231.0f;
    // Exactly halfway between two one-decimal values. The expected text is 5.2, so the tie goes to
    // the even digit and not up to 5.3.
    pane.series.widthStep = 5.25f;
    TBitmap bmp(kParamPaneRect.Width(), kParamPaneRect.Height());
    TDC dc(bmp);
    TRecorder rec;
    // The observer gets each drawing call, so the texts can be compared as strings and in order
    // instead of by their pixels.
    dc.SetObserver(&rec);
    pane.OnPaint(dc, TSizeI{bmp.Width(), bmp.Height()});
    EXPECT_EQ(rec.Texts(), row.texts);
  }
}

TEST_F(PreFileDialog, PicturePaneDrawsSeparateStrokesUpFromTheBottom) {
  CXiePicture pane;
  // Two strokes, each closed by a 0, 0 pair. The pair is a separator and must not be drawn as a
  // point.
  pane.points = {{10, 10}, {50, 10}, {0, 0}, {60, 20}, {80, 20}, {0, 0}};
  pane.caption = "说明";
  const int h = kPicturePaneRect.Height();
  // The bitmap starts in a colour the pane does not use, so the white found further down must have
  // been painted by OnPaint.
  TBitmap bmp(kPicturePaneRect.Width(), h, 0x123456);
  TDC dc(bmp);
  TRecorder rec;
  dc.SetObserver(&rec);
  pane.OnPaint(dc, TSizeI{bmp.Width(), h});
  EXPECT_EQ(rec.Texts(), std::vector<std::string>{"说明"});
  // Stored y runs upwards and pane y downwards, so a point lands on row h - 1 - y: 10 becomes h -
  // 11 and 20 becomes h - 21.
  const std::vector<std::vector<int>> strokes = {{10, h - 11, 50, h - 11},
                                                 {60, h - 21, 80, h - 21}};
  EXPECT_EQ(rec.Lines(), strokes);
  EXPECT_EQ(bmp.Pixel(30, h - 11), 0x000000u);
  // This is the middle of the line that would run from 50, 10 to 60, 20 if the separator were
  // ignored.
  EXPECT_EQ(bmp.Pixel(55, h - 16), 0xFFFFFFu);  // nothing joins the strokes
  // Far points are clamped, never overflow; no points draw no caption.
  pane.points = {{INT32_MIN, INT32_MAX}, {INT32_MAX, INT32_MIN}};
  pane.OnPaint(dc, TSizeI{bmp.Width(), h});
  // Drops the points but needs no new caption: the next paint must draw no text because there are
  // no points. The recorder is emptied first so that it holds that paint alone.
  pane.OnDestroy();
  rec.calls.clear();
  pane.OnPaint(dc, TSizeI{bmp.Width(), h});
  EXPECT_TRUE(rec.Texts().empty());
  EXPECT_EQ(pane.Count(), 0);
}

// The panes as the dialog shows them, saved for a look: a current-generation file whose
// preview block holds a vamp-like outline and an inner line in pane pixels.
TEST_F(PreFileDialog, PanesPicture) {
  dat.displayFlags |= kShowFilePreview;
  TPattern p;
  PatternBuilder(p).Sizes(220, 260, 10, 235);
  p.series.flags |= kSeriesSaveGraded | kSeriesComputed;
  p.series.shoeClass = 2;
  p.series.baseLength = 245.0f;
  p.series.lengthStep = 6.7f;
  p.series.baseGirth = 231.0f;
  p.series.widthStep = 5.0f;
  p.series.nameTemplate = "\xC5\xAE\xD0\xAC##";  // 女鞋## in GBK
  p.first.year = 2007;
  p.first.month = 5;
  p.first.day = 9;
  ByteWriter w;
  ASSERT_TRUE(WritePatternFile(p, w));  // no outline: an empty preview block
  std::vector<TPointI> pairs;
  // An ellipse around 120, 62 with radii 105 and 48. Running to 48 inclusive brings the outline
  // back to its start, to within a pixel.
  for (int i = 0; i <= 48; ++i) {
    const double a = 3.14159265358979 * 2 * i / 48;
    pairs.push_back(
        {static_cast<int>(120 + 105 * std::cos(a)), static_cast<int>(62 + 48 * std::sin(a))});
  }
  pairs.push_back({0, 0});
  // A shallow curve for the inner line: y is 83 at x = 40, 62 at x = 120 and 83 again at x = 200.
  for (int x = 40; x <= 200; x += 20) pairs.push_back({x, 62 + (x - 120) * (x - 120) / 300});
  pairs.push_back({0, 0});
  ByteWriter file;
  // Puts the new outline into the written file: the first 64 bytes stay, then come a new count and
  // the pairs. The copy resumes at 68 because the old block was a four-byte count of zero with no
  // pairs after it.
  file.Raw(w.data().data(), 64);
  file.I32(static_cast<int32_t>(pairs.size()));
  for (const TPointI& q : pairs) {
    file.I32(q.x);
    file.I32(q.y);
  }
  file.Raw(w.data().data() + 68, w.size() - 68);
  const std::string current = Write("shot.XIE", file.data());
  CDlgPreFile dlg("XIE", kCmdFileOpen, kXieFilter);
  TBitmap shot;
  Run(dlg, [&](TSession& s) {
    s.Select(current);
    shot = s.Preview();
  });
  ASSERT_EQ(shot.Width(), kPreviewAreaSize.cx);
  ASSERT_EQ(shot.Height(), kPreviewAreaSize.cy);
  // A spot in the parameter pane that shows the plain button face, which tells that the pane was
  // painted with its background.
  EXPECT_EQ(shot.Pixel(5, kParamPaneRect.top + 20), kSysButtonFace);
  // Counts the pure black pixels in the picture pane. The limit is low on purpose, since it has to
  // prove that strokes were drawn and not how many pixels they cover.
  int black = 0;
  for (int y = kPicturePaneRect.top; y < kPicturePaneRect.bottom; ++y)
    for (int x = 0; x < kPreviewAreaSize.cx; ++x) black += shot.Pixel(x, y) == 0;
  EXPECT_GT(black, 10);
  EXPECT_EQ(shot.SavePng("/tmp/qolm-preview.png"), 1);
}

// The Qt host: a real file dialog with the panes beside its list; the test selects a
// file, turns the preview box off and on, takes a picture and cancels.
TEST_F(PreFileDialog, QtHostRunsTheHooks) {
  dat.displayFlags |= kShowFilePreview;
  const std::string current = CurrentFile("qt.XIE");
  CDlgPreFile dlg("XIE", kCmdFileOpen, kXieFilter);
  // Called by hand, not through DoModal, so that the finished request can be copied and altered
  // before the host gets it.
  dlg.OnInitDialog();
  TFileDialogRequest req = dlg.Request();
  req.folder = dir;
  TRectI before, after, back;
  bool paneOff = true, paneOn = false;
  int version = 0;
  int grabbed = 0;
  const std::string png = testing::TempDir() + "qolm-prefile-qt.png";
  // The dialog's own hook is kept and called first by the replacement. It gives the dialog its
  // opening size and preview, so the rectangle is measured after it.
  auto opened = req.opened;
  // Runs inside the modal dialog. It must end by cancelling, as RunFileDialog does not return
  // while the dialog is open.
  req.opened = [&](TFileDialogView& view) {
    opened(view);
    before = view.WindowRect();
    SelectInTopFileDialog(current);
    version = dlg.param.version;
    ClickTopFileDialogCheck("预览");
    after = view.WindowRect();
    paneOff = view.PreviewShown();
    ClickTopFileDialogCheck("预览");
    back = view.WindowRect();
    paneOn = view.PreviewShown();
    grabbed = GrabTopDialogPng(png);
    CancelTopFileDialog();
  };
  // SetDialogHost returns the host it replaces. That one is put back right after the run, before
  // the checks, so the fixture finds its own host in place when it is torn down.
  TDialogHost* test = SetDialogHost(nullptr);  // the Qt host for this run
  EXPECT_EQ(RunFileDialog(req), 0);
  SetDialogHost(test);
  EXPECT_EQ(version, kPreviewV65);
  EXPECT_FALSE(paneOff);
  EXPECT_TRUE(paneOn);
  // Switching the preview off moves the real dialog by the same shift as in the test host, and
  // switching it on again restores the first rectangle exactly.
  EXPECT_EQ(after.left, before.left + kPreviewShift);
  EXPECT_EQ(back, before);
  EXPECT_EQ(grabbed, 1);
  std::filesystem::remove(png);
}

}  // namespace
