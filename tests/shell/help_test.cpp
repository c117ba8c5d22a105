/*
 * Checks the help box from the bytes of its text file to the printed page, then the web link and
 * the About box that holds it. Text files are written to a temporary folder, read back by
 * ReadHelpFile, and followed into the dialog, the page layout and a PDF. DoModal does not return
 * until the box ends, so whatever acts on a box is set up beforehand: a handler queued on the test
 * host, or a timer on a helper window where the Qt host runs the box. Printing also needs a
 * current document, whose printer list it uses. The link's opener is shared state, so tests that
 * replace it keep the former one to put back.
 */
#include "shell/help.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "document/globals.h"
#include "tools/tdocapp.h"
#include "platform/messages.h"
#include "platform/system.h"
#include "resources/menus.h"
#include "resources/shelldialogs.h"
#include "tests/support/platform/fakes.h"
#include "platform/testing.h"
#include "platform/windows.h"
#include "tests/support/platform/test_dialog_host.h"

namespace {

// Binary mode keeps "\r\n" as written. The unnamed stream closes at the end of the statement, so
// the bytes are in the file before the caller reads it, and earlier contents are replaced.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(HelpText, ReadsGbkLinesWithEitherLineEnd) {
  StartPlatform();
  TTempProgramFolder folder;
  const std::string path = folder.File("Qolm.cmt");
  WriteFile(path, Utf8ToGbk("第一行\r\n") + Utf8ToGbk("second line\n") + Utf8ToGbk("末行"));
  // The last line has no line end in the file but gets one in the result. An empty file yields no
  // line at all rather than a single "\n", and a missing file reads the same as an empty one.
  EXPECT_EQ(CDlgHelp::ReadHelpFile(path), "第一行\nsecond line\n末行\n");
  WriteFile(path, "");
  EXPECT_EQ(CDlgHelp::ReadHelpFile(path), "");
  EXPECT_EQ(CDlgHelp::ReadHelpFile(folder.File("missing.cmt")), "");
}

TEST(HelpText, ValidUtf8ShowsAsUtf8AndAnythingElseAsGbk) {
  StartPlatform();
  TTempProgramFolder folder;
  const std::string path = folder.File("notes.txt");
  struct Row {
    const char* name;
    std::string bytes;
    std::string shown;
  } rows[] = {
      {"utf-8", "鞋样\r\n放码 size 38\n", "鞋样\n放码 size 38\n"},
      {"utf-8 with a byte-order mark", "\xEF\xBB\xBF切割\n", "切割\n"},
      {"gbk", Utf8ToGbk("鞋样\n放码\n"), "鞋样\n放码\n"},
      // One GBK line makes the whole file GBK, also lines that would pass as UTF-8.
      {"mixed", "ascii\n" + Utf8ToGbk("描入\n"), "ascii\n描入\n"},
      {"overlong utf-8", "\xC0\xAF\n", GbkToUtf8("\xC0\xAF") + "\n"},
  };
  // The encoding is chosen once for the whole file, and a byte-order mark is not part of the text.
  // C0 AF is an overlong form that strict UTF-8 forbids, so that row must fall through to GBK,
  // where the two bytes make one character.
  for (const Row& r : rows) {
    WriteFile(path, r.bytes);
    EXPECT_EQ(CDlgHelp::ReadHelpFile(path), r.shown) << r.name;
  }
}

TEST(HelpText, TheShippedHelpFileReads) {
  StartPlatform();
  const std::string text = CDlgHelp::ReadHelpFile(ProgramFolder() + "Qolm.cmt");
  EXPECT_NE(text.find("操作指导"), std::string::npos);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  // This also means that the shipped text itself cannot contain an ASCII question mark.
  EXPECT_EQ(text.find('?'), std::string::npos) << "every byte is GBK";
}

// A menu's title or item text as the user reads it: without its key after a tab and
// without the "[&H]" or "&" of its mnemonic.
std::string Shown(const char* text) {
  // A null text counts as empty. The key after the tab goes first, then everything from "[&" on,
  // then any "&" left: "新建[&N]...\tCtrl+N" becomes "新建", and "&Open\tCtrl+O" becomes "Open".
  std::string s = text != nullptr ? text : "";
  if (const std::size_t tab = s.find('\t'); tab != std::string::npos) s.erase(tab);
  if (const std::size_t open = s.find("[&"); open != std::string::npos) s.erase(open);
  std::string out;
  for (char c : s)
    if (c != '&') out += c;
  return out;
}

