// The warning that a file was not saved, with the reason the system gave.
#pragma once

#include <string>

// Why the system refused a save (errno), as the user reads it; empty for 0.
std::string SaveFailureReason(int error);
// A warning box: the file at path (GBK) was not saved, and why when error is not 0.
void TellNotSaved(const std::string& path, int error);
