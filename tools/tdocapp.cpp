// The finished document and its input dispatch: every canvas mouse message and every key of
// the drawing area goes to the running tool's handler by screen, event and tool state, then
// to the keys of the screen and the keys common to both screens.
#include "tools/tdocapp.h"

#include <array>
#include <cmath>
#include <initializer_list>

#include "document/globals.h"
#include "document/shellhooks.h"
#include "document/tdat.h"
#include "model/patternq.h"
#include "platform/dialogs.h"
#include "platform/feedback.h"
#include "platform/messages.h"

TDocApp::TDocApp() = default;
TDocApp::~TDocApp() = default;

namespace {

using TMouseHandler = TDocApp::TMouseHandler;
using TKeyHandler = TDocApp::TKeyHandler;

// Ties one tool state to a member function. The handler type is a parameter so that mouse tables,
// whose handlers return nothing, and key tables, whose handlers answer an int, are built by the
// same code.
template <class H>
struct TRoute {
  int state;
  H handler;
};

// A table of n entries, one per tool state, filled from (state, handler) routes.
template <std::size_t N, class H>
constexpr std::array<H, N> MakeTable(std::initializer_list<TRoute<H>> routes) {
  // The empty braces set each entry to a null member pointer. RouteMouse and RouteToolKey take
  // null to mean that the state has no handler, so a state left out of a list needs no entry of
  // its own.
  std::array<H, N> table{};
  // The state is the index, so the order of the routes is free: 115 may stand after 153. If a
  // state were listed twice, the later route would replace the earlier one. Each state has to lie
  // in 0 to N - 1, as nothing here checks it.
  for (const TRoute<H>& r : routes) table[static_cast<std::size_t>(r.state)] = r.handler;
  return table;
}

// The main keyboard's "." key.
constexpr uint32_t kKeyPeriod = 190;

// Filters of the selection clicks.
constexpr uint32_t kSelectFilterAll = 0x3007Fu;
// Kinds the Delete key looks for in the selected part.
constexpr uint32_t kDeleteFilter = 0x1007Fu;
// Knife spacing (0.01 mm) below which a trajectory cannot be filled.
constexpr int32_t kMinKnifeSpacing = 100;
constexpr int kPanePrompt = 3;

// Front-screen left button, states 0 to 195.
const auto kFrontLButton = MakeTable<TDocApp::kFrontStates, TMouseHandler>({
    {0, &TDocApp::SelectOnLButtonDown},
    {1, &TDocApp::MouseToButton},
    {20, &TDocApp::MoveOnLButtonDown},
    {21, &TDocApp::RotateOnLButtonDown},
    {22, &TDocApp::CopyOnLButtonDown},
    {23, &TDocApp::DeleteOnLButtonDown},
    {28, &TDocApp::TrimOnLButtonDown},
    {30, &TDocApp::AttributeOnLButtonDown},
    {31, &TDocApp::MeasureOnLButtonDown},
    {35, &TDocApp::PointOpOnLButtonDown},
    {103, &TDocApp::AutoEraseOnLButtonDown},
    {112, &TDocApp::ExtractOnLButtonDown},
    {116, &TDocApp::FixOnLButtonDown},
    {117, &TDocApp::FixedDistanceOnLButtonDown},
    {118, &TDocApp::SharedSegmentOnLButtonDown},
    {153, &TDocApp::AssignOnLButtonDown},
    {115, &TDocApp::CorrectOnLButtonDown},
    {121, &TDocApp::ChangeSideOnLButtonDown},
    {126, &TDocApp::AlignOnLButtonDown},
    {141, &TDocApp::HideOnLButtonDown},
    {144, &TDocApp::SymmetryControlOnLButtonDown},
    {154, &TDocApp::FrontSymmetryControlOnLButtonDown},
    {167, &TDocApp::SymmetryAxisOnLButtonDown},
    {168, &TDocApp::FlattenOnLButtonDown},
    {169, &TDocApp::TakeOutOnLButtonDown},
    {104, &TDocApp::CalibrateOnLButtonDown},
    {175, &TDocApp::TrajectoryOnLButtonDown},
    {157, &TDocApp::PartOutputOnLButtonDown},
    {172, &TDocApp::SingleOutputOnLButtonDown},
    {177, &TDocApp::PictureOnLButtonDown},
    {193, &TDocApp::PleatOnLButtonDown},
    {195, &TDocApp::FixedDartOnLButtonDown},
    {192, &TDocApp::GCodeOnLButtonDown},
    {34, &TDocApp::LineColourOnLButtonDown},
    // shape tools
    {5, &TDocApp::TwoPointArcOnLButtonDown},
    {6, &TDocApp::ThreePointArcOnLButtonDown},
    {7, &TDocApp::CircleOnLButtonDown},
    {8, &TDocApp::EllipseOnLButtonDown},
    {9, &TDocApp::RectangleOnLButtonDown},
    {11, &TDocApp::TriangleOnLButtonDown},
    {12, &TDocApp::PolygonOnLButtonDown},
    {13, &TDocApp::ParallelogramOnLButtonDown},
    {14, &TDocApp::TrapezoidOnLButtonDown},
    {156, &TDocApp::RoundStripOnLButtonDown},
    // function and construction lines
    {123, &TDocApp::FreeLineOnLButtonDown},
    {125, &TDocApp::CrossLineOnLButtonDown},
    {143, &TDocApp::SewingLineOnLButtonDown},
    {145, &TDocApp::PerpendicularOnLButtonDown},
    {146, &TDocApp::MiddleLineOnLButtonDown},
    {147, &TDocApp::CentreLineOnLButtonDown},
    {148, &TDocApp::FilletOnLButtonDown},
    {171, &TDocApp::DivisionLinesOnLButtonDown},
    {176, &TDocApp::CutterLineOnLButtonDown},
    // line editing, extend and scale
    {24, &TDocApp::FoldOnLButtonDown},
    {25, &TDocApp::CloseOnLButtonDown},
    {26, &TDocApp::OffsetOnLButtonDown},
    {27, &TDocApp::BreakOnLButtonDown},
    {101, &TDocApp::ExtendOneEndOnLButtonDown},
    {102, &TDocApp::ExtendBothEndsOnLButtonDown},
    {151, &TDocApp::ScaleOnLButtonDown},
    {161, &TDocApp::BasePointLinesOnLButtonDown},
    {165, &TDocApp::ReplaceOnLButtonDown},
    {170, &TDocApp::ParallelOnLButtonDown},
    // dimensions, point rows and line features
    {29, &TDocApp::DimensionOnLButtonDown},
    {106, &TDocApp::SeamWidthOnLButtonDown},
    {107, &TDocApp::SeamAllowanceOnLButtonDown},
    {108, &TDocApp::PointRowByCountOnLButtonDown},
    {109, &TDocApp::PointRowBySpacingOnLButtonDown},
    {110, &TDocApp::NodePointRowOnLButtonDown},
    {111, &TDocApp::SecondRowOnLButtonDown},
    {120, &TDocApp::MarkOnLButtonDown},
    {122, &TDocApp::ChamferOnLButtonDown},
    {142, &TDocApp::SlotOnLButtonDown},
    {180, &TDocApp::CurveLibraryOnLButtonDown},
    // boards, corner cut and part order
    {33, &TDocApp::LayerOrderOnLButtonDown},
    {105, &TDocApp::CornerCutOnLButtonDown},
    {132, &TDocApp::SeparateBoardsOnLButtonDown},
    {164, &TDocApp::StackBoardsOnLButtonDown},
    // split, merge and assemble parts
    {113, &TDocApp::SplitOnLButtonDown},
    {114, &TDocApp::MergeOnLButtonDown},
    {166, &TDocApp::AssembleOnLButtonDown},
    // stitch-mark tools
    {124, &TDocApp::StitchMarkLineOnLButtonDown},
    {130, &TDocApp::NeedleSizeOnLButtonDown},
    {131, &TDocApp::NeedleOrderOnLButtonDown},
});

// Front-screen right button, states 0 to 195.
const auto kFrontRButton = MakeTable<TDocApp::kFrontStates, TMouseHandler>({
    {1, &TDocApp::TraceOnRButtonDown},
    {20, &TDocApp::MoveRotateOnRButtonDown},
    {21, &TDocApp::MoveRotateOnRButtonDown},
    {30, &TDocApp::AttributeOnRButtonDown},
    {31, &TDocApp::MeasureOnRButtonDown},
    {35, &TDocApp::PointOpOnRButtonDown},
    {112, &TDocApp::ExtractOnRButtonDown},
    {153, &TDocApp::AssignOnRButtonDown},
    {116, &TDocApp::CancelSteppingOnRButtonDown},
    {117, &TDocApp::FixedDistanceOnRButtonDown},
    {118, &TDocApp::SharedSegmentOnRButtonDown},
    {126, &TDocApp::AlignOnRButtonDown},
    {144, &TDocApp::CancelSteppingOnRButtonDown},
    {154, &TDocApp::CancelSteppingOnRButtonDown},
    {177, &TDocApp::CancelSteppingOnRButtonDown},
    {194, &TDocApp::CancelStepOnRButtonDown},
    {195, &TDocApp::CancelStepOnRButtonDown},
    // shape tools
    {5, &TDocApp::TwoPointArcOnRButtonDown},
    {6, &TDocApp::ThreePointArcOnRButtonDown},
    {7, &TDocApp::CancelStepOnRButtonDown},
    {8, &TDocApp::CancelStepOnRButtonDown},
    {9, &TDocApp::CancelStepOnRButtonDown},
    {11, &TDocApp::CancelStepOnRButtonDown},
    {12, &TDocApp::PolygonOnRButtonDown},
    {13, &TDocApp::CancelStepOnRButtonDown},
    {14, &TDocApp::CancelStepOnRButtonDown},
    {156, &TDocApp::CancelStepOnRButtonDown},
    // function and construction lines
    {123, &TDocApp::FreeLineOnRButtonDown},
    {145, &TDocApp::PerpendicularOnRButtonDown},
    {146, &TDocApp::CancelStepOnRButtonDown},
    {147, &TDocApp::CancelStepOnRButtonDown},
    {148, &TDocApp::CancelStepOnRButtonDown},
    {171, &TDocApp::CancelStepOnRButtonDown},
    {176, &TDocApp::CutterLineOnRButtonDown},
    // line editing, extend and scale
    {24, &TDocApp::CancelStepOnRButtonDown},
    {101, &TDocApp::ExtendOneEndOnRButtonDown},
    {102, &TDocApp::ExtendBothEndsOnRButtonDown},
    {165, &TDocApp::CancelStepOnRButtonDown},
    {170, &TDocApp::CancelStepOnRButtonDown},
    {29, &TDocApp::CancelStepOnRButtonDown},
    {180, &TDocApp::CurveLibraryMenu},
    // boards and corner cut
    {105, &TDocApp::CancelStepOnRButtonDown},
    {132, &TDocApp::SeparateBoardsOnRButtonDown},
    {164, &TDocApp::StackBoardsOnRButtonDown},
    {130, &TDocApp::NeedleSizeOnRButtonDown},
});

// Front-screen mouse move, states 0 to 195.
const auto kFrontMouseMove = MakeTable<TDocApp::kFrontStates, TMouseHandler>({
    {1, &TDocApp::TraceOnMouseMove},
    {150, &TDocApp::MasterSlaveOnMouseMove},
    {190, &TDocApp::BasePointLinksOnMouseMove},
    {191, &TDocApp::BasePointPathOnMouseMove},
    {28, &TDocApp::TrimOnMouseMove},
    {31, &TDocApp::MeasureOnMouseMove},
    {35, &TDocApp::PointOpOnMouseMove},
    {103, &TDocApp::AutoEraseOnMouseMove},
    {112, &TDocApp::ExtractOnMouseMove},
    {117, &TDocApp::FixedDistanceOnMouseMove},
    {118, &TDocApp::SharedSegmentOnMouseMove},
    {177, &TDocApp::PictureOnMouseMove},
    // shape tools
    {5, &TDocApp::TwoPointArcOnMouseMove},
    {6, &TDocApp::ThreePointArcOnMouseMove},
    {7, &TDocApp::CircleOnMouseMove},
    {8, &TDocApp::EllipseOnMouseMove},
    {9, &TDocApp::RectangleOnMouseMove},
    {11, &TDocApp::TriangleOnMouseMove},
    {12, &TDocApp::PolygonOnMouseMove},
    {13, &TDocApp::ParallelogramOnMouseMove},
    {14, &TDocApp::TrapezoidOnMouseMove},
    {156, &TDocApp::RoundStripOnMouseMove},
    // function and construction lines
    {123, &TDocApp::FreeLineOnMouseMove},
    {145, &TDocApp::PerpendicularOnMouseMove},
    {147, &TDocApp::CentreLineOnMouseMove},
    {148, &TDocApp::FilletOnMouseMove},
    {176, &TDocApp::CutterLineOnMouseMove},
    // extend
    {101, &TDocApp::ExtendOneEndOnMouseMove},
    {29, &TDocApp::DimensionOnMouseMove},
});

// Front-screen tool keys, states 0 to 195.
const auto kFrontToolKeys = MakeTable<TDocApp::kFrontStates, TKeyHandler>({
    {0, &TDocApp::EscapeCancelsStepOnKeyDown},
    {1, &TDocApp::TraceOnKeyDown},
    {20, &TDocApp::EscapeCancelsStepOnKeyDown},
    {31, &TDocApp::MeasureOnKeyDown},
    {153, &TDocApp::AssignOnKeyDown},
    {35, &TDocApp::PointOpOnKeyDown},
    {177, &TDocApp::PictureOnKeyDown},
    {194, &TDocApp::SwallowWhileSteppingOnKeyDown},
    {195, &TDocApp::FixedDartOnKeyDown},
    // shape tools
    {5, &TDocApp::ArcOnKeyDown},
    {6, &TDocApp::ArcOnKeyDown},
    {7, &TDocApp::CircleOnKeyDown},
    {8, &TDocApp::EllipseOnKeyDown},
    {9, &TDocApp::RectangleOnKeyDown},
    {11, &TDocApp::TriangleOnKeyDown},
    {12, &TDocApp::PolygonOnKeyDown},
    {13, &TDocApp::ParallelogramOnKeyDown},
    {14, &TDocApp::TrapezoidOnKeyDown},
    {156, &TDocApp::RoundStripOnKeyDown},
    // function and construction lines
    {123, &TDocApp::FreeLineOnKeyDown},
    {145, &TDocApp::PerpendicularOnKeyDown},
    {148, &TDocApp::FilletOnKeyDown},
    {171, &TDocApp::DivisionLinesOnKeyDown},
    // line editing and extend
    {101, &TDocApp::ExtendOneEndOnKeyDown},
    {165, &TDocApp::ReplaceOnKeyDown},
    // boards
    {164, &TDocApp::StackBoardsOnKeyDown},
});

// Back-screen left button, states 0 to 201.
const auto kBackLButton = MakeTable<TDocApp::kBackLButtonStates, TMouseHandler>({
    {0, &TDocApp::PageSelectOnLButtonDown},
    {1, &TDocApp::MouseToLayoutButton},
    {173, &TDocApp::MaterialUseOnLButtonDown},
    {174, &TDocApp::KnifeLayoutOnLButtonDown},
    {197, &TDocApp::TracePointOnBackLButtonDown},
    // item, shape and point tools
    {7, &TDocApp::PageCircleOnLButtonDown},
    {9, &TDocApp::PageRectangleOnLButtonDown},
    {20, &TDocApp::PageMoveOnLButtonDown},
    {21, &TDocApp::PageRotateOnLButtonDown},
    {22, &TDocApp::PageCopyOnLButtonDown},
    {23, &TDocApp::PageDeleteOnLButtonDown},
    {30, &TDocApp::PageAttributeOnLButtonDown},
    {31, &TDocApp::PageMeasureOnLButtonDown},
    {35, &TDocApp::PagePointOpOnLButtonDown},
    {142, &TDocApp::PageSlotLineOnLButtonDown},
    {164, &TDocApp::PageStackOnLButtonDown},
    {200, &TDocApp::PageSnapEndsOnLButtonDown},
    {201, &TDocApp::PageAssignOnLButtonDown},
});

// Back-screen right button, states 0 to 197.
const auto kBackRButton = MakeTable<TDocApp::kBackRButtonStates, TMouseHandler>({
    {0, &TDocApp::PageSelectOnRButtonDown},
    {1, &TDocApp::LayoutRightButton},
    {20, &TDocApp::MoveRotateOnRButtonDown},
    {21, &TDocApp::MoveRotateOnRButtonDown},
    {35, &TDocApp::CancelSteppingOnRButtonDown},
    {197, &TDocApp::LayoutRightButton},
});

// Back-screen tool keys (only state 35 has any), states 0 to 201.
const auto kBackToolKeys = MakeTable<TDocApp::kBackLButtonStates, TKeyHandler>({
    {35, &TDocApp::PagePointOpOnKeyDown},
});

// Searched only after the running tool's own key handler has answered 0. The digits 5 to 9 go to
// LayerKey although it changes nothing for them: it still answers 1, which ends the key there.
const TDocApp::TKeyRoute kFrontScreenKeys[] = {
    {KeySpace, &TDocApp::PicturesKey},
    {KeyDelete, &TDocApp::DeleteSelectedKey},
    {KeyLeft, &TDocApp::ArrowKey},
    {KeyUp, &TDocApp::ArrowKey},
    {KeyRight, &TDocApp::ArrowKey},
    {KeyDown, &TDocApp::ArrowKey},
    {'0', &TDocApp::ClearSnapKey},
    {'1', &TDocApp::LayerKey},
    {'2', &TDocApp::LayerKey},
    {'3', &TDocApp::LayerKey},
    {'4', &TDocApp::LayerKey},
    {'5', &TDocApp::LayerKey},
    {'6', &TDocApp::LayerKey},
    {'7', &TDocApp::LayerKey},
    {'8', &TDocApp::LayerKey},
    {'9', &TDocApp::LayerKey},
    {'Z', &TDocApp::FrontZoomKey},
    {KeyAdd, &TDocApp::FrontZoomKey},
    {KeySubtract, &TDocApp::FrontZoomKey},
};

// Searched after the tool's keys while the back screen shows. Some of these handlers can answer 0,
// such as StopOutputKey on an idle page, and the key then counts as not handled by this screen.
const TDocApp::TKeyRoute kBackScreenKeys[] = {
    {KeyBack, &TDocApp::PageItemsKey},
    {KeyDelete, &TDocApp::PageItemsKey},
    {KeyEscape, &TDocApp::StopOutputKey},
    {KeySpace, &TDocApp::HideItemsKey},
    {KeyLeft, &TDocApp::RulerOriginKey},
    {KeyUp, &TDocApp::RulerOriginKey},
    {KeyRight, &TDocApp::RulerOriginKey},
    {KeyDown, &TDocApp::RulerOriginKey},
    {'Z', &TDocApp::BackZoomKey},
    {KeyAdd, &TDocApp::BackZoomKey},
    {KeySubtract, &TDocApp::BackZoomKey},
};

// Keys that mean the same on both screens. Escape also stands in the back screen's list, where it
// stops a running output; here it cancels the step, leaves the tool or clears the selection.
const TDocApp::TKeyRoute kCommonKeys[] = {
    {KeyTab, &TDocApp::TabKey},
    {KeyReturn, &TDocApp::RestoreViewKey},
    {KeyEscape, &TDocApp::EscapeKey},
    {KeyPrior, &TDocApp::RegradeKey},
    {KeyNext, &TDocApp::RegradeKey},
    {KeyEnd, &TDocApp::RegradeKey},
    {KeyHome, &TDocApp::RegradeKey},
    {kKeyPeriod, &TDocApp::OutputAsDrawnKey},
};

// The first route with the key decides, and its handler's answer is passed back: nonzero means the
// key is used up. A key without a route, or one whose route has a null handler, gives 0.
int RouteKey(TDocApp& doc, std::span<const TDocApp::TKeyRoute> routes, uint32_t key) {
  for (const TDocApp::TKeyRoute& r : routes)
    if (r.key == key) return r.handler ? (doc.*r.handler)(key) : 0;
  return 0;
}

// Calls the handler in the slot of the given state, or does nothing when that slot is null.
void RouteMouse(TDocApp& doc, std::span<const TMouseHandler> table, int32_t state, uint32_t flags) {
  // The tables differ in length, so a valid tool number can lie past the end of one. The back
  // screen's right-button table ends at state 197: with tool 200 or 201 running, a right click
  // stops here.
  if (state < 0 || static_cast<std::size_t>(state) >= table.size()) return;
  if (TMouseHandler h = table[static_cast<std::size_t>(state)]) (doc.*h)(flags);
}

// Works as RouteMouse does but hands back the handler's answer. A state outside the table and a
// null slot both give 0, so the key goes on to the keys of the screen.
int RouteToolKey(TDocApp& doc, std::span<const TKeyHandler> table, int32_t state, uint32_t key) {
  if (state < 0 || static_cast<std::size_t>(state) >= table.size()) return 0;
  TKeyHandler h = table[static_cast<std::size_t>(state)];
  return h ? (doc.*h)(key) : 0;
}

}  // namespace