// Every menu and command the help text names in quotes is one of the main menu's, and what
// it says is in a menu ("“文件”菜单的“新建”") is in that menu.
TEST(HelpText, TheShippedHelpNamesTheMenusAsTheyAre) {
  StartPlatform();
  std::map<std::string, std::set<std::string>> menus;  // a menu's title: everything under it
  std::set<std::string> items;
  // The titles of the popups the walk is currently inside, outermost first; a popup row pushes its
  // title and an end row pops it.
  std::vector<std::string> open;
  for (const TMenuRow& r : MainMenuRows()) {
    if (r.flags & MenuEnd) {
      if (!open.empty()) open.pop_back();
      continue;
    }
    if (r.flags & MenuSeparator) continue;
    const std::string text = Shown(r.text);
    // A row is entered under every open title, so an item of a submenu also counts as being in the
    // outer menu.
    for (const std::string& title : open) menus[title].insert(text);
    if (r.flags & MenuPopup) {
      // Creates the entry even for a popup without rows, so its title is still known as a menu.
      menus[text];
      open.push_back(text);
    } else {
      items.insert(text);
    }
  }
  // Makes sure the walk filed a known item under its menu before the help text is judged by the
  // result.
  ASSERT_TRUE(menus.count("其他") != 0 && menus["其他"].count("本码参数") != 0);

  const std::string text = CDlgHelp::ReadHelpFile(ProgramFolder() + "Qolm.cmt");
  // The commands of the main steps are named as the menus name them.
  for (const char* step : {"新建", "本码参数", "鞋样扩缩", "设备", "切割", "设定"})
    EXPECT_NE(text.find(std::string("“") + step + "”"), std::string::npos) << step;
  std::istringstream help(text);
  int quoted = 0;
  for (std::string line; std::getline(help, line);) {
    std::vector<std::string> names;
    for (std::size_t at = 0; (at = line.find("“", at)) != std::string::npos;) {
      const std::size_t end = line.find("”", at);
      ASSERT_NE(end, std::string::npos) << line;
      // The opening quote takes three bytes in UTF-8. For “文件” at 0 the closing quote is at 9, so
      // the name is the 9 - 0 - 3 = 6 bytes from 3 on.
      names.push_back(line.substr(at + 3, end - at - 3));
      at = end;
    }
    std::vector<std::string> inMenus;
    for (const std::string& name : names)
      if (line.find("“" + name + "”菜单") != std::string::npos) inMenus.push_back(name);
    for (const std::string& name : names) {
      ++quoted;
      EXPECT_TRUE(menus.count(name) != 0 || items.count(name) != 0) << "no menu or command " << name;
      // With no menu named on the line there is nothing more to compare, and a menu's own title
      // need not be inside another menu.
      if (inMenus.empty() || menus.count(name) != 0) continue;
      bool found = false;
      for (const std::string& m : inMenus) found = found || menus[m].count(name) != 0;
      EXPECT_TRUE(found) << name << " is in none of the menus its line names: " << line;
    }
  }
  // Without this the test would pass on a text in which no quotes were found.
  EXPECT_GT(quoted, 40);
}

TEST(HelpText, DialogShowsTheFileUnderTheRightCaption) {
  StartPlatform();
  TTempProgramFolder folder;
  TTestDialogHost host;
  const std::string path = folder.File("Qolm.cmt");
  WriteFile(path, Utf8ToGbk("甲\r\n乙\r\n"));
  struct Row {
    const char* title;
    const char* path;
    const char* caption;
    const char* text;
  } rows[] = {
      {nullptr, path.c_str(), "操作指导", "甲\n乙\n"},
      {"G代码", path.c_str(), "G代码", "甲\n乙\n"},
      {"", nullptr, "操作指导", ""},
      {nullptr, "/nonexistent/Qolm.cmt", "操作指导", ""},
  };
  // A null or empty title gives the default caption, and a null path or an unreadable file gives
  // an empty box that still opens and closes normally.
  for (const Row& r : rows) {
    CDlgHelp dlg(r.title, r.path);
    host.OnNextDialog([&](TDialog& d) {
      EXPECT_EQ(d.Caption(), r.caption);
      EXPECT_EQ(d.ItemText(kHelpEdit), r.text);
      d.UserClick(kIdOk);
    });
    EXPECT_EQ(dlg.DoModal(), kIdOk);
  }
  EXPECT_EQ(host.dialogs, (std::vector<int>{102, 102, 102, 102}));
}

