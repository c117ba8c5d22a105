/*
 * Turns stored Windows-style paths into native ones and looks up or creates what they name. A
 * folder passes through three steps: the drive prefix and backslashes are rewritten, each part is
 * matched against the disk without regard to case, and a folder still absent is created if it lies
 * below home. File lookups take just the first step, then test for one entry or scan a folder for
 * a pattern. File-system calls report through error codes, so a failed lookup reads as absent.
 */
#include "geometry/paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

inline bool IsDriveLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Windows file-search matching of one name: '*' any run, '?' any one character.
bool WildcardMatch(std::string_view pattern, std::string_view name) {
  // star is the last '*' met and mark the name position where its run ends. On a mismatch that run
  // grows by one character and matching resumes after the star: "*ab" on "aab" fails at the second
  // 'a', retries with mark 1 and matches.
  std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// A native folder path (ending in '/') as a case-blind file system finds it: each part that
// is not there as written becomes the parent's folder of that name without regard to case
// (the first in name order), while there is one. The rest stays as written.
std::string FindFolderIgnoringCase(const std::string& native) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::is_directory(native, ec)) return native;
  // native must not be empty here; FoundFolder ensures that by returning early for an empty folder
  // and adding the slash.
  std::string found = native.front() == '/' ? "/" : "";
  std::size_t from = found.size();
  while (from < native.size()) {
    std::size_t end = native.find('/', from);
    if (end == std::string::npos) end = native.size();
    const std::string part = native.substr(from, end - from);
    from = end + 1;
    if (part.empty()) continue;
    if (part == "." || part == ".." || fs::is_directory(found + part, ec)) {
      found += part + "/";
      continue;
    }
    std::string match;
    fs::directory_iterator it(found.empty() ? "." : found, ec), last;
    for (; !ec && it != last; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      std::error_code kind;
      // Directory order is unspecified, so the smallest name is kept to give the same answer on
      // each run.
      if (EqualIgnoringAsciiCase(name, part) && it->is_directory(kind) && (match.empty() || name < match))
        match = name;
    }
    // from is already one past this part's slash, so stepping back by its length and one reaches
    // its start: in "/a/B/" part "B" leaves from at 5, and 5 - 1 - 1 = 3.
    if (match.empty()) return found + native.substr(from - part.size() - 1);
    found += match + "/";
  }
  return found;
}

}  // namespace

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return "/";
  return home;
}

std::string NativePath(std::string_view path, std::string_view home) {
  std::string out;
  // The letter itself is dropped, so "c:\x" and "d:\x" name the same file: with home "/home/u"
  // both give "/home/u/x".
  if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':') {
    out.assign(home);
    path.remove_prefix(2);
    if (!path.empty() && (path[0] == '\\' || path[0] == '/')) path.remove_prefix(1);
    if (out.empty() || out.back() != '/') out.push_back('/');
  }
  for (char c : path) out.push_back(c == '\\' ? '/' : c);
  return out;
}

std::string NativePath(std::string_view path) { return NativePath(path, HomeFolder()); }

std::string FoundFolder(std::string_view folder, std::string_view home) {
  if (folder.empty()) return {};
  std::string native = NativePath(folder, home);
  if (native.back() != '/') native.push_back('/');
  return FindFolderIgnoringCase(native);
}

std::string UseFolder(std::string_view folder, std::string_view home) {
  if (folder.empty()) return {};
  const std::string native = FoundFolder(folder, home);
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::is_directory(native, ec)) return native;
  // Only below the home folder, after "." and ".." are resolved.
  const fs::path inside = fs::path(native).lexically_normal();
  const fs::path base = fs::path(std::string(home)).lexically_normal();
  // A home of "/", which HomeFolder returns when HOME is unset, would contain every absolute path,
  // so nothing is made then.
  if (base.empty() || base == base.root_path() || !inside.is_absolute()) return native;
  auto b = base.begin(), i = inside.begin();
  // Comparing whole components keeps "/home/u2" from counting as inside "/home/u". A trailing
  // slash on home yields an empty last component, which ends the loop.
  for (; b != base.end() && !b->empty(); ++b, ++i)
    if (i == inside.end() || *i != *b) return native;
  // A failure here is not reported; the caller gets the path either way.
  fs::create_directories(inside, ec);
  return native;
}

std::string UseFolder(std::string_view folder) { return UseFolder(folder, HomeFolder()); }

void PathDirectory(const std::string& path, std::string& directory) {
  const std::size_t cut = path.find_last_of("\\/");
  if (cut == std::string::npos) return;
  directory = path.substr(0, cut + 1);
}

int FileExists(const std::string& path, std::string_view home) {
  if (path.empty()) return 0;
  namespace fs = std::filesystem;
  const std::string native = NativePath(path, home);
  std::error_code ec;
  const std::size_t slash = native.find_last_of('/');
  std::string name = slash == std::string::npos ? native : native.substr(slash + 1);
  if (name.find_first_of("*?") == std::string::npos) {
    // symlink_status does not follow links, so a link whose target is gone still counts as an
    // entry.
    return fs::exists(fs::symlink_status(native, ec)) ? 1 : 0;
  }
  // A search pattern in the last component: any matching entry of the folder ("*.*", as
  // in a Windows file search, matches names without a dot too).
  if (name == "*.*") name = "*";
  const std::string folder = slash == std::string::npos ? std::string(".") : native.substr(0, slash + 1);
  // A folder that cannot be opened sets ec, which skips the loop and gives 0.
  fs::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    if (WildcardMatch(name, it->path().filename().string())) return 1;
  }
  return 0;
}

int FileExists(const std::string& path) { return FileExists(path, HomeFolder()); }
