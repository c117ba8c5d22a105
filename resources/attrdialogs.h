// Dialog templates of the element attribute dialogs: 图案属性 / 定针属性 (537), 字串属性 /
// 鞋号属性 (535), 记号属性 for notches (536) and marks (544), 倒角属性 (545) and 扩边属性
// (553), 槽线属性 (541), 线条属性 (138 and 564 of a piece segment), 线条扩展属性 (174),
// 部位属性 (137), 基点属性 (538) and 输出属性 of a back-screen path (539), with the ids of their controls.
#pragma once

#include <span>

#include "platform/dialogs.h"

inline constexpr int kPtnAtrTemplateId = 537;
inline constexpr int kStrAtrTemplateId = 535;
inline constexpr int kShpAtrTemplateId = 536;
inline constexpr int kSgnAtrTemplateId = 544;
inline constexpr int kCobAtrTemplateId = 545;
inline constexpr int kSidAtrTemplateId = 553;
inline constexpr int kPlAtrTemplateId = 138;
inline constexpr int kSlotAtrTemplateId = 541;
inline constexpr int kFlAtrTemplateId = 564;
inline constexpr int kPlAtr1TemplateId = 174;
inline constexpr int kPtAtrTemplateId = 137;
inline constexpr int kRgnAtrTemplateId = 538;
inline constexpr int kPntAtrTemplateId = 539;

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

// 线条属性: edge mode and source-line style lists, width spinner, colour swatch, the
// extension box with its edit, the fold and auxiliary boxes.
inline constexpr int kPlAtrEdge = 2194;
inline constexpr int kPlAtrStyle = 2195;
inline constexpr int kPlAtrWidth = 2115;
inline constexpr int kPlAtrColour = 2116;
inline constexpr int kPlAtrAuxiliary = 2022;

// 线条扩展属性: base point, line type and curve method lists, the fixed-length and
// self-symmetric boxes.
inline constexpr int kPlAtr1BasePoint = 2103;
inline constexpr int kPlAtr1Type = 2104;
inline constexpr int kPlAtr1Curve = 2105;
inline constexpr int kPlAtr1Fixed = 2023;
inline constexpr int kPlAtr1SelfSymmetric = 2024;

// 部位属性: kind selector, shrink box, date, the read-only measures, colour and count.
inline constexpr int kPtAtrKind = 2116;
inline constexpr int kPtAtrShrink = 2020;
inline constexpr int kPtAtrDate = 2196;
inline constexpr int kPtAtrLength = 2000;
inline constexpr int kPtAtrLengthStep = 2003;
inline constexpr int kPtAtrWidth = 2001;
inline constexpr int kPtAtrWidthStep = 2008;
inline constexpr int kPtAtrPerimeter = 2002;
inline constexpr int kPtAtrArea = 2007;
inline constexpr int kPtAtrColour = 2115;
inline constexpr int kPtAtrCount = 2192;

// 基点属性: the four mode selectors with their edits, owner list, own index, the
// independent-direction box and the target-parameter button.
inline constexpr int kRgnAtrLengthMode = 2115;
inline constexpr int kRgnAtrLength = 2000;
inline constexpr int kRgnAtrWidthMode = 2116;
inline constexpr int kRgnAtrWidth = 2001;
inline constexpr int kRgnAtrLengthStepMode = 2192;
inline constexpr int kRgnAtrLengthStep = 2002;
inline constexpr int kRgnAtrWidthStepMode = 2193;
inline constexpr int kRgnAtrWidthStep = 2003;
inline constexpr int kRgnAtrOwner = 2102;
inline constexpr int kRgnAtrOwnIndex = 2004;
inline constexpr int kRgnAtrIndependent = 2020;
inline constexpr int kRgnAtrTargets = 2053;

// 槽线属性: the orientation selector 外, 内, 中.
inline constexpr int kSlotAtrSide = 2115;

// 输出属性: the edge-line list and the read-only tool number.
inline constexpr int kPntAtrEdge = 2102;
inline constexpr int kPntAtrToolNumber = 2000;

// Window classes of the custom controls.
inline constexpr const char* kAtrSpinnerClass = "TDIALOG";
inline constexpr const char* kAtrSwatchClass = "TCOLOR";

std::span<const TDialogTemplate* const> AttrDialogTemplates();