TEST(HelpText, LinesAreLaidOutOneUnderAnother) {
  StartPlatform();
  TRecordingDC rec(2480, 3508);   // A4 at 300 dpi
  const int drawn = CDlgHelp::LayOutText(rec.dc, TSizeI{2480, 3508}, 300, "第一行\n\nthird\n");
  // The result counts rows, and the blank line is one of them: it is drawn as an empty text, which
  // keeps the spacing below it even.
  EXPECT_EQ(drawn, 3);
  std::vector<TDrawRecord> texts;
  for (const TDrawRecord& r : rec.records)
    if (r.op == "TextOut") texts.push_back(r);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].text, "第一行");
  EXPECT_EQ(texts[1].text, "");
  EXPECT_EQ(texts[2].text, "third");
  for (const TDrawRecord& t : texts) {
    EXPECT_EQ(t.args[0], texts[0].args[0]) << "one left margin";
    EXPECT_EQ(t.text.find('\n'), std::string::npos);
  }
  EXPECT_GT(texts[0].args[0], 0);
  EXPECT_GT(texts[1].args[1], texts[0].args[1]);
  EXPECT_EQ(texts[2].args[1] - texts[1].args[1], texts[1].args[1] - texts[0].args[1]);

  // A line wider than the page is wrapped; lines past the bottom go on the next page.
  TRecordingDC small(600, 800);
  // One long line and 60 short ones make 61 lines, so a count above 61 can only come from
  // wrapping.
  std::string text(400, 'x');
  for (int i = 0; i < 60; ++i) text += "\nline";
  int pages = 1;
  std::vector<int> ys;
  int maxX = 0;
  // The callback runs between pages, not before the first, which is why pages starts at 1.
  // Returning 1 lets the layout go on.
  const int rows = CDlgHelp::LayOutText(small.dc, TSizeI{600, 800}, 100, text, [&] {
    ++pages;
    return 1;
  });
  for (const TDrawRecord& r : small.records)
    if (r.op == "TextOut") {
      ys.push_back(r.args[1]);
      maxX = std::max(maxX, r.args[0] + small.dc.TextExtent(r.text).cx);
      EXPECT_LT(r.args[1], 800);
    }
  EXPECT_GT(rows, 61) << "the long line takes several rows";
  EXPECT_EQ(static_cast<int>(ys.size()), rows);
  EXPECT_LE(maxX, 600);
  EXPECT_GT(pages, 1);
  int restarts = 0;
  // Rows run downwards, so a y smaller than the one before marks the top of a new page; there must
  // be one such step for each call of the callback.
  for (std::size_t i = 1; i < ys.size(); ++i) restarts += ys[i] < ys[i - 1];
  EXPECT_EQ(restarts, pages - 1);
  // Without a next page the rest is left out.
  TRecordingDC one(600, 800);
  // With no callback the layout stops at the bottom of the first page and returns only the rows
  // drawn so far.
  EXPECT_LT(CDlgHelp::LayOutText(one.dc, TSizeI{600, 800}, 100, text), rows);
}

// Pages of a PDF file: its page objects.
int PdfPageCount(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int n = 0;
  // The search text also matches the "/Type /Pages" nodes of the page tree. Comparing 12
  // characters, the length of that longer form, leaves those out of the count.
  for (std::size_t at = bytes.find("/Type /Page"); at != std::string::npos; at = bytes.find("/Type /Page", at + 1))
    n += bytes.compare(at, 12, "/Type /Pages") != 0;
  return n;
}

