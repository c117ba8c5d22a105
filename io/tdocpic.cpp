#include "io/tdocpic.h"

TDocPic::TDocPic() = default;
TDocPic::~TDocPic() = default;
