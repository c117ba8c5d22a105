// Small fakes of the platform layer: a recording tone sink, a temporary program folder
// (with its own profile file) and a recording device context on a bitmap; and what an
// outside program (poppler, ImageMagick) says.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/draw.h"
#include "platform/feedback.h"

// Records every tone instead of playing it; installs itself while it lives.
class TToneRecorder : public TToneSink {
 public:
  TToneRecorder() : previous_(SetToneSink(this)) {}
  ~TToneRecorder() override { SetToneSink(previous_); }
  void Play(int frequency, int milliseconds) override { tones.emplace_back(frequency, milliseconds); }
  std::vector<std::pair<int, int>> tones;

 private:
  TToneSink* previous_;
};

// A fresh folder that stands in for the program folder, with the profile store in a file
// inside it; both are put back and the folder removed at the end.
class TTempProgramFolder {
 public:
  TTempProgramFolder();
  ~TTempProgramFolder();
  const std::string& Path() const { return path_; }   // with a trailing slash
  std::string File(const std::string& name) const { return path_ + name; }
  // The home folder while the object lives ("home/" inside it): the folders the program
  // makes at their first use ("d:\pwak\" and its subfolders) land there.
  const std::string& Home() const { return home_; }   // with a trailing slash

 private:
  std::string path_;
  std::string previous_;
  std::string home_;
  std::string previousHome_;
  bool hadHome_ = false;
};

// A device context on a bitmap that keeps a record of every drawing call.
class TRecordingDC : public TDrawObserver {
 public:
  TRecordingDC(int width, int height, TColour fill = 0xFFFFFF);
  void OnDraw(const TDrawRecord& rec) override { records.push_back(rec); }
  TBitmap bitmap;
  TDC dc;
  std::vector<TDrawRecord> records;
};

// What a shell command writes to its standard output; empty when it cannot be run.
std::string CommandOutput(const std::string& command);
