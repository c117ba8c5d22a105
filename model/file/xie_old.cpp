/*
 * Reads pattern blocks of two older generations into the pattern structures the program uses now.
 * ReadPatternV63 and ReadPatternV50 are the ways in: each runs a body reader that walks the block
 * strictly forwards and clears the pattern when the body returns -1 or the reader has failed. A
 * link word is only tested for zero, since the record it announces comes next in the data. In the
 * middle generation records refer to one another by token, and a TFileTable joins them after the
 * last list is read. The oldest generation nests its data under each part, so pointers are set at
 * once, and slots, guides, seam allowances and point rows are built while their line is read.
 */
#include "model/file/xie_old.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "geometry/chain.h"
#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "model/basepoint.h"
#include "model/elements.h"
#include "model/features.h"
#include "model/file/readfinish.h"
#include "model/gradectl.h"
#include "model/line.h"
#include "model/outline.h"
#include "model/part.h"
#include "model/pattern.h"
#include "model/piece.h"
#include "model/pointrow.h"
#include "model/propagate.h"
#include "model/series.h"
#include "model/stitchmark.h"
#include "model/text.h"

namespace {

// Thousandths of an inch to 0.01 mm.
constexpr float kInch = 2.54f;
// Notch angle of a slot made from an oldest-generation line (pi/3).
constexpr float kSlotNotchAngle = 1.0471976f;

// One fixed-size record copied out of the file, read by offset. Floats that are not finite
// mark the record bad: no NaN or infinity may reach a record.
class Rec {
 public:
  // A size above the 176-byte buffer is refused before a byte is read. The accessors below do not
  // check their offsets, so a caller must stay inside the size it asked for here.
  bool Read(ByteReader& r, std::size_t size) {
    size_ = size;
    return size <= bytes_.size() && r.Raw(bytes_.data(), size);
  }
  uint8_t U8(std::size_t o) const { return bytes_[o]; }
  int8_t I8(std::size_t o) const { return static_cast<int8_t>(bytes_[o]); }
  // Values are put together byte by byte, low byte first, because the records are packed: offsets
  // such as 7 or 9 are not aligned. Bytes 34 12 (hex) give 0x1234.
  uint16_t U16(std::size_t o) const {
    return static_cast<uint16_t>(bytes_[o] | (bytes_[o + 1] << 8));
  }
  int16_t I16(std::size_t o) const { return static_cast<int16_t>(U16(o)); }
  uint32_t U32(std::size_t o) const {
    return static_cast<uint32_t>(bytes_[o]) | (static_cast<uint32_t>(bytes_[o + 1]) << 8) |
           (static_cast<uint32_t>(bytes_[o + 2]) << 16) |
           (static_cast<uint32_t>(bytes_[o + 3]) << 24);
  }
  int32_t I32(std::size_t o) const { return static_cast<int32_t>(U32(o)); }
  // The float at o times scale.
  float F32(std::size_t o, float scale = 1.0f) {
    uint32_t u = U32(o);
    float f;
    std::memcpy(&f, &u, 4);
    f = f * scale;
    // The test comes after the scaling, so a finite stored value that overflows when converted is
    // caught too. The 0 returned is a placeholder: callers read their fields first and then ask
    // bad() once, which stays set for the life of the Rec.
    if (!std::isfinite(f)) {
      bad_ = true;
      return 0.0f;
    }
    return f;
  }
  bool bad() const { return bad_; }

 private:
  std::array<uint8_t, 176> bytes_{};
  std::size_t size_ = 0;
  bool bad_ = false;
};

// The end of a list, for appending in constant time.
template <class T>
T** TailOf(T*& head) {
  T** at = &head;
  while (*at) at = &(*at)->next;
  return at;
}
template <class T>
void LinkAt(T**& tail, T* rec) {
  *tail = rec;
  while (*tail) tail = &(*tail)->next;
}

// A new record of a list primitive, linked at tail.
template <class T, class Make>
T* NewAt(T**& tail, Make make) {
  // The primitive gets an empty list of its own, so it has nothing to walk and cannot touch the
  // real list. LinkAt then hangs the result on the tail and moves the tail past it.
  T* one = nullptr;
  T* rec = make(one);
  LinkAt(tail, rec);
  return rec;
}

// The count is measured against the bytes left before it is multiplied, so the product cannot wrap
// where size_t has 32 bits.
bool SkipPoints(ByteReader& r, uint64_t n) {
  if (!r.Fits(n, 8)) return false;
  return r.Skip(static_cast<std::size_t>(n) * 8);
}

// Series fields that index per-size arrays must agree with the range when a count is set.
// Without a count the current index means nothing and becomes 0.
bool SizeFieldsSound(TSizeSeries& series) {
  if (!SizeFieldsFit(series)) return false;
  if (series.count == 0) series.current = 0;
  return true;
}

}  // namespace

// =======================================================================================
// Middle generation

bool DecodeRecordV2(ByteReader& record, TPart& part, TPartLinksV63& links) {
  // The 112 bytes are five words of flags, colour and date, the per-size marker, 3 graded heads,
  // 18 plain heads and the next link: 20 + 4 + 12 + 72 + 4. There is no float among them, so bad()
  // need not be asked. Bits 28-31 of the flags do not survive loading.
  Rec rec;
  if (!rec.Read(record, 112)) return false;
  part.flags = rec.U32(0) & 0x0FFFFFFFu;
  part.colour = rec.U32(4);
  part.year = rec.I32(8);
  part.month = rec.I32(12);
  part.day = rec.I32(16);
  links.perSize = rec.U32(20);
  for (int i = 0; i < 3; ++i) links.graded[i] = rec.U32(24 + 4 * i);
  for (int i = 0; i < 18; ++i) links.heads[i] = rec.U32(36 + 4 * i);
  links.next = rec.U32(108);
  return true;
}

