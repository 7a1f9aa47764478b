// SPDX-License-Identifier: MIT
// The input decoder over any bytes a terminal could send, with pauses of
// any length between reads: no crash and no undefined behaviour; the same
// events whether the bytes come in one read, in pieces of any length, a
// byte at a time or with pauses shorter than the escape delay between
// them; never more than 64 bytes held back for an unfinished sequence, and
// nothing held once the lost-answer limit has passed in silence. And over
// a stream made of typed letters among control sequences, strings and
// pastes of any length and content, a few far past every bound the decoder
// has, stalled anywhere but right after an ESC or ESC and its opener (what
// the escape delay decides) for up to 2.5 s: exactly the typed letters
// come out as characters, no byte of a sequence ever does.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "require.h"
#include "toolkit/terminal/input_decoder.h"

namespace {

using fuzz::Require;
using tk::InputDecoder;
using tk::InputEvent;

constexpr size_t kHeldBound = 64;

bool SameEvents(const std::vector<InputEvent>& a, const std::vector<InputEvent>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const InputEvent& x, const InputEvent& y) {
    return x.type == y.type && x.key == y.key && x.ch == y.ch && x.alt == y.alt && x.ctrl == y.ctrl &&
           x.action == y.action && x.col == y.col && x.row == y.row && x.text == y.text;
  });
}

// One read and the silence after it.
struct Read {
  std::string_view bytes;
  int64_t pause_ms = 0;
};

// The events of the reads, the caller waking at every deadline the decoder
// names during each pause, as the terminal's poll does; then the end of
// input after the lost-answer limit.
std::vector<InputEvent> DecodeReads(const std::vector<Read>& reads) {
  InputDecoder decoder({{"\033OA", tk::KeyPress{tk::Key::Up}}, {"\033[[A", tk::KeyPress{tk::Key::F1}}});
  std::vector<InputEvent> events;
  int64_t now = 0;
  for (const Read& read : reads) {
    decoder.feed(read.bytes, now);
    Require(decoder.held_bytes() <= kHeldBound, "what is held back stays within its bound");
    const int64_t until = now + read.pause_ms;
    for (int64_t d = decoder.deadline_ms(); d >= 0 && d <= until; d = decoder.deadline_ms()) {
      Require(d >= now, "a deadline is never in the past");
      decoder.pass_time(d);
    }
    now = until;
    while (decoder.has_event()) events.push_back(decoder.take());
  }
  decoder.pass_time(now + tk::kLostAnswerMs);
  Require(!decoder.holding(), "nothing is held once the lost-answer limit passes in silence");
  decoder.end_of_input(now + tk::kLostAnswerMs);
  while (decoder.has_event()) events.push_back(decoder.take());
  return events;
}

// The bytes read in pieces of the given lengths (cycled), each followed by
// the pause of the same index (cycled; none when there are none).
std::vector<InputEvent> Decode(std::string_view bytes, const std::vector<size_t>& pieces,
                               const std::vector<int64_t>& pauses = {}) {
  std::vector<Read> reads;
  size_t k = 0;
  for (size_t at = 0; at < bytes.size(); ++k) {
    const size_t length = pieces.empty() ? bytes.size() : pieces[k % pieces.size()];
    reads.push_back({bytes.substr(at, length), pauses.empty() ? 0 : pauses[k % pauses.size()]});
    at += length;
  }
  return DecodeReads(reads);
}

void CheckPieces(std::string_view bytes, FuzzedDataProvider& choices) {
  std::vector<size_t> pieces;
  std::vector<int64_t> short_pauses;
  std::vector<int64_t> any_pauses;
  while (choices.remaining_bytes() > 0 && pieces.size() < 16) {
    pieces.push_back(choices.ConsumeIntegralInRange<size_t>(1, 80));
    short_pauses.push_back(choices.ConsumeIntegralInRange<int64_t>(0, tk::kDefaultEscapeDelayMs - 1));
    any_pauses.push_back(choices.ConsumeIntegralInRange<int64_t>(0, 2 * tk::kLostAnswerMs));
  }
  const std::vector<InputEvent> whole = Decode(bytes, {});
  Require(SameEvents(Decode(bytes, pieces), whole), "bytes read in pieces decode as read whole");
  Require(SameEvents(Decode(bytes, {1}), whole), "bytes read one at a time decode as read whole");
  Require(SameEvents(Decode(bytes, pieces, short_pauses), whole),
          "pauses shorter than the escape delay change nothing");
  Decode(bytes, pieces, any_pauses);
}

// Past this many bytes a sequence, a string or a paste runs on beyond every
// bound the decoder has; a few inputs are made that long.
constexpr size_t kPastEveryBound = (size_t{1} << 20) + 4096;

// A body run on past every bound by repeating it.
std::string LongRun(std::string body, char filler) {
  if (body.empty()) body = filler;
  std::string run;
  run.reserve(kPastEveryBound + body.size());
  while (run.size() < kPastEveryBound) run += body;
  return run;
}

