// The point-operations tool: choosing lines (or zooming), picking, dragging, inserting and
// deleting control points one by one or by ranges, and the two node menus.
#include "tools/tdoczom.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

#include "document/globals.h"
#include "document/shellhooks.h"
#include "document/tdat.h"
#include "geometry/nearest.h"
#include "geometry/polygon.h"
#include "geometry/refine.h"
#include "geometry/smooth.h"
#include "model/basepoint.h"
#include "model/cascade.h"
#include "model/features.h"
#include "model/carry.h"
#include "model/line.h"
#include "model/lineedge.h"
#include "model/merge.h"
#include "model/outline.h"
#include "model/patternq.h"
#include "model/propagate.h"
#include "model/queries.h"
#include "platform/feedback.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "resources/popupmenus.h"

namespace {

// Modifier bits tested against the flags argument of the button handlers; MapPointOpKey does not
// get them and asks the keyboard for Shift itself.
constexpr uint32_t kShift = 0x4u;
constexpr uint32_t kCtrl = 0x8u;
constexpr uint32_t kAlt = 0x20u;

constexpr int32_t kPromptChooseNode = 34019;  // "请选择节点, 鼠标右键或按Esc键退出."
constexpr int kPromptPane = 3;  // the status bar's prompt pane
constexpr int kCursorZoom = 513;
constexpr int kSegmentPickPixels = 5;
// The two factors are reciprocal, 1.5 * 0.6666667 being about 1, so a right click that zooms out
// takes back the scale of one left click that zoomed in.
constexpr float kZoomIn = 1.5f;
constexpr float kZoomOut = 0.6666667f;
constexpr float kCapsStep = 10.0f;            // 0.1 mm per key press with Caps Lock on
constexpr int kEdgeReach = 50;                // a node this close to an edge scrolls the view
constexpr int kEdgeInset = 100;               // ... so that it lies this far inside
constexpr float kPullLimit = 3.1415927f;
constexpr int kReduceAmount = 3;

constexpr uint32_t kPartPick = 0x1000000u;
constexpr uint32_t kLinePick = 0x31010000u;
constexpr uint32_t kNodeMenuPick = 0x1010000u;

// Submenus of menu 132.
constexpr int kNodeSubmenu = 2;
constexpr int kRangeSubmenu = 3;

// Node menu commands.
constexpr int kCmdArcPoint = 32835;
constexpr int kCmdCornerPoint = 32842;
constexpr int kCmdJoin = 32843;
constexpr int kCmdBreak = 32844;
constexpr int kCmdCoincide = 32845;
constexpr int kCmdFindCorner = 32834;
constexpr int kCmdFindNotch = 32836;
constexpr int kCmdQuickDraw = 32837;
// NodeMenu walks this table to disable the commands that need a line when the click hit none. A
// node command added to the menu but not here would stay enabled with no line under the cursor.
constexpr int kNodeCommands[] = {kCmdArcPoint, kCmdCornerPoint, kCmdJoin,     kCmdBreak,
                                 kCmdCoincide, kCmdFindCorner,  kCmdFindNotch, kCmdQuickDraw};

// Range menu commands.
constexpr int kCmdPull = 34027;
constexpr int kCmdAdd = 34026;
constexpr int kCmdReduce = 34025;
constexpr int kCmdCorner = 34024;

// The tool words are integer slots, so a float is stored by its bit pattern; a plain numeric cast
// would drop the fraction, turning 12.75 into 12.
std::uintptr_t FloatBits(float f) { return std::bit_cast<std::uint32_t>(f); }
float BitsFloat(std::uintptr_t w) { return std::bit_cast<float>(static_cast<std::uint32_t>(w & 0xFFFFFFFFu)); }
// The detour through uint32_t keeps a negative value from being sign-extended into the upper half
// of a 64-bit word: -5 is stored as 0xFFFFFFFB and BitsInt turns that back into -5.
std::uintptr_t IntBits(int32_t v) { return static_cast<std::uint32_t>(v); }
int32_t BitsInt(std::uintptr_t w) { return static_cast<int32_t>(static_cast<std::uint32_t>(w & 0xFFFFFFFFu)); }

int Count(const TLine& line) { return static_cast<int>(line.vertices.size()); }

bool Hidden(uint32_t flags) { return (flags & kFlagHidden) != 0; }

const auto kGlyph = [](TBasePoint& b) { BuildGlyph(b); };

// The tolerance is absolute and per axis. For coordinates of 1 or more, neighbouring floats lie
// further apart than 1e-8, so there the test amounts to exact equality: ends count as joined when
// they hold the same coordinates, not when they merely look close.
bool SamePoint(TPointF a, TPointF b) { return std::fabs(a.x - b.x) <= 1e-8f && std::fabs(a.y - b.y) <= 1e-8f; }

// The head is taken by reference because the first reference added to an empty list has to become
// the head itself.
void AppendRef(TLineRef*& list, TLine* line) { NewLineRef(list)->line = line; }

// Keeps a line from being listed twice. StepNode looks up the current line by its first reference,
// so with a list of A, A, B a forward step from the end of A would find the second A again and
// never reach B.
bool Listed(const TLineRef* list, const TLine* line) {
  for (; list != nullptr; list = list->next)
    if (list->line == line) return true;
  return false;
}

// The part's outline and inner lines, by address only.
// The part's lines and graded copies: a line split or joined loses its copies.
std::unordered_set<const TLine*> LinesOf(const TPart& part) {
  std::unordered_set<const TLine*> set;
  for (const TLine* list : {part.outlineLines, part.innerLines, part.gradedLines})
    for (const TLine* l = list; l != nullptr; l = l->next) set.insert(l);
  return set;
}

// The outline line before and after line in the closed ring of the part.
TLine* NextInRing(TPart& part, TLine& line) { return line.next != nullptr ? line.next : part.outlineLines; }
TLine* PreviousInRing(TPart& part, TLine& line) {
  TLine* prev = nullptr;
  // For the first outline line no next pointer matches, so the loop runs out with prev on the last
  // line, which closes the ring. An outline of a single line yields that line itself, and
  // MakeNodesCoincide rejects this case.
  for (TLine* l = part.outlineLines; l != nullptr; l = l->next) {
    if (l->next == &line) return l;
    prev = l;
  }
  return prev;  // the last line comes before the first
}

// Answers the popup menu's item states from a set of disabled commands while it is open.
class TMenuStates : public TWindow {
 public:
  static constexpr const char* kClass = "QolmNodeMenuStates";
  explicit TMenuStates(std::vector<int> disabled) : disabled_(std::move(disabled)) {}
  // The item's command id arrives in wparam. The handled bit is set in both answers and the
  // enabled bit is left out for a disabled command, so "disabled" is an explicit reply and differs
  // from leaving the message to the default handling.
  std::int64_t OnMessage(const TMsg& msg) override {
    if (msg.id != MsgInitMenu) return DefaultHandling(msg);
    const int id = static_cast<int>(msg.wparam);
    const bool off = std::find(disabled_.begin(), disabled_.end(), id) != disabled_.end();
    return MenuUpdateHandled | (off ? std::int64_t{0} : std::int64_t{MenuUpdateEnabled});
  }