// Reads 170 bytes in a row: 54 of series fields, the first part's 112-byte record, and the word
// that says whether a piece follows. The first part has no record in the part chain, which starts
// at the next link found here. Series and part are already partly filled when this returns false,
// so the caller must discard them.
bool DecodeHeaderV2(TSizeSeries& series, TPart& first, ByteReader& header, THeaderV63& marks) {
  Rec rec;
  if (!rec.Read(header, 54)) return false;
  series.flags = rec.U32(0);
  // The version is kept apart because ReadTrailerV63 needs it much later to know which trailer
  // fields exist.
  marks.version = static_cast<int>(series.flags & kSeriesVersionMask);
  series.system = rec.U8(4);
  series.shoeClass = rec.U8(5);
  series.fitting = rec.U8(6);
  series.base = rec.U16(7);
  series.smallest = rec.U16(9);
  series.largest = rec.U16(11);
  series.step = rec.U8(13);
  series.current = rec.I16(14);
  series.count = rec.I16(16);
  series.baseLength = rec.F32(18);
  series.baseGirth = rec.F32(22);
  series.lengthStep = rec.F32(26);
  series.widthStep = rec.F32(30);
  marks.targets = rec.U32(46);
  marks.output = rec.U32(50);
  if (rec.bad()) {
    header.Fail();
    return false;
  }
  if (!DecodeRecordV2(header, first, marks.first)) return false;
  marks.pieces = header.U32();
  if (!header.ok()) return false;
  // The size fields are tested before the caller uses count to size or skip per-size arrays.
  if (!SizeFieldsSound(series)) {
    header.Fail();
    return false;
  }
  return true;
}

// Reads 44-byte line records, each followed by its vertices, until a link is 0. The token of a
// record stands in the link that led to it, not in the record itself, so link must be registered
// before it is overwritten with the next one.
bool ReadLineListV63(ByteReader& r, TFileTable& t, uint32_t link, TLine*& head) {
  TLine** tail = TailOf(head);
  while (link != 0) {
    Rec rec;
    if (!rec.Read(r, 44)) return false;
    // The line joins the list before its fields are checked. A refusal halfway therefore leaves it
    // owned by the pattern, where Clear finds it.
    TLine* line = NewAt(tail, [](TLine*& one) { return NewLine(one, 0); });
    if (!t.Register(r, kFileLines, link, line)) return false;
    // Traced for a stored 0x35: clearing bits 2-7 leaves 0x01, stored bits 4-5 hold 3 and move
    // down to give 0x0C, and the fixed width adds 0x10, so the line gets 0x1D.
    const uint32_t stored = rec.U32(8);
    // Bits 2-3 take the stored width bits 4-5, width 1, bits 5-7 cleared.
    line->flags = ((stored & 0x0FFFFFFFu) & ~0xFCu) | (((stored >> 4) & 0x3u) << 2) | 0x10u;
    line->colour = rec.U32(12);
    line->offsetDist = rec.F32(16);
    line->startExt = rec.F32(20);
    line->endExt = rec.F32(24);
    if (rec.bad()) {
      r.Fail();
      return false;
    }
    // These tokens may name records that come later in the block: graded lines, for one, are read
    // long before the base points. The table notes the field and fills it in Resolve.
    t.Defer(line->basePoint, rec.U32(28));
    t.Defer(line->symAxis, rec.U32(32));
    t.Defer(line->graded, rec.U32(36));
    link = rec.U32(40);
    const uint32_t n = rec.U32(0);
    // ReadVertices takes a signed count, and a larger value would turn negative in the cast.
    if (n > static_cast<uint32_t>(INT32_MAX)) {
      r.Fail();
      return false;
    }
    if (!ReadVertices(r, static_cast<int32_t>(n), rec.U32(4), line->vertices)) {
      r.Fail();
      return false;
    }
    if (!VerticesFit(line->vertices)) {  // a curve through far points never ends
      r.Fail();
      return false;
    }
  }
  return r.ok();
}

// Size labels are not entered in the token table, so no deferred reference can lead to one. The
// 24-byte record holds position, angle, flags, colour and link.
bool ReadSizeLabelListV2(ByteReader& r, uint32_t link, TSizeLabel*& head) {
  TSizeLabel** tail = TailOf(head);
  while (link != 0) {
    Rec rec;
    if (!rec.Read(r, 24)) return false;
    TSizeLabel* label = NewAt(tail, [](TSizeLabel*& one) { return NewSizeLabel(one); });
    label->x = rec.F32(0);
    label->y = rec.F32(4);
    label->angle = rec.F32(8);
    label->flags = rec.U32(12) & 0x0FFFFFFFu;
    label->colour = rec.U32(16);
    link = rec.U32(20);
    if (rec.bad()) {
      r.Fail();
      return false;
    }
  }
  return r.ok();
}

// The 16-byte record has only position, flags and link. Depth and angle are not stored in this
// generation; ReadBodyV63 fills them for the chained parts from its arguments.
bool ReadNotchListV2(ByteReader& r, uint32_t link, TNotch*& head) {
  TNotch** tail = TailOf(head);
  while (link != 0) {
    Rec rec;
    if (!rec.Read(r, 16)) return false;
    TNotch* notch = NewAt(tail, [](TNotch*& one) { return NewNotch(one); });
    notch->x = rec.F32(0);
    notch->y = rec.F32(4);
    notch->flags = rec.U32(8) & 0x0FFFFFFFu;
    link = rec.U32(12);
    if (rec.bad()) {
      r.Fail();
      return false;
    }
  }
  return r.ok();
}

