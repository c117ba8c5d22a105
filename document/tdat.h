// The settings object TDat: option and display flags, snap modes, colours and the pens built
// from them, data folders, the digitizer's serial-port parameters, tool defaults, the output
// selection, the name tables and the current layer, input kind, colour and pen width.
//
// Strings hold GBK bytes. Colours are 0x00BBGGRR. Lengths are floats in 0.01 mm.
// The settings file as a whole (all blocks, the folder, the temporary file) is in
// document/settingsfile.h; this header has the TDat block only (Load/Save).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "geometry/bytes.h"
#include "geometry/pixels.h"

// Option flag bits.
inline constexpr uint32_t kOptLengthByLast = 0x1;        // main base point: length by last length
inline constexpr uint32_t kOptWidthByGirth = 0x2;        // main base point: width by a third of girth
inline constexpr uint32_t kOptMultiPick = 0x4;           // hit test offers a choice of candidates
inline constexpr uint32_t kOptAutoSave = 0x10;           // backup timer on
inline constexpr uint32_t kOptScanSeriesAlongY = 0x20;   // scan series placed along y, else x
inline constexpr uint32_t kOptSharpSlots = 0x40;         // sharp slot corners
inline constexpr uint32_t kOptCentreCross = 0x80;        // circle/ellipse/arc/trapezoid centre cross
inline constexpr uint32_t kOptCentreLines = 0x100;       // rectangle tools add centre lines
inline constexpr uint32_t kOptMoveCoincident = 0x200;    // point operations move coincident points
inline constexpr uint32_t kOptDefaultFolders = 0x400;    // file dialogs start in the data folders
inline constexpr uint32_t kOptButtonsPan = 0x800;        // middle/right buttons pan instead of zoom
inline constexpr uint32_t kOptPicturesMirrorX = 0x1000;  // background pictures mirrored left-right
inline constexpr uint32_t kOptPicturesMirrorY = 0x2000;  // background pictures upside-down
inline constexpr uint32_t kOptSerialDigitizer = 0x4000;  // serial digitizer enabled
inline constexpr uint32_t kOptCorrectDxf = 0x10000;      // imported DXF scaled by scan calibration

// Display flag bits.
inline constexpr uint32_t kShowGrid = 0x1;
inline constexpr uint32_t kShowEndMarkers = 0x2;
inline constexpr uint32_t kShowAllSizes = 0x4;
inline constexpr uint32_t kShowAuxiliary = 0x8;
inline constexpr uint32_t kShowScanLines = 0x10;
inline constexpr uint32_t kShowSizeMode = 0x20;
inline constexpr uint32_t kShowSharedSegments = 0x40;
inline constexpr uint32_t kShowFixedDistances = 0x80;
inline constexpr uint32_t kShowFrontSymmetry = 0x100;
inline constexpr uint32_t kShowHiddenFaded = 0x200;
inline constexpr uint32_t kShowFilePreview = 0x400;
inline constexpr uint32_t kShowFitAfterOpen = 0x800;

inline constexpr int kDatLineColours = 16;
inline constexpr int kPenCount = 12;
inline constexpr int kOutputSetCount = 6;
inline constexpr int kOutputSwitchCount = 7;
inline constexpr int kInputKindCount = 9;
inline constexpr int kLayerCount = 4;

// Sizes of the TDat block of the settings file: fixed part, then 10 strings.
inline constexpr std::size_t kDatFixedBytes = 616;
// Longest folder string taken from the file.
inline constexpr std::size_t kMaxFolderBytes = 1024;

// Pens of the pen table (CreatePens).
enum TDatPen : int {
  kPenEditPolyline = 0,  // edited control polylines
  kPenControlBox = 1,    // control-point boxes
  kPenEndBox = 2,        // end control-point boxes
  kPenHighlight = 3,     // previews, selected boxes
  kPenFlash = 4,         // objects under the cursor (width 2)
  kPenSeam = 5,          // width 2
  kPenFixedDistance = 6,
  kPenSymmetry = 7,
  kPenSharedArea = 8,
  kPenJoinArea = 9,
  kPenFixed = 10,
  kPenMarker = 11,       // markers drawn on the window
};

