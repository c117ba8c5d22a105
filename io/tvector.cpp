/*
 * Defines the tracer's constructor and destructor, both defaulted, without further steps.
 */
#include "io/tvector.h"

TVector::TVector() = default;
TVector::~TVector() = default;
