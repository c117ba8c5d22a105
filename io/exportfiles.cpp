#include "io/exportfiles.h"

#include <cstdint>
#include <cstddef>
#include <cstdio>
#include <span>
#include <vector>

#include "io/savenotice.h"
#include "model/file/xie.h"
#include "platform/feedback.h"
#include "platform/message_box.h"
#include "geometry/paths.h"

std::string ExportFilePath(const std::string& folder, const char* subfolder, int size, const char* extension) {
  std::string path = folder;
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path.push_back('\\');
  char name[32];
  std::snprintf(name, sizeof name, "%03d.%s", size, extension);
  return path + subfolder + name;
}

namespace {

constexpr int kAskReplaceFile = 33005;

}  // namespace

bool MayReplaceExportFiles(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    std::string folder;
    PathDirectory(path, folder);
    const std::string target = folder.empty() ? path : FoundFolder(folder, HomeFolder()) + path.substr(folder.size());
    if (FileExists(target) != 0) return MessageBoxId(kAskReplaceFile, kBoxAsk) != 0;
  }
  return true;
}

bool WriteExportFile(const std::string& path, std::string_view text) {
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  // The export folders of the data folder are made at their first use, and found as on a
  // case-blind system ("DXF" is the "dxf" folder the DXF import opens).
  std::string folder;
  PathDirectory(path, folder);
  const std::string target = folder.empty() ? path : UseFolder(folder) + path.substr(folder.size());
  if (!SaveOrTellWhy(target, bytes, SIZE_MAX)) return false;
  BeepMid();
  TellWrittenAt(target);
  return true;
}
