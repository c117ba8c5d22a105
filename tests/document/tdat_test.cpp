/*
 * Exercises the settings file Qolm.dat and the small operations of TDat. Customise fills a
 * TTargets with settings unlike the defaults, Bytes() turns it into the file image, OffsetsOf
 * finds where the blocks begin in that image, and PutU32 patches single words before LoadBytes
 * reads the result into a fresh TTargets. The tests on disk go through ReadSettingsFile and
 * WriteSettingsFile instead, and there dat.settingsFileRead links the two: it is set when a file
 * was loaded, was missing or was kept aside, and the successful writes here all follow one of
 * these or set it by hand. The last tests cover flag wrapping, colours and pens, and the binding
 * to a real document.
 */
#include "tests/support/settings_targets.h"
#include "document/tdat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include "document/settingsfile.h"
#include "document/globals.h"
#include "document/tdoc.h"
#include "tools/tdocapp.h"
#include "geometry/font.h"
#include "geometry/smooth.h"
#include "document/tvector.h"
#include "model/frontstate.h"
#include "model/records.h"
#include "model/cutsettings.h"
#include "model/pltc.h"
#include "tests/support/platform/fakes.h"

namespace {

using TTargets = TSettingsOwner;


// A setting of every block away from its default.
void Customise(TTargets& t) {
  // Defaults come first because they would overwrite the values set below; a field not named here
  // keeps its default.
  SetAllDefaults(t.Refs());
  t.vector.folder = "e:\\scans\\";
  t.vector.mode = 1;
  t.vector.resolution = 300;
  t.vector.sx = 1.01f;
  t.vector.ky = -0.002f;
  t.vector.params.minTurn = 1.2f;
  t.smooth.pointTolerance = 40.0f;
  t.smooth.maxChord = 25;
  t.font.width = 320.0f;
  t.font.vertical = 1;
  TDat& d = t.dat;
  d.optionFlags = 0x4C11;
  d.displayFlags = 0x3;
  d.snapModes = 0x7FF;
  d.keptWords[5] = -77;
  d.colourIndex = 8;
  d.lineColours[3] = 0x123456;
  d.newPathTool = 0;
  d.serial.baud = 12;
  d.serial.port = 3;
  d.serial.range = 2;
  d.serial.resolution = 1000;
  d.backupInterval = 60000;
  d.backupCounter = 42;
  d.gridPitch = 500.0f;
  d.pickAperture = 7;
  d.dxfUnit = 2;
  d.seamColour = 0x010203;
  d.storedColours[2] = 0xABCDEF;
  d.reservedLength = 123.5f;
  d.seamPresets[4] = 999.0f;
  d.markAngle = 0.5f;
  d.pleatCount = 9;
  d.traceCurveType = 2;
  d.outputSelection[5][6] = 1;
  d.currentLayer = 2;
  d.reservedWord = 31337;
  d.storedLength = 321.0f;
  d.backTolerance = 75.0f;
  d.outputKindNames[2] = "";  // an empty string is stored with count 0
  d.outputKindNames[4] = "\xC0\xEF\xB2\xE3";
  d.folders[kFolderDxf] = "f:\\dxf\\";
  // Only bits that survive the masking done on writing may be set here, or the round trip would
  // not give this value back. 0x10000 does survive and still differs from the default 0x30000.
  t.series.flags = 0x10000;
  t.series.system = 2;
  t.series.shoeClass = 1;
  t.series.labelFlags = 6;
  t.front.setup.inputArea = kAreaCustom;
  t.front.setup.customWidth = 70000.0f;
  t.front.setup.buttons[3] = 9;
  t.front.lastSaved = "d:\\pwak\\boot.XIE";
  t.page0.cut.materialIndex = 5;
  // Four points at 8 bytes each, so this page adds 32 bytes of points to the file; the offset sums
  // in the tests below count on that.
  t.page0.cut.outline = {{0, 0}, {10, 0}, {10, 20}, {0, 0}};
  t.page0.name = "\xD2\xB3";
  t.page1.cut.outline.clear();  // this page carries no material points
  t.page1.cut.deviceIndex = 20;
  t.page1.name = "p2";
}

// Byte offsets of the blocks in a file written from t.
struct TOffsets {
  std::size_t dat, series, front, lastSaved, page0;
};
// The strings make the blocks vary in length, so the offsets are measured by writing the blocks
// and hold only while the strings of t stay as they are. After Customise, the last saved path has
// 16 characters, so page0 lies 4 + 16 = 20 bytes after lastSaved. The 16 added for the series
// block are its four 32-bit words.
TOffsets OffsetsOf(TTargets& t) {
  ByteWriter w;
  t.vector.WriteSettings(w);
  TOffsets o{};
  o.dat = w.size() + kSmoothBlockSize + kFontSettingsSize;
  ByteWriter d;
  t.dat.Save(d);
  o.series = o.dat + d.size();
  o.front = o.series + 16;
  o.lastSaved = o.front + kFrontSetupBytes;
  o.page0 = o.lastSaved + 4 + t.front.lastSaved.size();
  return o;
}

// Writes the low byte first, as the file stores its words: 0xDEADBEEF becomes EF BE AD DE. There
// is no bounds check, so four bytes must exist from at onwards.
void PutU32(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t GetU32(const std::vector<uint8_t>& b, std::size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b[at + i]) << (8 * i);
  return v;
}
// Copying the bits allows an exact comparison with the word in the file, where comparing floats
// would treat 0.0 and -0.0 as equal. 1000.0f gives 0x447A0000.
uint32_t FloatBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

// Reads from memory with no file handling around it. The result is 1 when the image was read
// through and 0 when it ended early; in the second case the fields read before the end keep their
// loaded values, whereas ReadSettingsFile falls back to defaults throughout.
int LoadBytes(TTargets& t, const std::vector<uint8_t>& bytes) {
  ByteReader r(bytes.data(), bytes.size());
  return LoadSettingsFile(r, t.Refs());
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
// The stream buffer iterators take each byte as it is; formatted extraction would skip bytes that
// look like white space. A file that does not open gives an empty vector.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(TDatObject, ConstructorHoldsDefaultsAndNameTables) {
  TDat built;
  TDat defaults;
  defaults.SetDefaults();
  // The constructor leaves the stored strings empty; every other stored field is at its
  // default already.
  ByteWriter a, b;
  // The strings are the one expected difference between the two objects, so they are levelled
  // before the bytes are compared.
  built.outputKindNames = defaults.outputKindNames;
  built.folders = defaults.folders;
  built.Save(a);
  defaults.Save(b);
  EXPECT_EQ(a.data(), b.data());

  TDat fresh;
  EXPECT_TRUE(fresh.outputKindNames[0].empty());
  EXPECT_TRUE(fresh.folders[0].empty());
  EXPECT_EQ(fresh.SizeSystemName(1), "\xD6\xD0\xB9\xFA");
  EXPECT_EQ(fresh.LayerName(3), "\xD1\xF9");
  EXPECT_EQ(fresh.InputKindName(0), " \xC7\xFA\xCF\xDF ");
  EXPECT_EQ(fresh.ShoeClassName(4), "");
  EXPECT_EQ(fresh.LayerName(-1), "");
  EXPECT_EQ(fresh.penWidth, 1);
  EXPECT_FALSE(fresh.HasPens());
  EXPECT_FALSE(fresh.settingsFileRead);

  EXPECT_EQ(defaults.folders[kFolderPicture], "d:\\pwak\\pic\\");
  EXPECT_EQ(defaults.folders[kFolderDxf], "d:\\pwak\\dxf\\");
  EXPECT_EQ(defaults.outputKindNames[2], "\xCD\xD0");
  // Output selection: all on but the seventh switch, and switches 1 and 4 of record 1.
  for (int rec = 0; rec < kOutputSetCount; ++rec)
    for (int sw = 0; sw < kOutputSwitchCount; ++sw) {
      // The switches are counted from one in the comment above and from zero here: sw 6 is the
      // seventh, sw 0 and 3 are the first and fourth. The record number is zero-based in both.
      const bool off = sw == 6 || (rec == 1 && (sw == 0 || sw == 3));
      EXPECT_EQ(defaults.outputSelection[rec][sw], off ? 0 : 1) << rec << "," << sw;
    }
}

TEST(TDatBlock, FieldsAtTheirOffsets) {
  TDat d;
  d.SetDefaults();
  // Four different bytes, so that a wrong byte order or a shifted offset shows up in the check at
  // offset 0.
  d.displayFlags = 0x11223344;
  d.currentLayer = 3;
  ByteWriter w;
  d.Save(w);
  const std::vector<uint8_t>& b = w.data();
  // GetU32 does not check its range, so a short block has to stop the test before the reads below.
  ASSERT_GE(b.size(), kDatFixedBytes);
  EXPECT_EQ(GetU32(b, 0), 0x11223344u);
  EXPECT_EQ(GetU32(b, 8), 0x7C1u);
  EXPECT_EQ(GetU32(b, 84), 0x008000u);    // first line colour
  EXPECT_EQ(b[148], 6);                  // baud index: 9600
  EXPECT_EQ(b[153], 1);                  // data format WACOM
  EXPECT_EQ(b[154] | b[155], 0);         // reserved
  EXPECT_EQ(GetU32(b, 156), 1270u);
  // The range takes byte 160 alone and the next word starts at 164. The three bytes between must
  // be written as zeros, since other tests compare whole files byte by byte.
  EXPECT_EQ(b[161] | b[162] | b[163], 0);
  EXPECT_EQ(GetU32(b, 172), FloatBits(1000.0f));  // grid pitch
  EXPECT_EQ(GetU32(b, 212), 2u);         // default line width
  EXPECT_EQ(GetU32(b, 216), 0u);         // background colour
  EXPECT_EQ(GetU32(b, 288), 0x303030u);  // last of the stored colours
  EXPECT_EQ(GetU32(b, 292), 1u);         // output-build flag
  EXPECT_EQ(GetU32(b, 428), 34054u);     // assign-tool prompt
  EXPECT_EQ(GetU32(b, 432), 1u);         // output selection starts
  EXPECT_EQ(GetU32(b, 600), 3u);         // current layer
  EXPECT_EQ(GetU32(b, 608), FloatBits(50.0f));
  EXPECT_EQ(GetU32(b, 612), FloatBits(200.0f));
  EXPECT_EQ(GetU32(b, 616), 2u);         // first kind name, two bytes
  // Six kind names of two bytes with a four-byte count make 36, four folder counts make 16, and
  // the folder texts are one of 8 and three of 12 characters, 44 together. That is 96 bytes after
  // the fixed part, which ends at 616 where the first name's count stands.
  EXPECT_EQ(b.size(), kDatFixedBytes + 6 * (4 + 2) + 4 * 4 + 8 + 12 * 3);
  EXPECT_EQ(d.BaudRate(), 9600);
}

TEST(TVectorBlock, DefaultsAndRoundTrip) {
  TVector v;
  v.SetDefaults();
  EXPECT_EQ(v.folder, "d:\\pwak\\bmp\\");
  // This is the float one step above 15.0f, which is 0x41700000. The bits are compared because a
  // rounded decimal would hide the difference.
  EXPECT_EQ(FloatBits(v.params.smallDeviation), 0x41700001u);
  ByteWriter w;
  v.WriteSettings(w);
  EXPECT_EQ(w.size(), kVectorFixedBytes + 4 + v.folder.size());
  v.mode = 2;
  v.params.minStitchRun = 12;
  v.folder = "x";
  ByteWriter w2;
  v.WriteSettings(w2);
  TVector back;
  ByteReader r(w2.data().data(), w2.size());
  EXPECT_TRUE(back.ReadSettings(r));
  // The block must consume exactly what it wrote, since the next block in the file starts right
  // behind it with no marker between.
  EXPECT_TRUE(r.AtEnd());
  EXPECT_EQ(back.mode, 2);
  EXPECT_EQ(back.params, v.params);
  EXPECT_EQ(back.folder, "x");
}

TEST(SettingsFile, WrittenFileReadsBackToTheSameBytes) {
  TTempProgramFolder folder;
  TTargets a;
  Customise(a);
  // Nothing has been read into this object, so the flag that permits writing is set by hand.
  a.dat.settingsFileRead = true;
  const std::vector<uint8_t> written = a.Bytes();
  ASSERT_EQ(WriteSettingsFile(folder.Path(), a.Refs()), 1);
  EXPECT_EQ(ReadFile(folder.File("Qolm.dat")), written);

  TTargets b;
  EXPECT_EQ(ReadSettingsFile(folder.Path(), b.Refs()), kSettingsLoaded);
  EXPECT_TRUE(b.dat.settingsFileRead);
  EXPECT_TRUE(b.dat.HasPens());
  EXPECT_EQ(b.Bytes(), written);
  EXPECT_EQ(b.dat.outputKindNames[2], "");
  EXPECT_EQ(b.dat.outputKindNames[4], "\xC0\xEF\xB2\xE3");
  EXPECT_EQ(b.dat.reservedLength, 123.5f);
  EXPECT_EQ(b.dat.storedColours[2], 0xABCDEFu);
  EXPECT_EQ(b.dat.keptWords[5], -77);
  EXPECT_EQ(b.front.setup, a.front.setup);
  EXPECT_EQ(b.page0.cut, a.page0.cut);
  EXPECT_TRUE(b.page1.cut.outline.empty());
  EXPECT_EQ(b.page1.name, "p2");
  // Loading also leaves a copy of the series values in kept, which is checked apart from the
  // series record itself.
  EXPECT_EQ(b.kept.flags, 0x10000u);
  EXPECT_EQ(b.kept.sizeSystem, 2);
  EXPECT_EQ(b.kept.shoeClass, 1);
  EXPECT_EQ(b.kept.labelFlags, 6u);

  // Nothing changed: the next exit writes the same bytes again.
  ASSERT_EQ(WriteSettingsFile(folder.Path(), b.Refs()), 1);
  EXPECT_EQ(ReadFile(folder.File("Qolm.dat")), written);
  // The pens made by ReadSettingsFile are gone after the write, so code that writes settings and
  // goes on drawing must create them again.
  EXPECT_FALSE(b.dat.HasPens());
}

TEST(SettingsFile, PointerWordSaysWhetherMaterialPointsFollow) {
  TTargets t;
  Customise(t);
  const std::vector<uint8_t> b = t.Bytes();
  const TOffsets o = OffsetsOf(t);
  EXPECT_EQ(GetU32(b, o.page0 + 28), 1u);
  EXPECT_EQ(GetU32(b, o.page0 + 32), 4u);
  // Page 1 starts behind page 0's fixed block, its four points and its name: 248 + 32 + 4 + 2 =
  // 286 bytes after page0.
  const std::size_t page1 = o.page0 + kCutSettingsBlockSize + 4 * 8 + 4 + t.page0.name.size();
  EXPECT_EQ(GetU32(b, page1 + 28), 0u);
  // No point block: the page name follows the 248 bytes directly, and ends the file.
  EXPECT_EQ(GetU32(b, page1 + kCutSettingsBlockSize), 2u);
  EXPECT_EQ(b.size(), page1 + kCutSettingsBlockSize + 4 + 2);

  // A non-zero word with a count of 0 reads no points either.
  std::vector<uint8_t> c = b;
  PutU32(c, page1 + 28, 0xDEADBEEF);
  TTargets back;
  EXPECT_EQ(LoadBytes(back, c), 1);
  EXPECT_TRUE(back.page1.cut.outline.empty());
  EXPECT_EQ(back.page1.name, "p2");

  // An empty page name is stored with count 0, which keeps the name the page was built with.
  t.page1.name.clear();
  TTargets unnamed;
  EXPECT_EQ(LoadBytes(unnamed, t.Bytes()), 1);
  EXPECT_EQ(unnamed.page1.name, "vudorar");
}

TEST(SettingsFile, SeriesFlagsAreMaskedInTheDocumentToo) {
  TTargets t;
  SetAllDefaults(t.Refs());
  t.series.flags = 0x12345;
  const std::vector<uint8_t> b = t.Bytes();
  // Bytes() changes the record it writes from, so the check has to come after the call. The low 16
  // bits are dropped: 0x12345 becomes 0x10000.
  EXPECT_EQ(t.series.flags, 0x10000u);
  TTargets back;
  LoadBytes(back, b);
  EXPECT_EQ(back.series.flags, 0x10000u);
}

TEST(SettingsFile, MissingFileGivesDefaultsAndMayBeWritten) {
  TTempProgramFolder folder;
  TTargets t;
  Customise(t);  // whatever was there before is replaced by the defaults
  EXPECT_EQ(ReadSettingsFile(folder.Path(), t.Refs()), kSettingsMissing);
  TTargets d;
  SetAllDefaults(d.Refs());
  EXPECT_EQ(t.Bytes(), d.Bytes());
  // A missing file counts as read, because there is nothing on disk that a later write could
  // destroy.
  EXPECT_TRUE(t.dat.settingsFileRead);
  EXPECT_TRUE(t.dat.HasPens());
  EXPECT_EQ(t.kept.flags, 0x30000u);
  EXPECT_EQ(t.kept.shoeClass, 3);
  EXPECT_EQ(t.kept.labelFlags, 1u);
  EXPECT_EQ(WriteSettingsFile(folder.Path(), t.Refs()), 1);
  EXPECT_EQ(ReadFile(folder.File("Qolm.dat")), d.Bytes());
}

TEST(SettingsFile, UnreadableFileIsNotOverwritten) {
  TTempProgramFolder folder;
  // A folder in the file's place cannot be read (and cannot be replaced by a rename).
  std::filesystem::create_directory(folder.File("Qolm.dat"));
  TTargets t;
  EXPECT_EQ(ReadSettingsFile(folder.Path(), t.Refs()), kSettingsUnreadable);
  EXPECT_FALSE(t.dat.settingsFileRead);
  // Pens exist after a failed read too, as they do after a loaded or a missing file, so the caller
  // can draw whatever the result was.
  EXPECT_TRUE(t.dat.HasPens());
  TTargets d;
  SetAllDefaults(d.Refs());
  EXPECT_EQ(t.Bytes(), d.Bytes());
  EXPECT_EQ(WriteSettingsFile(folder.Path(), t.Refs()), 0);
  EXPECT_TRUE(std::filesystem::is_directory(folder.File("Qolm.dat")));
}

// A file that is there but not whole gives defaults (not the values before the damage);
// kept aside under a new name, its bytes stay and the defaults are written at exit.
TEST(SettingsFile, AFileNotReadWholeIsKeptAsideAndDefaultsAreSaved) {
  TTargets full;
  Customise(full);
  const std::vector<uint8_t> good = full.Bytes();
  std::vector<uint8_t> trailing = good;
  // One byte too many is enough: the settings all read correctly, yet the file is rejected because
  // the reader has not reached its end.
  trailing.push_back(0);
  std::vector<uint8_t> random(good.size());
  uint32_t x = 12345;
  // A linear congruential generator with a fixed seed, so a failure repeats with the same bytes.
  // It wraps modulo 2^32, and the top byte is taken because the low bits of such a generator
  // repeat after short periods.
  for (uint8_t& b : random) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } rows[] = {
      {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() / 2))},
      {"trailing bytes", trailing},
      {"random bytes", random},
  };
  TTargets d;
  SetAllDefaults(d.Refs());
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    TTempProgramFolder folder;
    WriteFile(folder.File("Qolm.dat"), row.bytes);
    TTargets t;
    EXPECT_EQ(ReadSettingsFile(folder.Path(), t.Refs()), kSettingsUnreadable);
    EXPECT_FALSE(t.dat.settingsFileRead);
    EXPECT_EQ(t.Bytes(), d.Bytes());
    // An earlier kept file is not replaced.
    WriteFile(folder.File("Qolm.dat.damaged"), {7});
    std::string kept;
    // The name ending in .damaged is already taken, so the file moves to .damaged2. Success also
    // sets settingsFileRead, which opens the way for the write that follows.
    ASSERT_TRUE(KeepSettingsFileAside(folder.Path(), t.dat, kept));
    EXPECT_EQ(kept, folder.File("Qolm.dat.damaged2"));
    EXPECT_TRUE(t.dat.settingsFileRead);
    EXPECT_EQ(ReadFile(kept), row.bytes);
    EXPECT_EQ(ReadFile(folder.File("Qolm.dat.damaged")), std::vector<uint8_t>{7});
    EXPECT_EQ(WriteSettingsFile(folder.Path(), t.Refs()), 1);
    EXPECT_EQ(ReadFile(folder.File("Qolm.dat")), d.Bytes());
  }
}

