/*
 * Holds the fixed sheet, material and port tables, the default settings and their binary form in
 * the settings file. Sheet size and outline both derive from the device index. TCutChoice lifts
 * the dialog's part out of the settings and puts it back, and its CarryChange lets an undo step
 * move only its own differences. Reading takes two calls in order: the block sizes the outline,
 * then the points call fills it.
 */
#include "model/cutsettings.h"

#include <cmath>

// The device index is a position here, so reordering rows changes what stored settings mean. The
// last row, index 15, lies above kLastSheetRow, so its zero sizes are never returned by SheetSize.
const std::array<TSheetRow, kSheetRows> kSheetTable = {{
    {"Tamb-01", 46800.0f, 31200.0f},
    {"Tamb-02", 46800.0f, 29200.0f},
    {"Tamb-03", 89000.0f, 59000.0f},
    {"Tamb-04", 92300.0f, 61800.0f},
    {"Tamb-05", 92300.0f, 60800.0f},
    {"Tamb-06", 122500.0f, 77200.0f},
    {"Tamb-07", 122500.0f, 92000.0f},
    {"Tamb-08", 150000.0f, 92000.0f},
    {"Tamb-09", 150000.0f, 120000.0f},
    {"Tamb-10", 180000.0f, 92000.0f},
    {"Tamb-11", 180000.0f, 120000.0f},
    {"Plotter-A", 43180.0f, 29700.0f},
    {"Plotter-B", 92300.0f, 61800.0f},
    {"1米革", 140000.0f, 100000.0f},
    {"1码革", 140000.0f, 91440.0f},
    {"自定义尺寸", 0.0f, 0.0f},
}};

const std::array<const char*, kMaterialCount> kMaterialNames = {
    "普通纸", "白纸板", "黄纸板", "塑料板", "铁皮板", "纤维板", "中底板", "其他板"};

// Index 0 and an index out of range both give "", so the result cannot tell them apart.
const char* PortName(int32_t portIndex) {
  static constexpr std::array<const char*, kPortCount> kPorts = {"", "LPT1", "LPT2"};
  if (portIndex < 0 || portIndex >= kPortCount) return "";
  return kPorts[static_cast<size_t>(portIndex)];
}

void TCutSettings::Reset() {
  flags = kCutDefaultFlags;
  printerIndex = 0;
  deviceIndex = kDefaultSheetRow;
  customWidth = kSheetTable[kDefaultSheetRow].width;
  customHeight = kSheetTable[kDefaultSheetRow].height;
  outline.clear();
  // Needs the custom size set just above: 92300 x 61800 puts the origin at (46150, 30900).
  rulerOrigin = {customWidth / 2, customHeight / 2};
  // Runs after deviceIndex is set, because the rectangle comes from SheetSize, which looks the row
  // up again.
  BuildSheetRect();
  materials[0] = TMaterialSet{{1, 1, 1, 1}, 0};
  for (int i = 1; i < kMaterialCount; ++i) materials[static_cast<size_t>(i)] = TMaterialSet{{1, 3, 2, 4}, 0};
  materialIndex = 1;
  cuttingMethod = 1;
  portIndex = 1;
  extension = 0;
  stopPosition = 0;
  outputMode = 1;
  anchor = 0;
  knifeSpacing = 0;
  drawingScale = 1.0f;
  printScaleX = 1.0f;
  printScaleY = 1.0f;
  printOffsetX = 0.0f;
  printOffsetY = 0.0f;
}

TPointF TCutSettings::SheetSize() const {
  if (deviceIndex >= 0 && deviceIndex <= kLastSheetRow) {
    const TSheetRow& row = kSheetTable[static_cast<size_t>(deviceIndex)];
    return {row.width, row.height};
  }
  // Reached for negative indices and for 15 and up.
  return {customWidth, customHeight};
}

