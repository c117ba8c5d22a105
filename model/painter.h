// A small drawing interface of the core: what the model needs to draw a thumbnail into a
// device context without knowing the platform. Pixels are integers with y down; colours are
// 0x00BBGGRR values.
#pragma once

#include <cstdint>
#include <span>

#include "geometry/pixels.h"

class TPainter {
 public:
  virtual ~TPainter() = default;

  // The pen used by the line drawing operations.
  virtual TPen Pen() const = 0;
  virtual void SetPen(const TPen& pen) = 0;

  // A line from a to b with the current pen (the end pixel excluded).
  virtual void Line(TPointI a, TPointI b) = 0;
  // A polyline through the points with the current pen; fewer than two points draw nothing.
  virtual void Polyline(std::span<const TPointI> points) = 0;
  // A closed polygon: its region (alternate fill) filled with a solid brush of fillColour,
  // its outline drawn with the current pen.
  virtual void Polygon(std::span<const TPointI> points, uint32_t fillColour) = 0;
};

// Selects a pen for its lifetime and puts the previous one back.
class PenScope {
 public:
  PenScope(TPainter& painter, const TPen& pen) : painter_(painter), saved_(painter.Pen()) {
    painter_.SetPen(pen);
  }
  ~PenScope() { painter_.SetPen(saved_); }
  PenScope(const PenScope&) = delete;
  PenScope& operator=(const PenScope&) = delete;

 private:
  TPainter& painter_;
  TPen saved_;
};
