/*
 * Releases the memory that a pattern's records own. Destroying a pattern frees its lists, and the
 * destructors of the records in them free the point chains they hold, while vectors release
 * themselves. References from one record to another are not followed, so a list may go before
 * those that point into it.
 */
#include "model/records.h"

#include "geometry/chain.h"
#include "geometry/list.h"

TSizeLabel::~TSizeLabel() { FreeChain(chain); }
TMotif::~TMotif() { FreeChain(chain); }
TText::~TText() { FreeChain(chain); }
TDim::~TDim() {
  FreeChain(textChain);
  FreeChain(lineChain);
}
TPointRow::~TPointRow() { FreeChain(shape); }
TSymElem::~TSymElem() { FreeChain(chain); }
TBasePoint::~TBasePoint() {
  FreeChain(glyph);
  FreeChain(indexText);
}
TShared::~TShared() { FreeChain(guide); }
TFixDist::~TFixDist() { FreeChain(guide); }
TPieceElem::~TPieceElem() { FreeChain(chain); }
TRefGroup::~TRefGroup() { FreeChain(chain); }

void TPart::FreeOutline() {
  // Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
  std::vector<TPointF>().swap(outline);
  std::vector<TPointF>().swap(outward);
  FreeChain(reservedChain);
  std::vector<uint8_t>().swap(perSize);
}

void TPart::FreeLists() {
  FreeOutline();
  // These lists own the graded copies; the base records' graded pointers dangle until their own
  // lists go below.
  FreeList(gradedLines);
  FreeList(gradedStitchMarks);
  FreeList(gradedMotifs);
  FreeList(outlineLines);
  FreeList(innerLines);
  FreeList(stitchMarks);
  FreeList(sizeLabels);
  FreeList(notches);
  FreeList(motifs);
  FreeList(texts);
  FreeList(dims);
  FreeList(basePoints);
  FreeList(pointRows);
  FreeList(seamAllows);
  FreeList(symLines);
  FreeList(slots);
  FreeList(marks);
  FreeList(chamfers);
  FreeList(symElems);
  FreeList(shared);
  FreeList(fixDists);
}

// A part does not own the parts that follow it: the list that holds it frees those.
TPart::~TPart() { FreeLists(); }

void TPiece::FreeLists() {
  std::vector<TPointF>().swap(outline);
  FreeChain(reservedChain);
  std::vector<uint8_t>().swap(perSize);
  FreeList(outlineSegs);
  FreeList(innerSegs);
  FreeList(elems);
  FreeList(sizeLabels);
  FreeList(notches);
  FreeList(pointRows);
  FreeList(texts);
  FreeList(slots);
  FreeList(marks);
  FreeList(chamfers);
}

TPiece::~TPiece() { FreeLists(); }

TSizeSeries::~TSizeSeries() { FreeList(names); }

TPattern::~TPattern() {
  // The first part is a member, not a list node, so freeing starts at its successor; its own
  // destructor runs after this body.
  FreeList(first.next);
  FreeList(pieces);
}
