#include "scantool/cbmpedit.h"

#include <cstdio>
#include <cstdlib>

#include "model/file/xie.h"
#include "platform/dialogs.h"
#include "platform/draw.h"
#include "platform/resources.h"

namespace {

std::uint32_t Get32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

TColour FromMasked(std::uint32_t v, const std::uint32_t* masks) {
  TColour c = 0;
  for (int k = 0; k < 3; ++k) {
    const std::uint32_t m = masks[k];
    if (m == 0) continue;
    int shift = 0;
    while (((m >> shift) & 1u) == 0) ++shift;
    const std::uint32_t max = m >> shift;
    const std::uint32_t part = ((v & m) >> shift) * 255u / (max == 0 ? 1u : max);
    c |= part << (8 * k);   // red, green, blue into 0x00BBGGRR
  }
  return c;
}

}  // namespace

TColour DibPixel(const CDIB& dib, int x, int y) {
  if (x < 0 || y < 0 || x >= dib.width || y >= dib.height || dib.compression == 1 || dib.compression == 2 ||
      dib.compression > 3)
    return 0;
  const std::uint8_t* row = dib.Row(y);
  if (row == nullptr) return 0;
  const int bits = dib.bitsPerPixel;
  if (bits <= 8) {
    const int perByte = 8 / bits;
    const int index = (row[x / perByte] >> (8 - bits * (x % perByte + 1))) & ((1 << bits) - 1);
    const int count = dib.coloursUsed > 0 ? dib.coloursUsed : 1 << bits;
    if (index >= count) return 0;
    if (dib.colours != nullptr) {
      const std::uint8_t* e = dib.colours + 4 * index;
      return static_cast<TColour>(e[2] | e[1] << 8 | e[0] << 16);
    }
    if (dib.coreColours != nullptr) {
      const std::uint8_t* e = dib.coreColours + 3 * index;
      return static_cast<TColour>(e[2] | e[1] << 8 | e[0] << 16);
    }
    return 0;
  }
  if (bits == 24) {
    const std::uint8_t* p = row + 3 * x;
    return static_cast<TColour>(p[2] | p[1] << 8 | p[0] << 16);
  }
  if (bits == 16) {
    const std::uint32_t v = static_cast<std::uint32_t>(row[2 * x] | row[2 * x + 1] << 8);
    static constexpr std::uint32_t k555[3] = {0x7C00, 0x03E0, 0x001F};
    return FromMasked(v, dib.masks != nullptr ? dib.masks : k555);
  }
  if (bits == 32) {
    const std::uint8_t* p = row + 4 * x;
    const std::uint32_t v = static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<std::uint32_t>(p[3]) << 24;
    static constexpr std::uint32_t k888[3] = {0xFF0000, 0x00FF00, 0x0000FF};
    return FromMasked(v, dib.masks != nullptr ? dib.masks : k888);
  }
  return 0;
}

