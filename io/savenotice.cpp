/*
 * Turns the outcome of reading, saving, exporting or importing a file into what the user sees: a
 * warning box, a tone, or a line in the prompt pane. The functions that return a reason only build
 * text from an errno, a size limit or an enum value. The Tell functions join that text to the
 * readable path and show it. ReadFileOrTell and SaveOrTellWhy do the file work as well, so their
 * callers need only the bool. Paths go through NativePath before they reach the file system or the
 * screen.
 */
#include "io/savenotice.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include <filesystem>
#include <system_error>

#include "document/globals.h"
#include "document/shellhooks.h"
#include "document/tdat.h"
#include "geometry/filebytes.h"
#include "geometry/paths.h"
#include "model/file/readfinish.h"
#include "platform/feedback.h"
#include "platform/message_box.h"
#include "platform/system.h"

namespace {

// Whether the bytes are well-formed UTF-8 (shortest forms, no surrogates, at most U+10FFFF).
bool IsUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = 0;
    // The smallest code point that needs this many bytes. It exposes overlong forms: C0 80 decodes
    // to 0, below 0x80, and is rejected at the end of the loop.
    unsigned min = 0;
    unsigned cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      n = 1, min = 0x80, cp = c & 0x1Fu;
    } else if ((c & 0xF0) == 0xE0) {
      n = 2, min = 0x800, cp = c & 0x0Fu;
    } else if ((c & 0xF8) == 0xF0) {
      n = 3, min = 0x10000, cp = c & 0x07u;
    } else {
      return false;
    }
    // The last continuation byte is at i + n, which must lie inside the string. A lone C3 gives 0
    // + 1 >= 1 and fails here, before the inner loop could read past the end.
    if (i + n >= s.size()) return false;
    for (std::size_t k = 1; k <= n; ++k) {
      const auto t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (t & 0x3Fu);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n + 1;
  }
  return true;
}

}  // namespace

std::string ShownPath(std::string_view path) {
  // GBK bytes that happen to form valid UTF-8 are taken as UTF-8, since the bytes are all there is
  // to go by.
  const std::string native = NativePath(path);
  return IsUtf8(native) ? native : GbkToUtf8(native);
}

std::string SaveFailureReason(int error) {
  switch (error) {
    case 0: return {};
    case EACCES:
    case EPERM: return "没有写入这个文件的权限。";
    case EROFS: return "磁盘是只读的。";
    case ENOSPC:
    case EDQUOT: return "磁盘已满。";
    case EFBIG: return "文件太大。";
    case ENOTDIR: return "路径中有一项不是文件夹。";
    case EISDIR: return "这个名字是一个文件夹。";
    case ENOENT: return "文件夹不存在。";
    case ENAMETOOLONG: return "文件名太长。";
    case ELOOP: return "符号链接太多或循环。";
    case EIO: return "磁盘读写错误。";
    default: return std::string("系统错误：") + std::strerror(error);
  }
}

void TellNotSaved(const std::string& path, int error) { TellNotSavedWhy(path, SaveFailureReason(error)); }

void TellNotSavedWhy(const std::string& path, const std::string& reason) {
  std::string text = "文件没有保存：" + ShownPath(path);
  if (!reason.empty()) text += "\n" + reason;
  MessageBoxKind(kBoxWarn, text);
}

std::string DataFolderPath(const std::string& name) {
  std::string path = Dat().folders[kFolderData];
  // The name is appended directly, so "d:\pwak" must become "d:\pwak\" first. An empty folder
  // stays empty, and the result does not start at a root.
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path.push_back('\\');
  UseFolder(path);
  return path + name;
}

namespace {

// The full native path of path, and the prompt pane saying the file is saved there.
std::string TellWhereSaved(const std::string& path) {
  constexpr int kPromptPane = 3;
  std::error_code ec;
  // The error_code overload keeps a failure from throwing; the native path as given is then
  // reported instead.
  std::filesystem::path full = std::filesystem::absolute(NativePath(path), ec);
  const std::string where = ec ? NativePath(path) : full.lexically_normal().string();
  Shell().SetPaneText(kPromptPane, "已保存到 " + ShownPath(where));
  return where;
}

}  // namespace

void TellSavedAt(const std::string& path) { Shell().SetTitle(TellWhereSaved(path)); }

void TellWrittenAt(const std::string& path) { TellWhereSaved(path); }

