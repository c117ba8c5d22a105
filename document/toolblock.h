// Heap blocks that a running tool keeps in its temporary words. A tool stores the block's
// address in a word; releasing the tool's temporaries deletes it through the base, so a
// block of any element type is freed whole.
#pragma once

#include <cstdint>
#include <vector>

struct TToolBlock {
  virtual ~TToolBlock() = default;
};

template <class T>
struct TToolArray final : TToolBlock {
  std::vector<T> items;
};

// The word form of a block, and back; a zero word is no block.
inline std::uintptr_t BlockWord(TToolBlock* block) { return reinterpret_cast<std::uintptr_t>(block); }
inline TToolBlock* WordBlock(std::uintptr_t word) { return reinterpret_cast<TToolBlock*>(word); }
template <class T>
TToolArray<T>* WordArray(std::uintptr_t word) {
  return static_cast<TToolArray<T>*>(WordBlock(word));
}
// Deletes the block of a word and zeroes the word.
inline void FreeBlockWord(std::uintptr_t& word) {
  delete WordBlock(word);
  word = 0;
}