 private:
  std::vector<int> disabled_;
};

}  // namespace

int TDocZom::TrackWithStates(int sub, TPointI screen, TWinHandle canvas, std::vector<int> disabled) {
  return TrackWithStates(kPopupMenuId, sub, screen, canvas, std::move(disabled));
}

// The popup is owned by a zero-sized child window of the canvas that answers the state queries, so
// the canvas needs to know nothing of the disabled commands. The window object lives on the stack
// and must stay alive until TrackPopup returns; it is destroyed before the chosen id is handed
// back. NodeMenu reads an id of 0 as no choice.
int TDocZom::TrackWithStates(int menu, int sub, TPointI screen, TWinHandle canvas, std::vector<int> disabled) {
  // The window class is registered on first use; later menus find it and skip this.
  if (FindWindowClass(TMenuStates::kClass) == nullptr) {
    TWindowClass c;
    c.name = TMenuStates::kClass;
    RegisterWindowClass(c);
  }
  TMenuStates states(std::move(disabled));
  // Without the helper window the menu still opens, owned by the canvas, but the disabled list
  // then has no effect. The command handlers therefore check for a missing line themselves.
  if (!states.Create(TMenuStates::kClass, "", WinChild, TRectI{0, 0, 0, 0}, canvas, 0))
    return TrackPopup(menu, sub, screen, canvas);
  const int id = TrackPopup(menu, sub, screen, states.Handle());
  states.Destroy();
  return id;
}

TDocZom::TDocZom() = default;
TDocZom::~TDocZom() = default;

// ---------------------------------------------------------------------------------------
// Tool words

TLineRef*& TDocZom::LineList() { return *reinterpret_cast<TLineRef**>(&temps.Word(0)); }
// Layout of the tool words: 0 holds the head of the line list, 1 the current line, 2 and 3 the
// last node point, 4 and 5 the range, 6 and 7 the mouse pixel of the last drag step. The current
// line is a bare pointer, so code that removes lines has to set it anew or leave it on a line that
// survives.
TLine* TDocZom::CurrentLine() const { return reinterpret_cast<TLine*>(temps.Word(1)); }
// The node index sits in the filter of the first pick entry rather than in a tool word, and reads
// as 0 while there are no picks.
int TDocZom::CurrentNode() const { return picks != nullptr ? static_cast<int>(picks[0].filter) : 0; }
// The filter is unsigned, so a negative node is raised to 0; stored as it is, -1 would come back
// as a huge index or a negative one.
void TDocZom::SetCurrent(TLine* line, int node) {
  temps.Word(1) = reinterpret_cast<std::uintptr_t>(line);
  if (picks != nullptr) picks[0].filter = static_cast<uint32_t>(std::max(node, 0));
}
// Both ends are vertex indices and belong to the range. Start may be greater than end when the
// mouse ran backwards along the line, so users of the range sort it first; equal values mean a
// single node and no range.
void TDocZom::SetRange(int start, int end) {
  temps.Word(4) = IntBits(start);
  temps.Word(5) = IntBits(end);
}
int TDocZom::RangeStart() const { return BitsInt(temps.Word(4)); }
int TDocZom::RangeEnd() const { return BitsInt(temps.Word(5)); }
// The point from which ShowNodeCoords measures the relative displacement.
TPointF TDocZom::LastNodePoint() const { return {BitsFloat(temps.Word(2)), BitsFloat(temps.Word(3))}; }
void TDocZom::SetLastNodePoint(TPointF p) {
  temps.Word(2) = FloatBits(p.x);
  temps.Word(3) = FloatBits(p.y);
}

// Lines stay in the list when the layer shown changes, so picking and editing filter the list
// through this set instead of trusting it as it stands.
std::unordered_set<const TLine*> TDocZom::ShownLines() const {
  return LinesShownOnLayer(pattern, Dat().currentLayer);
}
bool TDocZom::CurrentLineShown() const { return ShowsLineOnLayer(pattern, CurrentLine(), Dat().currentLayer); }

// Enters step 1: lines are chosen but no node is. Scale and origin are saved here, so this has to
// run before the caller zooms to the chosen lines; afterwards the saved view would be the zoomed
// one.
void TDocZom::BeginNodeWork() {
  view.savedScale = view.scale;
  view.savedOrigin = view.screenOrigin;
  step = 1;
  ShowPrompt(kPromptChooseNode);
  cur.cursor = kCursorZoom;
  SetCursorShape(kCursorZoom);
}

void TDocZom::ShowEditedLine(TLine& line) {
  Regenerate(line);
  RedrawScene();
  Present();
}

// ---------------------------------------------------------------------------------------
// Status

