// Document layer TDoc: prompts, the backup timer, the printer list, the undo ring, the
// trace-continuation words, the kept size-series words, the pick state and the parameter
// panel; hit testing, the point buffer and new lines and parts.
//
// Each group of operations below is implemented in its own source file (tdoc_<topic>.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/pickstate.h"
#include "document/tdocbase.h"
#include "document/undo.h"
#include "shell/tpar.h"

// One installed printer, as the document lists them (the default first).
struct CPrinterList {
  std::string name;
  std::string port;
  int32_t isDefault = 0;
  int32_t paperWidthMm = 0;
  int32_t paperHeightMm = 0;
  int32_t widthPixels = 0;
  int32_t heightPixels = 0;
  int32_t dpiX = 0;
  int32_t dpiY = 0;
};

// Field group 16: a line trace that continues an existing part's line.
struct TTraceContinuation {
  int32_t active = 0;     // while set, FindPartAt skips the part
  int32_t words[2] = {0, 0};
  int32_t word = 0;
  TPart* part = nullptr;
};

// Field group 17: size-series words kept from the settings file for new patterns.
struct TKeptSeries {
  uint32_t flags = 0;
  int32_t sizeSystem = 0;
  int32_t shoeClass = 0;
  uint32_t labelFlags = 0;
};

class TDoc : public TDocBase {
 public:
  TDoc();
  ~TDoc() override;

  // ---- printers ----
  // ---- end printers ----

  // ---- undo ring ----
  // ---- end undo ring ----

  // ---- hit testing and pick state ----
  // ---- end hit testing and pick state ----

  // ---- point buffer, new lines and new parts ----
  // ---- end point buffer, new lines and new parts ----

  // Field group 13: prompts.
  int32_t defaultPrompt = 57345;
  uint32_t backupTimer = 0;     // 0 none
  int32_t lastPrompt = 57345;
  std::string idleText;
  // Field group 14.
  std::vector<CPrinterList> printers;
  // Field group 15.
  TUndoRing undo;
  // Field group 16.
  TTraceContinuation trace;
  // Field group 17.
  TKeptSeries kept;
  // Field group 18.
  TPickState pick;
  // Field group 19.
  TPar par;
};