// Print works on the current document, which DocScope sets for the length of a test. Members are
// destroyed in reverse order, so scope must stay declared after doc to let go of the document
// before it is deleted.
class HelpPrinting : public ::testing::Test {
 protected:
  void SetUp() override {
    StartPlatform();
    doc = std::make_unique<TDocApp>();
    scope = std::make_unique<DocScope>(*doc);
    pdf = folder.File("help.pdf");
  }
  TTempProgramFolder folder;
  TTestDialogHost host;
  std::unique_ptr<TDocApp> doc;
  std::unique_ptr<DocScope> scope;
  std::string pdf;
};

TEST_F(HelpPrinting, PrintsIntoTheFirstPrinter) {
  doc->printers.clear();
  CPrinterList pdfPrinter;
  // The "PDF:" prefix followed by a path makes the printer write to that file, so the output can
  // be inspected.
  pdfPrinter.name = "PDF:" + pdf;
  doc->printers.push_back(pdfPrinter);
  const std::string path = folder.File("Qolm.cmt");
  WriteFile(path, Utf8ToGbk("打印第一行\r\n打印第二行\r\n"));
  CDlgHelp dlg(nullptr, path.c_str());
  host.OnNextDialog([](TDialog& d) {
    // The first run prints through the dialog's button, the later ones call Print directly; both
    // have to work while the box is open.
    EXPECT_EQ(d.UserClick(kHelpPrint), 1);
    d.UserClick(kIdOk);
  });
  dlg.DoModal();
  ASSERT_TRUE(std::filesystem::exists(pdf));
  EXPECT_EQ(PdfPageCount(pdf), 1);

  // A long text goes on as many pages as it takes.
  std::string longText;
  for (int i = 0; i < 300; ++i) longText += Utf8ToGbk("第 " + std::to_string(i) + " 行\r\n");
  WriteFile(path, longText);
  CDlgHelp many(nullptr, path.c_str());
  host.OnNextDialog([](TDialog& d) {
    EXPECT_EQ(static_cast<CDlgHelp&>(d).Print(), 1);
    d.EndDialog(kIdOk);
  });
  many.DoModal();
  // The same path is printed to again, so the count shows that the one-page file was replaced.
  EXPECT_GE(PdfPageCount(pdf), 3);

  // An empty text still prints a page.
  std::filesystem::remove(pdf);
  CDlgHelp empty(nullptr, nullptr);
  host.OnNextDialog([](TDialog& d) {
    static_cast<CDlgHelp&>(d).Print();
    d.EndDialog(kIdOk);
  });
  empty.DoModal();
  EXPECT_TRUE(std::filesystem::exists(pdf));
}

TEST_F(HelpPrinting, NothingWithoutAPrinterOrADocument) {
  doc->printers.clear();
  CDlgHelp dlg(nullptr, nullptr);
  // The cases build on each other: no printer, then a printer that cannot be opened, then index 5
  // in a list of one, and last no current document. Each has to return 0 without the dialog having
  // been shown.
  EXPECT_EQ(dlg.Print(), 0);
  CPrinterList bad;
  bad.name = "no such printer";
  doc->printers.push_back(bad);
  EXPECT_EQ(dlg.Print(), 0);
  dlg.printerIndex = 5;
  EXPECT_EQ(dlg.Print(), 0);
  scope.reset();
  EXPECT_EQ(dlg.Print(), 0);
}

// The scheme is matched in either case and must be followed by a host. A space, a line end or a
// user name before the host is enough to turn an address down.
TEST(WebLink, OnlyHttpAddressesOpen) {
  struct Row {
    const char* url;
    int ok;
  } rows[] = {
      {"https://qolm.example.org/", 1},
      {"http://qolm.example.org/hilfe?a=1#x", 1},
      {"HTTPS://Example.org", 1},
      {"https://", 0},
      {"https:///path", 0},
      {"file:///etc/passwd", 0},
      {"javascript:alert(1)", 0},
      {"/usr/bin/xterm", 0},
      {"ftp://example.org/", 0},
      {"https://exa mple.org/", 0},
      {"https://example.org/\n", 0},
      {"https://user@evil.example/", 0},
      {"", 0},
      {"mailto:someone@example.org", 0},
  };
  for (const Row& r : rows) EXPECT_EQ(IsWebAddress(r.url), r.ok) << r.url;
}

