// The warnings that a file was not saved or not read, with the reason the system or the
// file format gave, that a file was not imported because it breaks an import's limits, and
// paths as the user reads them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "io/textfile.h"
#include "model/file/xie.h"

// A path as the user reads it: its native form ("d:\pwak\a.XIE" becomes the home folder's
// "pwak/a.XIE"), in UTF-8. Stored paths are GBK; a path that already is UTF-8 (one that the
// file dialog gave) is kept as it is.
std::string ShownPath(std::string_view path);

// Why the system refused a save (errno), as the user reads it; empty for 0.
std::string SaveFailureReason(int error);
// A warning box: the file at path (GBK or native) was not saved, and why when error is not 0.
void TellNotSaved(const std::string& path, int error);
// Where a save under a default name goes: the file name in the data folder (Windows form),
// the folder made at its first use.
std::string DataFolderPath(const std::string& name);
// A save to a default name the user did not choose: the prompt pane and the window title
// tell where the file went (its full native path).
void TellSavedAt(const std::string& path);
// An exported file: the prompt pane tells where it went (its full native path).
void TellWrittenAt(const std::string& path);

// Why a file was not read, as the user reads it.
inline constexpr const char* kWhyUnreadable = "文件读不出来（不是普通文件、文件太大或磁盘读写错误）。";
inline constexpr const char* kWhyNotPattern = "不是本系统的鞋样文件（文件头不对）。";
inline constexpr const char* kWhyNotPage = "不是本系统的切割文件（文件头不对）。";
inline constexpr const char* kWhyIncomplete = "文件不完整或已损坏，什么也没有读入。";
inline constexpr const char* kWhyCrOnly =
    "文件的行只以回车符（CR）结束，读不出其中的内容；请把行尾改成 CR LF 或 LF 后再转入。";
// A warning box: the file at path (GBK or native) was not read, and why; the work in
// memory is as it was.
void TellNotRead(const std::string& path, std::string_view why);
// A file refused for what it holds (or its size): the refusal tone, then TellNotRead.
void TellReadRefused(const std::string& path, std::string_view why);
// The file at path (GBK or native) read whole, at most maxBytes, into bytes: true when read.
// A file that is not there is passed over in silence (a recent entry gone, a pattern never
// saved); one that is there and cannot be read is named in a warning (TellNotRead) that
// says why when it is larger than maxBytes, which is refused with the refusal tone.
bool ReadFileOrTell(const std::string& path, std::uint64_t maxBytes, std::vector<std::uint8_t>& bytes);
// Whether a text file's lines end in CR alone (it has CRs and no LF), which reads as one line.
bool EndsLinesWithCrOnly(std::span<const std::uint8_t> bytes);

// A warning box: the file at path (GBK or native) was not saved, because of reason (UTF-8).
void TellNotSavedWhy(const std::string& path, const std::string& reason);
// Why a pattern does not fit its file, as the user reads it; empty for kFits.
std::string FileFitReason(TFileFit fit);
// Why a file of bytes would not be opened again: larger than limit (the reader's).
std::string FileSizeReason(std::size_t limit);
// Why a file was not read: larger than limit (the reader's).
std::string FileReadSizeReason(std::uint64_t limit);
// Saves bytes to path (GBK, Windows form) unless they are more than maxBytes, the most the
// file's reader takes: true when saved; else the refusal tone and a warning that says why
// (too large, or the system's reason), and false.
bool SaveOrTellWhy(const std::string& path, std::span<const uint8_t> bytes, std::size_t maxBytes);
// Why an import refused a file, as the user reads it; empty for kNone.
std::string ImportRefusalReason(TExchangeRefusal why);
// Whether an import refused a file for breaking one of its limits (not for damage).
inline bool IsImportLimit(TExchangeRefusal why) {
  return why != TExchangeRefusal::kNone && why != TExchangeRefusal::kDamaged;
}
// After an import that gave nothing (result not kRead): the refusal tone for a refused file,
// and a warning that names the file and why.
void TellNotImported(const std::string& path, TExchangeRead result, std::string_view why);
