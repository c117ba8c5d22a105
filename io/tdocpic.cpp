#include "io/tdocpic.h"

TDocPic::TDocPic() = default;
TDocPic::~TDocPic() = default;

void TDocPic::PictureButtonUp() {}
int TDocPic::PictureKeys(int) { return 0; }
void TDocPic::TogglePictures() {}