// Folder indices of TDat::folders.
enum TDatFolder : int { kFolderData = 0, kFolderPicture = 1, kFolderPage = 2, kFolderDxf = 3 };

// The digitizer's serial-port parameters; the 8-bit fields index the tables below.
struct TSerialSettings {
  uint8_t baud = 6;       // index into kBaudRates
  uint8_t dataBits = 3;   // index into 5, 6, 7, 8
  uint8_t parity = 0;     // index into "Even", "Mark", "None", "Odd", "Space"
  uint8_t stopBits = 0;   // index into 1, 1.5, 2
  uint8_t port = 0;       // index into "COM1" to "COM4"
  uint8_t format = 1;     // 0 "长地", 1 "WACOM"
  int32_t resolution = 1270;  // counts per unit of the digitizer
  uint8_t range = 0;      // "A3", "A1", "A0", "A00", 4 the custom size of the front setup
  friend bool operator==(const TSerialSettings&, const TSerialSettings&) = default;
};
inline constexpr std::array<int32_t, 15> kBaudRates = {
    110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200, 128000, 256000};
inline constexpr int kDataBitsCount = 4;
inline constexpr int kParityCount = 5;
inline constexpr int kStopBitsCount = 3;
inline constexpr int kSerialPortCount = 4;
inline constexpr int kSerialFormatCount = 2;
inline constexpr int kSerialRangeCount = 5;

using TOutputSelection = std::array<std::array<int32_t, kOutputSwitchCount>, kOutputSetCount>;
using TOutputKindNames = std::array<std::string, kOutputSetCount>;

// Every switch 1, except the seventh of every record and the first and fourth of record 1.
void DefaultOutputSelection(TOutputSelection& selection);
// "做", "划", "托", "底", "里", "样" (GBK).
void DefaultOutputKindNames(TOutputKindNames& names);

class TDat {
 public:
  // Builds the name tables, empty kind names and folders, the new-path tool colours, snapped
  // flag 0, input kind 0, pen width 1, colour 0 and the pen table without pens. Every other
  // field starts at the default of SetDefaults, so a short settings file leaves defaults.
  TDat();
  virtual ~TDat();
  TDat(const TDat&) = default;
  TDat& operator=(const TDat&) = default;

