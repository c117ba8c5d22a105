/*
 * Checks the program's real menu rows and accelerator table against known commands. The structure
 * test walks the rows directly, while the text and key tests look things up by id in the installed
 * resource set. Those two therefore begin with a ResourceSetScope, which must outlive their
 * lookups.
 */
#include "resources/menus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/messages.h"
#include "resources/qolm_resources.h"

namespace {

// Installs the program's resources and keeps the set they replaced. The destructor puts that set
// back even when a failed ASSERT leaves the test early.
struct ResourceSetScope {
  ResourceSetScope() : previous(SetResources(&QolmResources())) {}
  ~ResourceSetScope() { SetResources(previous); }
  const TResourceSet* previous;
};

TEST(MainMenu, PopupsAreBalancedAndIdsUnique) {
  for (std::span<const TMenuRow> rows : {MainMenuRows(), BackMenuRows()}) {
    int depth = 0;
    std::vector<int> ids;
    for (const TMenuRow& r : rows) {
      if (r.flags & MenuPopup) ++depth;
      if (r.flags & MenuEnd) --depth;
      // Checked at every row, since a stray MenuEnd followed by a later popup could still add up
      // to 0.
      ASSERT_GE(depth, 0);
      if (r.id != 0) ids.push_back(r.id);
    }
    EXPECT_EQ(depth, 0);
    std::sort(ids.begin(), ids.end());
    // Sorting brings equal ids together, so finding no equal neighbours means there are no
    // duplicates.
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
  }
  // The back screen's menu is the main menu with its own names and two more items.
  EXPECT_EQ(BackMenuRows().size(), MainMenuRows().size() + 3);
}

TEST(MainMenu, ItemTextsByCommand) {
  ResourceSetScope scope;
  const struct { int id; const char* text; } rows[] = {
      {32864, "曲线"}, {57601, "打开..."}, {34137, "关闭吸附"}, {34164, "两点圆弧"},
      {34207, "串口定义"}, {32908, "高级"}, {57664, "关于 QOLM..."}, {34173, "固定省"}, {34167, "加裥"},
  };
  for (const auto& r : rows) EXPECT_EQ(MenuItemText(kMainMenuId, r.id), r.text) << r.id;
  EXPECT_EQ(MenuItemText(kMainMenuId, 1), "");
  EXPECT_EQ(MenuItemText(kBackMenuId, 34072), "长方形");
  EXPECT_EQ(MenuItemText(kBackMenuId, 32830), "连角");
  EXPECT_EQ(MenuItemText(kBackMenuId, 32864), "曲线");
  // The same id has a text in the back menu above, so the lookup must keep to the menu it is
  // given.
  EXPECT_EQ(MenuItemText(kMainMenuId, 32830), "");
}

TEST(MainAccelerators, KeysGiveTheirCommands) {
  ResourceSetScope scope;
  const TAccelResource* table = FindAccelerators(kMainAccelId);
  ASSERT_NE(table, nullptr);
  const struct { std::uint32_t key, mods; int command; } rows[] = {
      {'1', AccelCtrl, 34068}, {'1', AccelAlt, 32778}, {'9', AccelAlt, 32786},
      {'2', AccelCtrl, 32787}, {'9', AccelCtrl, 32794}, {KeyF3, 0, 57601},
      {KeyF3, AccelCtrl, 32801}, {KeyF10, 0, 32893}, {KeyHome, AccelCtrl, 34129},
      {KeyInsert, AccelCtrl, 32833}, {KeyTab, AccelShift, 32917}, {'X', AccelAlt, 57665},
      {'Z', AccelCtrl, 57643},
  };
  // Modifiers are part of the match: '1' gives 34068 with Ctrl but 32778 with Alt.
  for (const auto& r : rows) EXPECT_EQ(AccelCommand(*table, r.key, r.mods), r.command) << r.command;
  // Z is bound with Ctrl; without it the result is 0, meaning no command.
  EXPECT_EQ(AccelCommand(*table, 'Z', 0), 0);
  EXPECT_EQ(MainAccelerators().size(), 48u);
}

}  // namespace
