// The raster tracer TVector: its settings (scan folder, tracing mode, resolution, scan
// correction, tracing parameters) and their block of the settings file. The tracing itself
// comes with the tracer's own code.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/bytes.h"
#include "geometry/types.h"
#include "platform/dib.h"

// The standard smaller deviation: the float just above 15.0.
inline constexpr float kStdSmallDeviation = std::bit_cast<float>(0x41700001u);

// The tracing parameters (lengths in 0.01 mm, angles in radians); 36 bytes in the file.
struct TTraceParams {
  int32_t minStitchRun = 10;       // a traced pixel run of at most this many pixels is dropped
  int32_t minPartPixels = 100;     // contours of fewer pixels use the smaller deviation
  float maxStitchSize = 200.0f;    // largest mean size of a stitch-mark circle
  float maxStep = 500.0f;          // longest chord kept by the simplification
  float smallDeviation = kStdSmallDeviation;  // tolerance for small contours
  float largeDeviation = 20.0f;    // tolerance for larger contours
  float minSegment = 150.0f;       // shortest segment that counts as a direction at corners
  float minTurn = 0.94f;           // smallest turn that makes a corner
  float extremeTurn = 2.2f;        // turns of at least this are extreme corners

  // The standard row and a near-zero segment length of 50, or with preset1 preset 1 (a
  // largest stitch-mark size of 100, shortest segment 110, turns 1.2 and 2.09) and 30.
  static void SetPreset(TTraceParams& params, float& nearZero, int preset1);

  friend bool operator==(const TTraceParams&, const TTraceParams&) = default;
};

inline constexpr std::size_t kTraceParamsBytes = 36;

// The scan folder of the defaults and of the fixed-folder option (Windows form, mapped
// when used like every stored folder).
inline constexpr const char* kDefaultScanFolder = "d:\\pwak\\bmp\\";
// Fixed part of the tracer's block: six words and the parameters; the folder string follows.
inline constexpr std::size_t kVectorFixedBytes = 60;

struct TPolyline;

// One item of a trace: the joined outer contour, its pieces (split at corners) and the
// pieces inside it (contours, small circles or centre lines). The chains are the item's
// until a builder takes them out (setting the pointer to null).
struct TTraceResult {
  std::vector<TPointF> outline;
  TPolyline* pieces = nullptr;
  TPolyline* inner = nullptr;
};

// A traced piece before grouping: class 1 from a contour of fewer than minPartPixels
// pixels, else 2. A centre line never starts an item of its own; a dot (the outline of a
// round filled mark) stays inside its item in every mode.
struct TTracedPiece {
  int cls = 2;
  std::vector<TPointF> points;
  bool centreLine = false;
  bool dot = false;
};

class TVector {
 public:
  TVector();  // empty folder, the defaults of SetDefaults for every other field
  virtual ~TVector();
  TVector(const TVector&) = delete;
  TVector& operator=(const TVector&) = delete;

  std::string folder;        // scan folder (GBK, Windows form)
  int32_t mode = 0;          // 0 outlines, 1 outlines and centre lines, 2 outlines kept whole
  int32_t resolution = 200;  // dots per inch when the bitmap carries none; 0 when not set
  float sx = 1.0f;           // scan correction factors
  float sy = 1.0f;
  float kx = 0.0f;           // shear terms of the scan correction
  float ky = 0.0f;
  TTraceParams params;

  // Folder "d:\pwak\bmp\", mode 0, 200 dpi, scales 1.0, corrections 0, standard parameters.
  void SetDefaults();

  // The block: i32 mode, i32 resolution, f32 sx, sy, kx, ky, the parameters in field order
  // (i32, i32, seven f32), then the folder (i32 count, bytes). Every field the data reaches
  // is taken; fields past a short end keep their value, and so does a float that is not
  // finite, a mode outside 0..2 or a negative resolution. A folder count of 0 or less keeps the folder; a folder
  // the data does not reach, or longer than 1024 bytes (skipped), gets the default folder. The folder ends at its first zero byte. Returns r.ok().
  bool ReadSettings(ByteReader& r);
  void WriteSettings(ByteWriter& w) const;

