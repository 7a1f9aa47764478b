// SPDX-License-Identifier: MIT
// The input decoder: byte strings as a terminal may deliver them in one read
// become the expected events, and the same events in the same order when
// the bytes are split across two reads at any position, or come one byte
// at a time; and the pacing of the bell that refused input rings.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "toolkit/terminal/bell_pacer.h"
#include "toolkit/terminal/input_decoder.h"

namespace {

using tk::InputDecoder;
using tk::InputEvent;
using tk::Key;
using tk::KeyPress;

// An event in a few words, so that a table reads as what the user did.
std::string Describe(const InputEvent& e) {
  switch (e.type) {
    case InputEvent::Type::Key: {
      std::string out = e.alt ? "alt " : "";
      if (e.key == Key::Char) {
        if (e.ctrl) return out + "ctrl " + std::to_string(e.ch);
        return out + (e.ch >= 0x20 && e.ch < 0x7F ? std::string("char ") + static_cast<char>(e.ch)
                                                  : "byte " + std::to_string(e.ch));
      }
      static const char* const kNames[] = {"none", "char", "Enter", "Esc", "Tab", "BackTab", "Backspace",
                                            "Delete", "Insert", "Home", "End", "PageUp", "PageDown",
                                            "Up", "Down", "Left", "Right", "F1"};
      const auto index = static_cast<size_t>(e.key);
      return out + (e.ctrl ? "ctrl " : "") + (index < std::size(kNames) ? kNames[index] : "F" + std::to_string(index - 16));
    }
    case InputEvent::Type::Mouse: {
      static const char* const kActions[] = {"press", "release", "wheel up", "wheel down"};
      return std::string(kActions[static_cast<size_t>(e.action)]) + " " + std::to_string(e.col) + "," +
             std::to_string(e.row);
    }
    case InputEvent::Type::Paste: return "paste " + e.text;
    case InputEvent::Type::Refused: return "refused";
    case InputEvent::Type::Interrupt: return "interrupt";
    case InputEvent::Type::Leave: return "leave";
    case InputEvent::Type::Resize: return "resize";
    case InputEvent::Type::Timeout: return "timeout";
    case InputEvent::Type::CursorReport: return "cursor at " + std::to_string(e.row) + "," + std::to_string(e.col);
  }
  return "?";
}

// Two sequences as terminal descriptions name them: xterm's Up in keypad
// mode, and the Linux console's F1, which is no CSI sequence by its syntax.
const std::vector<tk::KeySequence> kNamed{{"\033OA", KeyPress{Key::Up}}, {"\033[[A", KeyPress{Key::F1}}};

std::vector<std::string> TakeAll(InputDecoder& decoder) {
  std::vector<std::string> out;
  while (decoder.has_event()) out.push_back(Describe(decoder.take()));
  return out;
}

constexpr int64_t kLimit = tk::kLostAnswerMs;

// The bytes in the given pieces, one read each, then the end of input.
std::vector<std::string> Decode(const std::vector<std::string>& reads) {
  InputDecoder decoder(kNamed);
  for (const std::string& bytes : reads) decoder.feed(bytes, 0);
  decoder.end_of_input(0);
  return TakeAll(decoder);
}

struct Case {
  const char* what;
  std::string bytes;
  std::vector<std::string> events;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class DecoderTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override { ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr); }
  void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};

TEST_P(DecoderTest, OneRead) {
  EXPECT_EQ(Decode({GetParam().bytes}), GetParam().events);
}

TEST_P(DecoderTest, TwoReadsSplitAtEveryByte) {
  const std::string& bytes = GetParam().bytes;
  for (size_t at = 1; at < bytes.size(); ++at)
    EXPECT_EQ(Decode({bytes.substr(0, at), bytes.substr(at)}), GetParam().events) << "split after byte " << at;
}

TEST_P(DecoderTest, OneByteAtATime) {
  std::vector<std::string> reads;
  for (const char b : GetParam().bytes) reads.emplace_back(1, b);
  EXPECT_EQ(Decode(reads), GetParam().events);
}

