/*
 * Holds the program's settings: gives them defaults, moves them to and from the settings file, and
 * derives pens, colours, names and serial values from them. At start-up SetDefaults runs first,
 * then Load, then CreatePens, because Load leaves a field alone when its value is missing or out
 * of range, and the pens copy the colours as they are when built. Load and Save walk one fixed
 * sequence with no tags, so a field added, dropped or moved in one needs the same change in the
 * other. The indexed lookups check their index and return a fallback.
 */
#include "document/tdat.h"

#include <cmath>

#include "document/settingsfile.h"

namespace {

// Name tables (GBK bytes).
const std::array<std::string, 2> kSymbols = {
    "\xA1\xF2",  // ◎
    "\xA3\xCF",  // Ｏ
};
// The position is the shoe class number, so the order must not change: class 3, the default series
// value, picks the last entry.
const std::array<std::string, 4> kShoeClassNames = {
    "\xD3\xA4\xB6\xF9",  // 婴儿
    "\xCD\xAF\xD0\xAC",  // 童鞋
    "\xC5\xAE\xD0\xAC",  // 女鞋
    "\xC4\xD0\xD0\xAC",  // 男鞋
};
// The position is the size system number stored in the settings file; reordering the entries would
// rename the system of files already saved.
const std::array<std::string, 6> kSizeSystemNames = {
    "\xCD\xB3\xD2\xBB",  // 统一
    "\xD6\xD0\xB9\xFA",  // 中国
    "\xB7\xA8\xB9\xFA",  // 法国
    "\xD3\xA2\xB9\xFA",  // 英国
    "\xC3\xC0\xB9\xFA",  // 美国
    "\xC8\xD5\xB1\xBE",  // 日本
};
const std::array<std::string, 2> kSeriesKindNames = {
    "\xD7\xD4\xB6\xA8",  // 自定
    "\xB1\xEA\xD7\xBC",  // 标准
};
// The position is the input kind. WrapInputKind steps over kinds 1 and 2, but their entries must
// stay so that the later names keep their places.
const std::array<std::string, kInputKindCount> kInputKindNames = {
    " \xC7\xFA\xCF\xDF ",  // 曲线
    " \xD6\xB1\xCF\xDF ",  // 直线
    " \xD4\xB2\xBB\xA1 ",  // 圆弧
    " \xB6\xA8\xD5\xEB ",  // 定针
    " \xD0\xAC\xBA\xC5 ",  // 鞋号
    " \xCB\xAE\xC6\xBD ",  // 水平
    " \xD1\xC0\xBC\xE2 ",  // 牙尖
    " \xCD\xBC\xB0\xB8 ",  // 图案
    " \xD7\xD6\xB4\xAE ",  // 字串
};
const std::array<std::string, kLayerCount> kLayerNames = {
    "\xB0\xEF",  // 帮
    "\xB5\xD7",  // 底
    "\xC0\xEF",  // 里
    "\xD1\xF9",  // 样
};
// Entries 4 and 5 carry the same text, so a kind cannot be found back from its name.
const std::array<std::string, 8> kPatternKindNames = {
    "\xD7\xF6 \xB0\xEF \xD1\xF9",  // 做 帮 样
    "\xBB\xAE \xC1\xCF \xD1\xF9",  // 划 料 样
    "\xD6\xD0 \xB5\xD7 \xD1\xF9",  // 中 底 样
    "\xB4\xF3 \xB5\xD7 \xD1\xF9",  // 大 底 样
    "\xC0\xEF    \xD1\xF9",        // 里    样
    "\xC0\xEF    \xD1\xF9",        // 里    样
    "\xBE\xBB    \xD1\xF9",        // 净    样
    "\xC1\xCF    \xD1\xF9",        // 料    样
};
// Serves twice: as the default set, and name by name as the fallback in Load when a stored name is
// cut short or too long.
const TOutputKindNames kDefaultKindNames = {
    "\xD7\xF6",  // 做
    "\xBB\xAE",  // 划
    "\xCD\xD0",  // 托
    "\xB5\xD7",  // 底
    "\xC0\xEF",  // 里
    "\xD1\xF9",  // 样
};
constexpr std::array<TColour, kDatLineColours> kDefaultLineColours = {
    0x008000, 0xA00000, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0xFFFFFF, 0xBFFFEF, 0x00FF00,
    0x0000FF, 0x8080FF, 0x808040, 0x4080FF, 0x008080, 0x800080, 0xFF0080, 0x404000};
constexpr const char* kBaseFolder = "d:\\pwak\\";

// NameAt returns references, so the empty result needs an object that outlives the call; a local
// string would leave the caller with a dangling reference.
const std::string kEmpty;

// The base ends in a backslash and the subfolder names are appended directly, so each result ends
// in one too. Built afresh on each call, for both SetDefaultFolders and the fallbacks in Load.
std::array<std::string, 4> DefaultFolders() {
  const std::string base = kBaseFolder;
  return {base, base + "pic\\", base + "plt\\", base + "dxf\\"};
}

// Field readers: a field takes the value only when the reader still delivered it and the
// value passes the check; otherwise it keeps what it held.
void TakeU32(ByteReader& r, uint32_t& field) {
  uint32_t v = r.U32();
  if (r.ok()) field = v;
}
void TakeI32(ByteReader& r, int32_t& field) {
  int32_t v = r.I32();
  if (r.ok()) field = v;
}
void TakeI32In(ByteReader& r, int32_t& field, int32_t lo, int32_t hi) {
  int32_t v = r.I32();
  // A value out of range is dropped, but its four bytes have been consumed, so the fields after it
  // are still read from the right place.
  if (r.ok() && v >= lo && v <= hi) field = v;
}
void TakeU8Below(ByteReader& r, uint8_t& field, int count) {
  uint8_t v = r.U8();
  // The byte is unsigned, so only the upper bound needs a check; count itself is already out of
  // range.
  if (r.ok() && v < count) field = v;
}
// A float that must be finite.
void TakeF32(ByteReader& r, float& field) {
  float v = r.F32();
  if (r.ok() && std::isfinite(v)) field = v;
}
// A float only stored: carried through bit for bit.
void TakeStoredF32(ByteReader& r, float& field) {
  float v = r.F32();
  if (r.ok()) field = v;
}

template <std::size_t N>
void TakeColours(ByteReader& r, std::array<TColour, N>& colours) {
  // Each colour is taken separately: if the data ends after five of them, those five are new and
  // the rest keep what they held.
  for (TColour& c : colours) TakeU32(r, c);
}

template <std::size_t N>
const std::string& NameAt(const std::array<std::string, N>& table, int i) {
  // The range is tested on the signed index before the cast; a negative number cast first would
  // become a huge position.
  return i >= 0 && i < static_cast<int>(N) ? table[static_cast<std::size_t>(i)] : kEmpty;
}

constexpr int32_t kMaxAperture = 1000;  // pixels; larger boxes make every pick ambiguous

}  // namespace