TEST(WebLink, ClickOpensTheAddressAndTurnsPurple) {
  StartPlatform();
  TTempProgramFolder folder;
  TToneRecorder tones;
  std::vector<std::string> opened;
  int answer = 1;
  // The opener serves all links, and this one refers to local variables, so the former one is kept
  // to be put back. It records each address it is handed and replies with answer, which the test
  // changes to play a desktop that refuses.
  CStaticLink::TOpener previous = CStaticLink::SetOpener([&](const std::string& url) {
    opened.push_back(url);
    return answer;
  });

  CStaticLink link;
  EXPECT_EQ(link.target, kDefaultAboutAddress);
  EXPECT_EQ(link.Open(), 1);
  EXPECT_EQ(link.visited, 1);
  ASSERT_EQ(opened.size(), 1u);

  // A setting that is no web address never reaches the desktop: a beep, not visited.
  WriteProfileString("Settings", "HomePage", "file:///etc/passwd");
  // The target is read from the HomePage setting when the link is constructed, so each link is
  // made after its setting is written, and the first one keeps the default address.
  CStaticLink local;
  EXPECT_EQ(local.target, "file:///etc/passwd");
  EXPECT_EQ(local.Open(), 0);
  EXPECT_EQ(local.visited, 0);
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_EQ(tones.tones.size(), 1u);

  // The desktop refusing gives the same.
  WriteProfileString("Settings", "HomePage", "https://qolm.example.org/help");
  CStaticLink refused;
  answer = 0;
  EXPECT_EQ(refused.Open(), 0);
  EXPECT_EQ(refused.visited, 0);
  EXPECT_EQ(tones.tones.size(), 2u);

  // Colours: blue, purple once visited.
  TRecordingDC rec(200, 20, 0xFFFFFF);
  refused.Paint(rec.dc);
  EXPECT_EQ(rec.records.back().op, "LineTo");
  bool blue = false;
  // The underline lies on the last pixel row of the text, which starts at y = 2; a text 15 high
  // puts it at 2 + 15 - 1 = 16. Finding the link colour anywhere along that row is enough.
  for (int x = 0; x < 200; ++x) blue |= rec.bitmap.Pixel(x, 2 + rec.dc.TextExtent(refused.target).cy - 1) == MakeColour(0, 0, 255);
  EXPECT_TRUE(blue);
  TRecordingDC rec2(200, 20, 0xFFFFFF);
  // This link was opened successfully above, so its visited mark selects the other colour.
  link.Paint(rec2.dc);
  bool purple = false;
  for (int x = 0; x < 200; ++x) purple |= rec2.bitmap.Pixel(x, 2 + rec2.dc.TextExtent(link.target).cy - 1) == MakeColour(128, 0, 128);
  EXPECT_TRUE(purple);
  CStaticLink::SetOpener(previous);
}

TEST(AboutBox, ShowsOurLinesAndTheBuild) {
  StartPlatform();
  TTempProgramFolder folder;
  TTestDialogHost host;
  std::vector<std::string> opened;
  CStaticLink::TOpener previous = CStaticLink::SetOpener([&](const std::string& url) {
    opened.push_back(url);
    return 1;
  });
  CDlgAbout dlg;
  host.OnNextDialog([&](TDialog& d) {
    auto& about = static_cast<CDlgAbout&>(d);
    EXPECT_EQ(d.Caption(), "版权信息");
    EXPECT_EQ(d.ItemText(kAboutBuild), "Build 03102");
    EXPECT_FALSE(d.ItemText(kAboutProduct).empty());
    EXPECT_FALSE(d.ItemText(kAboutMaker).empty());
    const TWinHandle link = d.ItemWindow(kAboutAddress);
    ASSERT_NE(link, 0u);
    // The link object is attached to the dialog's own address control, so a click on that control
    // reaches it.
    EXPECT_EQ(about.link.Handle(), link);
    EXPECT_EQ(about.link.cursorId, 517);
    // A click on the address opens it.
    TMsg click;
    click.win = link;
    click.id = MsgLButtonDown;
    // The handler empties the queue itself, so the click has been handled before visited is
    // checked.
    PostRecord(click);
    TMsg m;
    while (PendingCount() > 0 && PeekMsg(m, false)) DispatchMsg(m);
    EXPECT_EQ(about.link.visited, 1);
    d.UserClick(kIdOk);
  });
  EXPECT_EQ(dlg.DoModal(), kIdOk);
  EXPECT_EQ(opened, (std::vector<std::string>{kDefaultAboutAddress}));
  EXPECT_EQ(dlg.link.Handle(), 0u) << "the link's window goes with the dialog";
  CStaticLink::SetOpener(previous);
}