void TDocZom::ShowNodeCoords(int flag) {
  const TLine* line = CurrentLine();
  const int node = CurrentNode();
  // Guards against a stale index: a join or deletion may have left fewer vertices than the stored
  // node assumes.
  if (line == nullptr || node < 0 || node >= Count(*line)) return;
  const TPointF p = line->vertices[static_cast<std::size_t>(node)].Pt();
  const TPointF last = LastNodePoint();
  const float divisor = Dat().DisplayDivisor();
  const float dx = (p.x - last.x) / divisor;
  const float dy = (p.y - last.y) / divisor;
  const float distance = std::hypot(p.x - last.x, p.y - last.y) / divisor;
  char text[160];
  std::snprintf(text, sizeof text, "〔节点坐标〕X=%-8.2f, Y=%-8.2f 〔相对位移〕%-6.2f,%-6.2f %6.2f",
                static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(dx),
                static_cast<double>(dy), static_cast<double>(distance));
  Shell().SetPaneText(3, text);
  // The next prompt is shown again even when it is the one shown before.
  lastPrompt = 0;
  // With flag 1 the reference point moves along, so stepping shows the offset from the node
  // before: from (10, 10) to (40, 50) with a divisor of 1 it shows 30, 40 and the distance 50.
  // With 0 it stays put, so a drag shows the whole offset since the node was pressed.
  if (flag == 1) SetLastNodePoint(p);
}

// ---------------------------------------------------------------------------------------
// Left button

void TDocZom::PointOpOnLButtonDown(uint32_t flags) {
  // The tool runs through steps: 0 chooses lines or zooms, 1 has lines but no node, 3 extends a
  // range with the mouse, 4 drags a node. The keys for nodes work from step 2 on.
  if (step <= 0) {
    PointOpSelect(flags);
    return;
  }
  // The modifiers are tested before any node is picked, so a press with Shift or Ctrl on a node
  // inserts instead of starting a drag. The argument is the mode passed on to AddVertex; the
  // Insert key uses mode 0.
  if ((flags & kShift) != 0) {
    ReshapeClickedNode(2);
    return;
  }
  if ((flags & kCtrl) != 0) {
    ReshapeClickedNode(1);
    return;
  }
  int index = 0;
  bool hit = false;
  // Only listed lines the layer shown shows: a layer key may have switched away from them.
  const auto shown = ShownLines();
  // The node under the cursor's hot spot where the button went down; failing that, one the
  // object snap pulled the press onto.
  TLineRef* ref = PickLineRefPoint(LineList(), 1, PointOpPickBox(cur.mousePixel), index, hit, &shown);
  if (!hit && !(cur.lastMouse == cur.mousePixel))
    ref = PickLineRefPoint(LineList(), 1, PointOpPickBox(cur.lastMouse), index, hit, &shown);
  if (hit) {
    SetCurrent(ref->line, index);
    // The drag follows the mouse itself: a snap would hold the cursor on the dragged node.
    temps.Word(6) = IntBits(cur.mousePixel.x);
    temps.Word(7) = IntBits(cur.mousePixel.y);
    // Start and end on the same index mean that no range is chosen, so a right click cancels
    // instead of opening the range menu.
    SetRange(index, index);
    SetLastNodePoint(ref->line->vertices[static_cast<std::size_t>(index)].Pt());
    ShowNodeCoords(0);
    step = 4;
    Present();
    return;
  }
  // Reached when no node was hit: a press on the line between nodes starts a range there. Both
  // ends begin at the picked index, and PointOpOnMouseMove then moves the end while the start
  // stays.
  ref = PickLineRefPoint(LineList(), 0, PickBox(kSegmentPickPixels), index, hit, &shown);
  if (hit) {
    SetCurrent(ref->line, index);
    SetRange(index, index);
    SetLastNodePoint(ref->line->vertices[static_cast<std::size_t>(index)].Pt());
    ShowNodeCoords(0);
    step = 3;
    Present();
    return;
  }
  // A press on nothing gives up the current node but keeps the list, so another node can be picked
  // at once.
  ShowPrompt(kPromptChooseNode);
  step = 1;
  Present();
}

void TDocZom::PointOpSelect(uint32_t flags) {
  const int layer = Dat().currentLayer;
  TRectI r{};
  DragRubberBand(r);
  // The rectangle must be more than 5 pixels in both directions; a smaller one, such as 40 by 3,
  // counts as a click and goes on to the cases below.
  if (r.right - r.left > 5 && r.bottom - r.top > 5) {
    // The old references are freed before the head is overwritten, or they would be lost. With
    // Ctrl the new list holds the lines in the rectangle; without it, the lines of the whole
    // layer, and the rectangle just sets the zoom.
    FreeLineRefList(LineList());
    LineList() = (flags & kCtrl) != 0 ? CollectLinesInRect(pattern, ScreenRectToWorld(r), layer)
                                      : CollectLayerLines(pattern, layer);
    BeginNodeWork();
    ZoomToPixelRect(r);
    RedrawScene();
    Present();
    return;
  }
  if ((flags & kAlt) != 0) {
    // The filter says what HitTest may find, so it has to be set before the call; the result is
    // then read from pick.
    pick.filter = kPartPick;
    if (HitTest() == kPickPart && pick.part != nullptr) {
      TPart& part = *pick.part;
      for (TLine* list : {part.gradedLines, part.outlineLines, part.innerLines})
        for (TLine* l = list; l != nullptr; l = l->next)
          if (!Hidden(l->flags) && !Listed(LineList(), l)) AppendRef(LineList(), l);
    }
  } else if ((flags & kCtrl) != 0) {
    pick.filter = kLinePick;
    const int kind = HitTest();
    // A hit on the outline takes the visible lines of the whole outline, while an inner line is
    // taken alone. The Listed test lets the same part be clicked again without doubling its lines.
    if (kind == kPickOutlineLine && pick.part != nullptr) {
      for (TLine* l = pick.part->outlineLines; l != nullptr; l = l->next)
        if (!Hidden(l->flags) && !Listed(LineList(), l)) AppendRef(LineList(), l);
    } else if (kind == kPickInnerLine) {
      auto* line = static_cast<TLine*>(pick.object);
      if (!Listed(LineList(), line)) AppendRef(LineList(), line);
    }
  } else {
    // A plain click zooms in and leaves the step as it was, so the user can approach the pattern
    // before choosing lines.
    ZoomBy(kZoomIn, true);
    return;
  }
  if (LineList() != nullptr) {
    TBoxF box{};
    // Marks that no vertex has been seen yet. The first vertex initialises the box, since starting
    // from zeros would pull the origin into it; if the flag is still set after the loop, the lines
    // have no vertices and there is nothing to zoom to.
    bool first = true;
    for (const TLineRef* ref = LineList(); ref != nullptr; ref = ref->next)
      for (const TVertex& v : ref->line->vertices) {
        if (first) box = {v.x, v.y, v.x, v.y};
        box.x0 = std::min(box.x0, v.x);
        box.y0 = std::min(box.y0, v.y);
        box.x1 = std::max(box.x1, v.x);
        box.y1 = std::max(box.y1, v.y);
        first = false;
      }
    BeginNodeWork();
    if (!first) ZoomToWorldRect(box);
  }
  RedrawScene();
  Present();
}