// X10 reports: ESC [ M, then button, column and row plus 32, counted from 1
// ("&$" is column 5, row 3 from 0). SGR: ESC [ < button ; column ; row M,
// m for a release.
INSTANTIATE_TEST_SUITE_P(
    Reads, DecoderTest,
    ::testing::Values(
        Case{"X10 press and release", "\033[M &$\033[M#&$", {"press 5,3", "release 5,3"}},
        // Answers to a cursor-position request, between keys; for the top row
        // the bytes are F3 with a modifier (Shift+F3 is ESC [ 1 ; 2 R).
        Case{"cursor reports amid keys", "a\033[25;1R\033[2;80Rb\033[1;2R\033[1;5R",
             {"char a", "cursor at 25,1", "cursor at 2,80", "char b", "F3", "ctrl F3"}},
        Case{"not a cursor report", "\033[25R\033[;1R\033[3;0R\033[3;1;1R\033[3:1R", {}},
        // An answer inside a paste goes to the frames, not into the text.
        Case{"a cursor report inside a paste", "\033[200~ab\033[25;1Rcd\033[201~", {"cursor at 25,1", "paste abcd"}},
        // C1 controls sent as UTF-8 characters: CSI (U+009B) and the string
        // openers pass over what they open, the rest are dropped alone.
        Case{"a C1 CSI as a character", "\xc2\x9b" "31mk\xc2\x9b" "1;2Rz", {"char k", "char z"}},
        Case{"a C1 OSC ended by ST, both as characters", "\xc2\x9d" "0;title\xc2\x9ck", {"char k"}},
        Case{"C1 DCS, SOS, PM and APC ended by ESC \\", "\xc2\x90q\033\\\xc2\x98q\033\\\xc2\x9eq\033\\\xc2\x9fq\aa",
             {"char a"}},
        Case{"other C1 characters alone", "\xc2\x80\xc2\x85\xc2\x9c\xc2\x8dk", {"char k"}},
        Case{"a C1 CSI in a paste and after Esc", "\033[200~a\xc2\x9b" "31mb\033[201~\033\xc2\x9b" "2Jc",
             {"paste ab", "char c"}},
        Case{"an OSC string ended by ST as a character", "\033]11;rgb\xc2\x9ck", {"char k"}},
        Case{"SGR press and release", "\033[<0;6;4M\033[<0;6;4m", {"press 5,3", "release 5,3"}},
        Case{"wheel in both formats", "\033[M`!!\033[Ma!!\033[<64;2;2M\033[<65;2;2M",
             {"wheel up 0,0", "wheel down 0,0", "wheel up 1,1", "wheel down 1,1"}},
        Case{"right button, motion and shift-click",
             "\033[<2;1;1M\033[<2;1;1m\033[<32;3;3M\033[<4;6;4M\033[<4;6;4m",
             {"press 5,3", "release 5,3"}},
        Case{"an SGR report with a field too many", "\033[<0;6;4;1Mq", {"char q"}},
        Case{"an X10 release without a left press before it", "\033[M\"!!\033[M#!!", {}},
        Case{"a report followed by typed text", "\033[<0;6;4Mab", {"press 5,3", "char a", "char b"}},
        Case{"a far column in X10", "\033[M \xff!", {"press 222,0"}},
        Case{"Alt+letter followed by a digit", "\033s1", {"alt char s", "char 1"}},
        Case{"Alt+Enter and Alt+Backspace", "\033\r\033\x7f", {"alt Enter", "alt Backspace"}},
        Case{"paste", "\033[200~ab\r\ncd\033[201~x", {"paste abcd", "char x"}},
        Case{"paste with a character CP437 lacks", "\033[200~a\xe2\x82\xac" "b\033[201~",
             {"paste ab", "refused"}},
        Case{"paste with an escape sequence in it", "\033[200~a\033[Ab\033[201~", {"paste ab"}},
        Case{"an empty paste", "\033[200~\033[201~z", {"char z"}},
        Case{"cursor keys", "\033[A\033OA\033[1;3B\033[1;5D", {"Up", "Up", "alt Down", "ctrl Left"}},
        Case{"editing keys", "\033[3~\033[5~\033[Z\033[7~", {"Delete", "PageUp", "BackTab", "Home"}},
        Case{"a named sequence that is no CSI", "\033[[Ax", {"F1", "char x"}},
        Case{"an unknown sequence is dropped", "\033[?25hq\033[99~r", {"char q", "char r"}},
        Case{"a lone Esc", "\033", {"Esc"}},
        Case{"Esc Esc", "\033\033", {"Esc", "Esc"}},
        Case{"Alt+[ left alone", "\033[", {"alt char ["}},
        Case{"Alt+O left alone", "\033O", {"alt char O"}},
        Case{"UTF-8 letters", "M\xc3\xbcller \xc3\xa9", {"char M", "byte 129", "char l", "char l", "char e", "char r",
                                                       "char  ", "byte 130"}},
        Case{"Alt with a UTF-8 letter", "\033\xc3\xa9", {"alt byte 130"}},
        Case{"bytes that are no character", "a\xff\xc3(b", {"char a", "refused", "refused", "char (", "char b"}},
        Case{"a character cut off for good", "a\xe2\x82", {"char a", "refused"}},
        Case{"a character CP437 lacks", "\xe2\x82\xac!", {"refused", "char !"}},
        Case{"control keys", "\r\n\t\x7f\b", {"Enter", "Enter", "Tab", "Backspace", "Backspace"}},
        Case{"Ctrl+letters", "\x01\x13\x1a", {"ctrl 1", "ctrl 19", "ctrl 26"}},
        Case{"Ctrl+C", "a\x03" "b", {"char a", "interrupt", "char b"}},
        Case{"a surrogate, a code point past U+10FFFF and an overlong form, then a letter",
             "\xed\xa0\x80\xf4\x90\x80\x80\xc0\xafz",
             {"refused", "refused", "refused", "refused", "refused", "refused", "refused", "refused", "refused",
              "char z"}},
        Case{"a character cut short by a letter keeps the letter", "\xe2\x82" "a", {"refused", "refused", "char a"}},
        Case{"an SGR report with 40 leading zeros", "\033[<" + std::string(40, '0') + "0;6;4Mk", {"press 5,3", "char k"}},
        Case{"a long CSI sequence is dropped whole", "\033[" + [] {
               std::string params;
               for (int i = 0; i < 20; ++i) params += "1;";
               return params;
             }() + "~k",
             {"char k"}},
        Case{"a CSI sequence broken by Ctrl+C", "\033[1;2\x03k", {"interrupt", "char k"}},
        // Bytes 0x20 to 0x2F are intermediates: a mode report (DECRPM) and a
        // cursor style (DECSCUSR) end at their final byte, nothing typed.
        Case{"CSI sequences with intermediate bytes", "\033[?2004;1$yab\033[2 q", {"char a", "char b"}},
        Case{"a CSI sequence broken by another", "\033[1;2\033[Ak", {"Up", "char k"}},
        Case{"Alt+[ then a key sequence", "\033[\033[A", {"alt char [", "Up"}},
        Case{"a string longer than is kept, broken by Alt+L", "\033]" + std::string(62, 'q') + "\033L",
             {"alt char L"}},
        Case{"a CSI sequence longer than is kept, broken by a letter after Esc",
             "\033[" + std::string(62, '1') + "\033l", {"alt char l"}},
        Case{"Alt with a capital letter", "\033S", {"alt char S"}},
        Case{"Alt+X alone", "\033X", {"alt char X"}},
        Case{"Alt+X then a key sequence", "\033X\033[B", {"alt char X", "Down"}},
        Case{"Alt+X then Esc", "\033X\033", {"alt char X", "Esc"}},
        Case{"ESC X and text is an SOS string", "\033Xabc\033\\k", {"char k"}},
        Case{"an OSC colour reply ended by BEL", "\033]11;rgb:0000/0000/0000\ak", {"char k"}},
        Case{"an OSC reply broken by a key sequence", "\033]11;rgb\033[Ak", {"Up", "char k"}},
        Case{"an OSC reply broken by Ctrl+C", "\033]11;rgb\x03k", {"interrupt", "char k"}},
        Case{"a string longer than is kept, broken by Ctrl+C", "\033]" + std::string(100, 'a') + "\x03q",
             {"interrupt", "char q"}},
        Case{"a DCS reply cancelled by CAN", "\033P1$r0m\x18k", {"char k"}},
        Case{"an empty SOS string", "\033X\033\\k", {"char k"}},
        Case{"Ctrl+C inside a paste ends it and acts", "\033[200~ab\x03" "cd", {"paste ab", "interrupt", "char c", "char d"}},
        Case{"a control string inside a paste", "\033[200~a\033]11;x\ab\033P\033\\c\033[201~", {"paste abc"}}));