bool ReadPartListsV63(TFileTable& t, ByteReader& r, TPart& part, const TPartLinksV63& links,
                      int count) {
  if (links.perSize != 0 && !ReadPerSizeBytes(r, count, part.perSize)) return false;
  const auto& h = links.heads;
  // The order of these calls is the order of the lists in the block. Nothing in the data names a
  // list, so swapping two calls would read one kind of record as another. The first failure stops
  // the chain, and the lists already read stay with the part.
  return ReadLineListV63(r, t, links.graded[0], part.gradedLines) &&
         ReadStitchMarkList(r, t, links.graded[1], part.gradedStitchMarks) &&
         ReadMotifList(r, t, links.graded[2], part.gradedMotifs) &&
         ReadLineListV63(r, t, h[0], part.outlineLines) &&
         ReadLineListV63(r, t, h[1], part.innerLines) &&
         ReadStitchMarkList(r, t, h[2], part.stitchMarks) &&
         ReadSizeLabelListV2(r, h[3], part.sizeLabels) &&
         ReadNotchListV2(r, h[4], part.notches) &&
         ReadMotifList(r, t, h[5], part.motifs) &&
         ReadTextList(r, h[6], part.texts) &&
         ReadDimList(r, t, h[7], part.dims) &&
         ReadBasePointList(r, t, count, h[8], part.basePoints) &&
         ReadPointRowList(r, t, h[9], part.pointRows) &&
         ReadSeamAllowList(r, t, h[10], part.seamAllows) &&
         ReadSymLineList(r, t, h[11], part.symLines) &&
         ReadPartSlotList(r, t, h[12], part.slots) &&
         ReadMarkList(r, t, h[13], part.marks) &&
         ReadChamferList(r, t, h[14], part.chamfers) &&
         ReadSymElemList(r, t, h[15], part.symElems) &&
         ReadSharedList(r, t, h[16], part.shared) &&
         ReadFixDistList(r, t, count, h[17], part.fixDists);
}

// For each part the block holds its record, then all its lists, then the record of the next part.
// The next link is thus known early but followed only after the lists are consumed.
bool ReadPartChainV63(ByteReader& r, TFileTable& t, uint32_t link, TPart*& head, int count) {
  TPart** tail = TailOf(head);
  while (link != 0) {
    TPart* part = CreatePart(0);
    LinkAt(tail, part);
    TPartLinksV63 links;
    if (!DecodeRecordV2(r, *part, links)) return false;
    if (!ReadPartListsV63(t, r, *part, links, count)) return false;
    link = links.next;
  }
  return r.ok();
}

// A 50-byte record is followed by the per-size bytes and then eight lists in the order of the
// calls below. All the link words sit in the record, so rec must stay alive until the last list is
// read, although link already holds the next piece's word.
bool ReadPieceChainV63(ByteReader& r, TFileTable& t, uint32_t link, TPiece*& head, int count) {
  TPiece** tail = TailOf(head);
  while (link != 0) {
    Rec rec;
    if (!rec.Read(r, 50)) return false;
    TPiece* piece = NewAt(tail, [](TPiece*& one) { return NewPiece(0, one); });
    piece->number = rec.I16(0);
    // Bits 20 and 29-31 are cleared and bit 28 is set whatever the file says: a stored 0x80100003
    // becomes 0x10000003.
    piece->flags = (rec.U32(2) & 0x0FEFFFFFu) | 0x10000000u;
    piece->colour = rec.U32(6);
    const uint32_t perSize = rec.U32(10);
    link = rec.U32(46);
    if (perSize != 0 && !ReadPerSizeBytes(r, count, piece->perSize)) return false;
    if (!(ReadPieceSegList(r, t, rec.U32(14), piece->outlineSegs) &&
          ReadPieceSegList(r, t, rec.U32(18), piece->innerSegs) &&
          ReadPieceElemList(r, t, rec.U32(22), piece->elems) &&
          ReadSizeLabelListV2(r, rec.U32(26), piece->sizeLabels) &&
          ReadTextList(r, rec.U32(30), piece->texts) &&
          ReadSlotList(r, t, rec.U32(34), piece->slots) &&
          ReadMarkList(r, t, rec.U32(38), piece->marks) &&
          ReadChamferList(r, t, rec.U32(42), piece->chamfers))) {
      return false;
    }
  }
  return r.ok();
}

