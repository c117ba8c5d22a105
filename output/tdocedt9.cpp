/*
 * Edits the paths of a back-screen page node by node, cleans the page up and draws path ends
 * together at a click. A click stores the path and its nearest node in pick slot 0 and sets step
 * to 1; the key handler finds the path again through that slot, so slot 0 and step are the state
 * the two share. Changes to the paths are refused at the click or key while the page is being
 * sent, and a completed change ends in one page snapshot.
 */
#include "output/tdocedt9.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "document/globals.h"
#include "document/shellhooks.h"
#include "document/tdat.h"
#include "geometry/measures.h"
#include "platform/feedback.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/windows.h"

namespace {

constexpr uint32_t kCtrlFlag = 0x8u;
constexpr uint32_t kAltFlag = 0x20u;
constexpr float kSnapEndsReach = 500.0f;  // 5 mm
constexpr std::size_t kSnapEndsMost = 6;

}  // namespace

TDocEdt9::TDocEdt9() = default;
TDocEdt9::~TDocEdt9() = default;

TOutNode* TDocEdt9::PickEditedPath() {
  if (picks == nullptr) return nullptr;
  TOutNode* path = HitTestPath();
  if (path == nullptr || path->points.empty()) return nullptr;
  // The node nearest to the cursor.
  std::size_t nearest = 0;
  // A negative best means that no node has been measured yet. The strict comparison below keeps
  // the first of equally near nodes, so on a closed path whose two ends coincide index 0 wins over
  // the last index.
  float best = -1.0f;
  for (std::size_t i = 0; i < path->points.size(); ++i) {
    const float d = Distance(path->points[i], cur.world);
    if (best < 0.0f || d < best) {
      best = d;
      nearest = i;
    }
  }
  TPickSlot& slot = picks[0];
  slot.picked = TElemRef(path, 0);
  slot.filter = static_cast<uint32_t>(nearest);
  return path;
}

TOutNode* TDocEdt9::EditedPath() const {
  if (picks == nullptr) return nullptr;
  // The stored pointer is only compared, not followed, until the walk below has met it in the list
  // of the current page.
  auto* path = static_cast<TOutNode*>(picks[0].picked.record);
  // The slot may name a path that an edit elsewhere has freed: only a path of the page counts.
  for (TOutNode* n = pages[cur.currentPage == 1 ? 1u : 0u].paths; n != nullptr; n = n->next)
    if (n == path) return n->points.empty() ? nullptr : n;
  return nullptr;
}

void TDocEdt9::PagePointOpOnLButtonDown(uint32_t flags) {
  PLTC& page = CurrentPageOf();
  if (page.IsSending()) {
    BeepHigh();
    return;
  }
  if (step != 0) {
    // The hit test writes the slot of the current step; the edited path stays in slot 0.
    const int32_t editing = step;
    step = 0;
    if (PickEditedPath() == nullptr) step = editing;
    else step = 1;
    Present();
    return;
  }
  if ((flags & kCtrlFlag) != 0) {
    CleanUpPage();
    return;
  }
  if (SelectItemsByBox(flags) == 1) return;
  if (PickEditedPath() != nullptr) {
    step = 1;
  } else if (!ClearItemSelection()) {
    BeepHigh();
  }
  Present();
}

int TDocEdt9::PagePointOpOnKeyDown(uint32_t key) {
  if (step == 0) return 0;
  TOutNode* path = EditedPath();
  if (path == nullptr) return 0;
  PLTC& page = CurrentPageOf();
  const int count = path->count();
  // EditedPath gives no empty path, so count is at least 1 and the clamp range is valid. The clamp
  // matters when the path has become shorter since the node index was stored.
  int node = std::clamp(static_cast<int>(picks[0].filter), 0, count - 1);
  switch (key) {
    case KeyReturn: {
      if (page.IsSending()) {
        BeepHigh();
        return 1;
      }
      if (node <= 0 || node >= count - 1) {
        BeepLow();
        return 1;
      }
      // Both halves keep the split node: with 5 points and node 2 the tail gets points 2, 3, 4 and
      // the path keeps 0, 1, 2. The copy must be made before the path is cut short. The stored
      // node is then the path's last one, so a second Enter is refused.
      TOutNode* tail = TOutNode::CopyNode(*path);
      tail->points.erase(tail->points.begin(), tail->points.begin() + node);
      tail->next = path->next;
      path->next = tail;
      path->points.resize(static_cast<std::size_t>(node) + 1);
      Present();
      // A step of its own, so that an Undo takes back the split and nothing before it.
      page.PushSnapshot();
      return 1;
    }
    case KeyLeft:
    case KeyRight:
      node = std::clamp(node + (key == KeyLeft ? -1 : 1), 0, count - 1);
      picks[0].filter = static_cast<uint32_t>(node);
      Present();
      return 1;
    case KeyDelete:
      if (page.IsSending()) {
        BeepHigh();
        return 1;
      }
      // At least two points must remain, so a path of two cannot lose one.
      if (count < 3) {
        BeepLow();
        return 1;
      }
      path->points.erase(path->points.begin() + node);
      // Deleting the last node moves the index back to the new last one: with 3 points and node 2,
      // count becomes 2 and node 1. Otherwise the index stays and now names the following node.
      if (node >= path->count()) --node;
      picks[0].filter = static_cast<uint32_t>(node);
      RedrawBackScreen();
      Present();
      page.PushSnapshot();
      return 1;
    default:
      return 0;
  }
}

