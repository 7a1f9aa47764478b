// SPDX-License-Identifier: MIT
#include "screen_svg.h"

#include <array>
#include <cstdint>

#include "toolkit/text/codepage437.h"
#include "toolkit/text/utf8.h"

namespace pictures {
namespace {

// The palette in its DOS order (1 blue, 4 red), as a VGA card shows it.
constexpr std::array<const char*, 16> kPalette{"#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa",
                                               "#aa5500", "#aaaaaa", "#555555", "#5555ff", "#55ff55", "#55ffff",
                                               "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};
// The glyph's top stands this far below the cell's top: a monospace font's
// ascent is about 0.8 of its size, and a frame line spans the whole cell.
constexpr int kBaseline = 14;

bool IsBlank(uint8_t ch) { return ch == 0x00 || ch == ' ' || ch == 0xFF; }

// A glyph as XML text: the three characters XML gives a meaning to as
// entities, every other as its UTF-8.
void AppendGlyph(std::string& out, uint8_t ch) {
  const char32_t glyph = tk::Cp437ToUnicode(ch);
  switch (glyph) {
    case U'&': out += "&amp;"; return;
    case U'<': out += "&lt;"; return;
    case U'>': out += "&gt;"; return;
    default: tk::AppendUtf8(out, glyph);
  }
}

std::string Number(int n) { return std::to_string(n); }

// UTF-8 text with the XML characters as entities.
std::string EscapedText(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

}  // namespace

std::string ScreenSvg(const tk::Screen& screen, std::string_view title) {
  const int width = tk::Screen::kCols * kCellWidth;
  const int height = tk::Screen::kRows * kCellHeight;
  std::string out;
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Number(width) + "\" height=\"" + Number(height) +
         "\" viewBox=\"0 0 " + Number(width) + " " + Number(height) + "\" role=\"img\">\n";
  out += "<title>" + EscapedText(title) + "</title>\n<style>\n";
  out += "text{font-family:monospace;font-size:" + Number(kFontSize) + "px}\nrect{shape-rendering:crispEdges}\n";
  for (size_t i = 0; i < kPalette.size(); ++i)
    out += ".c" + Number(static_cast<int>(i)) + "{fill:" + kPalette[i] + "}\n";
  out += "</style>\n";

  // The backgrounds: one rectangle per run of cells of one colour in a row.
  for (int row = 0; row < tk::Screen::kRows; ++row) {
    const auto cells = screen.row(row);
    for (int col = 0; col < tk::Screen::kCols;) {
      int end = col + 1;
      while (end < tk::Screen::kCols && cells[static_cast<size_t>(end)].back == cells[static_cast<size_t>(col)].back)
        ++end;
      out += "<rect class=\"c" + Number(cells[static_cast<size_t>(col)].back & 15) + "\" x=\"" +
             Number(col * kCellWidth) + "\" y=\"" + Number(row * kCellHeight) + "\" width=\"" +
             Number((end - col) * kCellWidth) + "\" height=\"" + Number(kCellHeight) + "\"/>\n";
      col = end;
    }
  }
  // The glyphs: one text per run of glyphs of one colour between blanks,
  // each glyph placed at its own cell, so that the grid holds in any
  // monospace font.
  for (int row = 0; row < tk::Screen::kRows; ++row) {
    const auto cells = screen.row(row);
    for (int col = 0; col < tk::Screen::kCols;) {
      const tk::Cell& first = cells[static_cast<size_t>(col)];
      if (IsBlank(first.ch)) {
        ++col;
        continue;
      }
      int end = col + 1;
      while (end < tk::Screen::kCols && !IsBlank(cells[static_cast<size_t>(end)].ch) &&
             cells[static_cast<size_t>(end)].fore == first.fore)
        ++end;
      out += "<text class=\"c" + Number(first.fore & 15) + "\" x=\"";
      for (int c = col; c < end; ++c) {
        if (c != col) out += ' ';
        out += Number(c * kCellWidth);
      }
      out += "\" y=\"" + Number(row * kCellHeight + kBaseline) + "\">";
      for (int c = col; c < end; ++c) AppendGlyph(out, cells[static_cast<size_t>(c)].ch);
      out += "</text>\n";
      col = end;
    }
  }
  // The caret: a bar under its cell, in the colour of the cell's text.
  if (screen.cursor_visible()) {
    const tk::Cell& at = screen.at(screen.cursor_col(), screen.cursor_row());
    out += "<rect class=\"c" + Number(at.fore & 15) + "\" x=\"" + Number(screen.cursor_col() * kCellWidth) +
           "\" y=\"" + Number((screen.cursor_row() + 1) * kCellHeight - 2) + "\" width=\"" + Number(kCellWidth) +
           "\" height=\"2\"/>\n";
  }
  out += "</svg>\n";
  return out;
}

}  // namespace pictures
