// Dialog template of the serial-port dialog 串口定义 (577), with the ids of its controls.
#pragma once

#include <span>

#include "platform/dialogs.h"

inline constexpr int kSetCommTemplateId = 577;
inline constexpr int kCommBaud = 2102;
inline constexpr int kCommDataBits = 2103;
inline constexpr int kCommParity = 2104;
inline constexpr int kCommStopBits = 2105;
inline constexpr int kCommPort = 2194;
inline constexpr int kCommDevice = 2196;   // a device path typed in (a pseudo-terminal)
inline constexpr int kCommFormat = 2195;
inline constexpr int kCommResolution = 2000;
inline constexpr int kCommRange = 2106;
inline constexpr int kCommEnabled = 2020;

std::span<const TDialogTemplate* const> CommDialogTemplates();
