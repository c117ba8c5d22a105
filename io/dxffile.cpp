#include "io/dxffile.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <iterator>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "geometry/arcs.h"
#include "geometry/chain.h"
#include "geometry/font.h"
#include "geometry/list.h"
#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "geometry/polygon.h"
#include "geometry/transform.h"
#include "io/textfile.h"
#include "model/outnode.h"

namespace {

// Degrees to radians as the drawing's angles are converted.
constexpr double kDegree = 0.017453292;
// The chord error arcs are sampled to (ArcSegmentCount), 0.01 mm: a bulge whose arc strays
// from its chord by less is drawn as its chord.
constexpr double kArcTolerance = 0.5;
// Text cells when an entity gives no height, millimetres.
constexpr double kDefaultTextHeight = 5.0;
// What one INSERT kept in a block costs of the point budget: its record is about the size
// of that many points, so a block of millions of inserts is bounded like one of points.
constexpr std::size_t kInsertPoints = 8;
// What one arc or bulged polyline kept in a block costs besides its vertices, likewise.
constexpr std::size_t kCurvePoints = 16;
// POLYLINE flags: closed, 3-D polyline, polygon mesh, polyface mesh; VERTEX flag of a
// spline's frame control point (not on the line).
constexpr long long kPolyClosed = 1, kPoly3d = 8, kPolyMesh = 16, kPolyFace = 64, kVertexFrame = 16;

struct TPair {
  int code = 0;
  std::string_view value;
  std::size_t line = 0;   // the code line's number, from 1
  std::size_t start = 0;  // the code line's offset in the reader's bytes
};

// Group-code / value pairs of a DXF text, or of a stretch of one that starts at a pair
// (firstLine its line number). A code line that is not an integer fails the reader; a code
// line without its value ends the text.
class TPairReader {
 public:
  TPairReader(std::span<const uint8_t> bytes, std::size_t firstLine) : lines_(bytes), line_(firstLine) {}

  bool Next(TPair& pair) {
    if (failed_) return false;
    const std::size_t start = lines_.Position();
    std::string_view code;
    std::string_view value;
    if (!lines_.Next(code) || !lines_.Next(value)) return false;
    long long c = 0;
    if (!ParseInteger(code, -32768, 32767, c)) {
      failed_ = true;
      badText_ = Trim(code);
      return false;
    }
    pair = {static_cast<int>(c), value, line_, start};
    line_ += 2;
    return true;
  }
  bool failed() const { return failed_; }
  // The line that failed it (its number and text).
  std::size_t badLine() const { return line_; }
  std::string_view badText() const { return badText_; }
  // Where the next pair starts: its offset and its line.
  std::size_t Position() const { return lines_.Position(); }
  std::size_t line() const { return line_; }

 private:
  TTextLines lines_;
  std::size_t line_;
  bool failed_ = false;
  std::string_view badText_;
};

bool Is(const TPair& pair, std::string_view name) { return pair.code == 0 && Trim(pair.value) == name; }

std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// A plane map of 0.01 mm points: x' = a x + b y + e, y' = c x + d y + f.
struct TPlace {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

// outer after inner.
TPlace Compose(const TPlace& outer, const TPlace& inner) {
  return {outer.a * inner.a + outer.b * inner.c, outer.a * inner.b + outer.b * inner.d,
          outer.c * inner.a + outer.d * inner.c, outer.c * inner.b + outer.d * inner.d,
          outer.a * inner.e + outer.b * inner.f + outer.e, outer.c * inner.e + outer.d * inner.f + outer.f};
}

// Turned counter-clockwise by degrees (brought within a turn first), then moved by (x, y).
TPlace Turn(double degrees, double x, double y) {
  const double r = std::fmod(degrees, 360.0) * kDegree;
  const double cs = std::cos(r), sn = std::sin(r);
  return {cs, -sn, sn, cs, x, y};
}

// The world's x and y of an entity's own coordinate system at elevation z (0.01 mm): its
// axes by the arbitrary-axis rule from the extrusion (nx, ny, nz), z dropped. Only the
// extrusion's direction counts: it is scaled by its largest component first, so that one of
// 1e308 or 1e-320 does not overflow or vanish when squared. An extrusion of no length is the
// world's z.
TPlace OwnPlane(double nx, double ny, double nz, double z) {
  const double largest = std::max({std::fabs(nx), std::fabs(ny), std::fabs(nz)});
  if (!(largest > 0) || !std::isfinite(largest)) return {};
  nx /= largest, ny /= largest, nz /= largest;
  const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
  nx /= length, ny /= length, nz /= length;
  // Ax = Wy x N near the world's z, Wz x N elsewhere; Ay = N x Ax.
  double ax = 0, ay = 0, az = 0;
  if (std::fabs(nx) < 1.0 / 64 && std::fabs(ny) < 1.0 / 64) ax = nz, az = -nx;
  else ax = -ny, ay = nx;
  const double la = std::sqrt(ax * ax + ay * ay + az * az);
  ax /= la, ay /= la, az /= la;
  const double bx = ny * az - nz * ay, by = nz * ax - nx * az;
  return {ax, bx, ay, by, z * nx, z * ny};
}

// The extrusion groups of an entity (210, 220, 230; the world's z unless given).
struct TExtrusion {
  double x = 0, y = 0, z = 1;
};

// The most a plane map stretches a length: its largest singular value (0 for a map that is
// no number). An arc drawn by the map strays from its chords by at most that many times
// what it strays where it is defined.
double Stretch(const TPlace& m) {
  const double largest = std::max({std::fabs(m.a), std::fabs(m.b), std::fabs(m.c), std::fabs(m.d)});
  if (!(largest > 0) || !std::isfinite(largest)) return largest > 0 ? largest : 0;
  const double a = m.a / largest, b = m.b / largest, c = m.c / largest, d = m.d / largest;
  const double sum = a * a + b * b + c * c + d * d, det = a * d - b * c;
  return largest * std::sqrt((sum + std::sqrt(std::max(sum * sum - 4 * det * det, 0.0))) / 2);
}

// An ARC, or a 2-D POLYLINE with bulges, in its own plane: kept so in a block, and sampled
// where it is drawn, at the size it has there.
struct TCurve {
  TPlace plane;  // its own plane to the coordinates it stands in
  // An ARC: centre and radius (0.01 mm), start angle and counter-clockwise sweep (radians).
  bool arc = false;
  double cx = 0, cy = 0, radius = 0, from = 0, sweep = 0;
  // A polyline: its vertices and the bulge of the segment after each; a closed one has the
  // segment from the last vertex back to the first.
  std::vector<TPointF> vertices;
  std::vector<double> bulges;
  bool closed = false;
};

// Counts of entities by name, at most kMaxDxfLeftOutNames names and one entry for the rest.
class TTally {
 public:
  void Add(std::string_view name, bool mesh, std::size_t n, bool onePoint = false) {
    for (TDxfLeftOut& e : entries_)
      if (e.mesh == mesh && e.onePoint == onePoint && e.name == name) {
        e.count += n;
        return;
      }
    if (entries_.size() < kMaxDxfLeftOutNames) {
      entries_.push_back({std::string(name), mesh, onePoint, n});
      return;
    }
    if (entries_.size() == kMaxDxfLeftOutNames) entries_.push_back({std::string(), false, false, 0});
    entries_.back().count += n;
  }
  void Add(const TTally& other) {
    for (const TDxfLeftOut& e : other.entries_) Add(e.name, e.mesh, e.count, e.onePoint);
  }
  const std::vector<TDxfLeftOut>& entries() const { return entries_; }