// These accessors hand out views, not copies. The tables are constants that live as long as the
// program, so a span stays valid however long a caller keeps it.
std::span<const TMouseHandler> TDocApp::FrontLButtonTable() { return kFrontLButton; }
std::span<const TMouseHandler> TDocApp::FrontRButtonTable() { return kFrontRButton; }
std::span<const TMouseHandler> TDocApp::FrontMouseMoveTable() { return kFrontMouseMove; }
std::span<const TKeyHandler> TDocApp::FrontToolKeyTable() { return kFrontToolKeys; }
std::span<const TMouseHandler> TDocApp::BackLButtonTable() { return kBackLButton; }
std::span<const TMouseHandler> TDocApp::BackRButtonTable() { return kBackRButton; }
std::span<const TKeyHandler> TDocApp::BackToolKeyTable() { return kBackToolKeys; }
std::span<const TDocApp::TKeyRoute> TDocApp::FrontScreenKeys() { return kFrontScreenKeys; }
std::span<const TDocApp::TKeyRoute> TDocApp::BackScreenKeys() { return kBackScreenKeys; }
std::span<const TDocApp::TKeyRoute> TDocApp::CommonKeys() { return kCommonKeys; }

// ---------------------------------------------------------------------------------------
// Entries

void TDocApp::BackScreenWorldCursor() {
  // The back screen has no snap: the pixel in the page's view. A view without a usable
  // scale leaves the world cursor where it was.
  const float s = view.scale;
  // Written as a negated comparison so that a NaN scale is refused along with zero and negative
  // ones: each comparison with NaN is false. The second test refuses infinity.
  if (!(s > 0.0f) || !std::isfinite(s)) return;
  // Undoes the view's scale and origin. With the origin at pixel (100, 500) and a scale of 2, the
  // mouse at (300, 100) gives x = (300 - 100) / 2 = 100.
  const float x = static_cast<float>(cur.lastMouse.x - view.screenOrigin.x) / s;
  // Screen y grows downwards and page y upwards, so the mouse is subtracted from the origin: in
  // the same example y = (500 - 100) / 2 = 200.
  const float y = static_cast<float>(view.screenOrigin.y - cur.lastMouse.y) / s;
  // A very small scale can pass the first test and still overflow the division. Both coordinates
  // are stored together or not at all, so the cursor never mixes a new x with an old y.
  if (std::isfinite(x) && std::isfinite(y)) cur.world = {x, y};
}

