#include "io/dxffile.h"

#include <cmath>
#include <string_view>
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
// Text cells when an entity gives no height, millimetres.
constexpr double kDefaultTextHeight = 5.0;

struct TPair {
  int code = 0;
  std::string_view value;
};

// Group-code / value pairs of a DXF text. A code line that is not an integer fails the
// reader; a code line without its value ends the file.
class TPairReader {
 public:
  explicit TPairReader(std::span<const uint8_t> bytes) : lines_(bytes) {}

  bool Next(TPair& pair) {
    if (failed_) return false;
    std::string_view code;
    std::string_view value;
    if (!lines_.Next(code) || !lines_.Next(value)) return false;
    long long c = 0;
    if (!ParseInteger(code, -32768, 32767, c)) {
      failed_ = true;
      return false;
    }
    pair = {static_cast<int>(c), value};
    return true;
  }
  bool failed() const { return failed_; }
  void Fail() { failed_ = true; }

 private:
  TTextLines lines_;
  bool failed_ = false;
};

bool Is(const TPair& pair, std::string_view name) { return pair.code == 0 && Trim(pair.value) == name; }

class TDxfReader {
 public:
  TDxfReader(std::span<const uint8_t> bytes, const TDxfReadOptions& options)
      : pairs_(bytes), options_(options) {}
  ~TDxfReader() { FreeChain(head_); }
  TDxfReader(const TDxfReader&) = delete;
  TDxfReader& operator=(const TDxfReader&) = delete;