// Sets every entry to 1 except entry 6 of each record, then also clears entries 0 and 3 of record
// 1. The constructor and SetDefaults share it, so a new object and a reset one agree.
void DefaultOutputSelection(TOutputSelection& selection) {
  for (auto& record : selection) {
    record.fill(1);
    record[6] = 0;
  }
  selection[1][0] = 0;
  selection[1][3] = 0;
}

void DefaultOutputKindNames(TOutputKindNames& names) { names = kDefaultKindNames; }

// The name tables are set here and nowhere else in this code: SetDefaults does not restore them,
// and they are not part of the settings file.
TDat::TDat()
    : symbols(kSymbols),
      shoeClassNames(kShoeClassNames),
      sizeSystemNames(kSizeSystemNames),
      seriesKindNames(kSeriesKindNames),
      inputKindNames(kInputKindNames),
      layerNames(kLayerNames),
      patternKindNames(kPatternKindNames) {
  DefaultOutputSelection(outputSelection);
}

TDat::~TDat() = default;

// Covers the fields that Load and Save carry. The current colour, the input kind, settingsFileRead
// and the pens are left as they are, so pens already built keep their old colours until CreatePens
// runs again.
void TDat::SetDefaults() {
  optionFlags = 0x7C1;
  displayFlags = 0x81A;
  snapModes = 0;
  keptWords = {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 6, 7, 8};
  colourIndex = 0;
  SetDefaultColours();
  // Position 2 in the tool list, which NewPathToolType translates to type 1.
  newPathTool = 2;
  // Assigning a fresh object puts back the initial values declared in TSerialSettings.
  serial = TSerialSettings{};
  backupInterval = 0;
  backupCounter = 0;
  gridPitch = 1000.0f;
  snapAperture = 8;
  pickAperture = 5;
  dashLong = 15;
  dashShort = 5;
  safetyDistance = 200.0f;
  displayUnit = 0;
  lengthUnit = 3;
  areaUnit = 3;
  dxfUnit = 0;
  backgroundColour = 0x000000;
  motifBackground = 0x646496;
  motifGrid = 0x00B4B4;
  highlightColour = 0xA000A0;
  auxiliaryColour = 0x404040;
  holeColour = 0x807D80;
  lengthLineColour = 0x28287A;
  widthLineColour = 0x28287A;
  fixedDistanceColour = 0x805000;
  symmetryColour = 0x505068;
  sharedAreaColour = 0x0000FF;
  joinAreaColour = 0xFFFF80;
  fixedColour = 0xFFFFFF;
  frontSymmetryColour = 0x966464;
  seamColour = 0x505068;
  storedColours = {0x0058B4, 0x008080, 0x808030, 0x303030};
  outputBuild = 1;
  defaultLineWidth = 2;
  defaultLineStyle = 2;
  reservedLength = 100.0f;
  stitchPitchCheck = 150.0f;
  sharedReach = 1500.0f;
  textSizes = {500.0f, 500.0f};
  needleDiameter = 100.0f;
  seamPresets = {500.0f, 800.0f, 400.0f, 100.0f, 1200.0f};
  slotDepth = 120.0f;
  equalDistance = 400.0f;
  circleDiameter = 500.0f;
  ellipseWidth = 800.0f;
  ellipseHeight = 500.0f;
  chamferRadius = 500.0f;
  // Pi / 3, that is 60 degrees in radians.
  markAngle = 1.0471976f;
  markDepth = 200.0f;
  markWidth = 200.0f;
  dartWidth = 2000.0f;
  dartMode = 0;
  pleatUpper = 500.0f;
  pleatLower = 500.0f;
  pleatCount = 1;
  pleatDirection = 0;
  pleatState = 1;
  divisionCount = 1;
  extractionMode = 0;
  extractionInner = 1;
  traceCurveType = 0;
  traceSamples = 0;
  assignPrompt = 34054;
  reservedWord = 0;
  storedLength = 200.0f;
  backTolerance = 50.0f;
  DefaultOutputSelection(outputSelection);
  DefaultOutputKindNames(outputKindNames);
  SetDefaultFolders();
  currentLayer = 0;
}

