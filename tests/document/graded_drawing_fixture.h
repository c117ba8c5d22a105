// Patterns drawn with the input tools, graded and saved through the program's commands: the
// drawing fixture with the size outputs ready, every size display off and a folder of its
// own for the files.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "geometry/list.h"
#include "geometry/polygon.h"
#include "model/outnode.h"
#include "tests/document/shape_fixture.h"

class GradedDrawingFixture : public ShapeToolsFixture {
 protected:
  explicit GradedDrawingFixture(const char* folder) : folder_(folder) {}

  void SetUp() override {
    ShapeToolsFixture::SetUp();
    InitOutputSetup(doc.front.setup);  // the program's trace buttons and cut flags
    PrepareSizeOutput();
    Dat().displayFlags &= ~kShowAllSizes;
    dir_ = std::filesystem::temp_directory_path() / (std::string(folder_) + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    ReleaseKeys();
    std::filesystem::remove_all(dir_);
    ShapeToolsFixture::TearDown();
  }
  std::string File(const char* name) const { return (dir_ / name).string(); }

  // A closed outline drawn with the straight input, one outline line from each corner to
  // the next (Shift ends a line), closed by the right button.
  TPart* Draw(std::initializer_list<TPointF> corners) {
    Dat().inputKind = 1;
    Start(1);
    for (const TPointF* c = corners.begin(); c != corners.end(); ++c) ClickAt(*c, c == corners.begin() ? 0u : static_cast<uint32_t>(KeyStateShift));
    const TPointI close = Px(*(corners.end() - 1));
    script.Click(W(), 'R', close.x, close.y);
    Run();
    doc.SetTool(0);
    TPart* part = LastInList(doc.pattern.first.next);
    return part != nullptr && CountList(part->outlineLines) == static_cast<int>(corners.size()) ? part : nullptr;
  }
  // 提取 round the four sides of the square (1000, 1000)-(5000, 5000), finished with the
  // right button.
  void ExtractSquare() {
    Start(112);
    for (TPointF side : {TPointF{2500, 1000}, TPointF{5000, 2500}, TPointF{2500, 5000}, TPointF{1000, 2500}})
      ClickAt(side);
    script.Click(W(), 'R', Px({3000, 3000}).x, Px({3000, 3000}).y);
    Run();
    doc.SetTool(0);
  }
  // The widths of the outline paths put out on the current page, item by item.
  std::vector<float> OutlineWidths() {
    std::vector<float> widths;
    for (const TOutNode* n = doc.CurrentPageOf().paths; n != nullptr; n = n->next) {
      if (n->Kind() != kOutKindOutline) continue;
      TBoxF b;
      BoundingBox(b, n->points);
      widths.push_back(b.x1 - b.x0);
    }
    return widths;
  }

 private:
  const char* folder_;
  std::filesystem::path dir_;
};
