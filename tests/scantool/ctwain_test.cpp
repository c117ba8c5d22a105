// The acquisition link's states on a scripted scanner service.
#include "scantool/ctwain.h"

#include <gtest/gtest.h>

#include "platform/messages.h"
#include "platform/system.h"
#include "platform/windows.h"
#include "tests/scantool/fake_scan_service.h"

namespace {

// Drives the acquisition link against a scripted service and records what it reports through its
// three callbacks: image sizes, a count of empty results and error codes. Acquire makes the
// service post a scan event to the test window; Pump then hands that message to the link, which
// fetches the images or closes the source. The tests compare the recorded results, the link's
// state number and the service's call log.
class TRecordingLink : public CTwain {
 public:
  std::vector<int> errors;
  std::vector<std::size_t> images;
  int noImages = 0;
  using CTwain::parent_;

 protected:
  void OnImage(std::vector<std::uint8_t> dib) override { images.push_back(dib.size()); }
  void OnNoImage() override { ++noImages; }
  void OnError(int code) override { errors.push_back(code); }
};

// Hands queued messages to the link first, as the panel's window does.
void Pump(TRecordingLink& link) {
  TMsg m;
  while (PendingCount() > 0 && PeekMsg(m, false))
    if (!link.ProcessMessage(m)) DispatchMsg(m);
}

class TwainLink : public ::testing::Test {
 protected:
  void SetUp() override {
    StartPlatform();
    // The class outlives a single test, so only the first one in the process registers it.
    if (FindWindowClass("twain-test") == nullptr) {
      TWindowClass c;
      c.name = "twain-test";
      RegisterWindowClass(c);
    }
    ASSERT_TRUE(window.Create("twain-test", "", 0, TRectI{0, 0, 10, 10}, 0, 0));
  }
  // A test that never pumps leaves the event posted by EnableSource in the queue; it must not
  // reach the next test.
  void TearDown() override { RemovePendingFor(window.Handle()); }
  // Installs itself on construction, so it is in place before a test body creates its link.
  TFakeScanService service;
  TWindow window;
};

TEST_F(TwainLink, OpensStepByStepAndDropsBack) {
  TRecordingLink link;
  EXPECT_EQ(link.TwainState(), 1);
  ASSERT_TRUE(link.OpenSourceManager(window.Handle()));
  EXPECT_EQ(link.TwainState(), 3);
  EXPECT_EQ(service.parent, window.Handle());
  ASSERT_TRUE(link.Acquire());
  EXPECT_EQ(link.TwainState(), 5);
  EXPECT_TRUE(service.shownUI) << "the user interface is asked for by default";
  EXPECT_TRUE(link.DropToState(1));
  EXPECT_EQ(link.TwainState(), 1);
  EXPECT_EQ(service.calls, (std::vector<std::string>{"load", "openmanager", "opensource", "mode", "enable",
                                                     "disable", "closesource", "closemanager", "unload"}));
}

TEST_F(TwainLink, FailuresReportTheirCodeAndDropToTheStart) {
  struct Row {
    const char* name;
    // Points at the one answer to spoil; the other steps keep succeeding.
    int TFakeScanService::*field;
    int wantError;
  } rows[] = {{"no source installed", &TFakeScanService::openSource, kTwainErrNoSource},
              {"the source does not enable", &TFakeScanService::enable, kTwainErrNotEnabled}};
  for (const Row& r : rows) {
    // Takes the fixture service's place for this turn. The link is declared after it and so is
    // destroyed first, while this service is still installed.
    TFakeScanService local;
    local.*(r.field) = ScanRcFailure;
    TRecordingLink link;
    ASSERT_TRUE(link.OpenSourceManager(window.Handle()));
    EXPECT_FALSE(link.Acquire()) << r.name;
    EXPECT_EQ(link.errors, (std::vector<int>{r.wantError})) << r.name;
    EXPECT_EQ(link.TwainState(), 3) << r.name;
  }
  TFakeScanService absent;
  absent.loads = false;
  TRecordingLink none;
  EXPECT_FALSE(none.Acquire());
  EXPECT_EQ(none.errors, (std::vector<int>{kTwainErrNoManager}));
  EXPECT_EQ(none.TwainState(), 1);
}

TEST_F(TwainLink, TransfersEveryPendingImageThenCloses) {
  TRecordingLink link;
  link.OpenSourceManager(window.Handle());
  // Queued before Acquire, so both are waiting when the ready event is pumped.
  service.images.push_back({std::vector<std::uint8_t>(10, 1)});
  service.images.push_back({std::vector<std::uint8_t>(20, 1)});
  ASSERT_TRUE(link.Acquire());
  Pump(link);
  EXPECT_EQ(link.images, (std::vector<std::size_t>{10, 20})) << "two images in one ready event";
  EXPECT_EQ(link.TwainState(), 5);

  // A cancelled transfer gives no image; a failed one ends the loop instead of repeating.
  service.images.push_back({{}, ScanRcCancel});
  // Enabling posts just one event and the source stays enabled, so further ones are posted by
  // hand.
  PostMsg(window.Handle(), MsgScanEvent);
  Pump(link);
  EXPECT_EQ(link.noImages, 1);
  EXPECT_EQ(link.TwainState(), 5);
  // The queue is now empty, so the transfer answers with transferFailure.
  PostMsg(window.Handle(), MsgScanEvent);
  Pump(link);
  EXPECT_EQ(link.noImages, 2);
  EXPECT_EQ(link.TwainState(), 5);
  // Two delivered, one cancelled and one failed; a retry after the failure would raise the count.
  EXPECT_EQ(std::count(service.calls.begin(), service.calls.end(), "transfer"), 4);
}

TEST_F(TwainLink, CloseRequestClosesTheSource) {
  TRecordingLink link;
  link.OpenSourceManager(window.Handle());
  // Read when the event is processed, so the event that enabling posts arrives as a close request.
  service.closeRequest = true;
  ASSERT_TRUE(link.Acquire());
  Pump(link);
  EXPECT_EQ(link.TwainState(), 3);
  EXPECT_FALSE(link.ProcessMessage(TMsg{})) << "below state 5 nothing is the source's";
}

}  // namespace