TEST(SettingsFile, FailedWriteIsReportedAndKeepsTheOldFile) {
  TTempProgramFolder folder;
  TTargets t;
  SetAllDefaults(t.Refs());
  // With the flag set, the zero results below come from the file system and not from settings that
  // were never read.
  t.dat.settingsFileRead = true;
  EXPECT_EQ(WriteSettingsFile(folder.File("no-such-folder/"), t.Refs()), 0);

  // The rename over the target fails (a folder with content stands there): the save is a
  // failure, what was there stays and no temporary is left behind.
  std::filesystem::create_directory(folder.File("Qolm.dat"));
  WriteFile(folder.File("Qolm.dat/keep"), {1, 2, 3});
  EXPECT_EQ(WriteSettingsFile(folder.Path(), t.Refs()), 0);
  EXPECT_EQ(ReadFile(folder.File("Qolm.dat/keep")), (std::vector<uint8_t>{1, 2, 3}));
  // The prefix ends in a dot, so the folder Qolm.dat itself passes while a leftover such as
  // Qolm.dat.x would fail. Calling rfind with position 0 tests the start of the name only.
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
    EXPECT_EQ(entry.path().filename().string().rfind("Qolm.dat.", 0), std::string::npos)
        << entry.path();
}

TEST(SettingsFile, ShortFileLeavesDefaultsWhereItEnds) {
  TTargets full;
  Customise(full);
  const std::vector<uint8_t> b = full.Bytes();
  const TOffsets o = OffsetsOf(full);

  TTargets defaults;
  SetAllDefaults(defaults.Refs());
  TTargets empty;
  EXPECT_EQ(LoadBytes(empty, {}), 0);
  EXPECT_EQ(empty.Bytes(), defaults.Bytes());

  // Ends two bytes into the grid pitch of the TDat block: what comes before is read,
  // the grid pitch and everything after it keep their defaults.
  TTargets cut;
  // The grid pitch stands at 172 in the block, so 174 leaves two of its four bytes. Half a value
  // must not be used: the result is the default 1000, neither the stored 500 nor a mixture.
  EXPECT_EQ(LoadBytes(cut, std::vector<uint8_t>(b.begin(), b.begin() + o.dat + 174)), 0);
  EXPECT_EQ(cut.vector.folder, "e:\\scans\\");
  EXPECT_EQ(cut.smooth.maxChord, 25);
  EXPECT_EQ(cut.font.vertical, 1);
  EXPECT_EQ(cut.dat.backupCounter, 42);
  EXPECT_EQ(cut.dat.gridPitch, 1000.0f);
  EXPECT_EQ(cut.dat.pickAperture, 5);
  EXPECT_EQ(cut.dat.folders[kFolderDxf], "d:\\pwak\\dxf\\");
  EXPECT_EQ(cut.dat.outputKindNames[0], "\xD7\xF6");
  EXPECT_EQ(cut.series.system, 0);
  EXPECT_EQ(cut.front.setup, defaults.front.setup);
  EXPECT_EQ(cut.page0.cut, defaults.page0.cut);
  EXPECT_EQ(cut.page1.name, "vudorar");

  // Ends inside page 0's material points: the page keeps its default outline.
  TTargets inPoints;
  const std::size_t points = o.page0 + kCutSettingsBlockSize;
  // Twelve bytes hold one whole point and half of the second. The point already read is dropped as
  // well, so an outline is taken over complete or not at all.
  LoadBytes(inPoints, std::vector<uint8_t>(b.begin(), b.begin() + points + 12));
  EXPECT_EQ(inPoints.front.lastSaved, "d:\\pwak\\boot.XIE");
  EXPECT_EQ(inPoints.page0.cut.outline, defaults.page0.cut.outline);
  EXPECT_EQ(inPoints.page0.name, "vudorar");

  // Every prefix reads without harm, and a prefix that stops inside a string's bytes gives
  // that string its default.
  for (std::size_t n = 0; n <= b.size(); ++n) {
    TTargets t;
    LoadBytes(t, std::vector<uint8_t>(b.begin(), b.begin() + n));
    // The display flags are the first word of the TDat block, so a prefix shorter than o.dat holds
    // no part of them and the default 0x81A must stand, not the customised 3.
    if (n < o.dat) {
      EXPECT_EQ(t.dat.displayFlags, 0x81Au) << n;
    }
    // The customised folder has 9 characters after its 4-byte count. A prefix below this length
    // lacks at least the last of them, and a shortened path must not be accepted.
    if (n < kVectorFixedBytes + 4 + 9) {
      EXPECT_EQ(t.vector.folder, "d:\\pwak\\bmp\\") << n;
    }
  }
}

