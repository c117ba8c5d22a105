/*
 * Keeps a list of file paths without duplicates, newest first, loaded from and saved to numbered
 * profile entries. Menu commands and menu texts both refer to a path by its place in the list.
 */
#include "shell/recentfiles.h"

#include <algorithm>

#include "platform/system.h"

namespace {
std::string Key(int i) { return "File" + std::to_string(i + 1); }
}  // namespace

CRecentFileList::CRecentFileList(int size) : size_(std::clamp(size, 0, kRecentFileMax)) {}

// Empty and repeated entries are skipped, so the list has no gaps even if the profile does.
void CRecentFileList::ReadList() {
  entries_.clear();
  for (int i = 0; i < size_; ++i) {
    std::string path = ProfileString(kRecentFileSection, Key(i), "");
    if (path.empty() || std::find(entries_.begin(), entries_.end(), path) != entries_.end()) continue;
    entries_.push_back(std::move(path));
  }
}

// Slots past the end are written empty, or removed paths would return at the next read. With size
// 4 and two paths, File3 and File4 are blanked.
void CRecentFileList::WriteList() const {
  for (int i = 0; i < size_; ++i) {
    const std::size_t at = static_cast<std::size_t>(i);
    WriteProfileString(kRecentFileSection, Key(i), at < entries_.size() ? entries_[at] : std::string());
  }
}

void CRecentFileList::Add(const std::string& path) {
  if (path.empty() || size_ == 0) return;
  std::erase(entries_, path);
  entries_.insert(entries_.begin(), path);
  // Drops the oldest path when a new one exceeds the size.
  if (entries_.size() > static_cast<std::size_t>(size_)) entries_.resize(static_cast<std::size_t>(size_));
}

void CRecentFileList::Remove(int index) {
  if (index < 0 || index >= static_cast<int>(entries_.size())) return;
  entries_.erase(entries_.begin() + index);
}

const std::string* CRecentFileList::EntryOfCommand(int commandId) const {
  const int i = commandId - kRecentFileCommandFirst;
  if (i < 0 || i >= static_cast<int>(entries_.size())) return nullptr;
  // Points into the list, so it holds only until the list changes.
  return &entries_[static_cast<std::size_t>(i)];
}

std::string CRecentFileList::MenuText(int index) const {
  if (index < 0 || index >= static_cast<int>(entries_.size())) return {};
  return "&" + std::to_string(index + 1) + " " + entries_[static_cast<std::size_t>(index)];
}
