// Writes the seed files of the pattern-file fuzz target (each without its signature): the
// every-kind fixture ungraded and graded, and a few small patterns.
#include <cstdio>
#include <string>
#include <vector>

#include "model/file/xie.h"
#include "model/grade.h"
#include "tests/model/every_kind_fixture.h"
#include "tests/support/pattern_builder.h"

namespace {

void Seed(const std::string& dir, const char* name, TPattern& p) {
  ByteWriter w;
  if (!WritePatternFile(p, w)) return;
  if (FILE* f = std::fopen((dir + "/" + name).c_str(), "wb")) {
    std::fwrite(w.data().data() + 64, 1, w.size() - 64, f);
    std::fclose(f);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : ".";
  {
    EveryKind fx;
    Seed(dir, "every_kind", fx.pattern);
    Grade(fx.pattern);
    fx.pattern.series.flags |= kSeriesSaveGraded;
    Seed(dir, "every_kind_graded", fx.pattern);
  }
  {
    TPattern p;
    Seed(dir, "empty", p);
    PatternBuilder(p).Part(1).Line({{0, 0}, {100, 0}, {100, 100}}).BasePoint({0, 0});
    Seed(dir, "two_parts", p);
  }
  return 0;
}
