// The fixture of the 点操作 tests on lines drawn with the input tools: the program's front
// setup (the input's buttons), and no keys, snap or other layer left to the next test.
#pragma once

#include "document/tdat.h"
#include "model/frontstate.h"
#include "tests/document/shape_fixture.h"

class PointToolFixture : public ShapeToolsFixture {
 protected:
  void SetUp() override {
    ShapeToolsFixture::SetUp();
    InitOutputSetup(doc.front.setup);
  }
  void TearDown() override {
    ReleaseKeys();
    Dat().snapModes = 0;
    Dat().currentLayer = 0;
    ShapeToolsFixture::TearDown();
  }
};
