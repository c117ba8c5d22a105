#include "model/pattern.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <vector>

#include "geometry/list.h"
#include "geometry/sizegroups.h"
#include "model/basepoint.h"
#include "model/part.h"
#include "model/series.h"

namespace {

constexpr int kFirstPartLayer = 3;
constexpr int kRenumberLimit = 100;  // piece numbers 0 to 99 are renumbered

// f(part) for the first part and every part behind it.
template <class P, class F>
void ForEachPart(P& pattern, F&& f) {
  f(pattern.first);
  ForEachInList(pattern.first.next, [&](auto* part) { f(*part); });
}

template <class P, class F>
void ForEachBasePoint(P& pattern, F&& f) {
  ForEachPart(pattern, [&](auto& part) {
    ForEachInList(part.basePoints, [&](auto* bp) { f(*bp); });
  });
}

template <class P, class F>
void ForEachFixDist(P& pattern, F&& f) {
  ForEachPart(pattern, [&](auto& part) {
    ForEachInList(part.fixDists, [&](auto* fd) { f(*fd); });
  });
}

template <class T>
void Free(std::vector<T>& v) {
  std::vector<T>().swap(v);
}

// Resizes a present group table to count entries; an absent table stays absent.
void ResizeGroups(std::vector<uint8_t>& table, int count) {
  if (table.empty()) return;
  ResizeSizeGroups(table, static_cast<int>(std::min<std::size_t>(table.size(), INT_MAX)), count);
}

void StampFirstPart(TPart& first) {
  StampDate(first);
  SetLayer(first, kFirstPartLayer);
}

}  // namespace

// The series keeps its own defaults; the first part is zeroed, stamped and put on layer 3.
TPattern::TPattern() {
  first.flags = 0;
  StampFirstPart(first);
}

void Clear(TPattern& p) {
  p.modified = 0;
  Clear(p.series);
  p.first.FreeLists();
  StampFirstPart(p.first);
  FreePartList(p.first.next);
  FreeList(p.pieces);
}

bool IsEmpty(const TPattern& p) {
  return p.first.next == nullptr && IsEmpty(p.first) && p.pieces == nullptr;
}

bool AtBaseSize(const TPattern& p) {
  if (p.series.count <= 0) return p.series.current == 0;
  return p.series.current == BaseIndex(p.series);
}

// ---------------------------------------------------------------------------------------
// Piece numbers

int MaxPieceNumber(const TPattern& p) {
  int most = 0;
  ForEachInList(p.pieces, [&](const TPiece* piece) { most = std::max<int>(most, piece->number); });
  return most;
}

void OffsetPieceNumbers(TPattern& p, int n) {
  const int64_t add = static_cast<int64_t>(n / 10) * 10 + 10;
  ForEachInList(p.pieces, [&](TPiece* piece) {
    const int64_t number = piece->number + add;
    piece->number = static_cast<int32_t>(std::clamp<int64_t>(number, INT32_MIN, INT32_MAX));
  });
}

TPiece* FindPiece(const TPattern& p, int number) {
  for (TPiece* piece = p.pieces; piece != nullptr; piece = piece->next)
    if (piece->number == number) return piece;
  return nullptr;
}

void RenumberPieces(TPattern& p) {
  // The pieces to number, in the order they get their numbers: by number, list order on
  // ties. Each is numbered once, so two pieces that shared a number end up apart.
  std::vector<TPiece*> order;
  ForEachInList(p.pieces, [&](TPiece* piece) {
    if (piece->number >= 0 && piece->number < kRenumberLimit) order.push_back(piece);
  });
  std::stable_sort(order.begin(), order.end(),
                   [](const TPiece* a, const TPiece* b) { return a->number < b->number; });
  const std::size_t n = std::min<std::size_t>(order.size(), kRenumberLimit);
  for (std::size_t i = 0; i < n; ++i) order[i]->number = static_cast<int32_t>(i);
}

// ---------------------------------------------------------------------------------------
// Grading data

