// Menu 132, submenu by submenu in the order of their indices.
#include "resources/popupmenus.h"

namespace {

const TMenuRow kPopupMenuRows[] = {
    // 0: a motif cell of the bottom strip.
    {0, "图案区右键", MenuPopup},
    {34204, "删除此图案", 0},
    {34205, "输入标示字", 0},
    {34206, "恢复原尺寸", 0},
    {0, nullptr, MenuEnd},
    // 1: a piece position of the bottom strip.
    {0, "分片区右键", MenuPopup},
    {34043, "特性", 0},
    {34037, "默认颜色", 0},
    {34111, "生成部位", 0},
    {34106, "复制", 0},
    {34077, "内部刷新", 0},
    {32926, "删除此分片", 0},
    {34046, "共模说明", 0},
    {34056, "选号输出", 0},
    {34041, "全号输出", 0},
    {0, nullptr, MenuEnd},
    // 2: one node of the point-operations tool (Ctrl with the right button).
    {0, "点操作+ctrl", MenuPopup},
    {32835, "弧点", 0},
    {32842, "角点", 0},
    {0, nullptr, MenuSeparator},
    {32843, "接合", 0},
    {32844, "断开", 0},
    {0, nullptr, MenuSeparator},
    {32845, "重合", 0},
    {32834, "找出角点", 0},
    {32836, "找出牙尖", 0},
    {0, nullptr, MenuSeparator},
    {32837, "速绘", 0},
    {0, nullptr, MenuEnd},
    // 3: a range of nodes of the point-operations tool.
    {0, "点操作内", MenuPopup},
    {34027, "拉点", 0},
    {34026, "加点", 0},
    {34025, "减点", 0},
    {0, nullptr, MenuSeparator},
    {34024, "角点", 0},
    {0, nullptr, MenuEnd},
    // 4: a line under the free connecting line tool.
    {0, "自由连线", MenuPopup},
    {34176, "头尾镜像", 0},
    {34177, "左右镜像", 0},
    {0, nullptr, MenuSeparator},
    {32841, "长度", 0},
    {34171, "节点反序", 0},
    {0, nullptr, MenuSeparator},
    {32838, "直线", 0},
    {32839, "竖线", 0},
    {32840, "横线", 0},
    {0, nullptr, MenuEnd},
    // The assign tool's sub-commands (found by its title).
    {0, "指定", MenuPopup},
    {34053, "完成", 0},
    {0, nullptr, MenuSeparator},
    {34055, "剪齐线段", 0},
    {34057, "后对称控制", 0},
    {0, nullptr, MenuSeparator},
    {34048, "全刀加入", 0},
    {34049, "半刀加入", 0},
    {34050, "笔画加入", 0},
    {0, nullptr, MenuSeparator},
    {34051, "加入元素", 0},
    {34052, "去除元素", 0},
    {0, nullptr, MenuSeparator},
    {34059, "号标位置", 0},
    {34060, "字串", 0},
    {34095, "槽线", 0},
    {34099, "记号", 0},
    {34096, "倒角", 0},
    {0, nullptr, MenuSeparator},
    {34058, "扩边控制", 0},
    {34054, "属性", 0},
    {0, nullptr, MenuEnd},
    // 2: a line or part under the curve library tool.
    {0, "曲线库右键", MenuPopup},
    {34169, "曲线保存", 0},
    {34170, "曲线替换", 0},
    {32809, "部位保存", 0},
    {0, nullptr, MenuEnd},
    // The needle-diameter tool's right button (found by its title).
    {0, "针径", MenuPopup},
    {34094, "统一更改", 0},
    {34093, "同档更改", 0},
    {34092, "针径分档", 0},
    {0, nullptr, MenuEnd},
};

const TMenuRow kPageNodeMenuRows[] = {
    {0, "后屏节点", MenuPopup},
    {32825, "重合", 0},
    {34199, "接合", 0},
    {32837, "速绘", 0},
    {34200, "减点", 0},
    {0, nullptr, MenuEnd},
};

}  // namespace

std::span<const TMenuRow> PopupMenuRows() { return kPopupMenuRows; }
std::span<const TMenuRow> PageNodeMenuRows() { return kPageNodeMenuRows; }

int PopupSubmenuIndex(std::string_view title) {
  int index = -1;
  int depth = 0;
  for (const TMenuRow& row : PopupMenuRows()) {
    if ((row.flags & MenuPopup) != 0) {
      if (depth == 0) {
        ++index;
        if (row.text != nullptr && title == row.text) return index;
      }
      ++depth;
    } else if ((row.flags & MenuEnd) != 0) {
      --depth;
    }
  }
  return -1;
}
