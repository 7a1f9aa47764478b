// SPDX-License-Identifier: MIT
// The input decoder over any bytes a terminal could send: no crash and no
// undefined behaviour; the same events whether the bytes come in one read,
// in pieces of any length or a byte at a time; never more than 64 bytes
// held back for an unfinished sequence. And over a stream made of typed
// letters among control sequences and strings of any length and content:
// exactly the typed letters come out as characters, no byte of a sequence
// ever does.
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
    return x.type == y.type && x.key == y.key && x.ch == y.ch && x.alt == y.alt && x.from_escape == y.from_escape &&
           x.ctrl == y.ctrl &&
           x.action == y.action && x.col == y.col && x.row == y.row && x.text == y.text;
  });
}

// The events of the bytes read in pieces of the given lengths (cycled),
// then the escape delay passing.
std::vector<InputEvent> Decode(std::string_view bytes, const std::vector<size_t>& pieces) {
  InputDecoder decoder({{"\033OA", tk::KeyPress{tk::Key::Up}}, {"\033[[A", tk::KeyPress{tk::Key::F1}}});
  std::vector<InputEvent> events;
  size_t k = 0;
  for (size_t at = 0; at < bytes.size();) {
    const size_t length = pieces.empty() ? bytes.size() : pieces[k++ % pieces.size()];
    decoder.feed(bytes.substr(at, length), 0);
    at += length;
    Require(decoder.held_bytes() <= kHeldBound, "what is held back stays within its bound");
    while (decoder.has_event()) events.push_back(decoder.take());
  }
  decoder.flush(25);
  Require(!decoder.holding(), "nothing is held once the escape delay passes");
  while (decoder.has_event()) events.push_back(decoder.take());
  return events;
}

void CheckPieces(std::string_view bytes, FuzzedDataProvider& choices) {
  std::vector<size_t> pieces;
  while (choices.remaining_bytes() > 0 && pieces.size() < 16)
    pieces.push_back(choices.ConsumeIntegralInRange<size_t>(1, 80));
  const std::vector<InputEvent> whole = Decode(bytes, {});
  Require(SameEvents(Decode(bytes, pieces), whole), "bytes read in pieces decode as read whole");
  Require(SameEvents(Decode(bytes, {1}), whole), "bytes read one at a time decode as read whole");
}

// A control sequence or string as a terminal might send it, of any length.
std::string SequenceFrom(FuzzedDataProvider& data) {
  const size_t length = data.ConsumeIntegralInRange<size_t>(0, 160);
  std::string body;
  switch (data.ConsumeIntegralInRange(0, 1)) {
    case 0: {
      // CSI: parameter and intermediate bytes, a final byte. A paste start
      // and an X10 report header are no control sequence of this kind.
      for (size_t i = 0; i < length; ++i) body += static_cast<char>(data.ConsumeIntegralInRange(0x20, 0x3F));
      const char final = static_cast<char>(data.ConsumeIntegralInRange(0x40, 0x7E));
      if (body.empty() && final == 'M') return "\033[1M";
      if (body == "200" && final == '~') return "\033[0~";
      return "\033[" + body + final;
    }
    default: {
      static constexpr char kOpeners[] = {']', 'P', '_', '^', 'X'};
      const char opener = kOpeners[data.ConsumeIntegralInRange<size_t>(0, sizeof kOpeners - 1)];
      for (size_t i = 0; i < length; ++i) {
        const char b = static_cast<char>(data.ConsumeIntegral<uint8_t>());
        if (b != '\a' && b != '\033' && b != '\x18' && b != '\x1A' && b != '\x03') body += b;
      }
      return std::string("\033") + opener + body + (data.ConsumeBool() ? "\a" : "\033\\");
    }
  }
}

void CheckSequencesAmongLetters(FuzzedDataProvider& data) {
  std::string bytes;
  std::string typed;
  while (data.remaining_bytes() > 0) {
    if (data.ConsumeBool()) {
      const char letter = static_cast<char>(data.ConsumeIntegralInRange('a', 'z'));
      bytes += letter;
      typed += letter;
    } else {
      bytes += SequenceFrom(data);
    }
  }
  std::string decoded;
  for (const InputEvent& e : Decode(bytes, {7})) {
    Require(e.type != InputEvent::Type::Paste && e.type != InputEvent::Type::Refused &&
                e.type != InputEvent::Type::Interrupt,
            "a sequence is neither pasted nor typed text");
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
