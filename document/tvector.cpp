/*
 * Resets, loads and stores the tracer's settings; the reader and the writer walk the same fields
 * in the same order, so a change to one needs the same change in the other.
 */
#include "document/tvector.h"

#include <cmath>

#include "document/settingsfile.h"

namespace {

constexpr std::size_t kMaxScanFolderBytes = 1024;

void TakeI32(ByteReader& r, int32_t& field) {
  int32_t v = r.I32();
  if (r.ok()) field = v;
}
// A NaN or infinity is still consumed, so the fields after it stay aligned, but the old value is
// kept.
void TakeF32(ByteReader& r, float& field) {
  float v = r.F32();
  if (r.ok() && std::isfinite(v)) field = v;
}

}  // namespace

void TTraceParams::SetPreset(TTraceParams& p, float& nearZero, int preset1) {
  // Start from the standard row, since the preset below overrides only four parameters; maxStep,
  // for one, stays 500.
  p = TTraceParams{};
  nearZero = 50.0f;
  if (preset1 == 0) return;
  p.maxStitchSize = 100.0f;
  p.minSegment = 110.0f;
  p.minTurn = 1.2f;
  p.extremeTurn = 2.09f;
  nearZero = 30.0f;
}

TVector::TVector() = default;
TVector::~TVector() { FreeResults(); }

void TVector::SetDefaults() {
  folder = kDefaultScanFolder;
  mode = 0;
  resolution = 200;
  sx = sy = 1.0f;
  kx = ky = 0.0f;
  params = TTraceParams{};
}

bool TVector::ReadSettings(ByteReader& r) {
  {
    int32_t v = r.I32();
    // A mode of 3 is read and dropped, and the next word is still the resolution.
    if (r.ok() && v >= 0 && v <= 2) mode = v;
  }
  {
    int32_t v = r.I32();
    if (r.ok() && v >= 0) resolution = v;
  }
  TakeF32(r, sx);
  TakeF32(r, sy);
  TakeF32(r, kx);
  TakeF32(r, ky);
  TakeI32(r, params.minStitchRun);
  TakeI32(r, params.minPartPixels);
  for (float* f : {&params.maxStitchSize, &params.maxStep, &params.smallDeviation,
                   &params.largeDeviation, &params.minSegment, &params.minTurn,
                   &params.extremeTurn})
    TakeF32(r, *f);
  ReadSettingsString(r, folder, kDefaultScanFolder, kMaxScanFolderBytes);
  return r.ok();
}

void TVector::WriteSettings(ByteWriter& w) const {
  // Six words, two counts and seven floats: 24 + 8 + 28 = 60 bytes, which is kVectorFixedBytes.
  w.I32(mode);
  w.I32(resolution);
  w.F32(sx);
  w.F32(sy);
  w.F32(kx);
  w.F32(ky);
  w.I32(params.minStitchRun);
  w.I32(params.minPartPixels);
  for (float f : {params.maxStitchSize, params.maxStep, params.smallDeviation,
                  params.largeDeviation, params.minSegment, params.minTurn, params.extremeTurn})
    w.F32(f);
  WriteSettingsString(w, folder);
}
