// Tones through a sink (ALSA when a sound device opens, else silence) and the key-state
// tests of the current message.
#include "platform/feedback.h"

#include <QCoreApplication>
#include <QThread>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#ifdef QOLM_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

#include "platform/dialogs.h"
#include "platform/messages.h"
#include "platform/system.h"

namespace {

class TSilentSink : public TToneSink {
 public:
  void Play(int, int) override {}
};

#ifdef QOLM_HAVE_ALSA
// Takes the place of ALSA's default handler, which prints to stderr, so a failed open leaves no
// output.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

// A square wave on the default PCM device; the tone blocks for its length.
class TAlsaSink : public TToneSink {
 public:
  bool Open() {
    snd_lib_error_set_handler(QuietAlsa);
    if (snd_pcm_open(&pcm_, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) {
      // pcm_ is null after either failure, which is what Play and the destructor test before
      // touching the device.
      pcm_ = nullptr;
      return false;
    }
    if (snd_pcm_set_params(pcm_, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kRate, 1, 100000) < 0) {
      snd_pcm_close(pcm_);
      pcm_ = nullptr;
      return false;
    }
    return true;
  }
  ~TAlsaSink() override {
    if (pcm_ != nullptr) snd_pcm_close(pcm_);
  }
  void Play(int frequency, int milliseconds) override {
    if (pcm_ == nullptr || frequency <= 0 || milliseconds <= 0) return;
    // 80 ms gives 22050 * 80 / 1000 = 1764 frames.
    int frames = kRate * milliseconds / 1000;
    std::vector<short> buf(static_cast<std::size_t>(frames));
    // Kept fractional so the pitch is not rounded: 500 Hz has a period of 44.1 frames, the first
    // half high and the rest low.
    double period = static_cast<double>(kRate) / frequency;
    for (int i = 0; i < frames; ++i) buf[static_cast<std::size_t>(i)] = std::fmod(i, period) < period / 2 ? 6000 : -6000;
    // The drain that ends each tone stops the stream, so it must be prepared again before the next
    // write.
    snd_pcm_prepare(pcm_);
    snd_pcm_sframes_t n = snd_pcm_writei(pcm_, buf.data(), static_cast<snd_pcm_uframes_t>(frames));
    // Recovery readies the stream after an underrun or suspend; the failed tone is not written
    // again.
    if (n < 0) snd_pcm_recover(pcm_, static_cast<int>(n), 1);
    snd_pcm_drain(pcm_);
  }

 private:
  static constexpr unsigned kRate = 22050;
  snd_pcm_t* pcm_ = nullptr;
};
#endif

// Null selects the default sink. The pointer is not owned, so an installed sink must outlive its
// use here.
TToneSink* g_sink = nullptr;

TToneSink& DefaultSink() {
  // Runs once, on the first call that finds no installed sink; the choice then holds until exit,
  // with the device kept open.
  static TToneSink* sink = [] () -> TToneSink* {
#ifdef QOLM_HAVE_ALSA
    static TAlsaSink alsa;
    if (alsa.Open()) return &alsa;
#endif
    static TSilentSink silent;
    return &silent;
  }();
  return *sink;
}

}  // namespace

TToneSink* SetToneSink(TToneSink* sink) {
  TToneSink* old = g_sink;
  g_sink = sink;
  return old;
}
TToneSink& ToneSink() { return g_sink != nullptr ? *g_sink : DefaultSink(); }

void BeepHigh() { ToneSink().Play(500, 80); }
void BeepMid() { ToneSink().Play(150, 80); }
void BeepLow() { ToneSink().Play(80, 80); }

void SpeakerTone(std::uint16_t frequency) {
  // One comparison rejects both ends: 19 - 20 wraps to 65535, while 5000 gives exactly 4980 and
  // passes.
  if (static_cast<std::uint16_t>(frequency - 20) > 4980) return;
  ToneSink().Play(frequency, 80);
}

int IsCtrlDown() { return (CurrentKeyState() & KeyStateCtrl) != 0 ? 1 : 0; }
int IsShiftDown() { return (CurrentKeyState() & KeyStateShift) != 0 ? 1 : 0; }
int IsAltDown() { return (CurrentKeyState() & KeyStateAlt) != 0 ? 1 : 0; }

void ShowLastError() {
  // Read first, because later calls may change errno.
  int err = errno;
  if (err == 0) return;
  char buf[256];
  std::string text = strerror_r(err, buf, sizeof buf);
  StartPlatform();
  QCoreApplication* app = QCoreApplication::instance();
  // A blocking queued call to the thread's own event loop would deadlock, so the UI thread shows
  // the box directly.
  if (QThread::currentThread() == app->thread()) {
    ShowMessageBox(text, "", BoxOk, BoxIconNone);
  } else {
    // A worker's error: the box is shown by the UI thread while the worker waits.
    QMetaObject::invokeMethod(app, [text] { ShowMessageBox(text, "", BoxOk, BoxIconNone); },
                              Qt::BlockingQueuedConnection);
  }
}
