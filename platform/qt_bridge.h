// Internal to platform/: the records that tie the platform's windows, bitmaps and device
// contexts to their Qt objects. Nothing outside platform/ includes this file.
#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/draw.h"
#include "platform/messages.h"
#include "platform/windows.h"

class QMenuBar;
class QTimer;
class QLabel;
class QTabletEvent;
class TClientWidget;

struct TWinRecord {
  TWinHandle handle = 0;
  TWindow* object = nullptr;
  TWindowClass cls;
  TWinHandle parent = 0;
  int id = 0;
  std::uint32_t style = 0;
  std::string title;
  QPointer<QWidget> top;             // the top-level container, or the client for a child
  QPointer<TClientWidget> client;    // where the window's backing image shows
  QPointer<QMenuBar> menuBar;
  int menuId = 0;
  int accelId = 0;
  std::map<int, QTimer*> timers;
  QImage backing;
  bool paintPending = false;
  // Status bars.
  bool isStatusBar = false;
  std::vector<int> paneWidths;
  std::vector<std::string> paneTexts;
};

TWinRecord* FindRecord(TWinHandle win);
// Queues a tablet event of the window as a packet of the open tablet context; false (the
// pen then acts as a mouse) when no context is open on that window.
bool TakeTabletEvent(TWinHandle win, QTabletEvent* e);
QColor ToQColor(TColour c);
inline QRgb ToQRgb(TColour c) {
  return qRgb(ColourRed(c), ColourGreen(c), ColourBlue(c));
}
inline TColour FromQRgb(QRgb p) {
  return MakeColour(qRed(p), qGreen(p), qBlue(p));
}
// The font of a program face name and a pixel height (CJK names map to installed faces).
QFont MakeQFont(const TFontDesc& desc);
// Repaints the status bar widget of a record.
void RefreshStatusBar(TWinRecord& rec);
// Renders a record's backing image (creating it when its size changed).
void EnsureBacking(TWinRecord& rec);
QWidget* QtWidgetOf(TWinHandle win);
// The program's key code (TKey) of a Qt key; 0 for a key the program has no code for.
std::uint32_t KeyOfQtKey(int qtKey);
// The KeyState* bits of Qt's modifiers and buttons (Caps Lock as last seen).
std::uint32_t KeyStateOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons);

struct TBitmap::TImpl {
  QImage image;
};

// A child window of a registered class inside a Qt widget that is not a platform window
// (a dialog of the Qt host); it has no window object until one is attached.
TWinHandle CreateEmbeddedWindow(std::string_view className, const TRectI& rect, QWidget* parent, int id);
void DestroyEmbeddedWindow(TWinHandle win);
// Points a context at a printer page image.
void AttachPageImage(TDC& dc, QImage* page);