// Resets the line colour table only; the background, highlight and other single colours are set by
// SetDefaults itself.
void TDat::SetDefaultColours() { lineColours = kDefaultLineColours; }

void TDat::SetDefaultFolders() { folders = DefaultFolders(); }

// Presets nothing itself, so the caller must have set the defaults: a rejected or missing value
// leaves the field as it was. Reading carries on after a bad value, and the result tells only
// whether the data sufficed, not whether each value was accepted.
bool TDat::Load(ByteReader& r) {
  TakeU32(r, displayFlags);
  TakeU32(r, snapModes);
  TakeU32(r, optionFlags);
  for (int32_t& w : keptWords) TakeI32(r, w);
  // Kept inside the line colour table, which has kDatLineColours entries.
  TakeI32In(r, colourIndex, 0, kDatLineColours - 1);
  TakeI32In(r, newPathTool, 0, 3);
  TakeColours(r, lineColours);
  TakeU8Below(r, serial.baud, static_cast<int>(kBaudRates.size()));
  TakeU8Below(r, serial.dataBits, kDataBitsCount);
  TakeU8Below(r, serial.parity, kParityCount);
  TakeU8Below(r, serial.stopBits, kStopBitsCount);
  TakeU8Below(r, serial.port, kSerialPortCount);
  TakeU8Below(r, serial.format, kSerialFormatCount);
  // Six single bytes came before; these two bring the group to eight, so the resolution starts on
  // a four-byte step. Save writes zeros here.
  r.Skip(2);
  TakeI32In(r, serial.resolution, 1, INT32_MAX);
  TakeU8Below(r, serial.range, kSerialRangeCount);
  // Fills the range byte up to four bytes, matching the three zeros in Save.
  r.Skip(3);
  TakeI32In(r, backupInterval, 0, INT32_MAX);
  TakeI32In(r, backupCounter, 0, INT32_MAX);
  {
    // Read by hand because the pitch needs a lower bound as well as being finite: 0.5 is refused
    // and the earlier pitch stays. GridPitch() applies the same rule.
    float v = r.F32();
    if (r.ok() && std::isfinite(v) && v >= 1.0f) gridPitch = v;
  }
  TakeI32In(r, snapAperture, 0, kMaxAperture);
  TakeI32In(r, pickAperture, 0, kMaxAperture);
  // Dash lengths start at 1, so a stored 0 or negative length keeps the earlier one.
  TakeI32In(r, dashLong, 1, INT32_MAX);
  TakeI32In(r, dashShort, 1, INT32_MAX);
  TakeF32(r, safetyDistance);
  TakeI32(r, displayUnit);
  TakeI32In(r, lengthUnit, 0, 4);
  TakeI32In(r, areaUnit, 0, 4);
  TakeI32In(r, dxfUnit, 0, 2);
  TakeI32In(r, defaultLineWidth, 0, 15);
  // The order of this list is the order in the file and must match the list in Save; swapping two
  // entries in one of them would exchange those colours at the next start.
  for (TColour* c : {&backgroundColour, &motifBackground, &motifGrid, &highlightColour,
                     &auxiliaryColour, &holeColour, &lengthLineColour, &widthLineColour,
                     &fixedDistanceColour, &symmetryColour, &sharedAreaColour, &joinAreaColour,
                     &fixedColour, &frontSymmetryColour, &seamColour})
    TakeU32(r, *c);
  TakeColours(r, storedColours);
  TakeI32(r, outputBuild);
  TakeI32In(r, defaultLineStyle, 0, 2);
  // Taken without the finite check, as are textSizes[1] and storedLength, so even a NaN in the
  // file is kept and written back.
  TakeStoredF32(r, reservedLength);
  TakeF32(r, stitchPitchCheck);
  TakeF32(r, sharedReach);
  TakeF32(r, textSizes[0]);
  TakeStoredF32(r, textSizes[1]);
  TakeF32(r, needleDiameter);
  for (float& f : seamPresets) TakeF32(r, f);
  TakeF32(r, slotDepth);
  TakeF32(r, equalDistance);
  TakeF32(r, circleDiameter);
  TakeF32(r, ellipseWidth);
  TakeF32(r, ellipseHeight);
  TakeF32(r, chamferRadius);
  TakeF32(r, markAngle);
  TakeF32(r, markDepth);
  TakeF32(r, markWidth);
  TakeF32(r, dartWidth);
  TakeI32(r, dartMode);
  TakeF32(r, pleatUpper);
  TakeF32(r, pleatLower);
  TakeI32In(r, pleatCount, 1, 9);
  TakeI32(r, pleatDirection);
  TakeI32(r, pleatState);
  TakeI32In(r, divisionCount, 1, INT32_MAX);
  TakeI32In(r, extractionMode, 0, 3);
  TakeI32In(r, extractionInner, 0, 1);
  TakeI32In(r, traceCurveType, 0, 2);
  TakeI32(r, traceSamples);
  TakeI32(r, assignPrompt);
  // Record by record, entry by entry, with no range check; Save loops in the same order.
  for (auto& record : outputSelection)
    for (int32_t& s : record) TakeI32(r, s);
  // The layer indexes layerNames, so it is held to 0 through kLayerCount - 1.
  TakeI32In(r, currentLayer, 0, kLayerCount - 1);
  TakeI32(r, reservedWord);
  TakeF32(r, backTolerance);
  TakeStoredF32(r, storedLength);
  // A stored count of 0 leaves the string as it is. PresetForRead therefore clears these names and
  // the folders beforehand; otherwise a name saved empty would come back as its default.
  for (int i = 0; i < kOutputSetCount; ++i)
    ReadSettingsString(r, outputKindNames[i], kDefaultKindNames[i]);
  // Built once before the loop, as fallbacks for paths that are cut short or longer than
  // kMaxFolderBytes.
  const std::array<std::string, 4> defaultFolders = DefaultFolders();
  for (int i = 0; i < 4; ++i)
    ReadSettingsString(r, folders[i], defaultFolders[i], kMaxFolderBytes);
  return r.ok();
}

