#include "document/tdocbase.h"

#include "document/globals.h"
#include "document/tdat.h"
#include "geometry/font.h"
#include "geometry/smooth.h"
#include "document/tpic.h"
#include "document/tvector.h"
#include "model/elements.h"
#include "platform/system.h"

// Every field starts from its declaration (zeroed words, empty lists, arrow cursor, empty
// bitmaps); the point buffer holds 2048 zeroed vertices. Then the shared helpers are built
// in their order and installed: tracer, smoother, stroke font, settings.
TDocBase::TDocBase() : points(kPointBufferStart) {
  vector_ = std::make_unique<TVector>();
  prevVector_ = InstallVector(vector_.get());

  smooth_ = std::make_unique<TSmooth>();
  smooth_->curveType = 2;  // until the settings file sets it
  smooth_->samples = 0;
  prevSmooth_ = InstallSmoother(smooth_.get());

  font_ = std::make_unique<TFont>(ProgramFolder());
  prevFont_ = InstallFont(font_.get());

  dat_ = std::make_unique<TDat>();
  prevDat_ = InstallDat(dat_.get());

  // Each page's ring starts from the empty page, so that its first edit can be undone.
  for (PLTC& page : pages) page.RestartUndo();
}

namespace {

void FreeSceneItems(TSceneItem*& head) {
  while (head != nullptr) {
    TSceneItem* next = head->next;
    delete head;
    head = next;
  }
}

}  // namespace

// The pattern's parts are not freed here: closing has cleared the pattern by now (and the
// pattern's own destructor frees whatever is left).
TDocBase::~TDocBase() {
  preview.clear();
  preview.shrink_to_fit();
  points.clear();
  points.shrink_to_fit();
  pointCount = 0;
  FreeRefGroupList(refGroups);
  FreePictureList(pictures);
  FreeSceneItems(sceneItems);

  // The helpers go in the order they were built, each after its previous global is back.
  InstallVector(prevVector_);
  vector_.reset();
  InstallSmoother(prevSmooth_);
  smooth_.reset();
  InstallFont(prevFont_);
  font_.reset();
  InstallDat(prevDat_);
  dat_.reset();
}
