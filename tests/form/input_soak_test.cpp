// SPDX-License-Identifier: MIT
// A soak of the whole program through the decoding headless terminal: a
// seeded random stream of what a person and a terminal send (keys, clicks,
// the wheel, pastes whole and cut off, resizes, unasked replies and long
// sequences), stalled inside at any byte for up to 2.5 s, with the answers
// to position requests sent at once, lost, split or late. After every step
// it checks that no byte of a reply or an answer reached the program as a
// key or pasted text, and that Ctrl+C sent now would end the program (a
// forked copy of the run is sent it and must end with status 130). The
// suite runs a short soak; QUILLMOOR_SOAK_STEPS and QUILLMOOR_SOAK_SEED make
// a long one (scripts/input-soak).
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "players_fixture.h"
#include "program.h"
#include "support/decoding_terminal.h"

namespace {

using testing_support::DecodingTerminal;

constexpr std::string_view kAnswer = "\x1b[24;1R";

// Set in a forked copy of the run, which is to end on Ctrl+C.
bool g_forked_copy = false;

// The bytes of one thing sent, and where it may stall: a stall after byte
// k is allowed from k = first_stall on (ESC alone and ESC with its first
// byte are what the escape delay decides, as a person types them).
struct Token {
  std::string bytes;
  size_t first_stall = 1;
  int64_t pause_after = 0;
};

class SoakDriver {
 public:
  explicit SoakDriver(uint32_t seed) : rng_(seed) {}

  // One step: answers to the requests made since the last, then one thing
  // a person or the terminal sends, with its stalls and a pause after it.
  void step(DecodingTerminal& term) {
    log_.clear();
    std::vector<Token> before;  // answers sent ahead of the token
    std::vector<std::string> inside;  // whole answers for a paste, where the paste's own stall may split them
    const int64_t age = term.now_ms() - term.last_request_ms();
    for (; handled_ < term.requests(); ++handled_) {
      const uint32_t fate = pick(10);
      if (fate == 7) continue;  // lost
      std::string part1(kAnswer);
      std::string part2;
      int64_t gap = 0;
      if (fate == 8 && age <= 2500) {  // split at any byte, up to 2.5 s apart
        const size_t at = 1 + pick(static_cast<uint32_t>(kAnswer.size() - 1));
        part2 = part1.substr(at);
        part1.resize(at);
        gap = Gap();
      } else if (fate == 9 && age < 2500) {  // late
        before.push_back({"", 1, static_cast<int64_t>(pick(static_cast<uint32_t>(2500 - age)))});
      }
      if (pick(3) == 0) {
        inside.push_back(part1 + part2);
      } else {
        before.push_back({part1, 1, gap});
        if (!part2.empty()) before.push_back({part2, 1, 0});
      }
    }
    if (pick(50) == 0) before.push_back({std::string(kAnswer), 1, 0});  // one that comes long after
    for (const Token& t : before) Send(term, t.bytes, t.pause_after);

    Token token = Next(inside);
    if (token.bytes.size() > token.first_stall && pick(3) == 0) {
      const size_t at = token.first_stall + pick(static_cast<uint32_t>(token.bytes.size() - token.first_stall));
      // Not right after an ESC, or an ESC and one byte, inside it either:
      // between two sequences that is the escape delay's to decide too.
      const bool after_escape = token.bytes[at - 1] == '\x1b' || (at >= 2 && token.bytes[at - 2] == '\x1b');
      Send(term, token.bytes.substr(0, at), after_escape ? std::min<int64_t>(Gap(), 20) : Gap());
      token.bytes.erase(0, at);
    }
    Send(term, token.bytes, token.pause_after);
    static constexpr int64_t kPauses[] = {0, 0, 5, 30, 100, 400, 1200, 2400};
    const int64_t pause = kPauses[pick(std::size(kPauses))];
    log_ += " (" + std::to_string(pause) + " ms)";
    term.wait(pause);
  }
  // What the last step sent, for a failure's message.
  const std::string& last_step() const { return log_; }

 private:
  uint32_t pick(uint32_t n) { return static_cast<uint32_t>(rng_() % n); }
  int64_t Gap() {
    static constexpr int64_t kGaps[] = {1, 5, 24, 30, 100, 500, 1500, 2500};
    return kGaps[pick(std::size(kGaps))];
  }
  void Send(DecodingTerminal& term, std::string_view bytes, int64_t pause) {
    for (const char c : bytes) {
      const auto b = static_cast<unsigned char>(c);
      if (b >= 0x20 && b < 0x7F) log_ += c;
      else log_ += "\\x" + std::string(1, "0123456789abcdef"[b >> 4]) + "0123456789abcdef"[b & 15];
    }
    if (pause > 0) log_ += " (" + std::to_string(pause) + " ms) ";
    term.send(bytes);
    term.wait(pause);
  }
  char Letter() { return static_cast<char>('a' + pick(26)); }