// Brings the screen up to date after a pan. While points of a line are placed, its preview is
// drawn again between the start and end of a rubber-band pass; without points, presenting the
// picture is enough.
void TDocApp::RebuildPreviewOrPresent() {
  if (pointCount > 0) {
    BeginRubberBand();
    DrawPreviewLine();
    EndRubberBand();
  } else {
    Present();
  }
}

// Prepares the state the handlers read and then dispatches by screen. The pixel must be stored
// before the world cursor is worked out, and the world cursor before the handler runs, since
// handlers get only the flags and not the position.
void TDocApp::OnLButtonDown(uint32_t flags, int x, int y) {
  RegradeKeyRunEnded();
  cur.lastMouse = {x, y};
  cur.mousePixel = {x, y};
  // Alt is read from the keyboard and added to the mouse flags, so a handler can test it in flags
  // like the other bits.
  if (IsAltDown()) flags |= kAltFlag;
  if (cur.backScreen == 0) {
    TrackCursor();
    DispatchLButtonDown(flags);
  } else {
    BackScreenWorldCursor();
    DispatchBackScreenLButtonDown(flags);
  }
}

// The press is offered to the view's pan first and reaches the tool only when no pan came of it.
void TDocApp::OnRButtonDown(uint32_t flags, int x, int y) {
  RegradeKeyRunEnded();
  // The pan refuses while Alt is held (Alt with the right button is a tool's), so it is
  // told about Alt before it starts.
  const uint32_t panFlags = IsAltDown() ? (flags | kAltFlag) : flags;
  // With kOptButtonsPan set, panning belongs to the middle button and the right press goes
  // straight to the tool. Otherwise a nonzero answer means the drag used the press up: only the
  // picture is refreshed, and the tool must not also take it as a right click.
  if (!Dat().HasOption(kOptButtonsPan) && PanDrag(panFlags, x, y) != 0) {
    RebuildPreviewOrPresent();
    return;
  }
  cur.lastMouse = {x, y};
  if (cur.backScreen == 0) {
    if (IsAltDown()) flags |= kAltFlag;
    TrackCursor();
    DispatchRButtonDown(flags);
  } else {
    if (IsAltDown()) flags |= kAltFlag;   // Alt closes a traced contour onto its first point
    BackScreenWorldCursor();
    DispatchBackScreenRButtonDown(flags);
  }
}

