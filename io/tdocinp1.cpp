// TDocInp1's construction. The tablet and the digitizer runs are in tdocinp1_tablet.cpp and
// tdocinp1_serial.cpp, trace input in tdocinp1_trace.cpp, the placement loops in
// tdocinp1_place.cpp, the line features in tdocinp1_seam.cpp, dimensions and point rows in
// tdocinp1_dims.cpp and the library in tdocinp1_lib.cpp.
#include "io/tdocinp1.h"

TDocInp1::TDocInp1() {
  LoadWintab();
  tabletWords = {0, 0, 0};
}
TDocInp1::~TDocInp1() { CloseTabletContext(); }
