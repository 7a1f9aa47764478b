// SPDX-License-Identifier: MIT
#pragma once
// The pictures of the README: the program run on the headless terminal on
// the bundled demo league, each picture the frame it draws at one point of
// a short script, as SVG.
#include <filesystem>
#include <string>
#include <vector>

namespace pictures {

// The folder the demo league is shown in: the pictures name it, so that
// they are the same wherever they are made.
inline constexpr const char* kShownFolder = "/home/me/games";

struct Picture {
  std::string file_name;  // in doc/
  std::string svg;
};

// Writes the demo league into work (an empty folder of the caller's),
// runs the program there and returns the pictures.
std::vector<Picture> DrawPictures(const std::filesystem::path& work);

}  // namespace pictures
