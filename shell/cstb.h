// The status bar of the main window (three key hints, the tool's prompt, the cursor
// position, the tool's name and today's date) and the command target of the thirteen
// settings commands of the main menu. Each command opens its dialog on a copy of the values
// it edits and, after OK, writes them back and refreshes what depends on them.
#pragma once

#include <string>
#include <string_view>

#include "platform/types.h"

class TDialog;
class TPendingDialog;

// Panes of the bar.
enum : int {
  kPaneExit = 0,
  kPaneHelp = 1,
  kPaneDigitizer = 2,
  kPanePrompt = 3,
  kPanePosition = 4,
  kPaneTool = 5,
  kPaneDate = 6,
  kStatusPaneCount = 7,
};

// The settings commands.
enum : int {
  kCmdCutSetup = 32852,       // 切割设置
  kCmdPrintCalibration = 32854,  // 打印校正
  kCmdSerialPort = 34207,     // 串口定义
  kCmdMachine = 32901,        // 设备 (F6)
  kCmdOutputPort = 34032,     // 端口
  kCmdPenColours = 32902,     // 笔色
  kCmdDisplayColours = 34033, // 显示颜色
  kCmdBaseSize = 32903,       // 本码参数 (F8)
  kCmdTargetParams = 32904,   // 目标参数
  kCmdOutputSelection = 32905,  // 输出选择
  kCmdSettings = 32906,       // 设定
  kCmdOptions = 32907,        // 选项
  kCmdAdvanced = 32908,       // 高级
};

// " 2026年12月15日 星期二" style: " %4d年%2d月%2d日 星期%s"; the weekday 0 is Sunday.
std::string FormatStatusDate(int year, int month, int day, int weekday);

class CStb {
 public:
  CStb();
  virtual ~CStb();
  CStb(const CStb&) = delete;
  CStb& operator=(const CStb&) = delete;

  // Creates the bar along the bottom of the frame with its seven panes (widths 70, 52, 76,
  // the stretching prompt pane of at least 290, 76, 48, 132), writes the key hints and
  // today's local date. 1 on success.
  int Create(TWinHandle frame, int id = 0xE801);
  TWinHandle Handle() const { return bar_; }
  // Pane text (UTF-8), shown at once; nothing before Create or for a pane outside 0..6.
  void SetPaneText(int pane, std::string_view utf8);
  std::string PaneText(int pane) const;

  // 1 for the ids of the settings commands.
  static int HandlesCommand(int commandId);
  // Runs a settings command; 1 when the id was one of them, else 0 (not handled).
  int OnCommand(int commandId);

  void OnCutSetup();
  void OnPrintCalibration();
  void OnSerialPort();
  void OnMachine();
  void OnOutputPort();
  void OnPenColours();
  void OnDisplayColours();
  void OnBaseSize();
  void OnTargetParams();
  void OnOutputSelection();
  void OnSettings();
  void OnOptions();
  // By the keys held: Alt the tracer's parameters, else Ctrl arc fitting, else Shift the
  // grading standards, else the scan calibration.
  void OnAdvanced();

 protected:
  // Runs one dialog modally; its result (kIdOk or kIdCancel).
  virtual int RunDialog(TPendingDialog& dialog);
  virtual int RunDialog(TDialog& dialog);

 private:
  TWinHandle bar_ = 0;
};