// Each kind of control sequence and string, with bodies of many lengths:
// whole, it is dropped and the key after it arrives; cut off (nothing more
// within the lost-answer limit), it is dropped and the next key arrives.
struct SequenceKind {
  const char* what;
  std::string opener;
  char body;  // the byte the body repeats
  std::string terminator;
};

const SequenceKind kKinds[] = {
    {"CSI", "\033[", '0', "~"},           {"CSI of separators", "\033[", ';', "q"},
    {"SGR mouse", "\033[<", '0', "M"},    {"OSC ended by BEL", "\033]", 'q', "\a"},
    {"OSC ended by ST", "\033]", 'q', "\033\\"}, {"DCS", "\033P", 'q', "\033\\"},
    {"APC", "\033_", 'q', "\033\\"},     {"PM", "\033^", 'q', "\033\\"},
    {"SOS", "\033X", 'q', "\033\\"},
};

std::string Sequence(const SequenceKind& kind, size_t length, bool terminated) {
  return kind.opener + std::string(length, kind.body) + (terminated ? kind.terminator : "");
}

// Decodes the pieces as separate reads; after a cut-off, lets the
// lost-answer limit pass in silence; then types k: only k may arrive.
std::vector<std::string> DecodeThenKey(const std::vector<std::string>& reads, bool cut_off) {
  InputDecoder decoder(kNamed);
  for (const std::string& bytes : reads) decoder.feed(bytes, 0);
  if (cut_off) {
    EXPECT_TRUE(decoder.holding());
    EXPECT_EQ(decoder.deadline_ms(), kLimit);
    decoder.pass_time(kLimit);
  }
  decoder.feed("k", kLimit + 5);
  EXPECT_FALSE(decoder.holding());
  return TakeAll(decoder);
}

