// Whole-file saves that never leave a torn file or a stray temporary behind.
//
// The bytes go to a temporary file in the target's folder, are flushed, and the temporary is
// renamed over the target; the folder is flushed after the rename. On Linux the temporary is
// an unnamed O_TMPFILE file, so a save killed while it writes leaves nothing; it is named
// ".qolm-<pid>-<random>.tmp" only once it holds everything, for the rename. Where the file
// system has no unnamed files it has that name from the start. So a save killed between
// writing and renaming (or while writing, without unnamed files) leaves its named
// temporary, as large as the file: one whose process is gone is removed by the next save
// into that folder, and by RemoveStaleSaveTemporaries, which the program runs at start for
// the folders it saves into.
#include "model/file/xie.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

constexpr std::string_view kTempPrefix = ".qolm-";
constexpr std::string_view kTempSuffix = ".tmp";
// As the kernel bounds symbolic-link chains.
constexpr int kMaxLinkDepth = 40;
constexpr int kNameAttempts = 100;

// A file descriptor closed when it goes out of scope.
class TFd {
 public:
  explicit TFd(int fd = -1) : fd_(fd) {}
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  ~TFd() { Close(); }
  int Get() const { return fd_; }
  // Closes now; the result of close(2).
  int Close() {
    if (fd_ < 0) return 0;
    const int r = ::close(fd_);
    fd_ = -1;
    return r;
  }

 private:
  int fd_;
};

// write(2) until every byte is out; false on any error (errno set).
bool WriteAll(int fd, std::span<const uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Folder and name of a path; the folder is "." for a bare name, "/" for a name at the root.
void SplitPath(const std::string& path, std::string& folder, std::string& name) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    folder = ".";
    name = path;
  } else {
    folder = slash == 0 ? std::string("/") : path.substr(0, slash);
    name = path.substr(slash + 1);
  }
}

// The file a save to path writes: path itself, or the end of its chain of symbolic links
// (which need not exist yet). False with errno on a loop or an unreadable link.
bool ResolveLinks(const std::string& path, std::string& target) {
  target = path;
  for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0) return errno == ENOENT;
    if (!S_ISLNK(st.st_mode)) return true;
    std::vector<char> buffer(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = ::readlink(target.c_str(), buffer.data(), buffer.size());
    if (n < 0) return false;
    if (static_cast<std::size_t>(n) >= buffer.size()) {  // grew since the lstat: try again
      continue;
    }
    std::string link(buffer.data(), static_cast<std::size_t>(n));
    if (link.empty()) {
      errno = ENOENT;
      return false;
    }
    if (link.front() != '/') {
      std::string folder, name;
      SplitPath(target, folder, name);
      link = folder + "/" + link;
    }
    target = std::move(link);
  }
  errno = ELOOP;
  return false;
}

bool IsTempName(std::string_view name, long& pid) {
  if (name.size() <= kTempPrefix.size() + kTempSuffix.size()) return false;
  if (name.substr(0, kTempPrefix.size()) != kTempPrefix) return false;
  if (name.substr(name.size() - kTempSuffix.size()) != kTempSuffix) return false;
  const std::string_view rest = name.substr(kTempPrefix.size());
  const std::size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string_view::npos) return false;
  pid = 0;
  for (char c : rest.substr(0, dash)) {
    if (c < '0' || c > '9' || pid > 99999999) return false;
    pid = pid * 10 + (c - '0');
  }
  return pid > 0;
}

// Removes the temporaries of saves into this folder whose process no longer runs. Those of
// running processes (this one included) may be saves in progress and stay.
void RemoveStaleTemporaries(int dirFd) {
  const int scanFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (scanFd < 0) return;
  DIR* dir = ::fdopendir(scanFd);
  if (dir == nullptr) {
    ::close(scanFd);
    return;
  }
  const long self = static_cast<long>(::getpid());
  std::vector<std::string> stale;
  while (const dirent* e = ::readdir(dir)) {
    long pid = 0;
    if (!IsTempName(e->d_name, pid) || pid == self) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    stale.emplace_back(e->d_name);
  }
  ::closedir(dir);
  for (const std::string& name : stale) {
    struct stat st {};
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      ::unlinkat(dirFd, name.c_str(), 0);
  }
}

std::string TempName(std::mt19937_64& random) {
  char name[64];
  std::snprintf(name, sizeof name, "%.*s%ld-%012llx%.*s", static_cast<int>(kTempPrefix.size()),
                kTempPrefix.data(), static_cast<long>(::getpid()),
                static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull),
                static_cast<int>(kTempSuffix.size()), kTempSuffix.data());
  return name;
}

