// A template dialog whose logic reaches its controls by id, run by the test host and once
// by the Qt host; message boxes by string id.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/dialogs.h"
#include "platform/draw.h"
#include "platform/message_box.h"
#include "platform/system.h"
#include "platform/testing.h"
#include "tests/platform/helpers.h"
#include "tests/platform/test_resources.h"
#include "tests/support/platform/test_dialog_host.h"

namespace {

// A length dialog in the program's manner: shows the value in mm with one decimal, reads
// it back on OK; the check box enables the second edit.
class TDistDialog : public TDialog {
 public:
  TDistDialog() : TDialog(529) {}
  int OnInitDialog() override {
    SetItemNumber(2000, value / 100.0, 1);
    AddItem(2040, "一");
    AddItem(2040, "二");
    AddItem(2050, "毫米");
    AddItem(2050, "厘米");
    SetSelection(2050, 0);
    SetCheck(2030, 1);
    customWindow = ItemWindow(2115);
    AttachWindowObject(customWindow, spinner);
    return 1;
  }
  void OnOK() override {
    value = static_cast<float>(ItemNumber(2000) * 100.0);
    second = ItemText(2060);
    EndDialog(kIdOk);
  }
  int OnCommand(int id, int code) override {
    if (id == 2020 && code == CodeClicked) {
      EnableItem(2060, Check(2020) != 0);
      return 1;
    }
    return 0;
  }
  float value = 1500;
  std::string second;
  TLogWindow spinner;   // a control object on the custom control
  TWinHandle customWindow = 0;
};

class DialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = SetResources(&TestResources());
    EnsureClass("TDIALOG");
  }
  void TearDown() override { SetResources(previous); }
  const TResourceSet* previous = nullptr;
};

TEST_F(DialogsTest, TheTestHostDrivesControlsByIdAndRefusesDisabledOnes) {
  TTestDialogHost host;
  TDistDialog dlg;
  host.OnNextDialog([](TDialog& d) {
    EXPECT_EQ(d.Caption(), "输入距离");
    EXPECT_EQ(d.ItemText(2000), "15.0");
    EXPECT_EQ(d.ItemText(2070), "距离");
    EXPECT_FALSE(d.UserSetText(2060, "x"));       // disabled
    EXPECT_FALSE(d.UserSetText(2070, "x"));       // a static takes no input
    EXPECT_TRUE(d.UserClick(2020));               // the check box enables 2060
    EXPECT_EQ(d.Check(2020), 1);
    EXPECT_TRUE(d.UserSetText(2060, "第二"));
    EXPECT_TRUE(d.UserSetText(2000, "2.5"));
    // The custom control's window takes the clicks of its control object.
    TMsg click;
    click.win = d.ItemWindow(2115);
    click.id = MsgLButtonDown;
    DispatchMsg(click);
    EXPECT_TRUE(d.UserClick(kIdOk));
  });
  EXPECT_EQ(dlg.DoModal(), kIdOk);
  EXPECT_FLOAT_EQ(dlg.value, 250.0f);
  EXPECT_EQ(dlg.spinner.Count(MsgLButtonDown), 1);
  EXPECT_EQ(dlg.spinner.Handle(), 0u);   // its window went with the dialog
  EXPECT_FALSE(IsWindowAlive(dlg.customWindow));
  EXPECT_EQ(dlg.second, "第二");
  EXPECT_EQ(host.dialogs, (std::vector<int>{529}));
  EXPECT_NE(dlg.customWindow, 0u);
  EXPECT_FALSE(dlg.IsRunning());
  EXPECT_FALSE(dlg.UserClick(kIdOk));  // not running: no input
}

TEST_F(DialogsTest, RadiosListsAndCombosFollowTheUser) {
  TTestDialogHost host;
  TDistDialog dlg;
  host.OnNextDialog([](TDialog& d) {
    EXPECT_TRUE(d.UserClick(2031));
    EXPECT_EQ(d.Check(2030), 0);
    EXPECT_EQ(d.Check(2031), 1);
    EXPECT_TRUE(d.UserSelect(2040, 1));
    EXPECT_EQ(d.Selection(2040), 1);
    EXPECT_FALSE(d.UserSelect(2040, 2));
    EXPECT_TRUE(d.UserSelect(2050, 1));
    EXPECT_EQ(d.ItemText(2050), "厘米");
    EXPECT_TRUE(d.UserSetText(2000, "abc"));     // not a number: reads as 0
    EXPECT_EQ(d.ItemNumber(2000), 0.0);
    EXPECT_TRUE(d.UserClick(kIdCancel));
  });
  EXPECT_EQ(dlg.DoModal(), kIdCancel);
  EXPECT_FLOAT_EQ(dlg.value, 1500.0f);  // Cancel reads nothing back
}