const std::vector<std::string> kOnlyK{"char k"};

class SequenceLengthTest : public ::testing::TestWithParam<size_t> {
 protected:
  void SetUp() override { ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr); }
  void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};

TEST_P(SequenceLengthTest, WholeSequenceIsDroppedInAnyPieces) {
  for (const SequenceKind& kind : kKinds) {
    const std::string bytes = Sequence(kind, GetParam(), true) + "k";
    EXPECT_EQ(DecodeThenKey({bytes.substr(0, bytes.size() - 1)}, false), kOnlyK) << kind.what;
    for (size_t at = 1; at + 1 < bytes.size(); ++at)
      EXPECT_EQ(DecodeThenKey({bytes.substr(0, at), bytes.substr(at, bytes.size() - at - 1)}, false), kOnlyK)
          << kind.what << " split after byte " << at;
  }
}

TEST_P(SequenceLengthTest, CutOffSequenceIsDroppedInAnyPieces) {
  for (const SequenceKind& kind : kKinds) {
    const std::string bytes = Sequence(kind, GetParam(), false);
    for (size_t at = 1; at <= bytes.size(); ++at)
      EXPECT_EQ(DecodeThenKey({bytes.substr(0, at), bytes.substr(at)}, true), kOnlyK)
          << kind.what << " split after byte " << at;
  }
}

// 64 bytes of a sequence are kept: the lengths around it, and far shorter.
INSTANTIATE_TEST_SUITE_P(Lengths, SequenceLengthTest, ::testing::Values(1, 32, 33, 61, 62, 64, 65),
                         [](const auto& info) { return "body" + std::to_string(info.param); });

// A body of 1 MiB: read in pieces the size a terminal read has, whole or
// cut off, it is dropped and the key after it arrives, with nothing held
// back but a few bytes while it comes.
TEST(SequenceBoundTest, MebibyteBodyIsDroppedWholeOrCutOff) {
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  for (const SequenceKind& kind : kKinds) {
    for (const bool terminated : {true, false}) {
      // The body counts from the byte after ESC and the first opener byte.
      const std::string bytes = Sequence(kind, (size_t{1} << 20) - (kind.opener.size() - 2), terminated);
      InputDecoder decoder(kNamed);
      for (size_t at = 0; at < bytes.size(); at += 4096) {
        decoder.feed(std::string_view(bytes).substr(at, 4096), 0);
        EXPECT_LE(decoder.held_bytes(), 64u) << kind.what;
      }
      if (!terminated) decoder.pass_time(kLimit);
      decoder.feed("k", kLimit + 5);
      EXPECT_EQ(TakeAll(decoder), kOnlyK) << kind.what << (terminated ? " whole" : " cut off");
    }
  }
  std::setlocale(LC_CTYPE, "C");
}

