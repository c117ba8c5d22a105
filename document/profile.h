// The program's entries in the profile (platform/system.h) that both the application and a
// dialog use: the number of files the recent-file list keeps, which the application reads at
// start and the settings dialog edits.
#pragma once

inline constexpr const char* kProfileSection = "Settings";
inline constexpr const char* kRecentCountKey = "Number";
inline constexpr int kRecentCountDefault = 4;
