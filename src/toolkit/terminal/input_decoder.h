// SPDX-License-Identifier: MIT
#pragma once
// Turns the bytes a terminal sends into input events: typed characters in
// the locale's multibyte encoding, keys, escape sequences, X10 and SGR
// mouse reports and bracketed paste. Bytes may arrive in any pieces: one
// read may hold many events, and one sequence may be split across reads;
// what is held back for the rest of a sequence is kept until it comes.
// Every control sequence and control string (OSC, DCS, APC, PM, SOS, in
// their ESC forms or as C1 characters) is consumed whole, whatever its
// length, and dropped when it means nothing: none of its bytes ever becomes
// typed text or a key. Past what is kept, the rest is passed over up to its
// end in constant memory; a paste longer than its bound is cut there and
// the rest passed over alike. Nothing holds the keyboard: a sequence, a
// string or a paste that stops arriving ends when the escape delay passes
// (flush), and Ctrl+C acts inside any of them.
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
  // refused, a cut-off sequence or string is dropped), and a paste whose
  // end marker has not come ends with the text pasted so far.
  void flush(int64_t now_ms);
  // True while bytes are held back or a sequence, a string or a paste is
  // open: the caller then flushes once the escape delay passes.
  bool holding() const { return start_ < buffer_.size() || skip_ != Skip::None || pasting_; }
  // True while the bytes held back can still become the answer to a
  // position request (ESC, ESC [, the row, the semicolon, the column): a
  // caller that awaits one holds them longer than the escape delay, since
  // an answer may come split across reads at any point.
  bool holding_answer_start() const;

  // The bytes held back for the rest of a sequence or character: at most
  // 64, whatever comes. Pasted text is passed on in batches of 64 KiB.
  size_t held_bytes() const { return buffer_.size() - start_; }

  bool has_event() const { return !events_.empty(); }
  InputEvent take();

 private:
  // Each decodes the event at the front of the bytes left and returns how
  // many bytes it used; 0 when the bytes end before the event does and
  // more may come.
  size_t decode(std::string_view rest, bool final);
  size_t decode_escape(std::string_view rest, bool final);
  size_t decode_csi(std::string_view rest, bool final);
  size_t decode_string(std::string_view rest, bool final);
  size_t decode_character(std::string_view rest, bool final, bool alt);
  size_t decode_c1(std::string_view rest, bool final, char32_t ch, size_t opener);
  size_t decode_x10_mouse(std::string_view rest, bool final);
  size_t decode_pasted(std::string_view rest, bool final);
  // Passes over the part of a sequence or string beyond what is kept, up to
  // its end however long it runs.
  size_t skip(std::string_view rest, bool final);
  void act_on_csi(std::string_view sequence);
  void push_sgr_mouse(std::string_view sequence);
  size_t push_alt(char c);
  // The longest named sequence rest starts with, or 0; waiting is set when
  // rest is the start of a longer named sequence.
  size_t named_sequence(std::string_view rest, bool& waiting, KeyPress& press) const;
  void run(bool final);
  void push(InputEvent event);
  void push_key(const KeyPress& press);
  void push_mouse(MouseAction action, int col, int row);
  void end_paste_batch();
  void end_paste();

  std::vector<KeySequence> sequences_;
  std::string buffer_;
  size_t start_ = 0;  // bytes before it are decoded
  std::deque<InputEvent> events_;
  int64_t now_ms_ = 0;
  bool utf8_ = true;  // the locale's encoding is UTF-8
  // The part of a sequence or string beyond what is kept is passed over
  // byte by byte.
  enum class Skip : uint8_t { None, Csi, String };
  Skip skip_ = Skip::None;
  bool pasting_ = false;
  size_t pasted_ = 0;           // bytes of the open paste so far
  std::string paste_;          // pasted text so far, CP437 bytes
  bool paste_refused_ = false;  // a pasted character had no CP437 byte
  bool left_down_ = false;      // X10 reports do not say which button went up
};

}  // namespace tk