void TDocEdt9::CleanUpPage() {
  PLTC& page = CurrentPageOf();
  const std::string previous = LoadString(lastPrompt);
  Shell().SetPaneText(3, " STEP 1...");
  {
    TBusyCursor busy;
    TOutNode* hidden = SplitPathsByTest(page.paths, 0);
    FreeOutNodeList(hidden);
    // The closed paths leave the list first, so the open outlines below are compared with the
    // remaining paths only; they are appended again at the end.
    TOutNode* closed = SplitPathsByTest(page.paths, 2);
    // Every open outline is judged against the list as it stands, then the lone ones demoted.
    std::vector<TOutNode*> lone;
    for (TOutNode* n = page.paths; n != nullptr; n = n->next)
      if (n->Kind() == kOutKindOutline && !EndsMeetOtherOutlines(*n, page.paths)) lone.push_back(n);
    for (TOutNode* n : lone) n->flags = (n->flags & ~kOutKindMask) | kOutKindInner;
    TOutNode* open = SplitPathsByTest(page.paths, 1);
    FreeOutNodeList(open);
    AppendOutList(page.paths, closed);
    // The edited path may be among those just freed, so the slot must not keep pointing at it.
    if (picks != nullptr) picks[0].picked = TElemRef();
    RedrawBackScreen();
    Present();
    page.PushSnapshot();
  }
  Shell().SetPaneText(3, previous);
}

void TDocEdt9::PageSnapEndsOnLButtonDown(uint32_t flags) {
  PLTC& page = CurrentPageOf();
  if (page.IsSending()) {
    BeepHigh();
    return;
  }
  const TPointF at = cur.world;
  struct TEnd {
    TOutNode* path;
    bool last;
    float distance;
  };
  // A one-point path (a mark) has no end to join; a hidden one is not seen.
  std::vector<TEnd> ends;
  for (TOutNode* n = page.paths; n != nullptr; n = n->next) {
    if (n->points.size() < 2 || (n->flags & kOutHidden) != 0) continue;
    const float first = Distance(n->points.front(), at);
    const float last = Distance(n->points.back(), at);
    // When both ends are equally far, as on a closed path, the first end is taken.
    const TEnd end{n, last < first, std::min(first, last)};
    if (end.distance <= kSnapEndsReach) ends.push_back(end);
  }
  std::stable_sort(ends.begin(), ends.end(), [](const TEnd& a, const TEnd& b) { return a.distance < b.distance; });
  if (ends.size() > kSnapEndsMost) ends.resize(kSnapEndsMost);
  float longest = 0.0f;
  for (const TEnd& e : ends) {
    std::vector<TPointF>& pts = e.path->points;
    const bool closed = pts.front() == pts.back();
    if (closed) pts.front() = pts.back() = at;
    else (e.last ? pts.back() : pts.front()) = at;
    longest = std::max(longest, e.distance);
  }
  // Zero means that no end was in reach or that those found already lay on the click; neither
  // leaves anything to commit.
  if (!(longest > 0.0f)) {
    BeepHigh();
    return;
  }
  if ((flags & kAltFlag) != 0) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, longest / Dat().DisplayDivisor(), std::chars_format::fixed, 6);
    Shell().SetPaneText(4, std::string(buf, res.ec == std::errc() ? res.ptr : buf));
  }
  CommitPage();
}
