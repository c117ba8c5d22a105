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
};

}  // namespace

std::span<const TMenuRow> PopupMenuRows() { return kPopupMenuRows; }
