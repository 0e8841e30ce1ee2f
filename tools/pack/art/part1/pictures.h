// Part one's pictures before encoding, for the makers and for anyone who wants to look at them.
// Each renderer takes a detail level (0 = full; higher = flatter) and returns nullopt past its last.
#pragma once

#include <optional>

#include "tools/pack/art/image.h"
#include "tools/pack/registry.h"

namespace pack::art::part1 {

std::optional<Image> renderClouds(int detail);        // nubes.fgd: blank 256 x 256 with the sky palette
std::optional<Image> renderPanorama(int detail);      // the 1024 x 200 opening picture
Image panoramaStrip(const Image& panorama, int strip);  // strip 0..3: rows 50 strip .. 50 strip + 49
std::optional<Image> renderVivid(int detail);         // vivid735.fgd
std::optional<Image> renderMarble(int detail);        // graymarb.fgd
std::optional<Image> renderMeltLetters(int detail);   // graymar2.fgd
std::optional<Image> renderTitle(int detail);         // titulo3.fgd
std::optional<Image> renderLensMap(int map, int detail);  // bolacri1..3.fgd: map 0 vertical, 1 horizontal, 2 brightness
std::optional<Image> renderHeliLandscape(int detail); // heli.fgd
std::optional<Image> renderTunnelTexture(int detail); // textu3.fgd
Bytes tunnelShadeTable();                             // textu2.pal
std::optional<Image> renderClosingEmblem(int detail); // aragga4.fgd

}  // namespace pack::art::part1