void TDocZom::ReshapeClickedNode(int mode) {
  // The touched control segment: its end index is where the node goes.
  const TBoxF box = PickBox(kSegmentPickPixels);
  TLine* line = nullptr;
  int end = 0;
  const auto shown = ShownLines();
  // The search stops at the first shown line in list order whose control polyline meets the pick
  // box, so where lines cross, the one listed earlier is changed.
  for (TLineRef* ref = LineList(); ref != nullptr && line == nullptr; ref = ref->next) {
    if (ref->line == nullptr || shown.count(ref->line) == 0) continue;
    std::vector<TPointF> pts;
    for (const TVertex& v : ref->line->vertices) pts.push_back(v.Pt());
    int nearer = 0;
    // A hit between vertices 2 and 3 gives i = 3, the index the new node takes. Zero or less means
    // no hit, as no segment ends at vertex 0.
    if (const int i = PolylineHitsRect(box, pts, nearer); i > 0) {
      line = ref->line;
      end = i;
    }
  }
  if (line == nullptr) return;
  // A new vertex shifts the indices behind it, so a current node or range chosen before could then
  // mean other vertices. Going back to step 1 drops them.
  if (step > 1) {
    step = 1;
    ShowPrompt(kPromptChooseNode);
  }
  AddVertex(mode, end, *line);
  ShowEditedLine(*line);
}

// ---------------------------------------------------------------------------------------
// Mouse move

void TDocZom::PointOpOnMouseMove(uint32_t) {
  if (step == 3) {
    int index = 0;
    bool hit = false;
    const auto shown = ShownLines();
    TLineRef* ref = PickLineRefPoint(LineList(), 0, PickBox(kSegmentPickPixels), index, hit, &shown);
    // The range may not leave its line: while the cursor is over another line or over nothing, the
    // end stays where it last was. Only the end word changes, so the start and the current node
    // are kept.
    if (hit && ref->line == CurrentLine()) {
      temps.Word(5) = IntBits(index);
      Present();
    }
  } else if (step == 4) {
    // Works in increments: the pixel of the previous move is read and at once replaced by the new
    // one, so each move adds just its own share. Starting again from the press point would count
    // earlier movement twice.
    const TPointI from{BitsInt(temps.Word(6)), BitsInt(temps.Word(7))};
    const TPointI to = cur.mousePixel;
    temps.Word(6) = IntBits(to.x);
    temps.Word(7) = IntBits(to.y);
    const float s = view.scale;
    if (!(s > 0.0f)) return;
    // Screen y grows downwards and world y upwards, hence the swapped difference. At scale 2 a
    // move from pixel (100, 200) to (110, 190) gives the world displacement (5, 5).
    const TPointF v{static_cast<float>(to.x - from.x) / s, static_cast<float>(from.y - to.y) / s};
    if (v.x == 0.0f && v.y == 0.0f) return;
    MoveCurrentNode(v);
    ShowNodeCoords(0);
  }
}

void TDocZom::MoveCurrentNode(TPointF v) {
  TLine* line = CurrentLine();
  const int node = CurrentNode();
  // A node the layer shown does not show stays where it is (a layer key during a drag).
  if (line == nullptr || !CurrentLineShown() || node < 0 || node >= Count(*line)) return;
  TVertex& vertex = line->vertices[static_cast<std::size_t>(node)];
  // Runs before the vertex itself is moved, because the ends of other lines are matched against
  // its old position; afterwards none of them would coincide with it. Inner nodes are skipped, as
  // lines meet at their ends.
  if ((node == 0 || node == Count(*line) - 1) && Dat().HasOption(kOptMoveCoincident))
    MoveJoinedEnds(*line, vertex.Pt(), v);
  vertex.x += v.x;
  vertex.y += v.y;
  line->flags |= kLineChanged;
  // The order counts: the symmetry is restored on the control points first, then the curve is
  // regenerated from them, and the lines that mirror this one follow last, when it has its final
  // shape.
  if ((line->flags & kLineSelfSymmetric) != 0) MakeSymmetric(*line);
  Regenerate(*line);
  if (IsSymLineMaster(*line)) RebuildSymLinesOf(*line);
  RedrawScene();
  Present();
}

void TDocZom::MoveJoinedEnds(const TLine& line, TPointF node, TPointF v) {
  const auto shown = ShownLines();
  for (TLineRef* ref = LineList(); ref != nullptr; ref = ref->next) {
    TLine* other = ref->line;
    // Lines outside the list or on a layer not shown keep their ends even when these coincide with
    // the node, so the drag changes nothing the user cannot see.
    if (other == nullptr || other == &line || other->vertices.empty() || shown.count(other) == 0) continue;
    for (TVertex* end : {&other->vertices.front(), &other->vertices.back()}) {
      if (!SamePoint(end->Pt(), node)) continue;
      end->x += v.x;
      end->y += v.y;
      other->flags |= kLineChanged;
      Regenerate(*other);
      break;
    }
  }
}

// Looks through the visible parts of the current layer, the same ones RebuildSymLinesOf visits, so
// the two loops must keep the same conditions.
bool TDocZom::IsSymLineMaster(const TLine& line) {
  const int layer = Dat().currentLayer;
  for (TPart* part = &pattern.first; part != nullptr; part = part->next) {
    if (part->Layer() != layer || Hidden(part->flags)) continue;
    for (const TSymLine* s = part->symLines; s != nullptr; s = s->next)
      if (s->master.record == &line) return true;
  }
  return false;
}