int g_unscripted = 0;
void RunUnscripted() {
  TTestDialogHost host;
  TDistDialog dlg;
  g_unscripted = dlg.DoModal();
}

TEST_F(DialogsTest, ADialogWithoutAScriptedStepFailsAndCancels) {
  EXPECT_NONFATAL_FAILURE(RunUnscripted(), "without a scripted step");
  EXPECT_EQ(g_unscripted, kIdCancel);
  TDialog none(12345);
  EXPECT_EQ(none.DoModal(), -1);
}

TEST_F(DialogsTest, PlacementAtAScreenPoint) {
  TTestDialogHost host;
  TDistDialog dlg;
  host.OnNextDialog([](TDialog& d) {
    d.MoveTo({300, 200});
    EXPECT_EQ(d.ScreenRect(), (TRectI{300, 200, 610, 326}));
    EXPECT_EQ(d.ItemScreenRect(2000), (TRectI{364, 210, 480, 230}));
    d.EndDialog(7);
  });
  EXPECT_EQ(dlg.DoModal(), 7);
}

// The Qt host, once: a helper window takes a picture of the dialog while it runs, types a
// value into the real edit's state and presses OK.
class TDriver : public TWindow {
 public:
  TDialog* dlg = nullptr;
  std::string png;
  int grabbed = 0;
  std::int64_t OnMessage(const TMsg& m) override {
    if (m.id == MsgCommand && dlg != nullptr) {
      PumpPlatformEvents();
      grabbed = GrabTopDialogPng(png);
      dlg->UserSetText(2000, "7.5");
      dlg->UserClick(kIdOk);
      return 1;
    }
    return DefaultHandling(m);
  }
};

class TShownDialog : public TDistDialog {
 public:
  TWinHandle driver = 0;
  int OnInitDialog() override {
    TDistDialog::OnInitDialog();
    PostMsg(driver, MsgCommand, 1);
    return 1;
  }
};

TEST_F(DialogsTest, TheQtHostShowsTheTemplateWithItsChineseTexts) {
  EnsureClass("dlg-driver");
  TDriver driver;
  ASSERT_TRUE(driver.Create("dlg-driver", "", 0, TRectI{0, 0, 10, 10}, 0, 0));
  DrainQueue();
  driver.png = testing::TempDir() + "qt-dialog.png";
  TShownDialog dlg;
  dlg.driver = driver.Handle();
  driver.dlg = &dlg;
  ASSERT_EQ(&DialogHost(), &DialogHost());  // the Qt host: no test host installed
  EXPECT_EQ(dlg.DoModal(), kIdOk);
  EXPECT_FLOAT_EQ(dlg.value, 750.0f);
  ASSERT_TRUE(driver.grabbed);
  TBitmap shot;
  ASSERT_TRUE(shot.LoadFile(driver.png));
  std::remove(driver.png.c_str());
  EXPECT_EQ(shot.Width(), 310);
  // The label "距离" at (10, 12, 60, 30) and the button "确认" are inked in dark pixels.
  auto dark = [&](TRectI r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        TColour c = shot.Pixel(x, y);
        n += ColourRed(c) + ColourGreen(c) + ColourBlue(c) < 200;
      }
    return n;
  };
  EXPECT_GT(dark(TRectI{10, 12, 60, 30}), 20);
  EXPECT_GT(dark(TRectI{195, 95, 235, 111}), 20);
  EXPECT_EQ(dark(TRectI{10, 120, 100, 126}), 0);
}

// Keys reach the dialog's logic before the control that has the focus: from an edit, which
// leaves them, and from a custom control, whose key message the dialog may use up.
class TKeyedDialog : public TDistDialog {
 public:
  TWinHandle driver = 0;
  std::vector<std::uint32_t> keys;
  int OnInitDialog() override {
    TDistDialog::OnInitDialog();
    PostMsg(driver, MsgCommand, 1);
    return 1;
  }
  int OnKeyDown(std::uint32_t key) override {
    keys.push_back(key);
    return key == KeyF9 ? 1 : 0;
  }
};

// A helper window that runs the test's step for each command posted to it while a dialog
// runs, with the command's number.
class TStepDriver : public TWindow {
 public:
  std::function<void(int)> step;
  std::int64_t OnMessage(const TMsg& m) override {
    if (m.id != MsgCommand || !step) return DefaultHandling(m);
    step(static_cast<int>(m.wparam));
    return 1;
  }
  // Creates the window in a class of that name, with nothing left in the queue.
  bool Start(const char* className) {
    EnsureClass(className);
    const bool made = Create(className, "", 0, TRectI{0, 0, 10, 10}, 0, 0);
    DrainQueue();
    return made;
  }
};

