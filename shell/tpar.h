// The parameter panel's drawing object, held by the document by value.
#pragma once

class TPar {
 public:
  TPar() = default;
};
