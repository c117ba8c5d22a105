// Everything the settings file touches, built fresh as at start-up, for tests and the
// settings fuzzer (header only: the objects come from the program's library).
#pragma once

#include <cstdint>
#include <vector>

#include "document/settingsfile.h"
#include "document/tdat.h"
#include "document/tdoc.h"
#include "geometry/bytes.h"
#include "geometry/font.h"
#include "geometry/smooth.h"
#include "document/tvector.h"
#include "model/frontstate.h"
#include "model/records.h"
#include "model/pltc.h"

struct TSettingsOwner {
  TVector vector;
  TSmooth smooth;
  TFont font;
  TDat dat;
  TSizeSeries series;
  RDGC front;
  PLTC page0;
  PLTC page1;
  TKeptSeries kept;

  TSettingsTargets Refs() {
    return TSettingsTargets{vector, smooth, font, dat, series, front, {&page0, &page1}, &kept};
  }
  // The file these values write.
  std::vector<uint8_t> Bytes() {
    ByteWriter w;
    SaveSettingsFile(w, Refs());
    return w.Take();
  }
  // Reads the bytes into these values and returns what they then write.
  std::vector<uint8_t> Read(const uint8_t* data, std::size_t size) {
    ByteReader r(data, size);
    LoadSettingsFile(r, Refs());
    return Bytes();
  }
};
