// Input as Qt would deliver it, for tests of the translation into the program's messages
// (the offscreen platform has no real mouse or keyboard), and a picture of a running dialog.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/types.h"

enum TInjectKind : int { InjectPress = 0, InjectRelease = 1, InjectDoubleClick = 2, InjectMove = 3 };
// button 'L', 'R' or 'M'; keyState KeyState* modifier bits. The event goes to the window's
// client widget through Qt, which queues the translated message.
void InjectMouse(TWinHandle win, TInjectKind kind, char button, TPointI client, std::uint32_t keyState = 0);
// A key (TKey) pressed or released with modifiers.
void InjectKey(TWinHandle win, std::uint32_t key, std::uint32_t keyState, bool down);
// Saves the topmost visible dialog of the Qt dialog host as PNG; 0 when none shows.
int GrabTopDialogPng(std::string_view path);
// Triggers the menu bar item of a command as a click on it would.
int TriggerMenuItem(TWinHandle frame, int commandId);
