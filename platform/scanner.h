// The scanner service: what the scanning tool's acquisition link asks of an image-source
// manager (load, open, choose and open a source, enable it for a transfer, take its events
// from the message queue, hand over images as packed device-independent bitmaps), answered
// with the manager's result codes. The system's service drives SANE; tests install a
// scripted one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/messages.h"
#include "platform/types.h"

// Result codes.
enum : int {
  ScanRcSuccess = 0,
  ScanRcFailure = 1,
  ScanRcCheckStatus = 2,
  ScanRcCancel = 3,
  ScanRcSourceEvent = 4,      // the source consumed the message
  ScanRcNotSourceEvent = 5,
  ScanRcTransferDone = 6,
};

// What a consumed message told the link.
enum : int {
  ScanEventNone = 0,
  ScanEventTransferReady = 1,
  ScanEventCloseRequest = 2,
};

// The message a source posts to its parent window when an image is ready.
inline constexpr std::uint32_t MsgScanEvent = 0x7FF2;

// How the system's service asks a SANE device to scan.
struct TScanOptions {
  int mode = 0;         // 0 line art (1 bit), 1 grey (8 bits), 2 colour (24 bits)
  int resolution = 0;   // dots per inch; 0 leaves the device's own
};

class TScanService {
 public:
  virtual ~TScanService() = default;
  // 1 when the service can be used (the library is there).
  virtual int Load() = 0;
  virtual void Unload() = 0;
  virtual int OpenManager(TWinHandle parent) = 0;
  virtual int CloseManager() = 0;
  // The default source's name, or (askUser) the one the user chooses from the list.
  virtual int SelectSource(bool askUser, std::string& name) = 0;
  // Opens the chosen source, or the default one when none was chosen.
  virtual int OpenSource() = 0;
  virtual int CloseSource() = 0;
  // 0 native transfers (the only mode the system's service offers).
  virtual int SetTransferMode(int mode) = 0;
  virtual int EnableSource(bool showUI, TWinHandle parent) = 0;
  virtual int DisableSource() = 0;
  // ScanRcSourceEvent with the event when the message was the source's.
  virtual int ProcessEvent(const TMsg& msg, int& event) = 0;
  // One image as a packed bitmap (info header, colour table, bottom-up rows); the code is
  // ScanRcTransferDone with an image, ScanRcCancel or ScanRcFailure without.
  virtual int TransferNative(std::vector<std::uint8_t>& dib) = 0;
  // Ends the image's transfer; pending gets the number of images still to come.
  virtual int EndTransfer(int& pending) = 0;
  virtual int ResetTransfers() = 0;
  // The condition code of the last failure (1 a plain failure).
  virtual int ConditionCode() = 0;
};

// The current service (the system's unless a test installed one); null puts it back.
TScanService& ScanService();
TScanService* SetScanService(TScanService* service);
// The options the system's service scans with.
TScanOptions& ScanOptions();
