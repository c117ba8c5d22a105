// A background picture: a loaded bitmap (the CDIB part) shown under the pattern as a tracing
// aid, with its place and size in the world. The document keeps one list of them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "geometry/types.h"
#include "model/refgroup.h"
#include "platform/draw.h"
#include "platform/dib.h"

// Flag word of a picture.
inline constexpr uint32_t kPictureHidden = 0x10000000u;

// What sizing a picture needs from the raster tracer.
struct TScanCalibration {
  int32_t resolution = 0;  // dots per inch; 0 when not set
  float scaleX = 1.0f;
  float scaleY = 1.0f;
};

// The installed raster tracer's resolution and scale factors (the defaults of this struct
// when none is installed).
TScanCalibration TracerCalibration();

class TPIC : public CDIB {
 public:
  // An empty bitmap part and every added field 0.
  TPIC();
  ~TPIC() override;

  std::array<TPointF, 5> outline{};  // closed quadrilateral in world units, first point repeated
  int32_t pixelWidth = 0;
  int32_t pixelHeight = 0;
  TBitmap deviceBitmap;              // made from the bitmap when the picture is loaded
  float worldWidth = 0;              // 0.01 mm (the bitmap part's width and height are pixels)
  float worldHeight = 0;
  TPointF position;                  // lower left corner
  int32_t reserved = 0;
  uint32_t flags = 0;
  TPIC* next = nullptr;
  // Names the picture for the undo ring's placements; unique among the pictures made in
  // this run (an address may be reused by a later picture).
  const uint64_t serial;

  bool Hidden() const { return (flags & kPictureHidden) != 0; }

  // The outline := the rectangle of position, worldWidth and worldHeight as its five-point
  // frame.
  void SetFrame();

  // True when the box's minimum or maximum corner lies on the picture's rectangle.
  bool HitsRect(const TBoxF& box) const;

  // Sets worldWidth and worldHeight (0.01 mm) from the header's pixels per metre when both are above
  // 0, else from the tracer's resolution when above 0, else from scale (pixels per 0.01 mm).
  // Scale factors that are not finite and above 0 count as 1, and so does such a scale;
  // the results are always finite.
  void SetSizeFromScan(const TScanHeader& header, const TScanCalibration& tracer, float scale);

  // The header fields of the loaded bitmap part.
  TScanHeader Header() const;
};

// Where a picture lies: what an undo snapshot keeps of it (its pixels stay with the picture).
struct TPicturePlace {
  uint64_t serial = 0;
  std::array<TPointF, 5> outline{};
  float worldWidth = 0;
  float worldHeight = 0;
  TPointF position;

  bool operator==(const TPicturePlace&) const = default;
};
// The places of the pictures of the list, in list order.
std::vector<TPicturePlace> PicturePlaces(const TPIC* head);
// Puts each picture of the list that `to` names where `to` has it, when `from` names it too
// and has it elsewhere: what one undo step changed is taken back, and a picture that the
// step did not move stays where the user has it.
void RestorePicturePlaces(TPIC* head, const std::vector<TPicturePlace>& from,
                          const std::vector<TPicturePlace>& to);

// List primitives of the document's picture list.
// Links a picture at the tail of the list.
void AppendPicture(TPIC*& head, TPIC* picture);
// Unlinks and deletes the picture; 1 when it was in the list, else 0 and nothing changes.
int RemovePicture(TPIC*& head, TPIC* picture);
// Deletes every picture in list order and leaves the head empty.
void FreePictureList(TPIC*& head);
