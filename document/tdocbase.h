// The document's root layer: the canvas and back buffers, the view, the front-screen record,
// the two back-screen pages, the pattern, the scene lists, the tool words, the cursor and the
// point buffer. It builds the shared helpers (tracer, smoother, font, settings) and holds the
// view, rendering, snap and overlay operations that every later layer draws with.
//
// Each group of operations below is implemented in its own source file (docbase_<topic>.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "document/pickstate.h"
#include "document/tooltemps.h"
#include "geometry/types.h"
#include "model/frontstate.h"
#include "model/records.h"
#include "output/pltc.h"
#include "platform/draw.h"
#include "platform/types.h"

class TDat;
class TVector;
class TSmooth;
class TFont;
class TPIC;

// A record of the third scene chain: drawn and freed with the document; nothing fills it.
struct TSceneItem {
  virtual ~TSceneItem() = default;
  TSceneItem* next = nullptr;
};

// Field group 2: the back buffers.
struct TBackBuffers {
  TDC window;             // the canvas window's context
  TBitmap workBitmap;     // canvas-sized work buffer for rubber bands over a copy of the scene
  TDC work;
  TPointI workOrigin;     // the two origin words of the work buffer
  TSizeI scene;           // 3 x the client size
  TBitmap sceneBitmap;    // the scene buffer
  TDC sceneDc;
  TPointI scroll;         // scroll offset into the scene buffer (one client size after creation)
  TRectI sceneRect;       // (0, 0, 3 x client width, 3 x client height)
};

// Field group 10: cursor and pixels.
struct TCursorState {
  int cursor = 0;              // current cursor resource id (0 the arrow)
  int32_t presentCount = 0;    // presentation counter
  int32_t backScreen = 0;      // 0 front, 1 back
  int32_t currentPage = 0;     // 0 or 1
  TPointI snapMarker;          // pixel of the snap marker
  TPointI backOrigin;          // back-screen origin pixel
  TPointI lastMouse;           // last mouse pixel (signed)
  TPointF world;               // world cursor, 0.01 mm
};

inline constexpr int kPointBufferStart = 2048;

class TDocBase {
 public:
  TDocBase();
  virtual ~TDocBase();
  TDocBase(const TDocBase&) = delete;
  TDocBase& operator=(const TDocBase&) = delete;

  // Slots 1 to 3 of the virtual table.
  virtual int DrawToolOverlay() = 0;
  virtual void InitStatus() = 0;
  virtual void OnDestroyView() = 0;

  // ---- view and back buffers ----
  // ---- end view and back buffers ----

  // ---- rendering of the scene ----
  // ---- end rendering of the scene ----

  // ---- previews, window overlays and value labels ----
  // ---- end previews, window overlays and value labels ----

  // ---- scaled glyph painters ----
  // ---- end scaled glyph painters ----

  // ---- object snap ----
  // ---- end object snap ----

  // Field group 1: the canvas.
  TWinHandle canvas = 0;
  TRectI client;
  // Field group 2.
  TBackBuffers buffers;
  // Field group 3: the front-screen record.
  RDGC front;
  // Field group 4: the back-screen pages.
  std::array<PLTC, 2> pages;
  // Field group 5: tool state.
  int32_t prevTool = 0;
  int32_t tool = 0;
  int32_t step = 0;
  TPickSlot* picks = nullptr;  // the current screen's six pick slots
  // Field group 6: view.
  TPointF area;                // working-area width and height, 0.01 mm
  TViewWords view;
  // Field group 7: the pattern.
  TPattern pattern;
  // Field group 8: scene lists.
  TRefGroup* refGroups = nullptr;
  TPIC* pictures = nullptr;
  TSceneItem* sceneItems = nullptr;
  // Field group 9: tool temporaries.
  TToolTemps temps;
  // Field group 10.
  TCursorState cur;
  // Field group 11: the point buffer (size() is the capacity; always >= count + 2).
  std::vector<TVertex> points;
  int32_t pointCount = 0;
  // Field group 12: the preview polyline.
  std::vector<TPointF> preview;

 protected:
  // The shared helpers this layer built (installed globally while the document lives).
  std::unique_ptr<TVector> vector_;
  std::unique_ptr<TSmooth> smooth_;
  std::unique_ptr<TFont> font_;
  std::unique_ptr<TDat> dat_;
  TVector* prevVector_ = nullptr;
  TSmooth* prevSmooth_ = nullptr;
  TFont* prevFont_ = nullptr;
  TDat* prevDat_ = nullptr;
};
