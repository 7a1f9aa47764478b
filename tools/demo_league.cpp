// SPDX-License-Identifier: MIT
#include "demo_league.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <string>
#include <string_view>

#include "data/league_file.h"
#include "data/player_file.h"
#include "data/position_table.h"

namespace {

// Makes a whole league in memory from one fixed seed: the player records, and a league of header,
// team records and trailer that refers to them. MakeDemoLeague first scatters the roles over the
// records, deals the rostered ones to teams and gives each record a position; it then fills the
// players in record order and writes the league around the dealt numbers. One Generator runs
// through all these steps, so adding, dropping or moving a draw changes what follows.
// HoldsTogether reads the result back through the tag scan and the slot lookup.
constexpr int kTeams = kDemoTeams;
constexpr int kFreeAgents = kDemoFreeAgents;
constexpr int kRookies = kDemoRookies;
// 28 teams of 45 slots make 1260 rostered records; with 54 free agents and 42 rookies the player
// file holds 1356.
constexpr int kRostered = kTeams * kRosterSlots;
constexpr int kPlayers = kRostered + kFreeAgents + kRookies;
constexpr std::size_t kHeaderLength = 384;
constexpr std::size_t kTrailerLength = 216;  // after the last team: the season's fixtures
// Must not be 0, a state that the generator's shifts and XORs can never leave.
constexpr uint32_t kSeed = 0x51D3A7C5;

// Players per position on every roster, in the order of the position table.
constexpr std::array<int, kPositionCount> kRosterShape{3, 3, 2, 3, 5, 2, 4, 4, 3, 4, 5, 2, 3, 1, 1};
// MakeDemoLeague finds a slot's position by index modulo kRosterSlots, so a shape with another sum
// would shift positions or read past the list.
static_assert(std::accumulate(kRosterShape.begin(), kRosterShape.end(), 0) == kRosterSlots);

// Team t takes entry t here and in kNicknames. The first three letters become the team's code, so
// they differ from city to city.
constexpr std::array<std::string_view, kTeams> kCities{
    "Brackenford", "Corrowmere", "Dunhallow",   "Elmsreach",  "Fenwater",    "Glimmerton", "Hollowmarsh",
    "Ivelport",    "Kestrelmoor", "Lomhaven",   "Marrowdale", "Nettlebank",  "Orrinsford", "Pellridge",
    "Quarrowby",   "Rathmoor",   "Sedgewater",  "Tarnfield",  "Umberlea",    "Vellcastle", "Wrexholm",
    "Yarrowgate",  "Ashenmere",  "Brindlecross", "Copperhythe", "Driftharbor", "Emberlock", "Frostwick"};
constexpr std::array<std::string_view, kTeams> kNicknames{
    "Herons",   "Otters",    "Kestrels", "Badgers",  "Stags",     "Comets",  "Lanterns",
    "Millers",  "Anchors",   "Ferrymen", "Foxhounds", "Gales",    "Harriers", "Ironsides",
    "Jackdaws", "Keelmen",   "Lamplighters", "Marauders", "Nightjars", "Oarsmen", "Plovers",
    "Quarrymen", "Rooks",    "Salters",  "Tinkers",  "Voyagers",  "Wardens", "Yeomen"};

// 25 starts and 12 ends give 300 pairs. A pick costs one draw whatever the size of the list, so
// editing these lists changes names but no other values.
constexpr std::array<std::string_view, 25> kFirstStarts{"Al",  "Bran", "Cor", "Dar",  "El",  "Fen", "Gar",
                                                        "Hal", "Iv",   "Jor", "Kel",  "Lor", "Mar", "Nor",
                                                        "Os",  "Per",  "Quin", "Ros", "Sil", "Tor", "Ul",
                                                        "Val", "Wen",  "Yor", "Zan"};
constexpr std::array<std::string_view, 12> kFirstEnds{"an", "en", "ic", "o", "as", "el", "is", "on", "ard", "wyn",
                                                      "ix", "ett"};
constexpr std::array<std::string_view, 22> kLastStarts{"Ashen", "Brack", "Corm",  "Dunmar", "Fel",  "Grim",
                                                       "Harrow", "Ivel", "Kest",  "Lom",    "Morr", "Nettle",
                                                       "Orrin", "Pell",  "Quill", "Rath",   "Sedge", "Tarn",
                                                       "Umber", "Vell",  "Wrex",  "Yarrow"};
constexpr std::array<std::string_view, 14> kLastEnds{"ford", "ley",   "wood",  "by",    "ton",   "more", "well",
                                                     "field", "gate", "wick", "stone", "brook", "hurst", "dale"};

// What a record of the demo's player file is.
enum class Role : uint8_t { Rostered, FreeAgent, Rookie };

// xorshift32: small, fast and the same everywhere.
class Generator {
 public:
  explicit Generator(uint32_t seed) : state_(seed) {}
  // The three shifts and their order define the sequence; changing one changes the whole league.
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  // Both ends are included, and low must not exceed high: Between(21, 23) adds a remainder of 0 to
  // 2 to 21.
  int Between(int low, int high) { return low + static_cast<int>(Next() % static_cast<uint32_t>(high - low + 1)); }
  uint8_t Byte() { return static_cast<uint8_t>(Between(0, 255)); }
  // A byte for data this program never reads; never "T", so no team tag can
  // arise by chance.
  uint8_t Filler() {
    // Draws again after a match, so one filler byte may cost more than one draw.
    for (;;)
      if (const uint8_t b = Byte(); b != static_cast<uint8_t>(kTeamTag.front())) return b;
  }
  bool Percent(int chance) { return Between(1, 100) <= chance; }
  // Fisher-Yates from the back: each place swaps with itself or an earlier one. The standard
  // leaves the result of std::shuffle to the library, so using it here could make the files differ
  // between machines.
  template <typename T>
  void Shuffle(std::vector<T>& items) {
    for (std::size_t i = items.size(); i > 1; --i)
      std::swap(items[i - 1], items[static_cast<std::size_t>(Between(0, static_cast<int>(i) - 1))]);
  }
  template <typename T, std::size_t N>
  const T& Pick(const std::array<T, N>& items) {
    return items[static_cast<std::size_t>(Between(0, static_cast<int>(N) - 1))];
  }
  // A start and an end, drawn in that order.
  template <std::size_t S, std::size_t E>
  std::string Name(const std::array<std::string_view, S>& starts, const std::array<std::string_view, E>& ends) {
    // Two statements fix the order of the draws; within a single expression the compiler could
    // choose which Pick runs first.
    std::string name(Pick(starts));
    name += Pick(ends);
    return name;
  }

