// The main program's resource set: strings, menus, accelerators, images and dialogs.
#pragma once

#include "platform/resources.h"

const TResourceSet& QolmResources();
