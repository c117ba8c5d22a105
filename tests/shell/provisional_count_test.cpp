// The per-size dialogs that give a series without a size count one for their layout: when
// they store nothing they leave the series as they found it, its current index included
// (目标参数 cancelled on a pattern without sizes moved the size shown with no undo step).
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "dialogs/ctrldlgs.h"
#include "dialogs/targetdlgs.h"
#include "model/records.h"
#include "platform/dialogs.h"
#include "resources/ctrldialogs.h"
#include "tests/shell/dialog_fixture.h"

namespace {

class ProvisionalCount : public TDialogTest {
 protected:
  void SetUp() override {
    TDialogTest::SetUp();
    RegisterPlainClasses({kSizeCellClass, kSizeLabelClass});
  }
};

TEST_F(ProvisionalCount, ADialogThatStoresNothingLeavesTheSeriesAsItWas) {
  std::vector<uint8_t> codes;
  TFixDist rule;
  struct Row {
    const char* name;
    int answer;
    std::function<void(TSizeSeries&, int)> run;
  } rows[] = {
      {"目标参数 cancelled", kIdCancel,
       [this](TSizeSeries& s, int answer) {
         CDstPrm dlg(s);
         EXPECT_EQ(s.count, 5);
         Run(dlg, [answer](TDialog& d) { d.UserClick(answer); });
       }},
      {"目标参数 confirmed unchanged", kIdOk,
       [this](TSizeSeries& s, int answer) {
         CDstPrm dlg(s);
         Run(dlg, [answer](TDialog& d) { d.UserClick(answer); });
       }},
      {"分片共模说明 cancelled", kIdCancel,
       [&, this](TSizeSeries& s, int answer) {
         CPrmSha dlg(s, codes, 1, {400, 300});
         Run(dlg, [answer](TDialog& d) { d.UserClick(answer); });
       }},
      {"定距参数 cancelled", kIdCancel,
       [&, this](TSizeSeries& s, int answer) {
         CPrmSlave dlg(s, rule, {400, 300});
         Run(dlg, [answer](TDialog& d) { d.UserClick(answer); });
       }},
  };
  for (const Row& r : rows) {
    TSizeSeries s;
    s.smallest = 200;
    s.largest = 240;
    s.step = 10;
    s.base = 220;  // index 2 of the five sizes
    s.count = 0;
    s.current = 0;
    r.run(s, r.answer);
    EXPECT_EQ(s.count, 0) << r.name;
    EXPECT_EQ(s.current, 0) << r.name;
    EXPECT_TRUE(s.targets.empty()) << r.name;
  }
}

}  // namespace
