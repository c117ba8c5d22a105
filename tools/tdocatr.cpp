// The attribute tool and the appliers of the element attribute dialogs.
#include "tools/tdocatr.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "tools/attrdlgs_values.h"
#include "document/globals.h"
#include "document/shellhooks.h"
#include "document/tdat.h"
#include "geometry/chain.h"
#include "geometry/list.h"
#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "geometry/offset.h"
#include "geometry/polygon.h"
#include "geometry/refine.h"
#include "geometry/smooth.h"
#include "geometry/transform.h"
#include "model/basepoint.h"
#include "model/cascade.h"
#include "model/elements.h"
#include "model/features.h"
#include "model/line.h"
#include "model/merge.h"
#include "model/outline.h"
#include "model/pattern.h"
#include "model/patternq.h"
#include "model/piece.h"
#include "model/propagate.h"
#include "model/queries.h"
#include "model/series.h"
#include "model/stitchmark.h"
#include "model/text.h"
#include "model/stretch.h"
#include "platform/feedback.h"
#include "platform/system.h"
#include "platform/windows.h"

namespace {

// The three modifier bits have the values of MK_CONTROL, MK_SHIFT and MK_ALT in Windows mouse
// messages, and are tested in the flags argument of the button handlers.
constexpr uint32_t kCtrl = 0x8u;
constexpr uint32_t kShift = 0x4u;
constexpr uint32_t kAlt = 0x20u;
constexpr uint32_t kBoxKinds = 0x10019u;        // lines, texts, motifs, stitch marks
// The pick masks go into pick.filter before HitTest. After a line hit the left-button handler
// reads that same field as a point index, so a mask has to be set anew before another HitTest.
constexpr uint32_t kAttributePick = 0x11011dffu;
constexpr uint32_t kAlignPick = 0x11013fffu;
constexpr float kSame = 1e-8f;
constexpr uint32_t kOptSlotSharpCorner = 0x40u;  // settings option 槽线尖角



bool Selected(uint32_t flags) { return (flags & kFlagSelected) != 0; }

// Output mode and fold flag from a dialog's two boxes; true when either changed. The mode is
// only rewritten when the box was changed, so that an OK does not turn another mode than the
// box's two (a motif's half cut) into the pen.
bool ApplyCutAndFold(uint32_t& flags, int32_t cut, uint32_t cutMode, int32_t fold) {
  // The whole word is kept so that the result covers mode and fold together, and an OK with
  // nothing altered reports false.
  const uint32_t before = flags;
  const bool shownCut = (flags & kElemOutputMask) == cutMode;
  // With cutMode kOutFullCut and an element in kOutHalfCut, shownCut is false: cut 0 leaves the
  // half cut alone, cut 1 turns it into the full cut. With the element already in cutMode, cut 0
  // makes it kOutPen.
  if ((cut != 0) != shownCut) flags = (flags & ~kElemOutputMask) | (cut != 0 ? cutMode : kOutPen);
  if (fold != 0) flags |= kElemFolds;
  else flags &= ~kElemFolds;
  return flags != before;
}

// Takes the maximum of the index fields, not the length of the list, so gaps in the numbering do
// not matter. A part without base points gives -1, the same "none" that the dialogs' baseIndex
// uses.
int HighestBaseIndex(const TPart& part) {
  int highest = -1;
  for (const TBasePoint* b = part.basePoints; b; b = b->next) highest = std::max(highest, static_cast<int>(b->index));
  return highest;
}

// The tolerance is absolute. From 0.125 upwards neighbouring floats are more than 1e-8 apart, so
// there this is a plain inequality; it forgives differences only near zero. A NaN on either side
// compares as not different.
bool Differs(float a, float b) { return std::fabs(a - b) > kSame; }

}  // namespace

TDocAtr::TDocAtr() = default;
TDocAtr::~TDocAtr() = default;

// Marks the row's points with crosses, then lets EditPointRow run the edit. Its nonzero result
// leads to a redraw and an undo step; zero only presents the canvas.
void TDocAtr::EditArrangedPointAttributes(TPointRow& row, int kind, TPart& part) {
  if (ClickClearsSelection(Selected(row.flags))) return;
  for (const TPointF& p : row.points) DrawPointCross(p);
  int converted = 0;
  if (EditPointRow(kind, row, part, converted) != 0) {
    // Once points were converted the row itself goes. The pieces are unlinked first, while its
    // address still names a live row, and row must not be touched after RemovePointRow.
    if (converted != 0) {
      UnlinkElementAll(pattern.pieces, &row);
      RemovePointRow(part.pointRows, &row);
    }
    Commit(true);
    return;
  }
  Present();
}

