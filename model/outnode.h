// One output path of a back-screen page and the list operations on a page's paths.
//
// A page owns its singly linked list of TOutNode; each node owns its points. All paths with
// the same item id form one layout item, moved, hidden, deleted and cut as a unit.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "geometry/types.h"

struct TCutSettings;

// Flag word of an output path.
inline constexpr uint32_t kOutKindMask = 0xFu;          // bits 0-3: kind (values below)
inline constexpr uint32_t kOutToolTypeMask = 0xF0u;     // bits 4-7: tool type
inline constexpr int kOutToolTypeShift = 4;
inline constexpr uint32_t kOutToolNumberMask = 0xF00u;  // bits 8-11: pen or knife number
inline constexpr int kOutToolNumberShift = 8;
inline constexpr uint32_t kOutPairMask = 0xF000u;       // bits 12-15: outlines, pieces per pair - 1
inline constexpr int kOutPairShift = 12;
inline constexpr uint32_t kOutNotDrawn = 0x10000u;
inline constexpr uint32_t kOutSmoothed = 0x20000u;
inline constexpr uint32_t kOutMaterialNote = 0x40000u;
// A drawn-only path (a dimension, the symmetry axis, a net line, a pen chamfer, a dash, the
// material report): it shares its kind with cut elements, but the cut flags never put it on
// a knife.
inline constexpr uint32_t kOutDrawnOnly = 0x100000u;
inline constexpr uint32_t kOutSkip = 0x10000000u;
inline constexpr uint32_t kOutHidden = 0x20000000u;
inline constexpr uint32_t kOutSend = 0x40000000u;
inline constexpr uint32_t kOutSelected = 0x80000000u;

// Path kinds (bits 0-3).
enum TOutKind : uint32_t {
  kOutKindLabel = 1,       // size label or text
  kOutKindStitch = 3,      // stitch mark or stamped shape
  kOutKindMotif = 4,
  kOutKindSlot = 5,
  kOutKindInner = 6,       // inner line or drawn line
  kOutKindNotch = 7,       // notch or mark
  kOutKindOutline = 8,
};

// Tool types (bits 4-7).
enum TOutToolType : uint32_t {
  kToolTypeNone = 0,
  kToolTypePen = 1,
  kToolTypeHalfCut = 2,
  kToolTypeFullCut = 3,
  kToolTypeCornerLift = 4,
};

struct TOutNode {
  std::vector<TPointF> points;  // 0.01 mm; a path of one point is drawn as a point mark
  uint32_t flags = 0;
  int32_t itemId = 0;
  TOutNode* next = nullptr;

  int32_t count() const { return static_cast<int32_t>(points.size()); }
  uint32_t Kind() const { return flags & kOutKindMask; }
  uint32_t ToolType() const { return (flags & kOutToolTypeMask) >> kOutToolTypeShift; }
  // 0 when the path has that tool type already; else it takes the type and the type's tool
  // number in the current material set (0 outside 1..4) and 1 is returned.
  int SetToolType(uint32_t toolType, const TCutSettings& settings);

  // A deep copy of the list (each node with its own points, same flags and item ids, in
  // order); the last copy's next is none. An empty list gives none.
  static TOutNode* CopyList(const TOutNode* list);
  // A deep copy of one node: flags, item id and its own points; next cleared.
  static TOutNode* CopyNode(const TOutNode& node);
  // The list operations under the page model's names (the free functions below).
  static void FreeList(TOutNode*& head);
  static int Remove(TOutNode*& head, TOutNode* node);
  static void AppendList(TOutNode*& head, TOutNode* list);
  // Moves the item off the outlines it lies on (an edge crossing, or one inside the other),
  // against the direction v (not zero): by 100 mm steps until it lies on no outline of any
  // other item, then by bisection to within the settings' gap tolerance of contact (at
  // least 1, at most 64 halvings), and 2 mm further; when that lies on a further item the
  // search goes on past it. Drawn-only outlines (kOutDrawnOnly, kOutMaterialNote) do not
  // count. The offset applied comes back in v. 1 pushed; 0 with (0, 0) and no move when the
  // item has no outline, lies on nothing or v is zero; -1, the same, when no free place can
  // be found (outlines spread over more than 10 km).
  // With bounds (the sheet the item lies on) the item's box stays within them: the search
  // covers only the distances that keep it there, in steps down to 1.6 mm where the 100 mm
  // steps miss, and takes the contact without the 2 mm when only that is free; -1, with no
  // move, when no distance within them is free.
  static int PushApart(TOutNode* list, int32_t itemId, TPointF& v, const TBoxF* within = nullptr);
  // Moves the paths of each id in ids, in their present order, to a new list in the order
  // of ids (paths of other ids follow at the end, in order), then sorts the run of every
  // item by the flags' low byte (tool type x 16 + kind): smallest first when ascending,
  // largest first otherwise; equal keys keep their order.
  static void RegroupByItems(std::span<const int32_t> ids, TOutNode*& head, bool ascending);
};

// Allocates a node with a copy of the points, the flags and the item id and links it at the
// tail of the list; returns it.
TOutNode* NewOutNode(TOutNode*& head, std::span<const TPointF> points, uint32_t flags,
                     int32_t itemId);
// The link after the last node of the list (head itself when the list is empty).
TOutNode** OutListTail(TOutNode*& head);
// NewOutNode at a kept tail: links the new node at *tail (a link that OutListTail gave, or
// the last call left) and moves tail on to the new node's link, so a run of appends takes
// constant time each.
TOutNode* NewOutNodeAtTail(TOutNode**& tail, std::span<const TPointF> points, uint32_t flags, int32_t itemId);
// Links an existing node (and nothing after it: its next is cleared) at the tail.
void AppendOutNode(TOutNode*& head, TOutNode* node);
// Links a whole list at the tail of another (the list is taken over).
void AppendOutList(TOutNode*& head, TOutNode* list);
// Unlinks the node and deletes it; 1 when it was in the list, else 0 and nothing changes.
int RemoveOutNode(TOutNode*& head, TOutNode* node);
// Deletes every node and leaves the head empty.
void FreeOutNodeList(TOutNode*& head);

// The head of a path list being built (tails are linked after node): what it holds is freed
// with it unless taken, so that memory running out part way leaks nothing.
struct TOutListHead {
  TOutNode node;
  TOutListHead() = default;
  TOutListHead(const TOutListHead&) = delete;
  TOutListHead& operator=(const TOutListHead&) = delete;
  ~TOutListHead() { FreeOutNodeList(node.next); }
  TOutNode* Take() {
    TOutNode* list = node.next;
    node.next = nullptr;
    return list;
  }
};
// Number of nodes in the list.
int CountOutNodes(const TOutNode* list);
// Links a new node without points after tail and advances tail to it: kind, tool type and
// tool number in the flags, and the item id; returns the item id. tail is the last node of
// a list under construction (a zeroed dummy node to start one).
int32_t AppendOutNode(int32_t toolNumber, uint32_t toolType, TOutNode*& tail, uint32_t kind, int32_t itemId);
