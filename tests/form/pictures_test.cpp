// SPDX-License-Identifier: MIT
// The README's pictures are the program's own frames: drawn afresh on the
// demo league, each must equal its file in doc/, so a change to what the
// program draws fails here until the pictures are drawn again. The SVG
// itself: one cell per grid place, glyphs as escaped Unicode text, the
// palette's colours.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "pictures.h"
#include "screen_svg.h"
#include "support/temp_dir.h"

namespace {

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Pictures, TheFilesInDocAreWhatTheProgramDrawsNow) {
  testing_support::TempDir work;
  const auto drawn = pictures::DrawPictures(work.path());
  ASSERT_EQ(drawn.size(), 3u);
  for (const pictures::Picture& picture : drawn) {
    const std::filesystem::path file = std::filesystem::path(QUILLMOOR_SOURCE_DIR) / "doc" / picture.file_name;
    EXPECT_TRUE(FileText(file) == picture.svg)
        << "doc/" << picture.file_name << " no longer shows what the program draws: draw the pictures again with "
        << "cmake --build --preset default --target pictures, look at them and commit them";
  }
}

// What each picture shows, in the program's own words.
TEST(Pictures, ShowTheEditorItsKeysAndTheFileDialog) {
  testing_support::TempDir work;
  const auto drawn = pictures::DrawPictures(work.path());
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[0].file_name, "editor.svg");
  EXPECT_NE(drawn[0].svg.find("\u2502Brackenhollow</text>"), std::string::npos) << "the third rookie loaded";
  EXPECT_NE(drawn[0].svg.find(">Injury</text>"), std::string::npos);
  EXPECT_EQ(drawn[1].file_name, "editor-keys.svg");
  EXPECT_NE(drawn[1].svg.find(">editor</text>"), std::string::npos) << "the title Keys of the editor";
  EXPECT_EQ(drawn[2].file_name, "file-dialog.svg");
  EXPECT_NE(drawn[2].svg.find(">/home/me/games</text>"), std::string::npos) << "the folder shown, not the real one";
  EXPECT_EQ(drawn[2].svg.find(work.path().string()), std::string::npos);
}

TEST(ScreenSvg, DrawsEveryCellOnItsGridPlaceInThePalettesColours) {
  tk::Screen screen;
  screen.clear(7, 0);
  // "a&<>" in white on blue from column 2 of row 1, then a CP437 e with
  // acute and a frame line in yellow; a blank breaks the run.
  screen.text(2, 1, "a&<>", 15, 1);
  screen.put(7, 1, 0x82, 14, 1);
  screen.put(8, 1, 0xB3, 14, 1);
  screen.set_cursor(3, 1);
  const std::string svg = pictures::ScreenSvg(screen, "A <test> & more");

  EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"720\" height=\"450\"", 0), 0u) << svg;
  EXPECT_NE(svg.find("<title>A &lt;test&gt; &amp; more</title>"), std::string::npos);
  EXPECT_NE(svg.find("font-family:monospace"), std::string::npos);
  EXPECT_NE(svg.find(".c1{fill:#0000aa}"), std::string::npos) << "DOS 1 is blue";
  EXPECT_NE(svg.find(".c4{fill:#aa0000}"), std::string::npos) << "DOS 4 is red";
  // Row 1: black for columns 0 and 1, blue under the text, black for the
  // blank at 6, blue again under the two glyphs.
  EXPECT_NE(svg.find("<rect class=\"c0\" x=\"0\" y=\"18\" width=\"18\" height=\"18\"/>"), std::string::npos);
  EXPECT_NE(svg.find("<rect class=\"c1\" x=\"18\" y=\"18\" width=\"36\" height=\"18\"/>"), std::string::npos);
  EXPECT_NE(svg.find("<rect class=\"c0\" x=\"54\" y=\"18\" width=\"9\" height=\"18\"/>"), std::string::npos);
  EXPECT_NE(svg.find("<rect class=\"c1\" x=\"63\" y=\"18\" width=\"18\" height=\"18\"/>"), std::string::npos);
  EXPECT_NE(svg.find("<text class=\"c15\" x=\"18 27 36 45\" y=\"32\">a&amp;&lt;&gt;</text>"), std::string::npos)
      << svg;
  EXPECT_NE(svg.find("<text class=\"c14\" x=\"63 72\" y=\"32\">\u00e9\u2502</text>"), std::string::npos);
  // The caret under its cell, in the colour of its text.
  EXPECT_NE(svg.find("<rect class=\"c15\" x=\"27\" y=\"34\" width=\"9\" height=\"2\"/>"), std::string::npos);
  // Blanks draw no text: the two runs are all there is.
  size_t texts = 0;
  for (size_t at = svg.find("<text"); at != std::string::npos; at = svg.find("<text", at + 1)) ++texts;
  EXPECT_EQ(texts, 2u);
}

}  // namespace
