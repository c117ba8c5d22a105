// Scan input: a traced scan (the tracer's result) into the pattern, and the move-and-turn
// tool of a reference-line group.
#include "io/tdocref.h"

#include <cmath>
#include <string>

#include "document/globals.h"
#include "document/shellhooks.h"
#include "document/tdat.h"
#include "geometry/arcs.h"
#include "geometry/chain.h"
#include "geometry/paths.h"
#include "geometry/transform.h"
#include "document/tvector.h"
#include "io/savenotice.h"
#include "model/contour.h"
#include "model/elements.h"
#include "model/kindxform.h"
#include "model/line.h"
#include "model/part.h"
#include "model/stitchmark.h"
#include "platform/feedback.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/windows.h"

namespace {

constexpr uint32_t kGroupColour = 0x808080u;
// "图象中黑色部分太多，没有求出中心线……": a scan whose centre lines were left out.
constexpr int kTextTooMuchInk = 33090;
constexpr uint32_t kHeldGroupColour = 0xA000A0u;
// A traced inner piece counts as a stitch mark when it is a circle whose points lie this
// close to it (0.01 mm).
constexpr float kStitchCircleDistance = 150.0f;

// Only the two chains move; a result's outline points stay unshifted, so after this they no longer
// match the chains.
void MoveResult(std::vector<TTraceResult>& results, TPointF offset) {
  for (TTraceResult& r : results) {
    MoveChain(r.pieces, offset);
    MoveChain(r.inner, offset);
  }
}

// A new group at the end of the list holding the chain (taken over); none for an empty chain.
TRefGroup* AddGroup(TRefGroup*& groups, TPolyline* chain) {
  // Returning before NewRefGroup keeps empty groups out of the list, so callers may pass whatever
  // Take gave them.
  if (chain == nullptr) return nullptr;
  TRefGroup* group = NewRefGroup(groups);
  group->colour = kGroupColour;
  group->chain = chain;
  return group;
}

// Takes the chain out of its owner.
TPolyline* Take(TPolyline*& chain) {
  // Clearing the owner's pointer passes ownership on: FreeResults later frees the chains still in
  // the results, and would otherwise free one that a group now holds.
  TPolyline* c = chain;
  chain = nullptr;
  return c;
}

// Why the tracer made nothing of a file, as the user reads it; empty when it was not refused.
std::string RefusalReason(const TVector& tracer) {
  const TDibSize& size = tracer.refusedSize;
  switch (tracer.refusal) {
    case TVector::TRefusal::kNone: return {};
    case TVector::TRefusal::kCannotOpen: return kWhyUnreadable;
    case TVector::TRefusal::kNotBitmap: return "不是能读入的 BMP 位图（格式不对或文件已损坏）。";
    case TVector::TRefusal::kNotOneBit:
      return "扫描输入只读单色（1 位）的 BMP 位图，这个文件是 " + std::to_string(size.bitsPerPixel) + " 位的。";
    case TVector::TRefusal::kTooLarge:
      return "图象太大：" + std::to_string(size.width) + " × " + std::to_string(size.height) +
             " 像素，扫描输入最多读 " + std::to_string(TVector::kMaxPixels) + " 像素（400 dpi 的 A0 幅面）。";
  }
  // Reached only when refusal holds a value with no case above.
  return {};
}

// A file the tracer refused: the refusal tone (not for one that could not be opened) and a
// warning that names the file and why. A file that is not there is passed over in silence.
void TellRefused(const std::string& path, const TVector& tracer) {
  if (tracer.refusal == TVector::TRefusal::kNone) return;
  if (tracer.refusal == TVector::TRefusal::kCannotOpen) {
    if (FileExists(path) == 0) return;
  } else {
    BeepHigh();
  }
  TellNotRead(path, RefusalReason(tracer));
}

// Puts the prompt pane's text back when a command or loop ends.
struct TPromptPane {
  explicit TPromptPane(int32_t prompt) : prompt(prompt) {}
  // Runs on every way out of the scope, early returns included. The prompt number is copied at
  // construction, so later changes to the source do not matter.
  ~TPromptPane() { Shell().SetPaneText(3, LoadString(prompt)); }
  int32_t prompt;
};

}  // namespace

