#pragma once

#include <array>

// The only picture files the diagnosis shows while the plant is young (45 days
// or less), in this order, letter for letter, blanks and capitals included.
// The knowledge engineer's lint reads the same list.
inline constexpr std::array<const char*, 12> kYoungPlantImages = {
    "Alternaria leaf spot 2.GIF",  "Bacterial Brown spot 1.GIF",
    "Bacterial Brown Spot 2 .GIF", "Fusarium Root Rot.GIF",
    "Root- Knot Nematoda 1.GIF",   "Root- Knot Nematoda 2.GIF",
    "powdery mildew 1.GIF",        "powdery mildew 2.GIF",
    "pythium RootRot 2.GIF",       "Rust 2.GIF",
    "yellow mosaic.GIF",           "zink deficiency.GIF",
};
