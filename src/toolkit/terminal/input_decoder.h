#pragma once
// Turns the bytes a terminal sends into input events: typed characters in
// the locale's multibyte encoding, keys, escape sequences, X10 and SGR
// mouse reports and bracketed paste. Bytes may arrive in any pieces: one
// read may hold many events, and one sequence may be split across reads;
// what is held back for the rest of a sequence is kept until it comes.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/terminal/key_sequences.h"
#include "toolkit/terminal/terminal.h"

namespace tk {

// A key sequence the terminal description names ("\033OA" is Up).
struct KeySequence {
  std::string bytes;
  KeyPress press;
};

class InputDecoder {
 public:
  // The sequences that do not start with ESC are passed over: single bytes
  // are decoded the same way for every terminal.
  explicit InputDecoder(const std::vector<KeySequence>& sequences = {});

  // Decodes the bytes of one read as far as they are complete; events get
  // now_ms as their time. Mouse events hold terminal cells, 0-based.
  void feed(std::string_view bytes, int64_t now_ms);
  // Nothing more came within the escape delay: what is held back is taken
  // as it stands (a lone ESC is the Esc key, a cut-off character is
  // refused), and pasted text so far is passed on.
  void flush(int64_t now_ms);
  // True while bytes or pasted text are held back.
  bool holding() const { return start_ < buffer_.size() || !paste_.empty() || paste_refused_; }

  bool has_event() const { return !events_.empty(); }
  InputEvent take();

 private:
  // Each decodes the event at the front of the bytes left and returns how
  // many bytes it used; 0 when the bytes end before the event does and
  // more may come.
  size_t decode(std::string_view rest, bool final);
  size_t decode_escape(std::string_view rest, bool final);
  size_t decode_character(std::string_view rest, bool final, bool alt);
  size_t decode_x10_mouse(std::string_view rest, bool final);
  size_t decode_sgr_mouse(std::string_view rest, bool final);
  size_t decode_pasted(std::string_view rest, bool final);
  // The longest named sequence rest starts with, or 0; waiting is set when
  // rest is the start of a longer named sequence.
  size_t named_sequence(std::string_view rest, bool& waiting, KeyPress& press) const;
  void run(bool final);
  void push(InputEvent event);
  void push_key(const KeyPress& press);
  void push_mouse(MouseAction action, int col, int row);
  void end_paste_batch();

  std::vector<KeySequence> sequences_;
  std::string buffer_;
  size_t start_ = 0;  // bytes before it are decoded
  std::deque<InputEvent> events_;
  int64_t now_ms_ = 0;
  bool pasting_ = false;
  std::string paste_;          // pasted text so far, CP437 bytes
  bool paste_refused_ = false;  // a pasted character had no CP437 byte
  bool left_down_ = false;      // X10 reports do not say which button went up
};

}  // namespace tk