void TCutSettings::BuildSheetRect() {
  const TPointF s = SheetSize();
  // The first corner is repeated to close the polyline, hence five points for four corners.
  outline = {{0, 0}, {s.x, 0}, {s.x, s.y}, {0, s.y}, {0, 0}};
}

int32_t TCutSettings::PenForToolType(int toolTypeIndex) const {
  if (toolTypeIndex < 0 || toolTypeIndex > 3) return 0;
  if (materialIndex < 0 || materialIndex >= kMaterialCount) return 0;
  return materials[static_cast<size_t>(materialIndex)].tools[static_cast<size_t>(toolTypeIndex)];
}

TCutChoice TCutChoice::Of(const TCutSettings& s) {
  TCutChoice c;
  // Flags outside the six kind bits are dropped: the default 0x26D gives 0x2D.
  c.kinds = s.flags & kKindBits;
  c.materials = s.materials;
  c.materialIndex = s.materialIndex;
  c.cuttingMethod = s.cuttingMethod;
  c.knifeSpacing = s.knifeSpacing;
  return c;
}

void TCutChoice::ApplyTo(TCutSettings& s) const {
  // Both sides are masked so neither can disturb the other's bits: flags 0x26D with kinds 0x01
  // become 0x241.
  s.flags = (s.flags & ~kKindBits) | (kinds & kKindBits);
  s.materials = materials;
  s.materialIndex = materialIndex;
  s.cuttingMethod = cuttingMethod;
  s.knifeSpacing = knifeSpacing;
}

void TCutChoice::CarryChange(const TCutChoice& from, const TCutChoice& to) {
  // XOR marks the bits that differ. With from 0x05, to 0x06 and own kinds 0x29, changed is 0x03
  // and the result 0x2A: bits 0x28 stay, 0x02 comes from to.
  const uint32_t changed = (from.kinds ^ to.kinds) & kKindBits;
  kinds = (kinds & ~changed) | (to.kinds & changed);
  for (std::size_t m = 0; m < materials.size(); ++m) {
    // Tools are compared one by one, so a later edit to another tool of the same material
    // survives.
    for (std::size_t t = 0; t < materials[m].tools.size(); ++t)
      if (from.materials[m].tools[t] != to.materials[m].tools[t]) materials[m].tools[t] = to.materials[m].tools[t];
    if (from.materials[m].repeat != to.materials[m].repeat) materials[m].repeat = to.materials[m].repeat;
  }
  if (from.materialIndex != to.materialIndex) materialIndex = to.materialIndex;
  if (from.cuttingMethod != to.cuttingMethod) cuttingMethod = to.cuttingMethod;
  if (from.knifeSpacing != to.knifeSpacing) knifeSpacing = to.knifeSpacing;
}

namespace {

// Wraps the bare flags word in a temporary TCutChoice to reuse the step's carry. The carry may
// also alter the temporary's materials and other fields, but only its kind bits are copied back.
void CarryFlags(uint32_t& flags, const TCutStep& step, bool undo) {
  if (!step.on) return;
  TCutChoice kinds;
  kinds.kinds = flags & TCutChoice::kKindBits;
  if (undo) step.Undo(kinds);
  else step.Redo(kinds);
  flags = (flags & ~TCutChoice::kKindBits) | kinds.kinds;
}

}  // namespace

void TCutStep::Undo(uint32_t& flags) const { CarryFlags(flags, *this, true); }
void TCutStep::Redo(uint32_t& flags) const { CarryFlags(flags, *this, false); }