void TDocZom::RebuildSymLinesOf(TLine& line) {
  const int layer = Dat().currentLayer;
  for (TPart* part = &pattern.first; part != nullptr; part = part->next) {
    if (part->Layer() != layer || Hidden(part->flags)) continue;
    RebuildReferencing(part->symLines, &line, *part, pattern.pieces);
  }
}

// ---------------------------------------------------------------------------------------
// Keys

TDocZom::TNodeKey TDocZom::MapPointOpKey(uint32_t key) {
  // Shift changes just the arrow keys: alone they step along the nodes, with Shift they move the
  // node. The letters have fixed meanings, W, A, S, D moving and Q, E stepping.
  const bool shift = IsShiftDown() != 0;
  switch (key) {
    case KeyLeft: return shift ? TNodeKey::Left : TNodeKey::Previous;
    case KeyRight: return shift ? TNodeKey::Right : TNodeKey::Next;
    case KeyUp: return shift ? TNodeKey::Up : TNodeKey::Previous;
    case KeyDown: return shift ? TNodeKey::Down : TNodeKey::Next;
    case 'A': return TNodeKey::Left;
    case 'D': return TNodeKey::Right;
    case 'W': return TNodeKey::Up;
    case 'S': return TNodeKey::Down;
    case 'Q': return TNodeKey::Previous;
    case 'E': return TNodeKey::Next;
    case KeyReturn: return TNodeKey::Enter;
    case KeyInsert: return TNodeKey::Insert;
    case KeyDelete: return TNodeKey::Delete;
    default: return TNodeKey::None;
  }
}

// Returns 1 when the key was used up and 0 to let it pass on. A mapped key counts as used even
// when it had no effect, for instance with no current line.
int TDocZom::PointOpOnKeyDown(uint32_t key) {
  if (step < 2) return 0;
  const TNodeKey action = MapPointOpKey(key);
  if (action == TNodeKey::None) return 0;
  TLine* line = CurrentLine();
  if (line == nullptr) return 1;
  if (!CurrentLineShown()) {
    // The layer shown changed under the current node: the keys leave it alone until its
    // layer is shown again.
    RefuseNodeNotShown();
    return 1;
  }
  // Delete is the one action that works on the range; the others drop it and go on with the
  // current node alone.
  if (action != TNodeKey::Delete) SetRange(CurrentNode(), CurrentNode());

  const bool caps = (CurrentKeyState() & KeyStateCapsLock) != 0;
  // Without Caps Lock a key press moves the node by one screen pixel, in world units: at scale 0.5
  // that is 2. A scale that is not positive gives 0, which the lambda below takes as no move.
  const float unit = caps ? kCapsStep : (view.scale > 0.0f ? 1.0f / view.scale : 0.0f);
  auto move = [&](float dx, float dy) {
    if (unit == 0.0f) return;
    MoveCurrentNode({dx * unit, dy * unit});
    ShowNodeCoords(0);
  };
  switch (action) {
    case TNodeKey::Left: move(-1, 0); break;
    case TNodeKey::Right: move(1, 0); break;
    case TNodeKey::Up: move(0, 1); break;
    case TNodeKey::Down: move(0, -1); break;
    case TNodeKey::Previous: StepNode(-1); break;
    case TNodeKey::Next: StepNode(1); break;
    case TNodeKey::Enter: BreakOrJoinAtNode(); break;
    case TNodeKey::Insert:
      // The new node goes between the current node and the one before it, so node 0 has no place
      // for it. The index stays the same and then names the inserted node, whose point becomes the
      // new reference for displacements.
      if (CurrentNode() > 0 && CurrentNode() < Count(*line)) {
        AddVertex(0, CurrentNode(), *line);
        SetLastNodePoint(line->vertices[static_cast<std::size_t>(CurrentNode())].Pt());
        ShowNodeCoords(0);
        ShowEditedLine(*line);
      }
      break;
    case TNodeKey::Delete: DeleteNodes(); break;
    case TNodeKey::None: break;
  }
  return 1;
}

void TDocZom::StepNode(int delta) {
  TLine* line = CurrentLine();
  TLineRef* list = LineList();
  if (line == nullptr || list == nullptr) return;
  int node = CurrentNode() + delta;
  if (node < 0 || node >= Count(*line)) {
    // The neighbouring line of the list, wrapping at both ends.
    TLineRef* at = list;
    TLineRef* prev = nullptr;
    while (at != nullptr && at->line != line) {
      prev = at;
      at = at->next;
    }
    TLineRef* target = nullptr;
    if (delta > 0) {
      // Past the last line of the list the forward step begins again at the head; this also covers
      // a current line that is no longer listed.
      target = at != nullptr && at->next != nullptr ? at->next : list;
    } else {
      target = prev;
      if (target == nullptr)
        for (target = list; target->next != nullptr; target = target->next) {
        }
    }
    line = target->line;
    if (line == nullptr || line->vertices.empty()) return;
    // The neighbour is entered at its near end: going forward from the last node leads to node 0
    // of the next line, going backward from node 0 to the last node of the line before.
    node = delta > 0 ? 0 : Count(*line) - 1;
  }
  SetCurrent(line, node);
  SetRange(node, node);
  // A node near an edge of the window brings the view along.
  const TPointI p = WorldToScreen(line->vertices[static_cast<std::size_t>(node)].Pt());
  // Shifts of the origin in pixels. With client.left at 0 and the node at x = 30, sx becomes 70
  // and the node lands at 100; a node at 50 or more from the edges leaves the view alone.
  int sx = 0, sy = 0;
  if (p.x < client.left + kEdgeReach) sx = client.left + kEdgeInset - p.x;
  else if (p.x > client.right - kEdgeReach) sx = client.right - kEdgeInset - p.x;
  if (p.y < client.top + kEdgeReach) sy = client.top + kEdgeInset - p.y;
  else if (p.y > client.bottom - kEdgeReach) sy = client.bottom - kEdgeInset - p.y;
  if (sx != 0 || sy != 0) {
    SetOrigin({view.screenOrigin.x + sx, view.screenOrigin.y + sy});
    RedrawScene();
  }
  ShowNodeCoords(1);
  Present();
}

