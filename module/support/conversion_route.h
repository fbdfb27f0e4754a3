// The two routes a conversion takes: the PDF printer's file, tagged
// afterwards, or the conversion engine's tagged pages (the EMF route, from
// PowerPoint 12 on).
#pragma once

#include <cstdint>

constexpr int32_t kRoutePrint = 0;
constexpr int32_t kRouteEmf = 1;