bool GradingEmpty(TPattern& p) {
  const TSizeSeries& s = p.series;
  bool empty = s.increments.empty() && s.output.empty() && s.targets.empty();
  ForEachPart(p, [&](const TPart& part) { empty = empty && part.perSize.empty(); });
  ForEachBasePoint(p, [&](const TBasePoint& bp) {
    empty = empty && bp.factors.empty() && bp.displacements.empty() && bp.targets.empty() &&
            bp.sharing.empty();
  });
  ForEachFixDist(p, [&](const TFixDist& fd) { empty = empty && fd.note.empty(); });
  ForEachInList(p.pieces, [&](const TPiece* piece) { empty = empty && piece->perSize.empty(); });
  if (empty) {
    p.series.count = 0;
    p.series.current = 0;
  }
  return empty;
}

void ClearGrading(TPattern& p) {
  Free(p.series.increments);
  Free(p.series.output);
  ForEachBasePoint(p, [](TBasePoint& bp) {
    Free(bp.factors);
    Free(bp.displacements);
  });
  if (!GradingEmpty(p)) p.series.current = BaseIndex(p.series);
}

bool HasGradedCopies(const TPart& part) {
  return part.gradedLines != nullptr || part.gradedStitchMarks != nullptr || part.gradedMotifs != nullptr;
}

bool HasGradedCopies(const TPattern& p) {
  bool any = false;
  ForEachPart(p, [&](const TPart& part) { any = any || HasGradedCopies(part); });
  return any;
}

bool HasTargetParams(const TPattern& p) {
  bool any = !p.series.targets.empty();
  ForEachBasePoint(p, [&](const TBasePoint& bp) { any = any || !bp.targets.empty(); });
  return any;
}

bool HasSharingNotes(const TPattern& p) {
  bool any = false;
  ForEachBasePoint(p, [&](const TBasePoint& bp) { any = any || !bp.sharing.empty(); });
  return any;
}

bool HasFixedDistNotes(const TPattern& p) {
  bool any = false;
  ForEachFixDist(p, [&](const TFixDist& fd) { any = any || !fd.note.empty(); });
  return any;
}

bool ClearTargetParams(TPattern& p) {
  Free(p.series.targets);
  ForEachBasePoint(p, [](TBasePoint& bp) { Free(bp.targets); });
  return GradingEmpty(p);
}

bool ClearSharedModelNotes(TPattern& p) {
  ForEachPart(p, [](TPart& part) { Free(part.perSize); });
  ForEachInList(p.pieces, [](TPiece* piece) { Free(piece->perSize); });
  return GradingEmpty(p);
}

bool ClearSharingNotes(TPattern& p) {
  ForEachBasePoint(p, [](TBasePoint& bp) { Free(bp.sharing); });
  return GradingEmpty(p);
}

bool ClearFixedDistNotes(TPattern& p) {
  ForEachFixDist(p, [](TFixDist& fd) { Free(fd.note); });
  return GradingEmpty(p);
}

void ClearSharedSegments(TPattern& p) {
  ForEachPart(p, [](TPart& part) { FreeList(part.shared); });
}

void ClearFixedDistRules(TPattern& p) {
  ForEachPart(p, [](TPart& part) { FreeList(part.fixDists); });
}

namespace {

// The sizes of a series with that count, in index order.
std::vector<int> SizesOf(const TSizeSeries& series, int count) {
  TSizeSeries s;
  CopySeriesValues(series, s);
  s.count = count;
  std::vector<int> sizes;
  for (int i = 0; i < count; ++i) sizes.push_back(SizeAt(s, i));
  return sizes;
}

// By how many places the old sizes moved in the new series (new[j + d] == old[j] for every
// old size j that both hold, the new sizes beyond the old ones only at the two ends); none
// when they do not sit in the new series as one run.
std::optional<int> SizeShift(const std::vector<int>& old, const std::vector<int>& now) {
  if (old.empty() || now.empty()) return std::nullopt;
  int d = 0;
  const auto atNew = std::find(now.begin(), now.end(), old.front());
  const auto atOld = std::find(old.begin(), old.end(), now.front());
  if (atNew != now.end()) d = static_cast<int>(atNew - now.begin());
  else if (atOld != old.end()) d = -static_cast<int>(atOld - old.begin());
  else return std::nullopt;
  const int n = static_cast<int>(old.size()), m = static_cast<int>(now.size());
  for (int j = 0; j < n; ++j)
    if (j + d >= 0 && j + d < m && now[static_cast<std::size_t>(j + d)] != old[static_cast<std::size_t>(j)])
      return std::nullopt;
  return d;
}

// A base point fixed to the base size: one group, its one mark on the base index.
bool FixedToBase(const TBasePoint& point, int count, int base) {
  if (static_cast<int>(point.sharing.size()) != count || !IsFixed(point, count)) return false;
  for (int i = 0; i < count; ++i)
    if (((point.sharing[static_cast<std::size_t>(i)] & kSizeGroupMark) != 0) != (i == base)) return false;
  return true;
}

struct TSizeMove {
  int oldCount = 0, oldBase = 0;
  std::optional<int> shift;
};

TSizeMove SizeMoveOf(const TSizeSeries& before, const TSizeSeries& now) {
  TSizeMove m;
  m.oldCount = std::max(before.count, 0);
  TSizeSeries old;
  CopySeriesValues(before, old);
  m.oldBase = BaseIndex(old);
  m.shift = SizeShift(SizesOf(before, m.oldCount), SizesOf(now, SizeCount(now)));
  return m;
}

}  // namespace

