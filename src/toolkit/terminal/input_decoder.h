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
// the rest passed over alike.
// Time is given with the bytes, never read from a clock. A pause decides
// only whether an ESC is the Esc key, or Alt with the one byte after it:
// once more of a sequence, a string, a character or a paste has come, what
// follows that can still belong to it is taken as its rest, however long
// the link stalled. It ends at its end, at the first byte that cannot
// belong to it (which is then decoded on its own), or after the
// lost-answer limit of silence; Ctrl+C acts inside any of them.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/terminal/escape_delay.h"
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
  explicit InputDecoder(const std::vector<KeySequence>& sequences = {}, int escape_delay_ms = kDefaultEscapeDelayMs);

  // Decodes the bytes of one read, which came at now_ms, as far as they are
  // complete; events get now_ms as their time. The time since the last
  // read passes first, as pass_time says. Mouse events hold terminal cells,
  // 0-based.
  void feed(std::string_view bytes, int64_t now_ms);
  // Nothing came from the last read up to now_ms. Once the escape delay has
  // passed, an ESC held alone is the Esc key, and ESC with one byte that
  // could open a sequence or a string is Alt with that byte; while an
  // answer to a position request was due when they came, ESC and ESC [
  // wait the lost-answer limit instead, since an answer may be split there.
  // Once the lost-answer limit has passed, everything held is taken as it
  // stands: a cut-off character is refused, a cut-off sequence or string
  // dropped, and a paste whose end marker never came ends with the text
  // pasted so far.
  void pass_time(int64_t now_ms);
  // The end of input: everything held is taken as it stands.
  void end_of_input(int64_t now_ms);
  // True while bytes are held back or a sequence, a string or a paste is
  // open.
  bool holding() const { return start_ < buffer_.size() || skip_ != Skip::None || pasting_; }
  // When pass_time next changes what is held; -1 while nothing is.
  int64_t deadline_ms() const;
  // Whether the terminal has a position request to answer: from then on,
  // ESC and ESC [ may be the start of its answer.
  void expect_answer(bool due) { answer_due_ = due; }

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
  // ESC alone, or with one byte that could open a sequence: what the
  // escape delay decides.
  bool escape_undecided() const;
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
  int64_t escape_delay_ms_;
  int64_t last_byte_ms_ = 0;
  bool answer_due_ = false;
  bool answer_due_at_last_byte_ = false;  // an answer was due when the last bytes came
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
