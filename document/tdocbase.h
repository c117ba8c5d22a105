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
#include "model/pltc.h"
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
  TPointI mousePixel;          // the last button or move event's own pixel, before any snap
  TPointF world;               // world cursor, 0.01 mm
};

inline constexpr int kPointBufferStart = 2048;

// Threads RedrawScene may use: 0 (the default) as many as the machine offers up to 4, 1 for
// none but the caller's. Returns the previous setting.
int SetRedrawThreads(int threads);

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
  // World coordinates are 0.01 mm with y up; pixels have y down. R() below rounds halves
  // away from zero. The buffers keep the client size they were made with; a present that
  // finds the canvas at another size makes them again (ResizeView) before it copies.

  // Buffers and presenting.
  // Takes the canvas window, makes the scene buffer (3 x client) and the work buffer
  // (client size), fits the front screen and both pages to their areas, sets the default
  // prompt to 33001, clears the current screen and calls InitStatus last.
  void CreateView(TWinHandle window);
  // Releases the device contexts (the bitmaps stay until the document goes) and calls
  // OnDestroyView last.
  void DestroyView();
  // DrawToolOverlay first: its non-zero result is returned as it is. Otherwise copies the
  // visible part of the scene to the window, counts the presentation and returns 1 (0 when
  // there is no window to copy to).
  int Present();
  void BeginRubberBand();  // the visible scene into the work buffer at (0, 0)
  void EndRubberBand();    // the work buffer to the window; counts the presentation
  // 1 while the canvas's client size is the one the buffers were made for.
  int ViewMatchesWindow() const;
  // Makes the buffers again at the canvas's present client size, keeps every screen's scale
  // and screen origin (their buffer origins and visible rectangles follow the new scroll
  // offset) and repaints the current screen. 0 when there is no canvas.
  int ResizeView();

  // Coordinate mapping (s scale, o screen origin, b buffer origin).
  void WorldToScreenFloat(TPointF& p) const;   // (x s + ox, oy - y s), in place
  TPointI WorldToScreen(TPointF p) const;      // (R(x s) + ox, oy - R(y s))
  void ScreenToWorld(TPointF& p) const;        // ((x - ox) / s, (oy - y) / s), in place
  TPointF PixelToWorld(TPointI p) const;
  TBoxF ScreenRectToWorld(const TRectI& r) const;
  TPointI WorldToBuffer(TPointF p) const;      // (R(x s) + bx, by - R(y s))
  TBoxF BufferRectToWorld(const TRectI& r) const;
  // World box of +-n pixels about the last mouse pixel.
  TBoxF PickBox(int n) const;
  // World box of the 7-pixel square centred on a mouse pixel: the node pick of the
  // point-operations tool, whose cursor's hot spot is the centre of its lens.
  TBoxF PointOpPickBox(TPointI mouse) const;
  // Converts every point of the chain to screen coordinates in place; the box of the
  // converted points (screenBox) or of the world points before conversion. An empty chain
  // gives (0, 0, 0, 0).
  TBoxF ChainToScreenBounds(TPolyline* chain, bool screenBox) const;
  TRectI ChainScreenBox(TPolyline* chain) const;               // the screen box through R
  TPointF ChainCentre(TPolyline* chain, bool screenBox) const;  // centre of that box

  // View.
  // Stores the area and fits it to the client rectangle with world (0, 0) at the lower
  // left corner; fit scale := scale. An empty area or client keeps a usable scale.
  void FitArea(float width, float height);
  // Screen origin := origin; buffer origin := origin + scroll; visible := the scene.
  void SetOrigin(TPointI origin);
  // The box plus 10 mm each way, centred in the window (no scale limit).
  void ZoomToWorldRect(const TBoxF& box);
  // The pixel rectangle fills the window, between 0.05 and 100 times the fit scale.
  void ZoomToPixelRect(const TRectI& r);
  // Zooms to the visible parts of the layer (-1: every part) and every reference group;
  // nothing when the box has no width or no height.
  void ZoomToLayer(int layer);
  void ZoomToPagePaths();  // the same over the paths of the current page
  // Front screen: scale x factor about the cursor (centre: the cursor's world point moves
  // to the window centre and the cursor with it); redraws and presents. 0 (nothing
  // changes) outside 0.05 .. 100 times the fit scale, else 1.
  int ZoomBy(float factor, bool centre);
  // Back screen, the same limits; a negative factor zooms by its size about the lower left
  // corner of the window.
  int ZoomBackScreenBy(float factor);
  // delta >= 1 zooms in by 1.5, else out by 2/3, on the current screen about the cursor.
  void OnMouseWheel(int16_t delta);
  // Scale and origin from the saved zoom; nothing is redrawn.
  void RestoreSavedZoom();

  // Screens: the only moves between the document's working fields and a screen's holder.
  void RestoreFrontView();      // tool words, pick slots, area and view words from front
  void SaveFrontView();         // tool words and view words into front
  void RestorePageView(int page);
  void SavePageView(int page);
  // "新建": a new front-screen setup; refits the front view when the area size changed.
  // 0 (nothing changes) for an area without positive width and height.
  int ApplyFrontSetup(const TFrontSetup& setup);
  // "设备": new cut settings for the current page; rebuilds the sheet outline and refits
  // the page's view when the sheet size changed. 0 for a sheet without positive size.
  int ApplyPageSetup(const struct TCutSettings& settings);

  // ---- rendering of the scene ----
  // Painters draw into the scene buffer (SceneDc()) at the current view. Most draw through
  // the settings' current pen (width and colour); a painter that widens it sets the width
  // back to 1. Painting changes nothing but the buffer and the current pen.

  // The context painters draw with: the scene buffer's, or on a thread drawing one band of
  // the front screen (RedrawScene), that band's.
  TDC& SceneDc();

  // Frames.
  // The front screen: frame, then the pattern of the current layer. On several threads
  // (SetRedrawThreads) each draws the whole scene into a band of the buffer's rows, with a
  // copy of the settings of its own; the pixels, the context's state and the current pen
  // after it are those of one thread drawing it all.
  void RedrawScene();
  void DrawFrontScene();     // RedrawScene's drawing, on the calling thread only
  void RedrawBackScreen();   // the current page: frame, then every path in list order
  void ClearScene();         // background, grid (display flag 0x1), origin axes
  void ClearBackScreen();    // background, sheet frame, ruler (cut flag 0x80), border (0x1000)
  void DrawGrid();           // grid lines of the settings' pitch; none below 9 pixels a pitch
  // Two lines through the buffer pixel of p: x - a .. x + b across, y + a .. y - b upward.
  void DrawCross(TPointF p, int a, int b, TColour colour);
  void DrawSheetFrame();     // one-pixel frame of the working area
  void DrawRulerLines(TPointF p);  // cross-hair through p across the window-sized part
  void DrawMaterialOutline();      // the page's material outline with its corner squares

  // Shared painters.
  // Current pen; above 40 times the fit scale clipped segment by segment to the visible
  // world rectangle, else one polyline without repeated pixels.
  void DrawPolyline(std::span<const TPointF> points);
  void DrawPolylineScene(std::span<const TPointF> points);  // 1-pixel pen, current colour
  void DrawTypedPolylineScene(std::span<const TPointF> points, int type);  // type colour
  void DrawEndMarker(TPointF p);          // pen 2: 3 x 3 square outline
  void DrawSquareMarker(TPointI pixel);   // buffer pixel; 11 x 11 outline in 0x0058B4
  void DrawCircledCross(TPointF p);       // 0x808080 diagonals and circle, 21 pixels
  void DrawChain(const TPolyline* chain); // every polyline of a chain, current pen

  // Record painters (current pen). Selected: flag bit 31; hidden: bit 28.
  void DrawPart(const TPart& part);
  void DrawLine(const TLine& line);
  void DrawLines(const TLine* list);      // every line that is not hidden
  void DrawBasePoint(const TBasePoint& point);
  void DrawStitchMark(const TDZ& mark);
  void DrawMotif(const TMotif& motif);
  void DrawTextElement(const TText& text);
  void DrawDimension(const TDim& dim);
  void DrawPointRow(const TPointRow& row);
  // Circles of the diameter at each point with a cross; the highlighted index in 0x0058B4.
  void DrawHoles(std::span<const TPointF> points, int highlighted, float diameter);
  void DrawSeamAllowance(const TSeamAllow& allowance);
  void DrawSymLine(const TSymLine& symLine);
  void DrawSymElem(const TSymElem& elem);
  void DrawSharedSegment(const TShared& shared);
  void DrawFixDist(const TFixDist& fixDist);
  void DrawSizeLabel(const TSizeLabel& label);
  void DrawNotch(const TNotch& notch);
  void DrawSlot(const TSlot& slot);
  void DrawMark(const TMark& mark);
  void DrawChamfer(const TChamfer& chamfer);

  // List painters of a part: each paints the records its list rule lets through.
  void DrawStitchMarks(const TDZ* list);
  void DrawMotifs(const TMotif* list);
  void DrawTexts(const TText* list);
  void DrawSizeLabels(const TSizeLabel* list);
  void DrawNotches(const TNotch* list);
  void DrawDimensions(const TDim* list);
  void DrawBasePoints(const TBasePoint* list);
  void DrawPointRows(const TPointRow* list);
  void DrawSeamAllowances(const TSeamAllow* list);
  void DrawSymLines(const TSymLine* list);
  void DrawSlots(const TSlot* list);
  void DrawMarks(const TMark* list);
  void DrawChamfers(const TChamfer* list);
  void DrawSymElems(const TSymElem* list);
  void DrawSharedSegments(const TShared* list);
  void DrawFixDists(const TFixDist* list);
  // Display flag 0x200: the hidden outline and inner lines, stitch marks and motifs, dimmed.
  void DrawHiddenElements(const TPart& part);

  // Pieces, by type colour (TypeColour).
  void DrawPiece(const TPiece& piece);
  void DrawPieceSegments(const TPieceSeg* list);  // working copy by output mode, mirror type 5
  void DrawPieceElements(const TPieceElem* list);
  void DrawPieceSlots(const TSlot* list);
  void DrawTextsByType(const TText* list);
  void DrawTextsByType(const TSizeLabel* list);
  void DrawMarksByType(const TMark* list);
  void DrawChamfersByType(const TChamfer* list);

  // Back-screen paths.
  void DrawPagePath(const TOutNode& path);  // by its state colour; one point: a small cross
  void DrawPagePaths(const TOutNode* list);

  // Document lists.
  void DrawRefGroup(const TRefGroup& group);
  void DrawRefGroups();
  void DrawPicture(const TPIC& picture);    // stretched into its world rectangle
  void DrawPictures();                      // every picture that is not hidden

  // Control polygon of an edited line with its point boxes (pens 0 to 3).
  void DrawControlPolyline(std::span<const TVertex> points);

  // Colour of an output type: 0 0xA000A0, 1 0x808030, 2 0x008080, 3 and 4 0x0058B4,
  // any other 0x5C5C5C (5 marks mirrored copies).
  static TColour TypeColour(int type);

  // ---- previews, window overlays and value labels ----
  // Work-buffer painters draw between BeginRubberBand and EndRubberBand, over a copy of the
  // visible scene; window painters draw straight on the canvas and the next present removes
  // what they drew. World points go through WorldToScreen. Pens by number are the
  // settings' pens.

  // Preview line of point input (the document's preview polyline).
  void FreePreviewLine();
  // The buffered points and the rubber point as the curve of the input kind, shown in the
  // work buffer; nothing with fewer than 2 curve points.
  void UpdateInputRubberBand();
  void DrawPreviewLine();  // the preview polyline with pen 3 (2 points or more)

  // Polylines in the work buffer: a move to the first point, lines to the others.
  void DrawPolylineWork(std::span<const TPointF> points);    // the work buffer's pen
  void DrawNodePolylineWork(std::span<const TVertex> points);
  void DrawPreviewNodes(std::span<const TVertex> points);    // pen 3, 2 points or more
  void DrawPreviewPolyline(std::span<const TPointF> points); // pen 3
  void DrawPolylineCurrentPen(std::span<const TPointF> points);  // current width and colour
  void DrawChainCurrentPen(const TPolyline* chain);          // polylines of 2 points or more
  void DrawChainCurrentColour(const TPolyline* chain);       // 1 pixel, current colour
  void DrawTypedPolyline(std::span<const TPointF> points, int type, int width);
  void DrawTypedPolylines(const TPolyline* chain, int type);  // width 1
  void DrawPieceSegmentsWork(const TPieceSeg* list);  // cut points by output mode, width 2
  void DrawGuidePolyline(std::span<const TPointF> points);  // 1 pixel, 0x00FFFF
  // The pieces of the line's shared segments (2 pixels; piece k % 3 == 1 in 0x000080, the
  // others 0x008080) and of the fixed distances it masters (pen 5 / 2 pixels of 0x008080).
  void DrawSharedPiecesOfLine(const TShared* list, const TLine* line);
  void DrawFixedPiecesOfLine(const TFixDist* list, const TLine* line);
  // A width x height rectangle from the corner towards the other point (type 0, width 1);
  // nothing unless both sizes are above 0.
  void DrawRectanglePreview(TPointF corner, TPointF other, float width, float height);
  // A whole frame: the scene, the chain moved by the world offset (1 pixel, current
  // colour), shown on the window.
  void DrawDragPreview(const TPolyline* chain, TPointF offset);
  // The same for a chain already in screen coordinates, moved by a pixel offset.
  void DrawDragPreviewRounded(const TPolyline* chain, TPointF offset);

  // Marks in the work buffer.
  void DrawPointBox(TPointF p);                  // 7 x 7, background filled, pen 3 outline
  void DrawPreviewSegment(TPointF a, TPointF b); // pen 3
  void DrawSmallCross(TPointI pixel);            // +-2 pixels, 0xA000A0
  void DrawMarkerBoxWork(TPointF p);             // pen 11, square +-5 pixels
  void FillPointMarkLarge(TPointF p);            // 8 x 8 from (x - 4, y - 4), highlight colour
  void FillPointMarkSmall(TPointF p);            // (x - 3, y - 3) .. (x + 3, y + 3), highlight
  // 3 x 3 boxes at the points inside the visible world rectangle (borders included): pen 1,
  // or a 1-pixel pen of the background colour with every colour bit flipped.
  void DrawVisiblePointBoxes(std::span<const TVertex> points);
  void DrawVisiblePointsInverted(std::span<const TPointF> points);

  // Marks on the window.
  // The sides of the square of half size n about the pixel, with the context's pen.
  static void DrawPixelBox(TDC& dc, int n, TPointI pixel);
  // A 10 mm arrow from the point in the direction of the angle, pen 3. The shared current
  // rotation is left as it was.
  void DrawDirectionArrow(TPointF p, float angle);
  void DrawBasePointMarker(TPointF p);       // pen 3, a small closed triangle
  void DrawMarkerBoxOnWindow(TPointF p);     // pen 11, half size 4
  void DrawScreenRect(const TRectI& r);      // pen 3, the outline (box-selection band)
  void DrawPageOriginCross();                // XOR white +-8 pixels at the page origin pixel
  void DrawSegmentOnWindow(TPointF a, TPointF b);  // pen 3
  void DrawPointCross(TPointF p);            // +-3 pixels, 0x0058B4
  void DrawPointCrosses(const TPolyline& polyline);
  void DrawStrokes(std::span<const TPointF> points);  // the window context's pen
  void DrawHighlightStrokes(std::span<const TPointF> points);  // pen 4
  void DrawHighlightStrokeList(const TPolyline* chain);        // pen 4
  void HighlightLine(const TLine& line);           // pen 4, rendered points
  void HighlightPartOutline(const TPart& part);    // pen 4, outline polygon
  // The highlight for more than 200 ms, then a present removes it. 0 without a part.
  int FlashPartOutline(const TPart* part);
  // Pen 4 from the stitch mark through every following one of its list.
  void DrawStitchMarkPath(const TDZ* mark);
  // Alternate fill with a backward-diagonal hatch of 0xA000A0, transparent background.
  void HatchPolygon(std::span<const TPointF> points);

  // Value labels beside the last mouse pixel, in the work buffer on the background colour.
  void ShowCursorInt(int value);                  // "%d", white
  void ShowCursorLength(float value);             // "%.2f", red
  void ShowCursorSize(float a, float b);          // two lines
  void ShowCursorRatio(float a, float b, float c);  // a, b, c as a percentage
  void ShowCursorPercent(float a, float b);       // a, b as a percentage
  void ShowCursorAngle(float a, float angle);     // a, the angle in degrees

  // ---- scaled glyph painters ----
  // Thumbnails in small cells of any device context, drawn with the pen the caller
  // selected; nothing else of the context changes. A world point p maps to
  // (x0 + R((p.x - ref.x) sx), y0 - R((p.y - ref.y) sy)), R rounding halves away from zero.
  static void DrawScaledPolyline(TPointF scale, TPointF ref, std::span<const TPointF> points,
                                 TDC& dc, int x0, int y0);
  static void DrawScaledLines(TPointF ref, const TLine* list, TPointF scale, TDC& dc, int x0, int y0);
  static void DrawScaledStitchMarks(TPointF ref, const TDZ* list, TPointF scale, TDC& dc, int x0,
                                    int y0);
  static void DrawScaledMotifs(TPointF ref, const TMotif* list, TPointF scale, TDC& dc, int x0,
                               int y0);
  static void DrawScaledTexts(TPointF ref, const TText* list, TPointF scale, TDC& dc, int x0, int y0);
  static void DrawScaledChain(TPointF ref, const TPolyline* chain, TPointF scale, TDC& dc, int x0,
                              int y0);
  // A 3-pixel cross at the point.
  static void DrawScaledCross(TPointF ref, TPointF p, TPointF scale, TDC& dc, TPointI corner);
  // Ellipse of the width-to-height ratio of size, its longer half-axis a third of the cell.
  static void DrawEllipseGlyph(TDC& dc, TPointF size, const TRectI& cell);
  // The number-sign glyph of the size-label cell.
  static void DrawHashGlyph(const TRectI& cell, TDC& dc, TPointF size);
  // Circles of radius 2 and 4 pixels about the cell centre.
  static void DrawDoubleCircleGlyph(const TRectI& cell, TDC& dc);

  // ---- object snap ----
  // Snap-mode bits of the settings' snap word; kSnapAll are the eleven that switch snapping.
  static constexpr uint32_t kSnapGrid = 0x1u;
  static constexpr uint32_t kSnapIsolated = 0x2u;
  static constexpr uint32_t kSnapEnd = 0x4u;
  static constexpr uint32_t kSnapCrossing = 0x8u;
  static constexpr uint32_t kSnapNode = 0x10u;
  static constexpr uint32_t kSnapOnLine = 0x20u;
  static constexpr uint32_t kSnapMid = 0x40u;
  static constexpr uint32_t kSnapReference = 0x80u;
  static constexpr uint32_t kSnapPerpendicular = 0x100u;
  static constexpr uint32_t kSnapHorizontal = 0x200u;
  static constexpr uint32_t kSnapVertical = 0x400u;
  static constexpr uint32_t kSnapAll = 0x7FFu;

  // 1 when the world cursor was pulled onto something (tests in their fixed order, first
  // success wins), else 0. Writes the world cursor and, for the two locks, the mouse pixel;
  // draws nothing.
  int SnapCursor();
  // After the mouse pixel was stored: moves the world cursor (snapped or converted) and
  // keeps the XOR marker in step, presenting when it changed.
  void TrackCursor();
  // As TrackCursor for the modal pan and zoom loops: sets the snapped flag and the marker
  // pixel but draws and presents nothing.
  void TrackCursorSilently();
  // The marker in XOR at the marker pixel plus the scroll offset; twice restores the buffer.
  void DrawSnapMarker();
  // Clears the eleven snap bits; a shown marker is erased and the frame presented.
  void ClearSnapModes();

  // The single tests, each over the visible parts of the current layer (outline lines, then
  // inner lines) unless it is given one list. 1 and the world cursor set on success.
  int SnapReferenceLine(const TBoxF& box);
  int SnapIsolatedPoint(const TDZ* marks, const TBoxF& box);
  int SnapPerpendicular(const TLine* lines, const TBoxF& box);
  int SnapEndPoint(const TLine* lines, const TBoxF& box);
  int SnapIntersection(const TBoxF& box);
  int SnapMidPoint(const TLine* lines, const TBoxF& box);
  int SnapNode(const TLine* lines, const TBoxF& box);
  int SnapOnLine(const TLine* lines, const TBoxF& box);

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
  // The temporaries of the screens not shown: 0 front, 1 page 0, 2 page 1, and the prompt
  // each showed when it was left.
  std::array<TToolTemps, 3> parkedTemps{};
  std::array<int32_t, 3> parkedPrompts{};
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