TEST(SettingsFile, StringsEndAtTheirFirstZeroByte) {
  ByteWriter w;
  w.I32(5);
  // The length is given because the text holds a zero byte. The reader must consume all five bytes
  // though it keeps two, or the next count would be read from the wrong place.
  w.Raw("ab\0cd", 5);
  w.I32(-3);
  w.I32(7);
  ByteReader r(w.data().data(), w.size());
  std::string s = "old";
  EXPECT_TRUE(ReadSettingsString(r, s, "fallback"));
  EXPECT_EQ(s, "ab");
  EXPECT_TRUE(ReadSettingsString(r, s, "fallback"));
  EXPECT_EQ(s, "ab");  // negative count keeps it
  // The count asks for seven bytes and none are left. The call reports failure and replaces the
  // old value with the fallback, unlike the negative count, which succeeds and consumes no text.
  EXPECT_FALSE(ReadSettingsString(r, s, "fallback"));
  EXPECT_EQ(s, "fallback");  // runs past the end
}

// Hostile values, each patched into a good file: the field keeps its default, the file
// around it still reads.
TEST(SettingsFile, HostileValuesAreRefusedFieldByField) {
  TTargets good;
  SetAllDefaults(good.Refs());
  good.page0.cut.outline.clear();
  const std::vector<uint8_t> base = good.Bytes();
  const TOffsets o = OffsetsOf(good);
  // A quiet NaN. Ordered comparisons with it are false, so a check that merely refuses values
  // below or above a limit would let it through.
  const uint32_t nan = 0x7FC00000u;
  struct TCase {
    const char* name;
    std::size_t at;
    uint32_t value;
    std::function<bool(TTargets&)> kept;
    int width = 4;
  };
  // The offsets repeat the layout fixed in the FieldsAtTheirOffsets test, for instance 148 for the
  // baud index and 172 for the grid pitch, and must move with it. Many values lie just past the
  // accepted range: layer 3 can be stored, layer 4 is refused.
  const std::vector<TCase> cases = {
      {"colour index 16", o.dat + 76, 16, [](TTargets& t) { return t.dat.colourIndex == 0; }},
      {"colour index -1", o.dat + 76, 0xFFFFFFFF, [](TTargets& t) { return t.dat.colourIndex == 0; }},
      {"new-path tool 4", o.dat + 80, 4, [](TTargets& t) { return t.dat.newPathTool == 2; }},
      {"baud 15", o.dat + 148, 15, [](TTargets& t) { return t.dat.serial.baud == 6; }, 1},
      {"data bits 4", o.dat + 149, 4, [](TTargets& t) { return t.dat.serial.dataBits == 3; }, 1},
      {"parity 5", o.dat + 150, 5, [](TTargets& t) { return t.dat.serial.parity == 0; }, 1},
      {"stop bits 3", o.dat + 151, 3, [](TTargets& t) { return t.dat.serial.stopBits == 0; }, 1},
      {"port 4", o.dat + 152, 4, [](TTargets& t) { return t.dat.serial.port == 0; }, 1},
      {"format 2", o.dat + 153, 2, [](TTargets& t) { return t.dat.serial.format == 1; }, 1},
      {"resolution 0", o.dat + 156, 0, [](TTargets& t) { return t.dat.serial.resolution == 1270; }},
      {"range 200", o.dat + 160, 200, [](TTargets& t) { return t.dat.serial.range == 0; }, 1},
      {"grid pitch 0", o.dat + 172, 0, [](TTargets& t) { return t.dat.gridPitch == 1000.0f; }},
      {"grid pitch NaN", o.dat + 172, nan, [](TTargets& t) { return t.dat.gridPitch == 1000.0f; }},
      {"snap aperture -1", o.dat + 176, 0xFFFFFFFF, [](TTargets& t) { return t.dat.snapAperture == 8; }},
      {"dash part 0", o.dat + 184, 0, [](TTargets& t) { return t.dat.dashLong == 15; }},
      {"length unit 5", o.dat + 200, 5, [](TTargets& t) { return t.dat.lengthUnit == 3; }},
      {"DXF unit 3", o.dat + 208, 3, [](TTargets& t) { return t.dat.dxfUnit == 0; }},
      {"line width 16", o.dat + 212, 16, [](TTargets& t) { return t.dat.defaultLineWidth == 2; }},
      {"line style 3", o.dat + 296, 3, [](TTargets& t) { return t.dat.defaultLineStyle == 2; }},
      {"needle NaN", o.dat + 320, nan, [](TTargets& t) { return t.dat.needleDiameter == 100.0f; }},
      {"pleat count 0", o.dat + 396, 0, [](TTargets& t) { return t.dat.pleatCount == 1; }},
      {"division count 0", o.dat + 408, 0, [](TTargets& t) { return t.dat.divisionCount == 1; }},
      {"curve type 3", o.dat + 420, 3, [](TTargets& t) { return t.dat.traceCurveType == 0; }},
      {"layer 4", o.dat + 600, 4, [](TTargets& t) { return t.dat.currentLayer == 0; }},
      {"layer -1", o.dat + 600, 0xFFFFFFFF, [](TTargets& t) { return t.dat.currentLayer == 0; }},
      {"size system 6", o.series + 4, 6, [](TTargets& t) { return t.series.system == 0; }},
      {"shoe class 4", o.series + 8, 4, [](TTargets& t) { return t.series.shoeClass == 3; }},
      {"input area 5", o.front + 4, 5, [](TTargets& t) { return t.front.setup.inputArea == kAreaA3; }},
      {"input area -2", o.front + 4, 0xFFFFFFFE, [](TTargets& t) { return t.front.setup.inputArea == kAreaA3; }},
      {"custom width 0", o.front + 8, 0,
       [](TTargets& t) { return t.front.setup.customWidth == kInputAreaSizes[0].x; }},
      {"device -1", o.page0 + 8, 0xFFFFFFFF, [](TTargets& t) { return t.page0.cut.deviceIndex == 3; }},
      {"sheet height 0", o.page0 + 16, 0,
       [](TTargets& t) { return t.page0.cut.customHeight == 61800.0f; }},
      {"material 8", o.page0 + 196, 8, [](TTargets& t) { return t.page0.cut.materialIndex == 1; }},
      {"port 3", o.page0 + 204, 3, [](TTargets& t) { return t.page0.cut.portIndex == 1; }},
  };
  for (const TCase& c : cases) {
    std::vector<uint8_t> b = base;
    // The serial settings are single bytes packed side by side, so a four-byte patch at 148 would
    // also overwrite data bits, parity and stop bits.
    if (c.width == 1)
      b[c.at] = static_cast<uint8_t>(c.value);
    else
      PutU32(b, c.at, c.value);
    TTargets t;
    // A refused value does not count as damage to the file: the load still returns 1, and only the
    // one field falls back.
    EXPECT_EQ(LoadBytes(t, b), 1) << c.name;
    EXPECT_TRUE(c.kept(t)) << c.name;
    EXPECT_EQ(t.page1.name, "vudorar") << c.name;  // the rest of the file still read
  }
}