 private:
  std::vector<TDxfLeftOut> entries_;
};

// One thing a block draws: points in the block's coordinates, or (insert >= 0) the
// INSERT of that index in the block's inserts.
struct TItem {
  std::vector<TPointF> points;
  int insert = -1;
  const char* name = nullptr;  // the DXF name of the entity the points are of
  bool opens = false;          // the first path of its entity
  std::unique_ptr<TCurve> curve{};  // instead of points: an arc sampled at each placement
};

// An INSERT: the block it places (an index in the reader's blocks), the placement of its
// first copy, and its rows and columns of copies with their steps, in the coordinates the
// INSERT stands in.
struct TInsert {
  std::size_t block = 0;
  TPlace place;
  long long columns = 1, rows = 1;
  double columnX = 0, columnY = 0, rowX = 0, rowY = 0;
};

// A block of the BLOCKS section: where its entities stand in the file, and once it was
// first placed, what it draws.
struct TBlock {
  std::string name;
  std::span<const uint8_t> body;
  std::size_t firstLine = 1;
  TPointF base;
  bool external = false;  // an external reference: its entities are in another file
  bool parsed = false;
  bool placing = false;   // being measured: an INSERT of it now inserts it into itself
  bool measured = false;
  std::size_t dashes = 0;  // cut from its own dashed polylines
  std::size_t lost = 0, undrawn = 0;  // characters of its own texts, told at each placement
  std::size_t totalPoints = 0, totalPlacements = 0, totalDashes = 0, height = 0;  // Measure
  std::vector<TItem> items;
  std::vector<TInsert> inserts;
  TTally tally;
};

// A stretch of pairs of the file (an ENTITIES section).
struct TStretch {
  std::span<const uint8_t> bytes;
  std::size_t firstLine = 1;
};

// The bytes [from, to) of bytes.
std::span<const uint8_t> Between(std::span<const uint8_t> bytes, std::size_t from, std::size_t to) {
  return bytes.subspan(from, to > from ? to - from : 0);
}

class TDxfReader {
 public:
  TDxfReader(std::span<const uint8_t> bytes, const TDxfReadOptions& options, TDxfReport& report)
      : bytes_(bytes), top_(bytes, 1), options_(options), report_(report) {}
  ~TDxfReader() { FreeChain(head_); }
  TDxfReader(const TDxfReader&) = delete;
  TDxfReader& operator=(const TDxfReader&) = delete;

  TExchangeRead Run(TPolyline*& chain, TExchangeRefusal& why) {
    constexpr std::string_view kBinary = "AutoCAD Binary DXF";
    if (bytes_.size() >= kBinary.size() &&
        std::string_view(reinterpret_cast<const char*>(bytes_.data()), kBinary.size()) == kBinary) {
      report_.fault = TDxfFault::kBinary;
      bad_ = true;
    } else {
      Scan();
      for (const TStretch& s : entities_) {
        if (!ok()) break;
        TPairReader pairs(s.bytes, s.firstLine);
        pairs_ = &pairs;
        ReadEntities();
        CheckPairs();
        if (pairs.failed()) bad_ = true;
        pairs_ = &top_;
      }
    }
    report_.leftOut = tally_.entries();
    if (!ok()) {
      why = why_ != TExchangeRefusal::kNone ? why_ : TExchangeRefusal::kDamaged;
      return TExchangeRead::kRefused;
    }
    if (head_ == nullptr) return TExchangeRead::kEmpty;
    chain = head_;
    head_ = nullptr;
    return TExchangeRead::kRead;
  }

 private:
  bool ok() const { return !bad_ && !pairs_->failed(); }
  // Refuses the file for a reason of its own (a damaged one needs none).
  void Refuse(TExchangeRefusal why) {
    if (!bad_) why_ = why;
    bad_ = true;
  }
  // The first fault found, at a line of the file (or of a block: a name).
  void Fault(TDxfFault fault, std::size_t line, std::string_view text) {
    if (report_.fault != TDxfFault::kNone || bad_) return;
    report_.fault = fault;
    report_.line = line;
    report_.text.assign(text);
  }
  // A code line that failed the pair reader.
  void CheckPairs() {
    if (pairs_->failed()) Fault(TDxfFault::kCode, pairs_->badLine(), pairs_->badText());
  }

  // ---- the walk over the file: header, blocks and where the entities stand ----

  void Scan() {
    pairs_ = &top_;
    TPair pair;
    bool more = top_.Next(pair);
    while (more && !eof_ && ok()) {
      if (Is(pair, "EOF")) break;
      if (!Is(pair, "SECTION")) {
        more = top_.Next(pair);
        continue;
      }
      if (!top_.Next(pair)) break;
      const std::string_view name = pair.code == 2 ? Trim(pair.value) : std::string_view();
      if (name == "ENTITIES") {
        const std::size_t from = top_.Position(), line = top_.line();
        entities_.push_back({Between(bytes_, from, SkipSection()), line});
      } else if (name == "BLOCKS") {
        ScanBlocks();
      } else if (name == "HEADER") {
        ScanHeader();
      } else {
        SkipSection();
      }
      more = !eof_ && top_.Next(pair);
    }
    CheckPairs();
  }

  // Pairs up to the end of the section (ENDSEC), or EOF, which ends the file. Returns the
  // offset where the ENDSEC or EOF pair starts (the end of the bytes without one). A
  // SECTION before the ENDSEC damages the file: sections do not nest.
  std::size_t SkipSection() {
    TPair pair;
    while (top_.Next(pair)) {
      if (Is(pair, "ENDSEC")) return pair.start;
      if (Is(pair, "EOF") || (Is(pair, "SECTION") && Misplaced(pair))) {
        eof_ = true;
        return pair.start;
      }
    }
    eof_ = true;
    return bytes_.size();
  }

  // Whether the pair is a marker of the file's structure (SECTION, BLOCK, ENDBLK), called
  // where none can stand (a SECTION inside a section, a BLOCK inside a block, any of them
  // among entities): the file is damaged, and refused at that line.
  bool Misplaced(const TPair& pair) {
    if (pair.code != 0) return false;
    const std::string_view name = Trim(pair.value);
    if (name != "SECTION" && name != "BLOCK" && name != "ENDBLK") return false;
    Fault(TDxfFault::kMisplaced, pair.line + 1, name);
    bad_ = true;
    return true;
  }

  // The drawing's unit ($INSUNITS) and the coding of its texts: UTF-8 from AC1021 on
  // ($ACADVER), before that the code page $DWGCODEPAGE names.
  void ScanHeader() {
    TPair pair;
    std::string_view variable;
    while (top_.Next(pair)) {
      if (Is(pair, "ENDSEC")) return;
      if (Is(pair, "EOF") || (Is(pair, "SECTION") && Misplaced(pair))) break;
      if (pair.code == 9) {
        variable = Trim(pair.value);
      } else if (variable == "$INSUNITS" && pair.code == 70) {
        long long units = 0;
        if (ParseInteger(pair.value, -32768, 32767, units)) report_.insUnits = static_cast<int>(units);
      } else if (variable == "$ACADVER" && pair.code == 1) {
        utf8_ = Trim(pair.value) >= "AC1021";
      } else if (variable == "$DWGCODEPAGE" && pair.code == 3) {
        codePage_ = DxfCodePage(pair.value);
      }
    }
    eof_ = true;
  }

  // Each BLOCK: its name, flags and base point, and the stretch of its entities up to its
  // ENDBLK (or the section's end). The first block of a name is the one INSERTs place. A
  // SECTION inside the section, or a BLOCK inside a block, damages the file: a block that
  // lost its ENDBLK would take in what follows. So does an ENDBLK between blocks: its
  // block lost its BLOCK, and its entities would be dropped without a word.
  void ScanBlocks() {
    TPair pair;
    bool more = top_.Next(pair);
    while (more && ok()) {
      if (Is(pair, "ENDSEC")) return;
      if (Is(pair, "EOF")) break;
      if (!Is(pair, "BLOCK")) {
        if ((Is(pair, "SECTION") || Is(pair, "ENDBLK")) && Misplaced(pair)) break;
        more = top_.Next(pair);
        continue;
      }
      TBlock block;
      std::string_view name;
      long long flags = 0;
      more = Collect(pair, [&](const TPair& g) {
        if (g.code == 2) name = Trim(g.value);
        else if (g.code == 70) Integer(g, -32768, 65535, flags);
        else if (g.code == 10) Length(g, block.base.x);
        else if (g.code == 20) Length(g, block.base.y);
      });
      if (!ok()) return;
      const std::size_t from = more ? pair.start : bytes_.size();
      block.firstLine = more ? pair.line : top_.line();
      while (more && !Is(pair, "ENDBLK") && !Is(pair, "ENDSEC") && !Is(pair, "EOF")) {
        if ((Is(pair, "SECTION") || Is(pair, "BLOCK")) && Misplaced(pair)) return;
        more = top_.Next(pair);
      }
      block.body = Between(bytes_, from, more ? pair.start : bytes_.size());
      block.name.assign(name);
      block.external = (flags & 4) != 0;
      if (byName_.emplace(UpperAscii(name), blocks_.size()).second) blocks_.push_back(std::move(block));
      if (more && Is(pair, "ENDBLK")) more = top_.Next(pair);
    }
    if (!more) eof_ = true;
  }

  // ---- entities ----

