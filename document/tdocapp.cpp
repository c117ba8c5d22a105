/*
 * Compiles TDocApp's defaulted constructor and virtual destructor once, outside the header.
 */
#include "document/tdocapp.h"

TDocApp::TDocApp() = default;
TDocApp::~TDocApp() = default;
