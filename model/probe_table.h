// An open-addressing table from nonzero keys to records: linear probing over a power of two
// slots (or none), Fibonacci hashing; key 0 marks a free slot. Its owner keeps it at most
// half full, so that every probe ends at a free slot.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

template <class Key>
class TProbeTable {
 public:
  std::size_t Slots() const { return keys_.size(); }

  // Empty, with the fewest slots that hold n keys half full (none for 0); the memory of a
  // larger table stays.
  void Reset(std::size_t n) {
    int bits = 0;
    while (n > 0 && (std::size_t{1} << bits) < 2 * n) ++bits;
    const std::size_t slots = n > 0 ? std::size_t{1} << bits : 0;
    keys_.assign(slots, 0);
    records_.resize(slots);
    shift_ = 64 - bits;
  }

  // Empty, with as many slots as before.
  void Clear() { std::fill(keys_.begin(), keys_.end(), Key{0}); }

  // Twice as many slots, and at least `least`, keeping the keys.
  void Grow(std::size_t least) {
    TProbeTable grown;
    grown.Reset(std::max(least, 2 * keys_.size()) / 2);
    for (std::size_t j = 0; j < keys_.size(); ++j)
      if (keys_[j] != 0) grown.records_[grown.FreeSlot(keys_[j])] = records_[j];
    *this = std::move(grown);
  }

  // Stores record under key; false for key 0, a table without slots, or a key already
  // there (which keeps its first record).
  bool Insert(Key key, void* record) {
    if (key == 0 || keys_.empty()) return false;
    const std::size_t mask = keys_.size() - 1;
    for (std::size_t i = Slot(key);; i = (i + 1) & mask) {
      if (keys_[i] == key) return false;
      if (keys_[i] == 0) {
        keys_[i] = key;
        records_[i] = record;
        return true;
      }
    }
  }

  void* Find(Key key) const {
    if (key == 0 || keys_.empty()) return nullptr;
    const std::size_t mask = keys_.size() - 1;
    for (std::size_t i = Slot(key);; i = (i + 1) & mask) {
      if (keys_[i] == key) return records_[i];
      if (keys_[i] == 0) return nullptr;
    }
  }

 private:
  // The top bits of the key times 2^64 / phi.
  std::size_t Slot(Key key) const {
    return shift_ >= 64 ? 0 : static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);
  }
  // The slot key takes in a table that does not hold it yet, now holding it.
  std::size_t FreeSlot(Key key) {
    const std::size_t mask = keys_.size() - 1;
    std::size_t i = Slot(key);
    while (keys_[i] != 0) i = (i + 1) & mask;
    keys_[i] = key;
    return i;
  }

  std::vector<Key> keys_;
  std::vector<void*> records_;
  int shift_ = 64;  // 64 - log2(slots)
};