TEST_F(DialogsTest, TheQtHostGivesKeysToTheDialogFirst) {
  TStepDriver driver;
  ASSERT_TRUE(driver.Start("key-driver"));
  TKeyedDialog dlg;
  dlg.driver = driver.Handle();
  driver.step = [&](int step) {
    if (step == 1) {
      PumpPlatformEvents();
      dlg.FocusItem(2000);
      PumpPlatformEvents();
      PressKeyInTopDialog(KeyF8);
      SetFocusWin(dlg.customWindow);
      PumpPlatformEvents();
      PressKeyInTopDialog(KeyF8);
      PressKeyInTopDialog(KeyF9);
      PostMsg(driver.Handle(), MsgCommand, 2);  // after the keys the dialog takes from the queue
    } else {
      dlg.UserClick(kIdCancel);
    }
  };
  EXPECT_EQ(dlg.DoModal(), kIdCancel);
  EXPECT_EQ(dlg.keys, (std::vector<std::uint32_t>{KeyF8, KeyF8, KeyF9}));
  // The control saw the key the dialog left, not the one it used up.
  int f8 = 0, f9 = 0;
  for (const TMsg& m : dlg.spinner.log) {
    if (m.id != MsgKeyDown) continue;
    f8 += m.wparam == KeyF8;
    f9 += m.wparam == KeyF9;
  }
  EXPECT_EQ(f8, 1);
  EXPECT_EQ(f9, 0);
}

// An edit taking and losing the focus in the Qt host: the dialog hears both, and what its
// handler shows on leaving does not take the focus back.
class TFocusDialog : public TKeyedDialog {
 public:
  std::vector<std::pair<int, int>> heard;
  int OnInitDialog() override {
    TKeyedDialog::OnInitDialog();
    SetCheck(2020, 1);
    EnableItem(2060, true);
    return 1;
  }
  int OnCommand(int id, int code) override {
    if (code == CodeFocus || code == CodeKillFocus) {
      heard.emplace_back(id, code);
      if (code == CodeKillFocus && id == 2000) SetItemText(2000, "left");
      return 1;
    }
    return TKeyedDialog::OnCommand(id, code);
  }
};

TEST_F(DialogsTest, TheQtHostTellsTheDialogWhenAnEditTakesAndLosesTheFocus) {
  TStepDriver driver;
  ASSERT_TRUE(driver.Start("focus-driver"));
  TFocusDialog dlg;
  dlg.driver = driver.Handle();
  std::string left;
  driver.step = [&](int) {
    PumpPlatformEvents();
    dlg.FocusItem(2000);
    PumpPlatformEvents();
    dlg.FocusItem(2060);
    PumpPlatformEvents();
    left = dlg.ItemText(2000);
    dlg.UserClick(kIdCancel);
  };
  EXPECT_EQ(dlg.DoModal(), kIdCancel);
  const std::vector<std::pair<int, int>> want{{2000, CodeFocus}, {2000, CodeKillFocus}, {2060, CodeFocus}};
  EXPECT_EQ(dlg.heard, want);
  EXPECT_EQ(left, "left");
}

TEST_F(DialogsTest, MessageBoxesTakeTheirCaptionAndButtonsFromTheKind) {
  struct Case {
    int kind;
    int answer;
    int result;
    const char* caption;
    TBoxButtons buttons;
    TBoxIcon icon;
  } cases[] = {
      {kBoxAsk, kIdYes, 1, "提问", BoxYesNo, BoxIconQuestion},
      {kBoxAsk, kIdNo, 0, "提问", BoxYesNo, BoxIconQuestion},
      {kBoxWarn, kIdOk, 1, "警告", BoxOk, BoxIconWarning},
      {kBoxInform, kIdOk, 1, "提示", BoxOk, BoxIconInformation},
      {0, kIdOk, 1, "提示", BoxOk, BoxIconNone},
      {5001, kIdOk, 1, "标题文字", BoxOk, BoxIconNone},
      {4242, kIdOk, 1, "", BoxOk, BoxIconNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    TTestDialogHost host;
    host.AnswerMessageBox(c.answer);
    EXPECT_EQ(MessageBoxId(5000, c.kind), c.result);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "全清背景图片？");
    EXPECT_EQ(host.boxes[0].caption, c.caption);
    EXPECT_EQ(host.boxes[0].buttons, c.buttons);
    EXPECT_EQ(host.boxes[0].icon, c.icon);
  }
  // Without the caption strings in the table, the warning has an empty caption.
  const TResourceSet empty{};
  const TResourceSet* keep = SetResources(&empty);
  TTestDialogHost host;
  host.AnswerMessageBox(kIdOk);
  EXPECT_EQ(MessageBoxKind(kBoxWarn, "文字"), 1);
  EXPECT_EQ(host.boxes[0].caption, "");
  SetResources(keep);
}