namespace {

// The trailer after the pieces, by the version byte.
bool ReadTrailerV63(ByteReader& r, TPattern& pattern, int version) {
  // Versions 0 and 1 end after the pieces. Version 2 adds 16 bytes and, when the flag is 0, one
  // offset pair per part; later versions add two more words. With three parts and flag 0, version
  // 2 takes 16 + 24 = 40 bytes and version 3 takes 48.
  if (version <= 1) return true;
  int32_t backup = r.I32();
  const uint32_t flag = r.U32();
  r.Skip(8);
  if (!r.ok()) return false;
  // A number outside the program's range would choose some other pattern's backup file.
  pattern.series.backupNumber = BoundBackupNumber(backup);
  if (flag == 0) {
    // The number of pairs is not stored. It is the number of parts, the first included, so the
    // part chain must be complete before the trailer is read.
    for (TPart* part = &pattern.first; part; part = part->next) {
      Rec rec;
      if (!rec.Read(r, 8)) return false;
      part->storedOffset = {rec.F32(0), rec.F32(4)};
      if (rec.bad()) {
        r.Fail();
        return false;
      }
    }
  }
  if (version > 2) {
    pattern.series.lengthAdj = r.I32();
    pattern.series.widthAdj = r.I32();
  }
  return r.ok();
}

// Target pairs equal to the step increments say nothing: they are dropped.
void DropPlainTargets(TPattern& pattern) {
  TSizeSeries& s = pattern.series;
  if (s.count <= 0 || s.targets.empty()) return;
  // BuildStepIncrements works on the series' own increments, so the present ones are set aside,
  // the computed ones compared with the targets, and the old ones put back whatever the outcome.
  std::vector<TPointF> kept = std::move(s.increments);
  s.increments.clear();
  bool same = false;
  if (BuildStepIncrements(s) && s.increments.size() == s.targets.size()) {
    same = true;
    for (std::size_t i = 0; i < s.targets.size(); ++i) {
      // From 0.125 upwards neighbouring floats lie more than 1e-8 apart, so there this amounts to
      // a test for equality; the tolerance matters only for smaller values.
      if (std::fabs(s.targets[i].x - s.increments[i].x) > 1e-8f ||
          std::fabs(s.targets[i].y - s.increments[i].y) > 1e-8f) {
        same = false;
        break;
      }
    }
  }
  s.increments = std::move(kept);
  if (same) {
    s.targets.clear();
    GradingEmpty(pattern);
  }
}

// Takes the block in file order: preview, header, name, targets, output bytes, record totals,
// first part's lists, further parts, pieces, trailer. Returns the layer to show first, or -1 with
// the pattern half built; cleaning up is left to ReadPatternV63.
int ReadBodyV63(TPattern& pattern, ByteReader& r, TFileTable& t, float notchDepth,
                float notchAngle) {
  const int32_t previewCount = r.I32();
  // The sign is tested before the cast, since -1 would become an enormous unsigned count. The
  // preview points themselves are not kept.
  if (!r.ok() || previewCount < 0 || !SkipPoints(r, static_cast<uint64_t>(previewCount))) return -1;
  THeaderV63 marks;
  if (!DecodeHeaderV2(pattern.series, pattern.first, r, marks)) return -1;
  TSizeSeries& s = pattern.series;
  const int count = s.count;
  if (!ReadString(r, s.nameTemplate)) return -1;
  if (marks.targets != 0 && count > 0) {
    if (!r.Fits(static_cast<uint64_t>(count), 8)) return -1;
    s.targets.resize(static_cast<std::size_t>(count));
    for (TPointF& p : s.targets) {
      p.x = r.F32();
      p.y = r.F32();
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return -1;
    }
  }
  if (marks.output != 0 && !ReadPerSizeBytes(r, count, s.output)) return -1;
  // The totals stand ahead of the lists, so the table has them before the first record is
  // registered.
  for (int k = 0; k < kFileKinds; ++k) {
    const int32_t total = r.I32();
    if (!r.ok() || total < 0) return -1;
    t.room[k] = total;
  }
  if (!ReadPartListsV63(t, r, pattern.first, marks.first, count)) return -1;
  if (!ReadPartChainV63(r, t, marks.first.next, pattern.first.next, count)) return -1;
  if (!ReadPieceChainV63(r, t, marks.pieces, pattern.pieces, count)) return -1;
  if (!ReadTrailerV63(r, pattern, marks.version)) return -1;
  // Resolving has to wait until the last list is in, and it has to precede the next two checks,
  // which follow the parent and graded links that it fills. A loop in those links is refused here,
  // before later code walks them.
  t.Resolve();
  if (!BaseParentsAcyclic(pattern) || !GradedChainsSound(pattern)) return -1;
  for (TPart* part = pattern.first.next; part; part = part->next) {
    for (TNotch* n = part->notches; n; n = n->next) {
      n->depth = notchDepth;
      n->angle = notchAngle;
    }
  }
  const int layer = FinishPatternRead(pattern);
  DropPlainTargets(pattern);
  return layer;
}

}  // namespace

int ReadPatternV63(TPattern& pattern, ByteReader& file, float notchDepth, float notchAngle) {
  TFileTable table;
  const int layer = ReadBodyV63(pattern, file, table, notchDepth, notchAngle);
  if (layer < 0 || !file.ok()) {
    // The table still holds addresses of fields inside the records, so it lets go of them before
    // Clear frees the records.
    table.Drop();
    Clear(pattern);
    return -1;
  }
  return layer;
}

// =======================================================================================
// Oldest generation

bool DecodeHeaderV1(TSizeSeries& series, ByteReader& header) {
  Rec rec;
  if (!rec.Read(header, 88)) return false;
  const uint8_t bits = rec.U8(0);
  series.flags = ((bits & 1u) ? kSeriesComputed : 0u) | ((bits & 2u) ? kSeriesPatternKind : 0u);
  series.system = rec.I8(1);
  series.shoeClass = rec.I8(2);
  series.fitting = rec.I8(3);
  series.step = rec.I8(4);
  series.base = rec.I16(5);
  series.smallest = rec.I16(7);
  series.largest = rec.I16(9);
  series.baseLength = rec.F32(11);
  series.baseGirth = rec.F32(15);
  series.lengthStep = rec.F32(19);
  series.widthStep = rec.F32(23);
  series.current = rec.I16(27);
  series.count = rec.I16(29);
  // The template field holds 49 bytes; one without a terminator is taken whole.
  std::string name;
  for (std::size_t i = 39; i < 88 && rec.U8(i) != 0; ++i) name.push_back(static_cast<char>(rec.U8(i)));
  series.nameTemplate = std::move(name);
  if (rec.bad() || !SizeFieldsSound(series)) {
    header.Fail();
    return false;
  }
  return true;
}