  // Every group of one entity up to the next group 0, which is left in next. False at the
  // end of the pairs (or on a damaged code line).
  template <class OnGroup>
  bool Collect(TPair& next, OnGroup onGroup) {
    while (pairs_->Next(next)) {
      if (next.code == 0) return true;
      onGroup(next);
      if (bad_) return false;
    }
    return false;
  }

  // The entities of the current pairs, drawn or kept as the current target has them.
  void ReadEntities() {
    TPair pair;
    bool more = pairs_->Next(pair);
    while (more && ok()) {
      if (pair.code != 0) {
        more = pairs_->Next(pair);
        continue;
      }
      const std::string_view name = Trim(pair.value);
      if (name == "ENDSEC" || name == "EOF" || Misplaced(pair)) return;
      if (name == "TEXT") more = ReadDxfText(pair, false);
      else if (name == "MTEXT") more = ReadDxfText(pair, true);
      else if (name == "ARC") more = ReadDxfArc(pair);
      else if (name == "LINE") more = ReadDxfLine(pair);
      else if (name == "POLYLINE") more = ReadDxfPolyline(pair);
      else if (name == "INSERT") more = ReadInsert(pair);
      else {
        if (Counted(name)) Tally().Add(name, false, 1);
        more = Collect(pair, [](const TPair&) {});
      }
    }
  }

  // Whether an entity that is not read takes something from the drawing: the parts of
  // other entities (the SEQEND of an INSERT's attributes, a stray VERTEX), viewports and a
  // block's attribute definitions (an INSERT shows its attributes instead) do not.
  bool Counted(std::string_view name) const {
    if (name.empty() || name == "SEQEND" || name == "VERTEX" || name == "VIEWPORT") return false;
    return !(name == "ATTDEF" && block_ != nullptr);
  }

  TTally& Tally() { return block_ != nullptr ? block_->tally : tally_; }

  bool Number(const TPair& pair, double& value) {
    if (!ParseNumber(pair.value, value)) {
      Fault(TDxfFault::kNumber, pair.line + 1, Trim(pair.value));
      bad_ = true;
    }
    return !bad_;
  }
  bool Integer(const TPair& pair, long long low, long long high, long long& value) {
    if (!ParseInteger(pair.value, low, high, value)) {
      Fault(TDxfFault::kInteger, pair.line + 1, Trim(pair.value));
      bad_ = true;
    }
    return !bad_;
  }
  // A coordinate or length of the drawing in 0.01 mm.
  bool Length(const TPair& pair, float& value) {
    double mm = 0;
    if (!Number(pair, mm)) return false;
    if (!ScaledCoordinate(mm, options_.unit, value)) {
      Fault(TDxfFault::kTooLarge, pair.line + 1, Trim(pair.value));
      Refuse(TExchangeRefusal::kOutOfRange);
    }
    return !bad_;
  }
  // Takes an extrusion group into n: false for any other group.
  bool Extrusion(const TPair& g, TExtrusion& n) {
    double* to = g.code == 210 ? &n.x : g.code == 220 ? &n.y : g.code == 230 ? &n.z : nullptr;
    if (to != nullptr) Number(g, *to);
    return to != nullptr;
  }

  // The points the file may still give: drawn, or kept in the block being read.
  std::size_t PointsLeft() const { return points_ < options_.maxPoints ? options_.maxPoints - points_ : 0; }
  std::size_t Room() const {
    if (block_ == nullptr) return PointsLeft();
    return kept_ < options_.maxPoints ? options_.maxPoints - kept_ : 0;
  }

  // Links the paths of one entity (its name) at the tail, with the scan correction. Placed
  // strokes and arcs may reach past the range where their anchor does not: they refuse the
  // file too. A path that reads as one point (DxfOnePoint) is left out; an entity of
  // nothing else is counted as one of one point.
  void Emit(const char* name, TPolyline* chain) {
    if (chain == nullptr) return;
    bool drawn = false;
    while (chain != nullptr) {
      TPolyline* node = chain;
      chain = chain->next;
      node->next = nullptr;
      for (TPointF& p : node->points) {
        if (!CoordinateFits(p.x) || !CoordinateFits(p.y)) Refuse(TExchangeRefusal::kOutOfRange);
        if (!options_.correct) continue;
        const float x = options_.sx * p.x + options_.kx * (options_.sy * p.y);
        const float y = options_.sy * p.y + options_.ky * (options_.sx * p.x);
        if (!CoordinateFits(x) || !CoordinateFits(y)) Refuse(TExchangeRefusal::kOutOfRange);
        p = {x, y};
      }
      if (DxfOnePoint(node->points)) {
        FreeChain(node);
        continue;
      }
      drawn = true;
      points_ += node->points.size();
      if (points_ > options_.maxPoints) Refuse(TExchangeRefusal::kTooManyPoints);
      *tail_ = node;
      tail_ = &node->next;
    }
    if (!drawn) tally_.Add(name, false, 1, true);
  }
  // The paths of the entity being read (its name), in the coordinates it stands in: drawn
  // at the top, kept in a block.
  void Put(const char* name, TPolyline* chain) {
    if (block_ == nullptr) {
      Emit(name, chain);
      return;
    }
    const TListBuilder<TPolyline> paths(chain);
    bool opens = true;
    for (TPolyline* n = paths.Head(); n != nullptr && ok(); n = n->next) {
      Keep(n->points.size());
      block_->items.push_back({std::move(n->points), -1, name, opens});
      opens = false;
    }
  }
  void Put(const char* name, std::vector<TPointF> points) {
    if (!points.empty()) Put(name, NewPolyline(std::move(points)));
  }
  // An arc or bulged polyline: sampled at once at the top, kept as it is in a block.
  void Put(const char* name, std::unique_ptr<TCurve> curve) {
    if (block_ == nullptr) {
      std::vector<TPointF> points;
      if (Sample(*curve, TPlace{}, Room(), points)) Put(name, std::move(points));
      return;
    }
    Keep(kCurvePoints + 2 * curve->vertices.size());
    TItem item;
    item.name = name;
    item.opens = true;
    item.curve = std::move(curve);
    block_->items.push_back(std::move(item));
  }
  void Keep(std::size_t points) {
    kept_ += points;
    if (kept_ > options_.maxPoints) Refuse(TExchangeRefusal::kTooManyPoints);
  }

  // Maps points by place; a point beyond the range refuses the file.
  bool Map(const TPlace& place, std::span<const TPointF> from, std::span<TPointF> to) {
    for (std::size_t i = 0; i < from.size(); ++i) {
      const double x = place.a * from[i].x + place.b * from[i].y + place.e;
      const double y = place.c * from[i].x + place.d * from[i].y + place.f;
      if (!CoordinateFits(x) || !CoordinateFits(y)) {
        Refuse(TExchangeRefusal::kOutOfRange);
        return false;
      }
      to[i] = {static_cast<float>(x), static_cast<float>(y)};
    }
    return true;
  }
  bool Map(const TPlace& place, std::vector<TPointF>& points) { return Map(place, points, points); }

