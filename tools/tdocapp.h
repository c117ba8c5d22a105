// The finished document: the input dispatch by screen, event and tool state. Only this
// layer sees every handler, so the dispatch tables live here.
#pragma once

#include <cstdint>
#include <span>

#include "output/tdocrng.h"

class TDocApp : public TDocRng {
 public:
  TDocApp();
  ~TDocApp() override;

  // ---- input dispatch ----
  // (tdocapp.cpp) Entries from the canvas and the main frame. flags are the mouse key flags
  // of the message (MouseKey* bits); the dispatch adds kAltFlag while Alt is held.
  static constexpr uint32_t kAltFlag = 0x20u;
  void OnLButtonDown(uint32_t flags, int x, int y);
  // The right button pans the view first (option 0x800 clear); a click that did not move
  // it goes to the tool.
  void OnRButtonDown(uint32_t flags, int x, int y);
  // Pans (option 0x800 set) or zooms (clear); never reaches a tool.
  void OnMButtonDown(uint32_t flags, int x, int y);
  void OnMouseMove(uint32_t flags, int x, int y);
  // Front screen only; the canvas has stored the pixel.
  void OnLButtonUp();
  // Each returns 1 when it handled the key. The frame calls the current screen's handler,
  // then OnCommonKeyDown, then the platform's default handling.
  int OnFrontScreenKeyDown(uint32_t key);
  int OnBackScreenKeyDown(uint32_t key);
  int OnCommonKeyDown(uint32_t key);

  // The handler of the current tool state; a state outside the table or without an entry
  // does nothing.
  void DispatchLButtonDown(uint32_t flags);
  void DispatchRButtonDown(uint32_t flags);
  void DispatchMouseMove(uint32_t flags);
  void DispatchBackScreenLButtonDown(uint32_t flags);
  void DispatchBackScreenRButtonDown(uint32_t flags);

  // The dispatch tables: one entry per tool state (index = state), null where the state has
  // no handler for the event. Key handlers return non-zero when they handled the key.
  using TMouseHandler = void (TDocApp::*)(uint32_t flags);
  using TKeyHandler = int (TDocApp::*)(uint32_t key);
  static constexpr int kFrontStates = 196;      // states 0 to 195
  static constexpr int kBackLButtonStates = 202;  // 0 to 201
  static constexpr int kBackRButtonStates = 198;  // 0 to 197
  static std::span<const TMouseHandler> FrontLButtonTable();
  static std::span<const TMouseHandler> FrontRButtonTable();
  static std::span<const TMouseHandler> FrontMouseMoveTable();
  static std::span<const TKeyHandler> FrontToolKeyTable();
  static std::span<const TMouseHandler> BackLButtonTable();
  static std::span<const TMouseHandler> BackRButtonTable();
  static std::span<const TKeyHandler> BackToolKeyTable();
  // The keys of a screen and the common keys, by key code; an entry without a handler, and
  // a key not listed, is not handled.
  struct TKeyRoute {
    uint32_t key;
    TKeyHandler handler;
  };
  static std::span<const TKeyRoute> FrontScreenKeys();
  static std::span<const TKeyRoute> BackScreenKeys();
  static std::span<const TKeyRoute> CommonKeys();

  // Handlers of this layer that table entries name.
  void SelectOnLButtonDown(uint32_t flags);          // front state 0: box, else clear
  void TraceOnRButtonDown(uint32_t flags);           // front state 1
  void TraceOnMouseMove(uint32_t flags);             // front state 1
  void TracePointOnBackLButtonDown(uint32_t flags);  // back state 197
  void MoveRotateOnRButtonDown(uint32_t flags);      // states 20 and 21: the other of the two
  void CancelSteppingOnRButtonDown(uint32_t flags);  // cancel when the step is above 0
  void AlignOnRButtonDown(uint32_t flags);           // state 126: full restore, then cancel
  int EscapeCancelsStepOnKeyDown(uint32_t key);      // states 0 and 20
  int SwallowWhileSteppingOnKeyDown(uint32_t key);   // state 194
  int TraceOnKeyDown(uint32_t key);                  // state 1
  int PictureOnKeyDown(uint32_t key);                // state 177
  void TrajectoryOnLButtonDown(uint32_t flags);      // state 175: needs a knife spacing
  void GCodeOnLButtonDown(uint32_t flags);           // state 192: the clicked line as G-code
  void LineColourOnLButtonDown(uint32_t flags);      // state 34: 线色
  void BasePointPathOnMouseMove(uint32_t flags);     // state 191: 基点路径
  void MasterSlaveOnMouseMove(uint32_t flags);       // state 150: 主从关系
  void BasePointLinksOnMouseMove(uint32_t flags);    // state 190: 基点关联
  // Screen and common keys.
  int LayerKey(uint32_t key);                        // 1 to 4: that layer; 5 to 9: nothing
  int ArrowKey(uint32_t key);
  int PicturesKey(uint32_t key);
  int DeleteSelectedKey(uint32_t key);
  int PageItemsKey(uint32_t key);                    // Backspace and Delete of the page
  int HideItemsKey(uint32_t key);
  int RulerOriginKey(uint32_t key);
  int RestoreViewKey(uint32_t key);
  int OutputAsDrawnKey(uint32_t key);
  int ClearSnapKey(uint32_t key);
  int FrontZoomKey(uint32_t key);
  int BackZoomKey(uint32_t key);
  int StopOutputKey(uint32_t key);
  int TabKey(uint32_t key);
  int EscapeKey(uint32_t key);
  int RegradeKey(uint32_t key);                      // Page Up/Down, End, Home

 private:
  // The back screen's world cursor from the last mouse pixel and the view (no snap).
  void BackScreenWorldCursor();
  // After a pan: the pending input's preview over the moved scene, else a present.
  void RebuildPreviewOrPresent();

 public:
};
