// The cut settings of a back-screen page (one 248-byte block of the settings file), the
// sheet table its device index selects and the port table its port index selects.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "geometry/bytes.h"
#include "geometry/types.h"
#include "model/frontstate.h"

class PLTC;

// Flags of the cut settings. Bits 0x1 to 0x20 (定针, 号标 as a half cut, 记号, 图案, 内线,
// 槽线) are the front-screen setup's cut flags (kCutStitchMarks .. kCutSlots).
inline constexpr uint32_t kCutSymmetric = 0x40u;    // 对称画出
inline constexpr uint32_t kCutRuler = 0x80u;        // 标尺
inline constexpr uint32_t kCutCornerEnd = 0x100u;   // 结束补角
inline constexpr uint32_t kCutDirect = 0x200u;      // 直接输出
inline constexpr uint32_t kCutMirrorX = 0x400u;     // X镜像
inline constexpr uint32_t kCutMirrorY = 0x800u;     // Y镜像
inline constexpr uint32_t kCutBorder = 0x1000u;     // 边框
inline constexpr uint32_t kCutDefaultFlags = 0x26Du;

// Size of the block in the settings file.
inline constexpr int kCutSettingsBlockSize = 248;
// Largest material outline a settings file may carry (a rectangle needs 5).
inline constexpr int32_t kMaxSheetPoints = 1 << 16;

// One row of the sheet table: name (UTF-8, as the device dialog shows it), width, height.
struct TSheetRow {
  const char* name;
  float width;   // 0.01 mm
  float height;  // 0.01 mm
};
inline constexpr int kSheetRows = 16;
inline constexpr int kLastSheetRow = 14;   // indices above this use the custom size
inline constexpr int kDefaultSheetRow = 3;
extern const std::array<TSheetRow, kSheetRows> kSheetTable;

// The port table by port index: none, "LPT1", "LPT2". PortName gives "" for an index
// outside the table.
inline constexpr int kPortCount = 3;
const char* PortName(int32_t portIndex);

inline constexpr int kMaterialCount = 8;
// One material set: tool number for pen, half cut, full cut, corner lift; repeat count 0..9.
struct TMaterialSet {
  std::array<int32_t, 4> tools{};
  int32_t repeat = 0;
  friend bool operator==(const TMaterialSet&, const TMaterialSet&) = default;
};
// Material names by material index (UTF-8).
extern const std::array<const char*, kMaterialCount> kMaterialNames;

struct TCutSettings {
  uint32_t flags = 0;
  int32_t printerIndex = 0;   // the device dialog's initial printer choice
  int32_t deviceIndex = 0;    // 0..14 a sheet-table row, above 14 the custom size
  float customWidth = 0;
  float customHeight = 0;
  TPointF rulerOrigin;
  std::vector<TPointF> outline;  // material outline, a closed polyline
  std::array<TMaterialSet, kMaterialCount> materials{};
  int32_t materialIndex = 0;  // 0..7
  int32_t cuttingMethod = 0;  // 1 double head, 2 single head
  int32_t portIndex = 0;      // into the port table
  int32_t extension = 0;      // 0..4
  int32_t stopPosition = 0;   // 0..5
  int32_t outputMode = 0;     // 1..3
  int32_t anchor = 0;         // placement anchor 0..4
  int32_t knifeSpacing = 0;
  float drawingScale = 0;
  float printScaleX = 0;
  float printScaleY = 0;
  float printOffsetX = 0;
  float printOffsetY = 0;

  friend bool operator==(const TCutSettings&, const TCutSettings&) = default;

  int32_t OutlineCount() const { return static_cast<int32_t>(outline.size()); }

  // The defaults: flags 0x26D, device 3, custom size of row 3 with the ruler origin at its
  // centre, the sheet rectangle as material outline, material sets, material 1, double
  // head, LPT1, output mode 1, scales 1.0, everything else 0.
  void Reset();
  // Width and height of the sheet: the table row for device indices 0..14 (negative ones
  // included as the custom size), else the custom size.
  TPointF SheetSize() const;
  // Replaces the material outline by the closed 5-point rectangle (0,0) (w,0) (w,h) (0,h)
  // (0,0) of the sheet.
  void BuildSheetRect();
  // The tool number of pen, half cut, full cut or corner lift (tool type index 0..3) in the
  // current material's set; 0 for an index or material outside the tables.
  int32_t PenForToolType(int toolTypeIndex) const;
  // Gives every path of the page its tool type from its kind and the cut flags (stitch
  // marks, motifs, inner lines and slot lines a cut or pen, labels a half cut or pen; a
  // cut keeps a half cut), then every path its tool number; clears the page's ordered flag.
  // True when any path's flags changed.
  bool AssignToolTypes(PLTC& page) const;
};

// What the cut settings dialog edits of a page's cut settings: the six cut-kind bits, the
// material sets, the material, the cutting method and the knife spacing.
struct TCutChoice {
  static constexpr uint32_t kKindBits = 0x3Fu;
  uint32_t kinds = 0;
  std::array<TMaterialSet, kMaterialCount> materials{};
  int32_t materialIndex = 0;
  int32_t cuttingMethod = 0;
  int32_t knifeSpacing = 0;

  friend bool operator==(const TCutChoice&, const TCutChoice&) = default;

  static TCutChoice Of(const TCutSettings& settings);
  // Writes these fields into the settings and leaves every other one as it is.
  void ApplyTo(TCutSettings& settings) const;
  // Every kind bit, material word and field that differs between from and to takes to's
  // value; the rest stays as it is.
  void CarryChange(const TCutChoice& from, const TCutChoice& to);
};

// The cut settings that one undo step changed together with the paths they gave (the cut
// setup's 应用). Undoing the step takes back only what changed from before to after, so a
// setting the user changed later without a step of its own survives an undo and a redo.
struct TCutStep {
  bool on = false;
  TCutChoice before;
  TCutChoice after;
  void Undo(TCutChoice& settings) const {
    if (on) settings.CarryChange(after, before);
  }
  void Redo(TCutChoice& settings) const {
    if (on) settings.CarryChange(before, after);
  }
  // The same on the front setup's flags word, whose six kind bits the step holds.
  void Undo(uint32_t& flags) const;
  void Redo(uint32_t& flags) const;
};

// The 248-byte block, field by field. The word at offset 28 is 1 when the material outline
// has points (which the settings file writes right after the block) and 0 otherwise; the
// count at offset 32 is the outline's point count.
void WriteCutSettingsBlock(const TCutSettings& settings, ByteWriter& w);
// Reads the block. On success the settings take its values, with the outline sized to the
// stored count (points zeroed, for ReadCutSettingsPoints to fill) when the word at offset
// 28 is not 0 and the count is above 0, else empty. Floats that are not finite become 0
// (scales 1.0); a material or port index outside its table takes its default (1). A short
// block, or a count that the rest of the reader cannot hold, fails the reader and leaves the
// settings as they were. Returns r.ok().
bool ReadCutSettingsBlock(ByteReader& r, TCutSettings& settings);
// The material points that follow the block: outline.size() pairs of floats.
void WriteCutSettingsPoints(const TCutSettings& settings, ByteWriter& w);
// Reads outline.size() points into the outline; on a short read the outline is emptied.
// Non-finite coordinates become 0. Returns r.ok().
bool ReadCutSettingsPoints(ByteReader& r, TCutSettings& settings);
