// Little-endian byte reader and writer for every binary file form of the program.
//
// ByteReader knows how many bytes are left and fails sticky: after the first read that
// cannot be satisfied every later read returns zeros and ok() stays false. Counts and
// lengths taken from a file are checked with Fits() before anything is sized by them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class ByteReader {
 public:
  ByteReader() = default;
  explicit ByteReader(std::span<const uint8_t> data) : data_(data) {}
  ByteReader(const void* data, std::size_t size)
      : data_(static_cast<const uint8_t*>(data), size) {}

  bool ok() const { return ok_; }
  std::size_t remaining() const { return ok_ ? data_.size() - pos_ : 0; }
  std::size_t position() const { return pos_; }
  std::size_t size() const { return data_.size(); }
  bool AtEnd() const { return remaining() == 0; }

  // Marks the reader failed, for a value that cannot be right.
  void Fail() { ok_ = false; }

  // True when count items of itemSize bytes can still be read; otherwise fails the reader.
  bool Fits(uint64_t count, std::size_t itemSize) {
    if (!ok_) return false;
    if (itemSize != 0 && count > remaining() / itemSize) {
      ok_ = false;
      return false;
    }
    return true;
  }

  uint8_t U8() { uint8_t v = 0; Raw(&v, 1); return v; }
  int8_t I8() { return static_cast<int8_t>(U8()); }
  uint16_t U16() {
    uint8_t b[2] = {};
    Raw(b, 2);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
  }
  int16_t I16() { return static_cast<int16_t>(U16()); }
  uint32_t U32() {
    uint8_t b[4] = {};
    Raw(b, 4);
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
           (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  uint64_t U64() {
    uint64_t lo = U32();
    uint64_t hi = U32();
    return lo | (hi << 32);
  }
  float F32() {
    uint32_t u = U32();
    float f;
    std::memcpy(&f, &u, 4);
    return f;
  }
  double F64() {
    uint64_t u = U64();
    double d;
    std::memcpy(&d, &u, 8);
    return d;
  }

  // Copies n bytes into out; on a short read out is zero-filled and the reader fails.
  bool Raw(void* out, std::size_t n) {
    if (!Fits(n, 1)) {
      std::memset(out, 0, n);
      return false;
    }
    if (n != 0) std::memcpy(out, data_.data() + pos_, n);
    pos_ += n;
    return true;
  }

  // n bytes as a string (empty on failure).
  std::string Bytes(std::size_t n) {
    if (!Fits(n, 1)) return {};
    std::string s(reinterpret_cast<const char*>(data_.data() + pos_), n);
    pos_ += n;
    return s;
  }

  bool Skip(std::size_t n) {
    if (!Fits(n, 1)) return false;
    pos_ += n;
    return true;
  }

  // The unread bytes, without consuming them.
  std::span<const uint8_t> Rest() const {
    return ok_ ? data_.subspan(pos_) : std::span<const uint8_t>();
  }

 private:
  std::span<const uint8_t> data_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

class ByteWriter {
 public:
  void U8(uint8_t v) { buf_.push_back(v); }
  void I8(int8_t v) { U8(static_cast<uint8_t>(v)); }
  void U16(uint16_t v) {
    buf_.push_back(static_cast<uint8_t>(v));
    buf_.push_back(static_cast<uint8_t>(v >> 8));
  }
  void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) buf_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void U64(uint64_t v) {
    U32(static_cast<uint32_t>(v));
    U32(static_cast<uint32_t>(v >> 32));
  }
  void F32(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    U32(u);
  }
  void F64(double d) {
    uint64_t u;
    std::memcpy(&u, &d, 8);
    U64(u);
  }
  void Raw(const void* data, std::size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    buf_.insert(buf_.end(), p, p + n);
  }
  void Bytes(std::string_view s) { Raw(s.data(), s.size()); }
  // n zero bytes.
  void Zeros(std::size_t n) { buf_.insert(buf_.end(), n, 0); }
  // Overwrites 4 bytes at offset (for sizes known only after the body is written).
  void PatchU32(std::size_t offset, uint32_t v) {
    for (int i = 0; i < 4; ++i) buf_[offset + i] = static_cast<uint8_t>(v >> (8 * i));
  }

  std::size_t size() const { return buf_.size(); }
  const std::vector<uint8_t>& data() const { return buf_; }
  std::vector<uint8_t> Take() { return std::move(buf_); }

 private:
  std::vector<uint8_t> buf_;
};
