#include "model/pltc.h"

#include <memory>

void FreeKnifeLayoutList(TKnifeLayout*& head) {
  while (head != nullptr) {
    TKnifeLayout* next = head->next;
    delete head;
    head = next;
  }
}

void AppendKnifeLayout(TKnifeLayout*& head, TKnifeLayout* record) {
  TKnifeLayout** link = &head;
  while (*link != nullptr) link = &(*link)->next;
  *link = record;
}

TKnifeLayout* NewKnifeLayout(TKnifeLayout*& head, const TKnifeLayout& values) {
  auto* record = new TKnifeLayout(values);
  record->next = nullptr;
  AppendKnifeLayout(head, record);
  return record;
}

PNT::~PNT() { FreeKnifeLayoutList(knifeLayouts); }

namespace {

void ClearSnapshot(TPageSnapshot& node) {
  FreeOutNodeList(node.paths);
  node.nextItemId = 0;
  node.ordered = 0;
  node.modified = 0;
  node.cutStep = {};
  node.sizeStep = {};
}

}  // namespace

PLTC::PLTC() {
  // The ring: each node linked forward to the next and back to the one before, closed. The
  // nodes are held until all exist, so that running out of memory part way leaks none.
  std::array<std::unique_ptr<TPageSnapshot>, kPageSnapshots> nodes;
  for (auto& node : nodes) node = std::make_unique<TPageSnapshot>();
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    nodes[i]->forward = nodes[(i + 1) % nodes.size()].get();
    nodes[i]->backward = nodes[(i + nodes.size() - 1) % nodes.size()].get();
  }
  oldest = current = writeCursor = nodes[0].get();
  for (auto& node : nodes) static_cast<void>(node.release());
}

PLTC::~PLTC() {
  FreeOutNodeList(paths);
  if (oldest != nullptr) {
    // Open the ring before the oldest node, then delete from the oldest onwards.
    oldest->backward->forward = nullptr;
    TPageSnapshot* node = oldest;
    while (node != nullptr) {
      TPageSnapshot* next = node->forward;
      FreeOutNodeList(node->paths);
      delete node;
      node = next;
    }
  }
  oldest = current = writeCursor = nullptr;
}

void PLTC::PushSnapshot() {
  // Copied first: memory that runs out while copying leaves the ring as it was.
  TOutNode* copy = TOutNode::CopyList(paths);
  // Drop the redo snapshots between the current node and the write cursor.
  if (writeCursor != oldest && writeCursor != current->forward) {
    TPageSnapshot* stop = current->forward;
    for (TPageSnapshot* n = writeCursor; n != stop; n = n->backward) ClearSnapshot(*n);
    ClearSnapshot(*stop);
    writeCursor = stop;
  }
  modified = 1;
  ordered = 0;
  FreeOutNodeList(writeCursor->paths);
  writeCursor->paths = copy;
  writeCursor->nextItemId = nextItemId;
  writeCursor->ordered = ordered;
  writeCursor->modified = modified;
  writeCursor->cutStep = {};
  writeCursor->sizeStep = {};
  current = writeCursor;
  writeCursor = writeCursor->forward;
  // A full ring keeps the write slot empty by dropping its oldest snapshot.
  if (writeCursor == oldest) {
    ClearSnapshot(*oldest);
    oldest = oldest->forward;
  }
}

void PLTC::PushCutStep(const TCutChoice& before, const TCutChoice& after) {
  PushSnapshot();
  current->cutStep = {true, before, after};
}

void PLTC::EndCutSteps(int steps, bool kept) {
  TPageSnapshot* node = current;
  for (int i = 0; i < steps && node != writeCursor && node->cutStep.on; ++i) {
    if (!kept) node->cutStep.on = false;
    else if (i == 0) node->cutStep.after = TCutChoice::Of(cut);
    if (node == oldest) break;
    node = node->backward;
  }
}

void PLTC::RestoreSnapshot() { MoveTo(current); }

void PLTC::MoveTo(TPageSnapshot* node) {
  // Copied before the pointer moves: running out of memory leaves page and ring as they were.
  TOutNode* copy = TOutNode::CopyList(node->paths);
  current = node;
  FreeOutNodeList(paths);
  paths = copy;
  nextItemId = current->nextItemId;
  ordered = current->ordered;
  modified = current->modified;
}

void PLTC::ClearUndo() {
  for (TPageSnapshot* n = writeCursor; n != oldest; n = n->backward) ClearSnapshot(*n);
  ClearSnapshot(*oldest);
  current = writeCursor = oldest;
}

void PLTC::RestartUndo() { RestartUndoWith(TOutNode::CopyList(paths)); }

void PLTC::RestartUndoWith(TOutNode* copy) {
  ClearUndo();
  oldest->paths = copy;
  oldest->nextItemId = nextItemId;
  oldest->ordered = ordered;
  oldest->modified = modified;
  writeCursor = oldest->forward;
}

int PLTC::StepBack(TSizeStep* sizeStep) {
  if (!CanUndo()) return 0;
  const TPageSnapshot& undone = *current;
  MoveTo(current->backward);
  TCutChoice settings = TCutChoice::Of(cut);
  undone.cutStep.Undo(settings);
  settings.ApplyTo(cut);
  const TSizeStep& size = undone.sizeStep;
  if (size.on && size.anchorBefore != size.anchorAfter) cut.anchor = size.anchorBefore;
  if (sizeStep != nullptr) *sizeStep = size;
  return 1;
}

int PLTC::StepForward(TSizeStep* sizeStep) {
  if (!CanRedo()) return 0;
  MoveTo(current->forward);
  TCutChoice settings = TCutChoice::Of(cut);
  current->cutStep.Redo(settings);
  settings.ApplyTo(cut);
  const TSizeStep& size = current->sizeStep;
  if (size.on && size.anchorBefore != size.anchorAfter) cut.anchor = size.anchorAfter;
  if (sizeStep != nullptr) *sizeStep = size;
  return 1;
}

void PLTC::FreePaths() {
  FreeOutNodeList(paths);
  // The records belong to the items just freed; ids start again from 1.
  FreeKnifeLayoutList(knifeLayouts);
  nextItemId = 1;
  ordered = 0;
  modified = 0;
}
