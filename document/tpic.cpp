/*
 * Handles scanned pictures laid on the drawing, kept in a singly linked list that owns them.
 * SetSizeFromScan finds a world size from the scan's header, the tracer's calibration or a plain
 * scale. SetFrame then builds the outline from position and size, so it must run again when either
 * changes. Places can be copied out and put back later, matched by serial number rather than by
 * address.
 */
#include "document/tpic.h"

#include <cmath>
#include <cstdlib>

#include "document/globals.h"
#include "document/tvector.h"
#include "model/queries.h"

// Without an installed vector object the calibration keeps its default values.
TScanCalibration TracerCalibration() {
  TScanCalibration c;
  if (HasVector()) {
    c.resolution = Vector().resolution;
    c.scaleX = Vector().sx;
    c.scaleY = Vector().sy;
  }
  return c;
}

namespace {
uint64_t lastSerial = 0;
}  // namespace

// The counter is raised before use, so serials start at 1 and are not reused when a picture is
// deleted.
TPIC::TPIC() : serial(++lastSerial) {}
TPIC::~TPIC() = default;

void TPIC::SetFrame() {
  const float x0 = position.x, y0 = position.y;
  const float x1 = x0 + worldWidth, y1 = y0 + worldHeight;
  // Five points: the first corner is repeated to close the frame.
  outline = {TPointF{x0, y0}, TPointF{x1, y0}, TPointF{x1, y1}, TPointF{x0, y1}, TPointF{x0, y0}};
}

bool TPIC::HitsRect(const TBoxF& box) const { return PictureHitsRect(position, worldWidth, worldHeight, box); }

namespace {

// A factor that can multiply or divide: finite and above 0, else 1.
float Factor(float v) { return std::isfinite(v) && v > 0 ? v : 1.0f; }

// Values too large for a float, and NaN, become 0 instead of spreading into the outline.
float FiniteOrZero(double v) {
  const float f = static_cast<float>(v);
  return std::isfinite(f) ? f : 0.0f;
}

}  // namespace

void TPIC::SetSizeFromScan(const TScanHeader& header, const TScanCalibration& tracer, float scale) {
  // Width and height may be negative, so their magnitude is used, taken as double so that the
  // smallest int does not overflow.
  const double w = std::abs(static_cast<double>(header.width));
  const double h = std::abs(static_cast<double>(header.height));
  const double sx = Factor(tracer.scaleX);
  const double sy = Factor(tracer.scaleY);
  if (header.pixelsPerMetreX > 0 && header.pixelsPerMetreY > 0) {
    // 100000 world units make a metre: 2000 pixels at 4000 per metre give 50000.
    worldWidth = FiniteOrZero(sx * 100000.0 * w / header.pixelsPerMetreX);
    worldHeight = FiniteOrZero(sy * 100000.0 * h / header.pixelsPerMetreY);
  } else if (tracer.resolution > 0) {
    // Resolution counts pixels per inch: 300 pixels at 300 give 2540 units.
    worldWidth = FiniteOrZero(sx * 100.0 * 25.4 * w / tracer.resolution);
    worldHeight = FiniteOrZero(sy * 100.0 * 25.4 * h / tracer.resolution);
  } else {
    // Last resort, dividing by pixels per world unit; the tracer factors are not used.
    const double s = Factor(scale);
    worldWidth = FiniteOrZero(w / s);
    worldHeight = FiniteOrZero(h / s);
  }
}

TScanHeader TPIC::Header() const {
  TScanHeader h;
  h.width = width;
  h.height = height;
  h.pixelsPerMetreX = pixelsPerMetreX;
  h.pixelsPerMetreY = pixelsPerMetreY;
  return h;
}

void AppendPicture(TPIC*& head, TPIC* picture) {
  if (picture == nullptr) return;
  // Clears any old link, so a picture from another list does not bring its followers along.
  picture->next = nullptr;
  TPIC** link = &head;
  while (*link != nullptr) link = &(*link)->next;
  *link = picture;
}

// Deletes the picture when found, so the caller's pointer is dead after a 1; after a 0 it is
// untouched.
int RemovePicture(TPIC*& head, TPIC* picture) {
  for (TPIC** link = &head; *link != nullptr; link = &(*link)->next) {
    if (*link == picture) {
      *link = picture->next;
      delete picture;
      return 1;
    }
  }
  return 0;
}

void FreePictureList(TPIC*& head) {
  while (head != nullptr) {
    TPIC* next = head->next;
    delete head;
    head = next;
  }
}

std::vector<TPicturePlace> PicturePlaces(const TPIC* head) {
  std::vector<TPicturePlace> places;
  for (const TPIC* p = head; p != nullptr; p = p->next)
    places.push_back({p->serial, p->outline, p->worldWidth, p->worldHeight, p->position});
  return places;
}

void RestorePicturePlaces(TPIC* head, const std::vector<TPicturePlace>& from,
                          const std::vector<TPicturePlace>& to) {
  auto find = [](const std::vector<TPicturePlace>& places, uint64_t serial) -> const TPicturePlace* {
    for (const TPicturePlace& place : places)
      if (place.serial == serial) return &place;
    return nullptr;
  };
  for (TPIC* p = head; p != nullptr; p = p->next) {
    const TPicturePlace* was = find(from, p->serial);
    const TPicturePlace* place = find(to, p->serial);
    // Pictures missing from either list, or not moved between them, are left alone.
    if (was == nullptr || place == nullptr || *was == *place) continue;
    p->outline = place->outline;
    p->worldWidth = place->worldWidth;
    p->worldHeight = place->worldHeight;
    p->position = place->position;
  }
}