// Guard at the head of most editors: true means the click was spent on dropping the layer's
// selection and the caller must return without opening its dialog. A selected element
// short-circuits the test, so the selection survives and the edit goes on; so does a click when
// nothing was there to clear.
bool TDocAtr::ClickClearsSelection(bool elementSelected) {
  if (elementSelected || !ClearLayerSelection(pattern, Dat().currentLayer)) return false;
  RedrawScene();
  Present();
  return true;
}

// Call it once, when the model is in its final state, because the undo snapshot is pushed last.
// With changed false it still presents the canvas, but neither redraws nor adds an undo step.
void TDocAtr::Commit(bool changed) {
  if (changed) RedrawScene();
  Present();
  if (changed) PushUndo();
}

// ---------------------------------------------------------------------------------------
// The tool

void TDocAtr::AttributeOnLButtonDown(uint32_t flags) {
  // A nonzero result ends the click here, before anything is hit-tested.
  if (SelectByBox(flags, kBoxKinds) != 0) return;
  pick.filter = kAttributePick;
  // HitTest leaves its find in pick.part and pick.object. The object pointer carries no type, so
  // the returned kind alone decides which cast below is right; a new kind needs its case with the
  // matching type.
  const int kind = HitTest();
  TPart* part = pick.part;
  const TPointI at = ClientToScreen(canvas, cur.lastMouse);
  if (part != nullptr && pick.object != nullptr) {
    switch (kind) {
      case kKindStitchMark: EditStitchMarkAttributes(*part, *static_cast<TDZ*>(pick.object), at); return;
      case kKindSizeLabel: EditSizeLabelAttributes(*static_cast<TSizeLabel*>(pick.object)); return;
      case kKindNotch: EditNotchAttributes(*static_cast<TNotch*>(pick.object), *part, at); return;
      case kKindMotif: EditMotifAttributes(*static_cast<TMotif*>(pick.object), *part, at); return;
      case kKindText: EditTextAttributes(*static_cast<TText*>(pick.object), *part); return;
      case kKindBasePoint: EditBasePointAttributes(*static_cast<TBasePoint*>(pick.object), *part, at); return;
      case kKindPointRow: {
        TPointRow& row = *static_cast<TPointRow*>(pick.object);
        // The row's kind sits in bits 4 to 7 of its flags: 0x35 gives (0x35 >> 4) & 0xF = 3.
        EditArrangedPointAttributes(row, static_cast<int>((row.flags >> 4) & 0xFu), *part);
        return;
      }
      case kKindSeamAllow: EditSeamAllowanceAttributes(*static_cast<TSeamAllow*>(pick.object), *part); return;
      case kPickLineOffset: EditSeamLineAttributes(*static_cast<TLine*>(pick.object), *part); return;
      case kKindSlot: EditSlotLineAttributes(*static_cast<TSlot*>(pick.object), *part, at); return;
      case kKindMark: EditMarkAttributes(*static_cast<TMark*>(pick.object), at); return;
      case kKindChamfer: EditChamferAttributes(*static_cast<TChamfer*>(pick.object), *part, 0, at); return;
      case kPickOutlineLine:
      case kPickInnerLine: {
        TLine& line = *static_cast<TLine*>(pick.object);
        // pick.filter now holds the index of the point that was hit. On a line of 10 points index
        // 4 counts as the start half and index 5 as the end half, which selects the extension that
        // the dialog edits.
        const bool nearStart = static_cast<std::size_t>(pick.filter) < line.points.size() / 2;
        EditLineAttributes(line, *part, nearStart, flags);
        return;
      }
      default: break;
    }
  }
  // A selection is dropped first, so Alt with a click opens the part's dialog only when the layer
  // had none to clear.
  if (kind == kPickPart) {
    if (ClearLayerSelection(pattern, Dat().currentLayer)) {
      RedrawScene();
      Present();
    } else if ((flags & kAlt) != 0 && part != nullptr) {
      EditPartAttributes(*part);
    }
    return;
  }
  // Reached when nothing editable was hit. The scene is redrawn in either case, but the beep
  // sounds only if the click did not even clear a selection.
  const bool wasSelected = ClearLayerSelection(pattern, Dat().currentLayer);
  RedrawScene();
  Present();
  if (!wasSelected) BeepHigh();
}

