// The board tools: 分板 (132) cuts one part's area out of another, 叠板 (164) unites the
// selected parts, 截角 (105) cuts a corner off a part along picked inner lines.
//
// The board operations work on the outline lines of the selected parts split at their
// crossings: each stretch is kept or dropped by where its half-length point lies, and the
// kept stretches are chained end to start into closed outlines.
#include <algorithm>
#include <cmath>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "document/globals.h"
#include "document/tdat.h"
#include "geometry/chain.h"
#include "geometry/intersect.h"
#include "geometry/list.h"
#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "geometry/polygon.h"
#include "geometry/refine.h"
#include "geometry/smooth.h"
#include "model/basepoint.h"
#include "model/carry.h"
#include "model/contour.h"
#include "model/elements.h"
#include "model/grade.h"
#include "model/line.h"
#include "model/lineedge.h"
#include "model/merge.h"
#include "model/outline.h"
#include "model/part.h"
#include "model/patternq.h"
#include "model/propagate.h"
#include "model/stretch.h"
#include "platform/feedback.h"
#include "platform/messages.h"
#include "platform/windows.h"
#include "tools/tdocedt4.h"

namespace {

constexpr uint32_t kSeparatePick = 0x101007Fu;    // kinds 1 to 7, lines, parts
constexpr uint32_t kStackPick = 0x103007Fu;       // the same and reference groups
constexpr uint32_t kCornerFirstPick = 0x11000u;   // chamfer elements and lines
constexpr uint32_t kCornerPick = 0x10000u;        // lines
constexpr uint32_t kCtrl = 0x8u;
constexpr int32_t kPromptOtherBoard = 33981;      // "继续选择另一部位..."
constexpr int32_t kPromptCornerNext = 33999;      // "继续选择线条或角点位置！"
constexpr int32_t kPromptStackMore = 34014;       // "继续选择需叠加的部位！按鼠标右键完成."
constexpr int kPenCornerLine = 6;
// Stretches whose ends are this close (0.01 mm units, per coordinate) join.
constexpr float kJoinTolerance = 0.01f;
// The corner cut's click box, in pixels each side of the click.
constexpr float kCornerBoxPixels = 5.0f;
// How far the cut line reaches past its ends to find the outline it must cross.
constexpr float kCutReach = 500.0f;

const auto kGlyph = [](TBasePoint& b) { BuildGlyph(b); };

// A crossing this near (0.01 mm) to an edge's course lies on the edge.
constexpr float kOnEdge = 5.0f;

// The corner a click on an outline edge names: the end of the edge on the click's side of
// the crossing nearest to it along the edge; with no crossing on the edge, the end nearer
// to the click along it. An open line's ends are its own end control points.
TPointF ChamferCorner(const TLine& line, const TLineEdge& edge, std::span<const TLineCross> crossings, TPointF click) {
  const std::vector<TPointF>& course = edge.course;
  TPointF at = click;
  const float clicked = ArcLengthAtNearest(at, course);
  bool towardsStart = NearestLiesInFirstHalf(course, click);
  float nearest = -1.0f;
  for (const TLineCross& c : crossings) {
    TPointF p{c.x, c.y};
    const float s = ArcLengthAtNearest(p, course);
    if (Distance(p, {c.x, c.y}) > kOnEdge) continue;
    if (nearest >= 0.0f && std::fabs(s - clicked) >= nearest) continue;
    nearest = std::fabs(s - clicked);
    towardsStart = clicked < s;
  }
  if (edge.whole && !line.vertices.empty()) return towardsStart ? line.vertices.front().Pt() : line.vertices.back().Pt();
  return towardsStart ? course.front() : course.back();
}

bool SameEnd(TPointF a, TPointF b) {
  return std::fabs(a.x - b.x) < kJoinTolerance && std::fabs(a.y - b.y) < kJoinTolerance;
}

// The line a pick slot names, or null.
TLine* SlotLine(const TPickSlot& slot) {
  const uint8_t kind = slot.picked.Kind();
  if (kind != kKindLine && kind != kKindOutlineLine && kind != kKindInnerLine) return nullptr;
  return static_cast<TLine*>(slot.picked.record);
}

bool HasLine(const TLine* list, const TLine* line) {
  for (; list != nullptr; list = list->next)
    if (list == line) return true;
  return false;
}

// One kept stretch of an outline line, in the direction the chain walks it; from..to are
// its arc lengths along the source's rendered course (from <= to).
struct TBoardPiece {
  std::vector<TPointF> points;
  bool reversed = false;
  const TLine* source = nullptr;
  float from = 0.0f;
  float to = 0.0f;
};

using TBoardChain = std::vector<TBoardPiece>;

void Reverse(TBoardPiece& piece) {
  std::reverse(piece.points.begin(), piece.points.end());
  piece.reversed = !piece.reversed;
}

// Orders the pieces, from the first, into chains: after each piece the first later piece
// that meets its end (turned round when it meets with its own end) follows it. A chain
// ends when it is back at its start or nothing continues it. Returns the chains that
// close; the others are dropped.
std::vector<TBoardChain> ChainPieces(std::vector<TBoardPiece> pieces) {
  std::erase_if(pieces, [](const TBoardPiece& p) { return p.points.size() < 2 || p.source == nullptr; });
  std::vector<TBoardChain> closed;
  std::size_t start = 0;
  while (start < pieces.size()) {
    const TPointF origin = pieces[start].points.front();
    std::size_t last = start;
    while (!SameEnd(pieces[last].points.back(), origin)) {
      const TPointF end = pieces[last].points.back();
      std::size_t found = pieces.size();
      for (std::size_t k = last + 1; k < pieces.size() && found == pieces.size(); ++k) {
        if (SameEnd(pieces[k].points.back(), end)) Reverse(pieces[k]);
        if (SameEnd(pieces[k].points.front(), end)) found = k;
      }
      if (found == pieces.size()) break;
      // The follower moves right behind the current piece.
      std::rotate(pieces.begin() + static_cast<std::ptrdiff_t>(last + 1),
                  pieces.begin() + static_cast<std::ptrdiff_t>(found),
                  pieces.begin() + static_cast<std::ptrdiff_t>(found + 1));
      ++last;
    }
    if (SameEnd(pieces[last].points.back(), origin))
      closed.emplace_back(std::make_move_iterator(pieces.begin() + static_cast<std::ptrdiff_t>(start)),
                          std::make_move_iterator(pieces.begin() + static_cast<std::ptrdiff_t>(last + 1)));
    start = last + 1;
  }
  return closed;
}

// The chain's points as one closed polygon.
std::vector<TPointF> ChainPolygon(const TBoardChain& chain) {
  std::vector<TPointF> out;
  for (const TBoardPiece& piece : chain) {
    const auto from = out.empty() ? piece.points.begin() : piece.points.begin() + 1;
    out.insert(out.end(), from, piece.points.end());
  }
  if (!out.empty() && PtDiffer(out.front(), out.back())) out.push_back(out.front());
  return out;
}

// A point well inside the chain's line: the half-length point of its first piece.
TPointF ChainProbe(const TBoardChain& chain) {
  int index = 0;
  return MidLengthPoint(chain.front().points, index);
}

// A line made from a kept piece, with the stretch of its source it holds.
struct TMadeLine {
  TLine* line = nullptr;
  const TLine* source = nullptr;
  TLineStretch stretch;
  bool reversed = false;  // the chain runs it against its source
  TPart* owner = nullptr;  // the part whose outline holds the source
};

// One new line per piece, added to lines, with its source's attributes (its extensions only
// at the source's own ends) and the given base point. A piece that is its source's whole
// line takes the source's control points; any other piece gets the control points of the
// stretch of the source's course it covers (its own points simplified by the smoother only
// when no stretch can be made). Each line is made running its source's way and regenerated; made receives
// it with its stretch (CarryBoardRecords turns it round afterwards where the chain runs it
// backwards).
void ChainToLines(const TBoardChain& chain, TBasePoint* basePoint, std::vector<TMadeLine>& made,
                  TListBuilder<TLine>& lines) {
  const TSmooth& smoother = Smoother();
  for (const TBoardPiece& piece : chain) {
    const TLine& source = *piece.source;
    TLine* alone = nullptr;  // NewLine's list until the builder takes the line
    TLine* line = lines.Add(NewLine(alone, kLineNewColour));
    const std::vector<TPointF>& all = source.points;
    const bool whole = piece.points.size() == all.size() && !source.vertices.empty() &&
                       ((SameEnd(piece.points.front(), all.front()) && SameEnd(piece.points.back(), all.back())) ||
                        (SameEnd(piece.points.front(), all.back()) && SameEnd(piece.points.back(), all.front())));
    std::vector<TPointF> points = piece.points;
    if (piece.reversed) std::reverse(points.begin(), points.end());
    TLineStretch stretch{line, 0.0f, 1.0f};
    if (whole) {
      line->vertices = source.vertices;
    } else {
      const float length = PolylineLength(all);
      if (length > 0.0f) {
        stretch.from = std::clamp(piece.from / length, 0.0f, 1.0f);
        stretch.to = std::clamp(piece.to / length, stretch.from, 1.0f);
      }
      // The stretch keeps the source's course; its ends lie on the crossings the chain
      // joins at (an arc about a centre keeps its own).
      line->vertices = CourseStretch(source.vertices, source.CurveType(), all, piece.from, piece.to);
      if (line->vertices.size() >= 2 && source.CurveType() != 5) {
        line->vertices.front() = MakeVertex(points.front(), line->vertices.front().flags);
        line->vertices.back() = MakeVertex(points.back(), line->vertices.back().flags);
      } else if (line->vertices.size() < 2) {
        line->vertices.clear();
        SimplifyPolyline(points, 1, static_cast<float>(smoother.maxChord) * 100.0f,
                         static_cast<float>(smoother.deviation) * 100.0f);
        for (TPointF p : points) line->vertices.push_back({p.x, p.y, 0});
      }
    }
    CopyLineAttributes(source, *line, EndsHeld(stretch));
    line->basePoint = basePoint;
    Regenerate(*line);
    made.push_back({line, &source, stretch, piece.reversed});
  }
}

// The joined outlines split at their crossings (the list is freed on every way out): the
// pieces of outline lines that keep(source, half-length point) keeps, in list order.
template <class Keep>
std::vector<TBoardPiece> KeptPieces(ContourNode* outlines, Keep&& keep) {
  const TListBuilder<ContourNode> nodes(outlines);
  SplitChainsAtCrossings(nodes.Head());
  std::vector<TBoardPiece> kept;
  // The pieces of one source follow each other in the list, in order along it: each
  // piece's place on the source is the length of those before it.
  const void* current = nullptr;
  float walked = 0.0f;
  for (const ContourNode* n = nodes.Head(); n != nullptr; n = n->next) {
    const auto* source = static_cast<const TLine*>(n->source.record);
    if (source != current) {
      current = source;
      walked = 0.0f;
    }
    const float length = PolylineLength(n->points);
    float from = walked, to = walked + length;
    walked = to;
    if (source == nullptr || n->points.size() < 2) continue;
    if (n->reversed != 0) {
      const float total = PolylineLength(source->points);
      from = std::max(0.0f, total - to);
      to = std::max(from, total - (to - length));
    }
    int index = 0;
    if (keep(*source, MidLengthPoint(n->points, index)))
      kept.push_back({n->points, n->reversed != 0, source, from, to});
  }
  return kept;
}

// Each made line learns which of the parts holds its source in its outline.
void FindOwners(std::vector<TMadeLine>& made, const std::vector<TPart*>& parts) {
  for (TMadeLine& m : made)
    for (TPart* p : parts)
      if (HasLine(p->outlineLines, m.source)) m.owner = p;
}

// What stands on the outline lines of the parts goes onto the lines made from them, over the
// stretches they hold (not from `keep`, whose records stay with it); then every made line is
// turned to run the chain's way, taking what stands on it along.
void CarryBoardRecords(const std::vector<TMadeLine>& made, const TPart* keep, TPiece*& pieces) {
  std::vector<const TMadeLine*> sources;
  for (const TMadeLine& m : made)
    if (std::none_of(sources.begin(), sources.end(), [&m](const TMadeLine* s) { return s->source == m.source; }))
      sources.push_back(&m);
  for (const TMadeLine* s : sources) {
    if (s->owner == nullptr || s->owner == keep) continue;
    std::vector<TLineStretch> stretches;
    for (const TMadeLine& m : made)
      if (m.source == s->source) stretches.push_back(m.stretch);
    std::sort(stretches.begin(), stretches.end(),
              [](const TLineStretch& a, const TLineStretch& b) { return a.from < b.from; });
    CarryLineRecords(*s->owner, s->source, stretches, pieces);
  }
  for (const TMadeLine& m : made)
    if (m.reversed && m.owner != nullptr) ReverseLineKeepingRecords(*m.owner, *m.line, pieces);
}

// The made lines whose sources are outline lines of part.
std::vector<const TLine*> MadeFrom(const std::vector<TMadeLine>& made, const TPart& part) {
  std::vector<const TLine*> out;
  for (const TMadeLine& m : made)
    if (m.owner == &part) out.push_back(m.line);
  return out;
}

// A made line's front-symmetry axis that is no line of its part any more goes.
void DropStrayAxes(TPart& part) {
  for (TLine* list : {part.outlineLines, part.innerLines})
    for (TLine* l = list; l != nullptr; l = l->next)
      if (l->symAxis != nullptr && !HasLine(part.outlineLines, l->symAxis) && !HasLine(part.innerLines, l->symAxis))
        l->symAxis = nullptr;
}

// Frees the part's outline lines with everything built on them.
void DropOutline(TPart& part, TPiece*& pieces) {
  for (TLine* l = part.outlineLines; l != nullptr; l = l->next) RemoveLineDependants(part, *l, pieces);
  FreeLineList(part.outlineLines);
}

// Index of the first chain that holds chain i inside it, or -1.
int Container(const std::vector<TBoardChain>& chains, const std::vector<std::vector<TPointF>>& polygons,
              std::size_t i) {
  const TPointF probe = ChainProbe(chains[i]);
  for (std::size_t j = 0; j < chains.size(); ++j)
    if (j != i && WindingNumber(polygons[j], probe) != 0) return static_cast<int>(j);
  return -1;
}

// The pieces of a polyline split at its crossings with each polygon, in order along it.
std::vector<std::vector<TPointF>> PiecesBetweenCrossings(std::span<const TPointF> points,
                                                         const std::vector<std::vector<TPointF>>& polygons) {
  TPolyline* head = NewPolyline(std::vector<TPointF>(points.begin(), points.end()));
  // Each split adds a node at a crossing away from a node's own ends; the cap keeps a
  // degenerate input (many coincident crossings) from running on.
  std::size_t edges = 0;
  for (const std::vector<TPointF>& polygon : polygons) edges += polygon.size();
  const std::size_t cap = 4 * (points.size() + 1) * (edges + 1);
  std::size_t splits = 0;
  for (const std::vector<TPointF>& polygon : polygons)
    for (TPolyline* n = head; n != nullptr && splits < cap; n = n->next)
      while (splits < cap && SplitPolylineAtCrossing(n, polygon) != 0) ++splits;
  std::vector<std::vector<TPointF>> pieces;
  for (const TPolyline* n = head; n != nullptr; n = n->next) pieces.push_back(n->points);
  FreeChain(head);
  return pieces;
}

// The straight auxiliary lines of part (the centre lines a shape is drawn with) span the
// regions its outline now bounds: each keeps its stretches inside a region, and what lies
// outside every region goes with what stands on it. regionOf names the part of the region
// holding a point, or none; a stretch inside another region's part is added to moving, for
// that part to take.
template <class RegionOf>
void ClipAuxiliaryLines(TPart& part, const std::vector<std::vector<TPointF>>& polygons, RegionOf&& regionOf,
                        TPiece*& pieces, std::vector<std::pair<const TLine*, const TPart*>>& moving) {
  std::vector<TLine*> auxiliary;
  for (TLine* l = part.innerLines; l != nullptr; l = l->next)
    if ((l->flags & kLineAuxiliary) != 0 && l->CurveType() == 4 && l->points.size() >= 2) auxiliary.push_back(l);
  for (TLine* line : auxiliary) {
    const std::vector<TPointF> old = line->points;
    std::vector<std::vector<TPointF>> all = PiecesBetweenCrossings(old, polygons);
    std::vector<std::vector<TPointF>> kept;
    std::vector<const TPart*> owners;
    for (std::vector<TPointF>& piece : all) {
      int index = 0;
      const TPart* owner = piece.size() < 2 ? nullptr : regionOf(MidLengthPoint(piece, index));
      if (owner == nullptr) continue;
      kept.push_back(std::move(piece));
      owners.push_back(owner);
    }
    if (all.size() == 1 && kept.size() == 1 && owners[0] == &part) continue;  // wholly inside
    if (kept.empty()) {
      RemoveLineDependants(part, *line, pieces);
      RemoveLine(line, part.innerLines);
      continue;
    }
    const std::unique_ptr<TLine> original(CloneAttributes(*line));
    std::vector<TLineStretch> stretches;
    TLine* previous = nullptr;
    for (std::size_t k = 0; k < kept.size(); ++k) {
      TLine* made = line;
      if (k > 0) {
        made = CloneAttributes(*original);
        made->next = previous->next;
        previous->next = made;
      }
      made->vertices.clear();
      for (TPointF p : kept[k]) made->vertices.push_back({p.x, p.y, 0});
      stretches.push_back(StretchOfPoints(old, kept[k], made));
      CopyLineAttributes(*original, *made, EndsHeld(stretches.back()));
      Regenerate(*made);
      if (owners[k] != &part) moving.emplace_back(made, owners[k]);
      previous = made;
    }
    DropGradedLines(part, *line);
    CarryLineRecords(part, line, stretches, pieces);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Shared

void TDocEdt4::DiscardPart(TPart& part) {
  UnlinkPartFromPieces(pattern.pieces, part);
  if (picks != nullptr)
    for (int i = 0; i < kPickSlotCount; ++i)
      if (picks[i].part == &part) picks[i] = TPickSlot{};
  if (pick.part == &part) pick = TPickState{};
  if (&part == &pattern.first) {
    // The first part always exists: it is emptied instead.
    part.FreeLists();
    part.flags &= ~kFlagSelected;
    return;
  }
  RemovePart(pattern.first.next, &part);
}

// ---------------------------------------------------------------------------------------
// Cut board (132)

int TDocEdt4::SeparateBoards(TPart& first, TPart& cutting) {
  cutting.flags |= kFlagSelected;
  std::vector<TBoardPiece> kept = KeptPieces(SelectedPartOutlines(), [&](const TLine& source, TPointF mid) {
    if (HasLine(first.outlineLines, &source)) return WindingNumber(cutting.outline, mid) == 0;
    if (HasLine(cutting.outlineLines, &source)) return WindingNumber(first.outline, mid) != 0;
    return false;
  });

  const std::vector<TBoardChain> chains = ChainPieces(std::move(kept));
  if (chains.empty()) return 0;
  std::vector<std::vector<TPointF>> polygons;
  for (const TBoardChain& c : chains) polygons.push_back(ChainPolygon(c));
  std::vector<int> container(chains.size());
  int outer = -1;
  for (std::size_t i = 0; i < chains.size(); ++i) {
    container[i] = Container(chains, polygons, i);
    if (container[i] < 0 && outer < 0) outer = static_cast<int>(i);
  }
  if (outer < 0) return 0;

  // Every region beside the first becomes a part of its own after the first part; a
  // hole goes as inner lines to the part whose outline holds it.
  std::vector<TPart*> owner(chains.size(), nullptr);
  // The chains' lines, freed should memory run out before they are linked into the parts.
  std::vector<TListBuilder<TLine>> lines(chains.size());
  TPart* after = &first;
  for (std::size_t i = 0; i < chains.size(); ++i) {
    if (container[i] >= 0) continue;
    TPart* part = &first;
    if (static_cast<int>(i) != outer) {
      part = CreatePart(first.Layer());
      part->flags = first.flags & ~kFlagSelected;
      part->colour = first.colour;
      part->next = after->next;
      after->next = part;
      after = part;
    }
    owner[i] = part;
  }
  std::vector<std::vector<TMadeLine>> made(chains.size());
  std::vector<TMadeLine> all;
  for (std::size_t i = 0; i < chains.size(); ++i) {
    const std::size_t top = container[i] < 0 ? i : static_cast<std::size_t>(container[i]);
    TPart* part = owner[top] != nullptr ? owner[top] : &first;
    owner[i] = part;
    ChainToLines(chains[i], part == &first ? first.basePoints : nullptr, made[i], lines[i]);
    FindOwners(made[i], {&first, &cutting});
    all.insert(all.end(), made[i].begin(), made[i].end());
  }
  // The first part's edges keep what stands on them where they remain; the cutting board's
  // edges bring their attributes, and what stands on them goes with the board.
  CarryBoardRecords(all, &cutting, pattern.pieces);

  DropOutline(first, pattern.pieces);
  for (std::size_t i = 0; i < chains.size(); ++i) {
    TPart& part = *owner[i];
    if (container[i] < 0) AppendLine(part.outlineLines, lines[i].Take());
    else AppendLine(part.innerLines, lines[i].Take());
  }
  // The part of the region that holds a point (inside an outer chain, in none of its holes).
  auto regionOf = [&](TPointF p) -> const TPart* {
    for (std::size_t i = 0; i < chains.size(); ++i) {
      if (container[i] >= 0 || WindingNumber(polygons[i], p) == 0) continue;
      for (std::size_t j = 0; j < chains.size(); ++j)
        if (container[j] == static_cast<int>(i) && WindingNumber(polygons[j], p) != 0) return nullptr;
      return owner[i];
    }
    return nullptr;
  };
  std::vector<std::pair<const TLine*, const TPart*>> moving;
  ClipAuxiliaryLines(first, polygons, regionOf, pattern.pieces, moving);
  for (TPart* part = first.next; part != after->next; part = part->next) {
    CompletePart(*part);
    // What was carried onto the lines of a region of its own goes with them, and so do the
    // stretches of the auxiliary lines inside it.
    TTakeChoice choice;
    choice.innerLine = [&moving, part](const TLine& l) {
      return std::find(moving.begin(), moving.end(), std::pair<const TLine*, const TPart*>(&l, part)) != moving.end();
    };
    choice.inside = [](TPointF) { return false; };
    for (std::size_t i = 0; i < chains.size(); ++i)
      if (owner[i] == part) {
        const std::vector<const TLine*> from = MadeFrom(made[i], first);
        choice.linkedLines.insert(choice.linkedLines.end(), from.begin(), from.end());
      }
    TakeChosenElements(*part, first, pattern.pieces, choice);
    DropStrayAxes(*part);
  }
  DropStrayAxes(first);
  // The remade outlines have no graded copies: in a graded pattern the first part and the
  // regions cut off it are graded again in the same step.
  bool graded = false;
  for (TPart* part = &first; part != after->next; part = part->next)
    graded = GradeLikePattern(pattern.series, *part) || graded;
  Rebuild(first, pattern.series, pattern.pieces, kGlyph);
  for (TPart* part = first.next; part != after->next; part = part->next)
    Rebuild(*part, pattern.series, pattern.pieces, kGlyph);
  if (graded) ShowAsDisplayed();
  return 1;
}

void TDocEdt4::SeparateBoardsOnLButtonDown(uint32_t) {
  if (picks == nullptr || step < 0 || step >= kPickSlotCount) return;
  pick.filter = kSeparatePick;
  const int kind = HitTest();
  if (pick.part == nullptr) {
    BeepHigh();
    return;
  }
  TPickSlot& slot = picks[step];
  slot.picked = TElemRef(pick.object, static_cast<uint32_t>(kind));
  slot.filter = pick.filter;
  slot.part = pick.part;
  slot.point = cur.world;
  if (step == 0) {
    ClearPartSelection();
    TogglePartSelection(*pick.part);
    step = 1;
    ShowPrompt(kPromptOtherBoard);
    return;
  }
  TPart* first = picks[0].part;
  TPart& cutting = *pick.part;
  if (first == nullptr || &cutting == first) {
    BeepLow();
    return;
  }
  if (&cutting == &pattern.first) {
    // The loose-lines part is never deleted.
    BeepHigh();
    return;
  }
  if (SeparateBoards(*first, cutting) == 0) {
    // Nothing of the first part would be left: both parts stay as they were.
    cutting.flags &= ~kFlagSelected;
    DrawPart(cutting);
    BeepLow();
    CancelStep();
    return;
  }
  first->flags &= ~kFlagSelected;
  DiscardPart(cutting);
  step = 0;
  CommitEdit();
  ShowPrompt(defaultPrompt);
}

void TDocEdt4::SeparateBoardsOnRButtonDown(uint32_t) {
  if (step <= 0) {
    BeepHigh();
    return;
  }
  // The step's clean-up deselects and repaints the first part.
  CancelStep();
}

// ---------------------------------------------------------------------------------------
// Stack boards (164)

int TDocEdt4::StackBoards(TPart& target) {
  TBusyCursor busy;
  const int layer = Dat().currentLayer;
  // The parts whose outlines are united: the visible selected parts of the current layer.
  std::vector<TPart*> parts;
  for (TPart* p = &pattern.first; p != nullptr; p = p->next)
    if ((p->flags & (kFlagHidden | kFlagSelected)) == kFlagSelected && p->Layer() == layer) parts.push_back(p);
  if (std::find(parts.begin(), parts.end(), &target) == parts.end()) return 0;

  std::vector<TBoardPiece> kept = KeptPieces(SelectedPartOutlines(), [&](const TLine& source, TPointF mid) {
    return std::none_of(parts.begin(), parts.end(), [&](const TPart* p) {
      return !HasLine(p->outlineLines, &source) && WindingNumber(p->outline, mid) != 0;
    });
  });

  const std::vector<TBoardChain> chains = ChainPieces(std::move(kept));
  if (chains.empty()) return 0;
  // The outer chain: from the first, each later chain whose box holds the current one's.
  std::vector<TBoxF> boxes(chains.size());
  for (std::size_t i = 0; i < chains.size(); ++i) BoundingBox(boxes[i], ChainPolygon(chains[i]));
  std::size_t outer = 0;
  for (std::size_t i = 1; i < chains.size(); ++i) {
    const TBoxF& a = boxes[i];
    const TBoxF& b = boxes[outer];
    if (a.x0 <= b.x0 && a.y0 <= b.y0 && a.x1 >= b.x1 && a.y1 >= b.y1) outer = i;
  }
  // The chains' lines, freed should memory run out before they are linked into the target.
  std::vector<TListBuilder<TLine>> lines(chains.size());
  std::vector<TMadeLine> made;
  for (std::size_t i = 0; i < chains.size(); ++i) ChainToLines(chains[i], target.basePoints, made, lines[i]);
  FindOwners(made, parts);
  // Every edge keeps what stands on it over the stretches that remain.
  CarryBoardRecords(made, nullptr, pattern.pieces);

  target.flags &= ~kFlagSelected;
  DropOutline(target, pattern.pieces);
  for (std::size_t i = 0; i < chains.size(); ++i)
    AppendLine(i == outer ? target.outlineLines : target.innerLines, lines[i].Take());
  for (TPart* p : parts) {
    if (p == &target) continue;
    DropOutline(*p, pattern.pieces);
    // Its other lists, and what was carried onto the lines made from its edges.
    TTakeChoice choice;
    choice.linkedLines = MadeFrom(made, *p);
    choice.basePoints = true;
    TakeChosenElements(target, *p, pattern.pieces, choice);
    DiscardPart(*p);
  }
  BindToMainBase(target);
  DropStrayAxes(target);
  // The united outline has no graded copies yet, nor has what came from the other parts: in
  // a graded pattern the part is graded again in the same step, at every size.
  const bool graded = GradeLikePattern(pattern.series, target);
  Rebuild(target, pattern.series, pattern.pieces, kGlyph);
  if (graded) ShowAsDisplayed();
  CommitEdit();
  return 1;
}

void TDocEdt4::StackBoardsOnLButtonDown(uint32_t flags) {
  pick.filter = kStackPick;
  const int kind = HitTest();
  if (kind == kPickRefGroup && pick.group != nullptr) {
    TRefGroup& group = *pick.group;
    if ((group.flags & kFlagSelected) == 0 || (flags & kCtrl) == 0) {
      ToggleRefGroupSelection(group);
    } else if (MergeReferenceGroups(group) != 0) {
      DrawRefGroups();
      Present();
      PushUndo();
    }
    return;
  }
  if (kind != 0 && pick.part != nullptr && picks != nullptr) {
    TPart& part = *pick.part;
    part.flags ^= kFlagSelected;
    DrawPart(part);
    Present();
    picks[0].part = FindSelectedLayerPart(pattern, Dat().currentLayer);
    if (picks[0].part != nullptr) {
      ShowPrompt(kPromptStackMore);
      step = 1;
    } else {
      CancelStep();
    }
    return;
  }
  BeepHigh();
}

void TDocEdt4::StackBoardsOnRButtonDown(uint32_t) {
  if (step <= 0) {
    if (ClearLayerSelection(pattern, Dat().currentLayer)) {
      RedrawScene();
      Present();
    } else {
      BeepHigh();
    }
    return;
  }
  // The target is the first selected part as the pattern holds it now.
  TPart* target = FindSelectedLayerPart(pattern, Dat().currentLayer);
  if (target == nullptr || StackBoards(*target) == 0) BeepLow();
  CancelStep();
}

int TDocEdt4::StackBoardsOnKeyDown(uint32_t key) {
  if (key != KeyEscape || step <= 0) return 0;
  if (ClearLayerSelection(pattern, Dat().currentLayer)) RedrawScene();
  CancelStep();
  return 1;
}

// ---------------------------------------------------------------------------------------
// Corner cut (105)

int TDocEdt4::ApplyChamfer(TPart& part, const TLine& clicked, TPointF click) {
  if (picks == nullptr || step <= 0 || step > kPickSlotCount) return 0;
  const TSmooth& smoother = Smoother();
  const float maxChord = static_cast<float>(smoother.maxChord) * 100.0f;
  const float deviation = static_cast<float>(smoother.deviation) * 100.0f;
  const float reach = view.scale > 0 ? kCornerBoxPixels / view.scale : kCornerBoxPixels;

  // The cut line's points: the piece of each picked line at its click, joined end to end.
  std::vector<TVertex> buffer;
  std::vector<TPointF> course;  // the pieces' own points, joined as the buffer is
  std::vector<TBoxF> boxes;
  for (int s = 0; s < step; ++s) {
    const TPointF c = picks[s].point;
    const TBoxF box{c.x - reach, c.y - reach, c.x + reach, c.y + reach};
    boxes.push_back(box);
    const TListBuilder<TPolyline> chain(PickedLineChain(s));  // freed on every way out
    const TPolyline* piece = ChainHitsRect(chain.Head(), box);
    if (piece == nullptr || piece->points.size() < 2) return 0;
    std::vector<TPointF> pts = piece->points;
    std::vector<TPointF> own = piece->points;
    SimplifyPolyline(pts, 1, maxChord, deviation);
    if (!buffer.empty()) {
      const TPointF bs = buffer.front().Pt(), be = buffer.back().Pt();
      const TPointF ps = pts.front(), pe = pts.back();
      const bool turnBuffer = SameEnd(ps, bs) || SameEnd(pe, bs);
      const bool turnPiece = (SameEnd(pe, bs) || SameEnd(pe, be)) && !SameEnd(ps, bs);
      // Pieces that do not meet make no cut line.
      if (!turnBuffer && !SameEnd(pe, be) && !SameEnd(ps, be)) return 0;
      if (turnBuffer) {
        std::reverse(buffer.begin(), buffer.end());
        std::reverse(course.begin(), course.end());
      }
      if (turnPiece) {
        std::reverse(pts.begin(), pts.end());
        std::reverse(own.begin(), own.end());
      }
      buffer.pop_back();
      course.pop_back();
    }
    course.insert(course.end(), own.begin(), own.end());
    const std::size_t joint = buffer.size();
    for (TPointF p : pts) buffer.push_back({p.x, p.y, 0});
    if (joint > 0) buffer[joint].flags |= kVertexCorner;
  }
  if (buffer.size() < 2) return 0;

  // The cut line, in no list yet, reaching past its ends to the outline.
  TLine* cutList = nullptr;
  TLine* cut = NewLine(cutList, Dat().LineColour(Dat().colourIndex));
  TListBuilder<TLine> owned(cutList);  // freed on every way out until the part takes it
  ReservePoints(static_cast<int32_t>(buffer.size()));
  std::copy(buffer.begin(), buffer.end(), points.begin());
  pointCount = static_cast<int32_t>(buffer.size());
  FillLineFromBuffer(Dat().traceCurveType, part.basePoints, *cut);
  // A cut line whose curve cannot follow the picked lines (one that turns back over itself,
  // one of many metres) makes no cut: checked before anything changes.
  if (!KeepsCourse(LineCourse(*cut), course)) return 0;
  std::vector<TVertex>& v = cut->vertices;
  const std::size_t n = v.size();
  const TPointF head = PointBeyond(v[0].Pt(), v[1].Pt(), kCutReach);
  const TPointF tail = PointBeyond(v[n - 1].Pt(), v[n - 2].Pt(), kCutReach);
  v.front().x = head.x;
  v.front().y = head.y;
  v.back().x = tail.x;
  v.back().y = tail.y;
  if (!cut->points.empty()) {
    cut->points.front() = head;
    cut->points.back() = tail;
  }
  std::array<TLineCross, 2> pair{};
  if (FindTwoCrossings(part.outlineLines, pair, cut) < 2) {
    // Checked before anything changes: a failed cut leaves the part as it was.
    return 0;
  }
  TLineEdge edge;
  if (!ClickedEdge(clicked, click, edge)) return 0;
  const TPointF vertex = ChamferCorner(clicked, edge, pair, click);

  // The picked lines give up the pieces the cut line was made of; what is left of them are
  // the picked lines themselves and the pieces the trims add.
  std::vector<const TLine*> before;
  for (const TLine* l = part.innerLines; l != nullptr; l = l->next) before.push_back(l);
  for (int s = 0; s < step; ++s) {
    TLine* line = SlotLine(picks[s]);
    if (line == nullptr || !HasLine(part.innerLines, line)) continue;
    ApplyTrim(part, SplitLineAtCrossings(*line, part), true, boxes[static_cast<std::size_t>(s)], *line);
    if (!HasLine(part.innerLines, line))
      for (int k = s + 1; k < step; ++k)
        if (SlotLine(picks[k]) == line) picks[k].picked = TElemRef{};
  }
  std::vector<TLine*> leftovers;
  for (TLine* l = part.innerLines; l != nullptr; l = l->next) {
    const bool picked = std::any_of(picks, picks + step, [l](const TPickSlot& slot) { return SlotLine(slot) == l; });
    if (picked || std::find(before.begin(), before.end(), l) == before.end()) leftovers.push_back(l);
  }
  TrimBetweenCrossings(pair);
  Regenerate(*cut);
  owned.Take();  // SplitPart links it, or the inner lines take it
  TLine* copy = nullptr;
  // The corner goes to the new part, which is taken away: the part itself remains, with its
  // base points, grading and everything on the edges that stay.
  TPart* made = SplitPart(part, pair, *cut, copy, 0.0f, &vertex);
  if (made == nullptr) {
    // The cut stays as an inner line: the pieces it took from the picked lines are kept.
    AppendLine(part.innerLines, cut);
    cornerTrimmed_ = true;
    return 0;
  }
  DiscardPart(*made);
  // The picked lines' ends beyond the cut went with the corner: a piece left outside the
  // outline that remains goes as well.
  for (TLine* l : leftovers) {
    if (!HasLine(part.innerLines, l) || l->points.empty()) continue;
    int index = 0;
    if (WindingNumber(part.outline, MidLengthPoint(l->points, index)) != 0) continue;
    RemoveLineDependants(part, *l, pattern.pieces);
    RemoveLine(l, part.innerLines);
  }
  for (TLine* edge : {cut, copy})
    if (edge != nullptr && HasLine(part.outlineLines, edge)) SplitAtCorners(*edge);
  Rebuild(part, pattern.series, pattern.pieces, kGlyph);
  return 1;
}

void TDocEdt4::CornerCutOnLButtonDown(uint32_t) {
  if (picks == nullptr || step < 0) return;
  pick.filter = step == 0 ? kCornerFirstPick : kCornerPick;
  const int kind = HitTest();
  if (kind == kPickInnerLine && pick.part != nullptr && pick.object != nullptr) {
    auto* line = static_cast<TLine*>(pick.object);
    bool repeated = step >= kPickSlotCount || (step > 0 && pick.part != picks[0].part);
    for (int s = 0; s < step && !repeated; ++s) repeated = SlotLine(picks[s]) == line;
    if (repeated) {
      BeepHigh();
      return;
    }
    TPickSlot& slot = picks[step];
    slot.picked = TElemRef(line, static_cast<uint32_t>(kind));
    slot.filter = pick.filter;
    slot.part = pick.part;
    slot.point = cur.world;
    buffers.window.SelectPen(Dat().PenAt(kPenCornerLine));
    DrawStrokes(line->points);
    if (step == 0) ShowPrompt(kPromptCornerNext);
    ++step;
    return;
  }
  if (kind == kPickOutlineLine && pick.part != nullptr && pick.object != nullptr) {
    if (step == 0) {
      BeepLow();
      return;
    }
    TPart& part = *pick.part;
    const auto& line = *static_cast<const TLine*>(pick.object);
    if (&part != picks[0].part || &part == &pattern.first || line.vertices.empty()) {
      BeepHigh();
      return;
    }
    cornerTrimmed_ = false;
    // An edge that no fit keeps on its line's course takes the whole cut back.
    const unsigned refusedBefore = RefusedStretches();
    const int done = ApplyChamfer(part, line, cur.world);
    RedrawScene();
    CancelStep();
    if (done != 0 || cornerTrimmed_) {
      CommitEditOnCourse(refusedBefore, true);
    } else if (!RefuseOffCourse(refusedBefore, true)) {
      BeepLow();
      Present();
    }
    cornerTrimmed_ = false;
    return;
  }
  if (kind == kKindChamfer && pick.part != nullptr && pick.object != nullptr) {
    const unsigned refusedBefore = RefusedStretches();
    if (ChamferToLines(*pick.part, static_cast<TChamfer*>(pick.object), pattern.pieces) != 0) CommitEdit();
    else if (!RefuseCourseNotHeld(refusedBefore)) BeepHigh();
    return;
  }
  BeepHigh();
}
