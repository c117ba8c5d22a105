// The scanning tool's preview window CBmpEdit (window class "TCOLOR1"): one bitmap stretched
// over the whole client area, grey without one, with a right-click menu of the image's
// properties and the deletion of its file (forwarded to the panel). WriteDibFile writes a
// packed bitmap as a BMP file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/windows.h"
#include "controls/common.h"
#include "platform/dib.h"

inline constexpr const char* kPreviewClass = "TCOLOR1";
inline constexpr int kPreviewMenu = 129;
inline constexpr int kCmdImageProperties = 32772;
inline constexpr int kCmdDeleteImage = 32771;
inline constexpr TColour kPreviewGrey = 0x808080;

// Writes the packed bitmap `header` (a 40-byte info header, its colour table and, when
// `bits` is empty, the bits right after the table) as a BMP file: the 14-byte file header
// with the file's true size and the offset of the bits, then the header, the table and the
// bits. Colour entries: the header's count, else 2^bits up to 8 bits, plus three masks for
// bit fields above 8 bits. A block too short for what its header says is refused. The file
// is written whole or not at all (a temporary file renamed over it). 1 on success, 0 on
// failure (nothing written).
int WriteDibFile(const std::string& path, std::span<const std::uint8_t> header,
                 std::span<const std::uint8_t> bits = {});

class CBmpEdit : public TCustomControl {
 public:
  CBmpEdit();
  ~CBmpEdit() override;

  // Frees the bitmap; without one the window turns grey at once.
  void Clear();
  // Shows a BMP file; on failure the bitmap held before stays. 1 on success.
  int ShowFile(const std::string& nativePath);
  // Shows a copy of a packed bitmap; 1 when it was a bitmap the preview takes.
  int ShowDib(std::span<const std::uint8_t> packed);
  const CDIB& Dib() const { return dib_; }
  bool HasImage() const { return dib_.header != nullptr; }

  // "%dK\n%d x %d": the image size in KiB and the two resolutions in dots per inch.
  std::string PropertiesText() const;

  void Paint(TDC& dc) override;
  // Where the deletion is sent (MsgCommand 32771); 0 the parent window.
  TWinHandle commandTarget = 0;

 protected:
  std::int64_t OnMessage(const TMsg& msg) override;

 private:
  CDIB dib_;
};
