// Writes the seed files of the pattern-file fuzz targets, each without its signature, into
// <dir>/v65, <dir>/v63 and <dir>/v50 (the folders must exist): the every-kind fixture
// ungraded and graded and a few small patterns in the current generation, and the files the
// older readers' tests are built on.
#include <cstdio>
#include <string>
#include <vector>

#include "model/file/xie.h"
#include "model/grade.h"
#include "tests/model/every_kind_fixture.h"
#include "tests/model/old_file_writers.h"
#include "tests/support/pattern_builder.h"

namespace {

bool Save(const std::string& path, const uint8_t* data, std::size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

bool Seed(const std::string& dir, const char* name, TPattern& p) {
  ByteWriter w;
  if (!WritePatternFile(p, w)) return false;
  return Save(dir + "/v65/" + name, w.data().data() + 64, w.size() - 64);
}

bool Seed(const std::string& dir, const char* name, const std::vector<uint8_t>& bytes) {
  return Save(dir + "/" + name, bytes.data(), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  using namespace old_files;
  const std::string dir = argc > 1 ? argv[1] : ".";
  bool ok = true;
  {
    EveryKind fx;
    ok &= Seed(dir, "every_kind", fx.pattern);
    Grade(fx.pattern);
    fx.pattern.series.flags |= kSeriesSaveGraded;
    ok &= Seed(dir, "every_kind_graded", fx.pattern);
  }
  {
    TPattern p;
    ok &= Seed(dir, "empty", p);
    PatternBuilder(p).Part(1).Line({{0, 0}, {100, 0}, {100, 100}}).BasePoint({0, 0});
    ok &= Seed(dir, "two_parts", p);
  }
  ok &= Seed(dir, "v63/two_parts", WriteV63(TwoParts()));
  ok &= Seed(dir, "v63/graded_sizes", WriteV63(FullV63()));
  for (int version : {1, 2}) {
    V63File f = TwoParts();
    f.version = version;
    ok &= Seed(dir, version == 1 ? "v63/no_trailer" : "v63/short_trailer", WriteV63(f));
  }
  ok &= Seed(dir, "v50/plain", WriteV50(V50File{}));
  ok &= Seed(dir, "v50/full", WriteV50(FullV50()));
  {
    V50File f;
    f.parts[0].outline = Square();
    f.parts[0].outline[0].row = true;
    f.parts[0].outline[0].rowRec.kind = 1;
    f.parts[0].outline[0].rowRec.spacing = 50;
    ok &= Seed(dir, "v50/row_by_spacing", WriteV50(f));
  }
  if (!ok) std::fprintf(stderr, "could not write every seed under %s\n", dir.c_str());
  return ok ? 0 : 1;
}
