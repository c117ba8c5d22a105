// Document layer TDocPic: background pictures.
#pragma once

#include "io/tdocref.h"

class TDocPic : public TDocRef {
 public:
  TDocPic();
  ~TDocPic() override;

  // ---- background-picture services (not built yet: they change nothing) ----
  // Left button up in tool state 177 at a step above 0: writes the edited frame back.
  void PictureButtonUp();
  // Keys of tool state 177; non-zero when handled (0 here).
  int PictureKeys(int virtualKey);
  // Space on the front screen: toggles the pictures' display flag and hidden bits.
  void TogglePictures();
};