TDocRef::TDocRef() = default;
TDocRef::~TDocRef() = default;

TLine* TDocRef::NewTracedLine(TLine*& list, TBasePoint* basePoint, const std::vector<TPointF>& pts) {
  // The settings' line style and curve type: the input kind is the trace input's alone.
  const TDat& dat = Dat();
  TLine* line = NewLine(list, dat.LineColour(dat.colourIndex));
  line->basePoint = basePoint;
  InitLineFromPoints(*line, dat.traceCurveType, 0, pts);
  return line;
}

bool TDocRef::AddTracedStitchMark(TDZ*& list, TBasePoint* basePoint, const std::vector<TPointF>& pts) {
  TPointF centre;
  float size = 0;
  // centre and size count only after a non-zero result. On false the list is untouched, and the
  // callers make a line from the same points instead.
  if (IsSmallCircle(pts, centre, size, Vector().params.maxStitchSize, kStitchCircleDistance) == 0) return false;
  const bool cut = (front.setup.cutFlags & kCutStitchMarks) != 0;
  NewStitchMarkAt(list, centre, basePoint, cut, size);
  return true;
}

int TDocRef::LoadScanFile(const std::string& path) {
  TBusyCursor busy;
  TPromptPane pane(lastPrompt);
  const int built = TraceAndBuild(path, 1, TPointF{0, 0});
  // The snapshot follows the build so that it holds the new elements, and comes before any message
  // box.
  PushUndo();
  if (built == 0) TellRefused(path, Vector());
  else if (Vector().centreLinesLeftOut) MessageBoxId(kTextTooMuchInk, kBoxInform);
  return built;
}

int TDocRef::TraceAndBuild(const std::string& name, int fullPath, TPointF offset) {
  TVector& tracer = Vector();
  // Layer 3 counts twice: Trace leaves outlines unsplit there in mode 1, and the test below sends
  // the result to reference lines or loose lines instead of parts.
  const int layer3 = Dat().currentLayer == 3 ? 1 : 0;
  // A failed trace returns before the pattern is touched.
  if (tracer.Trace(name, layer3, fullPath) == 0) return 0;
  if (layer3 != 0 || tracer.mode == 2) TraceToRefLines(offset);
  else TraceToParts(offset);
  return 1;
}

void TDocRef::LoadScanSeries(char digit, int all) {
  if (digit < '1' || digit > '9' || !HasVector()) return;
  TBusyCursor busy;
  TPromptPane pane(lastPrompt);
  TVector& tracer = Vector();
  const bool alongY = Dat().HasOption(kOptScanSeriesAlongY);
  TPointF offset{0, 0};
  TPointF extent{0, 0};
  int built = 0;
  bool leftOut = false;
  // With all set and digit '3' this runs '1', '2', '3'; with all 0 it starts at '3' and runs once.
  for (char d = all != 0 ? '1' : digit; d <= digit; ++d) {
    const std::string name = std::string(1, d) + ".bmp";
    const int layer3 = Dat().currentLayer == 3 ? 1 : 0;
    if (tracer.Trace(name, layer3, 0) == 0) {
      TellRefused(tracer.folder + name, tracer);
      // The offset has not advanced yet, so the next readable scan takes this one's place and no
      // gap remains.
      continue;
    }
    // Gathered after each scan because the tracer's flag speaks for one trace, while the message
    // comes once at the end.
    leftOut = leftOut || tracer.centreLinesLeftOut;
    // Image rows run along world x, columns along y.
    const float alongX = static_cast<float>(tracer.imageHeight) * tracer.pixelY;
    const float acrossY = static_cast<float>(tracer.imageWidth) * tracer.pixelX;
    // Both sides grow whichever way the series runs. Two scans of 10000 by 8000 along x give a
    // view of 20000 by 16000, while the offset moves only to (10000, 0) after the first.
    extent.x += alongX;
    extent.y += acrossY;
    // Zooming comes before building because the builders draw each element as they make it.
    ZoomToWorldRect(TBoxF{0, 0, extent.x, extent.y});
    Shell().SetPaneText(3, "生成部位...");
    if (layer3 != 0 || tracer.mode == 2) TraceToRefLines(offset);
    else TraceToParts(offset);
    // Advanced only after the build, so the first scan lies at the origin and each later one
    // starts where the last one built ends.
    if (alongY) offset.y += acrossY;
    else offset.x += alongX;
    ++built;
  }
  if (built == 0) return;
  RedrawScene();
  Present();
  // One snapshot for the whole series, so a single undo step covers all its scans.
  PushUndo();
  if (leftOut) MessageBoxId(kTextTooMuchInk, kBoxInform);
}