// The two arrays lie one after the other, not interleaved: for count 3 the file holds L0 L1 L2 W0
// W1 W2, and the first increment is (L0, W0). They are taken unscaled, unlike the coordinates. The
// output bytes are not in the file at this point and start as one 0 per size.
bool ReadIncrementsV1(ByteReader& file, TSizeSeries& series, int count) {
  if (count <= 0) return true;
  std::vector<float> lengths;
  std::vector<float> widths;
  if (!ReadFloatsV1(file, count, 1.0f, lengths) || !ReadFloatsV1(file, count, 1.0f, widths)) {
    return false;
  }
  series.increments.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) series.increments[i] = {lengths[i], widths[i]};
  series.output.assign(static_cast<std::size_t>(count), 0);
  return true;
}

bool ReadFloatsV1(ByteReader& file, int n, float scale, std::vector<float>& out) {
  // Checking the room first means that a count larger than the rest of the block fails before
  // memory is taken for it. The caller's vector is replaced only after every value has passed.
  if (n < 0 || !file.Fits(static_cast<uint64_t>(n), 4)) {
    file.Fail();
    return false;
  }
  std::vector<float> values(static_cast<std::size_t>(n));
  for (float& v : values) {
    v = file.F32() * scale;
    if (!std::isfinite(v)) {
      file.Fail();
      return false;
    }
  }
  out = std::move(values);
  return file.ok();
}

bool ReadPointsV1(ByteReader& file, int n, std::vector<TPointF>& out) {
  if (n < 0 || !file.Fits(static_cast<uint64_t>(n), 8)) {
    file.Fail();
    return false;
  }
  std::vector<TPointF> points(static_cast<std::size_t>(n));
  for (TPointF& p : points) {
    // One inch is stored as 1000 and becomes 2540, which is 25.4 mm. The range check is made on
    // the converted value because that is what the records keep.
    p.x = file.F32() * kInch;
    p.y = file.F32() * kInch;
    if (!CoordFits(p.x) || !CoordFits(p.y)) {
      file.Fail();
      return false;
    }
  }
  out = std::move(points);
  return file.ok();
}

// Compacts in place, comparing each point with the last one kept. (0,0) (0,0) (5,0) (0,0) becomes
// (0,0) (5,0) (0,0): only neighbours count as repeats. If a single point is left it is dropped
// too, so the result is either empty or has at least two points.
void DropRepeatedPoints(std::vector<TPointF>& points) {
  if (points.empty()) return;
  std::size_t kept = 1;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const TPointF& last = points[kept - 1];
    if (std::fabs(points[i].x - last.x) <= 1e-8f && std::fabs(points[i].y - last.y) <= 1e-8f) {
      continue;
    }
    points[kept++] = points[i];
  }
  points.resize(kept);
  if (points.size() < 2) points.clear();
}

// The point (0, 0) is a separator, not a position. (1,1) (2,2) (0,0) (3,3) gives two polylines, of
// two points and of one. Separators in a row or at the ends add nothing, and input without other
// points gives null. Scaling in ReadPointsV1 keeps an exact zero exact, so the comparison holds.
TPolyline* SplitAtZeroPoints(std::span<const TPointF> points) {
  TPolyline* chain = nullptr;
  std::vector<TPointF> run;
  auto flush = [&] {
    if (!run.empty()) AppendToChain(chain, NewPolyline(std::move(run)));
    run.clear();
  };
  for (const TPointF& p : points) {
    if (p.x == 0.0f && p.y == 0.0f) {
      flush();
    } else {
      run.push_back(p);
    }
  }
  flush();
  return chain;
}

// Reads the 52-byte record and the arrays behind it, then lays the points out anew. The row's line
// must be set before the call, as ReadLinesV1 does, because the layouts place the points along it.
bool ReadPointRowV1(ByteReader& file, TPointRow& row) {
  Rec rec;
  if (!rec.Read(file, 52)) return false;
  const int kind = rec.I16(0) & 7;
  // Only kinds 1 and 3 have an arrangement of their own; the other values of the three bits lay
  // out by count.
  const int arrangement = kind == 1 ? kRowBySpacing : kind == 3 ? kRowAtNodes : kRowByCount;
  row.flags = static_cast<uint32_t>(arrangement) << kRowArrangeShift;
  row.startExt = rec.F32(2, kInch);
  row.endExt = rec.F32(6, kInch);
  row.sideOffset = rec.F32(10, kInch);
  row.secondDist = rec.F32(14, kInch);
  row.spacing = rec.F32(20, kInch);
  row.diameter = rec.F32(24, kInch);
  row.sizeInterval = rec.I16(28);
  row.countChange = rec.I16(30);
  row.requested = rec.U16(32);
  row.pairDist = 0;
  row.nodeIndex = 0;
  if (rec.bad()) {
    file.Fail();
    return false;
  }
  // Up to three arrays of requested points follow, each with its own marker. They are stepped
  // over, since the layout below computes the points again, but they must be consumed for the
  // shape to be found.
  for (std::size_t o : {34u, 38u, 42u}) {
    if (rec.U32(o) != 0 && !SkipPoints(file, static_cast<uint64_t>(row.requested))) return false;
  }
  if (rec.U32(48) != 0) {
    std::vector<TPointF> shape;
    if (!ReadPointsV1(file, rec.U16(46), shape)) return false;
    FreeChain(row.shape);
    row.shape = NewPolyline(std::move(shape));
  }
  switch (arrangement) {
    case kRowBySpacing: LayoutBySpacing(row); break;
    case kRowAtNodes: LayoutAtNodes(row); break;
    default: LayoutByCount(row, row.requested); break;
  }
  return true;
}

