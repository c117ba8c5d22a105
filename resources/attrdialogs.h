// Dialog templates of the element attribute dialogs: 图案属性 / 定针属性 (537), 字串属性 /
// 鞋号属性 (535), 记号属性 for notches (536) and marks (544), 倒角属性 (545) and 扩边属性
// (553), with the ids of their controls.
#pragma once

#include <span>

#include "platform/dialogs.h"

inline constexpr int kPtnAtrTemplateId = 537;
inline constexpr int kStrAtrTemplateId = 535;
inline constexpr int kShpAtrTemplateId = 536;
inline constexpr int kSgnAtrTemplateId = 544;
inline constexpr int kCobAtrTemplateId = 545;
inline constexpr int kSidAtrTemplateId = 553;

// Shared by several of them.
inline constexpr int kAtrValue0 = 2000;
inline constexpr int kAtrValue1 = 2001;
inline constexpr int kAtrValue2 = 2002;
inline constexpr int kAtrValue3 = 2003;
inline constexpr int kAtrCheck20 = 2020;
inline constexpr int kAtrFold = 2021;
inline constexpr int kAtrCut = 2022;
inline constexpr int kAtrChoice = 2102;

// 图案属性: base-point list, choice, needle diameter with its label.
inline constexpr int kPtnAtrBasePoint = 2103;
inline constexpr int kPtnAtrDiameterLabel = 2183;
inline constexpr int kPtnAtrDiameter = 2184;

// 倒角属性: the buttons that end with 6 and 7.
inline constexpr int kCobAtrToLines = 2053;
inline constexpr int kCobAtrCornerLines = 2054;

std::span<const TDialogTemplate* const> AttrDialogTemplates();
