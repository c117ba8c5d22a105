// The modal dialogs the shell opens. Each is built on the caller's stack, given its values
// through its members, run with DoModal and read back only when it ends with kIdOk (the
// document's layers open theirs through the values and run functions declared on their own
// floor, such as document/valuedlgs_values.h). The value, text, settings, serial-port,
// choice, target, scan, size, line-colour and output dialogs are built (dialogs/valuedlgs.h,
// dialogs/textdlgs.h, dialogs/setdlgs.h, dialogs/commdlg.h, dialogs/choicedlgs.h,
// dialogs/targetdlgs.h, dialogs/scandlgs.h, dialogs/sizedlgs.h, dialogs/colourdlgs.h,
// dialogs/outdlgs.h); the rest are not yet: their DoModal answers kIdCancel and changes
// nothing.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "geometry/pixels.h"
#include "model/frontstate.h"
#include "model/records.h"
#include "model/cutsettings.h"
#include "dialogs/choicedlgs.h"
#include "dialogs/colourdlgs.h"
#include "dialogs/commdlg.h"
#include "dialogs/outdlgs.h"
#include "dialogs/rowdlgs.h"
#include "dialogs/scandlgs.h"
#include "dialogs/setdlgs.h"
#include "dialogs/sizedlgs.h"
#include "dialogs/targetdlgs.h"
#include "dialogs/textdlgs.h"
#include "dialogs/valuedlgs.h"
#include "platform/dialogs.h"

struct CPrinterList;

// A dialog that is not built yet: it answers Cancel.
class TPendingDialog {
 public:
  virtual ~TPendingDialog() = default;
  virtual int DoModal() { return kIdCancel; }
};