 private:
  uint32_t state_;
};

// Pads with spaces up to width and cuts longer text there, without a terminator. The caller makes
// sure that at + width lies within bytes.
void PutText(std::vector<uint8_t>& bytes, std::size_t at, std::string_view text, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) bytes[at + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : 0x20;
}

// Low byte first: 1356 is 0x054C and is stored as 4C 05.
void PutWord(std::vector<uint8_t>& bytes, std::size_t at, int value) {
  const auto word = static_cast<uint16_t>(value);
  bytes[at] = static_cast<uint8_t>(word & 0xFF);
  bytes[at + 1] = static_cast<uint8_t>(word >> 8);
}

// Players with a name or rating worth seeing in the editor: the nth player
// of a role, counted in record order, gets these names and values.
struct Special {
  Role role;
  int nth;
  std::string_view first;
  std::string_view last;
  int actual_rating;  // k = 1 to 8, or 0 for none
  int actual_value;
  int potential_rating;
  int potential_value;
  bool injured;
};

// CP437: 0x81 is u with diaeresis, 0x82 e with acute.
constexpr std::array<Special, 7> kSpecials{{
    {Role::Rookie, 1, "Ren\x82", "Tarnwick", 0, 0, 1, 118, false},
    {Role::Rookie, 3, "Jorin", "Brackenhollow", 0, 0, 0, 0, true},  // 13 letters: no zero byte
    {Role::Rookie, 6, "Ad\x82lin", "Vellstone", 7, 101, 7, 109, false},
    {Role::FreeAgent, 2, "Oskar", "D\x81rrenfeld", 0, 0, 0, 0, true},
    {Role::FreeAgent, 5, "Ansel", "Kl\x81verby", 8, 104, 8, 112, false},
    {Role::FreeAgent, 9, "Wendel", "Ashenbrook", 1, 103, 1, 125, false},
    {Role::Rostered, 1, "Th\x82o", "Sedgemore", 8, 130, 8, 140, false},
}};

// Draws one player's values in a fixed order. The role narrows age, ratings and years, while the
// position is already settled by the roster deal.
void FillPlayer(Generator& random, Role role, int16_t position, PlayerRec& rec) {
  rec.bytes[0] = static_cast<uint8_t>(random.Between(1, 99));  // shirt number
  rec.bytes[1] = static_cast<uint8_t>(role == Role::Rookie ? random.Between(21, 23) : random.Between(23, 35));
  // A hit costs two further draws, so the players after an injured one depend on it too.
  if (random.Percent(7)) {
    rec.bytes[kInjuryOffset] = static_cast<uint8_t>(random.Between(0, 6));
    rec.bytes[kInjuryOffset + 1] = static_cast<uint8_t>(random.Between(1, 3));
  }
  // Byte will do here, as the team tag is searched for in the league's bytes and not in the
  // players'.
  rec.bytes[4] = random.Byte();
  rec.bytes[5] = random.Byte();
  for (int k = 1; k <= kRatingsPerGroup; ++k) {
    const int actual = role == Role::Rookie ? random.Between(20, 70) : random.Between(30, 88);
    rec.SetActualRating(k, static_cast<uint8_t>(actual));
    // Potential is never below actual and stops at 99: an actual 88 with a bonus of 25 would
    // otherwise be 113.
    rec.SetPotentialRating(k, static_cast<uint8_t>(std::min(99, actual + random.Between(0, 25))));
  }
  rec.SetYears(static_cast<uint8_t>(role == Role::Rookie      ? 0
                                    : role == Role::FreeAgent ? random.Between(1, 12)
                                                              : random.Between(1, 14)));
  rec.SetPositionCode(position);
  EncodeName(random.Name(kFirstStarts, kFirstEnds), rec.FirstName());
  EncodeName(random.Name(kLastStarts, kLastEnds), rec.LastName());
}

// Runs after FillPlayer and draws nothing, so editing kSpecials leaves the other players as they
// are.
void ApplySpecial(const Special& special, PlayerRec& rec) {
  EncodeName(special.first, rec.FirstName());
  EncodeName(special.last, rec.LastName());
  // A rating number of 0 keeps the ratings that FillPlayer drew.
  if (special.actual_rating != 0)
    rec.SetActualRating(special.actual_rating, static_cast<uint8_t>(special.actual_value));
  if (special.potential_rating != 0)
    rec.SetPotentialRating(special.potential_rating, static_cast<uint8_t>(special.potential_value));
  // Written in both cases, since FillPlayer may have injured a player who is to be shown healthy.
  rec.bytes[kInjuryOffset] = special.injured ? 2 : 0;
  rec.bytes[kInjuryOffset + 1] = special.injured ? 1 : 0;
}

}  // namespace

