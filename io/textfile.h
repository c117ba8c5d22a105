// The text exchange files (DXF, USM3, wire-cut DAT): lines of a file held in memory, and
// numbers read and written in the C locale whatever the process locale is.
//
// Lines end at LF; a CR before the LF (or at the very end) is dropped, so CRLF and LF files
// read alike. Lines are views into the caller's bytes: nothing is copied or allocated.
#pragma once

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "model/file/readfinish.h"

// The largest exchange file the importers read into memory.
inline constexpr std::size_t kMaxExchangeFileBytes = 64u * 1024u * 1024u;
// The largest coordinate an importer takes, in 0.01 mm: the range of the pattern file
// (10 m), so whatever is imported can be saved and opened again.
inline constexpr double kMaxExchangeCoordinate = kMaxFileCoord;
// The most points one imported file may give (32 MB of float points).
inline constexpr std::size_t kMaxExchangePoints = std::size_t{1} << 22;

// What an importer made of a file: something, nothing usable, or a refusal of the whole file.
enum class TExchangeRead { kRead, kEmpty, kRefused };
// Why a file was refused: it is damaged (a count, number or code that does not read), a
// coordinate or control point lies beyond kMaxExchangeCoordinate, or it would give more
// points (kMaxExchangePoints) or dashes (kMaxExchangeDashes) than one import makes.
enum class TExchangeRefusal { kNone, kDamaged, kOutOfRange, kTooManyPoints, kTooManyDashes };
// The most dashes the dashed lines of one imported file are cut into: each is a path of the
// page (a real drawing has a few thousand; a 9 km dashed line would give 450,000).
inline constexpr std::size_t kMaxExchangeDashes = 100000;

class TTextLines {
 public:
  explicit TTextLines(std::span<const uint8_t> bytes)
      : TTextLines(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())) {}
  explicit TTextLines(std::string_view text) : text_(text) {
    for (char c : text_) ends_ += c == '\n' ? 1 : 0;
  }

  // The next line without its line end; false at the end of the text.
  bool Next(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    const std::size_t end = text_.find('\n', pos_);
    const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
    line = text_.substr(pos_, stop - pos_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos_ = end == std::string_view::npos ? text_.size() : end + 1;
    if (end != std::string_view::npos) --ends_;
    return true;
  }
  bool AtEnd() const { return pos_ >= text_.size(); }
  // The offset of the next line in the text.
  std::size_t Position() const { return pos_; }
  // The number of line ends still ahead: no count read from the file can describe more
  // lines than this (plus a last line without its end).
  std::size_t LinesLeft() const { return ends_ + 1; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t ends_ = 0;  // line ends after pos_
};

inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

inline std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

inline std::string_view Trim(std::string_view s) {
  s = TrimLeft(s);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// A whole field as a finite decimal number (blanks around it and a leading '+' allowed);
// false for anything else, "nan" and "inf" included.
inline bool ParseNumber(std::string_view s, double& value) {
  s = Trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || s.front() == '+' || s.front() == 'n' || s.front() == 'N' || s.front() == 'i' ||
      s.front() == 'I')
    return false;
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

// A whole field as a decimal integer within [low, high].
inline bool ParseInteger(std::string_view s, long long low, long long high, long long& value) {
  s = Trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || s.front() == '+') return false;
  long long v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v < low || v > high) return false;
  value = v;
  return true;
}

// Whether a scaled coordinate lies within kMaxExchangeCoordinate (false for NaN).
inline bool CoordinateFits(double v) { return std::fabs(v) <= kMaxExchangeCoordinate; }

// A millimetre value from a file as 0.01 mm times factor, within kMaxExchangeCoordinate.
inline bool ScaledCoordinate(double mm, double factor, float& out) {
  const double v = mm * 100.0 * factor;
  if (!CoordinateFits(v)) return false;
  out = static_cast<float>(v);
  return true;
}

// Appends v with precision decimals, right-aligned in width characters ("%*.*f" of the C
// locale). A value that is not finite is written as 0.
inline void AppendFixed(std::string& out, double v, int precision, int width = 0) {
  if (!std::isfinite(v)) v = 0;
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, precision);
  const std::size_t n = ec == std::errc() ? static_cast<std::size_t>(end - buf) : 0;
  if (static_cast<int>(n) < width) out.append(static_cast<std::size_t>(width) - n, ' ');
  out.append(buf, n);
}

// Appends v right-aligned in width characters ("%*d").
inline void AppendInteger(std::string& out, long long v, int width = 0) {
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  const std::size_t n = ec == std::errc() ? static_cast<std::size_t>(end - buf) : 0;
  if (static_cast<int>(n) < width) out.append(static_cast<std::size_t>(width) - n, ' ');
  out.append(buf, n);
}
