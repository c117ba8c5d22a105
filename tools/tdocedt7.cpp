#include "tools/tdocedt7.h"

TDocEdt7::TDocEdt7() = default;
TDocEdt7::~TDocEdt7() = default;
