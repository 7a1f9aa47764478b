// SPDX-License-Identifier: MIT
// The limit for the terminal benchmark: the least a program can do for each
// step the user takes, with ncurses drawing the same 80 x 25 frames.
//
//   limit_program editor LEAGUE PLAYERS
//     Enter: read both files whole and draw an editor frame (its list from
//     the first records); then 's': write record 1 back (one positioned
//     write and a flush) and redraw the whole frame; 'p': redraw the whole
//     frame; a digit: echo it in one cell, Backspace: blank that cell again.
//   limit_program dialog FOLDER
//     Enter: read the folder, keep the files matching *.LGE, put the first
//     32,767 of them in order (what the dialog's list holds: a selection,
//     then the sort of that part) and draw a file dialog; Enter again: the
//     same with *.* .
//   'q' ends either.
#include <curses.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kCols = 80;
constexpr int kRecordLength = 51;
constexpr int kFirstNameOffset = 25;
constexpr int kLastNameOffset = 38;
constexpr int kNameWidth = 13;
// The most lines a list holds.
constexpr size_t kListRoom = 32767;

// The 16 text colours, in the terminal's numbering.
constexpr short kColour[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

void InitColours() {
  for (int fore = 0; fore < 16; ++fore)
    for (int back = 0; back < 16; ++back) init_extended_pair(1 + fore * 16 + back, kColour[fore], kColour[back]);
}

void Colour(int fore, int back) {
  int pair = 1 + fore * 16 + back;
  attr_set(A_NORMAL, 0, &pair);
}

void Text(int row, int col, std::string_view text, int fore, int back) {
  Colour(fore, back);
  mvaddnstr(row, col, text.data(), static_cast<int>(text.size()));
}

void Fill(int row, int col, int width, int height, int fore, int back) {
  const std::string blanks(static_cast<size_t>(width), ' ');
  for (int r = row; r < row + height; ++r) Text(r, col, blanks, fore, back);
}

void Frame(int row, int col, int width, int height, int fore, int back) {
  Fill(row, col, width, height, fore, back);
  for (int c = col + 1; c < col + width - 1; ++c) {
    mvaddstr(row, c, "─");
    mvaddstr(row + height - 1, c, "─");
  }
  for (int r = row + 1; r < row + height - 1; ++r) {
    mvaddstr(r, col, "│");
    mvaddstr(r, col + width - 1, "│");
  }
  mvaddstr(row, col, "┌");
  mvaddstr(row, col + width - 1, "┐");
  mvaddstr(row + height - 1, col, "└");
  mvaddstr(row + height - 1, col + width - 1, "┘");
}

std::vector<uint8_t> ReadWhole(const char* path) {
  std::vector<uint8_t> bytes;
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) return bytes;
  bytes.resize(static_cast<size_t>(st.st_size));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  bytes.resize(done);
  ::close(fd);
  return bytes;
}

std::string Name(const uint8_t* field) {
  const auto* end = std::find(field, field + kNameWidth, uint8_t{0});
  return std::string(field, end);
}

void DrawEditor(const std::vector<uint8_t>& players) {
  Frame(0, 0, kCols, 25, 15, 2);
  Text(0, 2, "  Quillmoor v1.0", 15, 2);
  Text(2, 9, "Players", 15, 2);
  Text(2, 28, "LastName", 15, 2);
  Text(4, 28, "FirstName", 15, 2);
  Text(2, 60, "Yrs:", 15, 1);
  Text(4, 5, "(\u2022) Rookies", 0, 2);
  Text(5, 5, "( ) Free Agents", 0, 2);
  Text(7, 28, "Position", 15, 2);
  Text(8, 31, "Actual Ratings", 15, 9);
  Text(8, 53, "Potential Ratings", 15, 9);
  Frame(1, 37, 21, 3, 15, 1);
  Frame(3, 37, 21, 3, 15, 1);
  Frame(1, 67, 6, 3, 15, 1);
  Fill(7, 37, 6, 1, 15, 1);
  Frame(6, 1, 27, 18, 15, 1);
  const size_t records = players.size() / kRecordLength;
  for (size_t i = 0; i < 16 && i < records; ++i) {
    const uint8_t* record = players.data() + i * kRecordLength;
    std::string line = Name(record + kFirstNameOffset) + " " + Name(record + kLastNameOffset);
    line.resize(30, ' ');
    Text(7 + static_cast<int>(i), 2, std::string_view(line).substr(0, 25), i == 0 ? 1 : 15, i == 0 ? 15 : 1);
  }
  const int box_cols[4] = {31, 43, 53, 64};
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      Frame(9 + 3 * r, box_cols[c], 6, 3, 15, 1);
      Text(10 + 3 * r, box_cols[c] + 1, " 45", 15, 1);
      Text(10 + 3 * r, box_cols[c] - 3, "AC", 15, 2);
    }
  Text(11, 71, "Total", 15, 9);
  Text(13, 72, "360", 15, 1);
  Text(15, 71, "Total", 15, 9);
  Text(17, 72, "420", 15, 1);
  Frame(21, 52, 13, 3, 0, 7);
  Text(22, 54, "Save Player", 0, 7);
  Frame(21, 66, 13, 3, 0, 7);
  Text(22, 70, "eXit", 0, 7);
  refresh();
}