// A sequence longer than is kept, broken by the next key's ESC right after
// the kept part: the key arrives at once, not only once input pauses.
TEST(SequenceBoundTest, KeyAfterALongBrokenSequenceIsNotHeld) {
  for (const std::string opener : {"\033]", "\033["}) {
    InputDecoder decoder;
    decoder.feed(opener + std::string(62, opener == "\033]" ? 'q' : '1') + "\033L", 0);
    EXPECT_EQ(TakeAll(decoder), std::vector<std::string>{"alt char L"}) << opener;
    EXPECT_FALSE(decoder.holding());
  }
}

// Past every bound, whatever its length: each kind, in its ESC form or as a
// C1 character, is passed over up to its end (whole) or the lost-answer
// limit of silence (cut off),
// nothing of it is typed, and what is held back stays a few bytes.
TEST(SequenceBoundTest, NothingPastTheBoundIsTyped) {
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  const size_t past = (size_t{1} << 20) + 4096 + 3;
  std::vector<SequenceKind> kinds(std::begin(kKinds), std::end(kKinds));
  kinds.push_back({"C1 CSI", "\xc2\x9b", '1', "~"});
  kinds.push_back({"C1 OSC", "\xc2\x9d", 'q', "\xc2\x9c"});
  for (const SequenceKind& kind : kinds) {
    for (const bool terminated : {true, false}) {
      const std::string bytes = Sequence(kind, past, terminated);
      InputDecoder decoder(kNamed);
      for (size_t at = 0; at < bytes.size(); at += 4096) {
        decoder.feed(std::string_view(bytes).substr(at, 4096), 0);
        EXPECT_LE(decoder.held_bytes(), 64u) << kind.what;
        EXPECT_FALSE(decoder.has_event()) << kind.what << " at " << at;
      }
      EXPECT_EQ(decoder.holding(), !terminated) << kind.what;
      if (!terminated) decoder.pass_time(kLimit);
      decoder.feed("k", kLimit + 5);
      EXPECT_EQ(TakeAll(decoder), kOnlyK) << kind.what << (terminated ? " whole" : " cut off");
    }
  }
  std::setlocale(LC_CTYPE, "C");
}

// A string that never ends: Ctrl+C inside it acts at once, however far past
// the bound it comes.
TEST(SequenceBoundTest, CtrlCActsInAStringPastTheBound) {
  InputDecoder decoder;
  decoder.feed("\033]" + std::string((size_t{1} << 20) + 1, 'q'), 0);
  decoder.feed("\x03", 0);
  EXPECT_EQ(TakeAll(decoder), (std::vector<std::string>{"interrupt"}));
  EXPECT_FALSE(decoder.holding());
}

// While a position request is unanswered, ESC and ESC [, where an answer
// may be split, wait for the rest up to the lost-answer limit; split at any
// later byte, the answer is one whatever the gap. Without an answer due,
// the escape delay decides ESC and ESC [ alone (Esc, Alt+[).
TEST(DecoderWaitTest, AnAnswerSplitAtAnyByteWithAnyGapIsOne) {
  const std::string answer = "\033[25;80R";
  for (const bool due : {true, false}) {
    for (size_t at = 1; at < answer.size(); ++at) {
      for (const int64_t gap : {10, 30, 100, 500, 2500, 2999}) {
        SCOPED_TRACE((due ? "due, split after byte " : "not due, split after byte ") + std::to_string(at) + ", " +
                     std::to_string(gap) + " ms");
        InputDecoder decoder;
        decoder.expect_answer(due);
        decoder.feed("a" + answer.substr(0, at), 1000);
        for (int64_t d = decoder.deadline_ms(); d >= 0 && d <= 1000 + gap; d = decoder.deadline_ms())
          decoder.pass_time(d);
        decoder.feed(answer.substr(at) + "b", 1000 + gap);
        decoder.end_of_input(1000 + gap);
        const bool whole = due || at > 2 || gap < tk::kDefaultEscapeDelayMs;
        if (whole) {
          EXPECT_EQ(TakeAll(decoder), (std::vector<std::string>{"char a", "cursor at 25,80", "char b"}));
        } else {
          const std::vector<std::string> events = TakeAll(decoder);
          ASSERT_FALSE(events.size() < 2);
          EXPECT_EQ(events[1], at == 1 ? "Esc" : "alt char [");
        }
      }
    }
  }
  InputDecoder decoder;
  decoder.expect_answer(true);
  decoder.feed("\033[200~ab\033", 0);
  decoder.pass_time(kLimit - 1);
  EXPECT_TRUE(TakeAll(decoder).empty()) << "inside a paste too";
  decoder.feed("[25;1Rc\033[201~", kLimit - 1);
  EXPECT_EQ(TakeAll(decoder), (std::vector<std::string>{"cursor at 25,1", "paste abc"}));
}

