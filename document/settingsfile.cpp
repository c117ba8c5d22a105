#include "document/settingsfile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <sys/stat.h>

#include "document/globals.h"
#include "document/tdat.h"
#include "document/tdoc.h"
#include "geometry/filebytes.h"
#include "geometry/font.h"
#include "geometry/smooth.h"
#include "document/tvector.h"
#include "model/file/xie.h"
#include "model/frontstate.h"
#include "model/records.h"
#include "model/sizesystems.h"
#include "model/cutsettings.h"
#include "model/pltc.h"

namespace {

// Only these series flags are kept from one run to the next.
constexpr uint32_t kKeptSeriesFlags = 0x30000;
// Longest path or name string taken from the file.
constexpr std::size_t kMaxPathBytes = 4096;

// The front-screen setup: the block's values where they are usable, else the preset's.
void LoadFrontSetup(ByteReader& r, TFrontSetup& setup) {
  const TFrontSetup preset = setup;
  ReadFrontSetup(r, setup);
  if (setup.inputArea < kAreaA3 || setup.inputArea > kAreaCustom) setup.inputArea = preset.inputArea;
  // A custom area of no size would leave nothing to fit the view to.
  if (!(setup.customWidth > 0.0f) || !(setup.customHeight > 0.0f)) {
    setup.customWidth = preset.customWidth;
    setup.customHeight = preset.customHeight;
  }
}

// Cut settings, material points and name of one page.
void LoadPage(ByteReader& r, PLTC& page) {
  const TCutSettings preset = page.cut;
  TCutSettings& cut = page.cut;
  if (ReadCutSettingsBlock(r, cut) && !cut.outline.empty()) {
    // Points follow exactly when the block says the outline has some.
    if (!ReadCutSettingsPoints(r, cut)) cut.outline = preset.outline;
  }
  if (cut.deviceIndex < 0) cut.deviceIndex = preset.deviceIndex;
  if (!(cut.customWidth > 0.0f) || !(cut.customHeight > 0.0f)) {
    cut.customWidth = preset.customWidth;
    cut.customHeight = preset.customHeight;
  }
  if (cut.materialIndex < 0 || cut.materialIndex >= kMaterialCount)
    cut.materialIndex = preset.materialIndex;
  if (cut.portIndex < 0 || cut.portIndex >= kPortCount) cut.portIndex = preset.portIndex;
  if (cut.cuttingMethod < 1 || cut.cuttingMethod > 2) cut.cuttingMethod = preset.cuttingMethod;
  if (cut.extension < 0 || cut.extension > 4) cut.extension = preset.extension;
  if (cut.stopPosition < 0 || cut.stopPosition > 5) cut.stopPosition = preset.stopPosition;
  if (cut.outputMode < 1 || cut.outputMode > 3) cut.outputMode = preset.outputMode;
  if (cut.anchor < 0 || cut.anchor > 4) cut.anchor = preset.anchor;
  for (std::size_t i = 0; i < cut.materials.size(); ++i) {
    int32_t& repeat = cut.materials[i].repeat;
    if (repeat < 0 || repeat > 9) repeat = preset.materials[i].repeat;
  }
  // Scales divide coordinates on output.
  for (auto [field, fallback] : {std::pair{&cut.drawingScale, preset.drawingScale},
                                 std::pair{&cut.printScaleX, preset.printScaleX},
                                 std::pair{&cut.printScaleY, preset.printScaleY}})
    if (*field == 0.0f) *field = fallback;
  ReadSettingsString(r, page.name, kUntitledName, kMaxPathBytes);
}

// Every default, with the strings the file stores by count left as their constructors
// leave them (a count of 0 keeps the string, so an empty string read back stays empty).
void PresetForRead(const TSettingsTargets& t) {
  SetAllDefaults(t);
  t.vector.folder.clear();
  for (std::string& s : t.dat.outputKindNames) s.clear();
  for (std::string& s : t.dat.folders) s.clear();
}

void CopyKept(const TSettingsTargets& t) {
  if (!t.kept) return;
  t.kept->flags = t.series.flags;
  t.kept->sizeSystem = t.series.system;
  t.kept->shoeClass = t.series.shoeClass;
  t.kept->labelFlags = t.series.labelFlags;
}

}  // namespace

TSettingsTargets DocumentSettingsTargets(TDoc& doc) {
  return TSettingsTargets{Vector(),           Smoother(),  StrokeFont(),
                          Dat(),              doc.pattern.series, doc.front,
                          {&doc.pages[0], &doc.pages[1]}, &doc.kept};
}

bool ReadSettingsString(ByteReader& r, std::string& s, const std::string& fallback,
                        std::size_t maxBytes) {
  const int32_t count = r.I32();
  if (!r.ok()) {
    s = fallback;
    return false;
  }
  if (count <= 0) return true;
  const auto n = static_cast<std::size_t>(count);
  if (n > maxBytes) {
    r.Skip(n);
    s = fallback;
    return r.ok();
  }
  std::string bytes = r.Bytes(n);
  if (!r.ok()) {
    s = fallback;
    return false;
  }
  const std::size_t zero = bytes.find('\0');
  if (zero != std::string::npos) bytes.resize(zero);
  s = std::move(bytes);
  return true;
}

