// The scanning panel on the test dialog host with a scripted scanner, and one real scan from
// SANE's test backend.
#include "scantool/brel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>

#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/scanner.h"
#include "platform/system.h"
#include "platform/windows.h"
#include "tests/scantool/dib_support.h"
#include "tests/scantool/fake_scan_service.h"
#include "tests/support/platform/fakes.h"
#include "tests/support/platform/test_dialog_host.h"

namespace {

void Pump() {
  TMsg m;
  while (PendingCount() > 0 && PeekMsg(m, false)) DispatchMsg(m);
}

TEST(BrelConfig, TheLastBmpPathLineGivesTheFolder) {
  struct Row {
    const char* text;
    const char* want;
  } rows[] = {{"BMPPATH = E:\\scans", "E:\\scans\\"},
              {"", "D:\\pwak\\bmp\\"},
              {"BMPPATH=a\nOTHER=b\nMYBMPPATH=  c\r\n", "c\\"},
              {"NOEQUALS BMPPATH\n", "D:\\pwak\\bmp\\"}};
  for (const Row& r : rows) EXPECT_EQ(FolderFromConfig(r.text, kBrelDefaultFolder), r.want) << r.text;
}

class BrelPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    StartPlatform();
    CKorvexApp::RegisterClasses();
    if (FindWindowClass(kPreviewClass) == nullptr) {
      TWindowClass c;
      c.name = kPreviewClass;
      RegisterWindowClass(c);
    }
    previous = SetResources(&BrelResources());
    std::filesystem::create_directories(folder.File("scans"));
  }
  void TearDown() override { SetResources(previous); }

  // Runs the panel with its folder in the temporary folder; the step acts in it.
  void Run(const std::function<void(CBrelDlg&)>& step) {
    CBrelDlg panel;
    panel.workingFolder = folder.File("scans/");
    panel.configPath = folder.File("none.cfg");
    host.OnNextDialog([&](TDialog& d) {
      step(panel);
      if (d.IsRunning()) d.UserClick(kIdCancel);
    });
    panel.DoModal();
  }
  // Scans one image of the fake scanner.
  void Scan(CBrelDlg& panel) {
    service.images.push_back({MakeDib(16, 8, 1)});
    panel.UserClick(kBrelScan);
    Pump();
  }
  bool Exists(const char* name) { return std::filesystem::exists(folder.File(std::string("scans/") + name)); }

  TTempProgramFolder folder;
  TFakeScanService service;
  TTestDialogHost host;
  const TResourceSet* previous = nullptr;
};

// The default folder shows as it lies on this system and is made at this first use.
TEST_F(BrelPanel, TheDefaultFolderShowsItsRealPathAndIsMade) {
  CBrelDlg panel;
  panel.workingFolder = kBrelDefaultFolder;
  panel.configPath = folder.File("none.cfg");
  host.OnNextDialog([&](TDialog& d) {
    EXPECT_EQ(d.ItemText(kBrelFolder), folder.Home() + "pwak/bmp/");
    d.UserClick(kIdCancel);
  });
  panel.DoModal();
  EXPECT_TRUE(std::filesystem::is_directory(folder.Home() + "pwak/bmp"));
  EXPECT_EQ(panel.workingFolder, kBrelDefaultFolder);  // the stored form stays
}

TEST_F(BrelPanel, ScansAreNumberedAndListedAndTheCounterWraps) {
  Run([&](CBrelDlg& p) {
    EXPECT_EQ(p.TwainState(), 3);
    EXPECT_EQ(p.IsItemEnabled(kBrelScan), 1);
    EXPECT_EQ(p.ItemText(kBrelFolder), folder.File("scans/"));
    Scan(p);
    EXPECT_TRUE(Exists("1.bmp"));
    EXPECT_EQ(p.counter.value, 2);
    ASSERT_EQ(p.ItemCount(kBrelFileList), 1);
    EXPECT_EQ(p.ItemString(kBrelFileList, p.Selection(kBrelFileList)), "1.bmp");
    EXPECT_TRUE(p.preview.HasImage());
    EXPECT_EQ(p.TwainState(), 3) << "every scan ends with the source closed";

    p.counter.value = 9;
    Scan(p);
    EXPECT_TRUE(Exists("9.bmp"));
    EXPECT_EQ(p.counter.value, 1);
    EXPECT_EQ(p.ItemString(kBrelFileList, p.Selection(kBrelFileList)), "9.bmp");

    // 1.bmp is there: replaced only when the user says so.
    host.AnswerMessageBox(kIdNo);
    const auto before = std::filesystem::last_write_time(folder.File("scans/1.bmp"));
    Scan(p);
    EXPECT_EQ(p.counter.value, 1) << "not written: the counter stays";
    EXPECT_EQ(std::filesystem::last_write_time(folder.File("scans/1.bmp")), before);
    host.AnswerMessageBox(kIdYes);
    Scan(p);
    EXPECT_EQ(p.counter.value, 2);
    EXPECT_EQ(p.ItemString(kBrelFileList, p.Selection(kBrelFileList)), "1.bmp") << "the listed name is selected";
    EXPECT_TRUE(service.shownUI == false) << "the preview box is off";
  });
}

