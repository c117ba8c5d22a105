// The main program's string table (ids and the program's own texts).
#pragma once

#include <span>

#include "platform/resources.h"

std::span<const TStringEntry> MainStrings();