// Arranges the selected texts of one part, starting from a click on one of them. Ctrl gives the
// others the x of the clicked text; Shift spaces them evenly in y. With both keys held Ctrl wins,
// and with neither the click does nothing.
void TDocAtr::AttributeOnRButtonDown(uint32_t flags) {
  pick.filter = kAlignPick;
  if (HitTest() != kKindText || pick.part == nullptr) return;
  TText& hit = *static_cast<TText*>(pick.object);
  if (!Selected(hit.flags)) return;
  TPart& part = *pick.part;
  bool moved = false;
  if ((flags & kCtrl) != 0) {
    for (TText* t = part.texts; t; t = t->next) {
      // Texts already at the target x are skipped so that moved stays false, and no undo step is
      // pushed, when the column is aligned already.
      if (t == &hit || !Selected(t->flags) || t->x == hit.x) continue;
      // The shift has to be taken before t->x is overwritten. The chain moves by the same vector,
      // which keeps the drawn outline in step with the text's anchor.
      const TPointF v{hit.x - t->x, 0};
      t->x = hit.x;
      MoveChain(t->chain, v);
      moved = true;
    }
  } else if ((flags & kShift) != 0) {
    std::vector<TText*> texts;
    for (TText* t = part.texts; t; t = t->next)
      if (Selected(t->flags)) texts.push_back(t);
    // The lowest and highest text stay where they are, so with fewer than three there is nothing
    // to space out.
    if (texts.size() < 3) return;
    // Stable, so texts of equal y keep their list order and the result does not vary between runs.
    std::stable_sort(texts.begin(), texts.end(), [](const TText* a, const TText* b) { return a->y < b->y; });
    // For y values 0, 1, 9 and 12 the spacing is 12 / 3 = 4, and the two inner texts go to 4 and
    // 8. The loop builds on the y just given to the text before.
    const float spacing = (texts.back()->y - texts.front()->y) / static_cast<float>(texts.size() - 1);
    for (std::size_t i = 1; i + 1 < texts.size(); ++i) {
      const float y = texts[i - 1]->y + spacing;
      // A y that is not finite would ruin the text's place, so that text stays put; an unchanged y
      // does not count as a move.
      if (!std::isfinite(y) || y == texts[i]->y) continue;
      MoveChain(texts[i]->chain, TPointF{0, y - texts[i]->y});
      texts[i]->y = y;
      moved = true;
    }
  } else {
    return;
  }
  RedrawScene();
  Present();
  // Moved texts are an edit of their own: without a snapshot the next undo would take them
  // back together with the edit before.
  if (moved) PushUndo();
}

// ---------------------------------------------------------------------------------------
// Lines

void TDocAtr::EditLineAttributes(TLine& line, TPart& part, bool nearStart, uint32_t flags) {
  // Gives two answers: whether the scene must be redrawn, as SetAttributes reports, and whether
  // anything changed at all. Comparing flags and colour with their old values catches edits that
  // need no redraw but still deserve an undo step.
  auto apply = [](const TPlAtrValues& dlg, TLine& l) {
    const uint32_t flags = l.flags;
    const TColour colour = l.colour;
    const bool redraw = SetAttributes(dlg.width, l, dlg.colour, dlg.mode, dlg.style, dlg.fold != 0, dlg.auxiliary != 0);
    return std::pair<bool, bool>{redraw, redraw || l.flags != flags || l.colour != colour};
  };
  // A selected line stands for the whole selection of the part, outline and inner lines alike. The
  // dialog then shows the selection's length, and the extension is not applied on this path.
  if (Selected(line.flags)) {
    TPlAtrValues dlg(line, SelectedLineLength(part), true);
    dlg.single = 0;
    if (RunPlAtr(dlg, canvas) != kIdOk) {
      Present();
      return;
    }
    bool changed = false;
    // apply stands to the left of the || so that it runs for each selected line; the other way
    // round, the first change would stop the rest from being edited.
    for (TLine* list : {part.outlineLines, part.innerLines})
      for (TLine* l = list; l; l = l->next)
        if (Selected(l->flags)) changed = apply(dlg, *l).second || changed;
    Commit(changed);
    return;
  }
  if (ClickClearsSelection(false)) return;
  // Shift leads to the extension dialog instead. This is reached only for an unselected line, with
  // no selection left on the layer.
  if ((flags & kShift) != 0) {
    EditLineExtension(line, part);
    return;
  }
  HighlightLine(line);
  TPlAtrValues dlg(line, PolylineLength(line.points), nearStart);
  if (RunPlAtr(dlg, canvas) != kIdOk) {
    Present();
    return;
  }
  auto [redraw, changed] = apply(dlg, line);
  // nearStart must pick the length and its flag together, so that the switch and the value belong
  // to the same end.
  float& extension = nearStart ? line.startExt : line.endExt;
  const uint32_t extFlag = nearStart ? kLineStartExt : kLineEndExt;
  const uint32_t before = line.flags;
  if (dlg.extend != 0) line.flags |= extFlag;
  else line.flags &= ~extFlag;
  // The comparison has to come before the assignment below, which would make the two values equal.
  if (line.flags != before || Differs(extension, dlg.extension)) changed = true;
  extension = dlg.extension;
  if (redraw) RedrawScene();
  Present();
  // Every change is an undo step, also one that needs no redraw (mode, fold, extension).
  if (changed) PushUndo();
}

// ---------------------------------------------------------------------------------------
// Stitch marks and motifs