  Token Next(const std::vector<std::string>& answers_inside) {
    const uint32_t kind = pick(100);
    if (kind < 40) return Key();
    if (kind < 55) return Click();
    if (kind < 70) return Paste(answers_inside);
    if (kind < 90) return Reply();
    if (kind < 93) return {"", 1, kLostAnswerPause};  // a long silence
    return Resize();
  }

  Token Key() {
    static const char* const kKeys[] = {"\t", "\x1b[Z", "\r", "\x7f", "\x1b[A", "\x1b[B", "\x1b[C", "\x1b[D",
                                        "\x1bOA", "\x1bOB", "\x1b[H", "\x1b[F", "\x1b[5~", "\x1b[6~", "\x1b[3~",
                                        "\x1bOP", "\x1bOQ", "\x1bOS", "\x1b[1;3B", "\x1b[21~", "\x1b[11~"};
    const uint32_t kind = pick(10);
    if (kind < 4) return {std::string(1, Letter())};
    if (kind < 5) return {std::string("\x1b") + Letter(), 3};  // Alt+letter
    if (kind < 6) return {"\x1b", 3, 30 + pick(100)};             // Esc: alone for the escape delay
    return {kKeys[pick(std::size(kKeys))], 3};
  }

  Token Click() {
    const int col = 1 + static_cast<int>(pick(100));
    const int row = 1 + static_cast<int>(pick(30));
    const std::string at = std::to_string(col) + ";" + std::to_string(row);
    switch (pick(4)) {
      case 0: return {"\x1b[<64;" + at + "M", 3};
      case 1: return {"\x1b[<65;" + at + "M", 3};
      case 2: {
        std::string x10 = "\x1b[M ";
        x10 += static_cast<char>(32 + std::min(col, 200));
        x10 += static_cast<char>(32 + row);
        std::string up = "\x1b[M#";
        up += x10.substr(4);
        return {x10 + up, 3};
      }
      default: return {"\x1b[<0;" + at + "M\x1b[<0;" + at + "m", 3};
    }
  }

  Token Paste(const std::vector<std::string>& answers_inside) {
    std::string text;
    for (uint32_t n = pick(40); n > 0; --n) text += pick(8) == 0 ? std::string(pick(2) ? " " : "\r\n") : std::string(1, Letter());
    std::string body;
    for (const std::string& answer : answers_inside) body += answer;
    const size_t at = text.empty() ? 0 : pick(static_cast<uint32_t>(text.size()));
    text.insert(at, body);
    // Cut off (a link dropped before its end marker): the silence after it
    // ends it.
    if (pick(8) == 0) return {"\x1b[200~" + text, 3, kLostAnswerPause};
    return {"\x1b[200~" + text + "\x1b[201~", 3};
  }

  Token Reply() {
    static const char* const kReplies[] = {
        "\x1b]11;rgb:FFFF/0000/ABCD\a", "\x1b]52;c;SGVsbG8gV29ybGQ=\x1b\\", "\x1bP>|TERM(3.4)\x1b\\",
        "\x1bP1$r0;1M\x1b\\", "\x1b_G1=OK\x1b\\", "\x1b^PM\x1b\\", "\x1bXSOS\x1b\\",
        "\xc2\x9d" "11;RGB:0/0/0\xc2\x9c", "\xc2\x90" "1$R\x1b\\", "\x1b[?2004;1$y", "\x1b[>0;10;1c"};
    const uint32_t kind = pick(std::size(kReplies) + 2);
    if (kind == std::size(kReplies)) {
      std::string csi = "\x1b[";
      for (uint32_t n = 1 + pick(80); n > 0; --n) csi += "1;";
      return {csi + "1m", 3};
    }
    if (kind == std::size(kReplies) + 1) return {"\x1b]" + std::string(100 + pick(300), 'A') + "\a", 3};
    const std::string reply = kReplies[kind];
    return {reply, reply.front() == '\x1b' ? size_t{3} : size_t{1}};
  }

  Token Resize() {
    resize_ = static_cast<int>(pick(5));
    return {"", 1, 0};
  }

 public:
  // A resize the last token asked for, -1 for none; taken once.
  int take_resize() { return std::exchange(resize_, -1); }

