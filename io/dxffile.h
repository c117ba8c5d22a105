// DXF exchange files: the reader of the entities that pattern exchange needs (TEXT, MTEXT,
// ARC, LINE, POLYLINE) as polylines in 0.01 mm, and the writer of a page's paths in
// polyline or line form (AC1006 header naming millimetres, CR LF).
//
// The reader walks group-code / value pairs. It reads the ENTITIES section, and through
// each INSERT there the entities of the block it names, placed by the INSERT (base point,
// insertion point, scales, rotation, rows and columns, extrusion); blocks may insert
// blocks to kMaxDxfInsertDepth levels. A block no INSERT places gives nothing; tables and
// objects are passed over. Points of ARC, TEXT and 2-D POLYLINE entities are in their own
// coordinate system (the extrusion's arbitrary-axis plane) and are taken to the world with
// z dropped; an INSERT's placement is taken likewise within its plane. Every other entity
// is skipped to the next group 0 and counted by its DXF name (TDxfReport), and so is a LINE,
// ARC, POLYLINE or text that reads as one point where it is drawn (DxfOnePoint: a knife or
// pen would only go down there; an ARC of radius 0 or less is the point at its centre).
// Arcs and bulges are sampled at the size they are drawn: a block's at each placement,
// after the INSERT's scale. Texts are laid out in GBK (DxfTextToGbk), in the code page the
// header names before AC1021.
//
// It is bounded: numbers are read in the C locale and must be finite, and every point
// (placed text strokes, arc points and corrected points included) within
// kMaxExchangeCoordinate; arcs sweep at most one turn (one whose angles give no sweep is
// dropped); the whole file may give at most kMaxExchangePoints points (or the options'
// budget), texts laid out included, its dashed polylines at most kMaxExchangeDashes dashes
// (a block's at each placement), and its blocks at most kMaxDxfPlacements placements. A
// block that inserts itself, and a SECTION, BLOCK or ENDBLK where it cannot stand (inside
// another section, a block or the entities), refuse the file. A file that breaks any of
// this is refused whole, with the reason. A bulge's arc is checked by the points it gives,
// not by its centre.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
  // The most points the file may give (and its blocks keep); at most 2^32.
  std::size_t maxPoints = kMaxExchangePoints;
};

// Blocks within blocks: a real drawing nests a few levels.
inline constexpr int kMaxDxfInsertDepth = 32;
// Placements of blocks in one file (each copy of an arrayed INSERT is one): a block that
// draws nothing costs its placements, so they are bounded apart from the points.
inline constexpr std::size_t kMaxDxfPlacements = std::size_t{1} << 22;
// Distinct entity names counted one by one; any further ones are counted together.
inline constexpr std::size_t kMaxDxfLeftOutNames = 32;

// Entities that were not read, as the drawing holds them (a block's once per placement).
struct TDxfLeftOut {
  std::string name;   // the DXF name; empty for the names beyond kMaxDxfLeftOutNames
  bool mesh = false;      // a POLYLINE that is a polygon or polyface mesh
  bool onePoint = false;  // an entity whose every path reads as one point (DxfOnePoint)
  std::size_t count = 0;
};

// Why the reader refused a file beyond the shared reasons, and where.
enum class TDxfFault {
  kNone,
  kCode,        // line holds no group code (an integer)
  kNumber,      // line holds no number
  kInteger,     // line holds no integer (flags, counts)
  kTooLarge,    // line holds a coordinate or length beyond the range
  kBinary,      // a binary DXF
  kSelfInsert,  // block inserts itself (through others or directly)
  kTooDeep,     // blocks nested deeper than kMaxDxfInsertDepth
  kTooManyPlacements,
  kMisplaced,   // a SECTION, BLOCK or ENDBLK where it cannot stand: a section or block not ended
};

struct TDxfReport {
  std::vector<TDxfLeftOut> leftOut;  // in the order first met
  int insUnits = -1;                 // the header's $INSUNITS; -1 when it has none
  // Characters of the texts (a block's once per placement): those GBK cannot hold, and those
  // GBK holds that the stroke font does not draw.
  std::size_t lostCharacters = 0;
  std::size_t undrawnCharacters = 0;
  TDxfFault fault = TDxfFault::kNone;
  std::size_t line = 0;              // the line of a fault of kCode to kTooLarge or kMisplaced (from 1)
  std::string text;                  // that line's text, or the block's name
};

