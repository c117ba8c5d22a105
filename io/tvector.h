// The raster tracer TVector: its settings (scan folder, resolution, scale factors, tracing
// parameters) and their block of the settings file.
#pragma once

class TVector {
 public:
  TVector();
  virtual ~TVector();
};
