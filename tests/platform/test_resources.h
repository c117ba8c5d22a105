// A small resource set for the platform tests: strings, menus, accelerators and one
// dialog template, in the program's own shapes.
#pragma once

#include "platform/dialogs.h"
#include "platform/messages.h"
#include "platform/resources.h"

// Builds one fixed resource set on the first call and hands the same one to every later caller.
// The tables are static because the returned reference has to stay good after the function ends.
// Ids tie them together: the accelerators give commands that frameMenu also lists.
inline const TResourceSet& TestResources() {
  static const TStringEntry strings[] = {
      {33006, "提问"}, {33007, "警告"}, {33008, "提示"}, {5000, "全清背景图片？"}, {5001, "标题文字"},
  };
  // Nesting comes from row order alone: each MenuPopup row opens a level that one MenuEnd row
  // closes. Here 全选 opens inside 编辑, so 图象吸附, after the first of the two ends, belongs to 编辑
  // again.
  static const TMenuRow frameMenu[] = {
      {0, "文件[&F]", MenuPopup},
      {57601, "打开...\tF3", 0},
      {0, nullptr, MenuSeparator},
      {57665, "退出\tAlt+X", 0},
      {0, nullptr, MenuEnd},
      {0, "编辑[&E]", MenuPopup},
      {57643, "退一步\tCtrl+Z", 0},
      {0, "全选", MenuPopup},
      {34140, "所有\tCtrl+A", 0},
      {34142, "线条", 0},
      {0, nullptr, MenuEnd},
      {34068, "图象吸附", 0},
      {0, nullptr, MenuEnd},
  };
  static const TMenuRow popupMenu[] = {
      {0, "选", MenuPopup},
      {34142, "线条", 0},
      {34144, "图案", 0},
      {34145, "水平", MenuGrayed},
      {0, nullptr, MenuEnd},
      {0, "吸附", MenuPopup},
      {34068, "图象吸附", 0},
      {0, nullptr, MenuEnd},
  };
  static const TMenuResource menus[] = {{131, frameMenu}, {132, popupMenu}};
  // Each entry matches the key text of a frameMenu row, such as KeyF3 and 57601 for "打开...\tF3",
  // so change both together.
  static const TAccelEntry accels[] = {
      {KeyF3, 0, 57601}, {'X', AccelAlt, 57665}, {KeyA, AccelCtrl, 34140}, {KeyZ, AccelCtrl, 57643}};
  static const TAccelResource accelTables[] = {{131, accels}};
  static const TControlTemplate controls[] = {
      {2070, CtlStatic, "距离", {10, 12, 60, 30}},
      {2000, CtlEdit, "", {64, 10, 180, 30}, CtlStyleTabStop},
      {2020, CtlCheckBox, "中线", {10, 40, 90, 58}},
      {2060, CtlEdit, "", {100, 40, 180, 58}, CtlStyleDisabled},
      {2213, CtlGroupBox, "方式", {190, 4, 300, 70}},
      {2030, CtlRadio, "毫米", {200, 20, 290, 38}, CtlStyleGroup},
      {2031, CtlRadio, "厘米", {200, 42, 290, 60}},
      {2040, CtlListBox, "", {10, 70, 100, 120}},
      {2050, CtlComboBox, "", {110, 70, 180, 92}},
      {2115, CtlCustom, "", {110, 96, 180, 116}, 0, "TDIALOG"},
      {1, CtlDefaultButton, "确认", {190, 90, 240, 116}},
      {2, CtlButton, "取消", {250, 90, 300, 116}},
  };
  // The controls reach at most 300 across and 120 down, inside the 310 by 126 size.
  static const TDialogTemplate dist{529, "输入距离", {310, 126}, controls};
  static const TDialogTemplate* const dialogs[] = {&dist};
  static const TImageResource bitmaps[] = {{140, QOLM_TEST_DATA "/bits24.bmp"}};
  // The initialisers go by position, so the empty braces must stay to keep bitmaps and dialogs in
  // their places.
  static const TResourceSet set{strings, menus, accelTables, {}, bitmaps, {}, dialogs};
  return set;
}