  TExchangeRead Run(TPolyline*& chain, TExchangeRefusal& why) {
    TPair pair;
    bool more = pairs_.Next(pair);
    while (more && !eof_ && ok()) {
      if (Is(pair, "EOF")) break;
      if (!Is(pair, "SECTION")) {
        more = pairs_.Next(pair);
        continue;
      }
      if (!pairs_.Next(pair)) break;
      if (pair.code == 2 && Trim(pair.value) == "ENTITIES") ReadEntities();
      else SkipSection();
      more = !eof_ && pairs_.Next(pair);
    }
    if (ok() && options_.correct) Correct();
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
  bool ok() const { return !bad_ && !pairs_.failed(); }
  // Refuses the file for a reason of its own (a damaged one needs none).
  void Refuse(TExchangeRefusal why) {
    if (!bad_) why_ = why;
    bad_ = true;
  }

  // Pairs up to the end of the section (ENDSEC), or EOF, which ends the file.
  void SkipSection() {
    TPair pair;
    while (pairs_.Next(pair)) {
      if (Is(pair, "ENDSEC")) return;
      if (Is(pair, "EOF")) {
        eof_ = true;
        return;
      }
    }
    eof_ = true;
  }

  // Every group of one entity up to the next group 0, which is left in next. False at the
  // end of the file (or on a damaged code line).
  template <class OnGroup>
  bool Collect(TPair& next, OnGroup onGroup) {
    while (pairs_.Next(next)) {
      if (next.code == 0) return true;
      onGroup(next);
      if (bad_) return false;
    }
    return false;
  }

  void ReadEntities() {
    TPair pair;
    bool more = pairs_.Next(pair);
    while (more && ok()) {
      if (pair.code != 0) {
        more = pairs_.Next(pair);
        continue;
      }
      const std::string_view name = Trim(pair.value);
      if (name == "ENDSEC") return;
      if (name == "EOF") {
        eof_ = true;
        return;
      }
      if (name == "TEXT" || name == "MTEXT") more = ReadDxfText(pair);
      else if (name == "ARC") more = ReadDxfArc(pair);
      else if (name == "LINE") more = ReadDxfLine(pair);
      else if (name == "POLYLINE") more = ReadDxfPolyline(pair);
      else more = Collect(pair, [](const TPair&) {});
    }
    if (!more) eof_ = true;
  }

  bool Number(const TPair& pair, double& value) {
    if (!ParseNumber(pair.value, value)) bad_ = true;
    return !bad_;
  }
  // A coordinate or length of the drawing in 0.01 mm.
  bool Length(const TPair& pair, float& value) {
    double mm = 0;
    if (!Number(pair, mm)) return false;
    if (!ScaledCoordinate(mm, options_.unit, value)) Refuse(TExchangeRefusal::kOutOfRange);
    return !bad_;
  }
  // The points the file may still give.
  std::size_t PointsLeft() const { return points_ < kMaxExchangePoints ? kMaxExchangePoints - points_ : 0; }

  // Links the polylines at the tail. Placed strokes and arcs may reach past the range
  // where their anchor does not: they refuse the file too.
  void Emit(TPolyline* node) {
    *tail_ = node;
    for (; *tail_ != nullptr; tail_ = &(*tail_)->next) {
      points_ += (*tail_)->points.size();
      if (points_ > kMaxExchangePoints) Refuse(TExchangeRefusal::kTooManyPoints);
      for (TPointF p : (*tail_)->points)
        if (!CoordinateFits(p.x) || !CoordinateFits(p.y)) Refuse(TExchangeRefusal::kOutOfRange);
    }
  }
  void Emit(std::vector<TPointF> points) {
    if (!points.empty()) Emit(NewPolyline(std::move(points)));
  }

  bool ReadDxfText(TPair& pair) {
    std::string text;
    TPointF at;
    double height = -1;
    double angle = 0;
    const bool more = Collect(pair, [&](const TPair& g) {
      switch (g.code) {
        case 1: text.assign(g.value); break;
        case 10: Length(g, at.x); break;
        case 20: Length(g, at.y); break;
        case 40: Number(g, height); break;
        case 50: Number(g, angle); break;
        default: break;
      }
    });
    if (!ok() || text.empty() || options_.font == nullptr) return more;
    TFont& font = *options_.font;
    float cell = 0;
    if (!ScaledCoordinate(height > 0 ? height : kDefaultTextHeight, height > 0 ? options_.unit : 1.0, cell)) {
      bad_ = true;
      return more;
    }
    const float width = font.width, fontHeight = font.height;
    const int32_t vertical = font.vertical;
    font.width = font.height = cell;
    font.vertical = 0;
    TPointF extent;
    // Laid out only within what is left of the budget: a text of millions of characters is
    // refused before its strokes fill the memory.
    bool over = false;
    TPolyline* strokes = font.TextToChain(text, extent, PointsLeft(), over);
    font.width = width;
    font.height = fontHeight;
    font.vertical = vertical;
    if (over) {
      Refuse(TExchangeRefusal::kTooManyPoints);
      return more;
    }
    const float turn = static_cast<float>(std::fmod(angle, 360.0) * kDegree);
    if (turn != 0) RotateChain(strokes, {0, 0}, turn);
    MoveChain(strokes, at);
    Emit(strokes);
    return more;
  }

  bool ReadDxfArc(TPair& pair) {
    TPointF centre;
    float radius = 0;
    double start = 0, end = 0, extrusionZ = 1;
    const bool more = Collect(pair, [&](const TPair& g) {
      switch (g.code) {
        case 10: Length(g, centre.x); break;
        case 20: Length(g, centre.y); break;
        case 40: Length(g, radius); break;
        case 50: Number(g, start); break;
        case 51: Number(g, end); break;
        case 230: Number(g, extrusionZ); break;
        default: break;
      }
    });
    if (!ok() || !(radius > 0)) return more;
    // Counter-clockwise from start to end, more than nothing and at most one turn: an arc
    // from 350 to 10 degrees sweeps 20, one from 90 to 90 the whole circle. Each angle is
    // brought within one turn first (fmod is exact): the difference of the angles as read
    // may not be a number at all (1e308 - -1e308 overflows, and the sweep would be NaN).
    const double from = std::fmod(start, 360.0);
    double sweep = std::fmod(std::fmod(end, 360.0) - from, 360.0);
    if (sweep <= 0) sweep += 360.0;
    if (!(sweep > 0 && sweep <= 360.0)) return more;  // no sweep: no arc
    std::vector<TPointF> points;
    ArcFromAngles(points, centre, radius, static_cast<float>(from * kDegree),
                  static_cast<float>((from + sweep) * kDegree), 0.0f);
    if (extrusionZ == -1.0)
      for (TPointF& p : points) p.x = -p.x;
    Emit(std::move(points));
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
    if (ok()) Emit(std::vector<TPointF>{a, b});
    return more;
  }

  // The header's groups, then its VERTEX entities; SEQEND (or any other entity, when the
  // SEQEND is missing) ends the polyline.
  bool ReadDxfPolyline(TPair& pair) {
    bool closed = false;
    bool dashed = false;
    bool more = Collect(pair, [&](const TPair& g) {
      if (g.code == 6) {
        dashed = Trim(g.value) == "DASHED";
      } else if (g.code == 70) {
        long long flags = 0;
        if (!ParseInteger(g.value, -32768, 65535, flags)) bad_ = true;
        closed = (flags & 1) != 0;
      }
    });
    std::vector<TPointF> points;
    while (more && ok() && Is(pair, "VERTEX")) {
      TPointF p;
      bool hasX = false;
      more = Collect(pair, [&](const TPair& g) {
        if (g.code == 10) hasX = Length(g, p.x);
        else if (g.code == 20) Length(g, p.y);
      });
      if (hasX) points.push_back(p);
      if (points.size() > kMaxExchangePoints) Refuse(TExchangeRefusal::kTooManyPoints);
    }
    if (more && ok() && Is(pair, "SEQEND")) more = Collect(pair, [](const TPair&) {});
    if (!ok() || points.empty()) return more;
    if (closed) points.push_back(points.front());
    if (!dashed) {
      Emit(std::move(points));
      return more;
    }
    // Each dash is two points at least and a path of its own: a line cut into more dashes
    // than one import makes, or a pattern too fine for what is left of the point budget,
    // refuses the file before it is cut.
    const double period = static_cast<double>(options_.dash) + (options_.gap > 0 ? options_.gap : 0);
    if (period > 0) {
      const double dashes = PolylineLength(points) / period + 1;
      if (!(dashes <= static_cast<double>(kMaxExchangeDashes - dashes_))) {
        Refuse(TExchangeRefusal::kTooManyDashes);
        return more;
      }
      if (2.0 * dashes > static_cast<double>(PointsLeft())) {
        Refuse(TExchangeRefusal::kTooManyPoints);
        return more;
      }
    }
    TPolyline* dashes = DashPolyline(points, options_.dash, options_.gap);
    DropTrailingGap(points, dashes);
    dashes_ += ListLength(dashes);
    if (dashes_ > kMaxExchangeDashes) Refuse(TExchangeRefusal::kTooManyDashes);
    Emit(dashes);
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

  void Correct() {
    for (TPolyline* n = head_; n != nullptr; n = n->next) {
      for (TPointF& p : n->points) {
        const float x = options_.sx * p.x + options_.kx * (options_.sy * p.y);
        const float y = options_.sy * p.y + options_.ky * (options_.sx * p.x);
        if (!CoordinateFits(x) || !CoordinateFits(y)) Refuse(TExchangeRefusal::kOutOfRange);
        p = {x, y};
      }
    }
  }

  TPairReader pairs_;
  const TDxfReadOptions& options_;
  TPolyline* head_ = nullptr;
  TPolyline** tail_ = &head_;
  std::size_t points_ = 0;
  std::size_t dashes_ = 0;
  bool bad_ = false;
  TExchangeRefusal why_ = TExchangeRefusal::kNone;
  bool eof_ = false;
};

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
  out += "  9\r\n$EXTMIN\r\n";
  WriteDxfPoint(out, {box.x0, box.y0});
  out += "  9\r\n$EXTMAX\r\n";
  WriteDxfPoint(out, {box.x1, box.y1});
  out += "  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nENTITIES\r\n";
  return out;
}

constexpr const char* kDxfTail = "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";

}  // namespace

TExchangeRead ReadDxf(std::span<const uint8_t> bytes, const TDxfReadOptions& options, TPolyline*& chain,
                      TExchangeRefusal* why) {
  chain = nullptr;
  TExchangeRefusal refusal = TExchangeRefusal::kNone;
  TDxfReader reader(bytes, options);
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