TEST_F(DialogsTest, FileAndColourDialogsGoThroughTheHost) {
  TTestDialogHost host;
  host.AnswerFileDialog("/tmp/a.XIE", {true, false});
  TFileDialogRequest req;
  req.filters = {{"鞋样文件", "*.XIE"}};
  req.checks = {{1, "合入"}, {2, "X反相", true}};
  EXPECT_EQ(RunFileDialog(req), 1);
  EXPECT_EQ(req.fileName, "/tmp/a.XIE");
  EXPECT_TRUE(req.checks[0].checked);
  EXPECT_FALSE(req.checks[1].checked);
  host.CancelColour();
  TColourRequest colour;
  colour.colour = 0x123456;
  EXPECT_EQ(RunColourDialog(colour), 0);
  EXPECT_EQ(colour.colour, 0x123456u);
}

}  // namespace

namespace {

// Qt's own file dialog in Chinese, its detail view included: sizes in KB, types by the
// extension (never the desktop's "unknown"), dates in the Chinese order, and every column as
// wide as what it shows.
TEST(QtFileDialog, SpeaksChineseAndShowsWholeColumns) {
  StartPlatform();
  char folder[] = "/tmp/qolm-fd-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string file = std::string(folder) + "/样板.XIE";
  const std::string blob = std::string(folder) + "/数据";
  const std::string sub = std::string(folder) + "/旧样板";
  std::FILE* f = std::fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  for (int i = 0; i < 1500; ++i) std::fputc('x', f);
  std::fclose(f);
  f = std::fopen(blob.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("\x01\x02", f);
  std::fclose(f);
  ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);

  TFileDialogRequest req;
  req.folder = folder;
  req.filters = {{"所有文件", "*"}};
  std::vector<std::string> texts;
  std::vector<std::vector<std::string>> rows;
  std::vector<TSizeI> columns;
  req.opened = [&](TFileDialogView&) {
    texts = TopFileDialogTexts();
    rows = TopFileDialogRows();
    columns = TopFileDialogColumns();
    CancelTopFileDialog();
  };
  EXPECT_EQ(RunFileDialog(req), 0);
  auto has = [&](const char* english) {
    for (const std::string& t : texts)
      if (t == english) return true;
    return false;
  };
  EXPECT_FALSE(texts.empty());
  for (const char* english : {"Look in:", "File &name:", "Files of type:", "&Open", "Cancel"})
    EXPECT_FALSE(has(english)) << english;

  auto row = [&](const std::string& name) -> std::vector<std::string> {
    for (const auto& r : rows)
      if (!r.empty() && r[0] == name) return r;
    return {};
  };
  const std::vector<std::string> pattern = row("样板.XIE"), data = row("数据"), folderRow = row("旧样板");
  ASSERT_EQ(pattern.size(), 4u);
  ASSERT_EQ(data.size(), 4u);
  ASSERT_EQ(folderRow.size(), 4u);
  EXPECT_EQ(pattern[1], "2 KB");
  EXPECT_EQ(pattern[2], "XIE 文件");
  EXPECT_EQ(data[1], "1 KB");
  EXPECT_EQ(data[2], "文件");
  EXPECT_EQ(folderRow[1], "");
  EXPECT_EQ(folderRow[2], "文件夹");
  // The year first: "2024/5/9 13:05".
  ASSERT_GE(pattern[3].size(), 12u);
  EXPECT_EQ(pattern[3][4], '/');
  for (const auto& r : rows)
    for (const std::string& cell : r)
      for (const char* english : {"unknown", "KiB", "bytes", "Folder", "AM", "PM"})
        EXPECT_EQ(cell.find(english), std::string::npos) << cell;
  ASSERT_EQ(columns.size(), 4u);
  for (std::size_t c = 1; c < columns.size(); ++c) {
    EXPECT_GT(columns[c].cy, 0) << c;
    EXPECT_GE(columns[c].cx, columns[c].cy) << "column " << c << " shows its entries whole";
  }
  std::remove(file.c_str());
  std::remove(blob.c_str());
  rmdir(sub.c_str());
  rmdir(folder);
}

}  // namespace