TEST(SettingsFile, HostileCountsNeitherAllocateNorCrash) {
  TTargets good;
  SetAllDefaults(good.Refs());
  const std::vector<uint8_t> base = good.Bytes();
  const TOffsets o = OffsetsOf(good);
  struct TCase {
    const char* name;
    std::size_t at;
    uint32_t value;
    bool endsFile;  // the count runs past the end: nothing after it is read
  };
  for (const TCase& c : std::vector<TCase>{
           {"tracer folder", kVectorFixedBytes, 0x7FFFFFFF, true},
           {"first kind name", o.dat + kDatFixedBytes, 0x7FFFFFF0, true},
           {"last saved path", o.lastSaved, 0x40000000, true},
           {"material points", o.page0 + 32, 0x7FFFFFFF, true},
           {"material points negative", o.page0 + 32, 0x80000000, false},
       }) {
    std::vector<uint8_t> b = base;
    PutU32(b, c.at, c.value);
    TTargets t;
    const int whole = LoadBytes(t, b);
    // A small bound on the outline shows that the count from the file was not used as a size. The
    // negative case carries 0x80000000, the lowest signed 32-bit number.
    EXPECT_LE(t.page0.cut.outline.size(), 5u) << c.name;
    if (c.endsFile) {
      EXPECT_EQ(whole, 0) << c.name;
      EXPECT_EQ(t.page1.cut, good.page1.cut) << c.name;
    }
  }
  // A folder longer than a folder may be keeps the default, and the file reads on.
  TTargets longFolder;
  Customise(longFolder);
  longFolder.dat.folders[kFolderData] = std::string(kMaxFolderBytes + 1, 'a');
  const std::vector<uint8_t> b = longFolder.Bytes();
  TTargets t;
  // The text is too long but lies wholly inside the file, so its bytes are skipped and the load
  // succeeds. The page name checked below comes much later and would be wrong if the skip were off
  // by one byte.
  EXPECT_EQ(LoadBytes(t, b), 1);
  EXPECT_EQ(t.dat.folders[kFolderData], "d:\\pwak\\");
  EXPECT_EQ(t.dat.folders[kFolderDxf], "f:\\dxf\\");
  EXPECT_EQ(t.page0.name, "\xD2\xB3");
}