// On entry index tells which end to join, 0 for the start and another value for the end. The join
// may renumber the vertices, so callers must go on with the index it hands back. Returns false
// when nothing was joined, with no references dropped.
bool TDocZom::JoinAtEnd(TPart& part, int kind, TLine& line, int& index) {
  const auto before = LinesOf(part);
  bool joined = false;
  if (kind == kKindOutlineLine) {
    joined = JoinOutlineNeighbour(index != 0, part, line, pattern.pieces, index);
  } else {
    joined = JoinNearInnerLine(part, line, index, pattern.pieces, Smoother().pointTolerance);
  }
  if (!joined) return false;
  ForgetLinesGone(before, part);
  line.flags |= kLineChanged;
  return true;
}

void TDocZom::ForgetLinesGone(const std::unordered_set<const TLine*>& before, const TPart& part) {
  // The set taken before the edit may hold lines that have since been freed, so the pointers are
  // compared and not followed. Without this step the list would keep references to them, and the
  // next pick or redraw would read through those.
  const auto after = LinesOf(part);
  for (const TLine* l : before)
    if (after.count(l) == 0) RemoveLineRef(LineList(), l);
}

void TDocZom::RefuseBreakAtNode() {
  BeepHigh();
  Shell().SetPaneText(kPromptPane, " 此节点与线端重合，断开后将留下只有一个点的线！");
}

void TDocZom::RefuseNodeNotShown() {
  BeepHigh();
  Shell().SetPaneText(kPromptPane, " 当前节点不在显示的图层上，请切换回它的图层或按Esc键退出.");
}

void TDocZom::BreakOrJoinAtNode() {
  TLine* line = CurrentLine();
  if (line == nullptr) return;
  // Graded copies can be listed and have their nodes moved, but they cannot be broken or joined.
  if ((line->flags & kLineGradedCopy) != 0) {
    BeepHigh();
    return;
  }
  int node = CurrentNode();
  const int n = Count(*line);
  // An inner node breaks the line, an end node joins it to a neighbour: with 5 vertices nodes 1 to
  // 3 break, 0 and 4 join.
  if (node > 0 && node < n - 1) {
    int kind = 0;
    TPart* part = FindLinePart(pattern, line, kind);
    if (part == nullptr) return;
    // Has to be taken before the split, as ForgetLinesGone finds the vanished lines by comparing
    // it with the part afterwards.
    const auto before = LinesOf(*part);
    TLine* second = SplitAtVertexKeepingRecords(*part, *line, node, pattern.pieces);
    if (second == nullptr) {
      RefuseBreakAtNode();
      return;
    }
    line->flags |= kLineChanged;
    second->flags |= kLineChanged;
    // A curve split on its course may end its first half after more or fewer nodes: the
    // current node stays at the break.
    node = Count(*line) - 1;
    SetCurrent(line, node);
    SetRange(node, node);
    ForgetLinesGone(before, *part);
    for (TLineRef* ref = LineList(); ref != nullptr; ref = ref->next) {
      if (ref->line != line) continue;
      // Starting from a null head makes a separate reference, which is then linked in right after
      // the first half. StepNode thus walks across the break from the first half into the second.
      TLineRef* added = nullptr;
      NewLineRef(added)->line = second;
      added->next = ref->next;
      ref->next = added;
      break;
    }
  } else {
    int kind = 0;
    TPart* part = FindLinePart(pattern, line, kind);
    if (part == nullptr || !JoinAtEnd(*part, kind, *line, node)) return;
    SetCurrent(line, node);
    SetRange(node, node);
    Regenerate(*line);
  }
  RedrawScene();
  Present();
  // The marker is drawn on the window and not into the scene, so it comes after Present, which
  // would paint over it.
  if (node < Count(*line)) DrawMarkerBoxOnWindow(line->vertices[static_cast<std::size_t>(node)].Pt());
}

void TDocZom::DeleteNodes() {
  TLine* line = CurrentLine();
  if (line == nullptr) return;
  const int n = Count(*line);
  int a = RangeStart(), b = RangeEnd();
  if (a == b) {
    // The end nodes cannot be deleted, nor can a line fall below two points.
    if (a <= 0 || a >= n - 1 || n <= 2) return;
    DeleteVertex(*line, a);
    // The index now names the node that followed the deleted one: after deleting node 3 of 6,
    // vertex 3 is the former node 4. Its point becomes the new reference for displacements.
    SetLastNodePoint(line->vertices[static_cast<std::size_t>(std::min(a, Count(*line) - 1))].Pt());
    ShowNodeCoords(0);
    ShowEditedLine(*line);
    return;
  }
  if (a > b) std::swap(a, b);
  a = std::max(a, 0);
  b = std::min(b, n - 1);
  // A range such as 4 to 5 has no node between its ends, so there is nothing to take out.
  if (b - a < 2) return;
  ResampleRange(*line, a, b, 0);
  line->flags |= kLineChanged;
  SetCurrent(line, b);
  SetRange(a, b);
  ShowEditedLine(*line);
}

// ---------------------------------------------------------------------------------------
// Right button and the menus

void TDocZom::PointOpOnRButtonDown(uint32_t flags) {
  // A range on a line the layer shown does not show is no range shown: the step ends.
  if (step == 1 || (step >= 2 && (RangeStart() == RangeEnd() || !CurrentLineShown()))) {
    CancelStep();
    return;
  }
  // The test above has sent away single nodes and lines not shown, so what is left here is a real
  // range on a visible line.
  if (step >= 2) {
    RangeMenu();
    return;
  }
  // From here on the tool is still at step 0: Ctrl opens the node menu, Alt does nothing and a
  // plain right click zooms out.
  if ((flags & kCtrl) != 0) {
    NodeMenu();
    return;
  }
  if ((flags & kAlt) == 0) ZoomBy(kZoomOut, false);
}

