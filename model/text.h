// Texts and size labels laid out as strokes of the stroke font from their position, angle
// and character size.
//
// A text's string may hold the placeholder "##", the label of the series' current size. The
// placeholder stays in the stored string; each layout with a series fills it in the laid-out
// copy only, so a later size or a saved pattern still has it.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "model/records.h"

// The label that stands for "##" with the series at its current size (at its base size
// where the series is shown at its base): sizes above 10 in the systems 3 and 4 wrap to
// (s - 10) mod 130 + 10.
std::string CurrentSizeLabel(const TSizeSeries& series);
// The text as shown: the stored string with every "##" replaced by the current size label
// when a series is given, else the stored string.
std::string ShownText(const TSizeSeries* series, const TText& text);
// Chain := the shown text in the stroke font at the text's character width and height
// (vertical unless flag 0x20000), moved to the position and turned about it by the angle.
void Layout(const TSizeSeries* series, TText& text);
// Chain := str in the stroke font at the label's character size, horizontal, moved to the
// label's position and turned about it by its angle. An empty string gives no chain.
void Layout(TSizeLabel& label, std::string_view str);
// Strokes that do not lie inside the outline (a closed polygon, or one closed by its first
// point) move to the nearest place where they do (PlaceBoxInside on the strokes' box); the
// offset comes back, (0, 0) when they stay where they are.
TPointF MoveStrokesInside(TPolyline* chain, std::span<const TPointF> outline);
// The same for a laid-out label, its position moving with its strokes.
void PlaceLabelInside(TSizeLabel& label, std::span<const TPointF> outline);
