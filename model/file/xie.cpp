/*
 * Turns a pattern held in memory into one block of bytes and back, and saves or loads that block.
 * Saving checks that the values fit their stored fields, numbers the records that others refer to,
 * then writes signature, preview, header, first part, names, record counts, lists, further parts
 * and pieces, strictly in that order. Loading walks the same order into a scratch pattern, turns
 * the stored numbers back into references, checks the result, and only then swaps it into the
 * caller's pattern. Writer and reader share no description of the layout, so a change to a field
 * or its place must be made in both.
 */
#include "model/file/xie.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "geometry/chain.h"
#include "model/basepoint.h"
#include "model/elements.h"
#include "model/file/readfinish.h"
#include "model/kindcopy.h"
#include "model/outline.h"
#include "model/part.h"
#include "model/pattern.h"
#include "model/piece.h"
#include "model/propagate.h"

namespace {

// Drops the top four bits of a part's stored flags: 0xF0000001 in the file is read as 0x00000001.
constexpr uint32_t kStoredFlagsMask = 0x0FFFFFFFu;
// Besides the top four bits this also clears bit 20. Together with kPieceReadFlags, which sets bit
// 28, stored flags of 0xFFFFFFFF come out as 0x1FEFFFFF.
constexpr uint32_t kPieceReadFlagsMask = 0x0FEFFFFFu;
constexpr uint32_t kPieceReadFlags = 0x10000000u;

uint32_t Marker(bool present) { return present ? 1u : 0u; }

// Numbers follow list order, so the order of the calls in NumberPattern decides which number a
// record gets.
template <class T>
void NumberList(TFileTokens& t, int kind, const T* head) {
  for (const T* r = head; r != nullptr; r = r->next) t.Number(kind, r);
}

// count bytes of a per-size array (zeros past its end); nothing when it is empty.
void WriteBytes(const std::vector<uint8_t>& bytes, int count, ByteWriter& w) {
  // Exactly count bytes go out whatever the array's length, because the reader takes its length
  // from the series: with 5 sizes and 3 stored bytes, two zeros follow.
  for (int i = 0; i < count; ++i)
    w.U8(i < static_cast<int>(bytes.size()) ? bytes[static_cast<std::size_t>(i)] : 0);
}

// Decides both the marker in the record and whether the bytes follow it. Both places must ask the
// same question, or the reader would take array bytes for the next list.
bool PerSizePresent(const std::vector<uint8_t>& bytes, int count) {
  return count > 0 && !bytes.empty();
}

// A zero marker is a valid absent array and leaves out as it was. A set marker without sizes
// contradicts the header, so the reader is failed rather than the array skipped.
bool ReadBytes(ByteReader& r, uint32_t marker, int count, std::vector<uint8_t>& out) {
  if (marker == 0) return true;
  if (count < 1) {
    r.Fail();
    return false;
  }
  return ReadPerSizeBytes(r, count, out);
}

// With a negative kind the field only says whether the list has a first record, 1 or 0. With a
// real kind it carries the link to that record.
template <class T>
uint32_t ListLink(const TFileTokens& t, int kind, const T* head) {
  return kind >= 0 ? t.Link(kind, head) : Marker(head != nullptr);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Writing

TFileTokens NumberPattern(const TPattern& pattern, bool graded) {
  // All records are numbered before any is written, since a link may lead to a record that comes
  // later in the file. Within a kind the order is that of writing: a part's graded lines, then its
  // outline lines, then its inner lines, then the next part's.
  TFileTokens t;
  for (const TPart* p = &pattern.first; p != nullptr; p = p->next) {
    // Graded copies get numbers only when they are saved, so that the counts written to the file
    // match the records that follow.
    if (graded) {
      NumberList(t, kFileLines, p->gradedLines);
      NumberList(t, kFileStitchMarks, p->gradedStitchMarks);
      NumberList(t, kFileMotifs, p->gradedMotifs);
    }
    NumberList(t, kFileLines, p->outlineLines);
    NumberList(t, kFileLines, p->innerLines);
    NumberList(t, kFileStitchMarks, p->stitchMarks);
    NumberList(t, kFileMotifs, p->motifs);
    NumberList(t, kFileBasePoints, p->basePoints);
    NumberList(t, kFilePointRows, p->pointRows);
    NumberList(t, kFileSeamAllows, p->seamAllows);
    NumberList(t, kFileSymLines, p->symLines);
    NumberList(t, kFileSlots, p->slots);
    NumberList(t, kFileSymElems, p->symElems);
  }
  // Outline and inner segments of a piece share one kind, hence one run of numbers across all
  // pieces.
  for (const TPiece* pc = pattern.pieces; pc != nullptr; pc = pc->next) {
    NumberList(t, kFilePieceSegs, pc->outlineSegs);
    NumberList(t, kFilePieceSegs, pc->innerSegs);
  }
  return t;
}

std::vector<TPointI> WritePreviewOutline(const TPattern& pattern, float workWidth,
                                         float workHeight) {
  // Works in two passes over the same lines: the first finds the box around the control points,
  // the second writes the points scaled to it. The box must be complete first, as the scale
  // depends on all of it.
  std::vector<TPointI> out;
  const TPart& first = pattern.first;
  // A lone part without inner lines gets no preview, even if it has an outline; the file then
  // stores a point count of 0.
  if (first.innerLines == nullptr && first.next == nullptr) return out;
  // The box starts at the first control point met, so that a part without outline lines or
  // a line without control points is no problem.
  TBoxF box;
  bool started = false;
  for (const TPart* p = &first; p != nullptr; p = p->next) {
    for (const TLine* head : {p->outlineLines, p->innerLines}) {
      for (const TLine* l = head; l != nullptr; l = l->next) {
        // Lines flagged as graded copies do not widen the box.
        if ((l->flags & kLineGradedCopy) != 0) continue;
        for (const TVertex& v : l->vertices) {
          if (!started) {
            box = {v.x, v.y, v.x, v.y};
            started = true;
          }
          box.x0 = std::min(box.x0, v.x);
          box.y0 = std::min(box.y0, v.y);
          box.x1 = std::max(box.x1, v.x);
          box.y1 = std::max(box.y1, v.y);
        }
      }
    }
  }
  const float w = box.x1 - box.x0;
  const float h = box.y1 - box.y0;
  float scale = 1.0f;
  // The drawing is only ever shrunk, by one factor for both axes. For a work area of 50000 x
  // 30000, a box of 100000 x 20000 gives min(0.5, 1.5) = 0.5, while one of 10000 x 10000 keeps 1.
  // The two later branches serve a box that is flat in one direction, where dividing by its zero
  // side must be avoided.
  if ((w > workWidth || h > workHeight) && w > 0 && h > 0)
    scale = std::min(workWidth / w, workHeight / h);
  else if (w > workWidth && w > 0)
    scale = workWidth / w;
  else if (h > workHeight && h > 0)
    scale = workHeight / h;
  // Extreme coordinates can overflow the width or height, and a zero work area gives a scale of 0;
  // either falls back to 1.
  if (!std::isfinite(scale) || scale <= 0) scale = 1.0f;
  // The stored points are in the preview pane's pixels: the work area maps to about 254 x 169.
  scale /= 180.0f;
  // The index runs on through every call, so the points of all parts form one sequence, and out is
  // set to that length at the end.
  int index = 0;
  for (const TPart* p = &first; p != nullptr; p = p->next) {
    WritePreviewPoints(p->outlineLines, out, index, box, scale);
    WritePreviewPoints(p->innerLines, out, index, box, scale);
  }
  out.resize(static_cast<std::size_t>(index));
  return out;
}

// The casts cut silently, so CheckFileFormat has to pass first. The fields add up to the 53 bytes
// that DecodeHeaderV3 asks for.
void EncodeHeader(const TSizeSeries& s, ByteWriter& w) {
  const int count = s.count;
  w.U32(s.flags);
  w.U8(static_cast<uint8_t>(s.system));
  w.U8(static_cast<uint8_t>(s.shoeClass));
  w.U8(static_cast<uint8_t>(s.fitting));
  w.U16(static_cast<uint16_t>(s.base));
  w.U16(static_cast<uint16_t>(s.smallest));
  w.U16(static_cast<uint16_t>(s.largest));
  w.U8(static_cast<uint8_t>(s.step));
  w.I16(static_cast<int16_t>(s.current));
  w.I16(static_cast<int16_t>(count));
  w.F32(s.baseLength);
  w.F32(s.baseGirth);
  w.F32(s.lengthStep);
  w.F32(s.widthStep);
  // The same condition guards the writing of the targets in WritePatternFile; the two must stay
  // alike, as the reader expects count points whenever this marker is set.
  w.U32(Marker(count > 0 && !s.targets.empty()));
  w.U32(0);  // once the template's address; unused
  w.U32(Marker(s.names != nullptr));
  w.I16(static_cast<int16_t>(s.lengthAdj));
  w.I16(static_cast<int16_t>(s.widthAdj));
  w.U8(static_cast<uint8_t>(s.labelFlags));
  w.I16(static_cast<int16_t>(s.backupNumber));
}

// Returns the first reason found why the pattern could not be stored and read back, or kFits. It
// changes nothing, so it can be asked at any time before a save.
TFileFit CheckFileFormat(const TPattern& pattern) {
  const TSizeSeries& s = pattern.series;
  // A file whose sizes disagree with their range would not be read back.
  if (!SizeFieldsFit(s)) return TFileFit::kSeries;
  // These go out as unsigned 16-bit values: 65536 would be stored as 0.
  for (int32_t v : {s.base, s.smallest, s.largest})
    if (v < 0 || v > 0xFFFF) return TFileFit::kSeries;
  // One byte each in the file, so 256 would be stored as 0.
  for (int32_t v : {s.system, s.shoeClass, s.fitting, s.step})
    if (v < 0 || v > 0xFF) return TFileFit::kSeries;
  // Only the 16-bit field is checked here. The reader is stricter: a number of 12000 can be
  // stored, but comes back as -1.
  if (s.backupNumber < -0x8000 || s.backupNumber > 0x7FFF) return TFileFit::kSeries;
  for (const TPiece* pc = pattern.pieces; pc != nullptr; pc = pc->next)
    if (pc->number < 0 || pc->number > kMaxFilePieceNumber) return TFileFit::kPieceNumber;
  // The reader refuses a line with a control point beyond the range.
  const bool graded = (s.flags & kSeriesSaveGraded) != 0;
  // Graded lines count only when they will be written; otherwise the null head makes the inner
  // loop skip them.
  for (const TPart* p = &pattern.first; p != nullptr; p = p->next)
    for (const TLine* list : {p->outlineLines, p->innerLines, graded ? p->gradedLines : nullptr})
      for (const TLine* l = list; l != nullptr; l = l->next)
        if (!VerticesFit(l->vertices)) return TFileFit::kCoordinate;
  return TFileFit::kFits;
}

bool FitsFileFormat(const TPattern& pattern) { return CheckFileFormat(pattern) == TFileFit::kFits; }

// The last 18 list fields before the closing marker are read back by position into links.heads,
// from outline lines at 0 to fixed distances at 17. ReadPartListsV65 uses those indices, so a
// field moved here moves them all.
void EncodeRecord(const TPart& p, bool graded, int count, const TFileTokens& t, ByteWriter& w) {
  w.U32(p.flags);
  w.I32(p.year);
  w.I32(p.month);
  w.I32(p.day);
  w.U32(p.reserved1);
  w.U32(p.colour);
  w.F32(p.storedOffset.x);
  w.F32(p.storedOffset.y);
  w.U32(p.reserved2);
  w.U32(Marker(PerSizePresent(p.perSize, count)));
  // Zero links tell the reader that no graded lists follow, which matches WritePartLists leaving
  // them out.
  w.U32(graded ? t.Link(kFileLines, p.gradedLines) : 0);
  w.U32(graded ? t.Link(kFileStitchMarks, p.gradedStitchMarks) : 0);
  w.U32(graded ? t.Link(kFileMotifs, p.gradedMotifs) : 0);
  w.U32(t.Link(kFileLines, p.outlineLines));
  w.U32(t.Link(kFileLines, p.innerLines));
  w.U32(t.Link(kFileStitchMarks, p.stitchMarks));
  w.U32(ListLink(t, -1, p.sizeLabels));
  w.U32(ListLink(t, -1, p.notches));
  w.U32(t.Link(kFileMotifs, p.motifs));
  w.U32(ListLink(t, -1, p.texts));
  w.U32(ListLink(t, -1, p.dims));
  w.U32(t.Link(kFileBasePoints, p.basePoints));
  w.U32(t.Link(kFilePointRows, p.pointRows));
  w.U32(t.Link(kFileSeamAllows, p.seamAllows));
  w.U32(t.Link(kFileSymLines, p.symLines));
  w.U32(t.Link(kFileSlots, p.slots));
  w.U32(ListLink(t, -1, p.marks));
  w.U32(ListLink(t, -1, p.chamfers));
  w.U32(t.Link(kFileSymElems, p.symElems));
  w.U32(ListLink(t, -1, p.shared));
  w.U32(ListLink(t, -1, p.fixDists));
  w.U32(Marker(p.next != nullptr));
}

void EncodeRecord(const TPiece& pc, int count, const TFileTokens& t, ByteWriter& w) {
  w.U16(static_cast<uint16_t>(pc.number & 0xFF));
  w.U32(pc.flags);
  w.U32(pc.reserved1);
  w.U32(pc.colour);
  w.U32(pc.reserved[0]);
  w.U32(pc.reserved[1]);
  w.U32(pc.reserved[2]);
  w.U32(Marker(PerSizePresent(pc.perSize, count)));
  w.U32(t.Link(kFilePieceSegs, pc.outlineSegs));
  w.U32(t.Link(kFilePieceSegs, pc.innerSegs));
  w.U32(ListLink(t, -1, pc.elems));
  w.U32(ListLink(t, -1, pc.sizeLabels));
  w.U32(ListLink(t, -1, pc.notches));
  w.U32(ListLink(t, -1, pc.texts));
  // Point rows and slots of a piece get a bare marker where a part has links, because
  // NumberPattern numbers only those of the parts.
  w.U32(ListLink(t, -1, pc.pointRows));
  w.U32(ListLink(t, -1, pc.slots));
  w.U32(ListLink(t, -1, pc.marks));
  w.U32(ListLink(t, -1, pc.chamfers));
  w.U32(Marker(pc.next != nullptr));
}

void WritePartLists(const TPart& p, bool graded, int count, const TFileTokens& t,
                    ByteWriter& w) {
  // The bytes of the lists follow in the order of their fields in the record. No list has a
  // heading of its own, so a swapped pair would be read as the wrong kind.
  if (PerSizePresent(p.perSize, count)) WriteBytes(p.perSize, count, w);
  if (graded) {
    WriteLineList(p.gradedLines, w, t);
    WriteStitchMarkList(p.gradedStitchMarks, w, t);
    WriteMotifList(p.gradedMotifs, w, t);
  }
  WriteLineList(p.outlineLines, w, t);
  WriteLineList(p.innerLines, w, t);
  WriteStitchMarkList(p.stitchMarks, w, t);
  WriteSizeLabelList(p.sizeLabels, w, t);
  WriteNotchList(p.notches, w, t);
  WriteMotifList(p.motifs, w, t);
  WriteTextList(p.texts, w, t);
  WriteDimList(p.dims, w, t);
  WriteBasePointList(p.basePoints, w, t, count);
  WritePointRowList(p.pointRows, w, t);
  WriteSeamAllowList(p.seamAllows, w, t);
  WriteSymLineList(p.symLines, w, t);
  WriteSlotList(p.slots, w, t);
  WriteMarkList(p.marks, w, t);
  WriteChamferList(p.chamfers, w, t);
  WriteSymElemList(p.symElems, w, t);
  WriteSharedList(p.shared, w, t);
  WriteFixDistList(p.fixDists, w, t, count);
}

void WriteParts(const TPattern& pattern, bool graded, const TFileTokens& t, ByteWriter& w) {
  const int count = pattern.series.count;
  // Starts at the second part: the first one's record is written ahead of the names, and its lists
  // ahead of this chain.
  for (const TPart* p = pattern.first.next; p != nullptr; p = p->next) {
    EncodeRecord(*p, graded, count, t, w);
    WritePartLists(*p, graded, count, t, w);
  }
}

void WritePieces(const TPattern& pattern, const TFileTokens& t, ByteWriter& w) {
  const int count = pattern.series.count;
  // Each piece's record is followed at once by its own lists, before the next piece begins.
  for (const TPiece* pc = pattern.pieces; pc != nullptr; pc = pc->next) {
    EncodeRecord(*pc, count, t, w);
    if (PerSizePresent(pc->perSize, count)) WriteBytes(pc->perSize, count, w);
    WritePieceSegList(pc->outlineSegs, w, t);
    WritePieceSegList(pc->innerSegs, w, t);
    WritePieceElemList(pc->elems, w, t);
    WriteSizeLabelList(pc->sizeLabels, w, t);
    WriteNotchList(pc->notches, w, t);
    WriteTextList(pc->texts, w, t);
    WritePointRowList(pc->pointRows, w, t);
    WriteSlotList(pc->slots, w, t);
    WriteMarkList(pc->marks, w, t);
    WriteChamferList(pc->chamfers, w, t);
  }
}

// No count is stored. The marker before the text says whether another name follows, and the reader
// stops at the first 0.
void WriteNameList(const TSizeSeries& series, ByteWriter& w) {
  for (const TSizeName* n = series.names; n != nullptr; n = n->next) {
    w.I32(n->value);
    w.U32(Marker(!n->text.empty()));
    w.I32(n->words[0]);
    w.I32(n->words[1]);
    w.U32(Marker(n->next != nullptr));
    WriteString(n->text, w);
  }
}

bool WritePatternFile(TPattern& pattern, ByteWriter& w) {
  // Refuses before the first byte, so w stays as it was when the pattern does not fit.
  if (!FitsFileFormat(pattern)) return false;
  TSizeSeries& s = pattern.series;
  // Clears the version bits in the caller's pattern as well as in the file.
  s.flags &= ~kSeriesVersionMask;
  const bool graded = (s.flags & kSeriesSaveGraded) != 0;
  const int count = s.count;
  // Per-size arrays are stored only with sizes.
  const TFileTokens t = NumberPattern(pattern, graded);

  w.Raw(kSignatureV65, 64);
  const std::vector<TPointI> preview = WritePreviewOutline(pattern);
  w.I32(static_cast<int32_t>(preview.size()));
  for (const TPointI& p : preview) {
    w.I32(p.x);
    w.I32(p.y);
  }
  EncodeHeader(s, w);
  EncodeRecord(pattern.first, graded, count, t, w);
  w.U32(Marker(pattern.pieces != nullptr));
  // Writes one point per size even if fewer are held: with 3 sizes and 2 targets the third is
  // stored as 0, 0.
  if (count > 0 && !s.targets.empty()) {
    for (int i = 0; i < count; ++i) {
      const TPointF p =
          i < static_cast<int>(s.targets.size()) ? s.targets[static_cast<std::size_t>(i)] : TPointF{};
      w.F32(p.x);
      w.F32(p.y);
    }
  }
  WriteString(s.nameTemplate, w);
  WriteNameList(s, w);
  // The totals come before the first list, so the reader knows them before it meets a numbered
  // record.
  for (int k = 0; k < kFileKinds; ++k) w.U32(t.Count(k));
  WritePartLists(pattern.first, graded, count, t, w);
  WriteParts(pattern, graded, t, w);
  WritePieces(pattern, t, w);
  return true;
}

// ---------------------------------------------------------------------------------------
// Reading

bool DecodeHeaderV3(TSizeSeries& s, ByteReader& r, THeaderV65& marks) {
  // The size is checked once for the whole header, then the fields are read without a test between
  // them. Markers go to marks because the data they announce comes only after the first part's
  // record.
  if (!r.Fits(1, 53)) return false;
  s.flags = r.U32();
  s.system = r.U8();
  s.shoeClass = r.U8();
  s.fitting = r.U8();
  s.base = r.U16();
  s.smallest = r.U16();
  s.largest = r.U16();
  s.step = r.U8();
  s.current = r.I16();
  s.count = r.I16();
  s.baseLength = ReadFinite(r);
  s.baseGirth = ReadFinite(r);
  s.lengthStep = ReadFinite(r);
  s.widthStep = ReadFinite(r);
  marks.targets = r.U32();
  r.U32();  // once the template's address; unused
  marks.names = r.U32();
  s.lengthAdj = r.I16();
  s.widthAdj = r.I16();
  s.labelFlags = r.U8();
  s.backupNumber = r.I16();
  // The template text is read later, by ReadPatternV65.
  s.nameTemplate.clear();
  if (!r.ok()) return false;
  s.backupNumber = BoundBackupNumber(s.backupNumber);
  // Must pass before the count is used, since it sizes the targets and every per-size array. A
  // negative count from the signed field is refused here too.
  if (!SizeFieldsFit(s)) {
    r.Fail();
    return false;
  }
  return true;
}

bool DecodeRecordV3(ByteReader& r, TPart& p, TPartLinks& links) {
  // The marker and link fields only land in links; the lists stay empty until ReadPartListsV65
  // reads them. A NaN offset fails the reader and shows in the final ok().
  if (!r.Fits(1, kPartRecordSize)) return false;
  p.flags = r.U32() & kStoredFlagsMask;
  p.year = r.I32();
  p.month = r.I32();
  p.day = r.I32();
  p.reserved1 = r.U32();
  p.colour = r.U32();
  p.storedOffset.x = ReadFinite(r);
  p.storedOffset.y = ReadFinite(r);
  p.reserved2 = r.U32();
  links.perSize = r.U32();
  for (uint32_t& g : links.graded) g = r.U32();
  for (uint32_t& h : links.heads) h = r.U32();
  links.next = r.U32();
  return r.ok();
}

bool DecodeRecord(ByteReader& r, TPiece& pc, TPieceLinks& links) {
  if (!r.Fits(1, kPieceRecordSize)) return false;
  pc.number = r.I16();
  pc.flags = (r.U32() & kPieceReadFlagsMask) | kPieceReadFlags;
  pc.reserved1 = r.U32();
  pc.colour = r.U32();
  pc.reserved[0] = r.U32();
  pc.reserved[1] = r.U32();
  pc.reserved[2] = r.U32();
  links.perSize = r.U32();
  for (uint32_t& h : links.heads) h = r.U32();
  links.next = r.U32();
  return r.ok();
}

bool ReadNameList(ByteReader& r, uint32_t marker, TSizeSeries& series) {
  // Appends behind any names already present. Each new name is hooked into the series before its
  // text is read, so a failure halfway leaves it reachable for clearing.
  TSizeName** tail = &series.names;
  while (*tail != nullptr) tail = &(*tail)->next;
  uint32_t link = marker;
  while (link != 0) {
    if (!r.Fits(1, 24)) return false;
    auto* n = new TSizeName();
    *tail = n;
    tail = &n->next;
    n->value = r.I32();
    r.U32();  // string marker: the length below says it
    n->words[0] = r.I32();
    n->words[1] = r.I32();
    link = r.U32();
    if (!ReadString(r, n->text)) {
      r.Fail();
      return false;
    }
  }
  return r.ok();
}

bool ReadPartListsV65(TFileTable& t, ByteReader& r, TPart& p, const TPartLinks& l, int count) {
  const auto& h = l.heads;
  // The chain of && fixes the reading order and stops at the first failure, leaving the lists read
  // so far in the part. It must mirror WritePartLists; graded lists with a zero link have no bytes
  // in the file.
  return ReadBytes(r, l.perSize, count, p.perSize) &&
         ReadLineListV65(r, t, l.graded[0], p.gradedLines) &&
         ReadStitchMarkList(r, t, l.graded[1], p.gradedStitchMarks) &&
         ReadMotifList(r, t, l.graded[2], p.gradedMotifs) &&
         ReadLineListV65(r, t, h[0], p.outlineLines) &&
         ReadLineListV65(r, t, h[1], p.innerLines) &&
         ReadStitchMarkList(r, t, h[2], p.stitchMarks) &&
         ReadSizeLabelList(r, h[3], p.sizeLabels) && ReadNotchList(r, h[4], p.notches) &&
         ReadMotifList(r, t, h[5], p.motifs) && ReadTextList(r, h[6], p.texts) &&
         ReadDimList(r, t, h[7], p.dims) &&
         ReadBasePointList(r, t, count, h[8], p.basePoints) &&
         ReadPointRowList(r, t, h[9], p.pointRows, true) &&
         ReadSeamAllowList(r, t, h[10], p.seamAllows) &&
         ReadSymLineList(r, t, h[11], p.symLines) &&
         ReadPartSlotList(r, t, h[12], p.slots) && ReadMarkList(r, t, h[13], p.marks) &&
         ReadChamferList(r, t, h[14], p.chamfers) &&
         ReadSymElemList(r, t, h[15], p.symElems) && ReadSharedList(r, t, h[16], p.shared) &&
         ReadFixDistList(r, t, count, h[17], p.fixDists);
}

bool ReadPartChainV65(ByteReader& r, TFileTable& t, uint32_t link, TPart*& head, int count) {
  TPart** tail = &head;
  while (*tail != nullptr) tail = &(*tail)->next;
  while (link != 0) {
    // Every round needs a full record's worth of bytes, so non-zero links cannot keep the loop
    // going past the end of the data.
    if (!r.Fits(1, kPartRecordSize)) return false;
    auto* p = new TPart();
    *tail = p;
    // The part joins the chain before it is decoded, so that a refusal can clear it with the rest
    // of the pattern.
    tail = &p->next;
    TPartLinks links;
    if (!DecodeRecordV3(r, *p, links) || !ReadPartListsV65(t, r, *p, links, count)) return false;
    link = links.next;
  }
  return r.ok();
}

bool ReadPieceChainV65(ByteReader& r, TFileTable& t, uint32_t link, TPiece*& head, int count) {
  TPiece** tail = &head;
  while (*tail != nullptr) tail = &(*tail)->next;
  while (link != 0) {
    if (!r.Fits(1, kPieceRecordSize)) return false;
    auto* pc = new TPiece();
    pc->flags = kPieceReadFlags;
    pc->colour = kPartNewColour;
    *tail = pc;
    tail = &pc->next;
    TPieceLinks l;
    if (!DecodeRecord(r, *pc, l)) return false;
    const auto& h = l.heads;
    // The order is that of WritePieces, and h is indexed by the order of the list fields in the
    // piece record: 0 for outline segments up to 9 for chamfers.
    const bool ok = ReadBytes(r, l.perSize, count, pc->perSize) &&
                    ReadPieceSegList(r, t, h[0], pc->outlineSegs) &&
                    ReadPieceSegList(r, t, h[1], pc->innerSegs) &&
                    ReadPieceElemList(r, t, h[2], pc->elems) &&
                    ReadSizeLabelList(r, h[3], pc->sizeLabels) &&
                    ReadNotchList(r, h[4], pc->notches) && ReadTextList(r, h[5], pc->texts) &&
                    ReadPointRowList(r, t, h[6], pc->pointRows, false) &&
                    ReadSlotList(r, t, h[7], pc->slots) && ReadMarkList(r, t, h[8], pc->marks) &&
                    ReadChamferList(r, t, h[9], pc->chamfers);
    if (!ok) return false;
    link = l.next;
  }
  return r.ok();
}

int ReadPatternV65(TPattern& pattern, ByteReader& r) {
  // Expects a newly made pattern, as the list readers append to what is there. Returns the layer
  // to show, or -1 with the pattern cleared.
  TFileTable table;
  auto refuse = [&]() {
    table.Drop();
    Clear(pattern);
    return -1;
  };
  const int32_t n = r.I32();
  // The sign is tested before the cast, which would turn -1 into a huge count. The preview is not
  // needed for loading and is stepped over, 8 bytes a point: 3 points skip 24 bytes.
  if (!r.ok() || n < 0 || !r.Fits(static_cast<uint64_t>(n), 8)) return refuse();
  r.Skip(static_cast<std::size_t>(n) * 8);
  if (!r.Fits(1, kHeaderSize)) return refuse();
  THeaderV65 marks;
  TSizeSeries& s = pattern.series;
  if (!DecodeHeaderV3(s, r, marks) || !DecodeRecordV3(r, pattern.first, marks.first))
    return refuse();
  marks.pieces = r.U32();
  const int count = s.count;
  if (marks.targets != 0) {
    // The bytes must be there before the array is sized.
    if (count < 1 || !r.Fits(static_cast<uint64_t>(count), 8)) return refuse();
    s.targets.resize(static_cast<std::size_t>(count));
    for (TPointF& p : s.targets) {
      p.x = ReadFinite(r);
      p.y = ReadFinite(r);
    }
  }
  if (!ReadString(r, s.nameTemplate) || !ReadNameList(r, marks.names, s)) return refuse();
  for (int k = 0; k < kFileKinds; ++k) {
    const int32_t total = r.I32();
    if (total < 0) return refuse();
    table.room[static_cast<std::size_t>(k)] = total;
  }
  if (!r.ok()) return refuse();
  if (!ReadPartListsV65(table, r, pattern.first, marks.first, count) ||
      !ReadPartChainV65(r, table, marks.first.next, pattern.first.next, count) ||
      !ReadPieceChainV65(r, table, marks.pieces, pattern.pieces, count))
    return refuse();
  // Links can be resolved only now, when every record they may lead to has been read.
  table.Resolve();
  // Both checks follow resolved references, so they come after Resolve. They come before
  // FinishPatternRead so that its rebuilding never meets a base point that is its own ancestor or
  // a looping chain of copies.
  if (!BaseParentsAcyclic(pattern) || !GradedChainsSound(pattern)) return refuse();
  return FinishPatternRead(pattern);
}

// ---------------------------------------------------------------------------------------
// Whole files

namespace {

// Swaps field by field, so a field added to TSizeSeries must be added here too, or a load would
// leave the old pattern's value in place.
void SwapSeries(TSizeSeries& a, TSizeSeries& b) {
  using std::swap;
  // The header in the file holds neither of these two; after a load they are what reading left in
  // the scratch pattern.
  swap(a.increments, b.increments);
  swap(a.output, b.output);
  swap(a.flags, b.flags);
  swap(a.system, b.system);
  swap(a.shoeClass, b.shoeClass);
  swap(a.fitting, b.fitting);
  swap(a.base, b.base);
  swap(a.smallest, b.smallest);
  swap(a.largest, b.largest);
  swap(a.step, b.step);
  swap(a.current, b.current);
  swap(a.count, b.count);
  swap(a.baseLength, b.baseLength);
  swap(a.baseGirth, b.baseGirth);
  swap(a.lengthStep, b.lengthStep);
  swap(a.widthStep, b.widthStep);
  swap(a.targets, b.targets);
  swap(a.lengthAdj, b.lengthAdj);
  swap(a.widthAdj, b.widthAdj);
  swap(a.labelFlags, b.labelFlags);
  swap(a.backupNumber, b.backupNumber);
  swap(a.nameTemplate, b.nameTemplate);
  swap(a.names, b.names);
}

void SwapPart(TPart& a, TPart& b) {
  using std::swap;
  // These four are not stored in the part record either, so they have to travel with the lists
  // they belong to.
  swap(a.box, b.box);
  swap(a.outline, b.outline);
  swap(a.outward, b.outward);
  swap(a.reservedChain, b.reservedChain);
  swap(a.flags, b.flags);
  swap(a.year, b.year);
  swap(a.month, b.month);
  swap(a.day, b.day);
  swap(a.reserved1, b.reserved1);
  swap(a.colour, b.colour);
  swap(a.storedOffset, b.storedOffset);
  swap(a.reserved2, b.reserved2);
  swap(a.perSize, b.perSize);
  swap(a.gradedLines, b.gradedLines);
  swap(a.gradedStitchMarks, b.gradedStitchMarks);
  swap(a.gradedMotifs, b.gradedMotifs);
  swap(a.outlineLines, b.outlineLines);
  swap(a.innerLines, b.innerLines);
  swap(a.stitchMarks, b.stitchMarks);
  swap(a.sizeLabels, b.sizeLabels);
  swap(a.notches, b.notches);
  swap(a.motifs, b.motifs);
  swap(a.texts, b.texts);
  swap(a.dims, b.dims);
  swap(a.basePoints, b.basePoints);
  swap(a.pointRows, b.pointRows);
  swap(a.seamAllows, b.seamAllows);
  swap(a.symLines, b.symLines);
  swap(a.slots, b.slots);
  swap(a.marks, b.marks);
  swap(a.chamfers, b.chamfers);
  swap(a.symElems, b.symElems);
  swap(a.shared, b.shared);
  swap(a.fixDists, b.fixDists);
  // Carries the whole chain of further parts across with one pointer.
  swap(a.next, b.next);
}

}  // namespace

// The first part is held by value inside the pattern, so its contents are exchanged; further parts
// and the pieces move by their head pointers.
void SwapPatterns(TPattern& a, TPattern& b) {
  std::swap(a.modified, b.modified);
  SwapSeries(a.series, b.series);
  SwapPart(a.first, b.first);
  std::swap(a.pieces, b.pieces);
}

// Bytes left over after the block are not reported; a caller who needs the end position passes its
// own reader.
int LoadPatternBlock(TPattern& pattern, std::span<const uint8_t> bytes) {
  ByteReader r(bytes);
  return LoadPatternBlock(pattern, r);
}

int LoadPatternBlock(TPattern& pattern, ByteReader& r) {
  char signature[64];
  // All 64 bytes must match. The reader has moved on even when the block is refused.
  if (!r.Raw(signature, 64) || std::memcmp(signature, kSignatureV65, 64) != 0) return -1;
  // Reading into a scratch pattern keeps the caller's intact on any failure. After the swap the
  // scratch holds the old contents, and it is destroyed on return.
  auto scratch = std::make_unique<TPattern>();
  const int layer = ReadPatternV65(*scratch, r);
  if (layer < 0) return -1;
  SwapPatterns(pattern, *scratch);
  return layer;
}

bool SavePatternFile(const std::string& path, TPattern& pattern) {
  ByteWriter w;
  // The whole file is built in memory first, so a pattern that does not fit never touches the file
  // at path. False does not tell this from a failed write; CheckFileFormat does.
  if (!WritePatternFile(pattern, w)) return false;
  return SaveFileAtomically(path, w.data());
}