void WriteSettingsString(ByteWriter& w, const std::string& s) {
  // The count is a signed word; nothing this program holds comes near it.
  const std::size_t n = std::min<std::size_t>(s.size(), INT32_MAX);
  w.I32(static_cast<int32_t>(n));
  if (n > 0) w.Raw(s.data(), n);
}

void SetAllDefaults(const TSettingsTargets& t) {
  t.vector.SetDefaults();
  t.smooth.SetDefaults();
  t.font.SetDefaults();
  t.dat.SetDefaults();
  t.series.flags = kKeptSeriesFlags;
  t.series.system = 0;
  t.series.shoeClass = 3;
  t.series.labelFlags = 1;
  InitOutputSetup(t.front.setup);
  t.front.lastSaved = kUntitledName;
  for (PLTC* page : t.pages) {
    if (!page) continue;
    page->cut.Reset();
    page->name = kUntitledName;
  }
}

int LoadSettingsFile(ByteReader& r, const TSettingsTargets& t) {
  PresetForRead(t);
  t.vector.ReadSettings(r);
  t.smooth.Read(r);
  t.font.Read(r);
  t.dat.Load(r);
  {
    const uint32_t flags = r.U32();
    if (r.ok()) t.series.flags = flags & kKeptSeriesFlags;
    const int32_t system = r.I32();
    if (r.ok() && system >= 0 && system < kSizeSystemCount) t.series.system = system;
    const int32_t shoeClass = r.I32();
    if (r.ok() && shoeClass >= 0 && shoeClass < kShoeClassCount) t.series.shoeClass = shoeClass;
    const uint32_t labels = r.U32();
    if (r.ok()) t.series.labelFlags = labels;
  }
  LoadFrontSetup(r, t.front.setup);
  ReadSettingsString(r, t.front.lastSaved, kUntitledName, kMaxPathBytes);
  for (PLTC* page : t.pages) {
    if (page) {
      LoadPage(r, *page);
    } else {
      PLTC scratch;  // keeps the reader in step when a caller has no page to fill
      scratch.cut.Reset();
      LoadPage(r, scratch);
    }
  }
  return r.ok() ? 1 : 0;
}

void SaveSettingsFile(ByteWriter& w, const TSettingsTargets& t) {
  t.series.flags &= kKeptSeriesFlags;
  t.vector.WriteSettings(w);
  t.smooth.Write(w);
  t.font.Write(w);
  t.dat.Save(w);
  w.U32(t.series.flags);
  w.I32(t.series.system);
  w.I32(t.series.shoeClass);
  w.U32(t.series.labelFlags);
  WriteFrontSetup(t.front.setup, w);
  WriteSettingsString(w, t.front.lastSaved);
  for (PLTC* page : t.pages) {
    if (page) {
      WriteCutSettingsBlock(page->cut, w);
      WriteCutSettingsPoints(page->cut, w);
      WriteSettingsString(w, page->name);
    } else {
      PLTC scratch;
      scratch.cut.Reset();
      WriteCutSettingsBlock(scratch.cut, w);
      WriteCutSettingsPoints(scratch.cut, w);
      WriteSettingsString(w, scratch.name);
    }
  }
}

std::string SettingsFilePath(const std::string& folder) {
  std::string path = folder;
  if (!path.empty() && path.back() != '/') path += '/';
  return path + kSettingsFileName;
}

TSettingsRead ReadSettingsFile(const std::string& folder, const TSettingsTargets& t) {
  std::vector<uint8_t> bytes;
  TSettingsRead result;
  switch (ReadFileBounded(SettingsFilePath(folder), kMaxSettingsFileBytes, bytes)) {
    case TFileRead::kRead: {
      // Only a file read whole, to its last byte, is taken: values after a cut, or a file
      // that is not ours, cannot be told from good ones.
      ByteReader r(bytes.data(), bytes.size());
      if (LoadSettingsFile(r, t) == 1 && r.AtEnd()) {
        result = kSettingsLoaded;
      } else {
        SetAllDefaults(t);
        result = kSettingsUnreadable;
      }
      break;
    }
    case TFileRead::kMissing:
      SetAllDefaults(t);
      result = kSettingsMissing;
      break;
    default:
      SetAllDefaults(t);
      result = kSettingsUnreadable;
      break;
  }
  t.dat.settingsFileRead = result != kSettingsUnreadable;
  CopyKept(t);
  t.dat.CreatePens();
  return result;
}

bool KeepSettingsFileAside(const std::string& folder, TDat& dat, std::string& keptPath) {
  if (!KeepFileAside(SettingsFilePath(folder), keptPath)) return false;
  dat.settingsFileRead = true;
  return true;
}

int WriteSettingsFile(const std::string& folder, const TSettingsTargets& t) {
  t.dat.DeletePens();
  if (!t.dat.settingsFileRead) return 0;
  ByteWriter w;
  SaveSettingsFile(w, t);
  return SaveFileAtomically(SettingsFilePath(folder), w.data()) ? 1 : 0;
}
