/*
 * Checks how Windows-style paths are turned into native ones below a home folder, and the
 * directory split, existence test and folder lookup that take the same kind of path. The home
 * folder is usually passed in; one test sets HOME instead and puts it back. The tests that touch
 * the disk build a small tree under the temporary directory, named with the process id so that
 * parallel runs do not collide, and delete it at the end.
 */
#include "geometry/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

TEST(PathsNative, DriveBecomesHomeAndBackslashesSlashes) {
  struct Row {
    const char* in;
    const char* want;
  } rows[] = {
      {"d:\\pwak\\a.XIE", "/home/u/pwak/a.XIE"},
      {"C:\\", "/home/u/"},
      {"e:data\\b.XIE", "/home/u/data/b.XIE"},
      {"sub\\c.XIE", "sub/c.XIE"},
      {"/already/native", "/already/native"},
      {"", ""},
  };
  for (const Row& r : rows) EXPECT_EQ(NativePath(r.in, "/home/u"), r.want) << r.in;
  EXPECT_EQ(NativePath("d:\\x", "/home/u/"), "/home/u/x");
}

TEST(PathsNative, HomeComesFromTheEnvironment) {
  const char* saved = std::getenv("HOME");
  // A copy is needed: setenv and unsetenv may invalidate the pointer that getenv returned.
  const std::string keep = saved ? saved : "";
  setenv("HOME", "/tmp/somebody", 1);
  EXPECT_EQ(NativePath("d:\\a"), "/tmp/somebody/a");
  unsetenv("HOME");
  EXPECT_EQ(HomeFolder(), "/");
  if (saved) setenv("HOME", keep.c_str(), 1);
}

TEST(PathsDirectory, UpToTheLastSeparator) {
  std::string dir = "before";
  PathDirectory("d:\\data\\a.XIE", dir);
  EXPECT_EQ(dir, "d:\\data\\");
  // With no separator in the path the output keeps its old value, here the one the previous call
  // stored.
  PathDirectory("a.XIE", dir);
  EXPECT_EQ(dir, "d:\\data\\");
  PathDirectory("/home/u/b.XIE", dir);
  EXPECT_EQ(dir, "/home/u/");
}

TEST(PathsExists, FindsEntriesByWindowsPath) {
  namespace fs = std::filesystem;
  const fs::path home = fs::temp_directory_path() / ("qolm-paths-" + std::to_string(getpid()));
  fs::create_directories(home / "pwak");
  // The unnamed stream is destroyed at the end of this statement, so the file is closed before it
  // is looked up.
  std::ofstream(home / "pwak" / "A.XIE") << "x";

  struct Row {
    const char* path;
    int want;
  } rows[] = {
      {"d:\\pwak\\A.XIE", 1}, {"d:\\pwak\\B.XIE", 0}, {"d:\\pwak", 1},
      {"d:\\pwak\\*.XIE", 1}, {"d:\\pwak\\?.XIE", 1}, {"d:\\pwak\\*.PTN", 0},
      {"d:\\pwak\\*.*", 1},   {"d:\\none\\*.*", 0},   {"", 0},
  };
  for (const Row& r : rows) EXPECT_EQ(FileExists(r.path, home.string()), r.want) << r.path;
  fs::remove_all(home);
}

// Folders are found as on a case-blind system: a part not there as written is the folder of
// that name in another case; only what is missing after that is made.
TEST(PathsFolder, FoundWithoutRegardToCase) {
  namespace fs = std::filesystem;
  const fs::path home = fs::temp_directory_path() / ("qolm-folders-" + std::to_string(getpid()));
  fs::create_directories(home / "pwak" / "dxf");
  fs::create_directories(home / "pwak" / "Pic");
  std::ofstream(home / "pwak" / "PLT") << "a file, not a folder";
  const std::string h = home.string(), pwak = h + "/pwak/";
  struct Row {
    const char* folder;
    std::string want;
  } rows[] = {
      {"d:\\pwak\\DXF\\", pwak + "dxf/"},
      {"d:\\PWAK\\pic", pwak + "Pic/"},
      {"d:\\pwak\\DXF\\new\\", pwak + "dxf/new/"},  // made below the folder found
      {"d:\\pwak\\plt\\", pwak + "plt/"},             // a file of that name is no folder
  };
  for (const Row& r : rows) {
    EXPECT_EQ(UseFolder(r.folder, h), r.want) << r.folder;
    // UseFolder must also have made what was missing: plt/ appears beside the file PLT, which
    // needs a case-sensitive file system.
    EXPECT_TRUE(fs::is_directory(r.want)) << r.folder;
  }
  // The folder as written comes first.
  fs::create_directories(home / "pwak" / "DXF");
  EXPECT_EQ(UseFolder("d:\\pwak\\DXF\\", h), pwak + "DXF/");
  fs::remove_all(home);
}

}  // namespace
