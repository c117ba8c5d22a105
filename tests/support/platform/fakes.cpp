/*
 * Redirects the program folder, profile file and HOME into a temporary directory for an object's
 * lifetime, records drawing on a bitmap, and captures a shell command's output.
 */
#include "tests/support/platform/fakes.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/system.h"

TTempProgramFolder::TTempProgramFolder() {
  // mkdtemp rewrites the X's in place; if it fails, path_ stays empty and HOME is left alone.
  std::string tmpl = (std::filesystem::temp_directory_path() / "qolm-folder-XXXXXX").string();
  if (char* made = mkdtemp(tmpl.data())) path_ = std::string(made) + "/";
  previous_ = ProgramFolder();
  SetProgramFolder(path_);
  SetProfileFile(path_ + "profile.ini");
  if (const char* home = std::getenv("HOME")) {
    hadHome_ = true;
    previousHome_ = home;
  }
  if (!path_.empty()) {
    home_ = path_ + "home/";
    std::error_code ec;
    std::filesystem::create_directories(home_, ec);
    setenv("HOME", home_.substr(0, home_.size() - 1).c_str(), 1);
  }
}

TTempProgramFolder::~TTempProgramFolder() {
  // A HOME that was not set before is removed again, not left empty.
  if (hadHome_) setenv("HOME", previousHome_.c_str(), 1);
  else unsetenv("HOME");
  SetProfileFile("");
  SetProgramFolder(previous_);
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

// dc draws on bitmap, so bitmap must stay declared before it.
TRecordingDC::TRecordingDC(int width, int height, TColour fill) : bitmap(width, height, fill), dc(bitmap) {
  dc.SetObserver(this);
}

std::string CommandOutput(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}
