// The program's shared objects, reached through accessors: the settings object, the raster
// tracer and the document. The smoother and the stroke font have theirs in geometry/
// (Smoother(), StrokeFont()). The document's base layer installs its own at construction
// and takes them back at destruction; tests install their own with the scopes below.
#pragma once

class TDat;
class TVector;
class TDocApp;

// The installed objects; calling an accessor with nothing installed is a programming error
// (it aborts in the accessor rather than dereferencing null).
TDat& Dat();
TVector& Vector();
bool HasDat();
bool HasVector();
// The document, or null before the main frame built it and after it was destroyed.
TDocApp* Doc();

// Each installer returns the object it replaces; the caller keeps ownership.
TDat* InstallDat(TDat* dat);
TVector* InstallVector(TVector* vector);
TDocApp* InstallDoc(TDocApp* doc);
// For the calling thread only: Dat() answers with this object while one is installed (null
// takes it back). A thread that draws a band of the scene paints with a copy of its own,
// since painters set the current colour and pen width as they go.
TDat* InstallThreadDat(TDat* dat);

// Installs an object for the lifetime of the scope and puts the previous one back.
template <class T, T* (*Install)(T*)>
class GlobalScope {
 public:
  explicit GlobalScope(T& object) : previous_(Install(&object)) {}
  ~GlobalScope() { Install(previous_); }
  GlobalScope(const GlobalScope&) = delete;
  GlobalScope& operator=(const GlobalScope&) = delete;

 private:
  T* previous_;
};
using DatScope = GlobalScope<TDat, InstallDat>;
using VectorScope = GlobalScope<TVector, InstallVector>;
using DocScope = GlobalScope<TDocApp, InstallDoc>;
using ThreadDatScope = GlobalScope<TDat, InstallThreadDat>;