  // ---- tracing ----
  // Traces a 1-bit bitmap (name relative to the scan folder unless fullPath): 1 when a
  // result was made; 0, with the previous result kept and refusal saying why, when the file
  // cannot be read whole, is not a 1-bit bitmap or is too large (both told by its headers,
  // before the pixels are read). Dark ink is the drawing whatever the palette.
  // Pixel (column c, row r from the bottom) becomes x = r py + ky c px, y = c px + kx r py,
  // and every result is mirrored about the horizontal line through the image's centre, in
  // every mode, so that a traced shape keeps the scan's handedness.
  int Trace(const std::string& name, int layer3, int fullPath);
  // Why the last Trace made no result, with the header's size and bit count for the last two.
  enum class TRefusal { kNone, kCannotOpen, kNotBitmap, kNotOneBit, kTooLarge };
  TRefusal refusal = TRefusal::kNone;
  TDibSize refusedSize;
  // The largest image taken, in pixels with a border of one on every side: an A0 sheet at
  // 400 dpi fits.
  static constexpr std::int64_t kMaxPixels = std::int64_t{300} << 20;
  void FreeResults();
  std::vector<TTraceResult> results;
  // Pixel sizes of the last trace (0.01 mm per pixel).
  float pixelX = 0;
  float pixelY = 0;
  // Image size of the last trace (pixels).
  int imageWidth = 0;
  int imageHeight = 0;
  // Whether the last trace left its centre lines out: in mode 1 a drawing of more ink than
  // mostThinnedPixels (about a sheet of A3 at 300 dpi all black) is not thinned, so that no
  // trace takes more than a few seconds (thinning takes time with the ink it removes).
  bool centreLinesLeftOut = false;
  std::size_t mostThinnedPixels = std::size_t{24} << 20;

  // Stages, on a work image of `stride` columns and `rows` rows with a border of 0.
  // A pixel equal to its four direct neighbours, or whose four are all 0, becomes 0.
  static void EdgeExtract(std::vector<std::uint8_t>& image, int stride, int rows);
  // Every 0 pixel 4-connected to the corner pixel becomes 255.
  static void FloodFillOutside(std::vector<std::uint8_t>& image, int stride, int rows);
  // Thins the 0 pixels (the drawing) to lines one pixel wide and returns what is left (the
  // skeleton's pixel indices, in scan order); each pixel removed holds the number of the
  // pass that removed it (1 to 250, later passes 250); other values stay.
  static std::vector<int> ThinImage(int rows, std::vector<std::uint8_t>& image, int stride);
  // Follows the skeleton that ThinImage left in strokes into centre lines, split at their
  // corners, onto pieces.
  void TraceSkeletons(std::vector<std::uint8_t>& strokes, int stride, std::vector<int> skeleton,
                      std::vector<TTracedPiece>& pieces) const;
  // One centre line of work-image points (x column, y row), closed when its last point is
  // its first, onto pieces.
  void TraceSkeleton(std::vector<TPointF>& line, bool closed, std::vector<TTracedPiece>& pieces) const;
  // Splits a simplified polyline at its corners (one piece when it has no more than
  // minPartPixels points). A closed polyline (last point equal to the first) also has a
  // corner or a smoothed joint where it closes; an open one keeps its ends.
  std::vector<TTracedPiece> SplitAtCorners(std::vector<TPointF> points, int cls) const;
  // Groups pieces in trace order into results: inner pieces stay with their item when
  // keepInner, else only small circles and dots do. A centre line goes to the last item
  // around its middle point, else to the item whose outline passes nearest (within the
  // larger deviation and two pixels: a thin stroke's simplified outline may cut across its
  // centre line), else to an item without pieces that collects such lines.
  void GroupPieces(std::vector<TTracedPiece>& pieces, bool keepInner);

};