 private:
  static constexpr int64_t kLostAnswerPause = tk::kLostAnswerMs + 100;
  std::mt19937 rng_;
  std::string log_;
  int handled_ = 0;
  int resize_ = -1;
};

// What may reach the program from the stream: letters and blanks typed or
// pasted, keys, clicks; never a character of a reply or an answer (their
// capitals, digits and punctuation), never a refused character.
std::string ForeignEvent(const tk::InputEvent& e) {
  using Type = tk::InputEvent::Type;
  if (e.type == Type::Refused) return "a refused character";
  if (e.type == Type::Key && e.key == tk::Key::Char) {
    const bool letter = e.ch >= 'a' && e.ch <= 'z';
    if (!letter || e.ctrl) return "the character " + std::to_string(e.ch) + (e.alt ? " with Alt" : "");
  }
  if (e.type == Type::Paste)
    for (const char c : e.text)
      if (!(c >= 'a' && c <= 'z') && c != ' ') return "pasted " + e.text;
  return "";
}

// Ends when the copy ends or after a minute; its exit status, or -1.
int WaitForCopy(pid_t pid) {
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (fd >= 0) {
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, 60'000);
    ::close(fd);
    if (ready <= 0) ::kill(pid, SIGKILL);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The run so far, copied, is sent Ctrl+C: it must end with status 130
// before it asks for more input.
bool CtrlCWouldEnd(DecodingTerminal& term) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    g_forked_copy = true;
    term.send("\x03");
    return true;
  }
  return WaitForCopy(pid) == 130;
}

int64_t EnvNumber(const char* name, int64_t fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::atoll(value) : fallback;
}

TEST(InputSoak, NoReplyIsTypedAndCtrlCAlwaysEnds) {
  const int64_t steps = EnvNumber("QUILLMOOR_SOAK_STEPS", 400);
  const auto seed = static_cast<uint32_t>(EnvNumber("QUILLMOOR_SOAK_SEED", 20240611));
  std::vector<testing_support::PlayerFields> players;
  for (int i = 0; i < 30; ++i)
    players.push_back(players_test::Linebacker("First" + std::to_string(i), "Last" + std::to_string(i),
                                               static_cast<uint8_t>(i % 3)));
  const players_test::LeagueOnDisk league(players);
  // The program's locale, as the real terminal sets it: UTF-8.
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  static const tk::TerminalSize kSizes[] = {{80, 25}, {100, 30}, {80, 23}, {70, 20}, {132, 43}};

  SoakDriver driver(seed);
  int64_t done = 0;
  int runs = 0;
  // What the program was given, by kind, and the requests it made: a soak
  // that reaches nothing proves nothing.
  int64_t typed = 0, pasted = 0, clicked = 0, requests = 0;
  while (done < steps && !::testing::Test::HasFailure()) {
    ++runs;
    DecodingTerminal term;
    term.on_idle([&](DecodingTerminal& t) {
      if (g_forked_copy) ::_exit(2);  // the copy asked for input after Ctrl+C
      for (const tk::InputEvent& e : t.take_given()) {
        typed += e.type == tk::InputEvent::Type::Key;
        pasted += e.type == tk::InputEvent::Type::Paste;
        clicked += e.type == tk::InputEvent::Type::Mouse;
        const std::string foreign = ForeignEvent(e);
        if (!foreign.empty())
          ADD_FAILURE() << "step " << done << ": " << foreign << " reached the program after " << driver.last_step();
      }
      if (!CtrlCWouldEnd(t))
        ADD_FAILURE() << "step " << done << ": Ctrl+C left the program running after " << driver.last_step();
      if (g_forked_copy) return;
      if (done >= steps || ::testing::Test::HasFailure()) {
        t.send("\x03");
        return;
      }
      ++done;
      driver.step(t);
      if (const int size = driver.take_resize(); size >= 0) t.resize(kSizes[size]);
    });
    const int status = RunQuillmoor(term, tk::SystemFiles(), league.league.string());
    if (g_forked_copy) ::_exit(status);
    requests += term.requests();
    EXPECT_TRUE(status == 0 || status == 130) << "run " << runs << " ended with " << status;
    EXPECT_FALSE(term.reported()) << "run " << runs << " ended in the error report";
  }
  EXPECT_EQ(done, steps);
  EXPECT_GT(typed, steps / 10);
  EXPECT_GT(pasted, steps / 50);
  EXPECT_GT(clicked, steps / 20);
  EXPECT_GT(requests, steps / 10);
  std::setlocale(LC_CTYPE, "C");
}

}  // namespace