void TDocAtr::EditStitchMarkAttributes(TPart& part, TDZ& mark, TPointI at) {
  const bool selected = Selected(mark.flags);
  if (ClickClearsSelection(selected)) return;
  if (!selected) DrawBasePointMarker(ShownPlace(mark));
  TPtnAtrValues dlg(mark.flags, mark.basePoint, HighestBaseIndex(part), 1, at, mark.diameter);
  if (RunPtnAtr(dlg, canvas) != kIdOk) {
    Present();
    return;
  }
  bool changed = ApplyCutAndFold(mark.flags, dlg.cut, kOutFullCut, dlg.fold);
  // A negative index detaches the mark from its base point. With no index and no base point there
  // is nothing to do, and the lookup is skipped.
  if (dlg.baseIndex >= 0 || mark.basePoint != nullptr) {
    TBasePoint* base = dlg.baseIndex >= 0 ? FindBasePoint(part, dlg.baseIndex) : nullptr;
    if (base != mark.basePoint) {
      mark.basePoint = base;
      changed = true;
    }
  }
  if (dlg.choice == 2) {
    TPointF reference;
    TPolyline* shape = Shell().CurrentCellPolylines(reference);
    // Without a current cell the conversion is dropped and the diameter stays as it was; cut, fold
    // and base point changes made above still count.
    if (shape != nullptr) {
      if (selected) {
        StitchMarksToMotifs(part, shape, reference, pattern.pieces);
      } else {
        // The motif is made while the mark still exists; then what depends on the mark goes, and
        // the mark last. mark must not be read after its removal.
        TMotif* motif = ToMotif(reference, mark, shape);
        AppendToList(part.motifs, motif);
        RemoveStitchMarkDependants(pattern.pieces, part, mark);
        RemoveStitchMark(part.stitchMarks, &mark);
      }
      // The shape belongs to this function, and both conversion paths are done with it here.
      FreeChain(shape);
      GradePutInRecords(part);  // the motifs in the marks' place are graded as they were
      changed = true;
    }
  } else if (selected) {
    const float before = mark.diameter;
    SetSelectedDiameter(part, dlg.diameter);
    changed = changed || mark.diameter != before;
  } else {
    // SetDiameter comes first in the expression because an earlier change would otherwise
    // short-circuit it away.
    changed = SetDiameter(part.fixDists, mark, dlg.diameter) || changed;
  }
  Commit(changed);
}

// Counterpart of the stitch mark editor: choice 1 turns motifs into stitch marks, choice 2 swaps
// their shape for the current cell. As there, a selected motif makes the conversion act on the
// selection.
void TDocAtr::EditMotifAttributes(TMotif& motif, TPart& part, TPointI at) {
  const bool selected = Selected(motif.flags);
  if (ClickClearsSelection(selected)) return;
  if (!selected) DrawBasePointMarker(ShownPlace(motif));
  TPtnAtrValues dlg(motif.flags, motif.basePoint, HighestBaseIndex(part), 0, at);
  if (RunPtnAtr(dlg, canvas) != kIdOk) {
    Present();
    return;
  }
  bool changed = ApplyCutAndFold(motif.flags, dlg.cut, kOutFullCut, dlg.fold);
  if (dlg.baseIndex >= 0 || motif.basePoint != nullptr) {
    TBasePoint* base = dlg.baseIndex >= 0 ? FindBasePoint(part, dlg.baseIndex) : nullptr;
    if (base != motif.basePoint) {
      motif.basePoint = base;
      changed = true;
    }
  }
  if (dlg.choice == 1) {
    const float diameter = Dat().needleDiameter;
    if (selected) {
      MotifsToStitchMarks(part, diameter, pattern.pieces);
    } else {
      // Same order as for marks: build the replacement, remove the dependants, then the motif.
      // After that motif is gone, and only part is used.
      AppendToList(part.stitchMarks, ToStitchMark(motif, diameter));
      RemoveMotifDependants(pattern.pieces, part, motif);
      RemoveMotif(part.motifs, &motif);
    }
    GradePutInRecords(part);  // the marks in the motifs' place are graded as they were
    changed = true;
  } else if (dlg.choice == 2) {
    TPointF reference;
    TPolyline* shape = Shell().CurrentCellPolylines(reference);
    if (shape != nullptr) {
      if (selected) {
        ReplaceMotifShapes(part, shape, reference);
        // Ownership differs between the branches. The group call leaves the shape with this
        // function, which frees it; a single motif takes the shape over, so there its old chain is
        // freed instead.
        FreeChain(shape);
      } else {
        // Brings the cell's reference point onto the motif's place: reference (2, 3) and motif
        // (10, 5) give a shift of (8, 2).
        MoveChain(shape, TPointF{motif.x - reference.x, motif.y - reference.y});
        FreeChain(motif.chain);
        motif.chain = shape;
      }
      changed = true;
    }
  }
  Commit(changed);
}