// Reads one run of 78-byte line records for a part. Behind a record come, each if its marker is
// set, the points, guide points, seam widths, a point row and one byte per size, in that order.
// Points, guide points and widths share the count n. The caller has seen the marker for the first
// record, so the loop reads before it tests.
bool ReadLinesV1(ByteReader& file, TPart& part, TBasePoint* root, bool outline, bool mirrored,
                 int count) {
  TLine** tail = TailOf(outline ? part.outlineLines : part.innerLines);
  TLine* guides = nullptr;  // go to the end of the inner lines
  TLine** guideTail = &guides;
  TSlot** slotTail = TailOf(part.slots);
  TFixDist** ruleTail = TailOf(part.fixDists);
  TSeamAllow** allowTail = TailOf(part.seamAllows);
  TPointRow** rowTail = TailOf(part.pointRows);

  // The loop is a lambda so that its early returns still reach the AppendLine call at the end.
  // Guides gathered before a failure are then owned by the part and freed with it.
  auto readAll = [&]() -> bool {
    uint32_t next = 0;
    do {
      Rec rec;
      if (!rec.Read(file, 78)) return false;
      const uint8_t bits = rec.U8(0);
      // Curve type and mode are masked to their fields: a negative value must not set the
      // hidden, selected or auxiliary bits.
      const uint32_t curve = static_cast<uint32_t>(rec.I16(6)) & 0xFu;
      // The style is clamped where the curve type is masked: a stored style of 7 becomes 2 and -1
      // becomes 0, while a curve type of -1 becomes 15.
      const int style = std::clamp<int>(rec.I16(8), 0, 2);
      const uint32_t mode = static_cast<uint32_t>(rec.I16(10)) & kElemOutputMask;
      const int n = rec.U16(12);
      const uint32_t pointsMarker = rec.U32(14);
      const float slotDepth = rec.F32(24, kInch);
      const uint32_t guideMarker = rec.U32(44);
      const uint32_t seamMarker = rec.U32(48);
      const uint32_t rowMarker = rec.U32(66);
      const uint32_t skipMarker = rec.U32(70);
      next = rec.U32(74);
      if (rec.bad()) {
        file.Fail();
        return false;
      }

      TLine* line = NewAt(tail, [](TLine*& one) { return NewLine(one, kLineNewColour); });
      line->colour = 0x8000u;
      line->flags = (curve << kLineCurveShift) | (mode & kLineOutputMask);
      line->flags = (line->flags & ~kLineStyleMask) |
                    (static_cast<uint32_t>(style) << kLineStyleShift) | kLineFolds;
      if (outline && (bits & 2u)) line->flags |= kLineSymAxis;
      line->basePoint = root;
      if (pointsMarker != 0) {
        std::vector<TPointF> points;
        if (!ReadPointsV1(file, n, points)) return false;
        line->vertices.reserve(points.size());
        for (const TPointF& p : points) line->vertices.push_back({p.x, p.y, 0});
      }
      // Regenerating here gives the slot, the offset and the arc lengths below a finished line to
      // work from.
      Regenerate(*line);

      // A depth other than 0 turns the line into the source of a slot that runs its full length,
      // from 0 to 1. Bit 1 of the record has two uses: on an outline line it marks the symmetry
      // axis, and when it is clear the slot is one-sided.
      if (slotDepth != 0.0f) {
        line->flags = (line->flags & ~2u) | 0x8000001u;
        TSlot* slot = NewAt(slotTail, [](TSlot*& one) { return NewSlot(one); });
        slot->source = TElemRef(line, kKindLine);
        slot->from = 0.0f;
        slot->to = 1.0f;
        slot->offset = 0.0f;
        slot->depth = slotDepth;
        slot->angle = kSlotNotchAngle;
        slot->flags = mode | ((bits & 2u) ? 0u : kSlotOneSided) |
                      ((bits & 0x10u) ? kSlotWithNotch : 0u) | kElemFolds;
        Rebuild(*slot);
      }
      if (guideMarker != 0) {
        std::vector<TPointF> points;
        if (!ReadPointsV1(file, n, points)) return false;
        // Guide points that all coincide leave nothing, and then neither a guide nor a rule is
        // made. Otherwise the guide gets the line's curve type and becomes the master of a rule
        // that drives the line over its whole length.
        DropRepeatedPoints(points);
        if (!points.empty()) {
          TLine* guide = NewAt(guideTail, [](TLine*& one) { return NewLine(one, kLineNewColour); });
          guide->flags = (guide->flags & ~kLineWidthMask) | (1u << kLineWidthShift) | kLineAuxiliary;
          guide->SetCurveType(curve);
          guide->basePoint = root;
          for (const TPointF& p : points) guide->vertices.push_back({p.x, p.y, 0});
          Regenerate(*guide);
          TFixDist* rule = NewAt(ruleTail, [](TFixDist*& one) { return NewFixDist(one); });
          rule->driven = TElemRef(line, kKindLine);
          rule->master = guide;
          rule->fraction = {0.0f, 0.0f, 1.0f, 1.0f};
          RebuildGuide(*rule);
        }
      }
      if (seamMarker != 0) {
        std::vector<float> widths;
        // Widths change sign on reading and change back in a mirrored part: a stored 100 becomes
        // -254, or 254 when mirrored.
        if (!ReadFloatsV1(file, n, -kInch, widths)) return false;
        if (mirrored) {
          for (float& w : widths) w = -w;
        }
        if (!widths.empty()) {
          const bool uniform =
              std::all_of(widths.begin(), widths.end(), [&](float w) { return w == widths[0]; });
          // One width for the whole line is kept as the line's own offset. Differing widths need a
          // seam allowance record with a position for each width.
          if (uniform) {
            line->offsetDist = widths[0];
            RebuildOffset(*line);
          } else {
            TSeamAllow* allow = NewAt(allowTail, [](TSeamAllow*& one) { return NewSeamAllow(one); });
            allow->line = line;
            const float length = PolylineLength(line->points);
            allow->positions.resize(widths.size());
            for (std::size_t i = 0; i < widths.size(); ++i) {
              float f = 0.0f;
              // The first position is 0 and the last 1; those between are the arc length at the
              // vertex divided by the whole length. A straight line with vertices at 0, 30 and 100
              // gives 0, 0.3 and 1. A single width counts as uniform, so there are at least two
              // here. Without a matching vertex or any length the position stays 0.
              if (i + 1 == widths.size()) {
                f = 1.0f;
              } else if (i > 0 && i < line->vertices.size() && length > 0.0f) {
                TPointF p = line->vertices[i].Pt();
                f = FiniteOr(ArcLengthAtNearest(p, line->points) / length, 0.0f);
              }
              allow->positions[i] = f;
            }
            allow->widths = std::move(widths);
            allow->from = 0.0f;
            allow->to = 1.0f;
            Rebuild(*allow);
          }
        }
      }
      if (rowMarker != 0) {
        TPointRow* row = NewAt(rowTail, [](TPointRow*& one) { return NewPointRow(one); });
        row->line = line;
        if (!ReadPointRowV1(file, *row)) return false;
      }
      // The count test keeps a marker from skipping anything when the series has no sizes.
      if (skipMarker != 0 && count > 0 && !file.Skip(static_cast<std::size_t>(count))) return false;
    } while (next != 0);
    return true;
  };
  const bool ok = readAll();
  AppendLine(part.innerLines, guides);
  return ok && file.ok();
}

