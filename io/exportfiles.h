// Writing the exchange files of the export commands: their names and the feedback of a write.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// "<folder><subfolder>NNN.<extension>" in Windows form: the size value with at least three
// digits ("%03d"); a separator is added after a folder that lacks one.
std::string ExportFilePath(const std::string& folder, const char* subfolder, int size, const char* extension);
// Writes text to the file at path (Windows form) through a temporary file beside it, its
// folder found without regard to case and made first when that is missing inside the home
// folder. The accepted tone when written and the prompt pane says where; otherwise the
// refusal tone and a warning that says why, and whatever stood at path is kept.
bool WriteExportFile(const std::string& path, std::string_view text);
// Before an export writes its files: when any of them is there already (in the folder the
// write would use), asks once whether to replace them (33005). True to go on.
bool MayReplaceExportFiles(const std::vector<std::string>& paths);
