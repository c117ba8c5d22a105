// Tones and key state. Tones go to a tone sink: ALSA when a sound device exists, silence
// otherwise, a recorder in tests. Key tests read the state as of the current message.
#pragma once

#include <cstdint>

class TToneSink {
 public:
  virtual ~TToneSink() = default;
  // Plays frequency Hz for milliseconds, blocking for about that long.
  virtual void Play(int frequency, int milliseconds) = 0;
};
// Installs a sink (null puts back the default one); returns the previous sink.
TToneSink* SetToneSink(TToneSink* sink);
TToneSink& ToneSink();

void BeepHigh();   // 500 Hz, 80 ms: refused
void BeepMid();    // 150 Hz, 80 ms: accepted
void BeepLow();    // 80 Hz, 80 ms: taken back
// Plays f Hz for 80 ms when f lies in 20..5000 (f - 20 taken as a 16-bit unsigned value
// at most 4980); otherwise does nothing.
void SpeakerTone(std::uint16_t frequency);

int IsCtrlDown();
int IsShiftDown();
int IsAltDown();

// Shows the text of the calling thread's last system error (errno) in a plain message
// box; nothing when errno is 0.
void ShowLastError();