TEST_F(BrelPanel, AFileThatCannotBeWrittenIsReportedAndTheCounterStays) {
  Run([&](CBrelDlg& p) {
    p.workingFolder = folder.File("plain-file/");
    std::ofstream(folder.File("plain-file")) << "x";   // a file where the folder should be
    host.AnswerMessageBox(kIdOk);
    Scan(p);
    EXPECT_EQ(p.counter.value, 1);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_NE(host.boxes[0].text.find("无法写入"), std::string::npos);
    EXPECT_TRUE(p.preview.HasImage()) << "the image is still shown";
    EXPECT_EQ(p.TwainState(), 3);
  });
}

TEST_F(BrelPanel, AnAbsentOrFailingScannerIsReportedAndNothingWritten) {
  service.openSource = ScanRcFailure;
  Run([&](CBrelDlg& p) {
    host.AnswerMessageBox(kIdOk);
    p.UserClick(kBrelScan);
    Pump();
    EXPECT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(p.TwainState(), 3);
    service.openSource = ScanRcSuccess;
    host.AnswerMessageBox(kIdOk);
    p.UserClick(kBrelScan);   // no image queued: the transfer fails
    Pump();
    EXPECT_EQ(host.boxes.size(), 2u);
    EXPECT_EQ(p.counter.value, 1);
  });
  EXPECT_FALSE(Exists("1.bmp"));
}

TEST_F(BrelPanel, DeletingSelectsTheNeighbourAndOnlyBitmapsOfTheFolderGo) {
  for (const char* name : {"1.bmp", "2.bmp", "3.bmp", "notes.txt"})
    std::ofstream(folder.File(std::string("scans/") + name)) << "x";
  Run([&](CBrelDlg& p) {
    ASSERT_EQ(p.ItemCount(kBrelFileList), 3) << "bitmaps only";
    p.UserSelect(kBrelFileList, 2);
    p.OnDeleteImage();
    EXPECT_FALSE(Exists("3.bmp"));
    ASSERT_EQ(p.ItemCount(kBrelFileList), 2);
    EXPECT_EQ(p.Selection(kBrelFileList), 1) << "the new last entry";
    p.UserSelect(kBrelFileList, 0);
    p.OnDeleteImage();
    p.OnDeleteImage();
    EXPECT_EQ(p.ItemCount(kBrelFileList), 0);
    EXPECT_FALSE(p.preview.HasImage());
    p.OnDeleteImage();   // nothing selected: nothing happens
  });
  EXPECT_TRUE(Exists("notes.txt"));
}

TEST_F(BrelPanel, TheAboutBoxOpens) {
  Run([&](CBrelDlg& p) {
    host.OnNextDialog([](TDialog& d) { d.UserClick(kIdOk); });
    p.UserClick(kBrelAbout);
  });
  EXPECT_EQ(host.dialogs, (std::vector<int>{kBrelPanelTemplate, kBrelAboutTemplate}));
}

