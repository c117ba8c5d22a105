// The 16 line colours (0x00BBGGRR) with their display names. Pen-number word i of the
// settings (TDat::keptWords, 笔色) belongs to colour i.
#pragma once

#include <array>
#include <cstdint>

struct TLineColourName {
  std::uint32_t colour;
  const char* name;
};

inline constexpr std::array<TLineColourName, 16> kLineColours{{
    {0x000000, "clBlack 黑色"},   {0x000080, "clMaroon 深红色"}, {0x008000, "clGreen 绿色"},
    {0x008080, "clOlive 橄榄色"}, {0x800000, "clNavy 藏青色"},   {0x800080, "clPurple 紫色"},
    {0x808000, "clTeal 青色"},    {0x808080, "clGray 灰色"},     {0xC0C0C0, "clSilver 银灰色"},
    {0x0000FF, "clRed 红色"},     {0x00FF00, "clLime 浅绿色"},   {0x00FFFF, "clYellow 黄色"},
    {0xFF0000, "clBlue 蓝色"},    {0xFF00FF, "clFuchsia 紫红色"}, {0xFFFF00, "clAqua 浅蓝色"},
    {0xFFFFFF, "clWhite 白色"},
}};
