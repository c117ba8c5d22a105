#include "dialogs/services.h"

#include <algorithm>

