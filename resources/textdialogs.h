// Dialog templates of text entry: 请输入字串 (531) and the text library list 字串选择
// (530), with the ids of their controls.
#pragma once

#include <span>

#include "platform/dialogs.h"

inline constexpr int kTxtInpTemplateId = 531;
inline constexpr int kTxtSlctTemplateId = 530;

// 请输入字串.
inline constexpr int kTxtInpText = 2002;
inline constexpr int kTxtInpLibrary = 2053;    // 字串选择: opens the list
inline constexpr int kTxtInpDirection = 2102;  // 横排 0, 竖排 1
inline constexpr int kTxtInpWidth = 2000;
inline constexpr int kTxtInpHeight = 2001;
inline constexpr int kTxtInpWidthLabel = 2070;
inline constexpr int kTxtInpHeightLabel = 2071;

// 字串选择: the list of library texts.
inline constexpr int kTxtSlctList = 2063;

const TDialogTemplate& TxtInpTemplate();
const TDialogTemplate& TxtSlctTemplate();
// The two, for the program's resource set.
std::span<const TDialogTemplate* const> TextDialogTemplates();
