#include "dialogs/commdlg.h"

#include <algorithm>
#include <cmath>

#include "document/tdat.h"
#include "io/commserial.h"
#include "platform/serialport.h"
#include "platform/system.h"
#include "resources/commdialog.h"

namespace {

// The parity list in the port's own codes, so that the name shown is the parity used.
constexpr const char* kParities[] = {"None", "Odd", "Even", "Mark", "Space"};
constexpr const char* kRanges[] = {"A3", "A1", "A0", "A00"};
constexpr int kRangeA3 = 0;
constexpr int kRangeA0 = 2;

std::string PortDevice(int index) { return "/dev/ttyS" + std::to_string(index); }

}  // namespace

CSetComm::CSetComm(TDat& dat) : TDialog(kSetCommTemplateId), devices(SerialDevices()), dat_(dat) {}

int CSetComm::OnInitDialog() {
  const TSerialSettings& s = dat_.serial;
  for (int rate : kBaudRates) AddItem(kCommBaud, std::to_string(rate));
  SetSelection(kCommBaud, s.baud);
  for (const char* bits : {"5", "6", "7", "8"}) AddItem(kCommDataBits, bits);
  SetSelection(kCommDataBits, s.dataBits);
  for (const char* p : kParities) AddItem(kCommParity, p);
  SetSelection(kCommParity, s.parity);
  for (const char* b : {"1", "1.5", "2"}) AddItem(kCommStopBits, b);
  SetSelection(kCommStopBits, s.stopBits);

  // The four ports of the index first, then the machine's other devices.
  std::vector<std::string> ports;
  for (int i = 0; i < kSerialPortCount; ++i) ports.push_back(PortDevice(i));
  for (const std::string& d : devices)
    if (std::find(ports.begin(), ports.end(), d) == ports.end()) ports.push_back(d);
  for (const std::string& p : ports) AddItem(kCommPort, p);
  const std::string chosen = ProfileString("Settings", kSerialDeviceKey, "");
  const auto at = std::find(ports.begin(), ports.end(), chosen.empty() ? PortDevice(s.port) : chosen);
  if (at != ports.end()) SetSelection(kCommPort, static_cast<int>(at - ports.begin()));
  else SetItemText(kCommDevice, chosen);

  for (const char* f : {"长地", "WACOM"}) AddItem(kCommFormat, f);
  SetSelection(kCommFormat, s.format);
  SetItemInt(kCommResolution, s.resolution);
  for (const char* r : kRanges) AddItem(kCommRange, r);
  if (s.range < 4) SetSelection(kCommRange, s.range);
  SetCheck(kCommEnabled, dat_.HasOption(kOptSerialDigitizer) ? 1 : 0);
  return 1;
}

int CSetComm::OnCommand(int id, int code) {
  if (id != kCommFormat || code != CodeChanged) return 0;
  const bool wacom = Selection(kCommFormat) == 1;
  SetItemInt(kCommResolution, wacom ? 1270 : 1000);
  SetSelection(kCommRange, wacom ? kRangeA3 : kRangeA0);
  return 1;
}

// The resolution must be a whole number above 0 (counts per inch: the scale divides by
// it); otherwise the dialog says so and stays open with nothing written.
void CSetComm::OnOK() {
  const std::string text = ItemText(kCommResolution);
  char* end = nullptr;
  const long resolution = std::strtol(text.c_str(), &end, 10);
  const bool whole = !text.empty() && end != nullptr && *end == '\0' && resolution > 0 && resolution <= 1000000;
  if (!whole) {
    ShowMessageBox("分辨率须为大于0的整数。", "串口定义", BoxOk, BoxIconWarning);
    return;
  }
  TSerialSettings& s = dat_.serial;
  auto take = [this](int id, uint8_t& field) {
    const int sel = Selection(id);
    if (sel >= 0) field = static_cast<uint8_t>(sel);
  };
  take(kCommBaud, s.baud);
  take(kCommDataBits, s.dataBits);
  take(kCommParity, s.parity);
  take(kCommStopBits, s.stopBits);
  take(kCommFormat, s.format);
  take(kCommRange, s.range);
  s.resolution = static_cast<int32_t>(resolution);

  // A typed path wins; one of the four ports is the port index; any other device is kept
  // in the profile.
  std::string device = ItemText(kCommDevice);
  const int port = Selection(kCommPort);
  if (device.empty() && port >= 0) device = ItemString(kCommPort, port);
  int index = -1;
  for (int i = 0; i < kSerialPortCount; ++i)
    if (device == PortDevice(i)) index = i;
  if (index >= 0) {
    s.port = static_cast<uint8_t>(index);
    WriteProfileString("Settings", kSerialDeviceKey, "");
  } else if (!device.empty()) {
    WriteProfileString("Settings", kSerialDeviceKey, device);
  }
  if (Check(kCommEnabled) != 0) dat_.optionFlags |= kOptSerialDigitizer;
  else dat_.optionFlags &= ~kOptSerialDigitizer;
  EndDialog(kIdOk);
}
