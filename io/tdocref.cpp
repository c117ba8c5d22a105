#include "io/tdocref.h"

TDocRef::TDocRef() = default;
TDocRef::~TDocRef() = default;
