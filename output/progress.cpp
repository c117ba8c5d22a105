#include "output/progress.h"

#include <utility>

#include "document/globals.h"
#include "document/shellhooks.h"
#include "tools/tdocapp.h"
#include "platform/messages.h"
#include "platform/resources.h"

namespace {

constexpr int kStepsPerLook = 16;

}  // namespace

TLayoutProgress::TLayoutProgress(std::string name, int total) : name_(std::move(name)), total_(total) {}

TLayoutProgress::~TLayoutProgress() {
  const TDocApp* doc = Doc();
  Shell().SetPaneText(3, LoadString(doc != nullptr ? doc->defaultPrompt : 57345));
}

bool TLayoutProgress::Step(int done) {
  if (cancelled_) return false;
  if (done % kStepsPerLook != 0) return true;
  Shell().SetPaneText(3, name_ + "... " + std::to_string(done) + "/" + std::to_string(total_) + "  ESC键取消");
  TMsg m;
  while (!cancelled_ && PeekMsg(m, false)) {
    if ((m.id == MsgKeyDown && m.wparam == KeyEscape) || m.id == MsgDeactivated) {
      cancelled_ = true;
    } else if (m.id == MsgQuit) {
      // Stop, and leave the quit for the normal loop.
      cancelled_ = true;
      PostMsg(0, MsgQuit, m.wparam, m.lparam);
    } else if (m.id == MsgPaint) {
      DispatchMsg(m);
    }
  }
  return !cancelled_;
}