  bool ReadDxfText(TPair& pair, bool mtext) {
    std::string text;
    std::string chunks;  // an MTEXT's text before its last chunk
    TPointF at;
    float z = 0;
    TExtrusion normal;
    double height = -1;
    float cell = 0;
    double angle = 0;
    bool turned = false;
    double directionX = 0, directionY = 0;
    bool embedded = false;  // an MTEXT's embedded object: its groups are its own
    const bool more = Collect(pair, [&](const TPair& g) {
      if (embedded) return;
      if (!mtext && Extrusion(g, normal)) return;
      switch (g.code) {
        case 1: text.assign(g.value); break;
        case 3:
          if (mtext) chunks.append(g.value);
          break;
        case 10: Length(g, at.x); break;
        case 20: Length(g, at.y); break;
        case 30:
          if (!mtext) Length(g, z);
          break;
        case 40:
          if (Number(g, height) && height > 0 && !ScaledCoordinate(height, options_.unit, cell)) {
            Fault(TDxfFault::kTooLarge, g.line + 1, Trim(g.value));
            Refuse(TExchangeRefusal::kOutOfRange);
          }
          break;
        case 50:
          turned = Number(g, angle);
          break;
        case 11:
          if (mtext) Number(g, directionX);
          break;
        case 21:
          if (mtext) Number(g, directionY);
          break;
        case 101: embedded = mtext; break;
        default: break;
      }
    });
    if (!ok() || options_.font == nullptr) return more;
    // Characters not drawn are told where the text is drawn: a block's at each placement.
    std::size_t& lost = block_ != nullptr ? block_->lost : report_.lostCharacters;
    std::size_t& undrawn = block_ != nullptr ? block_->undrawn : report_.undrawnCharacters;
    const std::string gbk = DxfTextToGbk(mtext ? chunks + text : text, utf8_ ? kDxfUtf8 : codePage_, mtext, lost);
    const std::string shown = mtext ? DxfMTextPlain(gbk, false) : DxfSpecialCharacters(gbk);
    if (shown.empty()) return more;
    TFont& font = *options_.font;
    if (!(height > 0)) ScaledCoordinate(kDefaultTextHeight, 1.0, cell);
    const float width = font.width, fontHeight = font.height;
    const int32_t vertical = font.vertical;
    font.width = font.height = cell;
    font.vertical = 0;
    TPointF extent;
    // Laid out only within what is left of the budget: a text of millions of characters is
    // refused before its strokes fill the memory.
    bool over = false;
    TPolyline* strokes = font.TextToChain(shown, extent, Room(), over);
    if (!over) undrawn += font.UndrawnCharacters(shown);
    font.width = width;
    font.height = fontHeight;
    font.vertical = vertical;
    if (over) {
      Refuse(TExchangeRefusal::kTooManyPoints);
      return more;
    }
    // An MTEXT without a rotation runs along its direction.
    if (mtext && !turned && (directionX != 0 || directionY != 0))
      angle = std::atan2(directionY, directionX) / kDegree;
    TPlace place = Turn(angle, at.x, at.y);
    if (!mtext) place = Compose(OwnPlane(normal.x, normal.y, normal.z, z), place);
    for (TPolyline* n = strokes; n != nullptr; n = n->next)
      if (!Map(place, n->points)) break;
    if (!ok()) {
      FreeChain(strokes);
      return more;
    }
    Put(mtext ? "MTEXT" : "TEXT", strokes);
    return more;
  }

  bool ReadDxfArc(TPair& pair) {
    TPointF centre;
    float radius = 0, z = 0;
    double start = 0, end = 0;
    TExtrusion normal;
    const bool more = Collect(pair, [&](const TPair& g) {
      if (Extrusion(g, normal)) return;
      switch (g.code) {
        case 10: Length(g, centre.x); break;
        case 20: Length(g, centre.y); break;
        case 30: Length(g, z); break;
        case 40: Length(g, radius); break;
        case 50: Number(g, start); break;
        case 51: Number(g, end); break;
        default: break;
      }
    });
    if (!ok()) return more;
    // In the arc's own plane: an extrusion of (0, 0, -1) mirrors it about x = 0.
    const TPlace plane = OwnPlane(normal.x, normal.y, normal.z, z);
    if (!(radius > 0)) {
      // An arc of no radius is its centre: a path of one point, left out and counted so.
      std::vector<TPointF> centrePoint{centre};
      if (Map(plane, centrePoint)) Put("ARC", std::move(centrePoint));
      return more;
    }
    // Counter-clockwise from start to end, more than nothing and at most one turn: an arc
    // from 350 to 10 degrees sweeps 20, one from 90 to 90 the whole circle. Each angle is
    // brought within one turn first (fmod is exact): the difference of the angles as read
    // may not be a number at all (1e308 - -1e308 overflows, and the sweep would be NaN).
    const double from = std::fmod(start, 360.0);
    double sweep = std::fmod(std::fmod(end, 360.0) - from, 360.0);
    if (sweep <= 0) sweep += 360.0;
    if (!(sweep > 0 && sweep <= 360.0)) return more;  // no sweep: no arc
    auto arc = std::make_unique<TCurve>();
    arc->plane = plane;
    arc->arc = true;
    arc->cx = centre.x, arc->cy = centre.y, arc->radius = radius;
    arc->from = from * kDegree, arc->sweep = sweep * kDegree;
    Put("ARC", std::move(arc));
    return more;
  }

  bool ReadDxfLine(TPair& pair) {
    TPointF a, b;
    const bool more = Collect(pair, [&](const TPair& g) {
      switch (g.code) {
        case 10: Length(g, a.x); break;
        case 20: Length(g, a.y); break;
        case 11: Length(g, b.x); break;
        case 21: Length(g, b.y); break;
        default: break;
      }
    });
    if (ok()) Put("LINE", std::vector<TPointF>{a, b});
    return more;
  }

  // Appends to out the point (x, y) of a curve's own plane drawn by m; false, refusing the
  // file, when it lands beyond the range.
  bool Draw(const TPlace& m, double x, double y, std::vector<TPointF>& out) {
    const double wx = m.a * x + m.b * y + m.e, wy = m.c * x + m.d * y + m.f;
    if (!CoordinateFits(wx) || !CoordinateFits(wy)) {
      Refuse(TExchangeRefusal::kOutOfRange);
      return false;
    }
    out.push_back({static_cast<float>(wx), static_cast<float>(wy)});
    return true;
  }

  // Appends to out, drawn by m (which stretches lengths stretch times at most), the arc
  // from a to b of the bulge (the tangent of a quarter of its sweep, positive
  // counter-clockwise) after a, sampled as ARCs are at the size it is drawn. A bulge whose
  // arc strays from its chord by less than kArcTolerance where it is drawn (a bulge of 0,
  // and the float noise of a straight segment) is the chord, b alone. The arc is worked
  // out in doubles: a flat arc's centre lies far out (a bulge of 0.004 on 200 mm is a
  // radius of 12.5 m), and only the points it gives must lie within the range. False,
  // refusing the file, when one does not.
  bool AppendBulge(std::vector<TPointF>& out, const TPlace& m, double stretch, TPointF a, TPointF b, double bulge) {
    const double ax = a.x, ay = a.y, bx = b.x, by = b.y;
    const double dx = bx - ax, dy = by - ay;
    // The arc's farthest point from its chord is |bulge| times half the chord away, on the
    // chord's right for a counter-clockwise arc.
    const double sagitta = std::fabs(bulge) * std::hypot(dx, dy) / 2;
    if (!(sagitta * stretch >= kArcTolerance)) return Draw(m, bx, by, out);
    const double mx = (ax + bx) / 2, my = (ay + by) / 2;
    if (!CoordinateFits(mx + bulge / 2 * dy) || !CoordinateFits(my - bulge / 2 * dx)) {
      Refuse(TExchangeRefusal::kOutOfRange);
      return false;
    }
    // The centre lies on the chord's perpendicular through its middle, to the left of a
    // to b for a counter-clockwise arc of less than half a turn. With the farthest point
    // in range and the chord not null, the bulge is below 1e52 and none of this overflows.
    const double k = (1 - bulge * bulge) / (4 * bulge);
    const double cx = mx - k * dy, cy = my + k * dx;
    const double radius = std::hypot(ax - cx, ay - cy);
    const double from = std::atan2(ay - cy, ax - cx);
    const double sweep = 4 * std::atan(bulge);
    const int n = ArcSteps(static_cast<float>(sweep), static_cast<float>(radius * stretch), 0.0f);
    for (int i = 1; i < n; ++i) {
      const double angle = from + sweep * i / n;
      if (!Draw(m, cx + radius * std::cos(angle), cy + radius * std::sin(angle), out)) return false;
    }
    return Draw(m, bx, by, out);
  }

  // The points of a curve drawn by place (after its own plane), sampled at the size it is
  // drawn there, to the same chord error as at the top: an arc's steps (ArcSteps) are those
  // of its radius times the most the map stretches a length. At most room points; false,
  // refusing the file, past that or when a point lands beyond the range.
  bool Sample(const TCurve& curve, const TPlace& place, std::size_t room, std::vector<TPointF>& out) {
    const TPlace m = Compose(place, curve.plane);
    const double stretch = Stretch(m);
    out.clear();
    if (curve.arc) {
      const int n = ArcSteps(static_cast<float>(curve.sweep), static_cast<float>(curve.radius * stretch), 0.0f);
      if (static_cast<std::size_t>(n) + 1 > room) {
        Refuse(TExchangeRefusal::kTooManyPoints);
        return false;
      }
      for (int k = 0; k <= n; ++k) {
        const double angle = curve.from + curve.sweep * k / n;
        if (!Draw(m, curve.cx + curve.radius * std::cos(angle), curve.cy + curve.radius * std::sin(angle), out))
          return false;
      }
      return true;
    }
    const std::vector<TPointF>& v = curve.vertices;
    if (v.empty()) return true;
    if (!Draw(m, v[0].x, v[0].y, out)) return false;
    // A closed polyline gets its first point once more, at the end of the closing segment
    // (an arc by the last vertex's bulge).
    const std::size_t segments = curve.closed ? v.size() : v.size() - 1;
    for (std::size_t i = 1; i <= segments; ++i) {
      if (!AppendBulge(out, m, stretch, v[i - 1], v[i % v.size()], curve.bulges[i - 1])) return false;
      if (out.size() > room) {
        Refuse(TExchangeRefusal::kTooManyPoints);
        return false;
      }
    }
    return true;
  }