// Reads the file's bytes. kRead with chain holding the polylines in file order; kEmpty when
// nothing usable was found; kRefused for a damaged or hostile file, why (when given) then
// receiving the reason. chain is empty unless the result is kRead. report, when given,
// receives what was left out, the header's unit and the fault of a refused file.
TExchangeRead ReadDxf(std::span<const uint8_t> bytes, const TDxfReadOptions& options, TPolyline*& chain,
                      TExchangeRefusal* why = nullptr, TDxfReport* report = nullptr);

// The unit factor of the settings' DXF unit word: 1 centimetres, 2 inches, else millimetres.
double DxfUnitFactor(int unitWord);

// A path reads as one point when all its points lie within kDxfOnePointReach (0.01 mm) of
// its first: a LINE whose ends are 0.0001 mm apart, an ARC of no size.
inline constexpr double kDxfOnePointReach = 1.0;
bool DxfOnePoint(std::span<const TPointF> points);

// The coding of a drawing's strings from AC1021 on, whatever its code page.
inline constexpr std::string_view kDxfUtf8 = "UTF-8";
// The iconv name of the code page a header's $DWGCODEPAGE names (ANSI_1250 to ANSI_1258,
// ANSI_874, ANSI_932, ANSI_949, ANSI_950, DOS437 and the other DOS, ISO8859 and Asian
// names of the DXF reference, in either case); empty for ANSI_936 and GB2312 (GBK's own
// bytes) and for a name it does not know.
std::string_view DxfCodePage(std::string_view dwgCodePage);

// A TEXT's or MTEXT's string as the stroke font reads it, in GBK. coding is kDxfUtf8 for
// a drawing from AC1021 on, an iconv name of DxfCodePage for an older one, or empty for
// GBK's own bytes (an older drawing that names no other code page). A code page's ASCII
// bytes stay as they are; its other characters are taken to GBK. In any, \U+XXXX escapes
// (four hex digits; eight beyond the first plane) are the Unicode character, and \M+NXXXX
// the two-byte character XXXX of code page N (1 Japanese, 2 traditional Chinese, 3 Korean,
// 4 Johab, 5 simplified Chinese). A character GBK cannot hold, and a byte that starts no
// character of the coding, is left out and counted in lost. In an MTEXT (mtext) the pair
// "\\" stays as it is, and a \, { or } that an escape gives is written as the MTEXT
// code of that sign, so that it is not taken for a code. One converter of each code page
// serves the whole text.
std::string DxfTextToGbk(std::string_view text, std::string_view coding, bool mtext, std::size_t& lost);
// The text of an MTEXT without its inline format codes: paragraph and column breaks (\P,
// \N, ^J) become the stroke font's line break ";", \~ and ^I a blank, \\ \{ \} their sign,
// stacked fractions (\S1/2;) their parts with "/", font, height, width, colour, tracking,
// slant, alignment and paragraph codes (\f...; \H...; and the like), the toggles (\L \O
// \K and their small forms) and the braces of groups nothing. Double-byte characters of
// the code page are passed whole unless utf8. The %% codes follow (DxfSpecialCharacters).
std::string DxfMTextPlain(std::string_view text, bool utf8);
// The text of a TEXT with its %% codes taken: %%c diameter, %%d degree, %%p plus-minus
// (their GBK signs), %%% a percent sign, %%nnn the ASCII character nnn, and the underline
// and overline toggles %%u %%o (and any other %%letter) nothing.
std::string DxfSpecialCharacters(std::string_view text);

// The file text of a page's paths: every path as POLYLINE with its VERTEX entities, or every
// segment of each drawn path (not carrying the not-drawn flag) as a LINE. The extents start
// at the first point and grow by every path that is not hidden. An empty list gives an
// empty text.
std::string WriteDxfPolylines(const TOutNode* paths);
std::string WriteDxfLines(const TOutNode* paths);
