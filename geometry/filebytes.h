// Reading a whole file into memory with a size bound, telling a missing file from one that
// exists but cannot be read (a file that cannot be read must not be overwritten later).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class TFileRead { kMissing, kUnreadable, kRead };

// Reads the regular file at path whole into bytes. kUnreadable for anything but a regular
// file, for a file larger than maxBytes and for a read error; kMissing when it does not exist.
TFileRead ReadFileBounded(const std::string& path, std::uint64_t maxBytes, std::vector<std::uint8_t>& bytes);

// Moves the file (or whatever else stands) at path aside to the first free name of
// path + ".damaged", ".damaged2", ".damaged3" ..., never replacing anything; keptPath gets
// that name. False, with path left where it is, when no name was free or the rename failed.
bool KeepFileAside(const std::string& path, std::string& keptPath);
