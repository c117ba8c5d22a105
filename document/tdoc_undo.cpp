// The front screen's undo ring: snapshots of the whole pattern and the reference-line groups
// in a ring of 32 nodes, and the undo and redo commands of both screens.
//
// The ring is described by three nodes: oldest (the oldest snapshot kept), current (the
// snapshot equal to the live pattern) and the write head (where the next push goes; it never
// holds a kept snapshot). Walking next from oldest passes current and reaches the head;
// the nodes from the head up to oldest are empty. So at most 31 snapshots are kept and at
// most 30 undo steps are possible. With all three equal the ring is empty.
#include <utility>
#include <vector>

#include "document/globals.h"
#include "document/shellhooks.h"
#include "document/tdat.h"
#include "document/tdoc.h"
#include "geometry/list.h"
#include "model/copy.h"
#include "model/file/xie.h"
#include "model/grade.h"
#include "model/kindcopy.h"
#include "model/pattern.h"
#include "model/patternq.h"
#include "platform/feedback.h"

namespace {

TRefGroup* CopyGroups(const TRefGroup* list) {
  TListBuilder<TRefGroup> copy;  // freed should memory run out part way
  for (const TRefGroup* g = list; g != nullptr; g = g->next) copy.Add(Clone(*g));
  return copy.Take();
}

// The words that tell which size an index names, and the index.
struct TSizeWords {
  int32_t count, current, base, smallest, largest, step;
  explicit TSizeWords(const TSizeSeries& s)
      : count(s.count), current(s.current), base(s.base), smallest(s.smallest), largest(s.largest), step(s.step) {}
  // An index means the same size in both.
  bool SameSizes(const TSizeWords& o) const {
    return count == o.count && base == o.base && smallest == o.smallest && largest == o.largest && step == o.step;
  }
};

// The display flags that decide which sizes of a graded pattern are shown.
std::uint32_t SizeDisplay() { return Dat().displayFlags & (kShowAllSizes | kShowSizeMode); }

// A graded pattern's records shown as the display flags have the sizes now.
void ShowSizesAsDisplayed(TPattern& p) {
  if ((p.series.flags & kSeriesHasGraded) == 0 || p.series.count <= 0) return;
  const TDat& dat = Dat();
  ShowSize(p, dat.Shows(kShowAllSizes), dat.Shows(kShowSizeMode));
}

// ShowSizesAsDisplayed that unhides nothing the pattern hides: what the user hid (隐藏,
// 基点线) stays hidden, and a record shown that the display hides is hidden. A record put in
// since the grading has no copies: it stays as the snapshot has it, shown as it was drawn.
void HideAsDisplayed(TPattern& p) {
  std::vector<uint32_t*> hidden;
  std::vector<uint32_t*> drawn;
  const auto note = [&hidden, &drawn](auto* list, bool base) {
    for (auto* r = list; r != nullptr; r = r->next) {
      if ((r->flags & kFlagHidden) != 0) hidden.push_back(&r->flags);
      else if (base && r->graded == nullptr) drawn.push_back(&r->flags);
    }
  };
  for (TPart* part = &p.first; part != nullptr; part = part->next) {
    note(part->outlineLines, true);
    note(part->innerLines, true);
    note(part->gradedLines, false);
    note(part->stitchMarks, true);
    note(part->gradedStitchMarks, false);
    note(part->motifs, true);
    note(part->gradedMotifs, false);
  }
  ShowSizesAsDisplayed(p);
  for (uint32_t* flags : hidden) *flags |= kFlagHidden;
  for (uint32_t* flags : drawn) *flags &= ~kFlagHidden;
}

// restored := a copy of snapshot standing on the size stood on (the series words of the
// pattern it replaces), shown as the display flags have it.
void ShowRestored(TPattern& restored, const TUndoNode& snapshot, const TSizeWords& stood) {
  TSizeSeries& series = restored.series;
  if (series.count <= 0) return;
  const bool sameSizes = stood.SameSizes(TSizeWords(series));
  int32_t shown = series.current;
  if (sameSizes) shown = stood.current;
  else if (snapshot.leftAtSize >= 0) shown = snapshot.leftAtSize;
  if (shown < 0 || shown >= series.count) shown = series.current;
  const bool moved = shown != series.current;
  series.current = shown;
  // The "##" texts of the size stood on, and the graded records shown as the display flags
  // have them now, as a reopen shows them: a snapshot keeps what was shown when it was
  // taken, which a record put in since may not match. Unless the size or the display
  // changed since, the records the user hid in it stay hidden.
  if (moved) RelayoutSizeNames(restored);
  if (moved || snapshot.shownWith != SizeDisplay()) ShowSizesAsDisplayed(restored);
  else HideAsDisplayed(restored);
}

}  // namespace

void TDoc::ShowAsDisplayed() { ShowSizesAsDisplayed(pattern); }

void TDoc::HideAsDisplayed() { ::HideAsDisplayed(pattern); }