void TellNotRead(const std::string& path, std::string_view why) {
  std::string text = "文件没有读入：" + ShownPath(path);
  if (!why.empty()) text += "\n" + std::string(why);
  MessageBoxKind(kBoxWarn, text);
}

void TellReadRefused(const std::string& path, std::string_view why) {
  BeepHigh();
  TellNotRead(path, why);
}

bool ReadFileOrTell(const std::string& path, std::uint64_t maxBytes, std::vector<std::uint8_t>& bytes) {
  const std::string native = NativePath(path);
  const TFileRead read = ReadFileBounded(native, maxBytes, bytes);
  if (read == TFileRead::kUnreadable) {
    // A regular file beyond the bound is refused, with the bound; one the system cannot
    // read is only told.
    std::error_code ec;
    namespace fs = std::filesystem;
    // The order matters: file_size reports failure through ec and returns the largest value, which
    // would pass for too large, so ec is tested after it.
    const bool tooLarge = fs::is_regular_file(native, ec) && fs::file_size(native, ec) > maxBytes && !ec;
    if (tooLarge) TellReadRefused(path, FileReadSizeReason(maxBytes));
    else TellNotRead(path, kWhyUnreadable);
  }
  // A result that is neither kRead nor kUnreadable returns false with no message.
  return read == TFileRead::kRead;
}

bool EndsLinesWithCrOnly(std::span<const std::uint8_t> bytes) {
  bool cr = false;
  for (std::uint8_t b : bytes) {
    // One LF settles it, so CR LF text gives false, as does text with no line ends.
    if (b == '\n') return false;
    cr = cr || b == '\r';
  }
  return cr;
}

std::string FileFitReason(TFileFit fit) {
  switch (fit) {
    case TFileFit::kFits: return {};
    case TFileFit::kSeries: return "号型系列的数值超出文件能存的范围。";
    case TFileFit::kPieceNumber: return "分片编号超出 0 到 255。";
    case TFileFit::kCoordinate:
      // The message counts 100000 file units to the metre, and the cast drops any fraction.
      return "图形超出 ±" + std::to_string(static_cast<int>(kMaxFileCoord / 100000)) +
             " 米的范围，保存后无法再打开。请把部位移回范围内。";
  }
  return {};
}

std::string FileSizeReason(std::size_t limit) {
  // Whole megabytes, rounded down: 67108864 >> 20 shows 64, and a limit under 1048576 would show
  // 0.
  return "文件将超过 " + std::to_string(limit >> 20) + " MB，保存后无法再打开。";
}

std::string FileReadSizeReason(std::uint64_t limit) {
  return "文件超过 " + std::to_string(limit >> 20) + " MB，太大了，读不进来。";
}

bool SaveOrTellWhy(const std::string& path, std::span<const uint8_t> bytes, std::size_t maxBytes) {
  // Exactly maxBytes is still accepted. The test comes before the write, so a refusal here leaves
  // the file at path untouched.
  if (bytes.size() > maxBytes) {
    BeepHigh();
    TellNotSavedWhy(path, FileSizeReason(maxBytes));
    return false;
  }
  // If a failed save leaves this at 0, the reason is empty and the warning names only the file.
  int error = 0;
  if (!SaveFileAtomically(NativePath(path), bytes, &error)) {
    BeepHigh();
    TellNotSaved(path, error);
    return false;
  }
  return true;
}

std::string ImportRefusalReason(TExchangeRefusal why) {
  switch (why) {
    case TExchangeRefusal::kNone: return {};
    case TExchangeRefusal::kDamaged: return "文件已损坏。";
    case TExchangeRefusal::kOutOfRange:
      return "文件中有超出 ±" + std::to_string(static_cast<int>(kMaxFileCoord / 100000)) + " 米范围的坐标。";
    case TExchangeRefusal::kTooManyPoints:
      return "文件的点数超过 " + std::to_string(kMaxExchangePoints) + " 个。";
    case TExchangeRefusal::kTooManyDashes:
      return "虚线将分成 " + std::to_string(kMaxExchangeDashes) + " 段以上。";
  }
  return {};
}

void TellNotImported(const std::string& path, TExchangeRead result, std::string_view why) {
  if (result == TExchangeRead::kRead) return;
  // Only a refusal sounds the tone; other failures just show the box.
  if (result == TExchangeRead::kRefused) TellReadRefused(path, why);
  else TellNotRead(path, why);
}
