// The parameter panel's drawing object, held by the document by value. It draws every field
// of the 94 by 160 panel at the top right of the main window (shoe class, base size, layer,
// smallest and largest size, step, current size, size system, pattern kind, colour swatch,
// input kind, base-parameter mode, three display icons) and steps a field on a click: the
// left button one way, the right the other. It keeps no copy of what it shows: each field
// is read from the installed document and the settings when it is painted.
//
// Every painter draws into dc and does nothing while dc is null. Every stepper works on the
// installed document (Doc()) and does nothing without one. A refused step sounds the
// refusal tone (500 Hz where the state forbids it, 80 Hz where the pattern already holds
// data that depends on the value) and changes nothing.
//
// The document holds the object, the shell runs it: the painters and steppers are defined
// with the panel in shell/tpar.cpp.
#pragma once

#include <string>

#include "platform/types.h"

class TDC;
struct TFontDesc;

class TPar {
 public:
  // Hit rectangles in the panel's client pixels (right and bottom exclusive).
  static constexpr TRectI kShoeClassRect{5, 6, 36, 21};
  static constexpr TRectI kBaseSizeRect{42, 6, 65, 21};
  static constexpr TRectI kLayerRect{73, 6, 89, 21};
  static constexpr TRectI kSmallestRect{8, 26, 31, 41};
  static constexpr TRectI kLargestRect{42, 26, 65, 41};
  static constexpr TRectI kStepRect{73, 26, 88, 41};
  static constexpr TRectI kCurrentSizeRect{4, 46, 43, 61};
  static constexpr TRectI kSizeSystemRect{57, 46, 88, 61};
  static constexpr TRectI kPatternKindRect{15, 74, 78, 89};
  static constexpr TRectI kSwatchRect{4, 102, 52, 111};
  static constexpr TRectI kSwatchFill{4, 103, 52, 110};
  static constexpr TRectI kInputKindRect{4, 116, 52, 131};
  static constexpr TRectI kParamModeRect{57, 116, 88, 131};
  static constexpr TRectI kScanIconRect{13, 138, 30, 163};
  static constexpr TRectI kAuxIconRect{43, 138, 60, 163};
  static constexpr TRectI kAllSizesIconRect{73, 138, 90, 163};

  // Bitmaps of the icons: off, then on.
  static constexpr int kScanIconOff = 142, kScanIconOn = 143;
  static constexpr int kAuxIconOff = 144, kAuxIconOn = 145;
  static constexpr int kAllSizesIconOff = 146, kAllSizesIconOn = 147;

  // Commands the icons post to the main window.
  static constexpr int kCmdScanDisplay = 34100;
  static constexpr int kCmdAuxDisplay = 34103;
  static constexpr int kCmdAllSizes = 34044;

  // Series flags the panel reads.
  static constexpr unsigned kSeriesStandard = 0x10000u;  // base parameters from the size system
  static constexpr unsigned kSeriesKind = 0x20000u;      // pattern kind
  static constexpr unsigned kSeriesGraded = 0x80000u;    // graded copies exist

  TPar();
  virtual ~TPar();
  TPar(const TPar&) = delete;
  TPar& operator=(const TPar&) = delete;

  // The panel window (stored by the main frame) and the context every painter draws into.
  TWinHandle window = 0;
  TDC* dc = nullptr;

  // The panel's font: "宋体", 16 pixels high.
  static TFontDesc PanelFont();

  // ---- painters ----
  // The frame around the pattern kind, then every field.
  void Draw();
  void DrawPatternKind();
  // Shoe class, step, base, smallest and largest size.
  void DrawSizeFields();
  void DrawLayer();
  // In the context's own font (the panel font is not selected).
  void DrawCurrentSize();
  void DrawSizeSystem();
  // Front screen: the line colour of the current colour index; back screen: the colour of
  // the new-path tool.
  void DrawColourSwatch();
  void DrawInputKind();
  void DrawParamMode();
  void DrawAllSizesIcon();
  void DrawScanIcon();
  void DrawAuxIcon();

  // ---- clicks and steppers ----
  // A click at client pixel (x, y): step +1 for the left button, -1 for the right. The hit
  // rectangles are tested in a fixed order; the first hit decides.
  void OnClick(int step, int x, int y);
  // Current layer += step, wrapping 0..3; repaints the layer and pattern kind, redraws the
  // front screen, and switches the bottom strip when its mode does not match the layer
  // (layer 3 the piece strip, the others the motif cells).
  void StepLayer(int step);
  // Size system += step, cycling 0..4, then the system's defaults. 500 Hz when graded or
  // counted, 80 Hz when the pattern is not empty.
  void StepSizeSystem(int step);
  // Shoe class -= step, cycling 0..3, then the system's defaults; refusals as the system.
  void StepShoeClass(int step);
  // Half sizes on or off; 500 Hz when graded or counted.
  void ToggleStep();
  // Standard parameters off, or (after a question when the parameters differ from the
  // system's) on with the parameters computed. 500 Hz when graded.
  void ToggleParamMode();
  // Base size += step * series step, within 10..990. Refused 500 Hz when graded; 80 Hz with
  // target pairs, fixed-distance notes, at the range's end or when the pattern is not empty.
  void StepBaseSize(int step);
  // Smallest or largest size shifted by step; 500 Hz when graded, 80 Hz with target pairs or
  // fixed-distance notes.
  void StepSmallest(int step);
  void StepLargest(int step);
  // Front screen: the shown size cycles (graded patterns only; 500 Hz while a tool is
  // between steps). Back screen: the page's laid-out size steps.
  void StepCurrentSize(int step);
  // Flips the pattern-kind flag of the series and repaints.
  void TogglePatternKind();

  // ---- texts ----
  // A size value as shown: in systems 3 and 4 a value above 10 becomes (value-10) mod 130
  // + 10.
  static int ShownSize(int system, int value);
  // Base, smallest and largest: "%3d" from 100, else " %3d".
  static std::string FormatSizeField(int system, int value);
  // Current size: "     %1d# " below 10, "   %2d# " below 100, else " %3d# ".
  static std::string FormatCurrentSize(int system, int value);
  // The input kind after a click: 0, 3, 4, 5, 6, 7 cycle either way.
  static int NextInputKind(int kind, int step);
};
