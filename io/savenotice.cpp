#include "io/savenotice.h"

#include <cerrno>
#include <cstring>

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

void TellNotSaved(const std::string& path, int error) {
  std::string text = "文件没有保存：" + GbkToUtf8(path);
  const std::string reason = SaveFailureReason(error);
  if (!reason.empty()) text += "\n" + reason;
  MessageBoxKind(kBoxWarn, text);
}
