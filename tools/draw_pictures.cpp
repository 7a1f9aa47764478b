// SPDX-License-Identifier: MIT
// draw_pictures: draws the README's pictures of the program, as SVG files,
// from the frames the program itself draws on the headless terminal on the
// bundled demo league.
//
//   draw_pictures <folder>      (cmake --build --preset default --target pictures)
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "pictures.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: draw_pictures <folder>\n";
    return 2;
  }
  const fs::path folder = argv[1];
  std::string work_name = (fs::temp_directory_path() / "draw_pictures.XXXXXX").string();
  if (::mkdtemp(work_name.data()) == nullptr) {
    std::cerr << "draw_pictures: cannot make a temporary folder in " << fs::temp_directory_path().string() << "\n";
    return 1;
  }
  const fs::path work = work_name;
  int status = 0;
  try {
    for (const pictures::Picture& picture : pictures::DrawPictures(work)) {
      const fs::path path = folder / picture.file_name;
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << picture.svg;
      if (!out.flush()) {
        std::cerr << "draw_pictures: cannot write " << path.string() << "\n";
        status = 1;
        break;
      }
      std::cout << "Drew " << path.string() << "\n";
    }
  } catch (const std::exception& error) {
    std::cerr << "draw_pictures: " << error.what() << "\n";
    status = 1;
  }
  std::error_code ignored;
  fs::remove_all(work, ignored);
  return status;
}
