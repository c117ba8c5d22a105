// Document layer TDocPic: background pictures (insert, hide and show, and the picture tool
// of state 177 that resizes, moves and deletes them).
#pragma once

#include <string>

#include "io/tdocref.h"

class TPIC;

class TDocPic : public TDocRef {
 public:
  TDocPic();
  ~TDocPic() override;

  // Command 34114: the BMP file as a new picture at the origin, sized from its resolution
  // (else the tracer's resolution, else the fit scale), at the end of the pictures; none
  // when the file is no readable bitmap. The current snapshot notes where it lies. The caller
  // redraws and presents.
  TPIC* InsertPicture(const std::string& path);
  // Space on the front screen: toggles the display bit 0x200; every picture takes the
  // hidden bit when it is now set and loses it otherwise. Redraw and present.
  void TogglePictures();

  // Tool state 177. Step 0: a click inside a picture's frame picks it (step 1). Step 1: a
  // press on a corner drags that corner, inside the frame moves the picture, with Shift
  // turns the preview (step 2). Step 2: each click turns the preview again.
  void PictureOnLButtonDown(uint32_t keyFlags);
  // Steps 1 and 2: the dragged corner or the move follows the cursor in the preview.
  void PictureOnMouseMove(uint32_t keyFlags);
  // Left button up at a step above 0: writes the edited frame back (no undo snapshot:
  // the undo ring does not hold pictures).
  void PictureButtonUp();
  // Keys of tool state 177 while a picture is picked: Delete deletes it, Esc cancels the
  // step. Non-zero when handled.
  int PictureKeys(int virtualKey);

 private:
  // The picked picture while it is still one of the document's, else null.
  TPIC* PickedPicture() const;
};
