#include "platform/grid/model/ColourContrast.h"

#include <algorithm>
#include <cmath>

namespace ColourContrast {

namespace {

double channel(std::uint32_t value)
{
    const double c = double(value & 0xff) / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

std::uint32_t blend(std::uint32_t from, std::uint32_t to, double share)
{
    std::uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        const double a = double((from >> shift) & 0xff);
        const double b = double((to >> shift) & 0xff);
        out |= std::uint32_t(std::lround(a + (b - a) * share)) << shift;
    }
    return out;
}

} // namespace

double relativeLuminance(std::uint32_t rgb)
{
    return 0.2126 * channel(rgb >> 16) + 0.7152 * channel(rgb >> 8) + 0.0722 * channel(rgb);
}

double ratio(std::uint32_t foreground, std::uint32_t background)
{
    const double a = relativeLuminance(foreground);
    const double b = relativeLuminance(background);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

std::uint32_t backgroundReaching(std::uint32_t foreground, std::uint32_t background, double wanted)
{
    foreground &= 0xffffff;
    background &= 0xffffff;
    if (ratio(foreground, background) >= wanted)
        return background;
    const std::uint32_t towards = relativeLuminance(foreground) > 0.5 ? 0x000000 : 0xffffff;
    for (int step = 1; step <= 20; ++step) {
        const std::uint32_t candidate = blend(background, towards, step / 20.0);
        if (ratio(foreground, candidate) >= wanted)
            return candidate;
    }
    return towards;
}

} // namespace ColourContrast
