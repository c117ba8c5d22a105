// The scanning tool's resources: the panel (102) and the about box (100), the preview's
// pop-up menu (129), the about string (101) and the icon (128).
#include "platform/dialogs.h"
#include "platform/resources.h"
#include "scantool/brel.h"

namespace {

constexpr std::uint32_t kTab = CtlStyleTabStop;

// The preview row uses kPreviewClass, which InitInstance registers before the panel opens. The
// counter's caption is a separate, disabled control that OnInitDialog links to the counter.
const TControlTemplate kPanelControls[] = {
    {-1, CtlStatic, "文件路径", {10, 14, 70, 32}},
    {kBrelFolder, CtlEdit, "", {72, 10, 390, 32}, CtlStyleReadOnly | kTab},
    {kBrelFileList, CtlListBox, "", {10, 60, 90, 324}, kTab},
    {kBrelPreview, CtlCustom, "", {100, 60, 285, 324}, 0, kPreviewClass},
    {kBrelScan, CtlDefaultButton, "扫描[&S]", {300, 60, 390, 86}, kTab},
    {kBrelSelectScanner, CtlButton, "选择扫描仪", {300, 94, 390, 120}, kTab},
    {kIdCancel, CtlButton, "关闭[&C]", {300, 128, 390, 154}, kTab},
    {kBrelAbout, CtlButton, "关于 Brel(&A)...", {300, 162, 390, 186}, kTab},
    {kBrelCounter, CtlCustom, "", {303, 190, 316, 210}, kTab, "TDIALOG"},
    {kBrelCounterLabel, CtlCustom, "文件记数", {323, 190, 375, 210}, CtlStyleDisabled, "TBTN"},
    {kBrelPreviewBox, CtlCheckBox, "打开预览", {300, 220, 390, 238}, kTab},
};

const TControlTemplate kAboutControls[] = {
    {-1, CtlStatic, "Brel，1.0 版", {60, 16, 280, 34}},
    {-2, CtlStatic, "Qolm 鞋样系统的扫描工具", {60, 40, 280, 58}},
    {kIdOk, CtlDefaultButton, "确定", {210, 70, 280, 94}, kTab},
};

const TDialogTemplate kPanel{kBrelPanelTemplate, "快速操作面板", {400, 334}, kPanelControls};
const TDialogTemplate kAbout{kBrelAboutTemplate, "关于 Brel", {290, 104}, kAboutControls};
const TDialogTemplate* const kDialogs[] = {&kPanel, &kAbout};

// The popup row opens a submenu and the end row closes it. The preview asks for popup 0 of this
// menu, so 图象 has to remain the first one. The two command ids are those that CBmpEdit compares
// with the user's choice.
const TMenuRow kPreviewMenuRows[] = {
    {0, "图象", MenuPopup},
    {kCmdImageProperties, "图象属性", 0},
    {kCmdDeleteImage, "删除图象", 0},
    {0, nullptr, MenuEnd},
};
const TMenuResource kMenus[] = {{kPreviewMenu, kPreviewMenuRows}};
const TStringEntry kStrings[] = {{kBrelAboutString, "关于 Brel(&A)..."}};
const TImageResource kIcons[] = {{kBrelIcon, ":/brel/icons/128.png"}};

}  // namespace

const TResourceSet& BrelResources() {
  // Built once, on the first call, from arrays with static storage. InitInstance passes the
  // address of this set to SetResources, so it must outlive that call, which a static does.
  static const TResourceSet set = [] {
    TResourceSet s;
    s.strings = kStrings;
    s.menus = kMenus;
    s.icons = kIcons;
    s.dialogs = kDialogs;
    return s;
  }();
  return set;
}