void RedrawAll() {
  redrawwin(stdscr);
  refresh();
}

// Capitals by the ASCII rule, as the dialog makes them, without a call per
// byte.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool Matches(std::string_view name, std::string_view suffix) {
  if (suffix.empty()) return true;
  if (name.size() < suffix.size()) return false;
  const std::string_view tail = name.substr(name.size() - suffix.size());
  return std::equal(tail.begin(), tail.end(), suffix.begin(), [](char a, char b) { return Upper(a) == b; });
}

void DrawDialog(const char* folder, std::string_view suffix, const char* pattern) {
  std::vector<std::string> files, dirs;
  if (DIR* dir = ::opendir(folder)) {
    while (const dirent* e = ::readdir(dir)) {
      if (e->d_type == DT_DIR) {
        if (std::strcmp(e->d_name, ".") != 0) dirs.emplace_back(e->d_name);
      } else if (Matches(e->d_name, suffix)) {
        std::string upper = e->d_name;
        for (char& c : upper) c = Upper(c);
        files.push_back(std::move(upper));
      }
    }
    ::closedir(dir);
  }
  if (files.size() > kListRoom) {
    std::nth_element(files.begin(), files.begin() + kListRoom, files.end());
    files.resize(kListRoom);
  }
  std::sort(files.begin(), files.end());
  std::sort(dirs.begin(), dirs.end());
  Frame(2, 9, 62, 21, 0, 7);
  Text(2, 11, "Quillmoor v1.1 - Select League File", 0, 7);
  Text(3, 11, "File Name:", 0, 7);
  Frame(4, 10, 44, 3, 0, 7);
  Text(5, 11, pattern, 7, 0);
  Text(7, 10, std::string("Directory: ") + folder, 0, 7);
  Text(8, 10, "Files:", 0, 7);
  Text(8, 37, "Directories:", 0, 7);
  Text(16, 37, "Drives:", 0, 7);
  Frame(9, 10, 26, 12, 0, 7);
  for (size_t i = 0; i < 10 && i < files.size(); ++i) Text(10 + static_cast<int>(i), 11, files[i], 0, 7);
  Frame(9, 37, 19, 7, 0, 7);
  for (size_t i = 0; i < 5 && i < dirs.size(); ++i) Text(10 + static_cast<int>(i), 38, dirs[i] + "/", 0, 7);
  Frame(17, 37, 19, 4, 0, 7);
  Text(18, 38, "/  (root)", 0, 7);
  Text(19, 38, "~  (home)", 0, 7);
  Frame(9, 57, 11, 3, 0, 7);
  Text(10, 61, "OK", 0, 7);
  Frame(13, 57, 11, 3, 0, 7);
  Text(14, 59, "Cancel", 0, 7);
  refresh();
}

// False when 'q' (or the end of input) comes first.
bool WaitForEnter() {
  for (int c = getch();; c = getch()) {
    if (c == '\r' || c == '\n') return true;
    if (c == 'q' || c == ERR) return false;
  }
}

int RunEditor(const char* league_path, const char* players_path) {
  if (!WaitForEnter()) return 0;
  const std::vector<uint8_t> league = ReadWhole(league_path);
  const std::vector<uint8_t> players = ReadWhole(players_path);
  if (league.empty() || players.size() < kRecordLength) return 1;
  DrawEditor(players);
  const int file = ::open(players_path, O_RDWR | O_CLOEXEC);
  for (;;) {
    const int c = getch();
    if (c == 'q' || c == ERR) break;
    if (c == 's') {
      if (::pwrite(file, players.data(), kRecordLength, 0) != kRecordLength || ::fdatasync(file) != 0) return 1;
      RedrawAll();
    } else if (c == 'p') {
      RedrawAll();
    } else if (c >= '0' && c <= '9') {
      Text(10, 35, std::string(1, static_cast<char>(c)), 15, 4);
      refresh();
    } else if (c == 127 || c == 8 || c == KEY_BACKSPACE) {
      Text(10, 35, " ", 15, 4);
      refresh();
    }
  }
  ::close(file);
  return 0;
}

int RunDialog(const char* folder) {
  if (!WaitForEnter()) return 0;
  DrawDialog(folder, ".LGE", "*.LGE");
  if (!WaitForEnter()) return 0;
  DrawDialog(folder, "", "*.*");
  while (getch() != 'q') {
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (!((mode == "editor" && argc == 4) || (mode == "dialog" && argc == 3))) {
    std::fprintf(stderr, "usage: limit_program editor LEAGUE PLAYERS | dialog FOLDER\n");
    return 2;
  }
  std::setlocale(LC_ALL, "");
  initscr();
  raw();
  noecho();
  keypad(stdscr, TRUE);
  start_color();
  InitColours();
  mvaddstr(0, 0, "Ready");
  refresh();
  const int status = mode == "editor" ? RunEditor(argv[2], argv[3]) : RunDialog(argv[2]);
  endwin();
  return status;
}
