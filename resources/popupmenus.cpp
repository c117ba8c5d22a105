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
    // 2: a line or part under the curve library tool.
    {0, "曲线库右键", MenuPopup},
    {34169, "曲线保存", 0},
    {34170, "曲线替换", 0},
    {32809, "部位保存", 0},
    {0, nullptr, MenuEnd},
};

}  // namespace

std::span<const TMenuRow> PopupMenuRows() { return kPopupMenuRows; }
