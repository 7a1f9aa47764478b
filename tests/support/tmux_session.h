// SPDX-License-Identifier: MIT
#pragma once
// End-to-end tests run the built program in a real terminal: a pane of a
// private tmux server. The program runs under a small wrapper that records
// its pid, its exit status and whether it left the terminal modes as it
// found them, then keeps the pane open, so that the pane's state (alternate
// screen, mouse tracking, cursor) can be read after the program has ended.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace testing_support {

// How mouse reports are encoded: ncurses picks the format from terminfo.
enum class MouseFormat { X10, Sgr };

// The colours and attributes tmux shows for one cell, as SGR numbers:
// fore 30-37 or 90-97 (39 default), back 40-47 or 100-107 (49 default),
// 38 / 48 for 256-colour values (index in fore_index / back_index).
struct CellStyle {
  int fore = 39;
  int back = 49;
  int fore_index = -1;
  int back_index = -1;
  bool bold = false;
  bool underline = false;
  bool reverse = false;
};

struct PaneState {
  bool alternate_screen = false;
  bool mouse_tracking = false;
  bool cursor_visible = false;
  bool modes_as_before = false;  // stty settings the same after the program as before it
};

class TmuxSession {
 public:
  struct Program {
    std::filesystem::path tmux = "tmux";
    std::vector<std::string> command;  // the program and its arguments
    std::string term = "tmux-256color";
    std::filesystem::path folder;      // its working folder, also its HOME
    // Besides TERM, HOME, PATH and a UTF-8 locale, the only variables it sees.
    std::vector<std::pair<std::string, std::string>> environment;
    int cols = 80;
    int rows = 25;
  };

  explicit TmuxSession(const Program& program);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // The pane's text, one string per row (UTF-8, trailing blanks removed).
  std::vector<std::string> rows() const;
  // The text of width cells of one row starting at col (0-based), in UTF-8.
  std::string text_at(int col, int row, int width) const;
  // The style of every cell, row by row, from the pane's colours.
  std::vector<std::vector<CellStyle>> styles() const;

  // The pane's title, as a title sequence from the program would set it.
  std::string pane_title() const;
  // Whether text appears anywhere in the pane now.
  bool shows(std::string_view text) const;
  // Polls until done() holds, or the deadline passes.
  static bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = kDefaultTimeout);
  // Polls the pane until text appears anywhere in it, or the deadline passes.
  bool wait_for_text(std::string_view text, std::chrono::milliseconds timeout = kDefaultTimeout) const;
  // Polls until the cells from col in row read text.
  bool wait_for_text_at(int col, int row, std::string_view text,
                        std::chrono::milliseconds timeout = kDefaultTimeout) const;

  // tmux key names ("Enter", "Escape", "M-o", "C-c").
  void send_keys(const std::vector<std::string>& keys) const;
  // Bytes written to the program's terminal as they are.
  void send_bytes(std::string_view bytes) const;
  // Pastes text the way a terminal does, in bracketed-paste markers when
  // the program has asked for them.
  void paste(std::string_view text) const;
  // A press and release of the left button at a pane cell (0-based).
  void click(int col, int row, MouseFormat format) const;
  // The same click with both reports in one write, as a busy program or a
  // slow link receives them.
  void click_in_one_write(int col, int row, MouseFormat format) const;
  void resize(int cols, int rows) const;

  // Sends a signal to the program itself (not to the wrapper), once it has
  // started.
  void signal(int signal_number) const;
  bool running() const;
  // The exit status once the program has ended: 128 + N after signal N.
  std::optional<int> wait_for_exit(std::chrono::milliseconds timeout = kDefaultTimeout) const;
  // What the program left behind; read after it has ended.
  PaneState pane_state() const;

  static constexpr std::chrono::milliseconds kDefaultTimeout{20000};

 private:
  std::string tmux(std::vector<std::string> args) const;
  std::string capture(bool with_styles) const;
  std::optional<int> pid() const;

  TempDir control_;  // the wrapper script and what it records
  std::filesystem::path tmux_binary_;
  std::string socket_;
  std::filesystem::path socket_path_;
  std::string target_;
};

// Dismisses the opening window with Enter and, in the league-file dialog,
// types name over the name box's pattern and confirms it. False when either
// window did not appear.
[[nodiscard]] bool OpenLeagueByName(const TmuxSession& tmux, std::string_view name);

}  // namespace testing_support