// The middle button works on the view alone and is never dispatched to a tool. It pans when
// kOptButtonsPan is set and zooms by dragging otherwise.
void TDocApp::OnMButtonDown(uint32_t flags, int x, int y) {
  RegradeKeyRunEnded();
  if (Dat().HasOption(kOptButtonsPan)) {
    if (PanDrag(flags, x, y) != 0) RebuildPreviewOrPresent();
  } else if (ZoomDrag(x, y) != 0) {
    Present();
  }
}

// Unlike the button events, a move does not end a run of regrade keys, so the mouse may be moved
// between two presses of them.
void TDocApp::OnMouseMove(uint32_t flags, int x, int y) {
  cur.lastMouse = {x, y};
  cur.mousePixel = {x, y};
  if (cur.backScreen == 0) {
    TrackCursor();
    if (IsAltDown()) flags |= kAltFlag;
    DispatchMouseMove(flags);
  } else {
    BackScreenWorldCursor();
    // The back screen has no table for mouse moves. Tools 1 and 197 show the position here, and
    // for the others a move only updates the cursor.
    if (tool == 1 || tool == 197) ShowCursorPosition();
  }
}

void TDocApp::OnLButtonUp() {
  // On the back screen the first test is true, so the held records are not looked up there. On the
  // front screen a step that has just been cancelled for a lost record must not also be ended by
  // the release.
  if (cur.backScreen != 0 || DropVanishedRecords()) return;
  // Only tools that do something on release have a case. Each tests the step first, because a
  // release can also follow a press that started nothing; tool 29 also checks that picks exists
  // before it reads the first slot.
  switch (tool) {
    case 29:
      // A dimension picked in the first slot ends the step when the button comes up.
      if (step > 0 && picks && picks[0].picked.Kind() == kKindDim) {
        RedrawScene();
        CancelStep();
      }
      break;
    case 112:
      if (step == 2) ExtractOnLButtonUp();
      break;
    case 177:
      if (step > 0) PictureButtonUp();
      break;
    case 35:
      if (step == 3) {
        // Tool 35 falls back by the step it was in: a release at step 3 returns to step 2, while
        // one at step 4 returns to step 1 and shows the prompt for picking a node again.
        step = 2;
      } else if (step == 4) {
        ShowPrompt(34019);  // "请选择节点, 鼠标右键或按Esc键退出."
        step = 1;
      }
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------------------
// Dispatchers

// Every front-screen handler first looks up what its tool holds: a step whose records went
// is cancelled, and the event that finds it so is not the step's.
void TDocApp::DispatchLButtonDown(uint32_t flags) {
  if (!DropVanishedRecords()) RouteMouse(*this, kFrontLButton, tool, flags);
}
void TDocApp::DispatchRButtonDown(uint32_t flags) {
  if (!DropVanishedRecords()) RouteMouse(*this, kFrontRButton, tool, flags);
}
void TDocApp::DispatchMouseMove(uint32_t flags) {
  if (DropVanishedRecords()) return;
  // Some tools follow the mouse only while a step runs.
  switch (tool) {
    // These tools get no moves before their first click, so their handlers can count on a running
    // step.
    case 7: case 8: case 9: case 12: case 101: case 123: case 145: case 147:
      if (step <= 0) return;
      break;
    case 112:
    case 148:
      // Tools 112 and 148 need exactly step 2: at step 1 or 3 the move is dropped. Tools without a
      // case here, such as 5 or 28, get their moves at step 0 too.
      if (step != 2) return;
      break;
    default:
      break;
  }
  RouteMouse(*this, kFrontMouseMove, tool, flags);
}
// The back screen's dispatchers go straight to the table, without the lookup of held records that
// comes first on the front screen.
void TDocApp::DispatchBackScreenLButtonDown(uint32_t flags) {
  RouteMouse(*this, kBackLButton, tool, flags);
}
void TDocApp::DispatchBackScreenRButtonDown(uint32_t flags) {
  RouteMouse(*this, kBackRButton, tool, flags);
}

// Offers the key to the tool before the screen, so a running tool can take a key the screen also
// uses. With tool 20 at step 1, Esc is taken by the tool's handler; at step 0 that handler answers
// 0, the screen's list has no Esc, and the result is 0.
int TDocApp::OnFrontScreenKeyDown(uint32_t key) {
  if (!IsRegradeKey(key)) RegradeKeyRunEnded();
  // The key that finds a record gone is reported as handled. Passed on, an Esc could act a second
  // time after the step was already cancelled.
  if (DropVanishedRecords()) return 1;
  if (RouteToolKey(*this, kFrontToolKeys, tool, key) != 0) return 1;
  const int handled = RouteKey(*this, kFrontScreenKeys, key);
  // A key of the screen (Delete) may have freed what the running step holds.
  DropVanishedRecords();
  // The answer was kept before the second lookup, so cancelling a step there does not change
  // whether the key counts as handled.
  return handled;
}

// Same order as on the front screen: tool first, then screen. Only state 35 has a key handler
// here, so for the other tools the key goes straight to the screen's list.
int TDocApp::OnBackScreenKeyDown(uint32_t key) {
  if (!IsRegradeKey(key)) RegradeKeyRunEnded();
  if (RouteToolKey(*this, kBackToolKeys, tool, key) != 0) return 1;
  return RouteKey(*this, kBackScreenKeys, key);
}

// Does not end a run of regrade keys, since those keys are handled here; the two screen functions
// end it when another key comes. The held records are looked up after the handler, whichever
// screen is shown.
int TDocApp::OnCommonKeyDown(uint32_t key) {
  const int handled = RouteKey(*this, kCommonKeys, key);
  DropVanishedRecords();
  return handled;
}

// ---------------------------------------------------------------------------------------
// Handlers of this layer

void TDocApp::SelectOnLButtonDown(uint32_t flags) {
  // A nonzero answer means the click or box was used for selecting. Otherwise it counts as a click
  // on nothing and clears the selection, with a redraw only if something was selected.
  if (SelectByBox(flags, kSelectFilterAll) != 0) return;
  if (ClearSelection()) {
    RedrawScene();
    Present();
  }
}

void TDocApp::TraceOnRButtonDown(uint32_t flags) {
  // With Alt the digitizer's back button; without it the trace's own right button.
  if ((flags & kAltFlag) != 0) TraceButton(front.setup.buttons[1]);
  else TraceRightButton();
}

void TDocApp::TraceOnMouseMove(uint32_t) { ShowCursorPosition(); }

void TDocApp::TracePointOnBackLButtonDown(uint32_t) {
  // A plain point: the mouse flags do not make it a corner.
  if (pointCount > 0) {
    // Once a line is begun each click adds a point at once, with no rubber-band drag in between.
    AddTracePoint(0);
    return;
  }
  // A drag that opens a rectangle adds nothing; a click adds the point.
  TRectI r{};
  DragRubberBand(r);
  // No width or no height counts as a click. Corners at x 10 and 10, y 5 and 40 add the point; x
  // 10 and 30 with the same y add nothing. The rectangle starts as zeros, so one left untouched by
  // the drag also counts as a click.
  if (r.right - r.left == 0 || r.bottom - r.top == 0) AddTracePoint(0);
}

// Switches between the move and rotate tools, on both screens. The else matters: with two separate
// tests, the second could see the tool just set and switch straight back.
void TDocApp::MoveRotateOnRButtonDown(uint32_t) {
  if (tool == 20) SetTool(21);
  else if (tool == 21) SetTool(20);
}

// Shared by tools whose right button only cancels. Without a running step the press has no effect
// and the tool stays chosen.
void TDocApp::CancelSteppingOnRButtonDown(uint32_t) {
  if (step > 0) CancelStep();
}

void TDocApp::AlignOnRButtonDown(uint32_t) {
  if (step <= 0) return;
  // Has to be set before CancelStep, so that the cancel finds it in place.
  temps.Word(0) = 1;  // full restore
  CancelStep();
}

// Takes Esc only while a step runs. At step 0 it answers 0, which leaves the key to EscapeKey,
// where it leaves the tool.
int TDocApp::EscapeCancelsStepOnKeyDown(uint32_t key) {
  if (key != KeyEscape || step <= 0) return 0;
  CancelStep();
  return 1;
}

// Answers 1 to whatever key comes while a step runs, Esc and the regrade keys included, so none of
// them reaches the screen or common keys. Tool 194 uses it, and its way out of a step is the right
// button.
int TDocApp::SwallowWhileSteppingOnKeyDown(uint32_t) { return step != 0 ? 1 : 0; }

int TDocApp::TraceOnKeyDown(uint32_t key) { return TraceKeys(static_cast<int>(key)); }

// Keys 1 to 4 stand for layers 0 to 3. StepLayer takes a distance, not a layer: key 3 on layer 0
// gives 2 - 0 = 2, and key 1 on layer 2 gives 0 - 2 = -2.
int TDocApp::LayerKey(uint32_t key) {
  if (key >= '1' && key <= '4') {
    const int target = static_cast<int>(key - '1');
    Shell().StepLayer(target - Dat().currentLayer);
  }
  return 1;
}

int TDocApp::ArrowKey(uint32_t key) {
  if (IsCtrlDown()) BrowseXieFolder(static_cast<int>(key));
  else Shell().BottomStripArrowKey(key);
  return 1;
}

int TDocApp::PicturesKey(uint32_t) {
  TogglePictures();
  return 1;
}

// Looks only on the current layer and only for the kinds in the filter. With nothing selected
// there, Delete does nothing but still counts as handled.
int TDocApp::DeleteSelectedKey(uint32_t) {
  if (TPart* part = FindSelectedPart(pattern, kDeleteFilter, Dat().currentLayer)) DeleteSelected(part);
  return 1;
}

int TDocApp::PictureOnKeyDown(uint32_t key) { return PictureKeys(static_cast<int>(key)); }

void TDocApp::TrajectoryOnLButtonDown(uint32_t) {
  // Any page number other than 1 selects page 0, which keeps the index within the two pages used
  // here.
  const PLTC& page = pages[static_cast<std::size_t>(cur.currentPage == 1 ? 1 : 0)];
  // The limit itself is allowed: 99 is refused, and 100, which is 1 mm, goes on to the fill.
  if (page.cut.knifeSpacing < kMinKnifeSpacing) {
    // Refused, with where the spacing is set: it shows in the cut setup for sheet metal only.
    BeepHigh();
    // The hint is written before the message box opens, so it can already be read while the box
    // waits for an answer.
    Shell().SetPaneText(kPanePrompt, "轨迹线要用刀距：请到后屏的[切割设置]，材质选铁皮板，刀距设为100以上（1毫米）");
    ShowMessageBox("请将刀距设置好！", "", BoxOk, BoxIconNone);
    return;
  }
  TrajectoryFill();
}

void TDocApp::GCodeOnLButtonDown(uint32_t) { ExportGCode(); }
void TDocApp::LineColourOnLButtonDown(uint32_t flags) { ApplyLineColour(flags); }
void TDocApp::BasePointPathOnMouseMove(uint32_t) { ShowBasePointPath(); }
void TDocApp::MasterSlaveOnMouseMove(uint32_t) { ShowMasterSlave(); }
void TDocApp::BasePointLinksOnMouseMove(uint32_t) { ShowBasePointLinks(); }

int TDocApp::PageItemsKey(uint32_t key) {
  PLTC& page = pages[static_cast<std::size_t>(cur.currentPage == 1 ? 1 : 0)];
  // Items may not be moved or deleted while the page is being sent. The key is refused with a beep
  // and reported as handled, so nothing else acts on it.
  if (page.IsSending()) {
    BeepHigh();
    return 1;
  }
  const bool changed = key == KeyBack ? page.MoveSelectionToMargin() : page.DeleteSelectedItems();
  // With nothing changed no snapshot is pushed, as an Undo would then take back nothing visible.
  // The key is reported as not handled.
  if (!changed) return 0;
  // One step of the ring, so that the next Undo takes back this change and no more.
  page.PushSnapshot();
  RedrawBackScreen();
  Present();
  return 1;
}

int TDocApp::HideItemsKey(uint32_t) {
  HideSelectedItems();
  return 1;
}

int TDocApp::RulerOriginKey(uint32_t key) {
  NudgeRulerOrigin(static_cast<int>(key));
  return 1;
}

int TDocApp::RestoreViewKey(uint32_t) {
  RestoreView(IsCtrlDown() ? 0 : 3);
  return 1;
}

int TDocApp::OutputAsDrawnKey(uint32_t) {
  OutputLayerAsDrawn();
  // Only the back screen is redrawn here; on the front screen the picture is left as it is.
  if (cur.backScreen != 0) {
    RedrawBackScreen();
    Present();
  }
  return 1;
}

int TDocApp::ClearSnapKey(uint32_t) {
  ClearSnapModes();
  return 1;
}

// Shift+Z zooms in and plain Z out. Ctrl+Z does not zoom but is still reported as handled. Shift
// is tested first, so Ctrl+Shift+Z zooms in.
int TDocApp::FrontZoomKey(uint32_t key) {
  constexpr float kIn = 1.5f;
  // The reciprocal of 1.5, so that one step out cancels one step in: 1.5 x 0.6666667 is 1 within
  // rounding.
  constexpr float kOut = 0.6666667f;
  if (key == 'Z') {
    if (IsShiftDown()) ZoomBy(kIn, true);
    else if (!IsCtrlDown()) ZoomBy(kOut, true);
  } else {
    ZoomBy(key == KeyAdd ? kIn : kOut, true);
  }
  return 1;
}

// Uses the front screen's keys and factors, but the sign of the factor also carries a choice. Z
// passes 1.5 or 0.6666667; the keypad passes -1.5 or -0.6666667, where the minus asks for the
// fixed corner and does not reverse the zoom.
int TDocApp::BackZoomKey(uint32_t key) {
  constexpr float kIn = 1.5f;
  constexpr float kOut = 0.6666667f;
  if (key == 'Z') {
    if (IsShiftDown()) ZoomBackScreenBy(kIn);
    else if (!IsCtrlDown()) ZoomBackScreenBy(kOut);
  } else {
    // The keypad keys keep the lower-left corner in place.
    ZoomBackScreenBy(key == KeyAdd ? -kIn : -kOut);
  }
  return 1;
}

// The answer is turned round: 0 from StopOutputThread means a running output was told to stop, and
// becomes 1 here. That Esc therefore does not also cancel a step or leave the tool.
int TDocApp::StopOutputKey(uint32_t) {
  // While the page's output runs, Esc only asks it to stop; an idle page passes Esc on.
  return StopOutputThread(cur.currentPage == 1 ? 1 : 0) == 0 ? 1 : 0;
}

// Goes back to the previous tool. When there is none, nothing changes, but Tab is still used up.
int TDocApp::TabKey(uint32_t) {
  if (prevTool != 0) SetTool(prevTool);
  return 1;
}

// Each press undoes one thing, the innermost first. With tool 22 in a step and parts selected, the
// first Esc cancels the step, the second returns to tool 0 and the third clears the selection. The
// screen is refreshed only if something was selected.
int TDocApp::EscapeKey(uint32_t) {
  if (step > 0) {
    CancelStep();
  } else if (tool != 0) {
    SetTool(0);
  } else if (cur.backScreen == 0) {
    if (ClearLayerSelection(pattern, Dat().currentLayer)) {
      RedrawScene();
      Present();
    }
  } else if (ClearItemSelection()) {
    Present();
  }
  return 1;
}

// Page Up and Home pass negative steps, Page Down and End positive ones, with 30 in place of 1 for
// Home and End. A key that is none of the four answers 0 and changes nothing.
int TDocApp::RegradeKey(uint32_t key) {
  switch (key) {
    case KeyPrior: RegradeAndCut(-1); break;
    case KeyNext: RegradeAndCut(1); break;
    case KeyEnd: RegradeAndCut(30); break;
    case KeyHome: RegradeAndCut(-30); break;
    default: return 0;
  }
  return 1;
}