int WriteDibFile(const std::string& path, std::span<const std::uint8_t> header, std::span<const std::uint8_t> bits) {
  if (header.size() < 40 || Get32(header, 0) < 40) return 0;
  const std::int64_t width = static_cast<std::int32_t>(Get32(header, 4));
  const std::int64_t height = static_cast<std::int32_t>(Get32(header, 8));
  const std::uint32_t planesBits = Get32(header, 12);
  const std::int64_t planes = planesBits & 0xFFFF;
  const std::int64_t bitCount = planesBits >> 16;
  const std::uint32_t compression = Get32(header, 16);
  const std::uint32_t used = Get32(header, 32);
  if (width <= 0 || height == 0 || planes != 1 || bitCount == 0 || bitCount > 32 || used > 256 * 256) return 0;
  std::uint64_t colours = used;
  if (bitCount <= 8 && used == 0) colours = 1u << bitCount;
  else if (bitCount > 8 && compression == 3) colours = used + 3;
  std::uint64_t image = Get32(header, 20);
  if (image == 0)
    image = static_cast<std::uint64_t>(std::llabs(height)) * static_cast<std::uint64_t>(planes) * 4 *
            ((static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bitCount) + 31) / 32);
  const std::uint64_t table = 40 + 4 * colours;
  std::span<const std::uint8_t> pixels = bits;
  if (pixels.empty()) {
    if (header.size() < table + image) return 0;
    pixels = header.subspan(table, image);
  } else if (pixels.size() < image) {
    return 0;
  }
  if (header.size() < table) return 0;
  const std::uint64_t total = 14 + table + image;
  if (total > 0xFFFFFFFFu) return 0;
  std::vector<std::uint8_t> file(static_cast<std::size_t>(total));
  file[0] = 'B';
  file[1] = 'M';
  Put32(file, 2, static_cast<std::uint32_t>(total));
  Put32(file, 10, static_cast<std::uint32_t>(14 + table));
  std::copy(header.begin(), header.begin() + static_cast<std::ptrdiff_t>(table), file.begin() + 14);
  std::copy(pixels.begin(), pixels.begin() + static_cast<std::ptrdiff_t>(image),
            file.begin() + static_cast<std::ptrdiff_t>(14 + table));
  // The header block's own 40-byte size field stays; the file says where the bits start.
  return SaveFileAtomically(path, file) ? 1 : 0;
}

// ---- CBmpEdit ----

CBmpEdit::CBmpEdit() = default;
CBmpEdit::~CBmpEdit() { dib_.Free(); }

void CBmpEdit::Clear() {
  dib_.Free();
  Repaint();
}

int CBmpEdit::ShowFile(const std::string& nativePath) {
  if (!dib_.Load(nativePath.c_str())) return 0;
  Repaint();
  return 1;
}

int CBmpEdit::ShowDib(std::span<const std::uint8_t> packed) {
  if (!dib_.Attach(std::vector<std::uint8_t>(packed.begin(), packed.end()))) return 0;
  Repaint();
  return 1;
}

// Stretches the image over the client area, nearest pixel, without keeping its aspect.
void CBmpEdit::Paint(TDC& dc) {
  const TSizeI size = dc.Size();
  if (size.cx <= 0 || size.cy <= 0) return;
  if (!HasImage() || dib_.width <= 0 || dib_.height <= 0) {
    dc.FillRect(TRectI{0, 0, size.cx, size.cy}, TBrush{BrushSolid, kPreviewGrey});
    return;
  }
  TBitmap shown(size.cx, size.cy, kPreviewGrey);
  for (int y = 0; y < size.cy; ++y) {
    const int sy = static_cast<int>(static_cast<std::int64_t>(y) * dib_.height / size.cy);
    for (int x = 0; x < size.cx; ++x) {
      const int sx = static_cast<int>(static_cast<std::int64_t>(x) * dib_.width / size.cx);
      shown.SetPixel(x, y, DibPixel(dib_, sx, sy));
    }
  }
  dc.DrawBitmap(0, 0, shown);
}

std::string CBmpEdit::PropertiesText() const {
  char text[96];
  std::snprintf(text, sizeof text, "%dK\n%d x %d", dib_.imageSize / 1024,
                static_cast<int>(static_cast<std::int64_t>(dib_.pixelsPerMetreX) * 254 / 10000),
                static_cast<int>(static_cast<std::int64_t>(dib_.pixelsPerMetreY) * 254 / 10000));
  return text;
}

std::int64_t CBmpEdit::OnMessage(const TMsg& msg) {
  if (msg.id != MsgRButtonDown) return TCustomControl::OnMessage(msg);
  if (!HasImage()) return 0;
  const int chosen = TrackPopup(kPreviewMenu, 0, ClientToScreen(Handle(), msg.pos), Handle());
  if (chosen == kCmdImageProperties) {
    ShowMessageBox(PropertiesText(), "Brel", BoxOk, BoxIconNone);
  } else if (chosen == kCmdDeleteImage) {
    PostMsg(commandTarget != 0 ? commandTarget : WindowParent(Handle()), MsgCommand, kCmdDeleteImage, 0);
  }
  return 0;
}