// With no answer due, an Esc alone for the escape delay is the Esc key,
// and what follows it is decoded on its own.
TEST(DecoderWaitTest, WithNoAnswerDueAnEscapeIsTheEscKey) {
  InputDecoder decoder;
  decoder.feed("\033", 0);
  EXPECT_EQ(decoder.deadline_ms(), 25);
  decoder.feed("[1;2R", 60);
  EXPECT_EQ(TakeAll(decoder), (std::vector<std::string>{"Esc", "char [", "char 1", "char ;", "char 2", "char R"}));
}

TEST(DecoderWaitTest, HoldsAnEscapeUntilTheDelayPasses) {
  InputDecoder decoder;
  decoder.feed("a\033", 0);
  EXPECT_EQ(TakeAll(decoder), std::vector<std::string>{"char a"});
  EXPECT_TRUE(decoder.holding());
  decoder.feed("x", 10);
  EXPECT_EQ(TakeAll(decoder), std::vector<std::string>{"alt char x"});
  EXPECT_FALSE(decoder.holding());
  decoder.feed("\033", 20);
  decoder.pass_time(44);
  EXPECT_FALSE(decoder.has_event());
  decoder.pass_time(45);
  const InputEvent escape = decoder.take();
  EXPECT_EQ(Describe(escape), "Esc");
  EXPECT_EQ(escape.time_ms, 45);
}

// A paste whose end marker does not come (a link dropped in the middle)
// ends once input has been silent for the lost-answer limit: the text so
// far is pasted and the keys after it act, a late end marker is dropped.
// Whatever comes before that, after a stall of any length, is pasted text.
TEST(DecoderWaitTest, PasteCutOffEndsAfterTheLostAnswerLimit) {
  InputDecoder decoder;
  decoder.feed("\033[200~abc", 0);
  EXPECT_TRUE(TakeAll(decoder).empty());
  decoder.pass_time(25);
  decoder.feed("d\re", 2500);
  decoder.pass_time(2500 + kLimit - 1);
  EXPECT_TRUE(TakeAll(decoder).empty()) << "a stall ends no paste";
  EXPECT_TRUE(decoder.holding());
  decoder.pass_time(2500 + kLimit);
  EXPECT_EQ(TakeAll(decoder), std::vector<std::string>{"paste abcde"});
  EXPECT_FALSE(decoder.holding());
  decoder.feed("\tde\033[201~f", 2500 + kLimit + 5);
  EXPECT_EQ(TakeAll(decoder), (std::vector<std::string>{"Tab", "char d", "char e", "char f"}));
}

TEST(DecoderWaitTest, EmptyPasteCutOffLetsKeysThrough) {
  InputDecoder decoder;
  decoder.feed("\033[200~", 0);
  EXPECT_TRUE(decoder.holding());
  decoder.feed("\033x", kLimit);
  EXPECT_EQ(TakeAll(decoder), std::vector<std::string>{"alt char x"});
}

// A paste that runs on past the bound is cut there: the rest of it, line
// breaks and Esc with a letter among it, is passed over up to its end
// marker, or a pause when that never comes, and the key after it acts.
TEST(DecoderWaitTest, PastePastTheBoundIsCutThere) {
  for (const bool ended : {true, false}) {
    InputDecoder decoder;
    const std::string text((size_t{1} << 20) + 2, 'x');
    decoder.feed("\033[200~", 0);
    for (size_t at = 0; at < text.size(); at += 4096) {
      decoder.feed(text.substr(at, 4096), 0);
      EXPECT_LE(decoder.held_bytes(), 64u);
    }
    decoder.feed("y\rz\033s\033[A" + std::string(ended ? "\033[201~" : ""), 0);
    if (!ended) decoder.pass_time(kLimit);
    decoder.feed("k", kLimit + 5);
    size_t pasted = 0;
    std::vector<std::string> after;
    while (decoder.has_event()) {
      const InputEvent e = decoder.take();
      if (e.type == InputEvent::Type::Paste) pasted += e.text.size();
      else after.push_back(Describe(e));
    }
    EXPECT_EQ(pasted, size_t{1} << 20) << (ended ? "ended" : "cut off");
    EXPECT_EQ(after, kOnlyK) << (ended ? "ended" : "cut off");
  }
}

