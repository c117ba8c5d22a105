/*
 * Lays out the serial-port dialog and offers it through a span of one template, as the table and
 * the template have internal linkage.
 */
#include "resources/commdialog.h"

namespace {

constexpr std::uint32_t kTab = CtlStyleTabStop;

// A list with its label to the left.
#define COMBO_ROW(label_id, label, id, y) \
  {label_id, CtlStatic, label, {10, y + 3, 90, y + 21}}, {id, CtlComboBox, "", {92, y, 250, y + 24}, kTab}

// The ids are plain numbers here and must match the header's constants, such as 2102 for
// kCommBaud. Rows start 30 apart, and each label takes the next negative id, -1 to -9.
const TControlTemplate kSetCommControls[] = {
    COMBO_ROW(-1, "波特率:", 2102, 10),
    COMBO_ROW(-2, "数据位:", 2103, 40),
    COMBO_ROW(-3, "奇偶校验:", 2104, 70),
    COMBO_ROW(-4, "停止位:", 2105, 100),
    COMBO_ROW(-5, "端口:", 2194, 130),
    {-6, CtlStatic, "或设备:", {10, 163, 90, 181}},
    {2196, CtlEdit, "", {92, 160, 250, 182}, kTab},
    COMBO_ROW(-7, "数据格式:", 2195, 190),
    {-8, CtlStatic, "分辨率", {10, 223, 90, 241}},
    {2000, CtlEdit, "", {92, 220, 250, 242}, kTab},
    COMBO_ROW(-9, "范围", 2106, 250),
    {2020, CtlCheckBox, "启用", {10, 284, 120, 302}, kTab},
    {kIdOk, CtlDefaultButton, "确认", {92, 312, 166, 338}, kTab},
    {kIdCancel, CtlButton, "取消", {176, 312, 250, 338}, kTab},
};

#undef COMBO_ROW

const TDialogTemplate kSetComm{kSetCommTemplateId, "串口定义", {260, 348}, kSetCommControls};
const TDialogTemplate* const kAll[] = {&kSetComm};

}  // namespace

std::span<const TDialogTemplate* const> CommDialogTemplates() { return kAll; }