// Reads 44-byte records that share one layout and sorts them by type into stitch marks, motifs,
// notches and size labels. It must run after UpdateOutline, because a notch is rebuilt against the
// part's outline.
bool ReadPartElementsV1(ByteReader& file, TPart& part, TBasePoint* root, int count) {
  TDZ** markTail = TailOf(part.stitchMarks);
  TMotif** motifTail = TailOf(part.motifs);
  TNotch** notchTail = TailOf(part.notches);
  TSizeLabel** labelTail = TailOf(part.sizeLabels);
  uint32_t next = 0;
  do {
    Rec rec;
    if (!rec.Read(file, 44)) return false;
    const uint8_t bits = rec.U8(0);
    const int type = rec.I16(2);
    const TPointF p{rec.F32(4, kInch), rec.F32(8, kInch)};
    // Left unscaled because its meaning depends on the type: a diameter for a stitch mark, which
    // is converted and tested again below, but an angle for a size label.
    const float value = rec.F32(12);
    const int countA = rec.U16(24);
    const uint32_t markerA = rec.U32(26);
    const int countB = rec.U16(30);
    const uint32_t markerB = rec.U32(32);
    const uint32_t skipMarker = rec.U32(36);
    next = rec.U32(40);
    if (rec.bad()) {
      file.Fail();
      return false;
    }
    std::vector<TPointF> a;
    std::vector<TPointF> b;
    // Both arrays and the per-size bytes are consumed before the type is looked at, so that a type
    // without a branch below still leaves the reader at the next record. Only the notch uses a and
    // only the motif uses b.
    if (markerA != 0 && !ReadPointsV1(file, countA, a)) return false;
    if (markerB != 0 && !ReadPointsV1(file, countB, b)) return false;
    if (skipMarker != 0 && count > 0 && !file.Skip(static_cast<std::size_t>(count))) return false;
    const uint32_t folds = (bits & 2u) ? kElemFolds : 0u;
    const bool cut = (bits & 1u) != 0;

    if (type == 4) {
      TDZ* mark = NewAt(markTail, [](TDZ*& one) { return NewStitchMark(one); });
      mark->flags = (cut ? kOutFullCut : kOutPen) | folds;
      mark->basePoint = root;
      mark->x = p.x;
      mark->y = p.y;
      const float diameter = value * kInch;
      mark->diameter = std::isfinite(diameter) ? diameter : 0.0f;
      BuildOutline(*mark);
    } else if (type == 5 || type == 6 || type == 7 || type == 9) {
      TMotif* motif = NewAt(motifTail, [](TMotif*& one) { return NewMotif(one); });
      motif->flags = (cut ? kOutFullCut : kOutPen) | folds;
      motif->basePoint = root;
      motif->x = p.x;
      motif->y = p.y;
      motif->chain = SplitAtZeroPoints(b);
    } else if (type == 8) {
      TNotch* notch = NewAt(notchTail, [](TNotch*& one) { return NewNotch(one); });
      notch->flags = (cut ? kOutFullCut : kOutNone) | folds;
      notch->x = p.x;
      notch->y = p.y;
      notch->points = std::move(a);
      Rebuild(*notch, part.outline);
    } else if (type >= 0 && type <= 3) {
      TSizeLabel* label = NewAt(labelTail, [](TSizeLabel*& one) { return NewSizeLabel(one); });
      label->colour = SizeLabelColour(part.Layer());
      label->flags = (cut ? kOutHalfCut : kOutPen) | folds;
      label->x = p.x;
      label->y = p.y;
      label->angle = value;
    }
    // Other types are skipped with their arrays.
  } while (next != 0);
  return file.ok();
}