TEST(DecoderWaitTest, LargePasteArrivesWhole) {
  InputDecoder decoder;
  const std::string text(100 * 1000, 'x');
  decoder.feed("\033[200~", 0);
  for (size_t at = 0; at < text.size(); at += 4096) decoder.feed(text.substr(at, 4096), 0);
  decoder.feed("\033[201~", 0);
  std::string pasted;
  while (decoder.has_event()) {
    const InputEvent e = decoder.take();
    ASSERT_EQ(e.type, InputEvent::Type::Paste);
    pasted += e.text;
  }
  EXPECT_EQ(pasted, text);
}

// A link that stalls: each kind of string a terminal sends and a long CSI
// sequence, with typed letters around it, stalled after every byte for
// gaps below and above the escape delay and up to 2.5 s. None of it is
// typed; the letters after it arrive. Only a stall right after the ESC, or
// after ESC and its opener, is the escape delay's to decide (Esc, or Alt
// with the opener: how a person types them), so those two get the short
// gaps only.
struct StalledCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> events;  // of the bytes, between "char a" and "char b"
};

void PrintTo(const StalledCase& c, std::ostream* os) { *os << c.what; }

std::string Repeated(std::string_view part, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += part;
  return out;
}

class StalledLinkTest : public ::testing::TestWithParam<StalledCase> {
 protected:
  void SetUp() override { ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr); }
  void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};

// The bytes with one stall after byte at, the caller waking at every
// deadline the decoder names meanwhile, as the terminal's poll does.
std::vector<std::string> DecodeStalled(const std::string& bytes, size_t at, int64_t gap) {
  InputDecoder decoder(kNamed);
  decoder.feed("a" + bytes.substr(0, at), 1000);
  for (int64_t d = decoder.deadline_ms(); d >= 0 && d <= 1000 + gap; d = decoder.deadline_ms()) decoder.pass_time(d);
  decoder.feed(bytes.substr(at) + "b", 1000 + gap);
  for (int64_t d = decoder.deadline_ms(); d >= 0; d = decoder.deadline_ms()) decoder.pass_time(d);
  return TakeAll(decoder);
}