// ---------------------------------------------------------------------------------------
// Size labels and texts

void TDocAtr::EditSizeLabelAttributes(TSizeLabel& label) {
  if (ClickClearsSelection(Selected(label.flags))) return;
  DrawBasePointMarker({label.x, label.y});
  const std::string name = SizedName(pattern.series);
  TStrAtrValues dlg(label);
  dlg.text = GbkToUtf8(name);
  if (RunStrAtr(dlg, canvas) != kIdOk) {
    Present();
    return;
  }
  bool changed = ApplyCutAndFold(label.flags, dlg.cut, kOutHalfCut, dlg.fold);
  if (Differs(dlg.angle, label.angle) || Differs(dlg.width, label.charWidth) || Differs(dlg.height, label.charHeight)) {
    label.angle = dlg.angle;
    label.charWidth = dlg.width;
    label.charHeight = dlg.height;
    Layout(label, name);
    changed = true;
  }
  Commit(changed);
}

int TDocAtr::TextAttributesDialog(TText& text, TPart& part) { return TextAttributesDialog(text, part.texts); }

// Returns 0 for a cancel as well as for an OK that altered nothing, so a caller cannot tell them
// apart. Redraw and undo are left to the caller. The list is walked only if the given text is
// selected.
int TDocAtr::TextAttributesDialog(TText& text, TText* list) {
  const bool selected = Selected(text.flags);
  TStrAtrValues dlg(text);
  dlg.text = GbkToUtf8(text.text);
  if (RunStrAtr(dlg, canvas) != kIdOk) return 0;
  const bool horizontal = dlg.direction == 0;
  auto apply = [&](TText& t, bool withString) {
    bool changed = ApplyCutAndFold(t.flags, dlg.cut, kOutHalfCut, dlg.fold);
    const bool turned = ((t.flags & kTextHorizontal) != 0) != horizontal;
    // In a group each text keeps its own string, since one typed string would overwrite them all.
    // For a single text the UTF-8 input is converted back to GBK before the comparison.
    const std::string typed = withString ? Utf8ToGbk(dlg.text) : t.text;
    if (turned || Differs(dlg.angle, t.angle) || Differs(dlg.width, t.charWidth) || Differs(dlg.height, t.charHeight) ||
        typed != t.text) {
      if (horizontal) t.flags |= kTextHorizontal;
      else t.flags &= ~kTextHorizontal;
      t.angle = dlg.angle;
      t.charWidth = dlg.width;
      t.charHeight = dlg.height;
      t.text = typed;
      // Layout runs after direction, angle, sizes and string are all set, because the chain is
      // built from them.
      Layout(&pattern.series, t);
      changed = true;
    }
    return changed;
  };
  bool changed = false;
  if (selected) {
    for (TText* t = list; t; t = t->next)
      if (Selected(t->flags)) changed = apply(*t, false) || changed;
  } else {
    changed = apply(text, true);
  }
  return changed ? 1 : 0;
}

// Unlike most editors here this one leaves a selection elsewhere on the layer alone. The final
// Present on a cancel is needed only for the marker, which a selected text does not get.
void TDocAtr::EditTextAttributes(TText& text, TPart& part) {
  const bool selected = Selected(text.flags);
  if (!selected) DrawBasePointMarker({text.x, text.y});
  if (TextAttributesDialog(text, part) != 0) Commit(true);
  else if (!selected) Present();
}

// ---------------------------------------------------------------------------------------
// Notches, marks, chamfers, seam allowances

void TDocAtr::EditNotchAttributes(TNotch& notch, TPart& part, TPointI at) {
  if (ClickClearsSelection(Selected(notch.flags))) return;
  DrawHighlightStrokes(notch.points);
  TShpAtrValues dlg(notch, at);
  if (RunShpAtr(dlg, canvas) != kIdOk) {
    Present();
    return;
  }
  bool changed = ApplyCutAndFold(notch.flags, dlg.cut, kOutFullCut, dlg.fold);
  if (Differs(dlg.angle, notch.angle) || Differs(dlg.depth, notch.depth)) {
    notch.angle = dlg.angle;
    notch.depth = dlg.depth;
    // The strokes follow from angle and depth and are placed on the part's outline, so they are
    // rebuilt once both are set.
    Rebuild(notch, part.outline);
    changed = true;
  }
  // A change is an undo step of its own, though the scene needs no redraw for it.
  Present();
  if (changed) PushUndo();
}

// Applies the dialog without drawing or pushing undo, which EditMarkAttributes does through
// Commit. A change of mode or fold alone returns 1 without a rebuild.
int TDocAtr::MarkAttributesDialog(TMark& mark, TPointI at) {
  TSgnAtrValues dlg(mark, at);
  if (RunSgnAtr(dlg, canvas) != kIdOk) return 0;
  bool changed = ApplyCutAndFold(mark.flags, dlg.cut, kOutFullCut, dlg.fold);
  if (Differs(dlg.depth, mark.depth) || Differs(dlg.width, mark.width)) {
    mark.depth = dlg.depth;
    mark.width = dlg.width;
    Rebuild(mark);
    changed = true;
  }
  return changed ? 1 : 0;
}

