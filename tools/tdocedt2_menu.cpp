// The free connecting line's right-click menu: editing operations on the line under the
// cursor (mirror end for end or side for side, a typed length, reversed nodes, straight,
// vertical or horizontal).
#include <algorithm>
#include <cmath>
#include <vector>

#include "document/shellhooks.h"
#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "geometry/transform.h"
#include "model/line.h"
#include "model/piece.h"
#include "model/propagate.h"
#include "platform/feedback.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "resources/popupmenus.h"
#include "tools/tdocedt2.h"

namespace {

// Runs a popup menu for one line and applies the chosen edit to its control points. FreeLineMenu
// decides which items are greyed and which end was clicked, then passes control to one operation.
// The operations change the vertices and then, directly or through StraightenLine, have the
// dependent geometry brought up to date and the edit committed; reversing the nodes goes through
// its own rebuild and undo sequence instead. Where an end moves, its old position is saved first,
// because the neighbour is reconnected by it.
constexpr int kFreeLineSubmenu = 4;
constexpr int kCmdMirrorEnds = 34176;    // "头尾镜像"
constexpr int kCmdMirrorSides = 34177;   // "左右镜像"
constexpr int kCmdLength = 32841;        // "长度"
constexpr int kCmdReverseNodes = 34171;  // "节点反序"
constexpr int kCmdStraight = 32838;      // "直线"
constexpr int kCmdVertical = 32839;      // "竖线"
constexpr int kCmdHorizontal = 32840;    // "横线"
constexpr int kDistanceLength = 3;       // the distance dialog's "输入长度"
constexpr int kFreeLineMenu[] = {kCmdMirrorEnds, kCmdMirrorSides, kCmdLength, kCmdReverseNodes,
                                 kCmdStraight, kCmdVertical, kCmdHorizontal};

// Both mirror operations depend on this test: with coinciding ends there is no chord to reflect
// about, and MirrorLineEnds would divide by its squared length.
bool IsOpen(const TLine& line) {
  if (line.vertices.size() < 2) return false;
  return PtDiffer(line.vertices.front().Pt(), line.vertices.back().Pt()) != 0;
}

void RebuildDirtyPieces(TPiece* pieces) {
  for (TPiece* piece = pieces; piece != nullptr; piece = piece->next) RebuildIfDirty(*piece);
}

}  // namespace

// popupOpen_ is set just around the TrackPopup call, so the greyed list is consulted only while it
// belongs to the menu on screen.
int TDocEdt2::PopupItemState(int id) const {
  if (!popupOpen_ || std::find(std::begin(kFreeLineMenu), std::end(kFreeLineMenu), id) == std::end(kFreeLineMenu))
    return -1;
  return std::find(popupGreyed_.begin(), popupGreyed_.end(), id) == popupGreyed_.end() ? 1 : 0;
}

void TDocEdt2::FreeLineMenu(TLine& line, TPart& part, bool outline) {
  popupGreyed_.clear();
  if (line.vertices.size() == 2) popupGreyed_.push_back(kCmdStraight);
  if (!line.vertices.empty()) {
    const TVertex& f = line.vertices.front();
    const TVertex& z = line.vertices.back();
    // These tests look at the two ends alone, so a curved line whose ends are level has its
    // horizontal item greyed too, and a line with coinciding ends has both greyed.
    if (f.x == z.x) popupGreyed_.push_back(kCmdVertical);
    if (f.y == z.y) popupGreyed_.push_back(kCmdHorizontal);
  }
  if (outline) popupGreyed_.push_back(kCmdReverseNodes);
  // The end far from the click is the one the length and axis operations move.
  const bool clickNearStart = NearestLiesInFirstHalf(line.points, cur.world);
  popupOpen_ = true;
  const TPointI screen = ClientToScreen(canvas, TPointI{cur.lastMouse.x + 16, cur.lastMouse.y + 8});
  const int id = TrackPopup(kPopupMenuId, kFreeLineSubmenu, screen, canvas);
  popupOpen_ = false;
  // A greyed command is treated like a dismissed menu even if its id comes back, so the operations
  // below are not reached with it.
  if (id == 0 || std::find(popupGreyed_.begin(), popupGreyed_.end(), id) != popupGreyed_.end()) {
    // The click that closed the menu reaches no tool.
    RemovePendingFor(canvas);
    Present();
    return;
  }
  switch (id) {
    case kCmdMirrorEnds: MirrorLineEnds(line, part); break;
    case kCmdMirrorSides: MirrorLineSides(line, part); break;
    case kCmdLength: SetLineLength(line, part, outline, clickNearStart); break;
    case kCmdReverseNodes: ReverseLineNodes(line, part); break;
    case kCmdStraight: StraightenLine(line, part); break;
    case kCmdVertical:
    case kCmdHorizontal: AlignLineAxis(line, part, outline, clickNearStart, id == kCmdVertical); break;
    default: break;
  }
  Present();
}

