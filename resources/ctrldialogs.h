// Dialog templates of the grading-control dialogs: 共用段属性 (540), 接顺区大小 (566),
// 定距参数 (547) and the sharing dialog (551), of 目标参数 (140) and 各国等差标准 (576), and of
// the choice dialog 多元选取 (578) and 全清方案 (166), with the ids of their controls. The
// per-size dialogs add their size cells to a copy of their template when they open.
#pragma once

#include <array>
#include <span>

#include "platform/dialogs.h"

inline constexpr int kScnAtrTemplateId = 540;
inline constexpr int kShadeTemplateId = 566;
inline constexpr int kPrmSlaveTemplateId = 547;
inline constexpr int kPrmShaTemplateId = 551;

// 共用段属性: the two zone lengths, the base-point list and 删除.
inline constexpr int kScnAtrFront = 2000;
inline constexpr int kScnAtrBack = 2001;
inline constexpr int kScnAtrBasePoint = 2103;
inline constexpr int kCtrlDelete = 2053;   // also 定距参数's 删除
// The result of 删除 in 共用段属性.
inline constexpr int kIdDeleted = 7;

// 接顺区大小: the label, the length and the up-down arrows beside it.
inline constexpr int kShadeLabel = 2265;
inline constexpr int kShadeLength = 2000;
inline constexpr int kShadeSpin = 2198;
inline constexpr const char* kShadeSpinClass = "TDIALOG";

// 定距参数: 清空.
inline constexpr int kPrmSlaveEmpty = 2181;

// The sharing dialog: the base point's index with its label (base-point mode only).
inline constexpr int kPrmShaIndexLabel = 2267;
inline constexpr int kPrmShaIndex = 2000;

// Ids of the per-size controls: size i has label kSizeLabelId + i and cell kSizeCellId + i.
inline constexpr int kSizeLabelId = 10000;
inline constexpr int kSizeCellId = 20000;
// Window classes of the size labels and the sharing cells.
inline constexpr const char* kSizeLabelClass = "TBTN";
inline constexpr const char* kSizeCellClass = "TDIALOG";

inline constexpr int kObjSelTemplateId = 578;
inline constexpr int kCleanTemplateId = 166;

// 多元选取: 下一个 and the kind and count texts.
inline constexpr int kObjSelNext = 2053;
inline constexpr int kObjSelKind = 2265;
inline constexpr int kObjSelCount = 2267;

// 全清方案: one box per relation.
inline constexpr int kCleanTargets = 2025;
inline constexpr int kCleanCommonMode = 2021;
inline constexpr int kCleanSharingNotes = 2026;
inline constexpr int kCleanFixedNotes = 2023;
inline constexpr int kCleanShared = 2022;
inline constexpr int kCleanFixedRules = 2024;

inline constexpr int kDstPrmTemplateId = 140;
inline constexpr int kDlgStdTemplateId = 576;
// 恢复 of both.
inline constexpr int kRestore = 2053;
// 目标参数: size i has its length edit kTargetLengthId + i and width edit kTargetWidthId + i;
// row r its two labels kTargetRowLabelId + 2r and + 2r + 1; the two reference labels below.
inline constexpr int kTargetLengthId = 30000;
inline constexpr int kTargetWidthId = 31000;
inline constexpr int kTargetRowLabelId = 32000;
inline constexpr int kTargetReference1 = 33000;
inline constexpr int kTargetReference2 = 33001;

// 各国等差标准: the 长码差 and 宽码差 edits of 统一, 中国, 法国, 英国 and 美国.
inline constexpr std::array<int, 10> kGradeEdits{2000, 2001, 2003, 2002, 2005, 2007, 2006, 2008, 2009, 2004};

std::span<const TDialogTemplate* const> CtrlDialogTemplates();
