#include "resources/strings.h"

namespace {

// Sorted by id.
const TStringEntry kStrings[] = {
    // ---- tag fil ----
    {33005, "复盖已有文件？"},
    // ---- end tag fil ----
    {33006, "提问"},
    {33007, "警告"},
    {33008, "提示"},
    {33021, "描入"},
    {33032, "放弃前屏所做修改？"},
    {33033, "放弃后屏所做修改？"},
    {33073, "清除扩缩结果？"},
    // ---- tag prm ----
    {33083, "确认重新计算目标参数吗？"},
    // ---- end tag prm ----
    {34019, "请选择节点, 鼠标右键或按Esc键退出."},
    {34020, "请选择部位！"},
    {34027, "选择被定距的元素..."},
    {34028, "选择做固定用的基点..."},
    {34029, "选择对称轴..."},
    {35901, "自定义尺寸的宽度和高度须为大于 0 且不超过 10 米的数字。"},
};

}  // namespace

std::span<const TStringEntry> MainStrings() { return kStrings; }
