// Drawing: memory bitmaps and device contexts. A device context draws on a bitmap, on a
// window's backing image or on a printer page, without antialiasing. Lines exclude their
// end pixel (so a polyline's shared vertices are drawn once, and XOR drawing of any figure
// repeated once restores the image). Rectangles exclude their right and bottom edge.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

// A memory bitmap of 32-bit pixels (0x00BBGGRR as the program reads them).
class TBitmap {
 public:
  TBitmap();
  // A bitmap of the size filled with the colour; sizes must lie in 1..32767 and the
  // image below 1 GiB, else the bitmap stays empty.
  TBitmap(int width, int height, TColour fill = 0xFFFFFF);
  ~TBitmap();
  TBitmap(const TBitmap&);
  TBitmap& operator=(const TBitmap&);
  TBitmap(TBitmap&&) noexcept;
  TBitmap& operator=(TBitmap&&) noexcept;

  bool IsEmpty() const;
  int Width() const;
  int Height() const;
  TColour Pixel(int x, int y) const;  // 0 outside
  void SetPixel(int x, int y, TColour c);
  // Loads an image file or an image resource path (PNG, SVG, BMP); 0 on failure.
  int LoadFile(std::string_view path);
  // Loads the bitmap resource of an id (resources.h); 0 when there is none or it fails.
  int LoadResource(int id);
  int SavePng(std::string_view path) const;
  // A bitmap on rows top .. bottom - 1 of this one's pixels, not a copy: what is drawn on
  // it shows here. This bitmap must keep its pixels (no drawing on it, no resize) while the
  // rows are in use; an empty bitmap for a range outside it. For drawing one image in bands
  // on several threads, each band on rows of its own.
  TBitmap Rows(int top, int bottom);

  struct TImpl;
  TImpl* Impl() const { return impl_.get(); }

 private:
  std::unique_ptr<TImpl> impl_;
};


enum TBrushKind : int {
  BrushSolid = 0,
  BrushHollow = 1,
  BrushHatchHorizontal = 2,
  BrushHatchVertical = 3,
  BrushHatchDown = 4,         // lines from top left to bottom right
  BrushHatchUp = 5,           // lines from bottom left to top right
  BrushHatchCross = 6,
  BrushHatchDiagCross = 7,
};

struct TBrush {
  TBrushKind kind = BrushSolid;
  TColour colour = 0xFFFFFF;
};

struct TFontDesc {
  std::string face = "宋体";   // "宋体" and "SYSTEM" map to installed CJK faces
  int height = 16;             // character cell height in pixels
  int weight = 400;            // 700 bold
  bool italic = false;
};

enum TRop : int {
  RopCopy = 0,   // the pen's colour
  RopXor = 1,    // pixel ^= the pen's colour; drawing twice restores the image
  RopNot = 2,    // pixel = ~pixel
};

// Block-copy operations.
enum TBlit : int { BlitCopy = 0, BlitXor = 1, BlitAnd = 2, BlitInvert = 3 };

// One drawing call, for test recorders.
struct TDrawRecord {
  std::string op;              // "LineTo", "Rectangle", "TextOut", ...
  std::vector<int> args;
  std::string text;
};
class TDrawObserver {
 public:
  virtual ~TDrawObserver() = default;
  virtual void OnDraw(const TDrawRecord& rec) = 0;
};

class TPrintJob;

// Whether the drawing loops (and the view's conversion of points to pixels) use eight-lane
// vector instructions (AVX2) where the processor has them, else four-lane ones; the pixels
// are the same. On where the processor allows; tests switch it to check both ways.
bool WideVectors();
bool SetWideVectors(bool on);  // returns the previous setting

class TDC {
 public:
  // A context on nothing: every operation does nothing.
  TDC();
  // On a memory bitmap; the bitmap must outlive the context.
  explicit TDC(TBitmap& bitmap);
  ~TDC();
  TDC(const TDC&) = delete;
  TDC& operator=(const TDC&) = delete;
  TDC(TDC&&) noexcept;
  TDC& operator=(TDC&&) noexcept;

  // A context on a window's backing image; drawing shows on the window at once.
  static TDC ForWindow(TWinHandle win);
  // A context on rows (made by Rows(top, ...) of this context's bitmap) with this
  // context's state and coordinates: it sets exactly the pixels of those rows that this
  // context would set, shapes included (they are laid out on the whole bitmap). Invalid when
  // this context is not on a bitmap or has an observer.
  TDC Band(TBitmap& rows, int top) const;
  // Takes the drawing state of another context (pen, brush, font, rop, colours, background
  // mode, position), as if its drawing had been done here.
  void TakeState(const TDC& other);

  bool IsValid() const;
  TSizeI Size() const;

  // State. Each setter returns the previous value.
  TPen SelectPen(const TPen& pen);
  TBrush SelectBrush(const TBrush& brush);
  TFontDesc SelectFont(const TFontDesc& font);
  TRop SetRop(TRop rop);
  TColour SetBackColour(TColour c);   // gaps of dashed pens, hatch background, opaque text
  bool SetTransparent(bool transparent);  // background mode; true after construction
  TColour SetTextColour(TColour c);
  TPointI SetOrigin(TPointI origin);  // added to every coordinate
  TPen Pen() const;
  TBrush Brush() const;

  // Pixels.
  TColour GetPixel(int x, int y) const;  // 0 outside
  void SetPixel(int x, int y, TColour c);

  // Lines with the current pen and rop; the end pixel is not drawn.
  void MoveTo(int x, int y);
  TPointI CurrentPos() const;
  void LineTo(int x, int y);
  void Polyline(std::span<const TPointI> points);
  // Polyline of the points without those equal to the point before them.
  void PolylineWithoutRepeats(std::span<const TPointI> points);
  // Shapes: outline with the pen, inside with the brush (right and bottom exclusive).
  void Rectangle(const TRectI& r);
  void FillRect(const TRectI& r, const TBrush& brush);
  void FrameRect(const TRectI& r, TColour c);  // one-pixel frame inside r
  void InvertRect(const TRectI& r);
  void Ellipse(const TRectI& r);
  // Counter-clockwise from the ray through start to the ray through end, on the ellipse
  // inscribed in r.
  void Arc(const TRectI& r, TPointI start, TPointI end);
  // Alternate (even-odd) fill; the outline is closed.
  void Polygon(std::span<const TPointI> points);

  // Text in UTF-8, with (x, y) the top left of its cell.
  void TextOut(int x, int y, std::string_view utf8);
  TSizeI TextExtent(std::string_view utf8) const;

  // Block copies from another context (which may be this one).
  void BitBlt(int x, int y, int w, int h, const TDC& src, int sx, int sy, TBlit op = BlitCopy);
  // Scales the source block into the target block; a negative width or height on either
  // side mirrors that axis. Nearest-pixel sampling.
  void StretchBlt(int x, int y, int w, int h, const TDC& src, int sx, int sy, int sw, int sh);
  // Draws a bitmap at (x, y).
  void DrawBitmap(int x, int y, const TBitmap& bmp);

  void SetObserver(TDrawObserver* obs);

  struct TImpl;
  TImpl* Impl() const { return impl_.get(); }

 private:
  friend class TPrintJob;
  std::unique_ptr<TImpl> impl_;
};
