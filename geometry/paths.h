// File-path helpers. Stored and default paths are in Windows form ("d:\pwak\a.XIE"); they
// become native when used: a drive letter with its colon and backslash becomes the user's
// home folder, every backslash a slash.
#pragma once

#include <string>
#include <string_view>

// Whether two names are the same but for the case of ASCII letters.
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b);

// The user's home folder: $HOME, or "/" when it is unset or empty.
std::string HomeFolder();

// The native form of a path; home replaces a leading "X:\" (or "X:/" or a bare "X:").
// A path that is native already comes back unchanged.
std::string NativePath(std::string_view path, std::string_view home);
std::string NativePath(std::string_view path);

// The native form of a folder, with a trailing slash (empty for an empty folder). It is
// found as on a case-blind system: a part of the path that is not there as written is an
// existing folder of that name in another case ("DXF" finds "dxf"). A folder that does not
// exist is made, with its parents, when it lies inside the home folder: so the default
// folders ("d:\pwak\" and its subfolders) come to be at their first use, and nothing is
// made outside the user's own files.
std::string UseFolder(std::string_view folder, std::string_view home);
std::string UseFolder(std::string_view folder);
// The native folder UseFolder would use (found the same case-blind way), but nothing is made.
std::string FoundFolder(std::string_view folder, std::string_view home);

// directory becomes path up to and including its last separator (a backslash, or a slash
// in a native path); a path without one leaves directory unchanged.
void PathDirectory(const std::string& path, std::string& directory);

// 1 when an entry (file or folder) exists at the native form of path, else 0.
int FileExists(const std::string& path);
int FileExists(const std::string& path, std::string_view home);
