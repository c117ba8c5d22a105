// libnest2d as the layout benchmark's yardstick, behind a plain interface: libnest2d's
// headers build only as C++17, so they stay in their own translation unit.
#pragma once

#include <array>
#include <vector>

// A closed outline in integer coordinates (0.01 mm), first point repeated.
using TNestOutline = std::vector<std::array<long long, 2>>;

// Nests the outlines into bins of width x height, gap apart, each turned by 0 or 90 degrees
// (libnest2d's bottom-left placer, first-fit selection). Returns the bins used and the
// area of the outlines placed.
int NestBottomLeft(const std::vector<TNestOutline>& outlines, long long width, long long height, long long gap,
                   double& placedArea);
