// The settings object TDat and the settings file Qolm.dat.
#pragma once

class TDat {
 public:
  TDat();
  virtual ~TDat();
};
