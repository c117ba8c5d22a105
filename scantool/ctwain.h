// CTwain: the acquisition link of the scanning tool. It steps the source manager's states
// 1 to 7 (1 nothing loaded, 2 manager loaded, 3 manager open, 4 source open, 5 source
// enabled, 6 transfer ready, 7 transferring) through the scanner service (platform/
// scanner.h) and hands every image to a virtual hook. The panel derives it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/messages.h"
#include "platform/types.h"

// Codes of OnError.
enum : int {
  kTwainErrNoManager = 0,
  kTwainErrNoSource = 1,
  kTwainErrNotEnabled = 2,
  kTwainErrWrongState = 3,
};

class CTwain {
 public:
  CTwain();
  virtual ~CTwain();
  CTwain(const CTwain&) = delete;
  CTwain& operator=(const CTwain&) = delete;

  int TwainState() const { return state_; }
  int LastResult() const { return rc_; }
  // Whether the next acquisition shows the source's own user interface (1 at first).
  int showUI = 1;
  // 0 native transfers, 1 file, 2 memory; only native transfers are offered here.
  int transferMode = 0;

  bool LoadSourceManager();
  bool OpenSourceManager(TWinHandle parent);
  bool SelectSource();
  bool Acquire();
  bool OpenSource();
  bool EnableSource();
  bool DisableSource();
  bool CloseSource();
  bool CloseSourceManager();
  void UnloadSourceManager();
  bool EndTransfer();
  bool CancelTransfers();
  bool DropToState(int target);
  // Gives the message to the source first: true when the source consumed it.
  bool ProcessMessage(const TMsg& msg);
  // Handles the queued messages while a source is enabled; the source's own first.
  void PumpPending();
  bool SetTransferMechanism(int mode);
  int GetConditionCode();

 protected:
  virtual bool NegotiateCapabilities() { return true; }
  virtual void DoTransfers();
  virtual bool TransferNative();
  virtual void OnCloseRequest() { CloseSource(); }
  // Takes the image (a packed bitmap); the base lets it go.
  virtual void OnImage(std::vector<std::uint8_t> dib) { (void)dib; }
  virtual void OnNoImage() = 0;
  virtual void OnStateChange(int state) { (void)state; }
  virtual void OnError(int code) { (void)code; }

  TWinHandle parent_ = 0;

 private:
  void SetState(int state);
  // A failed call that changes a source's state fetches the condition code.
  bool Succeeded(int rc);
  int state_ = 1;
  int rc_ = 0;
};
