#include "io/savenotice.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "geometry/paths.h"
#include "model/file/readfinish.h"
#include "platform/feedback.h"
#include "platform/message_box.h"
#include "platform/system.h"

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
  std::string text = "文件没有保存：" + GbkToUtf8(path);
  if (!reason.empty()) text += "\n" + reason;
  MessageBoxKind(kBoxWarn, text);
}

std::string FileFitReason(TFileFit fit) {
  switch (fit) {
    case TFileFit::kFits: return {};
    case TFileFit::kSeries: return "号型系列的数值超出文件能存的范围。";
    case TFileFit::kPieceNumber: return "分片编号超出 0 到 255。";
    case TFileFit::kCoordinate:
      return "图形超出 ±" + std::to_string(static_cast<int>(kMaxFileCoord / 100000)) +
             " 米的范围，保存后无法再打开。请把部位移回范围内。";
  }
  return {};
}

std::string FileSizeReason(std::size_t limit) {
  return "文件将超过 " + std::to_string(limit >> 20) + " MB，保存后无法再打开。";
}

bool SaveOrTellWhy(const std::string& path, std::span<const uint8_t> bytes, std::size_t maxBytes) {
  if (bytes.size() > maxBytes) {
    BeepHigh();
    TellNotSavedWhy(path, FileSizeReason(maxBytes));
    return false;
  }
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

void TellNotImported(const std::string& path, TExchangeRefusal why) {
  if (why == TExchangeRefusal::kNone) return;
  BeepHigh();
  if (why == TExchangeRefusal::kDamaged) return;
  MessageBoxKind(kBoxWarn, "文件没有转入：" + GbkToUtf8(path) + "\n" + ImportRefusalReason(why));
}
