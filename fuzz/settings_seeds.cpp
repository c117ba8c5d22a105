// Writes the seed files of the settings-file fuzz target: the defaults, and settings with
// material points on both pages, non-empty and empty strings.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/settings_targets.h"
#include "document/settingsfile.h"
#include "document/tdat.h"
#include "document/tdoc.h"
#include "geometry/font.h"
#include "geometry/smooth.h"
#include "document/tvector.h"
#include "model/frontstate.h"
#include "model/records.h"
#include "model/pltc.h"

namespace {

using TTargets = TSettingsOwner;


// Serialises into memory first, then writes the bytes in binary mode, so that no newline
// translation alters them. fopen creates no directories, so dir must exist already.
void Seed(const std::string& dir, const char* name, TTargets& t) {
  ByteWriter w;
  SaveSettingsFile(w, t.Refs());
  if (FILE* f = std::fopen((dir + "/" + name).c_str(), "wb")) {
    std::fwrite(w.data().data(), 1, w.size(), f);
    std::fclose(f);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : ".";
  {
    TTargets t;
    SetAllDefaults(t.Refs());
    Seed(dir, "defaults", t);
  }
  {
    TTargets t;
    SetAllDefaults(t.Refs());
    // An empty string is written with count 0, which a later read answers with the constructor's
    // value.
    t.dat.outputKindNames[1].clear();
    t.dat.folders[kFolderPage] = "e:\\plt\\";
    t.front.setup.inputArea = kAreaCustom;
    t.front.lastSaved = "d:\\pwak\\a.XIE";
    // The last point repeats the first, so this outline is closed, while page0 below is left with
    // no outline points.
    t.page1.cut.outline = {{0, 0}, {100, 0}, {100, 50}, {0, 0}};
    t.page1.name.clear();
    t.page0.cut.outline.clear();
    Seed(dir, "edited", t);
  }
  return 0;
}
