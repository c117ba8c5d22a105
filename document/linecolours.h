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
    {0x000000, "黑色"},   {0x000080, "深红色"}, {0x008000, "绿色"},   {0x008080, "橄榄色"},
    {0x800000, "藏青色"}, {0x800080, "紫色"},   {0x808000, "青色"},   {0x808080, "灰色"},
    {0xC0C0C0, "银灰色"}, {0x0000FF, "红色"},   {0x00FF00, "浅绿色"}, {0x00FFFF, "黄色"},
    {0xFF0000, "蓝色"},   {0xFF00FF, "紫红色"}, {0xFFFF00, "浅蓝色"}, {0xFFFFFF, "白色"},
}};