void TDocAtr::EditMarkAttributes(TMark& mark, TPointI at) {
  if (ClickClearsSelection(Selected(mark.flags))) return;
  DrawHighlightStrokes(mark.points);
  Commit(MarkAttributesDialog(mark, at) != 0);
}

int TDocAtr::ChamferAttributesDialog(TChamfer& chamfer, TPart* part, int mode, TPointI at) {
  TCobAtrValues dlg(chamfer);
  dlg.position = at;
  const int result = RunCobAtr(dlg, canvas);
  // Results 6 and 7 are accepted like OK: the values are applied first, then the chamfer is
  // converted. Anything else leaves the chamfer untouched.
  if (result != kIdOk && result != 6 && result != 7) return 0;
  bool changed = ApplyCutAndFold(chamfer.flags, dlg.cut, kOutFullCut, dlg.fold);
  // A radius of zero or less is ignored, while cut and fold still apply. An accepted radius is
  // also stored in the global data.
  if (Differs(dlg.radius, chamfer.radius) && dlg.radius > 0) {
    chamfer.radius = dlg.radius;
    Dat().chamferRadius = dlg.radius;
    Rebuild(chamfer);
    changed = true;
  }
  // Without a part no conversion is possible, and results 6 and 7 then act as a plain OK.
  if (part != nullptr && (result == 6 || result == 7)) {
    // The chamfer may be gone afterwards: nothing of it is read after this call.
    return ChamferToLinesOrCorners(chamfer, *part, mode, result) || changed ? 1 : 0;
  }
  return changed ? 1 : 0;
}

void TDocAtr::EditChamferAttributes(TChamfer& chamfer, TPart& part, int mode, TPointI at) {
  if (ClickClearsSelection(Selected(chamfer.flags))) return;
  DrawHighlightStrokes(chamfer.points);
  // 转实线 that no fit keeps on the lines' course takes the whole edit back.
  const unsigned refusedBefore = RefusedStretches();
  const bool changed = ChamferAttributesDialog(chamfer, &part, mode, at) != 0;
  if (RefuseOffCourse(refusedBefore)) return;
  Commit(changed);
}

int TDocAtr::SlotAttributesDialog(TSlot& slot, TPointI at) {
  TSlotAtrValues dlg(slot, at);
  if (RunSlotAtr(dlg, canvas) != kIdOk) return 0;
  const uint32_t before = slot.flags;
  // The corner flag is taken from the current setting, not from the dialog, so confirming a slot
  // made under another setting can alter its shape.
  if (Dat().HasOption(kOptSlotSharpCorner)) slot.flags |= kSlotWithNotch;
  else slot.flags &= ~kSlotWithNotch;
  ApplyCutAndFold(slot.flags, dlg.cut, kOutFullCut, dlg.fold);
  bool rebuilt = false;
  // The corner flag shapes the slot too.
  const bool cornerChanged = ((slot.flags ^ before) & kSlotWithNotch) != 0;
  if (Differs(dlg.depth, slot.depth) || Differs(dlg.offset, slot.offset) || Differs(dlg.angle, slot.angle) ||
      dlg.turned != 0 || cornerChanged) {
    // kSlotOneSided is written only inside this branch; dlg.turned is what brings a changed
    // orientation here when the measures are the same.
    if (dlg.oriented != 0) slot.flags |= kSlotOneSided;
    else slot.flags &= ~kSlotOneSided;
    slot.depth = dlg.depth;
    slot.offset = dlg.offset;
    slot.angle = dlg.angle;
    Rebuild(slot);
    rebuilt = true;
  }
  // A change of the flags alone is an edit too.
  return rebuilt || slot.flags != before ? 1 : 0;
}

void TDocAtr::EditSlotLineAttributes(TSlot& slot, TPart& part, TPointI at) {
  if (ClickClearsSelection(Selected(slot.flags))) return;
  DrawHighlightStrokes(slot.points);
  const bool changed = SlotAttributesDialog(slot, at) != 0;
  // Symmetric elements built on the slot are derived from it and must be rebuilt before Commit
  // takes the undo snapshot.
  if (changed) RebuildReferencing(part.symElems, &slot);
  Commit(changed);
}

// ---------------------------------------------------------------------------------------
// Line extension attributes, seam lines, base points, point rows