// Field order is the file format and must match ReadCutSettingsBlock. Nine words (36 bytes), eight
// material sets of five words (160) and thirteen words (52) make 248.
void WriteCutSettingsBlock(const TCutSettings& s, ByteWriter& w) {
  w.U32(s.flags);
  w.I32(s.printerIndex);
  w.I32(s.deviceIndex);
  w.F32(s.customWidth);
  w.F32(s.customHeight);
  w.F32(s.rulerOrigin.x);
  w.F32(s.rulerOrigin.y);
  // The pointer word only says whether points follow the block.
  w.U32(s.outline.empty() ? 0u : 1u);
  w.I32(s.OutlineCount());
  for (const TMaterialSet& m : s.materials) {
    for (int32_t t : m.tools) w.I32(t);
    w.I32(m.repeat);
  }
  w.I32(s.materialIndex);
  w.I32(s.cuttingMethod);
  w.I32(s.portIndex);
  w.I32(s.extension);
  w.I32(s.stopPosition);
  w.I32(s.outputMode);
  w.I32(s.anchor);
  w.I32(s.knifeSpacing);
  w.F32(s.drawingScale);
  w.F32(s.printScaleX);
  w.F32(s.printScaleY);
  w.F32(s.printOffsetX);
  w.F32(s.printOffsetY);
}

namespace {

float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// An index outside lo..hi takes the default.
int32_t InRange(int32_t v, int32_t lo, int32_t hi, int32_t fallback) {
  return v < lo || v > hi ? fallback : v;
}

}  // namespace

bool ReadCutSettingsBlock(ByteReader& r, TCutSettings& settings) {
  // Everything is read into a local, so a failure at any later step leaves the caller's settings
  // untouched.
  TCutSettings s;
  s.flags = r.U32();
  s.printerIndex = r.I32();
  s.deviceIndex = r.I32();
  s.customWidth = Finite(r.F32(), 0.0f);
  s.customHeight = Finite(r.F32(), 0.0f);
  s.rulerOrigin.x = Finite(r.F32(), 0.0f);
  s.rulerOrigin.y = Finite(r.F32(), 0.0f);
  const uint32_t pointsFollow = r.U32();
  const int32_t count = r.I32();
  for (TMaterialSet& m : s.materials) {
    for (int32_t& t : m.tools) t = r.I32();
    m.repeat = r.I32();
  }
  // deviceIndex is kept as read, since SheetSize copes with any value; this index and the port's
  // fall back to 1.
  s.materialIndex = InRange(r.I32(), 0, kMaterialCount - 1, 1);
  s.cuttingMethod = r.I32();
  s.portIndex = InRange(r.I32(), 0, kPortCount - 1, 1);
  s.extension = r.I32();
  s.stopPosition = r.I32();
  s.outputMode = r.I32();
  s.anchor = r.I32();
  s.knifeSpacing = r.I32();
  s.drawingScale = Finite(r.F32(), 1.0f);
  s.printScaleX = Finite(r.F32(), 1.0f);
  s.printScaleY = Finite(r.F32(), 1.0f);
  s.printOffsetX = Finite(r.F32(), 0.0f);
  s.printOffsetY = Finite(r.F32(), 0.0f);
  if (!r.ok()) return false;
  if (pointsFollow != 0 && count > 0) {
    // Checked before the outline is allocated, so a corrupt count cannot demand huge memory. Each
    // point takes 8 bytes, two floats.
    if (count > kMaxSheetPoints || !r.Fits(static_cast<uint64_t>(count), 8)) {
      r.Fail();
      return false;
    }
    // The zeroed points carry the count over to ReadCutSettingsPoints, which has no other source
    // for it.
    s.outline.assign(static_cast<size_t>(count), TPointF{});
  }
  settings = std::move(s);
  return true;
}

// Writes no count of its own; the block written before it holds that.
void WriteCutSettingsPoints(const TCutSettings& s, ByteWriter& w) {
  for (const TPointF& p : s.outline) {
    w.F32(p.x);
    w.F32(p.y);
  }
}

bool ReadCutSettingsPoints(ByteReader& r, TCutSettings& s) {
  // Tests the whole run before reading any point: a five-point rectangle needs 40 bytes.
  if (!r.Fits(s.outline.size(), 8)) {
    s.outline.clear();
    return false;
  }
  for (TPointF& p : s.outline) {
    p.x = Finite(r.F32(), 0.0f);
    p.y = Finite(r.F32(), 0.0f);
  }
  return r.ok();
}
