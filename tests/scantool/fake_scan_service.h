// A scripted scanner service: every call is logged, answers come from its fields, and
// images from a queue; enabling a source posts the ready event as a source would.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/messages.h"
#include "platform/scanner.h"

// Replaces the current scan service for as long as the object lives and puts the previous one back
// on destruction, so nested instances must end in reverse order. EnableSource posts an event,
// ProcessEvent reports it as transfer ready or as a close request, TransferNative takes the front
// image, and EndTransfer tells how many remain. Tests set the answer fields beforehand and read
// the log afterwards.
class TFakeScanService : public TScanService {
 public:
  TFakeScanService() : previous_(SetScanService(this)) {}
  ~TFakeScanService() override { SetScanService(previous_); }

  int Load() override { return Log("load", loads ? 1 : 0); }
  void Unload() override { calls.push_back("unload"); }
  int OpenManager(TWinHandle p) override {
    parent = p;
    return Log("openmanager", openManager);
  }
  int CloseManager() override { return Log("closemanager", ScanRcSuccess); }
  int SelectSource(bool askUser, std::string& name) override {
    name = "fake";
    return Log(askUser ? "usersource" : "defaultsource", selectSource);
  }
  int OpenSource() override { return Log("opensource", openSource); }
  int CloseSource() override { return Log("closesource", ScanRcSuccess); }
  int SetTransferMode(int) override { return Log("mode", ScanRcSuccess); }
  int EnableSource(bool showUI, TWinHandle p) override {
    shownUI = showUI;
    parent = p;
    // Posted rather than sent, so it waits in the queue until the test pumps; a failed enable
    // posts nothing.
    if (enable == ScanRcSuccess) PostMsg(p, MsgScanEvent);
    return Log("enable", enable);
  }
  int DisableSource() override { return Log("disable", ScanRcSuccess); }
  int ProcessEvent(const TMsg& msg, int& event) override {
    event = ScanEventNone;
    // Other messages are left to the caller, with the event already set to none.
    if (msg.id != MsgScanEvent) return ScanRcNotSourceEvent;
    event = closeRequest ? ScanEventCloseRequest : ScanEventTransferReady;
    calls.push_back(closeRequest ? "closerequest" : "ready");
    return ScanRcSourceEvent;
  }
  int TransferNative(std::vector<std::uint8_t>& dib) override {
    calls.push_back("transfer");
    if (images.empty()) return transferFailure;
    dib = std::move(images.front().dib);
    // Copied out before pop_front destroys the entry.
    const int rc = images.front().rc;
    images.pop_front();
    return rc;
  }
  int EndTransfer(int& pending) override {
    // The image just transferred has already left the queue: with two queued, the first call gives
    // 1 and the second 0.
    pending = static_cast<int>(images.size());
    return Log("endtransfer", ScanRcSuccess);
  }
  int ResetTransfers() override {
    images.clear();
    return Log("reset", ScanRcSuccess);
  }
  int ConditionCode() override { return 1; }

  struct TImage {
    std::vector<std::uint8_t> dib;
    // An entry given only its bytes counts as a completed transfer.
    int rc = ScanRcTransferDone;
  };
  std::deque<TImage> images;
  bool loads = true;
  int openManager = ScanRcSuccess;
  int selectSource = ScanRcSuccess;
  int openSource = ScanRcSuccess;
  int enable = ScanRcSuccess;
  int transferFailure = ScanRcFailure;   // the answer when no image is queued
  bool closeRequest = false;
  bool shownUI = false;
  // Written by both OpenManager and EnableSource; the latest call wins.
  TWinHandle parent = 0;
  std::vector<std::string> calls;

 private:
  int Log(const char* call, int rc) {
    calls.push_back(call);
    return rc;
  }
  TScanService* previous_;
};
