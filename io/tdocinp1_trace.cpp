// Trace input: the digitizer button codes in tool state 1 and what they make of the trace
// buffer: lines and outlines of parts, and single elements placed on the part under the
// cursor (stitch marks, size labels, base points and directions, notches, motifs, texts).
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdio>
#include <string>

#include "io/textdlgs_values.h"
#include "document/globals.h"
#include "document/shellhooks.h"
#include "document/tdat.h"
#include "geometry/chain.h"
#include "geometry/font.h"
#include "geometry/measures.h"
#include "geometry/polygon.h"
#include "geometry/smooth.h"
#include "geometry/transform.h"
#include "io/tdocinp1.h"
#include "model/basepoint.h"
#include "model/elements.h"
#include "model/features.h"
#include "model/line.h"
#include "model/outline.h"
#include "model/part.h"
#include "model/patternq.h"
#include "model/propagate.h"
#include "model/series.h"
#include "model/stitchmark.h"
#include "platform/dialogs.h"
#include "platform/feedback.h"
#include "platform/resources.h"

namespace {

constexpr float kMenuCell = 1500.0f;           // menu-strip cells of 15 mm from y = 0
constexpr int kMenuKinds = 9;
constexpr int kMenuTone = 800;                 // Hz, a kind chosen on the menu strip
constexpr uint32_t kElementOutputMask = 0xFu;
constexpr TColour kPlacementColour = 0x807D80;
constexpr TColour kNotchColour = 0x0000FF;
constexpr uint32_t kDirectionFilter = 0x1000040u;  // base points, then the part inside

template <class T>
T* LastOf(T* list) {
  if (list == nullptr) return nullptr;
  while (list->next != nullptr) list = list->next;
  return list;
}

// Takes back the last element of a part's list: 500 Hz when there is none, else 80 Hz, the
// removal, the scene without it and an undo step.
template <class T, class Remove>
void TakeBackLast(TDocInp1& doc, T* list, Remove remove) {
  T* last = LastOf(list);
  if (last == nullptr) {
    BeepHigh();
    return;
  }
  BeepLow();
  remove(last);
  doc.RedrawScene();
  doc.Present();
  doc.pattern.modified = 1;
  doc.PushUndo();
}

TPointF At(const TVertex& v) { return TPointF{v.x, v.y}; }

// A line as the canvas shows it: at a graded size shown with 全号显示, its copy there.
const TLine& ShownLine(const TDocInp1& doc, const TLine& line) {
  const TLine* copy = GradedCopyAt(line, doc.PutInSize());
  return copy != nullptr ? *copy : line;
}

// The buffered points become the line's points; the line is regenerated and drawn. An inner
// line of a graded part (graded given) goes in graded, where it was traced at the shown size.
void LineFromBuffer(TDocInp1& doc, TLine& line, TPart* graded = nullptr) {
  line.vertices.assign(doc.points.begin(), doc.points.begin() + doc.pointCount);
  Regenerate(line);
  if (graded != nullptr && doc.PutLineInGraded(*graded, line)) doc.RedrawScene();
  else doc.DrawLine(line);
}

// The line is finished but the trace goes on: the next line starts where this one ended.
void ContinueFromLastPoint(TDocInp1& doc) {
  doc.points[0] = doc.points[static_cast<std::size_t>(doc.pointCount - 1)];
  doc.pointCount = 1;
  doc.FreePreviewLine();
  doc.Present();
}

// After a take-back: with points left the trace goes on with the rubber point at the
// cursor (80 Hz); with none, the refusal tone.
void ResumeTraceAtCursor(TDocInp1& doc) {
  if (doc.pointCount > 0) {
    BeepLow();
    doc.points[static_cast<std::size_t>(doc.pointCount)] = MakeVertex(doc.cur.world);
    doc.UpdateInputRubberBand();
  } else {
    BeepHigh();
    doc.Present();
    doc.RecordTraceAtRest();
  }
}

// A line taken back into the buffer leaves the input kind at curves (0).
void ResetInputKind() {
  TDat& dat = Dat();
  if (dat.inputKind != 0) {
    dat.inputKind = 0;
    Shell().DrawInputKind();
  }
}

// The trace ends: the buffer is emptied and the preview goes.
void EndTrace(TDocInp1& doc) {
  doc.pointCount = 0;
  doc.EndTraceInput();
}

// The trace ends without a line. The back button pushes no snapshot, so that a line taken
// back and traced again is one edit; a trace ending here records what it took back.
void DropTrace(TDocInp1& doc) {
  EndTrace(doc);
  doc.RecordTraceAtRest();
}

// The part a kind's point or back code works on: the part under the world cursor. Null for
// any other code, and null after the refusal tone where no part lies there.
TPart* PartForKindButton(TDocInp1& doc, int code) {
  const auto& b = doc.front.setup.buttons;
  if (code != b[0] && code != b[1]) return nullptr;
  // At a graded size the canvas shows the parts' outlines of that size: they find the part.
  TPart* part = nullptr;
  if (const int size = doc.PutInSize(); size >= 0) {
    const int layer = Dat().currentLayer;
    for (TPart* p = &doc.pattern.first; p != nullptr && part == nullptr; p = p->next)
      if (p->Layer() == layer && (p->flags & kFlagHidden) == 0 && !(doc.trace.active != 0 && doc.trace.part == p) &&
          doc.PutInGraded(*p) && ContainsPointAtSize(*p, size, doc.cur.world))
        part = p;
  }
  if (part == nullptr) part = doc.FindPartAt(doc.cur.world, 0);
  if (part == nullptr) {
    BeepHigh();
    Shell().SetPaneText(3, "这里没有部位：请点在部位的外线之内或线上");
  }
  return part;
}

// The angle of a rubber line from start (screen pixels) to where the user ends it; false
// when the user cancelled the line.
bool AngleByRubberLine(TDocInp1& doc, TPointI start, float& angle) {
  if (doc.RubberBandLine() == 0) return false;
  angle = ScreenAngle(start, doc.cur.lastMouse);
  return true;
}

// Alt with the direction kind: every part's axis takes the angle of a rubber line from the
// world point. False when the line was cancelled.
bool TurnAllAxes(TDocInp1& doc, TPointF from) {
  float angle = 0.0f;
  if (!AngleByRubberLine(doc, doc.WorldToScreen(from), angle)) return false;
  BeepMid();
  doc.SetAllAxisAngles(angle);
  return true;
}

// The end of a direction edit: the scene drawn again and one undo snapshot.
void CommitDirection(TDocInp1& doc) {
  doc.RedrawScene();
  doc.Present();
  doc.PushUndo();
}

void SetOutputMode(uint32_t& flags, uint32_t mode) { flags = (flags & ~kElementOutputMask) | mode; }

// Every "##" of text replaced by label.
std::string ReplacePlaceholder(const std::string& text, const std::string& label) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '#' && i + 1 < text.size() && text[i + 1] == '#') {
      out += label;
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Trace words

TVertex TDocInp1::OutlineFirst() const {
  return TVertex{std::bit_cast<float>(trace.words[0]), std::bit_cast<float>(trace.words[1]),
                 static_cast<uint32_t>(trace.word)};
}

void TDocInp1::SetOutlineFirst(const TVertex& v) {
  trace.words[0] = std::bit_cast<int32_t>(v.x);
  trace.words[1] = std::bit_cast<int32_t>(v.y);
  trace.word = static_cast<int32_t>(v.flags);
}

// ---------------------------------------------------------------------------------------
// Buttons

void TDocInp1::TraceButton(int code) {
  const auto& b = front.setup.buttons;
  TDat& dat = Dat();
  // An outline left open on another layer is finished (or taken back) as it was begun.
  const bool layer3 = dat.currentLayer == 3 && trace.active == 0;
  auto finish = [&](int close) {
    if (layer3) FinishFirstPartLine(close);
    else FinishTraceLine(close);
  };

  if (code == b[0] || code == b[4]) {
    const TBoxF& strip = front.setup.menuStrip;
    const TPointF p = cur.world;
    if (pointCount == 0 && p.x >= strip.x0 && p.x <= strip.x1 && p.y >= strip.y0 && p.y <= strip.y1 &&
        IsDigitizerView() != 0) {
      const float cell = p.y / kMenuCell;
      if (cell >= 0.0f && cell < static_cast<float>(kMenuKinds)) {
        dat.inputKind = static_cast<int32_t>(cell);
        Shell().DrawInputKind();
        SpeakerTone(kMenuTone);
      }
    } else if (dat.inputKind >= 3) {
      KindButton(b[0]);
    } else if (AddTracePoint(code != b[0] ? 1u : 0u) != 0 && dat.inputKind == 2 && pointCount == 3) {
      finish(0);
    }
  } else if (code == b[1]) {
    if (dat.inputKind >= 3) KindButton(code);
    else if (layer3) TakeBackLine(&pattern.first);
    else TraceBack();
  } else if (code == b[2]) {
    if (pointCount == 0) StitchMarkButton(b[0]);
    else if (AddTracePoint(0) != 0) finish(0);
  } else if (code == b[3]) {
    if (pointCount > 0) {
      finish(1);
    } else if (TPart* part = FindPartAt(cur.world, 0); part != nullptr) {
      trace.part = part;
      FlashPartOutline(part);
    }
  } else {
    return;
  }
  ShowTraceStatus();
}

void TDocInp1::TraceRightButton() {
  if (pointCount > 0) {
    TraceButton(front.setup.buttons[3]);
    return;
  }
  if (Dat().inputKind <= 2) TakeBackLine(FindPartAt(cur.world, 0));
  else KindButton(front.setup.buttons[1]);
  ShowTraceStatus();
}

int TDocInp1::AddTracePoint(uint32_t special) {
  // Room for the new point and for the rubber point after it.
  ReservePoints(pointCount + 1);
  const TPointF p = cur.world;
  points[static_cast<std::size_t>(pointCount)] = TVertex{p.x, p.y, special != 0 ? kVertexCorner : 0u};
  if (pointCount > 0) {
    const float tolerance = Smoother().pointTolerance;
    const TPointF previous = At(points[static_cast<std::size_t>(pointCount - 1)]);
    if (Distance(previous, p) <= tolerance ||
        (trace.active != 0 && Distance(At(OutlineFirst()), p) <= tolerance)) {
      BeepHigh();
      return 0;
    }
  }
  ++pointCount;
  BeepMid();
  return 1;
}

// ---------------------------------------------------------------------------------------
// Finishing and taking back lines

void TDocInp1::FinishTraceLine(int close) {
  if (pointCount <= 0) return;
  TPart* part = nullptr;
  if (trace.active != 0) {
    part = trace.part;
  } else {
    if (pointCount == 1) {
      DropTrace(*this);
      return;
    }
    part = FindPartAt(cur.world, 0);
    if (part == nullptr) part = FindPartForBuffer();
    if (part == nullptr) {
      part = NewPart(Dat().currentLayer, pattern.first.next);
      trace.active = 1;
      SetOutlineFirst(points[0]);
    }
    trace.part = part;
  }
  if (part == nullptr) {  // an outline whose part went away: nothing to add it to
    trace.active = 0;
    DropTrace(*this);
    return;
  }

  // Closing an outline appends its first point, unless the buffer already ends there.
  if (close != 0 && trace.active != 0) {
    const TVertex first = OutlineFirst();
    if (!PtEqual(At(first), At(points[static_cast<std::size_t>(pointCount - 1)]))) {
      ReservePoints(pointCount + 1);
      points[static_cast<std::size_t>(pointCount)] = first;
      ++pointCount;
    }
  }

  if (pointCount >= 2) {
    const bool outline = trace.active != 0;
    TLine* line = NewStyledLine(outline ? part->outlineLines : part->innerLines, part->basePoints);
    if (outline) line->flags = (line->flags & ~kLineOutputMask) | kOutFullCut;
    LineFromBuffer(*this, *line, outline ? nullptr : part);
  }

  if (close != 0) {
    if (trace.active != 0) {
      CompletePart(*part);
      DrawSizeLabels(part->sizeLabels);
      DrawBasePoints(part->basePoints);
      trace.active = 0;
    }
    EndTrace(*this);
  } else {
    ContinueFromLastPoint(*this);
  }
  if (trace.active == 0) PushUndo();
}

void TDocInp1::FinishFirstPartLine(int close) {
  if (pointCount <= 0) return;
  if (pointCount == 1) {
    DropTrace(*this);
    return;
  }
  TPart& part = pattern.first;
  LineFromBuffer(*this, *NewStyledLine(part.innerLines, part.basePoints));
  if (close != 0) EndTrace(*this);
  else ContinueFromLastPoint(*this);
  PushUndo();
}

void TDocInp1::TraceBack() {
  if (pointCount > 1 || (pointCount == 1 && trace.active == 0)) {
    --pointCount;
  } else {
    TPart* part = pointCount == 1 ? trace.part : FindPartAt(cur.world, 0);
    if (part == nullptr || (part->innerLines == nullptr && part->outlineLines == nullptr)) {
      BeepHigh();
      return;
    }
    // The points go back into the buffer as the line is shown; the buffer grows before the
    // line is unlinked, so that running out of memory leaves the line and its copies in.
    const bool inner = part->innerLines != nullptr;
    TLine* line = LastOf(inner ? part->innerLines : part->outlineLines);
    // An inner line goes in graded again where it is traced; an outline line at its base.
    const std::vector<TVertex>& shown = inner ? ShownLine(*this, *line).vertices : line->vertices;
    const auto n = static_cast<int32_t>(shown.size());
    ReservePoints(n);
    std::copy(shown.begin(), shown.end(), points.begin());
    bool deleted = false;
    if (inner) {
      UnlinkLine(part->innerLines, line);
    } else {
      if (trace.active == 0) {
        trace.active = 1;
        const TLine* firstLine = part->outlineLines;
        SetOutlineFirst(firstLine->vertices.empty() ? TVertex{} : firstLine->vertices.front());
      }
      trace.part = part;
      UnlinkLine(part->outlineLines, line);
      if (part->outlineLines == nullptr && part != &pattern.first) {
        // Its only outline line went: the part goes with it.
        UnlinkPartFromPieces(pattern.pieces, *part);
        RemovePart(pattern.first.next, part);
        part = nullptr;
        trace.part = nullptr;
        deleted = true;
      }
    }

    ResetInputKind();

    pointCount = trace.active != 0 ? std::max(n - 1, 0) : n;
    if (deleted) trace.active = 0;

    if (part != nullptr) RemoveLineDependants(*part, *line, pattern.pieces);
    DeleteLine(line);
    trace.takenBack = true;
    if (pointCount > 0) cur.lastMouse = WorldToScreen(At(points[static_cast<std::size_t>(pointCount - 1)]));
    RedrawScene();
  }

  ResumeTraceAtCursor(*this);
}

void TDocInp1::TakeBackLine(TPart* part) {
  if (pointCount > 0) {
    --pointCount;
  } else {
    if (part == nullptr) {
      BeepHigh();
      return;
    }
    const TBoxF box = PickBox(5);
    TLine* line = nullptr;
    int segment = 0;
    for (TLine* l = part->innerLines; l != nullptr; l = l->next) {
      const TLine& shown = ShownLine(*this, *l);
      if ((shown.flags & kFlagHidden) != 0) continue;
      int inside = 0;
      const int end = PolylineHitsRect(box, shown.points, inside);
      if (end > 0) {
        line = l;
        segment = end - 1;
        break;
      }
    }
    if (line == nullptr) {
      BeepHigh();
      return;
    }
    const std::vector<TVertex>& shown = ShownLine(*this, *line).vertices;
    const auto n = static_cast<int32_t>(shown.size());
    ReservePoints(n);
    std::copy(shown.begin(), shown.end(), points.begin());
    pointCount = n;
    // Tracing goes on from the end nearer to the click.
    if (segment < static_cast<int>(line->points.size()) / 2) std::reverse(points.begin(), points.begin() + n);

    RemoveLineDependants(*part, *line, pattern.pieces);
    RemoveLine(line, part->innerLines);
    trace.takenBack = true;
    ResetInputKind();
    if (pointCount > 0) cur.lastMouse = WorldToScreen(At(points[static_cast<std::size_t>(pointCount - 1)]));
    RedrawScene();
    pattern.modified = 1;
  }

  ResumeTraceAtCursor(*this);
}

void TDocInp1::EndTraceInput() {
  FreePreviewLine();
  TDat& dat = Dat();
  if (dat.snapped != 0) {
    DrawSnapMarker();
    Present();
    dat.snapped = 0;
  } else {
    Present();
  }
}

// ---------------------------------------------------------------------------------------
// Kind handlers

void TDocInp1::KindButton(int code) {
  const auto& b = front.setup.buttons;
  switch (Dat().inputKind) {
    case 3: StitchMarkButton(code); break;
    case 4: SizeLabelButton(code); break;
    case 5:
      if (code != b[0]) break;
      if (Dat().currentLayer == 3) FirstPartDirectionButton();
      else DirectionButton();
      break;
    case 6: NotchButton(code); break;
    case 7: MotifButton(code); break;
    case 8: TextButton(code); break;
    default: break;
  }
}

void TDocInp1::StitchMarkButton(int code) {
  TPart* part = PartForKindButton(*this, code);
  if (part == nullptr) return;
  if (code == front.setup.buttons[0]) {
    BeepMid();
    const bool cut = (front.setup.cutFlags & kCutStitchMarks) != 0;
    const float diameter = Shell().StitchMarkDiameter(Dat().needleDiameter);
    PutStitchMark(*part, cur.world, part->basePoints, cut, diameter);
    Present();
    pattern.modified = 1;
    PushUndo();
    return;
  }
  TakeBackLast(*this, part->stitchMarks, [&](TDZ* mark) {
    RemoveStitchMarkDependants(pattern.pieces, *part, *mark);
    RemoveStitchMark(part->stitchMarks, mark);
  });
}

void TDocInp1::SizeLabelButton(int code) {
  if (code != front.setup.buttons[0]) return;
  TPart* part = FindPartAt(cur.world, 0);
  if (part == nullptr) {
    BeepHigh();
    return;
  }
  if (part->sizeLabels == nullptr) {
    const uint32_t mode = (front.setup.cutFlags & kCutSizeLabels) != 0 ? kOutHalfCut : kOutPen;
    CreateSizeLabel(Shell().SizeLabelCharSize(), *part, SizedName(pattern.series), mode);
  }
  if (part->sizeLabels != nullptr) PlaceSizeLabel(*part->sizeLabels);
}

void TDocInp1::DirectionButton() {
  const TPointF at = cur.world;
  if (IsCtrlDown() != 0) {
    TPart* part = FindPartAt(at, 0);
    if (part == nullptr) {
      BeepHigh();
      return;
    }
    TBasePoint* point = NewBasePoint(part->basePoints);
    point->x = at.x;
    point->y = at.y;
    point->mode |= kBaseAxisAligned;
    BuildGlyph(*point);
    BeepMid();
  } else if (IsAltDown() != 0) {
    if (!TurnAllAxes(*this, at)) return;
  } else {
    pick.filter = kDirectionFilter;
    const int hit = HitTest();
    TBasePoint* point = hit == kKindBasePoint ? static_cast<TBasePoint*>(pick.object) : nullptr;
    TPart* hitPart = hit != 0 ? pick.part : nullptr;
    float angle = 0.0f;
    if (!AngleByRubberLine(*this, WorldToScreen(at), angle)) return;
    if (point != nullptr) {
      point->mode &= ~kBaseAxisAligned;
      point->angle = angle;
      BuildGlyph(*point);
    } else {
      TPart* part = FindPartAt(at, 0);
      if (part == nullptr) part = hitPart;
      if (part == nullptr) {
        BeepHigh();
        return;
      }
      SetPartAxisAngle(*part, angle);
    }
  }
  CommitDirection(*this);
}

void TDocInp1::FirstPartDirectionButton() {
  TPart& part = pattern.first;
  pick.filter = kHitBasePoints;
  if (HitTest() == kKindBasePoint) {
    auto* point = static_cast<TBasePoint*>(pick.object);
    cur.world = TPointF{point->x, point->y};
    cur.lastMouse = WorldToScreen(cur.world);
    float angle = 0.0f;
    if (!AngleByRubberLine(*this, cur.lastMouse, angle)) return;
    BeepMid();
    point->mode &= ~kBaseAxisAligned;
    point->angle = angle;
    BuildGlyph(*point);
  } else if (IsCtrlDown() != 0) {
    const bool first = part.basePoints == nullptr;
    TBasePoint* point = NewBasePoint(part.basePoints);
    point->x = cur.world.x;
    point->y = cur.world.y;
    if (first) SetPartBasePoint(point, part);
    else point->mode |= kBaseAxisAligned;
    BuildGlyph(*point);
    BeepMid();
  } else if (IsAltDown() != 0) {
    if (!TurnAllAxes(*this, cur.world)) return;
  } else {
    BeepHigh();
    return;
  }
  CommitDirection(*this);
}

void TDocInp1::NotchButton(int code) {
  TPart* part = PartForKindButton(*this, code);
  if (part == nullptr) return;
  if (Dat().currentLayer == 3) {
    BeepHigh();
    return;
  }
  if (code == front.setup.buttons[0]) {
    BeepMid();
    TDat& dat = Dat();
    const bool cut = (front.setup.cutFlags & kCutMarks) != 0;
    // Put in at a graded size, the notch stands at the base place that the size carries to
    // the point clicked.
    TNotch* notch = NewNotchAt(BasePlaceOf(*part, part->basePoints, cur.world), *part, cut, dat.markDepth, dat.markAngle);
    dat.currentColour = kNotchColour;
    if (notch != nullptr) DrawNotch(*notch);
    Present();
    pattern.modified = 1;
    PushUndo();
    return;
  }
  TakeBackLast(*this, part->notches, [&](TNotch* notch) { RemoveNotch(part->notches, notch); });
}

void TDocInp1::MotifButton(int code) {
  TPart* part = PartForKindButton(*this, code);
  if (part == nullptr) return;
  if (code == front.setup.buttons[1]) {
    TakeBackLast(*this, part->motifs, [&](TMotif* motif) {
      RemoveMotifDependants(pattern.pieces, *part, *motif);
      RemoveMotif(part->motifs, motif);
    });
    return;
  }

  TPointF offset{};
  TPolyline* chain = Shell().CurrentCellPolylines(offset);
  if (chain == nullptr) return;
  const TPointF at = cur.world;
  if (IsAltDown() != 0) {
    for (TPolyline* poly = chain; poly != nullptr; poly = poly->next)
      for (TPointF& p : poly->points) p.y = -p.y;
    offset.y = -offset.y;
  }
  if (IsCtrlDown() != 0) {
    TLine* lines = MakeLinesFromChain(at, chain);
    FreeChain(chain);
    for (TLine* line = lines; line != nullptr; line = line->next) {
      line->basePoint = part->basePoints;
      Regenerate(*line);
      DrawLine(*line);
    }
    AppendLine(part->innerLines, lines);
    Present();
    PushUndo();
    return;
  }
  Dat().currentColour = kPlacementColour;
  float angle = 0;
  if (PlaceChainRotated(chain, at, angle) == 0) {
    BeepLow();
    FreeChain(chain);
    return;
  }
  BeepMid();
  TPointF turned = offset;
  SetRotation(turned, angle);
  const TPointF anchor{at.x + turned.x, at.y + turned.y};
  const bool cut = (front.setup.cutFlags & kCutMotifs) != 0;
  PutMotif(*part, anchor, part->basePoints, cut, chain);
  Present();
  PushUndo();
}

void TDocInp1::TextButton(int code) {
  TPart* part = PartForKindButton(*this, code);
  if (part == nullptr) return;
  if (code == front.setup.buttons[1]) {
    TakeBackLast(*this, part->texts, [&](TText* text) { RemoveText(part->texts, text); });
    return;
  }

  const TPointF at = cur.world;
  DrawPointCross(at);
  TFont& font = StrokeFont();
  TTxtInpValues dialog;
  dialog.libraryPath = TextLibraryPath();
  dialog.TakeFontSettings(font);
  TText* text = nullptr;
  if (RunTxtInp(dialog, canvas) == kIdOk) {
    dialog.GiveFontSettings(font);
    text = CreateTextAt(at, part->texts, dialog.result);
    if (text != nullptr) DrawTextElement(*text);
  }
  Present();
  // A placed text is an edit of its own: the next undo takes it back and no more.
  if (text != nullptr) PushUndo();
}

TText* TDocInp1::CreateTextAt(TPointF point, TText*& list, const std::string& text) {
  if (text.empty()) return nullptr;
  const TSizeSeries& series = pattern.series;
  const std::string shown = ReplacePlaceholder(text, FormatSize(series, series.base));
  const TFont& font = StrokeFont();
  TPointF extent{};
  TPolyline* chain = font.TextToChain(shown, extent);
  Dat().currentColour = kPlacementColour;
  float angle = 0;
  if (PlaceChainRotated(chain, point, angle) == 0) {
    FreeChain(chain);
    BeepLow();
    return nullptr;
  }
  TText* record = NewText(list);
  SetOutputMode(record->flags, kOutPen);
  record->x = point.x;
  record->y = point.y;
  record->text = text;
  record->angle = angle;
  record->charWidth = font.width;
  record->charHeight = font.height;
  if (font.vertical != 1) record->flags |= kTextHorizontal;
  record->chain = chain;
  pattern.modified = 1;
  BeepMid();
  return record;
}

int TDocInp1::PlaceChainRotated(TPolyline* chain, TPointF point, float& angle) {
  TPointF result = point;
  if (DragPolylineCopy(chain, point, result) == 0) return 0;
  angle = SegmentAngle(point, result);
  MoveChain(chain, point);
  RotateChain(chain, point, angle);
  return 1;
}
