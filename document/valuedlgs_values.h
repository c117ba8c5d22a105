// What the small value prompts (dialogs/valuedlgs.h) take from their opener and hand back,
// and the functions that run them. Each dialog derives from its values; its run function
// builds it on them, runs it next to owner and leaves the values as the dialog left them.
// The opener reads them back only when the run answers kIdOk.
//
// Lengths are in 0.01 mm, angles in radians; position is the screen point the dialog opens
// next to.
#pragma once

#include <array>
#include <cstdint>

#include "geometry/pixels.h"
#include "platform/dialogs.h"
#include "platform/types.h"

// "定点条件": a point relative to a reference, by distance and angle (mode 0) or by dX and
// dY (mode 1). OK stores all four values whatever the mode and remembers the mode.
struct TCondValues {
  // The mode the next prompt opens in (0 when the program starts); tests set it back.
  static int32_t& RememberedMode();

  float length = 0;  // distance
  float angle = 0;
  float dx = 0;
  float dy = 0;
  TPointI position;
  int32_t mode = RememberedMode();  // 0 distance and angle, 1 dX and dY
};
int RunCond(TCondValues& values, TWinHandle owner = 0);

// "输入距离": one value; mode 1 a plain number, every other mode a length.
struct TDistValues {
  float value = 0;
  int mode = 0;
  TPointI position;
};
int RunDist(TDistValues& values, TWinHandle owner = 0);

// "输入间距": a spacing and a repeat count (1 to 99).
struct TEliPrmValues {
  float spacing = 0;
  int32_t count = 0;
  TPointI position;
};
int RunEliPrm(TEliPrmValues& values, TWinHandle owner = 0);

// "输入长宽": two lengths (mode 0 "输入长宽", 1 "输入长与高", 2 "输入偏离") and the settings'
// centre-lines option as OK left it.
struct TLenWidValues {
  std::array<float, 2> values{};  // length and width
  int mode = 0;
  int32_t centreLines = 0;
  TPointI position;
};
int RunLenWid(TLenWidValues& values, TWinHandle owner = 0);

// "输入等分数": a count between minimum and maximum (mode 1 "输入切刀数", 2 "输入线条数").
struct TNumValues {
  int32_t value = 1;
  int32_t minimum = 1;
  int32_t maximum = 99;
  int mode = 0;
  TPointI position;
};
int RunNum(TNumValues& values, TWinHandle owner = 0);
