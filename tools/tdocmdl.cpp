#include "tools/tdocmdl.h"

TDocMdl::TDocMdl() = default;
TDocMdl::~TDocMdl() = default;