  // The header's groups, then its VERTEX entities; SEQEND (or any other entity, when the
  // SEQEND is missing) ends the polyline. A 2-D polyline's points are in its own plane at
  // its elevation (30) and its bulges make arcs; a 3-D one's are the world's. Meshes are
  // left out (and counted).
  bool ReadDxfPolyline(TPair& pair) {
    long long flags = 0;
    bool dashed = false;
    float z = 0;
    TExtrusion normal;
    bool more = Collect(pair, [&](const TPair& g) {
      if (Extrusion(g, normal)) return;
      if (g.code == 6) dashed = Trim(g.value) == "DASHED";
      else if (g.code == 70) Integer(g, -32768, 65535, flags);
      else if (g.code == 30) Length(g, z);
    });
    const bool mesh = (flags & (kPolyMesh | kPolyFace)) != 0;
    const bool flat = (flags & kPoly3d) == 0;
    std::vector<TPointF> vertices;
    std::vector<double> bulges;
    while (more && ok() && Is(pair, "VERTEX")) {
      TPointF p;
      bool hasX = false;
      double bulge = 0;
      long long vertexFlags = 0;
      more = Collect(pair, [&](const TPair& g) {
        if (mesh) return;
        if (g.code == 10) hasX = Length(g, p.x);
        else if (g.code == 20) Length(g, p.y);
        else if (g.code == 42) Number(g, bulge);
        else if (g.code == 70) Integer(g, -32768, 65535, vertexFlags);
      });
      if (!hasX || (vertexFlags & kVertexFrame) != 0) continue;
      vertices.push_back(p);
      bulges.push_back(flat ? bulge : 0);
      if (vertices.size() > options_.maxPoints) Refuse(TExchangeRefusal::kTooManyPoints);
    }
    if (more && ok() && Is(pair, "SEQEND")) more = Collect(pair, [](const TPair&) {});
    if (mesh) {
      if (ok()) Tally().Add("POLYLINE", true, 1);
      return more;
    }
    if (!ok() || vertices.empty()) return more;
    auto curve = std::make_unique<TCurve>();
    if (flat) curve->plane = OwnPlane(normal.x, normal.y, normal.z, z);
    curve->closed = (flags & kPolyClosed) != 0;
    const bool bulged = std::any_of(bulges.begin(), bulges.end(), [](double b) { return b != 0; });
    curve->vertices = std::move(vertices);
    curve->bulges = std::move(bulges);
    // A block's arcs are sampled where it is placed; dashes are cut at the block's size.
    if (bulged && !dashed && block_ != nullptr) {
      Put("POLYLINE", std::move(curve));
      return more;
    }
    std::vector<TPointF> points;
    if (!Sample(*curve, TPlace{}, Room(), points)) return more;
    if (!dashed || DxfOnePoint(points)) {
      Put("POLYLINE", std::move(points));
      return more;
    }
    // Each dash is two points at least and a path of its own: a line cut into more dashes
    // than one import makes, or a pattern too fine for what is left of the point budget,
    // refuses the file before it is cut. A block counts its own dashes here, and the file
    // counts them again at each placement of the block (Measure, PlaceInsert).
    std::size_t& cut = block_ != nullptr ? block_->dashes : dashes_;
    const double period = static_cast<double>(options_.dash) + (options_.gap > 0 ? options_.gap : 0);
    if (period > 0) {
      const double dashes = PolylineLength(points) / period + 1;
      if (!(dashes <= static_cast<double>(kMaxExchangeDashes - cut))) {
        Refuse(TExchangeRefusal::kTooManyDashes);
        return more;
      }
      if (2.0 * dashes > static_cast<double>(Room())) {
        Refuse(TExchangeRefusal::kTooManyPoints);
        return more;
      }
    }
    TPolyline* dashes = DashPolyline(points, options_.dash, options_.gap);
    DropTrailingGap(points, dashes);
    cut += ListLength(dashes);
    if (cut > kMaxExchangeDashes) Refuse(TExchangeRefusal::kTooManyDashes);
    Put("POLYLINE", dashes);
    return more;
  }

  // DashPolyline keeps the stretch after the last boundary; when that stretch is a gap it
  // is not part of the line.
  void DropTrailingGap(std::span<const TPointF> points, TPolyline*& dashes) const {
    const float period = options_.dash + (options_.gap > 0 ? options_.gap : 0);
    if (dashes == nullptr || dashes->next == nullptr || !(period > 0)) return;
    // A length of whole periods ends on a gap as well.
    const float rest = std::fmod(PolylineLength(points), period);
    if (!(rest > options_.dash) && rest != 0) return;
    TPolyline* before = dashes;
    while (before->next->next != nullptr) before = before->next;
    FreeChain(before->next);
  }

  // ---- blocks placed by INSERT ----

  // An INSERT: the block's base point goes to the insertion point (in the INSERT's own
  // plane), scaled by 41 and 42 and turned by 50 about it; 70 columns and 71 rows of copies
  // 44 and 45 apart along the turned axes. At the top the block is drawn at once; in a
  // block the INSERT is kept for each placement of that block. An INSERT of a block the
  // file does not hold (or holds only as an external reference) is counted as left out.
  bool ReadInsert(TPair& pair) {
    std::string_view name;
    TPointF at;
    float z = 0, columnStep = 0, rowStep = 0;
    double sx = 1, sy = 1, angle = 0;
    long long columns = 1, rows = 1;
    TExtrusion normal;
    const bool more = Collect(pair, [&](const TPair& g) {
      if (Extrusion(g, normal)) return;
      switch (g.code) {
        case 2: name = Trim(g.value); break;
        case 10: Length(g, at.x); break;
        case 20: Length(g, at.y); break;
        case 30: Length(g, z); break;
        case 41: Number(g, sx); break;
        case 42: Number(g, sy); break;
        case 50: Number(g, angle); break;
        case 70: Integer(g, -32768, 32767, columns); break;
        case 71: Integer(g, -32768, 32767, rows); break;
        case 44: Length(g, columnStep); break;
        case 45: Length(g, rowStep); break;
        default: break;
      }
    });
    if (!ok()) return more;
    const auto found = byName_.find(UpperAscii(name));
    if (found == byName_.end() || blocks_[found->second].external) {
      Tally().Add("INSERT", false, 1);
      return more;
    }
    const TBlock& block = blocks_[found->second];
    const TPlace plane = OwnPlane(normal.x, normal.y, normal.z, z);
    const TPlace turn = Turn(angle, at.x, at.y);
    TInsert insert;
    insert.block = found->second;
    insert.place = Compose(Compose(plane, turn), {sx, 0, 0, sy, -sx * block.base.x, -sy * block.base.y});
    insert.columns = std::max(columns, 1LL);
    insert.rows = std::max(rows, 1LL);
    const TPlace axes = Compose(plane, {turn.a, turn.b, turn.c, turn.d, 0, 0});
    insert.columnX = axes.a * columnStep, insert.columnY = axes.c * columnStep;
    insert.rowX = axes.b * rowStep, insert.rowY = axes.d * rowStep;
    if (block_ == nullptr) {
      PlaceInsert(insert, TPlace{}, true);
    } else {
      Keep(kInsertPoints);
      block_->items.push_back({{}, static_cast<int>(block_->inserts.size())});
      block_->inserts.push_back(insert);
    }
    return more;
  }

