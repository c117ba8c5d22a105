// The align, correction and change-side tools and the view restore commands.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tools/correctdlg_values.h"
#include "document/valuedlgs_values.h"
#include "document/globals.h"
#include "document/shellhooks.h"
#include "document/tdat.h"
#include "document/toolblock.h"
#include "geometry/offset.h"
#include "geometry/polygon.h"
#include "document/tpic.h"
#include "model/basepoint.h"
#include "model/elements.h"
#include "model/features.h"
#include "model/grade.h"
#include "model/kindxform.h"
#include "model/outline.h"
#include "model/pattern.h"
#include "model/patternq.h"
#include "model/piece.h"
#include "model/propagate.h"
#include "model/rebase.h"
#include "model/series.h"
#include "platform/dialogs.h"
#include "platform/feedback.h"
#include "platform/message_box.h"
#include "tools/tdocedt3.h"

namespace {

// These click handlers move or scale existing geometry: they align the graded copies of a part at
// the cursor, correct the size of a line, a part or the pattern, and move a line to the other side
// of its offset or seam allowance. Corrections check their factors before they touch a point, then
// rebuild what depends on it and take the undo snapshot last. Aligning keeps its state between
// clicks in step, picks[0] and the temps words, and moves graded copies alone. RestoreView resets
// scale, origin and visibility.
constexpr uint32_t kPartPick = 0x1000000u;
constexpr uint32_t kCorrectPick = 0x1010000u;
constexpr uint32_t kChangeSidePick = 0x10100u;
constexpr int32_t kPromptAlignPoint = 34021;  // "请选择靠齐点... 按鼠标右键退出！"
constexpr uint32_t kPieceOutputSelected = 0x100000u;
constexpr float kQuarterTurn = 1.5707964f;
// A box narrower than this (0.01 mm) has no extent to scale in that direction.
constexpr float kMinExtent = 1.0f;

const auto kGlyph = [](TBasePoint& b) { BuildGlyph(b); };

bool PartHasGradedCopies(const TPart& part) {
  // The three lists of the part are cheap to test, so they come before the walk over the lines,
  // which stops at the first line with a copy.
  if (part.gradedLines != nullptr || part.gradedStitchMarks != nullptr || part.gradedMotifs != nullptr)
    return true;
  for (const TLine* list : {part.outlineLines, part.innerLines})
    for (const TLine* l = list; l != nullptr; l = l->next)
      if (l->graded != nullptr) return true;
  return false;
}

// Graded copy k of a record (copy 0 is the first), or null.
template <class T>
T* GradedCopy(T& record, int k) {
  T* copy = record.graded;
  // Copy 2 is reached by two hops from record.graded. A chain that is too short gives null, so
  // callers have to test the result.
  for (int i = 0; i < k && copy != nullptr; ++i) copy = copy->graded;
  return copy;
}

// The scale factor of a correction: a value above half the extent is the new size, else a
// change of it. An extent too small to measure keeps the size.
float CorrectionFactor(float value, float extent) {
  // The negated test sends a NaN extent to 1 as well as a tiny one, and keeps the division below
  // away from zero.
  if (!(extent >= kMinExtent)) return 1.0f;
  // With an extent of 1000, a value of 600 is a new size and gives 0.6, while 100 gives 1.1 and
  // -100 gives 0.9. Exactly half, 500, still counts as a change and gives 1.5.
  return value > extent / 2 ? value / extent : 1.0f + value / extent;
}

// Rejects NaN and infinity along with factors that would collapse or mirror the shape. Callers
// test before changing anything, so a refusal leaves the geometry as it was.
bool UsableFactors(TPointF f) { return std::isfinite(f.x) && std::isfinite(f.y) && f.x > 0 && f.y > 0; }

// Takes the cosine and sine instead of the angle, so a loop computes them once. Passing -s turns a
// point back by the same angle.
TPointF Turn(TPointF p, TPointF centre, float c, float s) {
  const float dx = p.x - centre.x, dy = p.y - centre.y;
  return {centre.x + dx * c - dy * s, centre.y + dx * s + dy * c};
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Align

void TDocEdt3::AlignOnLButtonDown(uint32_t) {
  // The first click picks the part and sets up the step, then runs on into the alignment at the
  // end, so it already aligns. Later clicks skip the setup and do not pick again.
  if (step <= 0) {
    if (pattern.series.count <= 0) {
      BeepHigh();
      return;
    }
    const int layer = Dat().currentLayer;
    TPart* part = nullptr;
    // With all sizes shown in layer 3 the first part is taken without a hit test, wherever the
    // click falls.
    if (Dat().Shows(kShowAllSizes) && layer == 3) {
      part = &pattern.first;
    } else {
      pick.filter = kPartPick;
      if (HitTest() == kPickPart) part = pick.part;
    }
    if (part == nullptr || part->outlineLines == nullptr) {
      BeepHigh();
      return;
    }
    if (!PartHasGradedCopies(*part)) return;
    // A block left in the word by an earlier use is released before the word is overwritten.
    FreeBlockWord(temps.Word(1));
    auto offsets = std::make_unique<TToolArray<TPointF>>();
    // One offset for each size of the series. They start at zero because no alignment has to be
    // undone yet.
    offsets->items.assign(static_cast<std::size_t>(pattern.series.count), TPointF{0, 0});
    // The unique_ptr gives the block up to the temps word, which owns it from here on.
    // FreeBlockWord is what releases it.
    temps.Word(1) = BlockWord(offsets.release());
    temps.owner = 126;
    HideLayer(pattern, layer);
    part->flags &= ~kFlagHidden;
    // Switched on for the step when it is off; the step's end switches it off again.
    temps.Word(2) = Dat().Shows(kShowAllSizes) ? 0 : 1;
    if (!Dat().Shows(kShowAllSizes)) {
      Dat().ToggleAllSizesFlag();
      ShowSize(pattern, true, Dat().Shows(kShowSizeMode));
      Shell().DrawAllSizesIcon();
    }
    picks[0].part = part;
    ShowPrompt(kPromptAlignPoint);
    step = 1;
  }
  if (TPart* part = picks[0].part) AlignGradedCopies(*part);
}

// For each size, finds where the clicked point lies in that graded copy and shifts the copy so
// that this place falls on the cursor. Each shift also takes back the previous one, so alignments
// do not add up.
void TDocEdt3::AlignGradedCopies(TPart& part) {
  auto* block = WordArray<TPointF>(temps.Word(1));
  if (block == nullptr) return;
  std::vector<TPointF>& offsets = block->items;
  const TPointF c = cur.world;
  const TBasePoint* base = part.basePoints;
  std::vector<TPointF> scaled(offsets.size(), c);
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    // A size without a factor keeps scaled[i] at the cursor. Its offset then holds just the
    // undoing of the last shift.
    if (base != nullptr && i < base->factors.size())
      ScalePointAbout(base->factors[i], TPointF{base->x, base->y}, scaled[i], base->angle);
    // With the base point at 0 and a factor of 1.1, a click at x 100 gives 110 and a shift of -10,
    // and 10 is stored. The next click at 200 gives 220 and a shift of 10 - 20 = -10, so the copy
    // stands at -20 in total, as if it had been aligned at 200 alone.
    offsets[i].x += c.x - scaled[i].x;
    offsets[i].y += c.y - scaled[i].y;
  }
  OffsetGradedCopies(part, offsets);
  // What undoes this alignment, for the next click or the end of the step.
  for (std::size_t i = 0; i < offsets.size(); ++i) offsets[i] = {scaled[i].x - c.x, scaled[i].y - c.y};
  RedrawScene();
  Present();
}

// ---------------------------------------------------------------------------------------
// Correction

void TDocEdt3::CorrectOnLButtonDown(uint32_t) {
  pick.filter = kCorrectPick;
  const int kind = HitTest();
  TPart* part = pick.part;
  if (kind == kPickPart && part != nullptr) {
    const TSizeSeries& s = pattern.series;
    // Tested before the first part is singled out, so this case applies to that part too. The
    // first part at its base size, like a click on nothing, ends in CorrectPattern.
    if (HasGradedCopies(pattern) && s.current != BaseIndex(s)) {
      CorrectToShownSize(*part);
      return;
    }
    if (part != &pattern.first) {
      CorrectPart(*part);
      return;
    }
  } else if ((kind == kPickOutlineLine || kind == kPickInnerLine) && part != nullptr && pick.object != nullptr) {
    CorrectLine(*part, *static_cast<TLine*>(pick.object));
    return;
  }
  CorrectPattern();
}

void TDocEdt3::CorrectToShownSize(TPart& part) {
  const int k = pattern.series.current;
  for (const TLine* list : {part.outlineLines, part.innerLines})
    for (TLine* l = const_cast<TLine*>(list); l != nullptr; l = l->next)
      if (const TLine* copy = GradedCopy(*l, k)) HighlightLine(*copy);
  if (MessageBoxKind(kBoxAsk, "确定换码修正吗？") == 0) {
    Present();
    return;
  }
  // The copies have to be taken over before ClearGrading below, which drops the grading they
  // belong to.
  TakeCopiesAt(part, k);
  Rebuild(part, pattern.series, pattern.pieces, kGlyph);
  // Clearing the grading pushes the one undo snapshot of this edit.
  ClearGrading(0);
  RedrawScene();
  if (DrawToolOverlay() == 0) Present();
  Shell().RepaintChangedPieces();
}

void TDocEdt3::CorrectPart(TPart& part) {
  const TBasePoint* base = part.basePoints;
  TRotatedBox box;
  box.angle = base != nullptr ? base->angle : 0.0f;
  // The extent is measured at the angle of the base point, or at 0 without one. The divisor below
  // affects the caption alone; the factors use the undivided extent.
  RotatedBoundingBox(box, part.outline);
  const float divisor = Dat().DisplayDivisor();
  char caption[96];
  std::snprintf(caption, sizeof caption, "部位修正(%.2f,%.2f)", static_cast<double>(box.width / divisor),
                static_cast<double>(box.height / divisor));
  TPrmIsdValues dlg;
  dlg.SetInputs(PromptPosition(), "长度", caption, 0, 0, "宽度", &part, &pattern.series);
  HighlightPartOutline(part);
  const int result = RunPrmIsd(dlg, canvas);
  Present();
  if (result != kIdOk || (dlg.value1 == 0 && dlg.value2 == 0)) return;
  // The typed values are multiplied by 100 to match the units of the box. On a width of 2000, a
  // value of 5 becomes 500, a change, and gives 1.25; a value left at 0 gives 1 and keeps its
  // direction.
  const TPointF factors{CorrectionFactor(dlg.value1 * 100, box.width), CorrectionFactor(dlg.value2 * 100, box.height)};
  // A part without a base point has nothing to scale about; a factor of 0 or below would
  // fold it onto itself.
  if (base == nullptr || !UsableFactors(factors)) {
    BeepHigh();
    return;
  }
  ScaleAboutBase(factors, part);
  Rebuild(part, pattern.series, pattern.pieces, kGlyph);
  RedrawScene();
  // The pieces follow once the part is finished. The snapshot is pushed after them, so it holds
  // the corrected state as a whole.
  for (TPiece* piece = pattern.pieces; piece != nullptr; piece = piece->next) RebuildIfDirty(*piece);
  Shell().RepaintChangedPieces();
  PushUndo();
  Present();
}

void TDocEdt3::CorrectLine(TPart& part, TLine& line) {
  TPrmIsdValues dlg;
  dlg.SetInputs(PromptPosition(), "长度", "线段修正", 0, 0, "宽度", nullptr, nullptr);
  HighlightLine(line);
  const int result = RunPrmIsd(dlg, canvas);
  auto done = [&] { Present(); };
  if (result != kIdOk || (dlg.value1 == 0 && dlg.value2 == 0) || line.vertices.size() < 2) return done();
  const TPointF a = line.vertices.front().Pt(), b = line.vertices.back().Pt();
  // A line whose ends meet has no chord to set a direction, so it is left as it is.
  if (a.x == b.x && a.y == b.y) return done();
  const TPointF m{(a.x + b.x) / 2, (a.y + b.y) / 2};
  // Turned so that the chord is vertical: x across the line, y along it.
  const float turn = -(std::atan2(b.y - a.y, b.x - a.x) + kQuarterTurn);
  const float c = std::cos(turn), s = std::sin(turn);
  TBoxF box{};
  bool first = true;
  for (const TPointF& p : line.points) {
    const TPointF q = Turn(p, m, c, s);
    // The box starts at the first point and not at the origin, which may lie far from the line.
    // With no rendered points it stays empty, and both factors below become 1.
    if (first) box = {q.x, q.y, q.x, q.y};
    box.x0 = std::min(box.x0, q.x);
    box.y0 = std::min(box.y0, q.y);
    box.x1 = std::max(box.x1, q.x);
    box.y1 = std::max(box.y1, q.y);
    first = false;
  }
  // A straight line has no width once turned: that direction keeps its size.
  const float w = box.x1 - box.x0, h = box.y1 - box.y0;
  // Unlike in CorrectPart, a value is always a change here. On a chord direction of 1000, a second
  // value of 2 adds 200 and gives 1.2. Taking away the full extent or more gives 0 or less and is
  // refused below.
  const TPointF f{w >= kMinExtent ? 1.0f + dlg.value1 * 100 / w : 1.0f,
                  h >= kMinExtent ? 1.0f + dlg.value2 * 100 / h : 1.0f};
  if (!UsableFactors(f)) {
    BeepHigh();
    return done();
  }
  for (TVertex& v : line.vertices) {
    TPointF q = Turn(v.Pt(), m, c, s);
    // Scaling about the middle of the chord moves both ends by the same amount: with a factor of
    // 1.2 and a chord of 1000, each end goes from 500 to 600 away from it. The turn by -s then
    // restores the direction.
    q = {m.x + (q.x - m.x) * f.x, m.y + (q.y - m.y) * f.y};
    q = Turn(q, m, c, -s);
    v.x = q.x;
    v.y = q.y;
  }
  LineChanged(part, line, pattern.pieces);
  RedrawScene();
  PushUndo();
  done();
}

void TDocEdt3::CorrectPattern() {
  TPrmIsdValues dlg;
  dlg.position = PromptPosition();
  dlg.series = &pattern.series;
  const int result = RunPrmIsd(dlg, canvas);
  Present();
  if (result != kIdOk || (dlg.value1 == 0 && dlg.value2 == 0)) return;
  const TSizeSeries& s = pattern.series;
  // The values are divided by the base measures of the series without the factor 100. A base
  // length of 160 and a value of 8 give 1.05 for the whole pattern; a base measure of 0 keeps its
  // direction.
  const TPointF f{s.baseLength != 0 ? 1.0f + dlg.value1 / s.baseLength : 1.0f,
                  s.baseGirth != 0 ? 1.0f + dlg.value2 / s.baseGirth : 1.0f};
  if (!UsableFactors(f)) {
    BeepHigh();
    return;
  }
  for (TPart* part = &pattern.first; part != nullptr; part = part->next) {
    ScaleAboutBase(f, *part);
    Rebuild(*part, pattern.series, pattern.pieces, kGlyph);
  }
  RedrawScene();
  Present();
  // Pieces can draw on several parts, so they are rebuilt once after the last part has been
  // scaled.
  for (TPiece* piece = pattern.pieces; piece != nullptr; piece = piece->next) RebuildIfDirty(*piece);
  Shell().RepaintChangedPieces();
  PushUndo();
}

// ---------------------------------------------------------------------------------------
// Change side

void TDocEdt3::ChangeSideOnLButtonDown(uint32_t) {
  pick.filter = kChangeSidePick;
  const int kind = HitTest();
  TPart* part = pick.part;
  if (part == nullptr || pick.object == nullptr) return;
  if (kind == kKindSeamAllow) {
    auto& allowance = *static_cast<TSeamAllow*>(pick.object);
    // Moving the line is defined here for one width along its full length. The test for empty
    // widths also guards front() below.
    if (!IsUniform(allowance) || allowance.from != 0.0f || allowance.to != 1.0f || allowance.line == nullptr ||
        allowance.widths.empty()) {
      BeepHigh();
      return;
    }
    // The line moves by the old width before the sign is turned, so the order matters. With a
    // width of 100 the line moves by 100 and the width becomes -100, which puts the other edge
    // where the line was; a second click moves it back.
    OffsetVertexCurve(allowance.line->vertices, allowance.widths.front());
    for (float& w : allowance.widths) w = -w;
    LineChanged(*part, *allowance.line, pattern.pieces);
    CommitEdit();
    return;
  }
  if (kind != kPickOutlineLine && kind != kPickInnerLine && kind != kPickLineOffset) return;
  TLine& line = *static_cast<TLine*>(pick.object);
  if (line.offsetDist != 0) {
    OffsetVertexCurve(line.vertices, line.offsetDist);
    line.offsetDist = -line.offsetDist;
    LineChanged(*part, line, pattern.pieces);
    CommitEdit();
    return;
  }
  TDistValues dlg;
  dlg.value = Dat().equalDistance;
  dlg.position = PromptPosition();
  // Cancelling or entering 0 ends the click before any record is created.
  if (RunDist(dlg, canvas) != kIdOk || dlg.value == 0) return;
  TSeamAllow* allowance = NewSeamAllow(part->seamAllows);
  allowance->line = &line;
  allowance->from = 0;
  allowance->to = 1;
  // Two stops with the same width cover the line from 0 to 1, so the new allowance meets the
  // full-length condition for changing sides on a later click.
  allowance->positions = {0.0f, 1.0f};
  allowance->widths = {dlg.value, dlg.value};
  Rebuild(*allowance);
  DrawSeamAllowance(*allowance);
  Present();
  PushUndo();
}

// ---------------------------------------------------------------------------------------
// View restore

void TDocEdt3::RestoreView(int flags) {
  // The back screen has its own fit and redraw. Bit 2 has no effect there, as this branch returns
  // before it is read.
  if (cur.backScreen != 0) {
    if ((flags & 1) != 0) {
      view.scale = view.fitScale;
      SetOrigin({0, client.Height()});
    } else {
      ZoomToPagePaths();
    }
    RedrawBackScreen();
    Present();
    return;
  }
  TDat& dat = Dat();
  const int layer = dat.currentLayer;
  // Visibility is restored before the scale is set, so one redraw at the end shows both. A value
  // of 3 does both with the base scale, 2 fits the layer instead, and 0 fits it without showing
  // anything hidden.
  if ((flags & 2) != 0) {
    ShowGroupsKept();
    for (TPIC* p = pictures; p != nullptr; p = p->next) p->flags &= ~kPictureHidden;
    if (layer == 3) {
      bool marked = false;
      for (TPiece* piece = pattern.pieces; piece != nullptr; piece = piece->next) {
        // Pieces without the mark are skipped, so cells are repainted just where something
        // changed, and the bottom strip is painted once if there was such a piece.
        if ((piece->flags & kPieceOutputSelected) == 0) continue;
        piece->flags &= ~kPieceOutputSelected;
        Shell().PaintPieceCell(*piece);
        marked = true;
      }
      dat.displayFlags |= kShowAuxiliary;
      ShowAuxiliaryKept(true);
      Shell().DrawAuxIcon();
      // The flag is cleared before the icon is drawn and ShowSize is called, so that the button
      // and the shown size agree with it.
      dat.displayFlags &= ~kShowAllSizes;
      Shell().DrawAllSizesIcon();
      ShowSize(pattern, false, dat.Shows(kShowSizeMode));
      if (marked) Shell().PaintBottomStrip();
    } else {
      UnhideLayerKept(layer);
    }
  }
  if ((flags & 1) != 0) {
    view.scale = view.fitScale;
    SetOrigin({0, client.Height()});
  } else {
    ZoomToLayer(layer);
  }
  RedrawScene();
  if (DrawToolOverlay() == 0) Present();
}