void TDocZom::RangeMenu() {
  const TPointI screen = ClientToScreen(canvas, cur.lastMouse);
  switch (TrackPopup(kPopupMenuId, kRangeSubmenu, screen, canvas)) {
    case kCmdPull: PullNodes(); break;
    case kCmdAdd: AddNodes(); break;
    case kCmdReduce: ReduceNodes(); break;
    case kCmdCorner: MakeCornerNodes(); break;
    default: RemovePendingFor(canvas); break;
  }
}

namespace {

// The range of the current line in order and inside its points; false for fewer than two.
bool OrderedRange(const TLine* line, int start, int end, int& a, int& b) {
  if (line == nullptr) return false;
  // Sorts the ends and clips them to the vertices: start 7 and end 2 on a line of 6 vertices
  // become a = 2 and b = 5. A range that shrinks to one node is refused, and the callers then
  // leave the line untouched.
  a = std::max(std::min(start, end), 0);
  b = std::min(std::max(start, end), static_cast<int>(line->vertices.size()) - 1);
  return b > a;
}

}  // namespace

void TDocZom::PullNodes() {
  TLine* line = CurrentLine();
  int a = 0, b = 0;
  if (!OrderedRange(line, RangeStart(), RangeEnd(), a, b)) return;
  // Fairing needs at least one node between the ends; two neighbouring nodes are left as they are,
  // and the line is just regenerated.
  if (b - a >= 2) FairVertexRange(line->vertices, a, b, kPullLimit);
  line->flags |= kLineChanged;
  SetRange(a, b);
  ShowEditedLine(*line);
}

void TDocZom::AddNodes() {
  TLine* line = CurrentLine();
  int a = 0, b = 0;
  if (!OrderedRange(line, RangeStart(), RangeEnd(), a, b)) return;
  // Counted beforehand so that the range can grow with the line: if 2 to 5 gains three nodes, it
  // becomes 2 to 8 and still covers the same stretch.
  const int before = Count(*line);
  EditRange(0, 0, a, *line, b);
  line->flags |= kLineChanged;
  SetRange(a, b + Count(*line) - before);
  if (CurrentNode() >= Count(*line)) SetCurrent(line, Count(*line) - 1);
  ShowEditedLine(*line);
}

void TDocZom::ReduceNodes() {
  TLine* line = CurrentLine();
  int a = 0, b = 0;
  if (!OrderedRange(line, RangeStart(), RangeEnd(), a, b)) return;
  ResampleRange(*line, a, b, kReduceAmount);
  line->flags |= kLineChanged;
  SetRange(a, b);
  // The line may have become shorter than the index of the current node, which is then pulled back
  // to the last vertex.
  if (CurrentNode() >= Count(*line)) SetCurrent(line, Count(*line) - 1);
  ShowEditedLine(*line);
}

void TDocZom::MakeCornerNodes() {
  TLine* line = CurrentLine();
  int a = 0, b = 0;
  if (!OrderedRange(line, RangeStart(), RangeEnd(), a, b)) return;
  MakeCorner(*line, a, b);
  line->flags |= kLineChanged;
  SetRange(a, b);
  if (CurrentNode() >= Count(*line)) SetCurrent(line, Count(*line) - 1);
  ShowEditedLine(*line);
}

void TDocZom::NodeMenu() {
  // Works on what lies under the cursor, not on the current node: a line gives the full menu for
  // its nearest node, a part or empty ground just quick draw. Each command commits its own undo
  // step, and only if it changed something.
  pick.filter = kNodeMenuPick;
  const int kind = HitTest();
  TPart* part = pick.part;
  TLine* line = nullptr;
  int node = -1;
  std::vector<int> disabled;
  TPointI at = cur.lastMouse;
  if ((kind == kPickOutlineLine || kind == kPickInnerLine) && part != nullptr && pick.object != nullptr) {
    line = static_cast<TLine*>(pick.object);
    const int n = Count(*line);
    if (n == 0) return;
    // The insertion index names the gap the cursor lies in, so the nearest node is sought between
    // the two at its sides: index 3 compares vertices 2 and 3, and a tie goes to the lower.
    // Clamping keeps both valid at the ends, where they may be the same vertex.
    const int i = VertexInsertIndex(line->vertices, cur.world);
    const int lo = std::clamp(i - 1, 0, n - 1), hi = std::clamp(i, 0, n - 1);
    auto dist = [&](int k) {
      const TPointF p = line->vertices[static_cast<std::size_t>(k)].Pt();
      return std::hypot(p.x - cur.world.x, p.y - cur.world.y);
    };
    node = dist(hi) < dist(lo) ? hi : lo;
    const TPointF p = line->vertices[static_cast<std::size_t>(node)].Pt();
    DrawMarkerBoxOnWindow(p);
    const TPointI px = WorldToScreen(p);
    at = {px.x + 12, px.y - 6};
    // An end node can be joined or made to coincide but not broken; an inner node can be broken
    // but has no free end to join.
    const bool end = node == 0 || node == n - 1;
    if (end) disabled.insert(disabled.end(), {kCmdBreak, kCmdCornerPoint});
    else disabled.insert(disabled.end(), {kCmdCoincide, kCmdJoin});
    // A closed line's start node is no free end: there is nothing to join there.
    if (end && IsClosedLine(*line)) disabled.push_back(kCmdJoin);
    if (line->vertices[static_cast<std::size_t>(node)].IsCorner()) disabled.push_back(kCmdCornerPoint);
    else disabled.push_back(kCmdArcPoint);
    if ((line->flags & kLineTidied) != 0) disabled.push_back(kCmdQuickDraw);
  } else {
    // No line was hit, so every command that needs a node is turned off and quick draw alone may
    // remain.
    for (int id : kNodeCommands)
      if (id != kCmdQuickDraw) disabled.push_back(id);
    if (kind == kPickPart && part != nullptr) {
      if (FirstUnsmoothedLine(*part) == nullptr) disabled.push_back(kCmdQuickDraw);
    } else {
      // A null part tells QuickDrawLine to treat the whole layer.
      part = nullptr;
    }
  }

  const int command = TrackWithStates(kNodeSubmenu, ClientToScreen(canvas, at), canvas, disabled);
  // Nothing was chosen. Presenting again wipes the marker box that was drawn on the window.
  if (command == 0) {
    RemovePendingFor(canvas);
    if (line != nullptr) Present();
    return;
  }
  const int lineKind = kind;
  // Dereferences part and line, so it may be called just where line is set; a set line implies a
  // part, since both were tested together at the pick.
  auto commit = [&] {
    LineChanged(*part, *line, pattern.pieces);
    CommitEdit();
  };
  switch (command) {
    case kCmdArcPoint:
    case kCmdCornerPoint: {
      if (line == nullptr) break;
      uint32_t& f = line->vertices[static_cast<std::size_t>(node)].flags;
      const uint32_t old = f;
      if (command == kCmdArcPoint) f &= ~kVertexCorner;
      else f |= kVertexCorner;
      // Choosing the state the node already has commits nothing, so no empty undo step arises.
      if (f != old) commit();
      break;
    }
    case kCmdJoin: {
      if (line == nullptr) break;
      // A copy is passed because the join writes to the index.
      int index = node;
      bool joined = false;
      if (lineKind == kPickOutlineLine) joined = JoinOutlineNeighbour(node != 0, *part, *line, pattern.pieces, index);
      else joined = JoinNearInnerLine(*part, *line, index, pattern.pieces, Smoother().pointTolerance);
      if (joined) commit();
      break;
    }
    case kCmdBreak: {
      if (line == nullptr) break;
      const auto before = LinesOf(*part);
      if (SplitAtVertexKeepingRecords(*part, *line, node, pattern.pieces) != nullptr) {
        line->flags &= ~kLineChanged;
        ForgetLinesGone(before, *part);
        commit();
      } else {
        RefuseBreakAtNode();
      }
      break;
    }
    case kCmdCoincide:
      if (line != nullptr) MakeNodesCoincide(*part, lineKind, *line, node);
      break;
    case kCmdFindCorner:
      if (line != nullptr) {
        // A search that finds no corner leaves the corner bits as they were.
        const std::vector<TVertex> before = line->vertices;
        if (MarkCornerNear(node, *line)) commit();
        else line->vertices = before;
      }
      break;
    case kCmdFindNotch:
      if (line != nullptr && lineKind == kPickOutlineLine) FindNotches(*part, *line, node);
      break;
    case kCmdQuickDraw: QuickDrawLine(part, line); break;
    default: break;
  }
  if (line != nullptr) Present();
}

