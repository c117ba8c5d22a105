#include "document/tdoc.h"

#include <utility>

#include "platform/printers.h"

// Prompts, panel, trace and pick words start from their declarations; the printer list is
// filled once; the undo ring is 32 nodes in a closed circle with all three pointers on the
// first.
TDoc::TDoc() {
  EnumeratePrinters();

  TUndoNode* first = nullptr;
  TUndoNode* last = nullptr;
  for (int i = 0; i < kUndoNodes; ++i) {
    auto* node = new TUndoNode;
    if (first == nullptr) {
      first = node;
    } else {
      last->next = node;
      node->previous = last;
    }
    last = node;
  }
  last->next = first;
  first->previous = last;
  undo.oldest = undo.current = undo.head = first;
}

TDoc::~TDoc() {
  FreePrinters();
  ClearUndoRing();
  if (undo.oldest != nullptr) {
    // Open the ring before the oldest node and delete from the oldest onwards; each node's
    // pattern frees what it still holds.
    undo.oldest->previous->next = nullptr;
    TUndoNode* node = undo.oldest;
    while (node != nullptr) {
      TUndoNode* next = node->next;
      delete node;
      node = next;
    }
  }
  undo.oldest = undo.current = undo.head = nullptr;
}

void TDoc::AddPrinter(std::vector<CPrinterList>& list, CPrinterList entry) {
  if (entry.isDefault)
    list.insert(list.begin(), std::move(entry));
  else
    list.push_back(std::move(entry));
}

void TDoc::EnumeratePrinters() {
  for (const TPrinterInfo& info : ::EnumeratePrinters()) {
    CPrinterList entry;
    entry.name = info.name;
    entry.description = info.description;
    entry.port = info.port;
    entry.isDefault = info.isDefault ? 1 : 0;
    entry.paperWidthMm = info.paperWidthMm;
    entry.paperHeightMm = info.paperHeightMm;
    entry.widthPixels = info.widthPixels;
    entry.heightPixels = info.heightPixels;
    entry.dpiX = info.dpiX;
    entry.dpiY = info.dpiY;
    AddPrinter(printers, std::move(entry));
  }
}

void TDoc::FreePrinters() { printers.clear(); }
