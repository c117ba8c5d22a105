// Background pictures: inserting a bitmap behind the pattern, hiding and showing them, and
// the picture tool (state 177) that resizes, moves and deletes one.
#include "io/tdocpic.h"

#include <bit>
#include <cmath>
#include <memory>

#include "document/globals.h"
#include "document/tdat.h"
#include "geometry/polygon.h"
#include "geometry/transform.h"
#include "document/tpic.h"
#include "model/kindxform.h"
#include "model/queries.h"
#include "platform/messages.h"

namespace {

// The display bit of 隐藏显示: hidden elements shown faded, and the pictures hidden.
constexpr uint32_t kShowPicturesHidden = kShowHiddenFaded;
constexpr int kPicturePrompt = 34015;   // "按Delete删除/按鼠标右键退出！"
constexpr uint8_t kPictureKind = 60;

// Tool words of state 177: the moving flag, the last cursor point or the turning centre
// (two float words) and the picked corner (-1 a move).
constexpr int kWordMoving = 0;
constexpr int kWordPoint = 1;
constexpr int kWordCorner = 3;

std::uintptr_t FloatBits(float v) { return std::bit_cast<std::uint32_t>(v); }
float BitsFloat(std::uintptr_t w) { return std::bit_cast<float>(static_cast<std::uint32_t>(w & 0xFFFFFFFFu)); }

void SetPointWords(TToolTemps& t, TPointF p) {
  t.Word(kWordPoint) = FloatBits(p.x);
  t.Word(kWordPoint + 1) = FloatBits(p.y);
}
TPointF PointWords(const TToolTemps& t) { return {BitsFloat(t.Word(kWordPoint)), BitsFloat(t.Word(kWordPoint + 1))}; }

// The device bitmap of the loaded bitmap; false when it cannot be made.
bool MakeDeviceBitmap(TPIC& p) {
  TBitmap bitmap(p.width, p.height);
  if (bitmap.IsEmpty()) return false;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) bitmap.SetPixel(x, y, DibPixel(p, x, y));
  p.pixelWidth = bitmap.Width();
  p.pixelHeight = bitmap.Height();
  p.deviceBitmap = std::move(bitmap);
  return true;
}

}  // namespace

TDocPic::TDocPic() = default;
TDocPic::~TDocPic() = default;

TPIC* TDocPic::InsertPicture(const std::string& path) {
  auto picture = std::make_unique<TPIC>();
  if (picture->Load(path.c_str()) == 0 || picture->width <= 0 || picture->height <= 0) return nullptr;
  picture->SetSizeFromScan(picture->Header(), TracerCalibration(), view.fitScale);
  picture->position = TPointF{0, 0};
  picture->SetFrame();
  if (!MakeDeviceBitmap(*picture)) return nullptr;
  TPIC* added = picture.release();
  AppendPicture(pictures, added);
  // The current snapshot learns where it lies, so that undoing the next edit that moves it
  // (比例 scales the pictures) puts it back there.
  NotePicturePlaces();
  return added;
}

void TDocPic::TogglePictures() {
  TDat& dat = Dat();
  dat.displayFlags ^= kShowPicturesHidden;
  const bool hide = dat.Shows(kShowPicturesHidden);
  for (TPIC* p = pictures; p != nullptr; p = p->next) {
    if (hide) p->flags |= kPictureHidden;
    else p->flags &= ~kPictureHidden;
  }
  RedrawScene();
  if (DrawToolOverlay() == 0) Present();
}

TPIC* TDocPic::PickedPicture() const {
  if (picks == nullptr) return nullptr;
  const TPIC* picked = picks[0].picked.As<TPIC>(kPictureKind);
  // The pictures may have been cleared or replaced while the tool held one.
  for (TPIC* p = pictures; p != nullptr; p = p->next)
    if (p == picked) return p;
  return nullptr;
}