void TDocAtr::EditLineExtension(TLine& line, TPart& part) {
  DrawHighlightStrokes(line.points);
  TPlAtr1Values dlg(line);
  dlg.highestIndex = HighestBaseIndex(part);
  if (RunPlAtr1(dlg, canvas) != kIdOk) {
    Present();
    return;
  }
  bool changed = false;
  bool regenerate = false;
  // The clamp keeps the shifted value within the four types that the field is meant to hold. Type
  // 1 is the length line, type 2 the width line.
  const auto type = static_cast<uint32_t>(std::clamp(dlg.type, 0, 3));
  if (type != (line.flags & kLineTypeMask) >> kLineTypeShift) {
    // A part has one length line and one width line at most.
    TLine* former = type == 1 ? FindLengthLine(part) : type == 2 ? FindWidthLine(part) : nullptr;
    // Choosing type 2 while another line is the width line sets that other line back to type 0;
    // the line being edited is excluded.
    if (former != nullptr && former != &line) former->flags &= ~kLineTypeMask;
    line.flags = (line.flags & ~kLineTypeMask) | (type << kLineTypeShift);
    changed = true;
  }
  const auto curve = static_cast<uint32_t>(std::clamp(dlg.curveMethod, 0, 4));
  if (curve != (line.flags & kLineCurveMask) >> kLineCurveShift) {
    line.SetCurveType(static_cast<int>(curve));
    regenerate = true;
  }
  const uint32_t before = line.flags;
  if (dlg.fixedLength != 0) line.flags |= kLineFixedLength;
  else line.flags &= ~kLineFixedLength;
  // Switching self-symmetry on asks for a new course; switching it off changes the flag alone.
  if (dlg.selfSymmetric != 0) {
    if ((line.flags & kLineSelfSymmetric) == 0) regenerate = true;
    line.flags |= kLineSelfSymmetric;
  } else {
    line.flags &= ~kLineSelfSymmetric;
  }
  if (line.flags != before) changed = true;
  // Equal indices mean the base point stays, so the lookup is skipped. A negative index clears the
  // link.
  if (line.basePoint == nullptr || dlg.baseIndex != line.basePoint->index) {
    TBasePoint* base = dlg.baseIndex >= 0 ? FindBasePoint(part, dlg.baseIndex) : nullptr;
    if (base != line.basePoint) {
      line.basePoint = base;
      changed = true;
    }
  }
  // Done once, after type, flags and base point are final, so that whatever LineChanged derives
  // sees the finished line.
  if (regenerate) {
    LineChanged(part, line, pattern.pieces);
    changed = true;
  }
  // Every change is an undo step, the flags alone too.
  Commit(changed);
}

void TDocAtr::EditSeamAllowanceAttributes(TSeamAllow& allowance, TPart& part) {
  if (ClickClearsSelection(false)) return;
  DrawHighlightStrokes(allowance.points);
  float sum = 0;
  for (float w : allowance.widths) sum += w;
  // The dialog shows one positive margin for widths that may vary and may be negative. Widths -1
  // and -3 have the mean -2 and show 2; entering 5 sets both to -5, keeping the side. An untouched
  // margin leaves uneven widths as they are.
  const float mean = allowance.widths.empty() ? 0.0f : sum / static_cast<float>(allowance.widths.size());
  const float sign = mean < 0 ? -1.0f : 1.0f;
  TSidAtrValues dlg;
  dlg.margin = std::fabs(mean);
  if (RunSidAtr(dlg, canvas) != kIdOk) {
    Present();
    return;
  }
  bool changed = false;
  if (Differs(dlg.margin, std::fabs(mean))) {
    for (float& w : allowance.widths) w = sign * dlg.margin;
    Rebuild(allowance);
    changed = true;
  }
  // Releasing comes after the rebuild so that the freed line takes the new margin. allowance must
  // not be read afterwards.
  if (dlg.release != 0) {
    ReleaseSeamAllowance(allowance, part);
    changed = true;
  }
  Commit(changed);
}

