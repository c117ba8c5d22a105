/*
 * Turns mouse clicks and two keys into trace input. A click is mapped to one of the configured
 * button codes and handed to TraceButton, while Space and Escape mostly edit the point buffer
 * directly. Such an edit must also rewrite the rubber point at index pointCount before the rubber
 * band is redrawn.
 */
#include "io/tdocinp.h"

#include <cstddef>

#include "geometry/types.h"
#include "platform/feedback.h"
#include "platform/messages.h"

TDocInp::TDocInp() = default;
TDocInp::~TDocInp() = default;

void TDocInp::MouseToButton(uint32_t flags) {
  const auto& buttons = front.setup.buttons;
  int code = buttons[0];
  if ((flags & MouseKeyShift) != 0) code = buttons[2];
  else if ((flags & MouseKeyCtrl) != 0) code = buttons[4];
  TraceButton(code);
}

int TDocInp::TraceKeys(int virtualKey) {
  if (virtualKey == static_cast<int>(KeySpace)) {
    if (pointCount <= 0) return 0;
    const TVertex last = points[static_cast<std::size_t>(pointCount - 1)];
    TPointF point = cur.world;
    // A zero from the dialog leaves the buffer untouched, yet the key still counts as used.
    if (InputPolarPoint(point, TPointF{last.x, last.y}) == 0) return 1;
    // The typed point goes in as it is: no tone, no duplicate test.
    ReservePoints(pointCount + 1);
    points[static_cast<std::size_t>(pointCount)] = TVertex{point.x, point.y, 0};
    ++pointCount;
    points[static_cast<std::size_t>(pointCount)] = TVertex{cur.world.x, cur.world.y, 0};
    UpdateInputRubberBand();
    ShowTraceStatus();
    return 1;
  }
  if (virtualKey == static_cast<int>(KeyEscape)) {
    if (pointCount <= 0) return 0;
    if (pointCount == 1) {
      TraceButton(front.setup.buttons[3]);
      return 1;
    }
    pointCount = 1;
    BeepLow();
    // Index 1 becomes the rubber point again.
    points[1] = TVertex{cur.world.x, cur.world.y, 0};
    UpdateInputRubberBand();
    ShowTraceStatus();
    return 1;
  }
  return 0;
}
