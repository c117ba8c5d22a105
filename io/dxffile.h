// DXF exchange files: the reader of the entities that pattern exchange needs (TEXT, MTEXT,
// ARC, LINE, POLYLINE) as polylines in 0.01 mm, and the writer of a page's paths in
// polyline or line form (AC1006 header, millimetres, CR LF).
//
// The reader walks group-code / value pairs and takes entities from the ENTITIES section
// only; blocks, tables and objects are passed over, and any other entity is skipped to the
// next group 0. It is bounded: numbers are read in the C locale and must be finite, and
// every point (placed text strokes, arc points and corrected points included) within
// kMaxExchangeCoordinate; arcs sweep at most one turn (one whose angles give no sweep is
// dropped); the whole file may give at most kMaxExchangePoints points, texts laid out
// included, and its dashed polylines at most kMaxExchangeDashes dashes. A file that breaks
// any of this is refused whole, with the reason.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "geometry/types.h"
#include "io/textfile.h"

class TFont;
struct TOutNode;

struct TDxfReadOptions {
  double unit = 1.0;           // millimetres per drawing unit (1, 10 or 25.4)
  float dash = 1500.0f;        // dash and gap of DASHED polylines, 0.01 mm
  float gap = 500.0f;
  bool correct = false;        // apply the scan correction below to every point
  float sx = 1.0f, sy = 1.0f, kx = 0.0f, ky = 0.0f;
  // Texts are laid out in this font (its width, height and direction are put back after
  // each text); without one, texts are skipped.
  TFont* font = nullptr;
};

// Reads the file's bytes. kRead with chain holding the polylines in file order; kEmpty when
// nothing usable was found; kRefused for a damaged or hostile file, why (when given) then
// receiving the reason. chain is empty unless the result is kRead.
TExchangeRead ReadDxf(std::span<const uint8_t> bytes, const TDxfReadOptions& options, TPolyline*& chain,
                      TExchangeRefusal* why = nullptr);

// The unit factor of the settings' DXF unit word: 1 centimetres, 2 inches, else millimetres.
double DxfUnitFactor(int unitWord);

// The file text of a page's paths: every path as POLYLINE with its VERTEX entities, or every
// segment of each drawn path (not carrying the not-drawn flag) as a LINE. The extents start
// at the first point and grow by every path that is not hidden. An empty list gives an
// empty text.
std::string WriteDxfPolylines(const TOutNode* paths);
std::string WriteDxfLines(const TOutNode* paths);
