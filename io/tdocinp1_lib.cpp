// The curve and part library in the bottom strip's motif cells (tool 180) and the motif
// store of command 32848 (F5).
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "document/globals.h"
#include "document/shellhooks.h"
#include "document/tdat.h"
#include "geometry/chain.h"
#include "geometry/list.h"
#include "geometry/polygon.h"
#include "geometry/transform.h"
#include "io/tdocinp1.h"
#include "model/elements.h"
#include "model/copy.h"
#include "model/kindcopy.h"
#include "model/kindxform.h"
#include "model/line.h"
#include "model/merge.h"
#include "model/outline.h"
#include "model/part.h"
#include "model/patternq.h"
#include "model/propagate.h"
#include "model/queries.h"
#include "model/stitchmark.h"
#include "model/text.h"
#include "platform/feedback.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "resources/popupmenus.h"
#include "model/file/ptnfile.h"

namespace {

// Moves curves and whole parts between the pattern and the cells of the bottom strip. A click with
// Shift held inserts the current cell's content, and without it clears the selection; the popup
// menu stores a line, the selected contents or a whole part, or gives a line the shape of the
// cell's curve. The storing methods first settle on a target through ChooseLibraryCell, then fill
// a local TMotifCell with copies, bring its derived geometry up to date and pass it to
// StoreLibraryCell. SaveMotif follows the same path, but builds one motif from the selection and
// lets up to three clicked points set its origin, direction and anchor.
constexpr uint32_t kLibraryPick = 0x1010000u;   // lines, whole parts
constexpr uint32_t kSelectKinds = 0x3007Fu;
constexpr uint32_t kMotifSelectionKinds = 0x10019u;
constexpr uint32_t kShiftFlag = 0x4u;
constexpr int kCurveKind = 22;                 // the cell holds a line in its second list
constexpr int kPartKind = 21;                  // the cell holds outline lines
constexpr int kCmdSaveCurve = 34169;           // 曲线保存
constexpr int kCmdReplaceCurve = 34170;        // 曲线替换
constexpr int kCmdSavePart = 32809;            // 部位保存
constexpr int kLastSizeLabelCell = 6;          // cells 0 to 6 keep the circle, glyphs and label size
constexpr const char* kMenuOwnerClass = "TLIBMENU";
constexpr int kPointInputCursor = 508;

// The window that tells the popup which of its commands are greyed.
class TMenuStates : public TWindow {
 public:
  // CurveLibraryMenu sets these before it opens the popup, because OnMessage reads them while the
  // menu is being tracked.
  std::array<bool, 3> enabled{true, true, true};  // 曲线保存, 曲线替换, 部位保存

