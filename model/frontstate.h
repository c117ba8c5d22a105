// The front screen's saved interaction state (RDGC): tool state, the six pick slots, the
// view words, the file name, the front-screen setup record and the last saved path.
//
// The document works on one working copy of the tool state and view; switching screens
// copies them into the outgoing screen's holder and back from the incoming one. The pick
// slots are not copied: the document points at the current screen's six and works on them
// in place.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "geometry/bytes.h"
#include "geometry/types.h"
#include "model/records.h"

// Name of the front screen while the pattern has no file, and the default saved path.
inline constexpr const char* kUntitledName = "vudorar";

// Tool state of a freshly built front screen.
inline constexpr int32_t kFrontFirstPrevTool = 35;

// What one tool step picked. Each tool writes the fields it uses before it reads them; the
// tool words mean what that tool says.
struct TPickSlot {
  int32_t toolWord = 0;          // count, index or mode of the step (a hit puts the kind here)
  TElemRef picked;               // the picked record and its kind word
  uint32_t filter = 0;           // pick filter, or the touched segment or point index
  TPart* part = nullptr;         // the part that owns the picked record
  std::array<int32_t, 4> toolWords{};
  TPointF point;                 // world point of the click that made the pick
  std::array<int32_t, 2> endWords{};

  friend bool operator==(const TPickSlot&, const TPickSlot&) = default;
};

inline constexpr int kPickSlotCount = 6;

// The 13 view words of a screen, in the document's order.
struct TViewWords {
  float savedScale = 0;   // a view to come back to after a temporary zoom
  TPointI savedOrigin;
  float fitScale = 0;     // the scale at which the working area fits the window
  float scale = 0;        // pixels per 0.01 mm
  TPointI screenOrigin;   // client pixel of world (0, 0)
  TPointI bufferOrigin;   // scene-buffer pixel of world (0, 0)
  TBoxF visible;          // world rectangle covered by the scene buffer

  friend bool operator==(const TViewWords&, const TViewWords&) = default;
};

// Cut flags of the front-screen setup: a set bit makes new elements of the group cut.
inline constexpr uint32_t kCutStitchMarks = 0x1u;  // also stitch marks made from point rows
inline constexpr uint32_t kCutSizeLabels = 0x2u;
inline constexpr uint32_t kCutMarks = 0x4u;        // marks and notches
inline constexpr uint32_t kCutMotifs = 0x8u;
inline constexpr uint32_t kCutLines = 0x10u;
inline constexpr uint32_t kCutSlots = 0x20u;
inline constexpr uint32_t kCutDefault = 0x29u;     // stitch marks, motifs, slot lines

// Input areas: indices 0 to 3 are the presets; any other index means the custom size.
enum TInputArea : int32_t { kAreaA3 = 0, kAreaA1 = 1, kAreaA0 = 2, kAreaA00 = 3, kAreaCustom = 4 };
inline constexpr std::array<TPointF, 4> kInputAreaSizes = {{
    {45720.0f, 30480.0f},    // A3
    {91440.0f, 60960.0f},    // A1
    {121920.0f, 91440.0f},   // A0
    {182880.0f, 121920.0f},  // A00
}};

// The front-screen setup, a 52-byte block of the settings file.
struct TFrontSetup {
  uint32_t cutFlags = 0;
  int32_t inputArea = 0;
  float customWidth = 0;   // 0.01 mm
  float customHeight = 0;
  std::array<int32_t, 5> buttons{};  // digitizer codes: point, back, finish, close, special
  TBoxF menuStrip;         // digitizer menu strip, 0.01 mm

  friend bool operator==(const TFrontSetup&, const TFrontSetup&) = default;
};

inline constexpr std::size_t kFrontSetupBytes = 52;

// The defaults: cut flags 0x29, area A3, custom size A3, buttons 0 to 4, menu strip
// (A3 width - 2000, 0, A3 width, 13500).
void InitOutputSetup(TFrontSetup& setup);

// Working-area size (width, height) of a setup: the preset for areas 0 to 3, the custom
// size for any other index (negative ones included). A non-finite custom value gives 0.
TPointF FrontAreaSize(const TFrontSetup& setup);

// Output mode of a new element of a cut-flag group: cutMode when the group's bit is set,
// pen (1) when it is clear.
uint32_t CutOutputMode(const TFrontSetup& setup, uint32_t groupBit, uint32_t cutMode = kOutFullCut);

// The block field by field, little-endian: u32 cut flags, i32 area, f32 custom width and
// height, 5 × i32 buttons, 4 × f32 menu strip.
void WriteFrontSetup(const TFrontSetup& setup, ByteWriter& w);
// Reads the block. Every field the data reaches is taken; fields past a short end keep the
// value they had, and so does a float that is not finite. Returns 1 when the whole block
// was there and every value was taken, else 0.
int ReadFrontSetup(ByteReader& r, TFrontSetup& setup);

// The front screen's holder, owned by the document by value.
class RDGC {
 public:
  RDGC() = default;
  virtual ~RDGC() = default;
  RDGC(const RDGC&) = default;
  RDGC& operator=(const RDGC&) = default;

  int32_t prevTool = kFrontFirstPrevTool;
  int32_t tool = 0;
  int32_t step = 0;
  std::array<TPickSlot, kPickSlotCount> picks{};
  TViewWords view;
  std::string name = kUntitledName;       // file the front screen shows; the window title
  TFrontSetup setup;                      // all zero until the settings or InitOutputSetup
  std::string lastSaved = kUntitledName;  // path of the last save, kept in the settings file
};