// SANE's virtual scanner, configured by a dll.conf that lists only it.
TEST_F(BrelPanel, ScansFromSanesTestBackendInLineArtAndGreyChosenByItsModel) {
  const std::string config = folder.File("sane");
  std::filesystem::create_directories(config);
  std::ofstream(config + "/dll.conf") << "test\n";
  setenv("SANE_CONFIG_DIR", config.c_str(), 1);
  // Held open so that the backend stays loaded after the service lets it go.
  void* backend = nullptr;
  for (const char* dir : {"/usr/lib/x86_64-linux-gnu/sane/", "/usr/lib/aarch64-linux-gnu/sane/", "/usr/lib/sane/"})
    if (backend == nullptr) backend = dlopen((std::string(dir) + "libsane-test.so.1").c_str(), RTLD_NOW);
  TScanService* fake = SetScanService(nullptr);
  // The backend scans 80 x 100 mm; the bitmap's header says at what resolution, so that
  // the main program takes the scan at its true size.
  // A resolution left as the window shows it is the device's own, 50 dpi.
  struct Row {
    int mode;
    int depth;
    int dpi;
    bool typed;
  } rows[] = {{1, 8, 50, false}, {0, 1, 300, true}, {1, 8, 75, true}};
  std::vector<std::string> shown;
  Run([&](CBrelDlg& p) {
    // The scanner choice names the devices by maker and model, not by their code names
    // ("test:0"); the first is taken.
    host.OnNextDialog([&](TDialog& d) {
      EXPECT_EQ(d.Caption(), "选择扫描仪");
      for (int i = 0; i < d.ItemCount(1000); ++i) shown.push_back(d.ItemString(1000, i));
      d.UserClick(kIdOk);
    });
    p.UserClick(kBrelSelectScanner);
    Pump();
    // With 打开预览 the scanner's own settings come first: the mode and resolution there.
    // Before one is typed, the resolution shown is the one the scan would have: the
    // device's own.
    p.UserClick(kBrelPreviewBox);
    for (const Row& r : rows) {
      const int index = static_cast<int>(&r - rows);
      host.OnNextDialog([&](TDialog& d) {
        EXPECT_EQ(d.Caption(), "扫描设置");
        EXPECT_EQ(d.ItemText(1002), index < 2 ? "50" : "300");
        d.UserSelect(1001, r.mode);
        if (r.typed) d.UserSetText(1002, std::to_string(r.dpi));
        d.UserClick(kIdOk);
      });
      p.UserClick(kBrelScan);
      Pump();
      const int number = p.counter.value - 1;
      ASSERT_EQ(number, index + 1) << "written";
      const std::string path = folder.File("scans/" + std::to_string(number) + ".bmp");
      CDIB dib;
      ASSERT_EQ(dib.Load(path.c_str()), 1);
      EXPECT_EQ(dib.bitsPerPixel, r.depth);
      EXPECT_GT(dib.width, 0);
      const int ppm = static_cast<int>(std::lround(r.dpi * 10000.0 / 254.0));
      EXPECT_EQ(dib.pixelsPerMetreX, ppm) << r.dpi << " dpi";
      EXPECT_EQ(dib.pixelsPerMetreY, ppm) << r.dpi << " dpi";
      EXPECT_NEAR(dib.width * 1000.0 / dib.pixelsPerMetreX, 80.0, 1000.0 / ppm) << "mm across";
      EXPECT_NEAR(dib.height * 1000.0 / dib.pixelsPerMetreY, 100.0, 1000.0 / ppm) << "mm along";
      const std::string cmd = "identify -format '%w %h' '" + path + "'";
      FILE* f = popen(cmd.c_str(), "r");
      char buf[64] = {};
      ASSERT_NE(f, nullptr);
      const std::size_t n = fread(buf, 1, sizeof buf - 1, f);
      pclose(f);
      EXPECT_EQ(std::string(buf, n), std::to_string(dib.width) + " " + std::to_string(dib.height));
    }
    // Cancelled settings close the source without a scan.
    host.OnNextDialog([](TDialog& d) { d.UserClick(kIdCancel); });
    p.UserClick(kBrelScan);
    Pump();
    EXPECT_EQ(p.TwainState(), 3);
    EXPECT_EQ(p.counter.value, 4);
  });
  ScanOptions() = TScanOptions{};
  SetScanService(fake);
  unsetenv("SANE_CONFIG_DIR");
  (void)backend;   // stays loaded until the process ends
  EXPECT_EQ(shown, (std::vector<std::string>{"Noname frontend-tester", "Noname frontend-tester #2"}));
}

}  // namespace