std::mt19937_64 Seeded() {
  std::random_device device;
  return std::mt19937_64((static_cast<uint64_t>(device()) << 32) ^ device() ^
                         static_cast<uint64_t>(::getpid()));
}

// Gives the unnamed file fd a fresh temporary name in the folder; false with errno when
// this file system or process cannot link it.
bool LinkUnnamed(int fd, int dirFd, std::string& tempName) {
  std::mt19937_64 random = Seeded();
  char procPath[64];
  std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", fd);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    tempName = TempName(random);
    if (::linkat(AT_FDCWD, procPath, dirFd, tempName.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno == EEXIST) continue;
    // Without /proc, AT_EMPTY_PATH does the same where the process may use it.
    if (::linkat(fd, "", dirFd, tempName.c_str(), AT_EMPTY_PATH) == 0) return true;
    if (errno != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}

// A new named temporary in the folder, open for writing.
int CreateNamed(int dirFd, mode_t mode, std::string& tempName) {
  std::mt19937_64 random = Seeded();
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    tempName = TempName(random);
    const int fd = ::openat(dirFd, tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Gives the open file its mode, writes bytes and flushes them; false with errno.
bool WriteFlush(int fd, mode_t mode, std::span<const uint8_t> bytes) {
  return ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
}

// Closes file keeping errno as the failure before it.
bool CloseFailed(TFd& file) {
  const int code = errno;
  file.Close();
  errno = code;
  return false;
}

// The bytes in a flushed temporary of the folder, named tempName. An unnamed file gets its
// name only once it holds everything; where that is not possible a named one is written.
// False with errno, nothing left behind, when neither could be written.
bool WriteTemporary(int dirFd, mode_t mode, std::span<const uint8_t> bytes, std::string& tempName) {
  tempName.clear();
  {
    TFd file(::openat(dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    if (file.Get() >= 0) {
      // A failed write drops the unnamed file with its descriptor.
      if (!WriteFlush(file.Get(), mode, bytes)) return CloseFailed(file);
      if (LinkUnnamed(file.Get(), dirFd, tempName)) {
        if (file.Close() == 0) return true;
        const int code = errno;
        ::unlinkat(dirFd, tempName.c_str(), 0);
        errno = code;
        return false;
      }
    }
  }
  TFd file(CreateNamed(dirFd, mode, tempName));
  if (file.Get() < 0) return false;
  if (WriteFlush(file.Get(), mode, bytes) && file.Close() == 0) return true;
  CloseFailed(file);
  const int code = errno;
  ::unlinkat(dirFd, tempName.c_str(), 0);
  errno = code;
  return false;
}

bool Fail(int* error, int code) {
  if (error != nullptr) *error = code != 0 ? code : EIO;
  return false;
}

}  // namespace

void RemoveStaleSaveTemporaries(const std::string& folder) {
  if (folder.empty()) return;
  TFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Get() >= 0) RemoveStaleTemporaries(dir.Get());
}

bool SaveFileAtomically(const std::string& path, std::span<const uint8_t> bytes, int* error) {
  if (error != nullptr) *error = 0;
  if (path.empty()) return Fail(error, ENOENT);
  std::string target;
  if (!ResolveLinks(path, target)) return Fail(error, errno);
  std::string folder, name;
  SplitPath(target, folder, name);
  if (name.empty()) return Fail(error, EISDIR);

  // A replaced file keeps its permissions; a new one gets the usual 0644. A file the user may
  // not write, read-only for everyone included, is not replaced.
  mode_t mode = 0644;
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return Fail(error, EISDIR);
    if (!S_ISREG(st.st_mode)) return Fail(error, EINVAL);
    if (::access(target.c_str(), W_OK) != 0) return Fail(error, errno);
    if ((st.st_mode & 0222) == 0) return Fail(error, EACCES);
    mode = st.st_mode & 07777;
  } else if (errno != ENOENT) {
    return Fail(error, errno);
  }

  TFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Get() < 0) return Fail(error, errno);
  RemoveStaleTemporaries(dir.Get());

  std::string tempName;
  if (!WriteTemporary(dir.Get(), mode, bytes, tempName)) return Fail(error, errno);
  if (::renameat(dir.Get(), tempName.c_str(), dir.Get(), name.c_str()) != 0) {
    const int code = errno;
    ::unlinkat(dir.Get(), tempName.c_str(), 0);
    return Fail(error, code);
  }
  // The rename reaches the disk with the folder; a folder that cannot be flushed (EINVAL on
  // some file systems) holds the new file all the same.
  if (::fsync(dir.Get()) != 0 && errno == EIO) return Fail(error, EIO);
  return true;
}