void TDoc::CopyCurrentSnapshotKeepingSize(TUndoNode& left) {
  const TSizeWords stood(pattern.series);  // before the copy replaces them
  if (stood.SameSizes(TSizeWords(left.pattern.series))) left.leftAtSize = stood.current;
  CopyFrom(pattern, undo.current->pattern);
  ShowRestored(pattern, *undo.current, stood);
}

void TDoc::CopyCurrentSnapshotAsRestored(TPattern& into) const {
  if (undo.current == nullptr) return;
  CopyFrom(into, undo.current->pattern);
  ShowRestored(into, *undo.current, TSizeWords(pattern.series));
}

void TDoc::AmendCurrentSnapshot() {
  if (undo.head == nullptr || undo.head == undo.oldest) return;
  if (cur.backScreen == 0 && tool == 1 && pointCount > 0) {
    trace.amendAtRest = true;
    return;
  }
  trace.amendAtRest = false;
  TPattern copy;
  CopyFrom(copy, pattern);
  SwapPatterns(undo.current->pattern, copy);
  undo.current->shownWith = SizeDisplay();
}

void TDoc::RecordTraceAtRest() {
  if (pointCount != 0 || trace.active != 0) return;
  if (trace.takenBack) PushUndo();
  else if (trace.amendAtRest) AmendCurrentSnapshot();
}

void TDoc::RestoreFactors() {
  RestoreGradingFactors(pattern);
  if (undo.head != nullptr && undo.head != undo.oldest) RestoreGradingFactors(undo.current->pattern);
}

void TDoc::NoteShownSize() {
  if (undo.head == nullptr || undo.head == undo.oldest) return;
  if (TSizeWords(pattern.series).SameSizes(TSizeWords(undo.current->pattern.series)))
    undo.current->leftAtSize = pattern.series.current;
}

void TDoc::ShowAuxiliaryKept(bool show) {
  ShowAuxiliary(pattern, show);
  if (undo.oldest == nullptr) return;
  for (TUndoNode* n = undo.oldest; n != undo.head; n = n->next) ShowAuxiliary(n->pattern, show);
}

void TDoc::UnhideLayerKept(int layer) {
  UnhideLayer(pattern, layer);
  if (undo.oldest == nullptr) return;
  for (TUndoNode* n = undo.oldest; n != undo.head; n = n->next) UnhideLayer(n->pattern, layer);
}

void TDoc::AmendCurrentGroups() {
  if (undo.head == nullptr || undo.head == undo.oldest) return;
  TRefGroup* copy = CopyGroups(refGroups);
  FreeRefGroupList(undo.current->groups);
  undo.current->groups = copy;
}

void TDoc::ShowGroupsKept() {
  for (TRefGroup* g = refGroups; g != nullptr; g = g->next) g->flags &= ~kFlagHidden;
  if (undo.oldest == nullptr) return;
  for (TUndoNode* n = undo.oldest; n != undo.head; n = n->next)
    for (TRefGroup* g = n->groups; g != nullptr; g = g->next) g->flags &= ~kFlagHidden;
}

void TDoc::ShowSizeKept() {
  const TDat& dat = Dat();
  ShowSize(pattern, dat.Shows(kShowAllSizes), dat.Shows(kShowSizeMode));
  if (undo.head == nullptr || undo.head == undo.oldest) return;
  TPattern& kept = undo.current->pattern;
  if ((kept.series.flags & kSeriesHasGraded) != 0 && kept.series.count > 0) return;
  ShowSize(kept, dat.Shows(kShowAllSizes), dat.Shows(kShowSizeMode));
}

bool TDoc::ShowLinesByColourKept(std::span<const uint32_t> colours, std::span<const int32_t> on) {
  const bool matched = ShowLinesByColour(pattern, colours, on);
  if (matched && undo.head != nullptr && undo.head != undo.oldest) ShowLinesByColour(undo.current->pattern, colours, on);
  return matched;
}

void TDoc::RestoreUndoPictures(const TUndoNode& left) {
  RestorePicturePlaces(pictures, left.pictures, undo.current->pictures);
}

void TDoc::NotePicturePlaces() {
  if (undo.head == nullptr || undo.head == undo.oldest) return;
  undo.current->pictures = PicturePlaces(pictures);
}

// The live groups become a copy of the snapshot's; no pick may still name a group.
void TDoc::RestoreUndoGroups() {
  TRefGroup* copy = CopyGroups(undo.current->groups);  // copied before the old ones go
  FreeRefGroupList(refGroups);
  refGroups = copy;
  pick.group = nullptr;
}

void TDoc::PushUndo(bool markModified) { PushUndoReusing(markModified, nullptr); }