bool SizeChangeKeepsSharing(const TPattern& p, const TSizeSeries& before) {
  const TSizeMove m = SizeMoveOf(before, p.series);
  if (m.shift.has_value()) return true;
  bool keeps = true;
  ForEachPart(p, [&](const TPart& part) {
    ForEachInList(part.basePoints, [&](const TBasePoint* bp) {
      if (!bp->sharing.empty() && !FixedToBase(*bp, m.oldCount, m.oldBase)) keeps = false;
    });
  });
  return keeps;
}

void ResizeSizeArrays(TPattern& p, const TSizeSeries& before) {
  TSizeSeries& s = p.series;
  const TSizeMove m = SizeMoveOf(before, s);
  const int count = SizeCount(s);
  if (count == m.oldCount && m.shift == 0) {
    TSizeSeries now;
    CopySeriesValues(s, now);
    now.count = count;
    if (BaseIndex(now) == m.oldBase) return;
  }
  // A table follows its sizes when they moved as one run, else it is resized in place.
  auto follow = [&](std::vector<uint8_t>& table) {
    if (table.empty()) return;
    if (m.shift.has_value()) ShiftSizeGroups(table, *m.shift);
    ResizeGroups(table, count);
  };
  s.count = count;
  s.current = BaseIndex(s);
  ForEachPart(p, [&](TPart& part) {
    follow(part.perSize);
    ForEachInList(part.basePoints, [&](TBasePoint* bp) {
      // A point fixed to the base size stays fixed to it, wherever the base now stands.
      if (FixedToBase(*bp, m.oldCount, m.oldBase)) Fix(s, *bp);
      else follow(bp->sharing);
    });
  });
  ForEachInList(p.pieces, [&](TPiece* piece) { follow(piece->perSize); });
  if (m.shift.has_value() && !s.output.empty()) {
    const int d = *m.shift;
    if (d > 0) s.output.insert(s.output.begin(), static_cast<std::size_t>(d), 0);
    else s.output.erase(s.output.begin(), s.output.begin() + std::min<std::ptrdiff_t>(-d, std::ssize(s.output)));
  }
  FreeSizedResults(p);
}

void ResizeSizeArrays(TPattern& p) {
  TSizeSeries& s = p.series;
  const int count = SizeCount(s);
  if (count == s.count) return;
  s.count = count;
  s.current = BaseIndex(s);
  ForEachPart(p, [&](TPart& part) {
    ResizeGroups(part.perSize, count);
    ForEachInList(part.basePoints, [&](TBasePoint* bp) { ResizeGroups(bp->sharing, count); });
  });
  ForEachInList(p.pieces, [&](TPiece* piece) { ResizeGroups(piece->perSize, count); });
  FreeSizedResults(p);
}

void FreeSizedResults(TPattern& p) {
  TSizeSeries& s = p.series;
  const int count = s.count;
  ForEachPart(p, [&](TPart& part) {
    ForEachInList(part.basePoints, [&](TBasePoint* bp) {
      Free(bp->factors);
      Free(bp->displacements);
      Free(bp->targets);
    });
    ForEachInList(part.fixDists, [](TFixDist* fd) { Free(fd->note); });
  });
  // The series' own arrays follow the new count as well: increments are rebuilt by the next
  // grading, target pairs are per size like the base points' ones, and the output choice
  // keeps its entries with the new sizes unselected.
  Free(s.increments);
  Free(s.targets);
  if (!s.output.empty()) s.output.resize(static_cast<std::size_t>(std::max(count, 0)), 0);
}
