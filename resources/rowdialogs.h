// Dialog templates of the point-row dialog 排点参数 (550) and the seam-allowance dialog
// 自动扩边 (549), with the ids of their controls.
#pragma once

#include <span>

#include "platform/dialogs.h"

inline constexpr int kPrmDzsTemplateId = 550;
inline constexpr int kPrmSideTemplateId = 549;

// 排点参数
inline constexpr int kDzsMain = 2000;          // count or spacing
inline constexpr int kDzsDiameter = 2001;
inline constexpr int kDzsOffset = 2002;
inline constexpr int kDzsStartExt = 2003;
inline constexpr int kDzsEndExt = 2004;
inline constexpr int kDzsResult = 2005;        // read-only computed result
inline constexpr int kDzsFurther = 2006;       // further distance (by spacing)
inline constexpr int kDzsMainLabel = 2070;
inline constexpr int kDzsChoice = 2102;
inline constexpr int kDzsInterval = 2115;      // size interval spinner
inline constexpr int kDzsCountChange = 2116;   // count change spinner
inline constexpr int kDzsInsertMode = 2192;    // text selector
inline constexpr int kDzsDropFirst = 2020;
inline constexpr int kDzsDropLast = 2021;
inline constexpr int kDzsCut = 2022;
inline constexpr int kDzsFold = 2025;

// 自动扩边
inline constexpr int kSideWidth = 2000;
inline constexpr int kSideOwn = 2107;          // 自选
inline constexpr int kSideOverlap = 2108;      // 搭边
inline constexpr int kSideFold = 2109;         // 折边
inline constexpr int kSideTrim = 2110;         // 修边
inline constexpr int kSideLasting = 2111;      // 帮脚
inline constexpr int kSideLineStyle = 2102;    // 原线
inline constexpr int kSideGroup = 2265;

// Window class of the spinners and the text selector.
inline constexpr const char* kRowControlClass = "TDIALOG";

const TDialogTemplate& PrmDzsTemplate();
const TDialogTemplate& PrmSideTemplate();
// Both, for the program's resource set.
std::span<const TDialogTemplate* const> RowDialogTemplates();
