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
};

}  // namespace

std::span<const TMenuRow> PopupMenuRows() { return kPopupMenuRows; }
