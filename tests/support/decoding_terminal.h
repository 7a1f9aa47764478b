// SPDX-License-Identifier: MIT
#pragma once
// A headless terminal fed with the bytes a real terminal sends: they go
// through the input decoder and the frame presenter as on the real
// terminal, on a clock the test moves. Frames are drawn into cells; every
// position request the presenter sends is counted, and the test answers it
// (or not) with bytes of its own. What the program was given is kept, so
// that a test can check that no byte of an answer or a string became a key.
#include <cstdint>
#include <deque>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/terminal/frame_presenter.h"
#include "toolkit/terminal/input_decoder.h"
#include "toolkit/terminal/terminal.h"

namespace testing_support {

class DecodingTerminal final : public tk::Terminal {
 public:
  DecodingTerminal();

  // Called whenever the program asks for input and none is ready: the test
  // sends bytes, lets time pass or resizes. When it adds nothing, the
  // program gets the end of input.
  void on_idle(std::function<void(DecodingTerminal&)> step) { on_idle_ = std::move(step); }

  // Bytes the terminal sends now. Ctrl+C among them acts ahead of what
  // waits, as on the real terminal.
  void send(std::string_view bytes);
  // Time passes with nothing sent: what the decoder holds is decided at its
  // deadlines, and a frame that waited for an answer goes out when the wait
  // ends.
  void wait(int64_t ms);
  // The terminal takes a new size; the program hears of it.
  void resize(tk::TerminalSize size);

  int64_t now_ms() const { return now_ms_; }
  // Position requests sent so far, and when the last one was.
  int requests() const { return output_.requests; }
  int64_t last_request_ms() const { return output_.last_request_ms; }
  // The events the program was given since the last call, in order.
  std::vector<tk::InputEvent> take_given() { return std::exchange(given_, {}); }
  bool showing_notice() const { return presenter_.showing_notice(); }

  tk::InputEvent next_event(int timeout_ms) override;
  bool input_waiting() override { return interrupted_ || !ready_.empty(); }
  void present(const tk::Screen& screen) override { presenter_.present(screen, output_); }
  bool frame_due() const override { return presenter_.due(); }
  void beep() override {}
  void report(const std::vector<std::string>&, bool) override { reported_ = true; }
  bool interactive() const override { return false; }
  bool reported() const { return reported_; }

 private:
  struct Output final : tk::FrameOutput {
    explicit Output(const int64_t& now_ms) : now_ms(now_ms) {}
    const int64_t& now_ms;
    tk::TerminalSize size_now{80, 25};
    int requests = 0;
    int64_t last_request_ms = 0;
    tk::TerminalSize size() const override { return size_now; }
    // Mouse reports are mapped to desktop cells with it, as on the real
    // terminal.
    int origin_col = 0;
    int origin_row = 0;
    void place(int col, int row) override {
      origin_col = col;
      origin_row = row;
    }
    void erase() override {}
    void put_cell(int, int, const tk::Cell&) override {}
    void put_line(int, const std::string&) override {}
    void show_cursor(bool, int, int) override {}
    void update() override {}
    bool ask_position() override {
      ++requests;
      last_request_ms = now_ms;
      return true;
    }
  };
  void take_decoded();

  int64_t now_ms_ = 1'000'000;
  tk::InputDecoder decoder_;
  tk::FramePresenter presenter_;
  Output output_{now_ms_};
  std::deque<tk::InputEvent> ready_;
  std::vector<tk::InputEvent> given_;
  std::function<void(DecodingTerminal&)> on_idle_;
  bool interrupted_ = false;
  bool reported_ = false;
};

}  // namespace testing_support
