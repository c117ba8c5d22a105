#include "document/tdoc.h"

TDoc::TDoc() = default;
TDoc::~TDoc() = default;