  // Answers for the one command whose id is in wparam. The handled bit is set for a greyed command
  // too: with enabled[1] false, 34170 gets MenuUpdateHandled alone, while an id that is not one of
  // the three gets 0.
  std::int64_t OnMessage(const TMsg& msg) override {
    if (msg.id != MsgInitMenu) return TWindow::OnMessage(msg);
    int index = -1;
    switch (static_cast<int>(msg.wparam)) {
      case kCmdSaveCurve: index = 0; break;
      case kCmdReplaceCurve: index = 1; break;
      case kCmdSavePart: index = 2; break;
      default: return 0;
    }
    std::int64_t state = MenuUpdateHandled;
    if (enabled[static_cast<std::size_t>(index)]) state |= MenuUpdateEnabled;
    return state;
  }
};

bool Selected(uint32_t flags) { return (flags & kFlagSelected) != 0; }

// Clears the selected bit in place and leaves the other flags; a null list is simply passed over.
template <class T>
void Deselect(T* list) {
  for (; list != nullptr; list = list->next) list->flags &= ~kFlagSelected;
}

// Shifts the positions only, so the insert runs LayoutTexts after it.
void MoveTexts(TText* texts, TPointF v) {
  for (; texts != nullptr; texts = texts->next) {
    texts->x += v.x;
    texts->y += v.y;
  }
}

void LayoutTexts(const TSizeSeries& series, TText* texts) {
  for (; texts != nullptr; texts = texts->next) Layout(&series, *texts);
}

// All lines of the list end up with the same pointer, so it has to come from the part the list is
// going into.
void SetBasePoint(TLine* lines, TBasePoint* basePoint) {
  for (; lines != nullptr; lines = lines->next) lines->basePoint = basePoint;
}
void SetBasePoint(TDZ* marks, TBasePoint* basePoint) {
  for (; marks != nullptr; marks = marks->next) marks->basePoint = basePoint;
}
void SetBasePoint(TMotif* motifs, TBasePoint* basePoint) {
  for (; motifs != nullptr; motifs = motifs->next) motifs->basePoint = basePoint;
}

// A cell curve without a chord (a closed one) cannot be fitted between two points.
bool HasChord(const TLine& line) {
  // Fewer than two vertices have no pair of ends to measure. A curve from (0,0) to (3,4) has a
  // chord of 5 and passes; one that returns to its start has 0 and fails.
  if (line.vertices.size() < 2) return false;
  const TVertex& a = line.vertices.front();
  const TVertex& b = line.vertices.back();
  return std::hypot(b.x - a.x, b.y - a.y) >= 1e-8f;
}

// Turns about the origin, from the x axis towards the y axis for a positive angle: (1,0) by a
// quarter turn becomes (0,1).
TPointF Turned(TPointF p, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  return {p.x * c - p.y * s, p.x * s + p.y * c};
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Cells

int TDocInp1::ChooseLibraryCell(bool keepFirstCells) {
  // Returns 1 when the current cell may be written. It returns 0 when no cell is current, no free
  // one can be selected, or the user declines to overwrite a filled one.
  TShellHooks& shell = Shell();
  const int n = shell.CurrentMotifCellIndex();
  if (n < 0) return 0;
  // With keepFirstCells, index 6 is kept and 7 may be written; without it only the circle and size
  // label cells are kept. A kept cell sends the choice on to a free one.
  const bool kept = keepFirstCells ? n <= kLastSizeLabelCell : (n == kCircleCell || n == kSizeLabelCell);
  if (kept) {
    if (shell.SelectFreeMotifCell() == 0) return 0;
  } else if (shell.BottomStripMode() != 0) {
    shell.ToggleBottomStripMode();
  }
  // The cell is asked for only now, since the branch above may have made another one current.
  const TMotifCell* cell = shell.CurrentMotifCell();
  if (cell != nullptr && !cell->IsEmpty() && MessageBoxKind(kBoxAsk, "确认覆盖？") != 1) return 0;
  return 1;
}

// The bounds come first because the shown size is copied from the content size they produce.
int TDocInp1::StoreLibraryCell(TMotifCell& cell) {
  cell.ComputeBounds();
  cell.shownWidth = cell.contentWidth;
  cell.shownHeight = cell.contentHeight;
  return Shell().StoreMotifCell(cell);
}

// ---------------------------------------------------------------------------------------
// Tool 180

void TDocInp1::CurveLibraryOnLButtonDown(uint32_t flags) {
  // A press that the box selection has dealt with goes no further; the rest handles a plain click.
  if (SelectByBox(flags, kSelectKinds) != 0) return;
  pick.filter = kLibraryPick;
  const int kind = HitTest();
  if (kind == kPickOutlineLine || kind == kPickInnerLine) return;
  const bool shift = (flags & kShiftFlag) != 0;
  if (shift && kind == kPickPart && pick.part != nullptr) {
    InsertLibraryItem(pick.part);
    return;
  }
  const TMotifCell* cell = Shell().CurrentMotifCell();
  // On empty canvas only a cell with outline lines can be inserted, because it has to become a
  // part of its own. With any other cell the click falls through to clearing the selection.
  if (shift && kind == 0 && cell != nullptr && cell->KindCode() == kPartKind) {
    InsertLibraryItem(nullptr);
    return;
  }
  if (ClearSelection()) {
    RedrawScene();
    Present();
  } else {
    BeepHigh();
  }
}

void TDocInp1::CurveLibraryMenu(uint32_t) {
  pick.filter = kLibraryPick;
  const int kind = HitTest();
  TPart* part = pick.part;
  if (part == nullptr || kind == 0) {
    BeepHigh();
    return;
  }
  TLine* line = kind == kPickOutlineLine || kind == kPickInnerLine ? static_cast<TLine*>(pick.object) : nullptr;
  // The class is registered once; later menus find it and skip this.
  if (FindWindowClass(kMenuOwnerClass) == nullptr) {
    TWindowClass c;
    c.name = kMenuOwnerClass;
    RegisterWindowClass(c);
  }
  // The window lives on the stack and must exist until TrackPopup returns, since it answers the
  // state queries. It is destroyed before the chosen command runs.
  TMenuStates states;
  states.Create(kMenuOwnerClass, "", 0, TRectI{}, canvas, 0);
  if (line != nullptr) {
    HighlightLine(*line);
    const TMotifCell* cell = Shell().CurrentMotifCell();
    states.enabled[2] = false;
    // Replacing acts on one line, so it is off for a selected line, and it needs a cell that holds
    // a curve.
    states.enabled[1] = !Selected(line->flags) && cell != nullptr && cell->KindCode() == kCurveKind;
  } else {
    states.enabled[0] = false;
    states.enabled[1] = false;
    // The pattern's first part is never offered for saving.
    states.enabled[2] = part != &pattern.first;
    if (states.enabled[2]) HighlightPartOutline(*part);
  }
  const TPointI at = ClientToScreen(canvas, {cur.lastMouse.x + 16, cur.lastMouse.y + 8});
  const int chosen = TrackPopup(kPopupMenuId, PopupSubmenuIndex("曲线库右键"), at, states.Handle());
  states.Destroy();
  Present();
  switch (chosen) {
    case kCmdSavePart: SavePart(*part); break;
    case kCmdSaveCurve: if (line != nullptr) SaveCurve(*line, *part); break;
    case kCmdReplaceCurve: if (line != nullptr) ReplaceCurve(*line, *part); break;
    default: RemovePendingFor(canvas); break;
  }
}

// ---------------------------------------------------------------------------------------
// Storing

void TDocInp1::SaveCurve(TLine& line, TPart& part) {
  if (ChooseLibraryCell(true) == 0) return;
  TMotifCell cell;
  // A selected line stands for the whole selection inside its part: inner lines, stitch marks,
  // motifs and texts go into the cell together. Outline lines are not among them.
  if (Selected(line.flags)) {
    cell.lines2 = CopySelected(part.innerLines);
    cell.stitchMarks = CopySelected(part.stitchMarks);
    cell.motifs = CopySelected(part.motifs);
    cell.texts = CopySelected(part.texts);
    Deselect(part.innerLines);
    Deselect(part.stitchMarks);
    Deselect(part.motifs);
    Deselect(part.texts);
    // The copies were taken while the originals were still selected, so their flags are cleared
    // separately.
    Deselect(cell.lines2);
    Deselect(cell.stitchMarks);
    Deselect(cell.motifs);
    Deselect(cell.texts);
    RebuildCellGeometry(cell);
    StoreLibraryCell(cell);
    RedrawScene();
    Present();
    return;
  }
  TLine* copy = CopyRecord(line);
  // Cuts the copy off from the part's list, so that the cell holds this one line.
  copy->next = nullptr;
  copy->flags &= ~kFlagSelected;
  Regenerate(*copy);
  cell.lines2 = copy;
  StoreLibraryCell(cell);
}

// Stores the part whole, whatever is selected in it. The derived geometry is then renewed on the
// copies, not on the part.
void TDocInp1::SavePart(TPart& part) {
  if (ChooseLibraryCell(true) == 0) return;
  TMotifCell cell;
  cell.lines = CopyList(part.outlineLines);
  cell.lines2 = CopyList(part.innerLines);
  cell.stitchMarks = CopyList(part.stitchMarks);
  cell.motifs = CopyList(part.motifs);
  cell.texts = CopyList(part.texts);
  RegenerateAll(cell.lines);
  RegenerateAll(cell.lines2);
  RebuildCirclesAll(cell.stitchMarks);
  LayoutTexts(pattern.series, cell.texts);
  StoreLibraryCell(cell);
}

void TDocInp1::ReplaceCurve(TLine& line, TPart& part) {
  const TLine* cellLine = Shell().CurrentCellLine();
  if (cellLine == nullptr || line.vertices.size() < 2) return;
  // A closed cell curve has no chord to fit onto the line's ends.
  if (!HasChord(*cellLine)) {
    BeepHigh();
    return;
  }
  // The ends are kept by value because the line's vertices are replaced below.
  const TVertex first = line.vertices.front();
  const TVertex last = line.vertices.back();
  // The fit works on a copy, so the cell keeps its own curve.
  std::vector<TVertex> vertices = cellLine->vertices;
  FitVerticesToChord(vertices, {first.x, first.y}, {last.x, last.y}, 0);
  // Writes the old ends back exactly, so that rounding in the fit cannot move the line off the
  // points it started and ended at.
  vertices.front().x = first.x;
  vertices.front().y = first.y;
  vertices.back().x = last.x;
  vertices.back().y = last.y;
  line.vertices = std::move(vertices);
  line.SetCurveType(cellLine->CurveType());
  LineChanged(part, line, pattern.pieces);
  CommitEdit();
}

// ---------------------------------------------------------------------------------------
// Inserting

void TDocInp1::InsertLibraryItem(TPart* part) {
  const TMotifCell* cell = Shell().CurrentMotifCell();
  if (cell == nullptr || cell->IsEmpty()) {
    BeepHigh();
    return;
  }
  // Brings the middle of the cell's content under the cursor. With origin x 100, width 40 and the
  // cursor at 500 the offset is 380, and the middle at 120 lands on 500.
  const TPointF offset{cur.world.x - cell->originX - cell->contentWidth / 2,
                       cur.world.y - cell->originY - cell->contentHeight / 2};
  if (part != nullptr) {
    // Inside an existing part the cell's outline lines become inner lines as well, so the part
    // keeps its own outline.
    TLine* lines = CopyList(cell->lines);
    AppendToList(lines, CopyList(cell->lines2));
    SetBasePoint(lines, part->basePoints);
    // Moving comes before RegenerateAll, so that the points are derived from the final place.
    MoveAll(lines, offset);
    RegenerateAll(lines);
    AppendToList(part->innerLines, lines);
    TDZ* marks = CopyList(cell->stitchMarks);
    SetBasePoint(marks, part->basePoints);
    for (TDZ* m = marks; m != nullptr; m = m->next) {
      m->x += offset.x;
      m->y += offset.y;
    }
    RebuildCirclesAll(marks);
    AppendToList(part->stitchMarks, marks);
    // The cell's motifs still name the base point of the part they were stored from, which
    // may be another part or gone: like the lines and stitch marks they take this part's.
    TMotif* motifs = CopyList(cell->motifs);
    SetBasePoint(motifs, part->basePoints);
    MoveAll(motifs, offset);
    AppendToList(part->motifs, motifs);
    TText* texts = CopyList(cell->texts);
    MoveTexts(texts, offset);
    LayoutTexts(pattern.series, texts);
    AppendToList(part->texts, texts);
  } else {
    BeepMid();
    // With no part under the cursor the cell becomes a new part on the current layer, and its
    // outline lines stay an outline.
    part = NewPart(Dat().currentLayer, pattern.first.next);
    part->outlineLines = CopyList(cell->lines);
    part->innerLines = CopyList(cell->lines2);
    part->stitchMarks = CopyList(cell->stitchMarks);
    part->motifs = CopyList(cell->motifs);
    part->texts = CopyList(cell->texts);
    // The outline is moved by its own call, next to MoveContents for the rest.
    MoveAll(part->outlineLines, offset);
    MoveContents(offset, *part);
    RegenerateAll(part->outlineLines);
    RegenerateAll(part->innerLines);
    RebuildCirclesAll(part->stitchMarks);
    LayoutTexts(pattern.series, part->texts);
    CompletePart(*part);
    SetPartBasePoint(part->basePoints, *part);
    BuildMirrorHalf(nullptr, *part);
  }
  DrawPart(*part);
  Present();
  // Pushed last, so that the undo step holds the inserted elements.
  PushUndo();
}

// ---------------------------------------------------------------------------------------
// Command 32848 (F5)

void TDocInp1::SaveMotif() {
  if (ChooseLibraryCell(false) == 0) return;
  TPart* part = FindSelectedPart(pattern, kMotifSelectionKinds, Dat().currentLayer);
  // The chain belongs to this method until the motif takes it, so a cancelled point input has to
  // free it.
  TPolyline* chain = part != nullptr ? SelectionToChain(*part) : nullptr;
  if (chain == nullptr) {
    BeepHigh();
    return;
  }
  // Remembered so that the pane can show the earlier prompt again after the input.
  const int32_t prompt = lastPrompt;
  Shell().SetPaneText(3, " 请输入二个定位点及固定点！");
  pointCount = 0;
  SetCursorShape(kPointInputCursor);
  const int count = InputPointList(3, 0);
  SetCursorShape(cur.cursor);
  Shell().SetPaneText(3, LoadString(prompt));
  if (count < 0) {
    FreeChain(chain);
    pointCount = 0;
    Present();
    return;
  }
  std::array<TPointF, 3> p{};
  for (int i = 0; i < count && i < 3; ++i)
    p[static_cast<std::size_t>(i)] = {points[static_cast<std::size_t>(i)].x, points[static_cast<std::size_t>(i)].y};
  pointCount = 0;

  TPointF origin;
  float angle = 0;
  if (count >= 2) {
    // The first-to-second direction becomes the x axis, the first point the origin.
    angle = -std::atan2(p[1].y - p[0].y, p[1].x - p[0].x);
    if (!std::isfinite(angle)) angle = 0;
    RotateChain(chain, p[0], angle);
    origin = p[0];
  } else {
    // With fewer than two points nothing is turned, and the box corner (x0, y0) becomes the
    // origin.
    TBoxF box;
    ChainBoundingBox(chain, box);
    origin = {box.x0, box.y0};
  }
  MoveChainBack(chain, origin);

  TMotifCell cell;
  TMotif* motif = NewMotif(cell.motifs);
  motif->flags = kElemFolds | kOutPen;
  motif->chain = chain;
  if (count >= 3) {
    // The third point takes the same shift and turn as the chain, so it keeps its place relative
    // to it. For the points above, a third at (10,20) gives (10,0), halfway along.
    const TPointF anchor = Turned({p[2].x - p[0].x, p[2].y - p[0].y}, angle);
    motif->x = anchor.x;
    motif->y = anchor.y;
    StoreLibraryCell(cell);
  } else {
    // The middle can only be read once the bounds are known, so they are computed here ahead of
    // StoreLibraryCell.
    cell.ComputeBounds();
    motif->x = cell.originX + cell.contentWidth / 2;
    motif->y = cell.originY + cell.contentHeight / 2;
    StoreLibraryCell(cell);
  }
  Present();
}