TEST(TDatOperations, SmallOperations) {
  TDat d;
  struct {
    int32_t in, out;
  } wraps[] = {{-1, 7}, {1, 3}, {2, 0}, {8, 8}, {5, 5}};
  // Stepping up from 0 gives 1, which becomes 3, and stepping down from 3 gives 2, which becomes
  // 0, so steps pass over the two values between. Below zero the value wraps to 7, while 5 and 8
  // stay.
  for (auto c : wraps) {
    d.inputKind = c.in;
    d.WrapInputKind();
    EXPECT_EQ(d.inputKind, c.out) << c.in;
  }
  struct {
    int32_t tool, type;
  } tools[] = {{0, 3}, {1, 2}, {2, 1}, {3, 0}, {-1, 0}};
  // From 0 to 3 the type is 3 minus the tool; -1 gives 0 and not 4.
  for (auto c : tools) {
    d.newPathTool = c.tool;
    EXPECT_EQ(d.NewPathToolType(), c.type) << c.tool;
  }
  d.displayFlags = 0x4 | 0x1;
  d.ResetDisplayFlags();
  // Reset clears 0x4, keeps 0x1 and adds five flags, which makes 0x1D9 in all.
  EXPECT_EQ(d.displayFlags, 0x1u | 0x10 | 0x8 | 0x40 | 0x80 | 0x100);
  d.ToggleAllSizesFlag();
  EXPECT_TRUE(d.Shows(kShowAllSizes));
  d.gridPitch = 0;
  // The reader refuses a pitch of 0 in the file, and this getter covers a 0 set in memory, so its
  // callers get 1000 in that case.
  EXPECT_EQ(d.GridPitch(), 1000.0f);
  EXPECT_EQ(d.LineColour(16), 0u);
  EXPECT_EQ(d.LinePen(1, 3), (TPen{PenSolid, 3, 0xA00000}));
}

