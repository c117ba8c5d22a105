/*
 * Checks the text library, a file of lines, and the two dialogs around it: the entry dialog
 * CTxtInp and the list it opens. Run queues a step and opens the entry dialog; Choose, called from
 * inside that step, queues a second one and clicks the library button, so the list runs nested and
 * closes before the click returns. The chosen line lands in the entry field, and OK carries the
 * field into dlg.text and dlg.result. Dialog items hold UTF-8, while the library file and the
 * resulting text are GBK.
 */
#include "dialogs/textdlgs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "document/globals.h"
#include "document/tdat.h"
#include "platform/dialogs.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "resources/qolm_resources.h"
#include "resources/textdialogs.h"
#include "tests/support/platform/test_dialog_host.h"

namespace {

namespace fs = std::filesystem;

using Lines = std::vector<std::string>;

// A break ends a line rather than separating two, so "b\na\n" gives two lines and "\n" gives one
// empty line, while text after the last break still counts as a line. The NUL row passes its
// length of 4, because a plain literal would stop at the NUL.
TEST(TextLibrary, SplitsLinesInFileOrder) {
  struct Row {
    const char* name;
    std::string bytes;
    Lines lines;
  } rows[] = {
      {"empty file", "", {}},
      {"LF", "b\na\n", {"b", "a"}},
      {"CRLF with an empty line", "a\r\n\r\nb\r\n", {"a", "", "b"}},
      {"last line without a break", "a\n38.5", {"a", "38.5"}},
      {"one break", "\n", {""}},
      {"NUL bytes dropped", std::string("x\0y\n", 4), {"xy"}},
  };
  for (const Row& r : rows) EXPECT_EQ(SplitTextLibrary(r.bytes), r.lines) << r.name;
  // Five breaks more than the limit: the surplus lines are dropped and the first
  // kMaxTextLibraryLines are kept.
  EXPECT_EQ(SplitTextLibrary(std::string(kMaxTextLibraryLines + 5, '\n')).size(), kMaxTextLibraryLines);
}

class TextDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    StartPlatform();
    previousResources = SetResources(&QolmResources());
    // The test's name is part of the path, so tests of this fixture do not share a library file.
    folder = fs::temp_directory_path() /
             (std::string("qolm-textdlgs-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Files left by a run that broke off would otherwise turn up in the tests that expect no
    // library.
    fs::remove_all(folder);
    fs::create_directories(folder);
    // Only the path is set; the file does not exist until a test calls WriteLibrary.
    library = (folder / kTextLibraryName).string();
  }
  void TearDown() override {
    SetResources(previousResources);
    std::error_code ec;
    // The overload with an error code does not throw on a failed removal, so clean-up cannot fail
    // the test.
    fs::remove_all(folder, ec);
  }

  // Binary mode keeps line breaks as given, where text mode on Windows would write "\n" as "\r\n".
  // The temporary stream closes at the end of the statement, so the file is complete on return.
  void WriteLibrary(const std::string& bytes) { std::ofstream(library, std::ios::binary) << bytes; }

  // Runs the entry dialog with the step (which ends it with OK or Cancel); the result.
  int Run(CTxtInp& dlg, const std::function<void(TDialog&)>& step) {
    dlg.libraryPath = library;
    host.OnNextDialog([&](TDialog& d) {
      step(d);
      if (d.IsRunning()) d.UserClick(kIdCancel);
    });
    return dlg.DoModal();
  }

  // Presses 字串选择 in the running entry dialog; the list's step chooses.
  void Choose(TDialog& entry, const std::function<void(TDialog&)>& inList) {
    // Queued before the click below, because that click opens the list and returns after it has
    // closed.
    host.OnNextDialog([&](TDialog& list) {
      inList(list);
      if (list.IsRunning()) list.OnCancel();
    });
    EXPECT_EQ(entry.UserClick(kTxtInpLibrary), 1);
    EXPECT_EQ(entry.FocusedItem(), kTxtInpText) << "the entry field has the focus after the list";
  }

  TDat dat;
  DatScope datScope{dat};
  TTestDialogHost host;
  const TResourceSet* previousResources = nullptr;
  fs::path folder;
  std::string library;
};

TEST_F(TextDialogs, ReadsTheLibraryFileBounded) {
  // The old entry shows that a failed read empties the vector too, instead of leaving earlier
  // lines in it.
  Lines lines{"stale"};
  EXPECT_FALSE(ReadTextLibrary(library, lines)) << "missing";
  EXPECT_TRUE(lines.empty());
  // One byte over the limit is enough for the whole file to be refused; it is not cut to size.
  WriteLibrary(std::string(kMaxTextLibraryBytes + 1, 'x'));
  EXPECT_FALSE(ReadTextLibrary(library, lines)) << "too large";
  EXPECT_TRUE(lines.empty());
  const std::string gbk = Utf8ToGbk("鞋跟");
  WriteLibrary("38.5\r\n\r\n" + gbk);
  EXPECT_TRUE(ReadTextLibrary(library, lines));
  EXPECT_EQ(lines, (Lines{"38.5", "", gbk}));
}

// A chosen line replaces the entry field's selection, or goes in at the caret.
TEST_F(TextDialogs, ChosenLineGoesInAtTheCaret) {
  WriteLibrary("38.5\n\n" + Utf8ToGbk("鞋跟") + "\n");
  struct Row {
    const char* name;
    const char* typed;
    int selStart, selEnd;   // characters
    int line;               // -1: Enter in the list before any line was chosen
    const char* field;
  } rows[] = {
      {"caret after the A", "ABC", 1, 1, 0, "A38.5BC"},
      {"all selected", "ABC", 0, 3, 0, "38.5"},
      {"empty line", "ABC", 1, 1, 1, "ABC"},
      {"Enter before choosing", "ABC", 0, 1, -1, "BC"},
      {"Enter, nothing selected", "ABC", 2, 2, -1, "ABC"},
      {"a Chinese line", "ABC", 3, 3, 2, "ABC鞋跟"},
      {"between Chinese characters", "鞋A跟", 1, 2, 0, "鞋38.5跟"},
  };
  for (const Row& r : rows) {
    CTxtInp dlg;
    EXPECT_EQ(Run(dlg, [&](TDialog& d) {
      d.UserSetText(kTxtInpText, r.typed);
      d.UserSetEditSelection(kTxtInpText, r.selStart, r.selEnd);
      Choose(d, [&](TDialog& list) {
        ASSERT_EQ(list.ItemCount(kTxtSlctList), 3);
        EXPECT_EQ(list.ItemString(kTxtSlctList, 2), "鞋跟");
        // Selecting a line closes the list by itself, with no OK needed; OnOK stands for Enter.
        if (r.line >= 0) EXPECT_EQ(list.UserSelect(kTxtSlctList, r.line), 1);
        else list.OnOK();
        EXPECT_FALSE(list.IsRunning()) << "a choice closes the list";
        EXPECT_EQ(list.Result(), kIdOk);
      });
      EXPECT_EQ(d.ItemText(kTxtInpText), r.field) << r.name;
      d.UserClick(kIdOk);
    }), kIdOk);
    EXPECT_EQ(dlg.result, Utf8ToGbk(r.field)) << r.name;
    EXPECT_EQ(dlg.text, dlg.result);
  }
}

TEST_F(TextDialogs, ListOpensBelowTheEntryDialog) {
  WriteLibrary("a\n");
  CTxtInp dlg;
  Run(dlg, [&](TDialog& d) {
    // Moved before the list opens, since the list is placed from where the entry dialog stands:
    // same left edge, top at 80 plus the entry dialog's height.
    d.MoveTo(TPointI{120, 80});
    Choose(d, [&](TDialog& list) {
      EXPECT_EQ(list.PlacedAt(), (TPointI{120, 80 + TxtInpTemplate().size.cy}));
      list.OnCancel();
    });
    EXPECT_EQ(d.ItemText(kTxtInpText), "") << "Cancel in the list inserts nothing";
  });
}

// WriteLibrary is not called, so the read fails; the list still opens, empty, and the typed text
// survives.
TEST_F(TextDialogs, MissingLibraryListsNothing) {
  CTxtInp dlg;
  Run(dlg, [&](TDialog& d) {
    d.UserSetText(kTxtInpText, "ABC");
    Choose(d, [&](TDialog& list) {
      EXPECT_EQ(list.ItemCount(kTxtSlctList), 0);
      list.OnCancel();
    });
    EXPECT_EQ(d.ItemText(kTxtInpText), "ABC");
  });
  EXPECT_TRUE(host.boxes.empty()) << "no message";
}

TEST_F(TextDialogs, CancelReturnsNothing) {
  WriteLibrary("38.5\n");
  CTxtInp dlg;
  dlg.text = "old";
  dlg.width = 500;
  EXPECT_EQ(Run(dlg, [&](TDialog& d) {
    EXPECT_EQ(d.ItemText(kTxtInpText), "old");
    // This choice and the width typed next change only the dialog's fields; Cancel must keep both
    // from dlg.
    Choose(d, [&](TDialog& list) { list.UserSelect(kTxtSlctList, 0); });
    d.UserSetText(kTxtInpWidth, "9");
    d.UserClick(kIdCancel);
  }), kIdCancel);
  EXPECT_EQ(dlg.result, "");
  EXPECT_EQ(dlg.text, "old");
  EXPECT_EQ(dlg.width, 500.0f);
}

// A width of 500 shows as 5.0 in millimetres and 0.5 in centimetres, and "0.8" reads back as 80 or
// 800. Text that is no number is stored as 0. Direction index 1 is vertical, and -1 leaves the
// choice alone.
TEST_F(TextDialogs, SizeInTheDisplayUnitAndDirection) {
  struct Row {
    int unit;
    int vertical;
    const char* shown;        // width 500
    const char* typed;
    float width;
    int chooseDirection;
    int32_t wantVertical;
  } rows[] = {{0, 0, "5.0", "0.8", 80.0f, 1, 1},
              {1, 1, "0.5", "0.8", 800.0f, 0, 0},
              {1, 1, "0.5", "x", 0.0f, -1, 1}};
  for (const Row& r : rows) {
    dat.displayUnit = r.unit;
    CTxtInp dlg;
    dlg.width = 500;
    // 1200 is 12.0 mm or 1.2 cm, exact at one decimal in both units, so rounding cannot alter it.
    dlg.height = 1200;
    dlg.vertical = r.vertical;
    Run(dlg, [&](TDialog& d) {
      EXPECT_EQ(d.ItemText(kTxtInpWidth), r.shown);
      EXPECT_EQ(d.ItemText(kTxtInpDirection), r.vertical ? "竖排" : "横排");
      d.UserSetText(kTxtInpWidth, r.typed);
      if (r.chooseDirection >= 0) d.UserSelect(kTxtInpDirection, r.chooseDirection);
      d.UserClick(kIdOk);
    });
    EXPECT_EQ(dlg.width, r.width) << r.unit << r.typed;
    EXPECT_EQ(dlg.height, 1200.0f) << "the height shown reads back unchanged";
    EXPECT_EQ(dlg.vertical, r.wantVertical);
  }
}

}  // namespace
