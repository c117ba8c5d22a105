// The settings file Qolm.dat in the program folder: a fixed sequence of blocks, no header.
//
//   tracer (TVector), smoother (TSmooth), stroke font (TFont), TDat,
//   pattern series flags (masked 0x30000), size system, shoe class, label flags,
//   front-screen setup (TFrontSetup), last saved path of the front screen,
//   then per page: cut settings (248 bytes), material points when the cut settings say so,
//   page name.
//
// Little-endian; a string is an i32 byte count and that many GBK bytes. The file touches
// objects outside TDat, so every function takes them as a TSettingsTargets.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/bytes.h"

class TDat;
class TVector;
class TSmooth;
class TFont;
class RDGC;
class PLTC;
struct TSizeSeries;
struct TKeptSeries;
class TDoc;

inline constexpr const char* kSettingsFileName = "Qolm.dat";
// A settings file larger than this is not ours and is not read.
inline constexpr std::size_t kMaxSettingsFileBytes = std::size_t{64} << 20;

// What the settings file reads and writes.
struct TSettingsTargets {
  TVector& vector;
  TSmooth& smooth;
  TFont& font;
  TDat& dat;
  TSizeSeries& series;   // the document's pattern series: flags, system, shoe class, labels
  RDGC& front;           // front-screen setup and last saved path
  std::array<PLTC*, 2> pages;  // the two back-screen pages (cut settings and names)
  TKeptSeries* kept = nullptr; // the document's kept series words, filled after a read
};

// The targets of a document: the installed tracer, smoother, font and settings object, the
// pattern's series, the front-screen record, both pages and the kept series words.
TSettingsTargets DocumentSettingsTargets(TDoc& doc);

// The defaults of every block: tracer, smoother (50.0, 20, 1, 12.0, 1.0), font (all 0),
// TDat, series flags 0x30000, size system 0, shoe class 3, label flags 1, the front setup
// (InitOutputSetup) and last saved path "vudorar", and per page the cut settings (Reset)
// and the name "vudorar".
void SetAllDefaults(const TSettingsTargets& t);

// Reads every block in file order from r. Every value is first preset to its default
// (strings that the file stores with a count are preset as their constructors leave them),
// so whatever the data does not reach keeps its default. The series flags are masked with
// 0x30000 as they are read. Values out of range keep their default field by field: size
// system 0..5, shoe class 0..3, the front setup's input area 0..4 and a custom area that is
// not positive; in the cut settings a device index below 0, a custom sheet that is not
// positive, material index 0..7, port index 0..2, cutting method 1..2, extension 0..4, stop
// position 0..5, output mode 1..3, anchor 0..4, repeat counts 0..9 and scales of 0. Material
// points that end early leave the preset outline. Returns 1 when the data held every
// block, 0 when it ended early.
int LoadSettingsFile(ByteReader& r, const TSettingsTargets& t);

// Masks the series flags with 0x30000 in the series itself, then writes every block. The
// material points of a page follow its cut settings exactly when its outline has points.
void SaveSettingsFile(ByteWriter& w, const TSettingsTargets& t);

// Result of ReadSettingsFile.
enum TSettingsRead : int {
  kSettingsUnreadable = -1,  // the file exists but could not be read whole (short, trailing
                             // bytes, not a file, no access): defaults, not written back
                             // unless it is kept aside (KeepSettingsFileAside)
  kSettingsMissing = 0,      // no file: defaults
  kSettingsLoaded = 1,       // read whole
};

// Start-up: reads <folder>/Qolm.dat (a separator is added when folder does not end in one)
// with LoadSettingsFile, or sets every default when it is missing or cannot be read whole;
// sets dat.settingsFileRead (true unless unreadable); copies the series words into t.kept
// when given; builds the pens.
TSettingsRead ReadSettingsFile(const std::string& folder, const TSettingsTargets& t);

// After an unreadable read, once the program goes on: the file is moved aside (KeepFileAside)
// and dat.settingsFileRead set, so that the defaults are written at exit. False, with the
// file and the flag as they were, when it could not be moved; keptPath gets the new name.
bool KeepSettingsFileAside(const std::string& folder, TDat& dat, std::string& keptPath);

// Exit: drops the pens, then writes the file through a temporary file in the same folder
// renamed over it. Returns 1 when the file was written; 0 when the write or rename failed
// (the old file stays) or when dat.settingsFileRead is false (the file is left alone).
int WriteSettingsFile(const std::string& folder, const TSettingsTargets& t);

// The path of the settings file in the folder.
std::string SettingsFilePath(const std::string& folder);

// String form of the file: i32 count, bytes. ReadSettingsString: the count is read; when
// the data ends there or inside the bytes, s := fallback; when the count is 0 or less s
// keeps its value; when it is above maxBytes the bytes are skipped and s := fallback;
// otherwise s := the bytes up to the first zero byte. Returns r.ok().
bool ReadSettingsString(ByteReader& r, std::string& s, const std::string& fallback,
                        std::size_t maxBytes = std::size_t{1} << 20);
void WriteSettingsString(ByteWriter& w, const std::string& s);