namespace {

// Steps over two bytes and a section that gives its own length, then reads the series and the
// parts. The first part receives only the date; the parts of the file are chained after it.
// Returns the lowest layer that holds something, so parts on layers 2 and 1 give 1, and 3 when all
// of them are empty.
int ReadBodyV50(TPattern& pattern, ByteReader& r, TFileDate date) {
  r.Skip(2);
  const int32_t skipped = r.I32();
  if (!r.ok() || skipped < 0 || !r.Skip(static_cast<std::size_t>(skipped))) return -1;
  TSizeSeries& s = pattern.series;
  if (!DecodeHeaderV1(s, r)) return -1;
  const int count = s.count;
  if (count > 0 && !ReadIncrementsV1(r, s, count)) return -1;
  pattern.first.year = date.year;
  pattern.first.month = date.month;
  pattern.first.day = date.day;
  const std::string sizedName = SizedName(s);

  int result = 3;
  TPart** tail = TailOf(pattern.first.next);
  uint32_t next = 0;
  do {
    Rec rec;
    if (!rec.Read(r, 86)) return -1;
    const uint8_t bits = rec.U8(0);
    int layer = rec.I16(2);
    // Layer 3 is folded into 2 before the range check.
    if (layer == 3) layer = 2;
    if (layer < 0 || layer > 3) return -1;
    const bool mirrored = (bits & 1u) != 0;
    const int outlineCount = rec.I16(10);
    const uint32_t outlineMarker = rec.U32(12);
    const float angle = rec.F32(16);
    const TPointF origin{rec.F32(24, kInch), rec.F32(28, kInch)};
    const float lengthStep = rec.F32(32);
    const float widthStep = rec.F32(36);
    const uint32_t perSizeMarker = rec.U32(40);
    const uint32_t outlineLines = rec.U32(44);
    const uint32_t innerLines = rec.U32(48);
    const uint32_t elements = rec.U32(52);
    next = rec.U32(82);
    if (rec.bad()) return -1;

    TPart* part = CreatePart(layer);
    LinkAt(tail, part);
    part->year = date.year;
    part->month = date.month;
    part->day = date.day;
    SetLayer(*part, layer);
    if (mirrored) part->flags |= 0x10000u;

    // Each part gets one base point, made before its lines and elements because they point to it.
    // Its angle, origin and steps come from the part record.
    TBasePoint* root = NewBasePoint(part->basePoints);
    root->angle = angle;
    root->mode &= ~kBaseAxisAligned;
    root->x = origin.x;
    root->y = origin.y;
    root->lengthStep = lengthStep;
    root->widthStep = widthStep;
    // The two steps own separate bits of the mode: length has 0-3 and 8-11, width has 4-7 and
    // 12-15. Starting from 0, a part with both steps ends at 0x2211, and a step of 0 leaves its
    // bits as they were.
    if (lengthStep != 0.0f) root->mode = (root->mode & ~0xF0Fu) | 0x1u | 0x200u;
    if (widthStep != 0.0f) root->mode = (root->mode & ~0xF0F0u) | 0x10u | 0x2000u;
    BuildGlyph(*root);

    // The stored outline is passed over; UpdateOutline below makes it from the outline lines.
    if (outlineMarker != 0) {
      if (outlineCount < 0 || !SkipPoints(r, static_cast<uint64_t>(outlineCount))) return -1;
    }
    if (perSizeMarker != 0 && !ReadPerSizeBytes(r, count, part->perSize)) return -1;
    if (outlineLines != 0 && !ReadLinesV1(r, *part, root, true, mirrored, count)) return -1;
    if (innerLines != 0 && !ReadLinesV1(r, *part, root, false, mirrored, count)) return -1;
    // By now the guides from both calls are among the inner lines, so they receive the flag as
    // well.
    if (bits & 8u) {
      for (TLine* l = part->outlineLines; l; l = l->next) l->flags |= kLineTidied;
      for (TLine* l = part->innerLines; l; l = l->next) l->flags |= kLineTidied;
    }
    // Outline and mirror half are built between the lines they come from and the elements that
    // rely on them.
    UpdateOutline(*part, [](TBasePoint& b) { BuildGlyph(b); });
    BuildMirrorHalf(nullptr, *part);
    if (elements != 0 && !ReadPartElementsV1(r, *part, root, count)) return -1;
    // The labels are laid out with the name made from the series header, which is the same for
    // every part.
    for (TSizeLabel* label = part->sizeLabels; label; label = label->next) {
      Layout(*label, sizedName);
    }
    if (!IsEmpty(*part)) result = std::min(result, part->Layer());
  } while (next != 0);
  return r.ok() ? result : -1;
}

}  // namespace

// No token table is needed here, as the body sets its pointers directly; clearing the pattern is
// all the cleanup a refusal takes.
int ReadPatternV50(TPattern& pattern, ByteReader& file, TFileDate date) {
  const int layer = ReadBodyV50(pattern, file, date);
  if (layer < 0 || !file.ok()) {
    Clear(pattern);
    return -1;
  }
  return layer;
}