TEST_P(StalledLinkTest, AStallAtAnyByteTypesNothing) {
  const StalledCase& c = GetParam();
  std::vector<std::string> expected{"char a"};
  expected.insert(expected.end(), c.events.begin(), c.events.end());
  expected.emplace_back("char b");
  const size_t escape_decides = c.bytes.front() == '\033' ? 2 : 0;
  for (size_t at = 1; at < c.bytes.size(); ++at) {
    for (const int64_t gap : {5, 24, 30, 100, 500, 2500}) {
      if (at <= escape_decides && gap >= tk::kDefaultEscapeDelayMs) continue;
      EXPECT_EQ(DecodeStalled(c.bytes, at, gap), expected) << "stalled " << gap << " ms after byte " << at;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Stalls, StalledLinkTest,
    ::testing::Values(
        StalledCase{"an OSC 52 clipboard reply", "\033]52;c;" + Repeated("SGVsbG8gV29ybGQh", 12) + "\a", {}},
        StalledCase{"an OSC 11 colour reply ended by ST", "\033]11;rgb:ffff/ffff/ffff\033\\", {}},
        StalledCase{"a DCS reply (XTVERSION)", "\033P>|terminal(1.2.3)\033\\", {}},
        StalledCase{"a DCS reply (DECRQSS)", "\033P1$r0;1m\033\\", {}},
        StalledCase{"an APC reply", "\033_Gi=31;OK\033\\", {}},
        StalledCase{"a PM string", "\033^private\033\\", {}},
        StalledCase{"an SOS string", "\033Xstring\033\\", {}},
        StalledCase{"a C1 OSC sent as UTF-8", "\xc2\x9d" "11;rgb:0000/0000/0000\xc2\x9c", {}},
        StalledCase{"a C1 DCS ended by ESC \\", "\xc2\x90" "1$r0m\033\\", {}},
        StalledCase{"a CSI with 60 parameters", "\033[" + Repeated("1;", 59) + "1m", {}},
        StalledCase{"a C1 CSI with 60 parameters", "\xc2\x9b" + Repeated("1;", 59) + "1m", {}},
        StalledCase{"a mode report", "\033[?2004;1$y", {}},
        StalledCase{"a key sequence", "\033[1;5D", {"ctrl Left"}},
        StalledCase{"an SGR click", "\033[<0;6;4M", {"press 5,3"}},
        StalledCase{"an X10 click", "\033[M &$", {"press 5,3"}},
        StalledCase{"a UTF-8 letter", "\xc3\xa9", {"byte 130"}},
        StalledCase{"a paste with an answer and a string in it",
                    "\033[200~xy\033[25;1Rz\033]11;rgb:0/0/0\aw\033[201~", {"cursor at 25,1", "paste xyzw"}}));

// A string whose end never comes swallows what could still belong to it
// (letters, after any stall), up to the lost-answer limit of silence; the
// first byte that cannot belong to it ends it at once and is decoded on its
// own: Backspace (DEL), Ctrl with a letter, a key's ESC sequence, Ctrl+C.
TEST(StalledLinkTest, AStringThatNeverEndsStopsAtTheLimitOrAForeignByte) {
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  for (const std::string opener : {"\033]", "\033P", "\033_", "\xc2\x9d"}) {
    for (const size_t body : {size_t{10}, size_t{5} << 20}) {
      SCOPED_TRACE(std::to_string(body) + " bytes after " + opener.substr(1));
      {
        InputDecoder decoder;
        decoder.feed(opener, 0);
        for (size_t at = 0; at < body; at += 4096) decoder.feed(std::string(std::min<size_t>(4096, body - at), 'q'), 0);
        decoder.feed("typed", 2000);
        decoder.pass_time(2000 + kLimit - 1);
        EXPECT_TRUE(TakeAll(decoder).empty());
        decoder.pass_time(2000 + kLimit);
        decoder.feed("k", 2000 + kLimit);
        EXPECT_EQ(TakeAll(decoder), kOnlyK);
      }
      for (const auto& [foreign, events] : std::vector<std::pair<std::string, std::vector<std::string>>>{
               {"\x7f", {"Backspace"}}, {"\x01", {"ctrl 1"}}, {"\033[A", {"Up"}}, {"\x03", {"interrupt"}}}) {
        InputDecoder decoder;
        decoder.feed(opener, 0);
        for (size_t at = 0; at < body; at += 4096) decoder.feed(std::string(std::min<size_t>(4096, body - at), 'q'), 0);
        decoder.feed(foreign, 500);
        decoder.feed("k", 500);
        std::vector<std::string> expected = events;
        expected.emplace_back("char k");
        EXPECT_EQ(TakeAll(decoder), expected);
        EXPECT_FALSE(decoder.holding());
      }
    }
  }
  std::setlocale(LC_CTYPE, "C");
}

// A CSI sequence with no final byte, of any length, takes the next byte
// that can end it (a letter) as its final byte; what comes after is typed.
TEST(StalledLinkTest, ACsiSequenceWithoutItsFinalByteEndsAtTheNextLetter) {
  for (const size_t body : {size_t{10}, size_t{5} << 20}) {
    InputDecoder decoder;
    decoder.feed("\033[", 0);
    for (size_t at = 0; at < body; at += 4096) decoder.feed(std::string(std::min<size_t>(4096, body - at), '1'), 0);
    decoder.feed("x", 1500);
    decoder.feed("yz", 1600);
    EXPECT_EQ(TakeAll(decoder), (std::vector<std::string>{"char y", "char z"})) << body;
  }
}

// In a locale without UTF-8 (LANG=C), the bytes of an accented letter are
// no character: each is refused, and the keys after them still arrive.
TEST(DecoderLocaleTest, BytesInvalidInTheLocaleAreRefusedAndInputGoesOn) {
  ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
  InputDecoder decoder;
  decoder.feed("\xc3\xa9" "ab\033[B", 0);
  EXPECT_EQ(TakeAll(decoder), (std::vector<std::string>{"refused", "refused", "char a", "char b", "Down"}));
}

}  // namespace

namespace {

// A burst of refused characters rings once per 100 ms, whatever its length.
TEST(BellPacerTest, RingsAtMostOncePerInterval) {
  tk::BellPacer bell;
  std::vector<int64_t> rung;
  for (int64_t t : {0, 1, 50, 99, 100, 150, 230, 1000, 1000})
    if (bell.ring(t)) rung.push_back(t);
  EXPECT_EQ(rung, (std::vector<int64_t>{0, 100, 230, 1000}));
}

}  // namespace