  // ---- fields stored in the settings file (defaults: SetDefaults) ----
  uint32_t optionFlags = 0x7C1;
  uint32_t displayFlags = 0x81A;
  uint32_t snapModes = 0;                 // low 11 bits used by the object snap
  std::array<int32_t, 16> keptWords{1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 6, 7, 8};
  int32_t colourIndex = 0;                // into lineColours; the colour of new lines
  std::array<TColour, kDatLineColours> lineColours{
      0x008000, 0xA00000, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0xFFFFFF, 0xBFFFEF, 0x00FF00,
      0x0000FF, 0x8080FF, 0x808040, 0x4080FF, 0x008080, 0x800080, 0xFF0080, 0x404000};
  int32_t newPathTool = 2;                // 0 to 3; see NewPathToolType
  TSerialSettings serial;
  int32_t backupInterval = 0;             // milliseconds; 0 means 10 s
  int32_t backupCounter = 0;              // running number of the next backup copy
  float gridPitch = 1000.0f;
  int32_t snapAperture = 8;               // pixels: half size of the snap box
  int32_t pickAperture = 5;               // pixels: half size of the pick box
  int32_t dashLong = 15;
  int32_t dashShort = 5;
  float safetyDistance = 200.0f;
  int32_t displayUnit = 0;                // 0 mm, non-zero cm
  int32_t lengthUnit = 3;                 // 0 inch, 1 foot, 2 mm, 3 cm, 4 m
  int32_t areaUnit = 3;                   // 0 sq inch, 1 sq foot, 2 mm², 3 cm², 4 m²
  int32_t dxfUnit = 0;                    // 0 mm (1.0), 1 cm (10.0), 2 inch (25.4)
  TColour backgroundColour = 0x000000;    // work area of both screens
  TColour motifBackground = 0x646496;     // bottom strip
  TColour motifGrid = 0x00B4B4;
  TColour highlightColour = 0xA000A0;     // selected objects, previews
  TColour auxiliaryColour = 0x404040;
  TColour holeColour = 0x807D80;          // holes of point rows
  TColour lengthLineColour = 0x28287A;
  TColour widthLineColour = 0x28287A;
  TColour fixedDistanceColour = 0x805000;
  TColour symmetryColour = 0x505068;
  TColour sharedAreaColour = 0x0000FF;
  TColour joinAreaColour = 0xFFFF80;
  TColour fixedColour = 0xFFFFFF;         // base points whose sizes share one code
  TColour frontSymmetryColour = 0x966464;
  TColour seamColour = 0x505068;          // offset copies and seam allowances
  std::array<TColour, 4> storedColours{0x0058B4, 0x008080, 0x808030, 0x303030};  // only stored
  int32_t outputBuild = 1;                // cleared while the back screen rebuilds a layout
  int32_t defaultLineWidth = 2;           // 0 to 15; line flag bits 4-7 of new lines
  int32_t defaultLineStyle = 2;           // 2 solid, 1 dashed, 0 not drawn; line flag bits 2-3
  float reservedLength = 100.0f;          // only stored
  float stitchPitchCheck = 150.0f;
  float sharedReach = 1500.0f;            // shared-segment and fixed-distance tools
  std::array<float, 2> textSizes{500.0f, 500.0f};  // back-screen text size; the second only stored
  float needleDiameter = 100.0f;
  std::array<float, 5> seamPresets{500.0f, 800.0f, 400.0f, 100.0f, 1200.0f};
  float slotDepth = 120.0f;
  float equalDistance = 400.0f;
  float circleDiameter = 500.0f;
  float ellipseWidth = 800.0f;
  float ellipseHeight = 500.0f;
  float chamferRadius = 500.0f;
  float markAngle = 1.0471976f;           // radians
  float markDepth = 200.0f;
  float markWidth = 200.0f;
  float dartWidth = 2000.0f;
  int32_t dartMode = 0;
  float pleatUpper = 500.0f;
  float pleatLower = 500.0f;
  int32_t pleatCount = 1;                 // 1 to 9
  int32_t pleatDirection = 0;
  int32_t pleatState = 1;
  int32_t divisionCount = 1;
  int32_t extractionMode = 0;             // 0 to 3
  int32_t extractionInner = 1;            // 0 outer lines only, 1 inner lines too
  int32_t traceCurveType = 0;             // 0 to 2
  int32_t traceSamples = 0;               // samples per segment of the input preview
  int32_t assignPrompt = 34054;           // string id shown by the assign tool
  int32_t reservedWord = 0;               // only stored
  float storedLength = 200.0f;            // only stored
  float backTolerance = 50.0f;            // distance tolerance of a back-screen tool
  TOutputSelection outputSelection{};
  TOutputKindNames outputKindNames;       // names of the six output sets
  std::array<std::string, 4> folders;     // data, picture, page, DXF folder (TDatFolder)
  int32_t currentLayer = 0;               // 0 to 3

  // ---- fields the constructor sets; not in the file ----
  std::array<TColour, 4> newPathToolColours{0x0058B4, 0x008080, 0x808030, 0x303030};
  std::array<float, 2> scales{1.0f, 1.0f};
  std::array<std::string, 2> symbols;
  std::array<std::string, 4> shoeClassNames;
  std::array<std::string, 6> sizeSystemNames;
  std::array<std::string, 2> seriesKindNames;
  std::array<std::string, kInputKindCount> inputKindNames;
  std::array<std::string, kLayerCount> layerNames;
  std::array<std::string, 8> patternKindNames;
  int32_t snapped = 0;                    // 1 while the snap marker is shown
  int32_t inputKind = 0;                  // 0 to 8; see WrapInputKind
  int32_t penWidth = 1;                   // pen width of the scene painters
  TColour currentColour = 0;              // pen colour of the scene painters

  // Whether the settings file was read at start-up, or did not exist. While it is false
  // (the file existed but could not be read) the settings file is not written back, so a
  // file this run could not read is never replaced by defaults.
  bool settingsFileRead = false;