void TDocZom::MakeNodesCoincide(TPart& part, int kind, TLine& line, int node) {
  // The clicked node is the fixed one: its whole vertex, flags included, is copied onto the ends
  // of the neighbours, and its own line stays unchanged.
  const TVertex v = line.vertices[static_cast<std::size_t>(node)];
  const int n = Count(line);
  std::vector<TLine*> changed;
  bool equal = false;
  auto take = [&](TLine& other, TVertex& end) {
    // The comparison is exact and includes the flags, so an end at the same place but with another
    // corner state is still overwritten and counts as a change.
    if (end.x == v.x && end.y == v.y && end.flags == v.flags) {
      equal = true;
      return;
    }
    end = v;
    changed.push_back(&other);
  };
  if (kind == kPickOutlineLine) {
    if (node != 0 && node != n - 1) return;
    // The last node meets the start of the next outline line, the first node the end of the line
    // before, going round the ring.
    TLine* other = node == n - 1 ? NextInRing(part, line) : PreviousInRing(part, line);
    if (other == nullptr || other == &line || other->vertices.empty()) return;
    take(*other, node == n - 1 ? other->vertices.front() : other->vertices.back());
  } else {
    const float tolerance = Smoother().pointTolerance;
    for (TLine* other = part.innerLines; other != nullptr; other = other->next) {
      if (other == &line || other->vertices.empty()) continue;
      auto near = [&](const TVertex& e) { return std::hypot(e.x - v.x, e.y - v.y) <= tolerance; };
      // The start of a line is tried first, so when both of its ends lie within the tolerance, the
      // start is the one taken.
      if (near(other->vertices.front())) take(*other, other->vertices.front());
      else if (near(other->vertices.back())) take(*other, other->vertices.back());
    }
  }
  if (changed.empty()) {
    // The tone means that the neighbouring ends coincided already; when no end was within reach,
    // the command ends silently.
    if (equal) BeepHigh();
    return;
  }
  // The lines are processed after all the ends have been copied, and a single commit follows, so
  // one undo takes back the whole command.
  for (TLine* other : changed) LineChanged(part, *other, pattern.pieces);
  CommitEdit();
}

void TDocZom::FindNotches(TPart& part, TLine& line, int node) {
  TPointF tip{};
  // The cut changes the line and yields the tip, so the order is fixed: cut, let the part follow
  // the changed line, then place the notch at the tip. When nothing is cut out, the part is left
  // alone and no undo step is made.
  if (!CutOutNotch(node, tip, line)) return;
  LineChanged(part, line, pattern.pieces);
  const TDat& dat = Dat();
  NewNotchAt(tip, part, (front.setup.cutFlags & kCutMarks) != 0, dat.markDepth, dat.markAngle);
  CommitEdit();
}

// The scope follows from the arguments: a part with a line tidies that line, a part alone smooths
// its lines, and neither treats the visible parts of the current layer.
void TDocZom::QuickDrawLine(TPart* part, TLine* line) {
  bool changed = false;
  if (line != nullptr && part != nullptr) {
    if (Tidy(*line)) {
      LineChanged(*part, *line, pattern.pieces);
      changed = true;
    }
  } else if (part != nullptr) {
    if (SmoothLines(*part)) {
      Rebuild(*part, pattern.series, pattern.pieces, kGlyph);
      changed = true;
    }
  } else {
    const int layer = Dat().currentLayer;
    for (TPart* p = &pattern.first; p != nullptr; p = p->next) {
      if (p->Layer() != layer || Hidden(p->flags) || !SmoothLines(*p)) continue;
      Rebuild(*p, pattern.series, pattern.pieces, kGlyph);
      HighlightPartOutline(*p);
      changed = true;
    }
  }
  // Reached by all three cases, so even a whole layer gives one undo step, and a run that changed
  // nothing gives none.
  if (!changed) return;
  RedrawScene();
  Present();
  PushUndo();
}