  // Every copy of an INSERT that stands in coordinates that outer takes to the world. At
  // the top, the INSERT is first measured: one that would give more points, dashes or
  // placements than the file has left, or nest too deep, refuses the file before anything
  // is drawn.
  void PlaceInsert(const TInsert& insert, const TPlace& outer, bool top) {
    TBlock& block = blocks_[insert.block];
    if (top) {
      if (!Measure(block, 1)) return;
      const std::size_t copies = static_cast<std::size_t>(insert.rows * insert.columns);
      if (block.height > static_cast<std::size_t>(kMaxDxfInsertDepth)) {
        Fault(TDxfFault::kTooDeep, 0, block.name);
        bad_ = true;
        return;
      }
      if (copies * block.totalPoints > PointsLeft()) {
        Refuse(TExchangeRefusal::kTooManyPoints);
        return;
      }
      if (copies * block.totalDashes > kMaxExchangeDashes - dashes_) {
        Refuse(TExchangeRefusal::kTooManyDashes);
        return;
      }
      if (copies * block.totalPlacements > kMaxDxfPlacements - placements_) {
        Fault(TDxfFault::kTooManyPlacements, 0, block.name);
        bad_ = true;
        return;
      }
      placements_ += copies * block.totalPlacements;
      dashes_ += copies * block.totalDashes;
    }
    for (long long r = 0; r < insert.rows && ok(); ++r)
      for (long long c = 0; c < insert.columns && ok(); ++c) {
        const double dx = static_cast<double>(c) * insert.columnX + static_cast<double>(r) * insert.rowX;
        const double dy = static_cast<double>(c) * insert.columnY + static_cast<double>(r) * insert.rowY;
        PlaceBlock(block, Compose(outer, Compose({1, 0, 0, 1, dx, dy}, insert.place)));
      }
  }

  // What one placement of a block gives, its nested blocks included: its points, its
  // placements, its dashes and the levels of blocks it nests (each total held at most one
  // above its budget). The block and those it inserts are read here, each once. False,
  // with the fault, for a block that inserts itself or blocks nested too deep on the way.
  bool Measure(TBlock& block, int depth) {
    if (block.measured) return true;
    if (block.placing) {
      Fault(TDxfFault::kSelfInsert, 0, block.name);
      bad_ = true;
      return false;
    }
    if (depth > kMaxDxfInsertDepth) {
      Fault(TDxfFault::kTooDeep, 0, block.name);
      bad_ = true;
      return false;
    }
    if (!block.parsed) ReadBlock(block);
    if (!ok()) return false;
    std::size_t points = 0, placements = 1, dashes = block.dashes, height = 1;
    block.placing = true;
    for (const TItem& item : block.items) {
      if (item.insert < 0) {
        points = std::min(points + LeastPoints(item), options_.maxPoints + 1);
        continue;
      }
      const TInsert& insert = block.inserts[static_cast<std::size_t>(item.insert)];
      TBlock& inner = blocks_[insert.block];
      if (!Measure(inner, depth + 1)) {
        block.placing = false;
        return false;
      }
      // At most 32767 x 32767 copies of totals within their budgets: no product overflows.
      const std::size_t copies = static_cast<std::size_t>(insert.rows * insert.columns);
      points = std::min(points + copies * inner.totalPoints, options_.maxPoints + 1);
      placements = std::min(placements + copies * inner.totalPlacements, kMaxDxfPlacements + 1);
      dashes = std::min(dashes + copies * inner.totalDashes, kMaxExchangeDashes + 1);
      height = std::max(height, inner.height + 1);
    }
    block.placing = false;
    block.measured = true;
    block.totalPoints = points;
    block.totalPlacements = placements;
    block.totalDashes = dashes;
    block.height = height;
    return true;
  }

  // The fewest points an item draws: an arc's depend on the size it is drawn (Sample
  // checks them against what is left where it is drawn).
  static std::size_t LeastPoints(const TItem& item) {
    if (item.curve == nullptr) return item.points.size();
    return item.curve->arc ? 2 : item.curve->vertices.size() + (item.curve->closed ? 1 : 0);
  }

  // Draws a measured block by place: what it draws and its inserts' blocks, and counts its
  // left-out entities and characters once more.
  void PlaceBlock(const TBlock& block, const TPlace& place) {
    tally_.Add(block.tally);
    report_.lostCharacters += block.lost;
    report_.undrawnCharacters += block.undrawn;
    // The placed paths of one entity, emitted together.
    TListBuilder<TPolyline> entity;
    const char* name = nullptr;
    for (const TItem& item : block.items) {
      if (!ok()) break;
      if (item.insert >= 0 || item.opens) Emit(name, entity.Take());
      if (item.insert >= 0) {
        PlaceInsert(block.inserts[static_cast<std::size_t>(item.insert)], place, false);
        continue;
      }
      name = item.name;
      std::vector<TPointF> points;
      if (item.curve != nullptr) {
        if (!Sample(*item.curve, place, PointsLeft(), points)) break;
      } else {
        points.resize(item.points.size());
        if (!Map(place, item.points, points)) break;
      }
      entity.Add(NewPolyline(std::move(points)));
    }
    if (ok()) Emit(name, entity.Take());
  }

  // The block's entities, kept in its coordinates.
  void ReadBlock(TBlock& block) {
    block.parsed = true;
    TPairReader pairs(block.body, block.firstLine);
    TPairReader* const pairsBefore = pairs_;
    TBlock* const blockBefore = block_;
    pairs_ = &pairs;
    block_ = &block;
    ReadEntities();
    CheckPairs();
    const bool failed = pairs.failed();
    pairs_ = pairsBefore;
    block_ = blockBefore;
    if (failed) bad_ = true;
  }

  std::span<const uint8_t> bytes_;
  TPairReader top_;
  TPairReader* pairs_ = &top_;
  const TDxfReadOptions& options_;
  TDxfReport& report_;
  TPolyline* head_ = nullptr;
  TPolyline** tail_ = &head_;
  std::size_t points_ = 0;  // drawn
  std::size_t kept_ = 0;    // kept in blocks
  std::size_t dashes_ = 0;  // drawn
  std::size_t placements_ = 0;
  bool bad_ = false;
  TExchangeRefusal why_ = TExchangeRefusal::kNone;
  bool eof_ = false;
  bool utf8_ = false;
  std::string_view codePage_;  // an iconv name; empty for GBK's own bytes
  std::vector<TStretch> entities_;
  std::vector<TBlock> blocks_;
  std::unordered_map<std::string, std::size_t> byName_;
  TTally tally_;             // of the drawing
  TBlock* block_ = nullptr;  // the block being read; none at the top
};

// The character at text[i] with the double-byte characters of the code page whole: its
// length (1, or 2 for a GBK lead byte followed by its trail byte).
std::size_t CharacterLength(std::string_view text, std::size_t i, bool utf8) {
  const auto c = static_cast<unsigned char>(text[i]);
  return !utf8 && c >= 0x81 && c <= 0xFE && i + 1 < text.size() ? 2 : 1;
}

void AppendCodeValue(std::string& out, const char* code, double mm) {
  out += code;
  out += "\r\n";
  AppendFixed(out, mm, 6);
  out += "\r\n";
}

void WriteDxfPoint(std::string& out, TPointF p) {
  AppendCodeValue(out, " 10", p.x / 100.0);
  AppendCodeValue(out, " 20", p.y / 100.0);
}

void WriteDxfEndPoint(std::string& out, TPointF p) {
  AppendCodeValue(out, " 11", p.x / 100.0);
  AppendCodeValue(out, " 21", p.y / 100.0);
}

// Header with the extents, and the opening of the ENTITIES section.
std::string DxfHead(const TOutNode* paths) {
  TBoxF box;
  for (const TOutNode* n = paths; n != nullptr; n = n->next) {
    if (n->points.empty()) continue;
    box = {n->points[0].x, n->points[0].y, n->points[0].x, n->points[0].y};
    break;
  }
  ExtendBoxByNodes(paths, box);
  std::string out = "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1006\r\n";
  // Millimetres, metric: a reader that knows the variables takes the drawing at its size,
  // whatever unit it would default to.
  out += "  9\r\n$INSUNITS\r\n 70\r\n     4\r\n  9\r\n$MEASUREMENT\r\n 70\r\n     1\r\n";
  out += "  9\r\n$EXTMIN\r\n";
  WriteDxfPoint(out, {box.x0, box.y0});
  out += "  9\r\n$EXTMAX\r\n";
  WriteDxfPoint(out, {box.x1, box.y1});
  out += "  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nENTITIES\r\n";
  return out;
}

constexpr const char* kDxfTail = "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";

}  // namespace

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// One iconv converter, opened on first use and reset before each character.
class TConverter {
 public:
  TConverter(const char* to, const char* from) : to_(to), from_(from) {}
  ~TConverter() {
    if (cd_ != kNoConverter) iconv_close(cd_);
  }
  TConverter(const TConverter&) = delete;
  TConverter& operator=(const TConverter&) = delete;