// Turns the allowance into an inner line of its own and removes the allowance with everything
// built on it. An allowance without a source line is left as it is.
void TDocAtr::ReleaseSeamAllowance(TSeamAllow& allowance, TPart& part) {
  if (allowance.line == nullptr) return;
  const TLine& source = *allowance.line;
  TLine* line = CloneAttributes(source);
  std::vector<TVertex> vertices;
  // With one width throughout, the source's own vertices are offset, so the new line keeps an
  // editable curve. from and to are fractions of the length: 0.25 and 0.75 of a length of 40 give
  // the points at 10 and 30.
  if (IsUniform(allowance) && !allowance.widths.empty() && source.vertices.size() >= 2) {
    const float length = PolylineLength(source.points);
    int index = 0;
    const TPointF p1 = PointAtLength(source.points, allowance.from * length, index);
    const TPointF p2 = PointAtLength(source.points, allowance.to * length, index);
    if (LineStretchBetween(source, p1, p2, vertices) >= 2) OffsetVertexCurve(vertices, allowance.widths.front());
  }
  // Fallback for uneven widths or a stretch that yields too few vertices: the vertices are derived
  // from the allowance's drawn points.
  if (vertices.size() < 2) Smoother().SimplifyToVertices(allowance.points, vertices);
  line->vertices = std::move(vertices);
  // The clone took over the source's attributes, so its own offset is cleared before the points
  // are generated.
  line->offsetDist = 0;
  Regenerate(*line);
  AppendLine(part.innerLines, line);
  // What is built on the allowance goes with it: its mirrored lines, slots, marks and
  // chamfers, and the piece segments cut from it.
  RemoveReferencing(part.symLines, &allowance, part, pattern.pieces);
  RemoveReferencing(part.slots, &allowance, part.symElems, pattern.pieces);
  RemoveReferencing(part.marks, &allowance);
  RemoveReferencing(part.chamfers, &allowance);
  RemoveElementAll(pattern.pieces, &allowance, part);
  // Last of all, since the removals above look for the allowance by its address.
  RemoveSeamAllow(part.seamAllows, &allowance);
}

void TDocAtr::EditSeamLineAttributes(TLine& line, TPart& part) {
  if (ClickClearsSelection(false)) return;
  DrawHighlightStrokes(line.offset);
  const float sign = line.offsetDist < 0 ? -1.0f : 1.0f;
  TSidAtrValues dlg;
  dlg.margin = std::fabs(line.offsetDist);
  if (RunSidAtr(dlg, canvas) != kIdOk) {
    Present();
    return;
  }
  bool changed = false;
  // 改变方向 comes back as a negative margin: it flips the side.
  if (Differs(dlg.margin, std::fabs(line.offsetDist))) {
    line.offsetDist = sign * dlg.margin;
    RebuildOffset(line);
    changed = true;
  }
  if (dlg.release != 0) {
    ReleaseSeamLine(line, part);
    changed = true;
  }
  Commit(changed);
}

// Leaves the line in place but moves its offset into an independent inner line. A line without an
// offset, or with fewer than two vertices, is not touched.
void TDocAtr::ReleaseSeamLine(TLine& line, TPart& part) {
  if (line.offsetDist == 0 || line.vertices.size() < 2) return;
  TLine* copy = CloneAttributes(line);
  // The copy gets vertices of its own, so that offsetting them does not shift the original line.
  copy->vertices = DupVertices(line.vertices);
  OffsetVertexCurve(copy->vertices, line.offsetDist);
  copy->offsetDist = 0;
  Regenerate(*copy);
  AppendLine(part.innerLines, copy);
  // The offset now lives in the copy. Both the distance and the stored points are cleared so that
  // the line no longer carries a seam line.
  line.offsetDist = 0;
  line.offset.clear();
  line.offset.shrink_to_fit();
}

void TDocAtr::EditBasePointAttributes(TBasePoint& basePoint, TPart& part, TPointI at) {
  DrawBasePointMarker({basePoint.x, basePoint.y});
  TRgnAtrValues dlg(basePoint, part, pattern.series, at);
  dlg.pattern = &pattern;
  // Mode and values are saved before the dialog runs, because the comparison afterwards reads them
  // from the base point itself; nothing here copies them out of dlg.
  const uint32_t modeBefore = basePoint.mode;
  const float values[] = {basePoint.lengthRef, basePoint.widthRef, basePoint.lengthStep, basePoint.widthStep};
  if (RunRgnAtr(dlg, canvas) != kIdOk) {
    Present();
    return;
  }
  const uint32_t before = basePoint.mode;
  if (dlg.independent != 0) basePoint.mode &= ~kBaseAxisAligned;
  else basePoint.mode |= kBaseAxisAligned;
  // Compares only the direction bit set just above, as the glyph depends on it. Other mode changes
  // are caught against modeBefore.
  const bool turned = ((before ^ basePoint.mode) & kBaseAxisAligned) != 0;
  if (turned) BuildGlyph(basePoint);
  bool changed = turned || basePoint.mode != modeBefore || values[0] != basePoint.lengthRef ||
                 values[1] != basePoint.widthRef || values[2] != basePoint.lengthStep ||
                 values[3] != basePoint.widthStep;
  // A negative index leaves the present owner in place.
  if (dlg.ownerIndex >= 0) {
    // An owner that is the point itself or one of its children would close a loop: refused.
    TBasePoint* owner = FindBasePoint(part, dlg.ownerIndex);
    if (owner != nullptr && owner != basePoint.parent) {
      // A refused owner gives a beep, but the other changes of the same OK are kept.
      if (SetBaseParent(basePoint, owner)) changed = true;
      else BeepHigh();
    }
  }
  if (turned) RedrawScene();
  Present();
  // The modes, values and owner are edits too, though only the direction shows.
  if (changed) PushUndo();
}