void TDocEdt2::MirrorLineEnds(TLine& line, TPart& part) {
  if (!IsOpen(line)) {
    BeepLow();
    return;
  }
  const TPointF f = line.vertices.front().Pt(), z = line.vertices.back().Pt();
  const float dx = z.x - f.x, dy = z.y - f.y;
  const float dd = dx * dx + dy * dy;
  // About the perpendicular bisector of F-Z: the component along the chord runs the other
  // way; reversed, the line still starts at F and ends at Z.
  for (TVertex& v : line.vertices) {
    // t is the position along the chord, 0 at F and 1 at Z, and the step turns it into 1 - t. With
    // F (0,0) and Z (100,0), the point (30,10) has t 0.3 and moves to (70,10).
    const float t = ((v.x - f.x) * dx + (v.y - f.y) * dy) / dd;
    v.x -= (2.0f * t - 1.0f) * dx;
    v.y -= (2.0f * t - 1.0f) * dy;
  }
  ReverseVertices(line.vertices);
  // The ends are written back exactly, since rounding in the reflection could otherwise part them
  // from neighbours that touch them.
  line.vertices.front().x = f.x;
  line.vertices.front().y = f.y;
  line.vertices.back().x = z.x;
  line.vertices.back().y = z.y;
  LineChanged(part, line, pattern.pieces);
  CommitEdit();
}

void TDocEdt2::MirrorLineSides(TLine& line, TPart& part) {
  if (!IsOpen(line)) {
    BeepLow();
    return;
  }
  const TPointF f = line.vertices.front().Pt(), z = line.vertices.back().Pt();
  MirrorVerticesLine(line.vertices, f, z);
  // The points on the axis should not move; the last one is restored to remove any rounding. The
  // order stays as it is, because the ends keep their places.
  line.vertices.back().x = z.x;
  line.vertices.back().y = z.y;
  LineChanged(part, line, pattern.pieces);
  CommitEdit();
}

void TDocEdt2::SetLineLength(TLine& line, TPart& part, bool outline, bool clickNearStart) {
  if (line.points.size() < 2 || line.vertices.empty()) return;
  const float length = PolylineLength(line.points);
  float typed = length;
  if (InputDistance(typed, kDistanceLength) == 0) return;
  if (!(typed > 0.0f) || !(length > 0.0f) || typed == length || !std::isfinite(typed)) return;
  const TPointF oldStart = line.vertices.front().Pt(), oldEnd = line.vertices.back().Pt();
  std::vector<TPointF> points = line.points;
  // The end far from the click moves.
  if (clickNearStart) ExtendTrimEnds(points, 0.0f, typed - length);
  else ExtendTrimEnds(points, typed - length, 0.0f);
  if (points.size() < 2) return;
  // The trimmed curve points become the new control points, so a curve keeps its shape but usually
  // gains many more of them. The size test above comes first, so a failed trim leaves the line
  // untouched.
  line.vertices.clear();
  for (TPointF p : points) line.vertices.push_back({p.x, p.y, 0});
  LineChanged(part, line, pattern.pieces);
  TLine* list = outline ? part.outlineLines : part.innerLines;
  // The old end position is passed because the line itself no longer holds it; the neighbour that
  // was there is found by it.
  if (clickNearStart) ReconnectNext(list, line, oldEnd);
  else ReconnectPrev(list, line, oldStart);
  CommitEdit();
}

// Records the undo step itself rather than through CommitEdit, after the pieces marked as changed
// have been rebuilt and repainted.
void TDocEdt2::ReverseLineNodes(TLine& line, TPart& part) {
  ReverseLineKeepingRecords(part, line, pattern.pieces);
  RedrawScene();
  Present();
  RebuildDirtyPieces(pattern.pieces);
  Shell().RepaintChangedPieces();
  PushUndo();
}

void TDocEdt2::AlignLineAxis(TLine& line, TPart& part, bool outline, bool clickNearStart, bool vertical) {
  if (line.vertices.size() < 2) return;
  TVertex& f = line.vertices.front();
  TVertex& z = line.vertices.back();
  // A horizontal line made vertical (or the other way) would end where it starts.
  if ((vertical && f.y == z.y) || (!vertical && f.x == z.x)) return;
  const TPointF oldStart = f.Pt(), oldEnd = z.Pt();
  // The clicked end stays and the other takes over one of its coordinates: with the click near F
  // (10,0) and Z at (40,90), vertical moves Z to (10,90).
  TVertex& moved = clickNearStart ? z : f;
  const TVertex& other = clickNearStart ? f : z;
  if (vertical) moved.x = other.x;
  else moved.y = other.y;
  TLine* list = outline ? part.outlineLines : part.innerLines;
  if (clickNearStart) ReconnectNext(list, line, oldEnd);
  else ReconnectPrev(list, line, oldStart);
  // StraightenLine does nothing for two control points, so that case is updated and committed
  // here; with more points it drops the inner ones and commits by itself.
  if (line.vertices.size() == 2) {
    LineChanged(part, line, pattern.pieces);
    CommitEdit();
  } else {
    StraightenLine(line, part);
  }
}
