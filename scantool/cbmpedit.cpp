/*
 * Writes device-independent bitmaps to disk and shows one in a preview control. WriteDibFile
 * checks the header, works out the sizes of colour table and pixels, and puts a 14-byte file
 * header in front. CBmpEdit owns one image, loaded from a file or copied from memory, and
 * stretches it over its area when painted. A right click on an image opens a menu; properties are
 * shown on the spot, while deletion is posted to another window.
 */
#include "scantool/cbmpedit.h"

#include <cstdio>
#include <cstdlib>

#include "model/file/xie.h"
#include "platform/dialogs.h"
#include "platform/draw.h"
#include "platform/resources.h"

namespace {

// Reads little-endian, byte by byte, so neither alignment nor the machine's byte order matters.
// The caller must make sure that four bytes are there.
std::uint32_t Get32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

int WriteDibFile(const std::string& path, std::span<const std::uint8_t> header, std::span<const std::uint8_t> bits) {
  // Has to come first: the reads below reach up to byte 35 of the header.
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
  // Up to 8 bits, a count of 0 means the full palette, so 8 bits give 256 entries. Above that,
  // compression 3 (BI_BITFIELDS) adds three 4-byte colour masks, counted here as entries.
  if (bitCount <= 8 && used == 0) colours = 1u << bitCount;
  else if (bitCount > 8 && compression == 3) colours = used + 3;
  std::uint64_t image = Get32(header, 20);
  // A stored size of 0 is worked out from rows padded to 4 bytes. Ten pixels at 8 bits give (80 +
  // 31) / 32 = 3 words, or 12 bytes a row. The height may be negative for a top-down image, hence
  // its absolute value.
  if (image == 0)
    image = static_cast<std::uint64_t>(std::llabs(height)) * static_cast<std::uint64_t>(planes) * 4 *
            ((static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bitCount) + 31) / 32);
  const std::uint64_t table = 40 + 4 * colours;
  std::span<const std::uint8_t> pixels = bits;
  // Without separate bits the header span is a packed image, with the pixels right after the
  // table.
  if (pixels.empty()) {
    if (header.size() < table + image) return 0;
    pixels = header.subspan(table, image);
  } else if (pixels.size() < image) {
    return 0;
  }
  if (header.size() < table) return 0;
  const std::uint64_t total = 14 + table + image;
  // The file header stores the total size in 32 bits.
  if (total > 0xFFFFFFFFu) return 0;
  // The vector starts zeroed, which leaves the reserved bytes 6 to 9 at 0 as the format wants.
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

// Attach gets its own copy, so the caller can still write the same bytes to a file afterwards.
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
    // The 64-bit product avoids overflow, and the result stays below the image height: row 263 of
    // 264 over 600 image rows gives 597.
    const int sy = static_cast<int>(static_cast<std::int64_t>(y) * dib_.height / size.cy);
    for (int x = 0; x < size.cx; ++x) {
      const int sx = static_cast<int>(static_cast<std::int64_t>(x) * dib_.width / size.cx);
      shown.SetPixel(x, y, DibPixel(dib_, sx, sy));
    }
  }
  dc.DrawBitmap(0, 0, shown);
}

// The second line is the resolution in dots per inch, not the size in pixels: 6000 per metre gives
// 6000 * 254 / 10000 = 152, rounded down. An image under 1024 bytes shows as 0K.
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
    // The control does not know which file it shows, so it passes the deletion on; without a
    // commandTarget the parent window gets it.
    PostMsg(commandTarget != 0 ? commandTarget : WindowParent(Handle()), MsgCommand, kCmdDeleteImage, 0);
  }
  return 0;
}