TEST(TDatOperations, ColourForPathState) {
  TDat d;
  // The rows also fix which flag wins: with both high bits set, 0x40000000 decides the colour over
  // 0x80000000. Flag 0x20000000 halves each channel of the colour otherwise chosen, as 0x808030
  // becomes 0x404018 and 0x006020 becomes 0x003010.
  struct {
    uint32_t flags;
    int tool;
    TColour colour;
  } cases[] = {
      {0x40000000u | 0x80000000u, 1, 0x006020}, {0x80000000u, 1, 0xA000A0},
      {0x40000u, 2, 0x808080},                  {0, 1, 0x808030},
      {0, 2, 0x008080},                         {0, 3, 0x0058B4},
      {0, 4, 0x0058B4},                         {0, 0, 0x5C5C5C},
      {0x20000000u, 1, 0x404018},               {0x20000000u | 0x40000000u, 0, 0x003010},
  };
  for (auto c : cases) {
    d.SetColourForState(c.flags, c.tool);
    EXPECT_EQ(d.currentColour, c.colour) << std::hex << c.flags << " " << c.tool;
  }
  d.currentColour = 0xFF9603;
  d.DimCurrentColour();
  // Each channel drops to two thirds: 255 to 170, 150 to 100 and 3 to 2.
  EXPECT_EQ(d.currentColour, 0xAA6402u);
}