void TDoc::PushUndoReusing(bool markModified, TPattern* spare) {
  if (undo.head == nullptr) return;  // no ring (the document's constructor makes it)
  trace.takenBack = false;
  trace.amendAtRest = false;
  // An undo happened since the last push: the snapshots after current are dropped.
  if (undo.head != undo.oldest && undo.head != undo.current->next) {
    while (undo.head != undo.current->next) {
      Clear(undo.head->pattern);
      FreeRefGroupList(undo.head->groups);
      undo.head = undo.head->previous;
    }
  }
  // An edit marks the pattern (and so its snapshot) modified; the first snapshot of a
  // freshly loaded pattern keeps the flag as the file left it.
  if (markModified) pattern.modified = 1;
  // Full: the oldest snapshot makes room, and the copy reuses its memory.
  const bool full = undo.head->next == undo.oldest;
  if (full) CopyFromReusing(undo.head->pattern, pattern, undo.oldest->pattern);
  else if (spare != nullptr) CopyFromReusing(undo.head->pattern, pattern, *spare);
  else CopyFrom(undo.head->pattern, pattern);
  FreeRefGroupList(undo.head->groups);
  undo.head->groups = CopyGroups(refGroups);
  undo.head->pictures = PicturePlaces(pictures);
  undo.head->leftAtSize = -1;
  undo.head->shownWith = SizeDisplay();
  undo.head->cutStep = {};
  undo.current = undo.head;
  undo.head = undo.head->next;
  ++undo.pushes;
  if (full) {
    FreeRefGroupList(undo.oldest->groups);
    undo.oldest = undo.oldest->next;
  }
}

void TDoc::ClearUndoRing() {
  if (undo.head == nullptr) return;
  ++undo.restarts;
  while (undo.head != undo.oldest) {
    undo.head = undo.head->previous;
    Clear(undo.head->pattern);
    FreeRefGroupList(undo.head->groups);
  }
  undo.current = undo.oldest;
}

bool TDoc::DropNewestSnapshots(std::uint64_t count) {
  if (undo.head == nullptr || undo.head == undo.oldest || undo.current->next != undo.head) return false;
  std::uint64_t before = 0;  // snapshots kept before current
  for (const TUndoNode* n = undo.oldest; n != undo.current; n = n->next) ++before;
  if (count > before) return false;
  for (; count > 0; --count) {
    undo.head = undo.head->previous;
    Clear(undo.head->pattern);
    FreeRefGroupList(undo.head->groups);
    undo.current = undo.head->previous;
  }
  return true;
}

void TDoc::RestartUndoRing(TPattern* spare) {
  // The current snapshot (after a save, the live pattern itself) has the live pattern's
  // shape: its records serve best.
  TPattern current;
  if (spare == nullptr && undo.head != nullptr && undo.head != undo.oldest) {
    SwapPatterns(current, undo.current->pattern);
    spare = &current;
  }
  ClearUndoRing();
  PushUndoReusing(false, spare);
}

void TDoc::CopySnapshotInto(TUndoNode& node) const {
  CopyFrom(node.pattern, pattern);
  TRefGroup* groups = CopyGroups(refGroups);
  FreeRefGroupList(node.groups);
  node.groups = groups;
  node.pictures = PicturePlaces(pictures);
  node.shownWith = SizeDisplay();
}

void TDoc::RestartUndoRingWith(TUndoNode& node) {
  if (undo.head == nullptr) return;
  ClearUndoRing();
  SwapPatterns(undo.oldest->pattern, node.pattern);
  std::swap(undo.oldest->groups, node.groups);
  std::swap(undo.oldest->pictures, node.pictures);
  undo.oldest->leftAtSize = -1;
  undo.oldest->shownWith = node.shownWith;
  undo.oldest->cutStep = {};
  undo.current = undo.oldest;
  undo.head = undo.oldest->next;
}

int TDoc::TakeBackTracePoint() {
  if (pointCount >= 2) {
    pointCount -= 1;
    BeepLow();
    points[static_cast<std::size_t>(pointCount)] = MakeVertex(cur.world, 0);
    UpdateInputRubberBand();
    if (tool == 1) ShowTraceStatus();  // the trace input counts its points in the status bar
    return 1;
  }
  if (pointCount == 1) {
    BeepHigh();
    return 1;
  }
  return 0;
}

void TDoc::UndoFrontScreen() {
  if (TakeBackTracePoint()) return;
  if (undo.current == nullptr || undo.current == undo.oldest || step != 0) {
    BeepHigh();
    return;
  }
  TUndoNode& left = *undo.current;
  undo.current = undo.current->previous;
  CopyCurrentSnapshotKeepingSize(left);
  RestoreUndoGroups();
  RestoreUndoPictures(left);
  left.cutStep.Undo(front.setup.cutFlags);
  RefreshAfterUndo();
  BeepLow();
}

void TDoc::RedoFrontScreen() {
  if (pointCount > 0) return;  // pending trace points: redo does nothing, silently
  if (undo.current == nullptr || undo.current->next == undo.head || undo.current == undo.head ||
      step != 0) {
    BeepHigh();
    return;
  }
  TUndoNode& left = *undo.current;
  undo.current = undo.current->next;
  CopyCurrentSnapshotKeepingSize(left);
  RestoreUndoGroups();
  RestoreUndoPictures(left);
  undo.current->cutStep.Redo(front.setup.cutFlags);
  RefreshAfterUndo();
  BeepMid();
}

void TDoc::RefreshAfterUndo() {
  RedrawScene();
  Present();
  Shell().DrawParameterPanel();
  Shell().PaintBottomStrip();
}