  // Converts bytes whole into out (at most room bytes), from the initial state and with
  // the state flushed; false when a byte is none of the code page, a character has no
  // counterpart, the bytes end within a character (incomplete set) or out is too small.
  bool Convert(std::string_view bytes, char* out, std::size_t room, std::size_t& written, bool* incomplete = nullptr) {
    written = 0;
    if (incomplete != nullptr) *incomplete = false;
    if (cd_ == kNoConverter && !failed_) {
      cd_ = iconv_open(to_, from_);
      failed_ = cd_ == kNoConverter;
    }
    if (failed_) return false;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(bytes.data());
    std::size_t left = bytes.size();
    char* dst = out;
    if (iconv(cd_, &src, &left, &dst, &room) == static_cast<std::size_t>(-1) || left != 0) {
      if (incomplete != nullptr) *incomplete = errno == EINVAL;
      return false;
    }
    if (iconv(cd_, nullptr, nullptr, &dst, &room) == static_cast<std::size_t>(-1)) return false;
    written = static_cast<std::size_t>(dst - out);
    return true;
  }

 private:
  const char* to_;
  const char* from_;
  iconv_t cd_ = kNoConverter;
  bool failed_ = false;
};

// Characters of one code page to GBK.
class TToGbk {
 public:
  explicit TToGbk(const char* from) : converter_("GBK", from) {}
  // Appends the GBK bytes of the one character in bytes; false (nothing appended) when GBK
  // has no such character or the bytes are none of the code page.
  bool Append(std::string_view bytes, std::string& out) {
    char buffer[8];
    std::size_t n = 0;
    if (!converter_.Convert(bytes, buffer, sizeof buffer, n) || n == 0) return false;
    out.append(buffer, n);
    return true;
  }

 private:
  TConverter converter_;
};

// The characters of a single- or double-byte code page, one at a time, as code points.
class TFromCodePage {
 public:
  explicit TFromCodePage(const char* page) : converter_("UTF-32LE", page) {}
  // The length of the character at text[i] (1 to 4 bytes) and its code points (a few
  // characters decompose into two); 0 for a byte that starts none. A combining mark that
  // follows (a byte above 0x7F, as the tone marks of Vietnamese) is taken with it when the
  // code page joins the two into one character.
  std::size_t Next(std::string_view text, std::size_t i, char32_t (&codes)[4], std::size_t& count) {
    for (std::size_t n = 1; n <= 4 && i + n <= text.size(); ++n) {
      bool incomplete = false;
      if (Decode(text.substr(i, n), codes, count, &incomplete)) {
        if (count == 0) return 0;
        char32_t joined[4];
        std::size_t joinedCount = 0;
        if (i + n < text.size() && static_cast<unsigned char>(text[i + n]) >= 0x80 &&
            Decode(text.substr(i, n + 1), joined, joinedCount) && joinedCount > 0 && joinedCount <= count) {
          std::copy(joined, joined + joinedCount, codes);
          count = joinedCount;
          return n + 1;
        }
        return n;
      }
      if (!incomplete) return 0;
    }
    return 0;
  }

 private:
  // The code points of bytes taken whole; false as TConverter::Convert.
  bool Decode(std::string_view bytes, char32_t (&codes)[4], std::size_t& count, bool* incomplete = nullptr) {
    char buffer[16];
    std::size_t written = 0;
    if (!converter_.Convert(bytes, buffer, sizeof buffer, written, incomplete)) return false;
    count = written / 4;
    for (std::size_t k = 0; k < count; ++k) {
      char32_t code = 0;
      for (int b = 3; b >= 0; --b) code = code << 8 | static_cast<unsigned char>(buffer[4 * k + b]);
      codes[k] = code;
    }
    return true;
  }

  TConverter converter_;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The number of the four hex digits at text[i], or -1.
long FourHexDigits(std::string_view text, std::size_t i) {
  if (i + 4 > text.size()) return -1;
  long value = 0;
  for (std::size_t k = i; k < i + 4; ++k) {
    const int d = HexDigit(text[k]);
    if (d < 0) return -1;
    value = value * 16 + d;
  }
  return value;
}

// The length of the UTF-8 sequence at text[i] and its code point; 0 for a byte that starts
// none (or a sequence cut off, overlong or beyond Unicode).
std::size_t Utf8Sequence(std::string_view text, std::size_t i, char32_t& code) {
  const auto c = static_cast<unsigned char>(text[i]);
  std::size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
  if (n == 0 || i + n > text.size()) return 0;
  code = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
  for (std::size_t k = 1; k < n; ++k) {
    const auto t = static_cast<unsigned char>(text[i + k]);
    if ((t & 0xC0) != 0x80) return 0;
    code = (code << 6) | (t & 0x3F);
  }
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return n;
}

// The code pages of a \M+N escape's digit N, from 1: Japanese, traditional Chinese, Korean,
// Korean (Johab), simplified Chinese.
constexpr const char* kMultiBytePages[] = {"CP932", "CP950", "CP949", "JOHAB", "GBK"};

// The header's code page names (as the DXF reference lists them) and the iconv names of
// their code pages. GB2312 and ANSI_936 are GBK's own bytes; ANSI_1200 (reserved) is none.
constexpr std::pair<std::string_view, const char*> kCodePages[] = {
    {"ASCII", "ASCII"},          {"ISO8859-1", "ISO-8859-1"}, {"ISO8859-2", "ISO-8859-2"},
    {"ISO8859-3", "ISO-8859-3"}, {"ISO8859-4", "ISO-8859-4"}, {"ISO8859-5", "ISO-8859-5"},
    {"ISO8859-6", "ISO-8859-6"}, {"ISO8859-7", "ISO-8859-7"}, {"ISO8859-8", "ISO-8859-8"},
    {"ISO8859-9", "ISO-8859-9"}, {"DOS437", "CP437"},         {"DOS850", "CP850"},
    {"DOS852", "CP852"},         {"DOS855", "CP855"},         {"DOS857", "CP857"},
    {"DOS860", "CP860"},         {"DOS861", "CP861"},         {"DOS863", "CP863"},
    {"DOS864", "CP864"},         {"DOS865", "CP865"},         {"DOS866", "CP866"},
    {"DOS869", "CP869"},         {"DOS932", "CP932"},         {"MACINTOSH", "MACINTOSH"},
    {"BIG5", "BIG5"},            {"KSC5601", "CP949"},        {"JOHAB", "JOHAB"},
    {"ANSI_874", "CP874"},       {"ANSI_932", "CP932"},       {"ANSI_949", "CP949"},
    {"ANSI_950", "CP950"},       {"ANSI_1250", "CP1250"},     {"ANSI_1251", "CP1251"},
    {"ANSI_1252", "CP1252"},     {"ANSI_1253", "CP1253"},     {"ANSI_1254", "CP1254"},
    {"ANSI_1255", "CP1255"},     {"ANSI_1256", "CP1256"},     {"ANSI_1257", "CP1257"},
    {"ANSI_1258", "CP1258"},     {"ANSI_1361", "JOHAB"},
};

}  // namespace

bool DxfOnePoint(std::span<const TPointF> points) {
  return std::all_of(points.begin(), points.end(), [&](TPointF p) {
    const double dx = static_cast<double>(p.x) - points[0].x, dy = static_cast<double>(p.y) - points[0].y;
    return dx * dx + dy * dy <= kDxfOnePointReach * kDxfOnePointReach;
  });
}

std::string_view DxfCodePage(std::string_view dwgCodePage) {
  const std::string name = UpperAscii(Trim(dwgCodePage));
  for (const auto& [dxf, iconvName] : kCodePages)
    if (name == dxf) return iconvName;
  return {};
}

std::string DxfTextToGbk(std::string_view text, std::string_view coding, bool mtext, std::size_t& lost) {
  const bool utf8 = coding == kDxfUtf8;
  const std::string page(utf8 ? std::string_view() : coding);
  std::string out;
  out.reserve(text.size());
  // One converter of each kind for the whole text, opened when first needed.
  TToGbk unicode("UTF-32LE");
  std::unique_ptr<TToGbk> multi[std::size(kMultiBytePages)];
  std::unique_ptr<TFromCodePage> decoder;
  const auto appendCode = [&](char32_t code) {
    if (code < 0x80) {
      const char c = static_cast<char>(code);
      // A sign that MTEXT reads as a code stays that sign.
      if (mtext && (c == '\\' || c == '{' || c == '}')) out += '\\';
      out += c;
      if (mtext && c == '^') out += ' ';
      return;
    }
    char bytes[4];
    for (int k = 0; k < 4; ++k) bytes[k] = static_cast<char>((code >> (8 * k)) & 0xFF);
    if (!unicode.Append(std::string_view(bytes, 4), out)) ++lost;
  };
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\\' && i + 1 < text.size()) {
      const char next = text[i + 1];
      if (mtext && next == '\\') {  // an MTEXT's own backslash: the pair stays
        out.append(text.substr(i, 2));
        i += 2;
        continue;
      }
      if ((next == 'U' || next == 'u') && i + 2 < text.size() && text[i + 2] == '+') {
        long code = FourHexDigits(text, i + 3);
        if (code >= 0) {
          i += 7;
          // A character beyond the first plane in eight digits (\U+0001F600), as some
          // programs write it: U+0000 to U+0010 are control characters, never a text's.
          const long low = code <= 0x10 ? FourHexDigits(text, i) : -1;
          if (low >= 0) {
            code = code << 16 | low;
            i += 4;
          }
          if (code >= 0xD800 && code <= 0xDFFF) ++lost;
          else appendCode(static_cast<char32_t>(code));
          continue;
        }
      }
      if ((next == 'M' || next == 'm') && i + 3 < text.size() && text[i + 2] == '+') {
        const int n = text[i + 3] - '1';
        const long code = FourHexDigits(text, i + 4);
        if (n >= 0 && n < static_cast<int>(std::size(kMultiBytePages)) && code >= 0) {
          std::unique_ptr<TToGbk>& to = multi[n];
          if (to == nullptr) to = std::make_unique<TToGbk>(kMultiBytePages[n]);
          const char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
          if (!to->Append(std::string_view(bytes, 2), out)) ++lost;
          i += 8;
          continue;
        }
      }
    }
    if (!utf8 && page.empty()) {
      // GBK's own bytes: a double-byte character whole, so that its trail byte is never
      // taken for a backslash.
      const std::size_t n = CharacterLength(text, i, false);
      out.append(text.substr(i, n));
      i += n;
      continue;
    }
    if (!utf8) {
      // The code page's bytes: ASCII as it stands (the codes of MTEXT and %% are ASCII),
      // any other character, a double-byte one whole, by its code points. A letter and the
      // mark after it that the code page joins are one character.
      const bool high = static_cast<unsigned char>(c) >= 0x80;
      const bool marked = !high && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80;
      if (decoder == nullptr && (high || marked)) decoder = std::make_unique<TFromCodePage>(page.c_str());
      char32_t codes[4];
      std::size_t count = 0;
      if (!high) {
        if (marked && decoder->Next(text, i, codes, count) == 2) {
          for (std::size_t k = 0; k < count; ++k) appendCode(codes[k]);
          i += 2;
          continue;
        }
        out += c;
        ++i;
        continue;
      }
      const std::size_t n = decoder->Next(text, i, codes, count);
      if (n == 0) {
        ++lost;
        ++i;
        continue;
      }
      for (std::size_t k = 0; k < count; ++k) appendCode(codes[k]);
      i += n;
      continue;
    }
    char32_t code = 0;
    const std::size_t n = Utf8Sequence(text, i, code);
    if (n == 0) {
      // One character lost: the byte and the continuation bytes after it.
      ++lost;
      for (++i; i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;) ++i;
      continue;
    }
    if (n == 1) out += c;
    else appendCode(code);
    i += n;
  }
  return out;
}

