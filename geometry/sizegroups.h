// Per-size group tables: one byte per size of the size series. Bits 0-6 hold the group
// number (1 or more; 0 is invalid), bit 7 marks the one size that represents its group.
// A group is a run of consecutive entries with the same group number. An empty table is
// no table.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

inline constexpr uint8_t kSizeGroupMark = 0x80;
inline constexpr uint8_t kSizeGroupNumber = 0x7F;

// Resizes a table from oldCount to newCount sizes and fills the new sizes by continuing the
// pattern of the last group (same length, same mark position, group numbers counting on;
// after 127 they start again at 1). When every old entry has the same group number the new
// entries join that group unmarked. A new count of 0 or less frees the table. Returns the
// last group number used (0 for a freed table).
uint8_t ResizeSizeGroups(std::vector<uint8_t>& table, int oldCount, int newCount);

// Moves the table's sizes by below places: below > 0 puts that many new sizes in front,
// filled by continuing the pattern of the first group backwards (the mirror of
// ResizeSizeGroups); below < 0 drops that many sizes from the front. The groups are then
// numbered again from 1 in order, so that no two runs share a number. The table keeps its
// other sizes as they were, marks included; nothing for an empty table or below 0.
void ShiftSizeGroups(std::vector<uint8_t>& table, int below);

// 1 when the first count entries form groups that each have exactly one marked size and
// none has group 0; 0 for a table shorter than count (a missing one) or any violation.
// count 0 is valid.
int SizeGroupsValid(int count, std::span<const uint8_t> table);
