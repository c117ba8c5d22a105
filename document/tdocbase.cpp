#include "document/tdocbase.h"

#include "document/globals.h"
#include "document/tdat.h"
#include "geometry/font.h"
#include "geometry/smooth.h"
#include "io/tvector.h"

TDocBase::TDocBase() : points(kPointBufferStart) {}
TDocBase::~TDocBase() = default;
