// The vocabulary of the geometry kernel: points, control points, polylines and chains,
// boxes, fitted arc pieces and the shared current rotation.
//
// Conventions, stated once:
// - Coordinates are 32-bit floats in 0.01 mm (100 is 1 mm); y points up.
// - Angles are radians, counter-clockwise from +x; "left" of a directed line is its
//   counter-clockwise side.
// - Two points are equal when both differences are below kEqualTol (PtEqual), near when
//   both are below kNearTol (PtNear).
// - A polyline is closed when its last point equals its first; no flag marks it.
// - Functions take point ranges as std::span, transform in place, and return new arrays
//   as std::vector. Degenerate input never raises: each function has its fallback, and no
//   NaN or infinity leaves the kernel.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

inline constexpr float kEqualTol = 1e-8f;
inline constexpr float kNearTol = 0.01f;
inline constexpr float kPi = 3.14159265358979f;

struct TPointF {
  float x = 0;
  float y = 0;
  friend bool operator==(const TPointF&, const TPointF&) = default;
};

// Control point flag word: bit 16 marks a corner (smoothed runs break there), the low 16
// bits hold the sample count of the curve segment that ends at this vertex.
inline constexpr uint32_t kVertexCorner = 0x10000u;
inline constexpr uint32_t kVertexSampleMask = 0xFFFFu;

struct TVertex {
  float x = 0;
  float y = 0;
  uint32_t flags = 0;

  TPointF Pt() const { return {x, y}; }
  bool IsCorner() const { return (flags & kVertexCorner) != 0; }
  uint32_t Samples() const { return flags & kVertexSampleMask; }
  // Stores a sample count in the low 16 bits, saturated so it never carries into the
  // corner bit or the bits above.
  void SetSamples(uint64_t n) {
    flags = (flags & ~kVertexSampleMask) | static_cast<uint32_t>(n > kVertexSampleMask ? kVertexSampleMask : n);
  }
  friend bool operator==(const TVertex&, const TVertex&) = default;
};

inline TVertex MakeVertex(TPointF p, uint32_t flags = 0) { return {p.x, p.y, flags}; }

// One node of a chain. A chain is a pointer to its first node (nullptr when empty) and owns
// its nodes; nodes are made and freed only by the chain functions (chain.h).
struct TPolyline {
  std::vector<TPointF> points;
  TPolyline* next = nullptr;

  int32_t count() const { return static_cast<int32_t>(points.size()); }
};

// An integer pixel point (screen y points down).
struct TPointI {
  int x = 0;
  int y = 0;
  friend bool operator==(const TPointI&, const TPointI&) = default;
};

// Axis-aligned box by its minimum and maximum corners.
struct TBoxF {
  float x0 = 0;
  float y0 = 0;
  float x1 = 0;
  float y1 = 0;
  friend bool operator==(const TBoxF&, const TBoxF&) = default;
};

// One piece of a fitted outline: the circular arc through start, middle and end; a piece
// whose middle equals its start is the straight segment from start to end.
struct TThreePointArc {
  TPointF start;
  TPointF middle;
  TPointF end;
  friend bool operator==(const TThreePointArc&, const TThreePointArc&) = default;
};

// The shared current rotation: the cosine and sine of the last angle set. It belongs to the
// user-interface thread; any other thread that turns points has one of its own. Tests that
// change it put it back with RotationSaver.
struct TRotation {
  float cos = 1;
  float sin = 0;
};

TRotation& CurrentRotation();

class RotationSaver {
 public:
  RotationSaver() : saved_(CurrentRotation()) {}
  ~RotationSaver() { CurrentRotation() = saved_; }
  RotationSaver(const RotationSaver&) = delete;
  RotationSaver& operator=(const RotationSaver&) = delete;

 private:
  TRotation saved_;
};
