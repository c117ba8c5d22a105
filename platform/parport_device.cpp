// The devices of the port table, apart from the port itself so that the port builds
// without the profile store.
#include "platform/parport.h"

#include "platform/system.h"

std::string ParallelPortDevice(std::string_view portName) {
  const char* fallback = nullptr;
  if (portName == "LPT1") fallback = "/dev/lp0";
  else if (portName == "LPT2") fallback = "/dev/lp1";
  else return {};
  return ProfileString("Ports", portName, fallback);
}