// Writes the fields as they stand, without checking ranges: a value outside the limits in Load is
// written, but refused at the next read.
void TDat::Save(ByteWriter& w) const {
  w.U32(displayFlags);
  w.U32(snapModes);
  w.U32(optionFlags);
  for (int32_t v : keptWords) w.I32(v);
  w.I32(colourIndex);
  w.I32(newPathTool);
  for (TColour c : lineColours) w.U32(c);
  w.U8(serial.baud);
  w.U8(serial.dataBits);
  w.U8(serial.parity);
  w.U8(serial.stopBits);
  w.U8(serial.port);
  w.U8(serial.format);
  // Zero filler for the two bytes that Load skips.
  w.Zeros(2);
  w.I32(serial.resolution);
  w.U8(serial.range);
  w.Zeros(3);
  w.I32(backupInterval);
  w.I32(backupCounter);
  w.F32(gridPitch);
  w.I32(snapAperture);
  w.I32(pickAperture);
  w.I32(dashLong);
  w.I32(dashShort);
  w.F32(safetyDistance);
  w.I32(displayUnit);
  w.I32(lengthUnit);
  w.I32(areaUnit);
  w.I32(dxfUnit);
  w.I32(defaultLineWidth);
  for (TColour c : {backgroundColour, motifBackground, motifGrid, highlightColour,
                    auxiliaryColour, holeColour, lengthLineColour, widthLineColour,
                    fixedDistanceColour, symmetryColour, sharedAreaColour, joinAreaColour,
                    fixedColour, frontSymmetryColour, seamColour})
    w.U32(c);
  for (TColour c : storedColours) w.U32(c);
  w.I32(outputBuild);
  w.I32(defaultLineStyle);
  w.F32(reservedLength);
  w.F32(stitchPitchCheck);
  w.F32(sharedReach);
  w.F32(textSizes[0]);
  w.F32(textSizes[1]);
  w.F32(needleDiameter);
  for (float f : seamPresets) w.F32(f);
  w.F32(slotDepth);
  w.F32(equalDistance);
  w.F32(circleDiameter);
  w.F32(ellipseWidth);
  w.F32(ellipseHeight);
  w.F32(chamferRadius);
  w.F32(markAngle);
  w.F32(markDepth);
  w.F32(markWidth);
  w.F32(dartWidth);
  w.I32(dartMode);
  w.F32(pleatUpper);
  w.F32(pleatLower);
  w.I32(pleatCount);
  w.I32(pleatDirection);
  w.I32(pleatState);
  w.I32(divisionCount);
  w.I32(extractionMode);
  w.I32(extractionInner);
  w.I32(traceCurveType);
  w.I32(traceSamples);
  w.I32(assignPrompt);
  for (const auto& record : outputSelection)
    for (int32_t s : record) w.I32(s);
  w.I32(currentLayer);
  w.I32(reservedWord);
  w.F32(backTolerance);
  w.F32(storedLength);
  // Each string is a count followed by its bytes, so these come last in the block, after the
  // fields of fixed size.
  for (const std::string& s : outputKindNames) WriteSettingsString(w, s);
  for (const std::string& s : folders) WriteSettingsString(w, s);
}