// A control sequence or string as a terminal might send it, of any length,
// in its ESC form or opened by a C1 control sent as a UTF-8 character;
// once in a while one far past every bound (long_runs counts them, so that
// an input makes only a few).
std::string SequenceFrom(FuzzedDataProvider& data, int& long_runs) {
  const size_t length = data.ConsumeIntegralInRange<size_t>(0, 160);
  const bool long_run = long_runs < 1 && data.ConsumeIntegralInRange(0, 63) == 63;
  if (long_run) ++long_runs;
  const bool c1 = data.ConsumeBool();
  std::string body;
  switch (data.ConsumeIntegralInRange(0, 1)) {
    case 0: {
      // CSI: parameter and intermediate bytes, a final byte. A paste start
      // and an X10 report header are no control sequence of this kind.
      for (size_t i = 0; i < length; ++i) body += static_cast<char>(data.ConsumeIntegralInRange(0x20, 0x3F));
      if (long_run) body = LongRun(body, '1');
      const char final = static_cast<char>(data.ConsumeIntegralInRange(0x40, 0x7E));
      if (c1) return "\xc2\x9b" + body + final;
      if (body.empty() && final == 'M') return "\033[1M";
      if (body == "200" && final == '~') return "\033[0~";
      return "\033[" + body + final;
    }
    default: {
      static constexpr char kOpeners[] = {']', 'P', '_', '^', 'X'};
      static constexpr const char* kC1Openers[] = {"\xc2\x9d", "\xc2\x90", "\xc2\x9f", "\xc2\x9e", "\xc2\x98"};
      const size_t opener = data.ConsumeIntegralInRange<size_t>(0, sizeof kOpeners - 1);
      for (size_t i = 0; i < length; ++i) {
        const char b = static_cast<char>(data.ConsumeIntegral<uint8_t>());
        // Nothing that ends a string early: its terminators, ESC, the first
        // byte of ST as a character, and the controls a string cannot hold
        // (all but BS to CR) and DEL.
        const auto u = static_cast<unsigned char>(b);
        const bool control = u == 0x7F || (u < 0x20 && !(u >= 0x08 && u <= 0x0D));
        if (!control && b != '\xc2') body += b;
      }
      if (long_run) body = LongRun(body, 'q');
      static constexpr const char* kEnds[] = {"\a", "\033\\", "\xc2\x9c"};
      const char* end = kEnds[data.ConsumeIntegralInRange<size_t>(0, 2)];
      return (c1 ? std::string(kC1Openers[opener]) : std::string("\033") + kOpeners[opener]) + body + end;
    }
  }
}

// A bracketed paste of letters, line breaks and sequences; once in a while
// one far past its bound.
std::string PasteFrom(FuzzedDataProvider& data, int& long_runs) {
  std::string body;
  const size_t length = data.ConsumeIntegralInRange<size_t>(0, 80);
  for (size_t i = 0; i < length; ++i) {
    switch (data.ConsumeIntegralInRange(0, 3)) {
      case 0: body += "\r\n"; break;
      case 1: body += "\033[B\033s"; break;
      default: body += static_cast<char>(data.ConsumeIntegralInRange('a', 'z'));
    }
  }
  if (long_runs < 1 && data.ConsumeIntegralInRange(0, 63) == 63) {
    ++long_runs;
    body = LongRun(body, 'p');
  }
  return "\033[200~" + body + "\033[201~";
}

// Letters typed among control sequences, strings and pastes, each token
// cut at a byte the input chooses and stalled there: exactly the typed
// letters come out as characters, in order; no byte of a sequence, a
// string or a paste ever does, however long it runs.
void CheckSequencesAmongLetters(FuzzedDataProvider& data) {
  std::string bytes;
  std::string typed;
  // Where the stream stalls, and for how long.
  std::vector<std::pair<size_t, int64_t>> stalls;
  int long_runs = 0;
  bool pasted = false;
  while (data.remaining_bytes() > 0) {
    const size_t start = bytes.size();
    switch (data.ConsumeIntegralInRange(0, 4)) {
      case 0:
      case 1: {
        const char letter = static_cast<char>(data.ConsumeIntegralInRange('a', 'z'));
        bytes += letter;
        typed += letter;
        break;
      }
      case 2: bytes += PasteFrom(data, long_runs); pasted = true; break;
      default: bytes += SequenceFrom(data, long_runs);
    }
    if (!data.ConsumeBool()) continue;
    // A stall inside the token past its ESC and opener (ESC alone and ESC
    // with its first byte are what the escape delay decides), or after it.
    const size_t length = bytes.size() - start;
    const size_t first = bytes[start] == '\033' ? std::min<size_t>(3, length) : 1;
    const size_t at = start + data.ConsumeIntegralInRange<size_t>(first, length);
    stalls.emplace_back(at, data.ConsumeIntegralInRange<int64_t>(1, 2500));
  }
  // Long runs in reads of a terminal read's size, the rest in small pieces;
  // a stall ends a read.
  const size_t piece = bytes.size() > kPastEveryBound ? 4096 : 7;
  std::vector<Read> reads;
  size_t at = 0;
  for (size_t s = 0; at < bytes.size() || s < stalls.size();) {
    const size_t stall_at = s < stalls.size() ? stalls[s].first : bytes.size();
    const size_t end = std::min(at + piece, stall_at);
    const bool stalls_here = s < stalls.size() && end == stall_at;
    reads.push_back({std::string_view(bytes).substr(at, end - at), stalls_here ? stalls[s].second : 0});
    if (stalls_here) ++s;
    at = end;
  }
  std::string decoded;
  for (const InputEvent& e : DecodeReads(reads)) {
    Require(e.type != InputEvent::Type::Refused && e.type != InputEvent::Type::Interrupt,
            "a sequence is neither refused nor an interrupt");
    Require(pasted || e.type != InputEvent::Type::Paste, "a sequence is no paste");
    if (e.type == InputEvent::Type::Key && e.key == tk::Key::Char) {
      Require(!e.alt && !e.ctrl, "no byte of a sequence comes out as Alt or Ctrl with a key");
      decoded += static_cast<char>(e.ch);
    }
  }
  Require(decoded == typed, "exactly the typed letters come out as characters");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  FuzzedDataProvider choices(data, size);
  CheckPieces(bytes, choices);
  FuzzedDataProvider stream(data, size);
  CheckSequencesAmongLetters(stream);
  return 0;
}