void TDocRef::TraceToRefLines(TPointF offset) {
  TVector& tracer = Vector();
  MoveResult(tracer.results, offset);
  TPart& first = pattern.first;
  if (tracer.mode == 1 || tracer.mode == 2) {
    for (TTraceResult& r : tracer.results) {
      // Pieces and inner pieces become one chain owned by the group. A result with neither gives
      // null, and then no group is made or drawn.
      TPolyline* chain = Take(r.pieces);
      AppendToChain(chain, Take(r.inner));
      if (TRefGroup* group = AddGroup(refGroups, chain)) DrawRefGroup(*group);
    }
  } else {
    // In this branch the chains stay with the tracer: lines and marks are made from their points,
    // and FreeResults releases the chains at the end.
    for (TTraceResult& r : tracer.results) {
      for (const TPolyline* p = r.pieces; p != nullptr; p = p->next)
        DrawLine(*NewTracedLine(first.innerLines, first.basePoints, p->points));
      for (const TPolyline* p = r.inner; p != nullptr; p = p->next) {
        if (AddTracedStitchMark(first.stitchMarks, first.basePoints, p->points)) continue;
        DrawLine(*NewTracedLine(first.innerLines, first.basePoints, p->points));
      }
    }
    // The whole list is ordered, marks from before this scan included, and drawn only afterwards;
    // that is why the loop above draws lines but no marks.
    OrderByNearest(first.stitchMarks);
    DrawStitchMarks(first.stitchMarks);
  }
  if (DrawToolOverlay() == 0) Present();
  tracer.FreeResults();
}

void TDocRef::TraceToParts(TPointF offset) {
  TVector& tracer = Vector();
  MoveResult(tracer.results, offset);
  TPolyline* loose = nullptr;   // inner pieces of items without pieces
  for (TTraceResult& r : tracer.results) {
    // Without pieces there is no outline to make a part from, so the inner pieces are collected
    // across items and end up in one shared group.
    if (r.pieces == nullptr) {
      AppendToChain(loose, Take(r.inner));
      continue;
    }
    // The list starts behind the first part, which therefore stays as it is.
    TPart* part = NewPart(Dat().currentLayer, pattern.first.next);
    for (const TPolyline* p = r.pieces; p != nullptr; p = p->next) NewTracedLine(part->outlineLines, nullptr, p->points);
    if (tracer.mode == 0) {
      for (const TPolyline* p = r.inner; p != nullptr; p = p->next)
        if (!AddTracedStitchMark(part->stitchMarks, nullptr, p->points))
          NewTracedLine(part->innerLines, nullptr, p->points);
    } else {
      // Outside mode 0 the inner pieces are not copied into the part; the chain itself moves into
      // a reference-line group of its own.
      AddGroup(refGroups, Take(r.inner));
    }
    // Must wait until the outline, inner lines and marks are in the part, and comes before the
    // part is drawn.
    CompletePart(*part);
    OrderByNearest(part->stitchMarks);
    DrawPart(*part);
  }
  AddGroup(refGroups, loose);
  DrawRefGroups();
  Present();
  // Last, because the loops read the chains up to here; those handed to groups are already null in
  // the results.
  tracer.FreeResults();
}