std::string DxfMTextPlain(std::string_view text, bool utf8) {
  std::string out;
  out.reserve(text.size());
  // The stretch from i up to the next ';' (which is passed), as the end of a code's value.
  const auto upToSemicolon = [&](std::size_t i) {
    const std::size_t end = text.find(';', i);
    return end == std::string_view::npos ? text.size() : end;
  };
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t n = CharacterLength(text, i, utf8);
    const char c = text[i];
    if (n == 2 || (c != '\\' && c != '{' && c != '}' && c != '^') || i + 1 >= text.size()) {
      if (c != '{' && c != '}') out.append(text.substr(i, n));
      i += n;
      continue;
    }
    if (c == '{' || c == '}') {
      ++i;
      continue;
    }
    const char code = text[i + 1];
    i += 2;
    if (c == '^') {
      if (code == 'I') out += ' ';
      else if (code == 'J') out += ';';
      else if (code == ' ') out += '^';
      else if (code != 'M') out.append({'^', code});
      continue;
    }
    switch (code) {
      case 'P':
      case 'N':
      case 'X': out += ';'; break;
      case '~': out += ' '; break;
      case '\\':
      case '{':
      case '}': out += code; break;
      case 'L':
      case 'l':
      case 'O':
      case 'o':
      case 'K':
      case 'k': break;
      case 'S': {
        // A stacked fraction: its parts on one line with "/".
        const std::size_t end = upToSemicolon(i);
        for (std::size_t k = i; k < end;) {
          const std::size_t m = CharacterLength(text, k, utf8);
          const char s = text[k];
          if (m == 1 && (s == '^' || s == '#')) out += '/';
          else if (m == 2 || s != '\\') out.append(text.substr(k, m));
          k += m;
        }
        i = end < text.size() ? end + 1 : end;
        break;
      }
      case 'f':
      case 'F':
      case 'H':
      case 'W':
      case 'Q':
      case 'T':
      case 'A':
      case 'C':
      case 'c':
      case 'p': {
        const std::size_t end = upToSemicolon(i);
        i = end < text.size() ? end + 1 : end;
        break;
      }
      default: out.append({'\\', code}); break;  // not a code: as written
    }
  }
  return DxfSpecialCharacters(out);
}

std::string DxfSpecialCharacters(std::string_view text) {
  if (text.find("%%") == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '%' || i + 2 >= text.size() || text[i + 1] != '%') {
      out += text[i++];
      continue;
    }
    const char k = text[i + 2];
    i += 3;
    switch (k) {
      case 'c':
      case 'C': out += "\xA6\xB5"; break;  // the diameter as Φ
      case 'd':
      case 'D': out += "\xA1\xE3"; break;  // °
      case 'p':
      case 'P': out += "\xA1\xC0"; break;  // ±
      case '%': out += '%'; break;
      default:
        if (k >= '0' && k <= '9') {
          int code = k - '0';
          for (int digits = 1; digits < 3 && i < text.size() && text[i] >= '0' && text[i] <= '9'; ++digits)
            code = code * 10 + (text[i++] - '0');
          if (code >= 32 && code < 127) out += static_cast<char>(code);
        } else if (!((k >= 'a' && k <= 'z') || (k >= 'A' && k <= 'Z'))) {
          out.append({'%', '%', k});  // not a code: as written
        }
        break;
    }
  }
  return out;
}

TExchangeRead ReadDxf(std::span<const uint8_t> bytes, const TDxfReadOptions& options, TPolyline*& chain,
                      TExchangeRefusal* why, TDxfReport* report) {
  chain = nullptr;
  TExchangeRefusal refusal = TExchangeRefusal::kNone;
  TDxfReport local;
  TDxfReport& told = report != nullptr ? *report : local;
  told = {};
  TDxfReader reader(bytes, options, told);
  const TExchangeRead read = reader.Run(chain, refusal);
  if (why != nullptr) *why = refusal;
  return read;
}

double DxfUnitFactor(int unitWord) {
  switch (unitWord) {
    case 1: return 10.0;
    case 2: return 25.4;
    default: return 1.0;
  }
}

std::string WriteDxfPolylines(const TOutNode* paths) {
  if (paths == nullptr) return {};
  std::string out = DxfHead(paths);
  for (const TOutNode* n = paths; n != nullptr; n = n->next) {
    out += "  0\r\nPOLYLINE\r\n  8\r\n0\r\n";
    for (const TPointF& p : n->points) {
      out += "  0\r\nVERTEX\r\n  8\r\n0\r\n";
      WriteDxfPoint(out, p);
    }
    out += "  0\r\nSEQEND\r\n  8\r\n0\r\n";
  }
  return out + kDxfTail;
}

std::string WriteDxfLines(const TOutNode* paths) {
  if (paths == nullptr) return {};
  std::string out = DxfHead(paths);
  for (const TOutNode* n = paths; n != nullptr; n = n->next) {
    if ((n->flags & kOutNotDrawn) != 0) continue;
    for (std::size_t i = 1; i < n->points.size(); ++i) {
      out += "  0\r\nLINE\r\n  8\r\n0\r\n";
      WriteDxfPoint(out, n->points[i - 1]);
      WriteDxfEndPoint(out, n->points[i]);
    }
  }
  return out + kDxfTail;
}
