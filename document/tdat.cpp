#include "document/tdat.h"

TDat::TDat() = default;
TDat::~TDat() = default;
