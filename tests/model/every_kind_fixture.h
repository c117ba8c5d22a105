// A pattern whose first part (or a part of a given layer) holds one record of every element
// kind, each built on the others as a pattern maker's tools would build them, and two pieces
// that use them.
//
//   outline: l0 (0,0)-(1000,0), l1, l2, l3 (a square); inner: axis (500,-100)-(500,1100)
//   l0 carries a seam allowance `sa`, a point row, a shared segment and the rule that holds
//   the stitch mark; `sym` mirrors sa about axis; slots on sa and on sym; `slotElem`
//   mirrors the slot on sa about axis, `markElem` the stitch mark; `mark` bounded by sa and
//   l1; `chamfer` joins l0 and l1; `dim` measures stitch mark to l2.
//   piece 1: outline segments on l0..l3, an inner segment on sa, piece elements for the
//   stitch mark, the slot on sa, slotElem and the point row. piece 2: one segment on l3.
#pragma once

#include "geometry/list.h"
#include "model/elements.h"
#include "model/records.h"
#include "tests/support/pattern_builder.h"

template <class T>
T* AppendNew(T*& head) {
  T* r = new T();
  AppendToList(head, r);
  return r;
}

struct EveryKind {
  TPattern pattern;
  TPart* part = nullptr;
  TLine *l0 = nullptr, *l1 = nullptr, *l2 = nullptr, *l3 = nullptr, *axis = nullptr;
  TBasePoint *root = nullptr, *child = nullptr;
  TDZ* stitch = nullptr;
  TMotif* motif = nullptr;
  TSizeLabel* label = nullptr;
  TNotch* notch = nullptr;
  TText* text = nullptr;
  TSeamAllow* sa = nullptr;
  TSymLine* sym = nullptr;
  TSlot *slot = nullptr, *symSlot = nullptr;
  TSymElem *slotElem = nullptr, *markElem = nullptr;
  TMark* mark = nullptr;
  TChamfer* chamfer = nullptr;
  TDim* dim = nullptr;
  TPointRow* row = nullptr;
  TShared* shared = nullptr;
  TFixDist* fix = nullptr;
  TPiece *piece1 = nullptr, *piece2 = nullptr;

  // The records go into the first part, or with a layer into a part of that layer after it.
  explicit EveryKind(int layer = -1) {
    PatternBuilder b(pattern);
    b.Sizes(200, 300, 10, 250);
    if (layer >= 0) b.Part(layer);
    b.BasePoint({0, 0}).BasePoint({100, 100});
    part = &b.CurrentPart();
    root = part->basePoints;
    child = root->next;
    b.StitchMark({200, 500}).Motif({300, 300});
    stitch = b.LastStitchMark();
    motif = b.LastMotif();
    b.Line({{0, 0}, {1000, 0}}).SeamAllow().PointRow().Shared().FixDist();
    l0 = b.LastLine();
    b.Line({{1000, 0}, {1000, 1000}}).Line({{1000, 1000}, {0, 1000}}).Line({{0, 1000}, {0, 0}});
    l1 = b.OutlineLine(1);
    l2 = b.OutlineLine(2);
    l3 = b.OutlineLine(3);
    b.Closed().Inner({{500, -100}, {500, 1100}});
    axis = b.LastLine();
    stitch->symAxis = axis;

    sa = part->seamAllows;
    row = part->pointRows;
    shared = part->shared;
    fix = part->fixDists;
    label = NewSizeLabel(part->sizeLabels);
    notch = NewNotch(part->notches);
    notch->x = 500;
    notch->depth = 50;
    notch->angle = 0.5f;
    text = NewText(part->texts);

    sym = NewSymLine(part->symLines);
    sym->master = {sa, kKindSeamAllow};
    sym->axis = axis;
    sym->to = 1;
    slot = NewSlot(part->slots);
    slot->source = {sa, kKindSeamAllow};
    slot->to = 0.5f;
    slot->depth = 20;
    symSlot = NewSlot(part->slots);
    symSlot->source = {sym, kKindSymLine};
    symSlot->to = 0.5f;
    slotElem = NewSymElem(part->symElems);
    slotElem->master = {slot, kKindSlot};
    slotElem->axis = axis;
    markElem = NewSymElem(part->symElems);
    markElem->master = {stitch, kKindStitchMark};
    markElem->axis = axis;
    mark = AppendNew(part->marks);
    mark->first = {sa, kKindSeamAllow};
    mark->second = {l1, kKindLine};
    chamfer = NewChamfer(part->chamfers);
    chamfer->first = {l0, kKindLine};
    chamfer->second = {l1, kKindLine};
    chamfer->radius = 50;
    dim = NewDim(part->dims);
    dim->anchor1 = {stitch, kKindStitchMark};
    dim->anchor2 = {l2, kKindLine};

    b.Piece(1).Segs().InnerSeg({sa, kKindSeamAllow});
    piece1 = &b.CurrentPiece();
    b.Elem(StitchMarkRef(stitch)).Elem({slot, kKindSlot}).Elem({slotElem, kKindSymElem});
    b.Elem({row, kKindPointRow});
    b.Piece(2).Seg(LineRef(l3));
    piece2 = &b.CurrentPiece();
  }
};
