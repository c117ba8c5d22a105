#include "geometry/filebytes.h"

#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

TFileRead ReadFileBounded(const std::string& path, std::uint64_t maxBytes, std::vector<std::uint8_t>& bytes) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    return errno == ENOENT || errno == ENOTDIR ? TFileRead::kMissing : TFileRead::kUnreadable;
  if (!S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > maxBytes) return TFileRead::kUnreadable;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return TFileRead::kUnreadable;
  // Read straight into the vector, sized for the file as measured and one byte more: a
  // file that has grown since goes on in further pieces, up to the limit.
  bytes.clear();
  bool ok = true;
  std::size_t room = static_cast<std::size_t>(st.st_size) + 1;
  for (;;) {
    const std::size_t have = bytes.size();
    bytes.resize(have + room);
    const std::size_t n = std::fread(bytes.data() + have, 1, room, f);
    bytes.resize(have + n);
    if (bytes.size() > maxBytes) {
      ok = false;
      break;
    }
    if (n < room) {
      ok = std::ferror(f) == 0;
      break;
    }
    room = 65536;
  }
  std::fclose(f);
  return ok ? TFileRead::kRead : TFileRead::kUnreadable;
}

namespace {

constexpr int kAsideNames = 1000;

// rename without replacing: RENAME_NOREPLACE where the file system knows it, else a check
// just before the rename.
bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

bool KeepFileAside(const std::string& path, std::string& keptPath) {
  for (int n = 1; n <= kAsideNames; ++n) {
    std::string name = path + ".damaged";
    if (n > 1) name += std::to_string(n);
    if (RenameNoReplace(path, name)) {
      keptPath = std::move(name);
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}
