// Profile store, program folder, GBK text, the single-copy lock, tones, printing, the date.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "geometry/paths.h"
#include "platform/feedback.h"
#include "platform/printers.h"
#include "platform/system.h"
#include "tests/support/platform/fakes.h"

namespace {

// Checks the system services by their outward effects, such as files written, locks refused, tones
// recorded and the first bytes of a PDF. Much of the state behind them belongs to the whole
// process, so the tests swap it for the length of a scope. TTempProgramFolder moves the program
// folder and with it the profile, TEnvScope changes an environment variable, and TToneRecorder
// collects the tones. The first two put the old state back when they go.
TEST(Profile, ValuesRoundTripUnderTheirSectionAndFallBackWhenMissing) {
  TTempProgramFolder folder;
  EXPECT_EQ(ProfileInt("Settings", "Number", 4), 4);
  // Zero differs from the fallback 4, so the later read shows that a stored 0 does not count as
  // missing.
  EXPECT_TRUE(WriteProfileInt("Settings", "Number", 0));
  EXPECT_TRUE(WriteProfileString("Settings", "DefaultPath", "d:\\扫描\\"));
  EXPECT_EQ(ProfileInt("Settings", "Number", 4), 0);
  EXPECT_EQ(ProfileString("Settings", "DefaultPath", ""), "d:\\扫描\\");
  // The key was written under Settings only, so another section has to give the fallback.
  EXPECT_EQ(ProfileString("Other", "DefaultPath", "none"), "none");
  // The values live in the store, not in the process.
  std::ifstream ini(folder.File("profile.ini"));
  std::string text((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("[Settings]"), std::string::npos);
}

TEST(ProgramFolder, EndsWithASeparatorSoDataFilesFollowDirectly) {
  const std::string& real = ProgramFolder();
  ASSERT_FALSE(real.empty());
  EXPECT_EQ(real.back(), '/');
  EXPECT_TRUE(FileExists(real + "test_platform"));
  {
    TTempProgramFolder folder;
    EXPECT_EQ(ProgramFolder(), folder.Path());
    std::ofstream(ProgramFolder() + "Qolm.dat") << "x";
    EXPECT_TRUE(FileExists(folder.File("Qolm.dat")));
  }
  EXPECT_EQ(ProgramFolder(), real);
}

TEST(Gbk, RoundTripsAndMarksWhatDoesNotConvert) {
  struct Case {
    const char* name;
    std::string gbk;
    std::string utf8;
  } cases[] = {
      {"ascii", "a.XIE 12", "a.XIE 12"},
      {"chinese", "\xCC\xE1\xCE\xCA", "提问"},
      {"mixed", "\xBE\xAF\xB8\xE6:1", "警告:1"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool ok = false;
    EXPECT_EQ(GbkToUtf8(c.gbk, &ok), c.utf8);
    EXPECT_TRUE(ok);
    EXPECT_EQ(Utf8ToGbk(c.utf8, &ok), c.gbk);
    EXPECT_TRUE(ok);
  }
  bool ok = true;
  // A lead byte cut off at the end, and a character GBK lacks.
  EXPECT_EQ(GbkToUtf8("ab\xCC", &ok), "ab?");
  EXPECT_FALSE(ok);
  ok = true;
  // The literal is split because a hex escape takes in every hex digit that follows: unsplit, the
  // b would join the 80 before it. Only the neighbours of the lost character are checked, not what
  // replaces it.
  EXPECT_EQ(Utf8ToGbk("a\xF0\x9F\x98\x80" "b", &ok).substr(0, 1), "a");
  EXPECT_FALSE(ok);
  EXPECT_EQ(Utf8ToGbk("a\xF0\x9F\x98\x80" "b").back(), 'b');
}

TEST(SingleCopy, ASecondHolderIsRefusedUntilTheFirstEnds) {
  // The process id keeps test runs at the same time from refusing each other's locks.
  std::string name = "qolm-test-" + std::to_string(::getpid());
  {
    TSingleCopyLock first(name);
    ASSERT_TRUE(first.Acquired());
    // Same process, same name: the lock must exclude a second object, not merely a second process.
    TSingleCopyLock second(name);
    EXPECT_FALSE(second.Acquired());
  }
  TSingleCopyLock again(name);
  EXPECT_TRUE(again.Acquired());
  std::remove(again.Path().c_str());
}

// Restores one environment variable when it goes.
class TEnvScope {
 public:
  TEnvScope(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    // Copied, because a later setenv or unsetenv may invalidate the pointer from getenv.
    if (had_) old_ = old;
    if (value != nullptr) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~TEnvScope() {
    if (had_) setenv(name_, old_.c_str(), 1);
    else unsetenv(name_);
  }
 private:
  // Not copied: the name must outlive the object, as the string literals used here do.
  const char* name_;
  // Keeps a variable that was unset apart from one set to an empty text, so that it ends up unset
  // again.
  bool had_ = false;
  std::string old_;
};

TEST(SingleCopy, WithoutARuntimeFolderTheLockStaysTheUsers) {
  TTempProgramFolder home;
  TEnvScope runtime("XDG_RUNTIME_DIR", nullptr);
  TEnvScope cache("XDG_CACHE_HOME", nullptr);
  TEnvScope homeVar("HOME", home.Path().c_str());
  const std::string name = "qolm-test-" + std::to_string(::getpid());
  TSingleCopyLock lock(name);
  ASSERT_TRUE(lock.Acquired());
  EXPECT_NE(lock.Path(), "/tmp/" + name + ".lock") << "a lock every user shares";
  const std::string dir = lock.Path().substr(0, lock.Path().rfind('/'));
  struct stat st {};
  ASSERT_EQ(::stat(dir.c_str(), &st), 0) << dir;
  EXPECT_EQ(st.st_uid, ::getuid()) << dir;
  // Write access to the folder would let other users remove or replace the lock file.
  EXPECT_EQ(st.st_mode & (S_IWGRP | S_IWOTH), 0u) << dir;
  TSingleCopyLock second(name);
  EXPECT_FALSE(second.Acquired());
  std::remove(lock.Path().c_str());
}

TEST(Tones, TheThreeTonesAndTheSpeakerRange) {
  TToneRecorder rec;
  BeepHigh();
  BeepMid();
  BeepLow();
  // Both limits are included: 20 and 5000 sound, while 19, 5001, 0 and 65535 leave no record.
  for (int f : {19, 20, 5000, 5001, 0, 65535}) SpeakerTone(static_cast<std::uint16_t>(f));
  std::vector<std::pair<int, int>> want{{500, 80}, {150, 80}, {80, 80}, {20, 80}, {5000, 80}};
  EXPECT_EQ(rec.tones, want);
}

TEST(Printing, OneDocumentOfOnePageToPdf) {
  TTempProgramFolder folder;
  std::string pdf = folder.File("page.pdf");
  TPrinterInfo info;
  ASSERT_TRUE(QueryPrinter("PDF:" + pdf, info));
  EXPECT_EQ(info.paperWidthMm, 210);
  EXPECT_EQ(info.paperHeightMm, 297);
  EXPECT_EQ(info.dpiX, 300);
  TPrintJob job;
  ASSERT_TRUE(job.Begin("PDF:" + pdf, "操作指导"));
  EXPECT_EQ(job.PageSize().cx, info.widthPixels);
  job.Dc().SelectFont(TFontDesc{"宋体", 60});
  job.Dc().TextOut(100, 100, "操作指导");
  job.Dc().Rectangle(TRectI{100, 300, 1000, 800});
  EXPECT_TRUE(job.End());
  EXPECT_FALSE(job.End());
  std::ifstream in(pdf, std::ios::binary);
  std::string head(5, '\0');
  in.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");
  EXPECT_FALSE(QueryPrinter("no printer of this name", info));
  // Whatever printers exist, the default one comes first; a PDF file named in the profile
  // comes last, with its paper.
  WriteProfileString("Printers", "PDF", pdf);
  std::vector<TPrinterInfo> all = EnumeratePrinters();
  // Starts at 1, as a default printer may stand only in first place; a list without a default
  // passes too.
  for (std::size_t i = 1; i < all.size(); ++i) EXPECT_FALSE(all[i].isDefault);
  // Has to stop the test on an empty list, where back() would be undefined.
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.back().name, "PDF:" + pdf);
  EXPECT_EQ(all.back().port, "file");
  EXPECT_EQ(all.back().paperWidthMm, 210);
}

// Only ranges are checked, as the date comes from the running machine; a clock set before 2024
// fails.
TEST(LocalTime, IsAPlausibleCalendarDate) {
  TLocalTime d = LocalTime();
  EXPECT_GE(d.year, 2024);
  EXPECT_GE(d.month, 1);
  EXPECT_LE(d.month, 12);
  EXPECT_GE(d.day, 1);
  EXPECT_LE(d.day, 31);
}

}  // namespace
