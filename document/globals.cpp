/*
 * Keeps the program's shared pointers without owning them. Installers swap a slot and return its
 * former content, which lets nested scopes restore in reverse order.
 */
#include "document/globals.h"

#include <cstdio>
#include <cstdlib>

namespace {
TDat* gDat = nullptr;
thread_local TDat* tThreadDat = nullptr;
TVector* gVector = nullptr;
TDocApp* gDoc = nullptr;

template <class T>
T& Checked(T* p, const char* what) {
  if (!p) {
    std::fprintf(stderr, "qolm: %s used before it was installed\n", what);
    std::abort();
  }
  return *p;
}

template <class T>
T* Swap(T*& slot, T* next) {
  // A null next is valid and empties the slot.
  T* previous = slot;
  slot = next;
  return previous;
}
}  // namespace

// The calling thread's own object wins; without one, the shared object answers, and Checked aborts
// if that is null too.
TDat& Dat() { return tThreadDat != nullptr ? *tThreadDat : Checked(gDat, "the settings object"); }
TVector& Vector() { return Checked(gVector, "the raster tracer"); }
bool HasDat() { return tThreadDat != nullptr || gDat != nullptr; }
bool HasVector() { return gVector != nullptr; }
TDocApp* Doc() { return gDoc; }

TDat* InstallDat(TDat* dat) { return Swap(gDat, dat); }
TVector* InstallVector(TVector* vector) { return Swap(gVector, vector); }
TDocApp* InstallDoc(TDocApp* doc) { return Swap(gDoc, doc); }
TDat* InstallThreadDat(TDat* dat) { return Swap(tThreadDat, dat); }
