#pragma once

#include <cstdint>

// The contrast of text against its background as the web's accessibility
// guidelines measure it (WCAG 2: 1:1 to 21:1), on plain 0xRRGGBB colours,
// and a background made to reach a contrast where a theme's does not.
namespace ColourContrast {

double relativeLuminance(std::uint32_t rgb);
double ratio(std::uint32_t foreground, std::uint32_t background);
// `background` unchanged when text in `foreground` reaches `wanted` on it;
// otherwise moved towards black (for light text) or white (for dark text)
// in small steps, the first that reaches it, keeping its hue.
std::uint32_t backgroundReaching(std::uint32_t foreground, std::uint32_t background, double wanted);

} // namespace ColourContrast