  // ---- defaults ----
  // Every default of the stored fields and the current layer (the folders, colours, output
  // selection and kind names included).
  void SetDefaults();
  // The 16 line colours.
  void SetDefaultColours();
  // "d:\pwak\", then base + "pic\", base + "plt\", base + "dxf\".
  void SetDefaultFolders();

  // ---- the TDat block of the settings file ----
  // Reads the block field by field. A field the data does not reach keeps its value; a
  // value out of its range (an index past its table, a grid pitch below 1, an aperture
  // outside 0..1000, a dash part, count or resolution below 1, a negative backup interval
  // or counter, a float that is not finite) keeps the value it had; only-stored words and
  // floats are carried through as they are. A string count of 0 or less keeps the string;
  // a string ends at its first zero byte; a string the data does not reach (or that runs
  // past its end) gets its default, since the constructor leaves it empty, and so does a
  // folder longer than kMaxFolderBytes (its bytes are skipped). Returns r.ok().
  bool Load(ByteReader& r);
  // Writes the block: 616 bytes, then the six kind names and the four folders as strings.
  void Save(ByteWriter& w) const;

  // ---- pens ----
  // Builds the twelve pens from the current colour fields.
  void CreatePens();
  // Drops the pens; CreatePens builds them again after a colour change.
  void DeletePens();
  bool HasPens() const { return pensCreated_; }
  // Pen i of the pen table (TDatPen); a solid 1-pixel black pen for an index outside it or
  // while there are no pens.
  TPen PenAt(int i) const;
  // Line colour i; colour 0 for an index outside 0..15.
  TColour LineColour(int i) const;
  // A solid pen of the line colour i and the width.
  TPen LinePen(int i, int width = 1) const;
  // The pen of the scene painters: current colour and pen width, solid.
  TPen CurrentPen() const { return TPen{PenSolid, penWidth, currentColour}; }

  // ---- colours of back-screen paths ----
  // Current colour for a path from its flag word and tool type 1 to 4: flag 0x40000000
  // gives 0x006020; else selected (bit 31) the highlight colour; else flag 0x40000 grey;
  // else tool 1 0x808030, 2 0x008080, 3 and 4 0x0058B4, other 0x5C5C5C; then flag
  // 0x20000000 halves every colour byte.
  void SetColourForState(uint32_t flags, int tool);
  // Each byte of the current colour becomes x * 2 / 3.
  void DimCurrentColour();

  // ---- small operations ----
  // New-path tool 0, 1, 2 gives tool type 3, 2, 1; any other value 0.
  int32_t NewPathToolType() const;
  // After a step of the input kind: below 0 becomes 7, 1 becomes 3, 2 becomes 0.
  void WrapInputKind();
  // For a new or opened pattern: sets display flags 0x10, 0x8, 0x40, 0x80, 0x100, clears 0x4.
  void ResetDisplayFlags();
  void ToggleAllSizesFlag() { displayFlags ^= kShowAllSizes; }

  // ---- queries for the view and renderer ----
  bool Shows(uint32_t displayFlag) const { return (displayFlags & displayFlag) != 0; }
  bool HasOption(uint32_t optionFlag) const { return (optionFlags & optionFlag) != 0; }
  // The grid pitch; 1000 when it is below 1 or not finite.
  float GridPitch() const;
  // Length divisor for values shown to the user: 100 (mm) or 1000 (cm by the display unit).
  float DisplayDivisor() const { return displayUnit != 0 ? 1000.0f : 100.0f; }
  // The name of a layer, input kind, size system or shoe class; empty outside its table.
  const std::string& LayerName(int layer) const;
  const std::string& InputKindName(int kind) const;
  const std::string& SizeSystemName(int system) const;
  const std::string& ShoeClassName(int shoeClass) const;
  // Serial-port values by their indices (fallbacks: 9600 baud, 8 data bits).
  int32_t BaudRate() const;
  int32_t DataBits() const;

 private:
  std::array<TPen, kPenCount> pens_{};
  bool pensCreated_ = false;
};
