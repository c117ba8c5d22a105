// The 19 words a running tool keeps between its steps. Each tool gives them its own
// meaning; the typed accessors name the uses the document core relies on.
#pragma once

#include <array>
#include <cstdint>

struct TToolTemps {
  std::array<std::uintptr_t, 19> words{};
  // The tool state whose layout the words hold (set when a tool starts with clean words).
  int32_t owner = 0;

  std::uintptr_t& Word(int i) { return words[static_cast<std::size_t>(i)]; }
  std::uintptr_t Word(int i) const { return words[static_cast<std::size_t>(i)]; }
  void Zero() { words.fill(0); }
};
