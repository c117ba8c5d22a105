// The warnings that a file was not saved, with the reason the system or the file format
// gave, and that a file was not imported because it breaks an import's limits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "io/textfile.h"
#include "model/file/xie.h"

// Why the system refused a save (errno), as the user reads it; empty for 0.
std::string SaveFailureReason(int error);
// A warning box: the file at path (GBK) was not saved, and why when error is not 0.
void TellNotSaved(const std::string& path, int error);
// A warning box: the file at path (GBK) was not saved, because of reason (UTF-8).
void TellNotSavedWhy(const std::string& path, const std::string& reason);
// Why a pattern does not fit its file, as the user reads it; empty for kFits.
std::string FileFitReason(TFileFit fit);
// Why a file of bytes would not be opened again: larger than limit (the reader's).
std::string FileSizeReason(std::size_t limit);
// Saves bytes to path (GBK, Windows form) unless they are more than maxBytes, the most the
// file's reader takes: true when saved; else the refusal tone and a warning that says why
// (too large, or the system's reason), and false.
bool SaveOrTellWhy(const std::string& path, std::span<const uint8_t> bytes, std::size_t maxBytes);
// Why an import refused a file, as the user reads it; empty for kNone.
std::string ImportRefusalReason(TExchangeRefusal why);
// A warning box: the file at path (GBK) was not imported, and why. A damaged file only
// sounds the refusal tone, as the import commands do.
void TellNotImported(const std::string& path, TExchangeRefusal why);
