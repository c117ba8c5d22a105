/*
 * Moves a link to a scanner up and down a ladder of states, with state_ recording how far it has
 * come. Acquire climbs to state 5 and returns; images come later, when ProcessMessage sees a
 * transfer-ready event, sets state 6 and runs DoTransfers, which calls TransferNative for each
 * image. A step up works only from the state just below it, and DropToState undoes the steps in
 * reverse order. Later steps overwrite rc_, so code that needs a result keeps its own copy.
 */
#include "scantool/ctwain.h"

#include "platform/scanner.h"
#include "platform/windows.h"

CTwain::CTwain() { OnStateChange(state_); }

// The derived panel's part is gone by now: the hooks are not called from here.
CTwain::~CTwain() {
  // The three tests read the same unchanged state_, so from state 4 all of them run, in the
  // reverse order of opening.
  if (state_ >= 4) ScanService().CloseSource();
  if (state_ >= 3) ScanService().CloseManager();
  if (state_ >= 2) ScanService().Unload();
  state_ = 1;
}

void CTwain::SetState(int state) {
  state_ = state;
  OnStateChange(state);
}

// Check status counts as success, so a step that returns it still advances the state.
bool CTwain::Succeeded(int rc) {
  rc_ = rc;
  if (rc != ScanRcSuccess && rc != ScanRcCheckStatus) GetConditionCode();
  return rc == ScanRcSuccess || rc == ScanRcCheckStatus;
}

bool CTwain::LoadSourceManager() {
  if (state_ > 1) return true;
  if (ScanService().Load()) SetState(2);
  return state_ > 1;
}

bool CTwain::OpenSourceManager(TWinHandle parent) {
  if (parent != 0) parent_ = parent;
  if (!LoadSourceManager()) return false;
  if (state_ == 2 && Succeeded(ScanService().OpenManager(parent_))) SetState(3);
  return state_ > 2;
}

bool CTwain::SelectSource() {
  const int start = state_;
  bool chosen = false;
  if (!OpenSourceManager(parent_)) {
    OnError(kTwainErrNoManager);
  } else {
    std::string name;
    rc_ = ScanService().SelectSource(true, name);
    // Taken before DropToState, which may close the manager and so overwrite rc_.
    chosen = rc_ == ScanRcSuccess;
  }
  DropToState(start);
  return chosen;
}

bool CTwain::Acquire() {
  const int start = state_;
  // -1 means no error, because kTwainErrNoManager is 0.
  int error = -1;
  // A step that succeeds makes its condition false and lets the next test run: from state 1 the
  // link goes to 3, then 4, then 5. At 5 or above no step runs and the result is true.
  if (state_ < 3 && !OpenSourceManager(parent_)) {
    error = kTwainErrNoManager;
  } else if (state_ <= 3 && !(OpenSource() && NegotiateCapabilities())) {
    error = kTwainErrNoSource;
  } else if (state_ <= 4 && !EnableSource()) {
    error = kTwainErrNotEnabled;
  }
  if (error < 0) return true;
  OnError(error);
  DropToState(start);
  return false;
}

bool CTwain::OpenSource() {
  if (state_ != 3) return false;
  if (Succeeded(ScanService().OpenSource())) SetState(4);
  return state_ == 4;
}

bool CTwain::EnableSource() {
  if (state_ != 4) return false;
  // Has to come before the source is enabled, as SetTransferMechanism refuses any state but 4.
  if (!SetTransferMechanism(transferMode)) return false;
  if (Succeeded(ScanService().EnableSource(showUI != 0, parent_))) SetState(5);
  return state_ == 5;
}

bool CTwain::DisableSource() {
  if (state_ == 5 && Succeeded(ScanService().DisableSource())) SetState(4);
  return state_ < 5;
}

bool CTwain::CloseSource() {
  if (state_ == 5) DisableSource();
  if (state_ == 4 && Succeeded(ScanService().CloseSource())) SetState(3);
  return state_ < 4;
}

bool CTwain::CloseSourceManager() {
  CloseSource();
  if (state_ > 2 && state_ < 4 && Succeeded(ScanService().CloseManager())) SetState(2);
  return state_ < 3;
}

void CTwain::UnloadSourceManager() {
  if (state_ != 2) return;
  ScanService().Unload();
  SetState(1);
}

bool CTwain::EndTransfer() {
  if (state_ == 7) {
    int pending = 0;
    // With 2 images pending the link goes back to 6, where DoTransfers continues; with 0 it goes
    // to 5.
    if (Succeeded(ScanService().EndTransfer(pending))) SetState(pending > 0 ? 6 : 5);
    else if (state_ > 5) SetState(5);
  }
  return state_ < 7;
}

bool CTwain::CancelTransfers() {
  EndTransfer();
  if (state_ == 6 && Succeeded(ScanService().ResetTransfers())) SetState(5);
  return state_ < 6;
}

bool CTwain::DropToState(int target) {
  while (state_ > target) {
    const int before = state_;
    switch (state_) {
      case 7: EndTransfer(); break;
      case 6: CancelTransfers(); break;
      case 5: DisableSource(); break;
      case 4: CloseSource(); break;
      case 3: CloseSourceManager(); break;
      case 2: UnloadSourceManager(); break;
      default: return false;
    }
    // A step that did not lower the state ends the loop, which would otherwise repeat it
    // endlessly.
    if (state_ >= before) return false;
  }
  return true;
}

bool CTwain::ProcessMessage(const TMsg& msg) {
  if (state_ < 5) return false;
  int event = ScanEventNone;
  rc_ = ScanService().ProcessEvent(msg, event);
  if (event == ScanEventTransferReady) {
    SetState(6);
    DoTransfers();
  } else if (event == ScanEventCloseRequest) {
    SetState(5);
    OnCloseRequest();
  }
  return rc_ == ScanRcSourceEvent;
}

void CTwain::PumpPending() {
  TMsg m;
  // The state is tested on each pass because handling a message can close the source.
  while (state_ >= 5 && PendingCount() > 0 && PeekMsg(m, false))
    if (!ProcessMessage(m)) DispatchMsg(m);
}

// Runs while further images are pending; a transfer that leaves the link anywhere but in
// state 6 ends the loop, so a failed transfer cannot repeat for ever.
void CTwain::DoTransfers() {
  while (state_ == 6) {
    TransferNative();
    if (state_ > 6) {
      DropToState(5);
      return;
    }
    if (rc_ != ScanRcSuccess && rc_ != ScanRcTransferDone && rc_ != ScanRcCancel) {
      CancelTransfers();
      return;
    }
  }
}

bool CTwain::TransferNative() {
  std::vector<std::uint8_t> dib;
  const int rc = ScanService().TransferNative(dib);
  rc_ = rc;
  const bool image = rc == ScanRcTransferDone && !dib.empty();
  if (rc == ScanRcSuccess || rc == ScanRcCancel || rc == ScanRcTransferDone) {
    // EndTransfer acts only in state 7, so the link passes through it even after a cancel.
    SetState(7);
    EndTransfer();
    rc_ = rc;
  } else {
    GetConditionCode();
  }
  PumpPending();
  if (image) OnImage(std::move(dib));
  else OnNoImage();
  return image;
}

bool CTwain::SetTransferMechanism(int mode) {
  if (state_ != 4) {
    OnError(kTwainErrWrongState);
    return false;
  }
  return Succeeded(ScanService().SetTransferMode(mode));
}

int CTwain::GetConditionCode() {
  if (state_ < 3) return 11;
  return ScanService().ConditionCode();
}