void TDocRef::MoveRotateRefGroup(TRefGroup& group) {
  const uint32_t colour = group.colour;
  group.colour = kHeldGroupColour;
  RedrawScene();
  Present();
  TPromptPane pane(lastPrompt);
  // Every completed move or turn ends here; the snapshot is taken after the change, one for each
  // step.
  auto commit = [&] {
    RedrawScene();
    Present();
    PushUndo();
  };
  auto firstStep = [] { Shell().SetPaneText(3, " 第一步：请选择旋转中心点！"); };
  firstStep();
  // A break inside the switch leaves only the switch, so the tool ends through done alone and
  // always reaches the colour reset below.
  for (bool done = false; !done;) {
    TMsg msg;
    TakeLoopMessage(msg);   // a quit comes back as MsgDeactivated and is kept
    switch (msg.id) {
      case MsgKeyDown: {
        // One screen pixel in world units: at a scale of 0.05 an arrow key moves the group by 20.
        // A scale of zero or less falls back to 1.
        const float step = view.scale > 0 ? 1.0f / view.scale : 1.0f;
        TPointF v{0, 0};
        switch (msg.wparam) {
          case KeyLeft: v.x = -step; break;
          case KeyUp: v.y = step; break;
          case KeyRight: v.x = step; break;
          case KeyDown: v.y = -step; break;
          case KeyEscape:
            BeepLow();
            done = true;
            break;
          default: break;
        }
        // Other keys leave v at zero and so cause no redraw and no undo step.
        if (v.x != 0 || v.y != 0) {
          MoveChain(group.chain, v);
          commit();
        }
        break;
      }
      case MsgDeactivated:
        BeepLow();
        done = true;
        break;
      case MsgMouseMove:
        cur.lastMouse = LoopPoint(msg);
        TrackCursor();
        break;
      case MsgRButtonDown: {
        const TPointI p = LoopPoint(msg);
        if (PanDrag(static_cast<uint32_t>(msg.wparam), p.x, p.y) == 0) done = true;
        else Present();
        break;
      }
      case MsgMButtonDown: {
        const TPointI p = LoopPoint(msg);
        if (ZoomDrag(p.x, p.y) != 0) Present();
        break;
      }
      case MsgLButtonDown: {
        cur.lastMouse = LoopPoint(msg);
        TrackCursor();
        // Copied now because the rubber line moves cur.world on to the direction point, which is
        // read from there below.
        const TPointF centre = cur.world;
        Shell().SetPaneText(3, "第二步：请选择旋转方向点！");
        const int aimed = RubberLineFromPoint();
        firstStep();
        // Giving up the second point returns to the first step; the tool stays active.
        if (aimed == 0) break;
        const TPointF towards = cur.world;
        // The drag preview works on a copy turned into screen coordinates, so the group itself is
        // unchanged until Rotate.
        TPolyline* figure = CopyChain(group.chain);
        if (figure == nullptr) break;
        ChainToScreenBounds(figure, true);
        TPointF pixel = centre;
        WorldToScreenFloat(pixel);
        // The sign flips because world y runs up and screen y down: a direction point up and right
        // at 45 degrees gives about -0.785.
        const float base = -std::atan2(towards.y - centre.y, towards.x - centre.x);
        const float none[2] = {0, 0};
        const float angle = DragRotate(pixel, figure, base, none, none);
        FreeChain(figure);
        // The copy is already freed, so a drag that ends without a turn leaves nothing behind and
        // makes no undo step.
        if (angle == 0.0f) break;
        // Must precede Rotate, which is given only the centre and the group and no angle.
        SetCurrentRotation(angle);
        Rotate(centre, group);
        commit();
        break;
      }
      default:
        break;
    }
  }
  group.colour = colour;
  RedrawScene();
  Present();
}