// A picture of the About box as the program shows it (on the Qt dialog host), written when
// QOLM_SCREENSHOT_DIR names a folder.
class TGrabber : public TWindow {
 public:
  // Anything but the timer, or a timer before a dialog is set, takes the default path.
  std::int64_t OnMessage(const TMsg& msg) override {
    if (msg.id != MsgTimer || dialog == nullptr) return DefaultHandling(msg);
    // The timer repeats, so it is stopped before events are pumped; otherwise it could fire again
    // during the grab.
    KillTimer(Handle(), 1);
    // Lets the box finish painting before its picture is taken.
    PumpPlatformEvents();
    grabbed = GrabTopDialogPng(path);
    // Ends the modal run, so that DoModal in the test returns.
    dialog->EndDialog(kIdOk);
    return 0;
  }
  TDialog* dialog = nullptr;
  std::string path;
  int grabbed = 0;
};

TEST(AboutBox, Screenshot) {
  const char* dir = std::getenv("QOLM_SCREENSHOT_DIR");
  if (dir == nullptr) GTEST_SKIP() << "QOLM_SCREENSHOT_DIR not set";
  StartPlatform();
  TTempProgramFolder folder;
  TWindowClass cls;
  cls.name = "about-grabber";
  RegisterWindowClass(cls);
  TGrabber grabber;
  ASSERT_TRUE(grabber.Create(cls.name, "", 0, TRectI{0, 0, 10, 10}, 0, 0));
  // No test dialog host is created here, so the box runs on the Qt host and there is a real window
  // to grab.
  CDlgAbout dlg;
  grabber.dialog = &dlg;
  grabber.path = std::string(dir) + "/qolm-about.png";
  // Must be started before DoModal, which blocks; the timer then fires inside the modal loop.
  SetTimer(grabber.Handle(), 1, 300);
  EXPECT_EQ(dlg.DoModal(), kIdOk);
  EXPECT_EQ(grabber.grabbed, 1);
}

}  // namespace

// Presses a key in the topmost dialog when its timer fires, as the user would once the box
// shows, and ends a box that ignored the key with kKeyIgnored.
class TKeyPresser : public TWindow {
 public:
  // Differs from the results a key can give, so a box that did not react shows up in the value
  // DoModal returns.
  static constexpr int kKeyIgnored = -7;
  std::int64_t OnMessage(const TMsg& msg) override {
    if (msg.id != MsgTimer || dialog == nullptr) return DefaultHandling(msg);
    KillTimer(Handle(), 1);
    PumpPlatformEvents();
    pressed = PressKeyInTopDialog(key);
    // A box the key has already closed keeps its own result; only one still running is ended here,
    // which also keeps the test from hanging.
    if (dialog->IsRunning()) dialog->EndDialog(kKeyIgnored);
    return 0;
  }
  TDialog* dialog = nullptr;
  std::uint32_t key = 0;
  int pressed = 0;
};

TEST(AboutBox, EnterEscAndSpaceCloseItOnTheQtHost) {
  StartPlatform();
  TTempProgramFolder folder;
  TWindowClass cls;
  cls.name = "about-keys";
  RegisterWindowClass(cls);
  struct Row {
    std::uint32_t key;
    int result;
  } rows[] = {{KeyReturn, kIdOk}, {KeyEscape, kIdCancel}, {KeySpace, kIdOk}};
  // Space gives the same result as Enter, since it presses the focused button, while Esc cancels.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.key);
    // Each row gets a new window and a new box, so no timer or result carries over from the key
    // before.
    TKeyPresser presser;
    ASSERT_TRUE(presser.Create(cls.name, "", 0, TRectI{0, 0, 10, 10}, 0, 0));
    CDlgAbout dlg;
    presser.dialog = &dlg;
    presser.key = r.key;
    SetTimer(presser.Handle(), 1, 50);
    EXPECT_EQ(dlg.DoModal(), r.result);
    EXPECT_EQ(presser.pressed, 1);
  }
}
