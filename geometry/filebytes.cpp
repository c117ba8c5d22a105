#include "geometry/filebytes.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

TFileRead ReadFileBounded(const std::string& path, std::uint64_t maxBytes, std::vector<std::uint8_t>& bytes) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    return errno == ENOENT || errno == ENOTDIR ? TFileRead::kMissing : TFileRead::kUnreadable;
  if (!S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > maxBytes) return TFileRead::kUnreadable;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return TFileRead::kUnreadable;
  bytes.clear();
  std::uint8_t buf[4096];
  bool ok = true;
  for (;;) {
    const std::size_t n = std::fread(buf, 1, sizeof buf, f);
    bytes.insert(bytes.end(), buf, buf + n);
    // The file may have grown since it was measured.
    if (bytes.size() > maxBytes) {
      ok = false;
      break;
    }
    if (n < sizeof buf) {
      ok = std::ferror(f) == 0;
      break;
    }
  }
  std::fclose(f);
  return ok ? TFileRead::kRead : TFileRead::kUnreadable;
}
