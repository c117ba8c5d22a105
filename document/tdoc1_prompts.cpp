// Value prompts at the cursor: one small dialog per kind of value.
#include <cmath>

#include "document/rowdlgs_values.h"
#include "document/valuedlgs_values.h"
#include "document/globals.h"
#include "document/tdat.h"
#include "document/tdoc1.h"
#include "document/valueprompts.h"
#include "geometry/measures.h"
#include "geometry/transform.h"
#include "platform/dialogs.h"
#include "platform/messages.h"
#include "platform/windows.h"

namespace {

constexpr float kHalfTurn = 3.1415927f;
constexpr float kQuarterTurn = 1.5707964f;

}  // namespace

// Reduces the angle from the reference to one between 0 and a quarter turn for display, noting
// each step so UnfoldAngle can undo it. This holds for differences of up to one full turn either
// way. A difference of -5.5 is negated to 5.5, loses a half turn to give 2.358, and is mirrored to
// 0.783.
TFoldedAngle FoldAngle(float angle, float reference) {
  TFoldedAngle fold;
  float d = angle - reference;
  if (d < 0) {
    fold.negated = true;
    d = -d;
  }
  if (d > kHalfTurn) {
    fold.halfTurn = true;
    d -= kHalfTurn;
  }
  if (d > kQuarterTurn) {
    fold.mirrored = true;
    d = kHalfTurn - d;
  }
  fold.shown = d;
  return fold;
}

// Undoes the steps in reverse order; another order would give another angle. For the fold of -5.5,
// an entered 0.783 becomes 2.358, then 5.5, then -5.5.
float UnfoldAngle(const TFoldedAngle& fold, float entered, float reference) {
  float e = entered;
  if (fold.mirrored) e = kHalfTurn - e;
  if (fold.halfTurn) e += kHalfTurn;
  if (fold.negated) e = -e;
  return e + reference;
}

TPointF PolarPoint(TPointF from, float length, float angle) {
  TPointF v{length, 0};
  SetRotation(v, angle);
  return TPointF{from.x + v.x, from.y + v.y};
}

// Shift with Ctrl is tested first, or either key alone would win. Alt counts only without both.
// With none held, width is untouched and 0 is returned; presets[0] has no key and serves as the
// dialog's default.
int SeamWidthByKeys(uint32_t keys, const std::array<float, 5>& presets, float& width) {
  const bool shift = (keys & KeyStateShift) != 0;
  const bool ctrl = (keys & KeyStateCtrl) != 0;
  if (shift && ctrl) width = 0;
  else if (shift) width = presets[1];
  else if (ctrl) width = presets[2];
  else if ((keys & KeyStateAlt) != 0) width = presets[3];
  else return 0;
  return 1;
}

TPointI TDoc1::PromptPosition() const { return ClientToScreen(canvas, cur.lastMouse); }

// The dialog shows the angle to the reference line folded to an acute one. The fold is kept while
// the dialog runs, so an edited angle lands on the same side as the original point. Cancelling
// leaves point unchanged.
int TDoc1::InputPolarPointFromLine(TPointF& point, TPointF from, TPointF refStart, TPointF refEnd) {
  const float reference = SegmentAngle(refStart, refEnd);
  const TFoldedAngle fold = FoldAngle(SegmentAngle(from, point), reference);
  TCondValues dlg;
  dlg.length = Distance(from, point);
  dlg.angle = fold.shown;
  dlg.dx = point.x - from.x;
  dlg.dy = point.y - from.y;
  dlg.position = PromptPosition();
  if (RunCond(dlg) != kIdOk) return 0;
  // Mode 1 takes the offsets as entered; any other mode uses length and angle.
  if (dlg.mode == 1) point = TPointF{from.x + dlg.dx, from.y + dlg.dy};
  else point = PolarPoint(from, dlg.length, UnfoldAngle(fold, dlg.angle, reference));
  return 1;
}

// As InputPolarPointFromLine, but the angle is shown unfolded, as SegmentAngle gives it.
int TDoc1::InputPolarPoint(TPointF& point, TPointF from) {
  TCondValues dlg;
  dlg.length = Distance(from, point);
  dlg.angle = SegmentAngle(from, point);
  dlg.dx = point.x - from.x;
  dlg.dy = point.y - from.y;
  dlg.position = PromptPosition();
  if (RunCond(dlg) != kIdOk) return 0;
  if (dlg.mode == 1) point = TPointF{from.x + dlg.dx, from.y + dlg.dy};
  else point = PolarPoint(from, dlg.length, dlg.angle);
  return 1;
}

// The pair is edited in a copy and written back only on OK, so cancelling changes nothing.
int TDoc1::InputLengthWidth(std::array<float, 2>& pair, int mode) {
  TLenWidValues dlg;
  dlg.values = pair;
  dlg.mode = mode;
  dlg.position = PromptPosition();
  if (RunLenWid(dlg) != kIdOk) return 0;
  pair = dlg.values;
  return 1;
}

int TDoc1::InputCount(int32_t& count, int mode) {
  TNumValues dlg;
  dlg.value = count;
  dlg.mode = mode;
  dlg.position = PromptPosition();
  if (RunNum(dlg) != kIdOk) return 0;
  count = dlg.value;
  return 1;
}

int TDoc1::InputDistance(float& value, int mode) {
  TDistValues dlg;
  dlg.value = value;
  dlg.mode = mode;
  dlg.position = PromptPosition();
  if (RunDist(dlg) != kIdOk) return 0;
  // A value that is not a number would reach the records: keep the old one.
  if (!std::isfinite(dlg.value)) return 0;
  value = dlg.value;
  return 1;
}

int TDoc1::ChooseColour(uint32_t& colour) {
  TColourRequest request;
  request.colour = colour;
  request.custom = Dat().lineColours;
  request.fullOpen = true;
  request.placed = true;
  request.position = PromptPosition();
  if (RunColourDialog(request) == 0) return 0;
  colour = request.colour;
  return 1;
}

// A held modifier key picks the width without opening the dialog. Returns 1 only when the width
// differs from the old one, so choosing the current preset again reports 0.
int TDoc1::InputSeamWidth(float& width, int32_t& kind, float a, float b) {
  const TDat& dat = Dat();
  float chosen = width;
  if (SeamWidthByKeys(CurrentKeyState(), dat.seamPresets, chosen) == 0) {
    // A width of 0 would offer nothing useful to edit, so the first preset is proposed instead.
    TPrmSideValues dlg(kind, width != 0 ? width : dat.seamPresets[0], a, b);
    if (RunPrmSide(dlg) != kIdOk || !std::isfinite(dlg.margin)) return 0;
    chosen = dlg.margin;
    kind = dlg.kind;
  }
  if (chosen == width) return 0;
  width = chosen;
  return 1;
}

int TDoc1::InputSpacing(float& spacing, int32_t& count) {
  TEliPrmValues dlg;
  dlg.spacing = spacing;
  dlg.count = count;
  dlg.position = PromptPosition();
  if (RunEliPrm(dlg) != kIdOk || !std::isfinite(dlg.spacing)) return 0;
  // A changed spacing is also kept in the settings. The comparison has to come before spacing is
  // overwritten below.
  if (dlg.spacing != spacing) Dat().equalDistance = dlg.spacing;
  spacing = dlg.spacing;
  count = dlg.count;
  return 1;
}