void TDocPic::PictureOnLButtonDown(uint32_t keyFlags) {
  const TPointF c = cur.world;
  if (step <= 0) {
    TPIC* hit = nullptr;
    for (TPIC* p = pictures; p != nullptr && hit == nullptr; p = p->next)
      if (WindingNumber(p->outline, c) != 0) hit = p;
    if (hit == nullptr || picks == nullptr) return;
    picks[0].picked = TElemRef(hit, kPictureKind);
    picks[0].point = c;
    preview.assign(hit->outline.begin(), hit->outline.end());
    temps.Word(kWordMoving) = 0;
    ShowPrompt(kPicturePrompt);
    step = 1;
    Present();
    return;
  }
  TPIC* picture = PickedPicture();
  if (picture == nullptr) return;
  if (step == 1) {
    const TBoxF box = PickBox(Dat().pickAperture);
    for (int i = 0; i < 4; ++i) {
      if (!PtInRectF(picture->outline[static_cast<std::size_t>(i)], box)) continue;
      temps.Word(kWordCorner) = static_cast<std::uint32_t>(i);
      temps.Word(kWordMoving) = 1;
      return;
    }
    if (WindingNumber(picture->outline, c) == 0) return;
    picks[0].point = c;
    if ((keyFlags & MouseKeyShift) != 0) {
      TPointF centre{0, 0};
      for (std::size_t i = 0; i < 4 && i < preview.size(); ++i) {
        centre.x += preview[i].x / 4;
        centre.y += preview[i].y / 4;
      }
      SetPointWords(temps, centre);
      step = 2;
      return;
    }
    SetPointWords(temps, c);
    temps.Word(kWordCorner) = static_cast<std::uint32_t>(-1);
    temps.Word(kWordMoving) = 1;
    return;
  }
  // Step 2: only the preview turns; a picture keeps its rectangle.
  const TPointF centre = PointWords(temps);
  const TPointF start = picks[0].point;
  const float angle = std::atan2(c.y - centre.y, c.x - centre.x) - std::atan2(start.y - centre.y, start.x - centre.x);
  SetCurrentRotation(angle);
  RotatePoints(centre, preview);
  Present();
}

void TDocPic::PictureOnMouseMove(uint32_t) {
  if (step != 1 && step != 2) return;
  if (step == 1 && temps.Word(kWordMoving) != 0 && preview.size() == 5) {
    const TPointF c = cur.world;
    std::vector<TPointF>& p = preview;
    switch (static_cast<int32_t>(static_cast<std::uint32_t>(temps.Word(kWordCorner)))) {
      case 0:
        p[0] = p[4] = c;
        p[3].x = c.x;
        p[1].y = c.y;
        break;
      case 1:
        p[1] = c;
        p[0].y = p[4].y = c.y;
        p[2].x = c.x;
        break;
      case 2:
        p[2] = c;
        p[1].x = c.x;
        p[3].y = c.y;
        break;
      case 3:
        p[3] = c;
        p[2].y = c.y;
        p[4].x = p[0].x = c.x;
        break;
      default: {
        const TPointF last = PointWords(temps);
        for (TPointF& q : p) {
          q.x += c.x - last.x;
          q.y += c.y - last.y;
        }
        SetPointWords(temps, c);
        break;
      }
    }
  }
  Present();
}

void TDocPic::PictureButtonUp() {
  TPIC* picture = PickedPicture();
  if (picture == nullptr || temps.Word(kWordMoving) == 0 || preview.size() != 5) return;
  temps.Word(kWordMoving) = 0;
  const int corner = static_cast<int32_t>(static_cast<std::uint32_t>(temps.Word(kWordCorner)));
  const std::vector<TPointF>& p = preview;
  if (corner < 0) {
    picture->position.x += cur.world.x - picks[0].point.x;
    picture->position.y += cur.world.y - picks[0].point.y;
    for (std::size_t i = 0; i < 5; ++i) picture->outline[i] = p[i];
  } else {
    if (corner == 0) picture->position = p[0];
    else if (corner == 1) picture->position.y = p[1].y;
    else if (corner == 3) picture->position.x = p[3].x;
    picture->worldWidth = p[1].x - p[0].x;
    picture->worldHeight = p[2].y - p[1].y;
    // A corner dragged past the opposite one turns the rectangle inside out: keep it the
    // same rectangle with its origin at the lower left.
    if (picture->worldWidth < 0) {
      picture->position.x += picture->worldWidth;
      picture->worldWidth = -picture->worldWidth;
    }
    if (picture->worldHeight < 0) {
      picture->position.y += picture->worldHeight;
      picture->worldHeight = -picture->worldHeight;
    }
    picture->SetFrame();
    preview.assign(picture->outline.begin(), picture->outline.end());
  }
  NotePicturePlaces();
  RedrawScene();
  Present();
}

int TDocPic::PictureKeys(int virtualKey) {
  if (step <= 0) return 0;
  if (virtualKey == KeyDelete) {
    TPIC* picture = PickedPicture();
    if (picture == nullptr) return 0;
    picks[0].picked = TElemRef();
    if (pick.picture == picture) pick.picture = nullptr;
    if (pick.object == picture) pick.object = nullptr;
    RemovePicture(pictures, picture);
    RedrawScene();
    Present();
    CancelStep();
    // Handled: the key must not go on to delete the selected elements as well.
    return 1;
  }
  if (virtualKey == KeyEscape) {
    CancelStep();
    return 1;
  }
  return 0;
}