TEST(TDatOperations, PensFollowTheColours) {
  TDat d;
  EXPECT_EQ(d.PenAt(kPenHighlight), TPen{});
  d.highlightColour = 0x112233;
  d.seamColour = 0x445566;
  d.CreatePens();
  EXPECT_EQ(d.PenAt(kPenHighlight), (TPen{PenSolid, 1, 0x112233}));
  EXPECT_EQ(d.PenAt(kPenFlash), (TPen{PenSolid, 2, 0x112233}));
  EXPECT_EQ(d.PenAt(kPenSeam), (TPen{PenSolid, 2, 0x445566}));
  EXPECT_EQ(d.PenAt(kPenMarker).colour, 0x807D80u);
  // An index one past the last pen gives an empty pen, the same answer as before any pens were
  // created.
  EXPECT_EQ(d.PenAt(kPenCount), TPen{});
  // Pens take their colour when they are created, so a new highlight colour is picked up by
  // deleting and creating them again.
  d.DeletePens();
  d.highlightColour = 0x000001;
  d.CreatePens();
  EXPECT_EQ(d.PenAt(kPenHighlight).colour, 0x000001u);
}

TEST(SettingsFile, DocumentTargetsReachTheDocumentsObjects) {
  TTempProgramFolder folder;
  {
    // The inner scope ends this document before the second one is built, so the page name and shoe
    // class found there have come through the file.
    TDocApp doc;
    const TSettingsTargets t = DocumentSettingsTargets(doc);
    // Addresses are compared, not values: the targets must refer to the objects in use, or loading
    // would fill copies.
    EXPECT_EQ(&t.dat, &Dat());
    EXPECT_EQ(&t.smooth, &Smoother());
    // This read finds no file, and by that it sets the flag which the write at the end of the
    // block needs.
    EXPECT_EQ(ReadSettingsFile(folder.Path(), t), kSettingsMissing);
    Dat().gridPitch = 250.0f;
    doc.pages[1].name = "two";
    doc.pattern.series.shoeClass = 2;
    EXPECT_EQ(WriteSettingsFile(folder.Path(), t), 1);
  }
  TDocApp doc;
  EXPECT_EQ(ReadSettingsFile(folder.Path(), DocumentSettingsTargets(doc)), kSettingsLoaded);
  EXPECT_EQ(Dat().gridPitch, 250.0f);
  EXPECT_EQ(doc.pages[1].name, "two");
  // The value was set in pattern.series and is looked for in kept, so this covers both the write
  // from the pattern and the copy made on loading.
  EXPECT_EQ(doc.kept.shoeClass, 2);
}