DemoLeague MakeDemoLeague() {
  Generator random(kSeed);

  // Which record is which kind of player, scattered over the file.
  std::vector<Role> roles(kRostered, Role::Rostered);
  roles.insert(roles.end(), kFreeAgents, Role::FreeAgent);
  roles.insert(roles.end(), kRookies, Role::Rookie);
  random.Shuffle(roles);

  // Deal the rostered records to the teams; slot j plays the position the
  // roster shape gives it.
  std::vector<int16_t> rostered;
  // Holds record numbers, which count from 1, while roles and positions are indexed from 0.
  for (std::size_t i = 0; i < roles.size(); ++i)
    if (roles[i] == Role::Rostered) rostered.push_back(static_cast<int16_t>(i + 1));
  random.Shuffle(rostered);
  // One roster's positions slot by slot: three of the table's first entry, then three of its
  // second, and so on to 45.
  std::vector<int16_t> slot_positions;
  for (std::size_t p = 0; p < kRosterShape.size(); ++p)
    slot_positions.insert(slot_positions.end(), static_cast<std::size_t>(kRosterShape[p]), kPositionTable[p].code);
  std::vector<int16_t> positions(roles.size());
  // Entry i belongs to team i / 45, slot i % 45. Entry 48 is team 1, slot 3, and so gets the
  // table's second position. The roster loop below must use the same layout.
  for (std::size_t i = 0; i < rostered.size(); ++i)
    positions[static_cast<std::size_t>(rostered[i] - 1)] = slot_positions[i % kRosterSlots];
  for (std::size_t i = 0; i < roles.size(); ++i)
    if (roles[i] != Role::Rostered) positions[i] = random.Pick(kPositionTable).code;

  DemoLeague demo;
  // Counts the records of each role so far, indexed by Role; raised before use, so the first of a
  // role is number 1, as in kSpecials.
  std::array<int, 3> seen{};
  for (std::size_t i = 0; i < roles.size(); ++i) {
    PlayerRec rec;
    FillPlayer(random, roles[i], positions[i], rec);
    const int nth = ++seen[static_cast<std::size_t>(roles[i])];
    for (const Special& special : kSpecials)
      if (special.role == roles[i] && special.nth == nth) ApplySpecial(special, rec);
    demo.players.insert(demo.players.end(), rec.bytes.begin(), rec.bytes.end());
  }

  std::vector<uint8_t>& league = demo.league;
  league.resize(kHeaderLength);
  // Filler goes in first and the known fields are written over it.
  for (auto& b : league) b = random.Filler();
  PutText(league, 0, "QUILLMOOR DEMO LEAGUE", 32);
  PutWord(league, 32, 3);  // season
  league[34] = 1;          // week
  league[35] = kTeams;
  PutWord(league, 36, kPlayers);

  for (int t = 0; t < kTeams; ++t) {
    std::vector<uint8_t> team(kTeamRecordLength);
    for (auto& b : team) b = random.Filler();
    team[0] = static_cast<uint8_t>(t + 1);
    // Teams 0 to 13 form conference 1 and 14 to 27 conference 2, each split into divisions of 4,
    // 4, 4 and 2. Team 17 gives 17 / 14 + 1 = 2 and 3 / 4 + 1 = 1.
    team[1] = static_cast<uint8_t>(t / 14 + 1);       // conference
    team[2] = static_cast<uint8_t>(t % 14 / 4 + 1);   // division
    std::copy(kTeamTag.begin(), kTeamTag.end(), team.begin() + kTeamTagOffset);
    const std::size_t names = kTeamTagOffset + kTeamTag.size();
    PutText(team, names, kCities[static_cast<std::size_t>(t)], 20);
    PutText(team, names + 20, kNicknames[static_cast<std::size_t>(t)], 16);
    std::string code(kCities[static_cast<std::size_t>(t)].substr(0, 3));
    // Plain ASCII arithmetic, so the locale has no say: Brackenford becomes BRA, and PutText adds
    // a space.
    std::transform(code.begin(), code.end(), code.begin(), [](char c) { return c >= 'a' ? static_cast<char>(c - 'a' + 'A') : c; });
    PutText(team, names + 36, code, 4);
    // A slot stores the record number plus 99, so record 1 is written as 100. HoldsTogether checks
    // that SlotRecordNumber brings it back into range.
    for (int j = 0; j < kRosterSlots; ++j)
      PutWord(team, static_cast<std::size_t>(kRosterOffset + j * kRosterSlotWidth),
              rostered[static_cast<std::size_t>(t * kRosterSlots + j)] + 99);
    const int wins = random.Between(0, 16);
    const std::size_t record = kRosterOffset + kRosterSlots * kRosterSlotWidth;
    team[record] = static_cast<uint8_t>(wins);
    team[record + 1] = static_cast<uint8_t>(16 - wins);
    // Taken before the team is appended, and counted from 1: the first team starts at 384 + 1 =
    // 385.
    demo.team_starts.push_back(static_cast<int32_t>(league.size() + 1));
    league.insert(league.end(), team.begin(), team.end());
  }
  for (std::size_t i = 0; i < kTrailerLength; ++i) league.push_back(random.Filler());
  return demo;
}

// What the program will make of the files: the tags found where the teams
// were put, and every slot naming a record of the player file.
bool HoldsTogether(const DemoLeague& demo) {
  // Compares the entire list, so a missing tag fails, and so does an extra one formed by names or
  // numbers, which Filler doesn't govern.
  if (FindTeamRecordStarts(demo.league) != demo.team_starts) return false;
  const auto records = static_cast<int>(demo.players.size() / kPlayerRecordLength);
  for (const int32_t start : demo.team_starts) {
    TeamRec team;
    // Starts count from 1, iterators from 0.
    std::copy_n(demo.league.begin() + (start - 1), kTeamRecordLength, team.bytes.begin());
    for (int j = 1; j <= kRosterSlots; ++j) {
      // Slots count from 1 here, while MakeDemoLeague writes them from 0.
      const int record = SlotRecordNumber(team.PlayerId(j));
      if (record < 1 || record > records) return false;
    }
  }
  return true;
}