// Copies the colours into the pens, so it has to run after the settings are loaded and again after
// a colour change that the pens should show. The edit polyline, control box, end box and marker
// pens have fixed colours; the others follow the settings.
void TDat::CreatePens() {
  auto solid = [](int width, TColour colour) { return TPen{PenSolid, width, colour}; };
  pens_[kPenEditPolyline] = solid(1, 0x008000);
  pens_[kPenControlBox] = solid(1, 0xF0F0F0);
  pens_[kPenEndBox] = solid(1, 0x0058B4);
  pens_[kPenHighlight] = solid(1, highlightColour);
  // Same colour as the highlight pen, but two wide instead of one.
  pens_[kPenFlash] = solid(2, highlightColour);
  pens_[kPenSeam] = solid(2, seamColour);
  pens_[kPenFixedDistance] = solid(1, fixedDistanceColour);
  pens_[kPenSymmetry] = solid(1, symmetryColour);
  pens_[kPenSharedArea] = solid(1, sharedAreaColour);
  pens_[kPenJoinArea] = solid(1, joinAreaColour);
  pens_[kPenFixed] = solid(1, fixedColour);
  pens_[kPenMarker] = solid(1, 0x807D80);
  pensCreated_ = true;
}

// Puts every pen back to an empty TPen and clears the flag, after which PenAt returns an empty pen
// for any index until CreatePens runs again.
void TDat::DeletePens() {
  pens_.fill(TPen{});
  pensCreated_ = false;
}

