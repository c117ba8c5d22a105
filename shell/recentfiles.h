// The recent-file list of the File menu: up to 16 paths, newest first, kept in the profile
// under "Recent File List" as "File1", "File2", ... Its entries are the commands 57616 to
// 57631 (the first entry 57616).
#pragma once

#include <string>
#include <vector>

inline constexpr int kRecentFileCommandFirst = 57616;
inline constexpr int kRecentFileCommandLast = 57631;
inline constexpr int kRecentFileMax = kRecentFileCommandLast - kRecentFileCommandFirst + 1;
inline constexpr const char* kRecentFileSection = "Recent File List";

class CRecentFileList {
 public:
  // size is clamped to 0..16 (a stored count outside that range must not reach past the
  // list's command ids).
  explicit CRecentFileList(int size);

  int Size() const { return size_; }
  const std::vector<std::string>& Entries() const { return entries_; }

  // Reads the entries from the profile (empty and missing keys skipped, duplicates kept once).
  void ReadList();
  // Writes every slot ("File1" .. "File<size>"; slots past the entries are emptied).
  void WriteList() const;
  // Moves the path to the front (adding it when new, dropping the oldest when full).
  // Nothing for an empty path or a list of size 0.
  void Add(const std::string& path);
  // Removes entry i; nothing for an index outside the list.
  void Remove(int index);
  // The entry of a command 57616.., or null for an id outside the entries.
  const std::string* EntryOfCommand(int commandId) const;
  // The menu text of entry i: "&1 path" (UTF-8).
  std::string MenuText(int index) const;

 private:
  int size_;
  std::vector<std::string> entries_;
};