TPen TDat::PenAt(int i) const {
  // An empty pen stands for both cases, pens not built and index out of range, so the caller
  // cannot tell them apart.
  if (!pensCreated_ || i < 0 || i >= kPenCount) return TPen{};
  return pens_[static_cast<std::size_t>(i)];
}

TColour TDat::LineColour(int i) const {
  // An index outside the table gives 0, which is also a valid colour.
  return i >= 0 && i < kDatLineColours ? lineColours[static_cast<std::size_t>(i)] : 0;
}

// Built on the spot from the current table, so it needs no CreatePens and follows a changed line
// colour at once.
TPen TDat::LinePen(int i, int width) const { return TPen{PenSolid, width, LineColour(i)}; }

// Chooses currentColour by priority: flag 0x40000000 wins over 0x80000000, that over 0x40000, and
// the tool counts only when none of the three is set. A line with both of the first two flags
// therefore gets 0x006020, not the highlight colour.
void TDat::SetColourForState(uint32_t flags, int tool) {
  TColour c;
  if (flags & 0x40000000u) {
    c = 0x006020;
  } else if (flags & 0x80000000u) {
    c = highlightColour;
  } else if (flags & 0x40000u) {
    c = 0x808080;
  } else {
    switch (tool) {
      case 1: c = 0x808030; break;
      case 2: c = 0x008080; break;
      case 3:
      case 4: c = 0x0058B4; break;
      default: c = 0x5C5C5C; break;
    }
  }
  // Applied last, so it darkens whichever colour was chosen. Each channel is halved separately:
  // tool 1 gives 0x808030, which becomes 0x404018.
  if (flags & 0x20000000u)
    c = MakeColour(ColourRed(c) / 2, ColourGreen(c) / 2, ColourBlue(c) / 2);
  currentColour = c;
}

void TDat::DimCurrentColour() {
  TColour c = currentColour;
  // Multiplies before dividing, since 2 / 3 alone is 0 in integers. A channel of 0x5C (92) becomes
  // 184 / 3 = 61, or 0x3D. The result replaces the current colour, so a second call dims it
  // further.
  currentColour = MakeColour(ColourRed(c) * 2 / 3, ColourGreen(c) * 2 / 3, ColourBlue(c) * 2 / 3);
}

// Reverses the stored position: 0, 1, 2, 3 give types 3, 2, 1, 0. Any other value also gives 0.
int32_t TDat::NewPathToolType() const {
  switch (newPathTool) {
    case 0: return 3;
    case 1: return 2;
    case 2: return 1;
    default: return 0;
  }
}

// Corrects the kind after a step. Going up from 0 lands on 1 and moves to 3; going down from 3
// lands on 2 and moves to 0; going below 0 moves to 7. Other values, including 8 and above, stay.
void TDat::WrapInputKind() {
  if (inputKind < 0)
    inputKind = 7;
  else if (inputKind == 1)
    inputKind = 3;
  else if (inputKind == 2)
    inputKind = 0;
}

// Switches five displays on and the all-sizes display off; the remaining bits keep their state,
// unlike in SetDefaults, which replaces the whole word.
void TDat::ResetDisplayFlags() {
  displayFlags |= kShowScanLines | kShowAuxiliary | kShowSharedSegments | kShowFixedDistances |
                  kShowFrontSymmetry;
  displayFlags &= ~kShowAllSizes;
}

float TDat::GridPitch() const {
  // Repeats the check made in Load because the field can also be assigned directly; callers get a
  // finite pitch of at least 1, with the default 1000 in place of anything else.
  return std::isfinite(gridPitch) && gridPitch >= 1.0f ? gridPitch : 1000.0f;
}

const std::string& TDat::LayerName(int layer) const { return NameAt(layerNames, layer); }
const std::string& TDat::InputKindName(int kind) const { return NameAt(inputKindNames, kind); }
const std::string& TDat::SizeSystemName(int system) const {
  return NameAt(sizeSystemNames, system);
}
const std::string& TDat::ShoeClassName(int shoeClass) const {
  return NameAt(shoeClassNames, shoeClass);
}

int32_t TDat::BaudRate() const {
  // The setting is an index into kBaudRates, not a rate; an index past the table gives 9600.
  return serial.baud < kBaudRates.size() ? kBaudRates[serial.baud] : 9600;
}

// The setting counts up from 5 data bits: 0 means 5 and 3 means 8. An index out of range gives 8.
int32_t TDat::DataBits() const { return serial.dataBits < kDataBitsCount ? 5 + serial.dataBits : 8; }
