// SPDX-License-Identifier: MIT
#include "editor/ed_draft.h"

#include <algorithm>
#include <span>
#include <utility>

#include "data/import_journal.h"
#include "data/league_file.h"
#include "data/league_open.h"
#include "data/league_scan.h"
#include "data/player_file.h"
#include "editor/beg.h"
#include "editor/players.h"
#include "editor/plswait.h"
#include "toolkit/files/paths.h"
#include "toolkit/forms/file_open.h"
#include "toolkit/forms/session.h"

std::vector<int16_t> RookieRecs;
std::vector<int16_t> FreeAgentRecs;
int16_t RookieCount = 0;
int16_t FreeAgentCount = 0;
int16_t TeamCount = 0;
std::vector<int32_t> TeamOffset;

namespace {

// The dialog's folder, kept from one attempt to the next.
std::string SelectionDirectory;

tk::FileServices& Files() { return tk::Session::Current().files(); }
tk::MhGauge& Gauge() { return Plswait().get<tk::MhGauge>("GAGE"); }

// Every pass sets the title, then the gauge's Max and Min. A pass over
// nothing still gets the range 1..1, which the gauge accepts.
void StartPass(const char* caption, int64_t max) {
  Plswait().SetCaption(caption);
  Gauge().SetMax(static_cast<int16_t>(std::clamp<int64_t>(max, 1, INT16_MAX)));
  Gauge().SetMin(1);
}

// How often a pass over n items moves the gauge: every tenth, or every
// item when there are fewer than ten.
int64_t ProgressStep(int64_t n) { return std::max<int64_t>(1, n / 10); }

int64_t WholePlayerRecords() { return Files().length(kPlayerFile) / kPlayerRecordLength; }

// Kept from the one read of each file for the passes that follow: the
// rosters for pass 3, every record's Years byte for pass 4 (index 0
// unused), and what the editor's start needs.
std::vector<TeamRoster> Rosters;
std::vector<uint8_t> YearsOf;
RookiesAsRead Rookies;

// The player file is read in pieces of this many records (about 50 KiB): a
// copy per piece, not a call per record, and the gauge can move between
// pieces. The file services read the same blocks in the same order as
// record by record, so a read that fails fails at the same byte with the
// same message.
constexpr int64_t kRecordsPerPiece = 1024;

// Calls use(b, record) for records 1 to count of the player file, in
// order.
template <typename Use>
void ForEachPlayerRecord(int64_t count, Use use) {
  std::vector<uint8_t> piece;
  for (int64_t first = 1; first <= count; first += kRecordsPerPiece) {
    const int64_t n = std::min(kRecordsPerPiece, count - first + 1);
    piece.resize(static_cast<size_t>(n * kPlayerRecordLength));
    Files().get_bytes(kPlayerFile, (first - 1) * kPlayerRecordLength + 1, piece);
    for (int64_t k = 0; k < n; ++k)
      use(first + k, std::span<const uint8_t, kPlayerRecordLength>(
                         piece.data() + static_cast<size_t>(k * kPlayerRecordLength), kPlayerRecordLength));
  }
}

// A league named on the command line, taken as if confirmed in the dialog;
// after a refusal the dialog starts in its folder.
bool OpenNamedLeague(const std::string& given, std::string& name) {
  name = ResolveLeagueName(Files().os(), given);
  SelectionDirectory = name.substr(0, std::max<size_t>(1, name.rfind('/')));
  if (!IsLeagueFileName(name)) {
    tk::Session::Current().MsgBox("Invalid League File");
    return false;
  }
  return OpenLeagueFiles(name);
}

// A file without a single team record is no league: were it taken, every
// rostered player would be offered as a free agent. It is closed unchanged
// and the dialog comes back.
void RefuseTeamlessLeague() {
  tk::Session& session = tk::Session::Current();
  session.Unload(Plswait());
  const std::string refusal = NoTeamRecordRefusal(Files().path(kLeagueFile));
  Files().close({kLeagueFile, kPlayerFile});
  session.MsgBox(refusal);
}

}  // namespace

RookiesAsRead TakeRookiesAsRead() { return std::exchange(Rookies, {}); }

int16_t Main(const std::string& named_league) {
  RookieCount = 0;
  FreeAgentCount = 0;
  Rookies = {};
  SelectionDirectory.clear();
  ResetPlayersModule();

  tk::Session& session = tk::Session::Current();
  std::string name;
  int16_t cancel = 0;
  bool opened = false;
  if (named_league.empty())
    session.Show(Beg(), true);
  else
    opened = OpenNamedLeague(named_league, name);
  for (;;) {
    while (!opened) {
      SelectLeagueFile(name, cancel);
      if (cancel != 0) return cancel;
      opened = OpenLeagueFiles(name);
    }
    LoadTeams();
    if (TeamCount > 0) break;
    RefuseTeamlessLeague();
    opened = false;
  }
  RookieCount = FindRookies();
  FreeAgentCount = FindFreeAgents();
  // The passes' read-ahead is of no use to the editor, which reads single
  // records afresh: its memory goes before the pool list takes its own.
  Files().drop_read_ahead();
  session.Show(Players(), true);
  return cancel;
}

void SelectLeagueFile(std::string& name, int16_t& cancel) {
  Files().close({kLeagueFile, kPlayerFile});
  int16_t valid = 0;
  while (valid == 0) {
    const std::string pattern = "*.LGE";
    const std::string title = "Quillmoor v1.1 - Select League File";
    const int16_t fore = 0;
    const int16_t back = 7;
    const int16_t flags = 0;
    tk::FileOpen(name, SelectionDirectory, pattern, title, fore, back, flags, cancel);
    if (cancel != 0) return;
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".LGE") == 0)
      valid = -1;
    else
      tk::Session::Current().MsgBox("Invalid League File");
    name = tk::JoinPath(SelectionDirectory, name);
  }
  cancel = 0;
}

bool OpenLeagueFiles(const std::string& name) {
  const std::string refusal = OpenLeague(Files(), name, PlayerFileAccess::ReadWrite);
  if (!refusal.empty()) {
    tk::Session::Current().MsgBox(refusal);
    return false;
  }
  // An import cut off in this league is undone before anything is read.
  const JournalRecovery recovery = RecoverJournal(Files(), kPlayerFile);
  if (recovery.found == JournalFound::Refused) Files().close({kLeagueFile, kPlayerFile});
  if (recovery.found != JournalFound::None) tk::Session::Current().MsgBox(recovery.message);
  return recovery.found != JournalFound::Refused;
}

void LoadTeams() {
  TeamCount = 0;
  TeamOffset.clear();
  Rosters.clear();
  // The window's first frame names the pass already: the league's first
  // read may take a while.
  Plswait().SetCaption("Loading Teams");
  tk::Session::Current().Show(Plswait(), false);
  const int64_t length = Files().length(kLeagueFile);
  // The gauge counts hundreds of bytes; a league too long for a 16-bit
  // gauge counts in larger units.
  const int64_t unit = std::max<int64_t>(100, (length + INT16_MAX - 1) / INT16_MAX);
  StartPass("Loading Teams", length / unit);
  tk::MhGauge& gauge = Gauge();
  // The gauge follows the scan, one more at every unit of bytes scanned.
  int64_t next = unit;
  LeagueTeams teams = ScanLeagueTeams(Files(), [&](int64_t scanned) {
    for (; next <= scanned; next += unit) gauge.SetValue(static_cast<int16_t>(next / unit));
  });
  TeamOffset = std::move(teams.positions);
  Rosters = std::move(teams.rosters);
  TeamCount = static_cast<int16_t>(TeamOffset.size());
}

// Reads the player file, its one read in this open: finds the rookies and
// keeps what pass 4 and the editor's start need.
int16_t FindRookies() {
  RookieRecs.clear();
  Rookies = {};
  const int64_t n = WholePlayerRecords();
  YearsOf.assign(static_cast<size_t>(n) + 1, 0);
  // Room for every record to be a rookie, so that the bytes kept are never
  // copied as they grow; only the pages they fill are ever touched.
  Rookies.tails.reserve(static_cast<size_t>(n) * kRecordTailLength);
  StartPass("Looking For Rookies", n);
  const int64_t step = ProgressStep(n);
  tk::MhGauge& gauge = Gauge();
  ForEachPlayerRecord(n, [&](int64_t b, std::span<const uint8_t, kPlayerRecordLength> record) {
    YearsOf[static_cast<size_t>(b)] = record[kYearsOffset];
    if (b % step == 0) gauge.SetValue(static_cast<int16_t>(b));
    if (record[kYearsOffset] != 0) return;
    RookieRecs.push_back(static_cast<int16_t>(b));
    const auto tail = record.subspan<kPositionCodeOffset>();
    Rookies.tails.insert(Rookies.tails.end(), tail.begin(), tail.end());
    if (Rookies.first_record == 0) {
      Rookies.first_record = static_cast<int16_t>(b);
      std::copy(record.begin(), record.end(), Rookies.first.begin());
    }
  });
  return static_cast<int16_t>(RookieRecs.size());
}

// Passes 3 and 4 read nothing: the rosters and the Years bytes were kept
// from the one read of each file.
int16_t FindFreeAgents() {
  FreeAgentRecs.clear();
  // The records the rookie pass read; a trailing part of a record is never
  // offered.
  const int64_t m = YearsOf.empty() ? 0 : static_cast<int64_t>(YearsOf.size()) - 1;
  std::vector<uint8_t> on_roster(static_cast<size_t>(m) + 1, 0);
  StartPass("Processing Rosters", TeamCount);
  tk::MhGauge& gauge = Gauge();
  for (int16_t t = 1; t <= TeamCount; ++t) {
    gauge.SetValue(t);
    const auto k = static_cast<size_t>(t - 1);
    const int32_t position = TeamOffset[k];
    if (TeamRecordBeforeStart(position)) throw tk::RuntimeError(tk::kBadRecordNumber, TeamRecordBeforeStartProblem(t, position));
    MarkRoster(Rosters[k], m, on_roster, [&](int slot, int16_t id) {
      throw tk::RuntimeError(tk::kSubscriptOutOfRange, SlotProblem(t, position, slot, id, m));
    });
  }
  StartPass("Looking For Free Agents", m);
  const int64_t step = ProgressStep(m);
  for (int64_t i = 1; i <= m; ++i) {
    if (i % step == 0) gauge.SetValue(static_cast<int16_t>(i));
    if (!on_roster[static_cast<size_t>(i)] && YearsOf[static_cast<size_t>(i)] != 0)
      FreeAgentRecs.push_back(static_cast<int16_t>(i));
  }
  Rosters = {};
  YearsOf = {};
  const auto count = static_cast<int16_t>(FreeAgentRecs.size());
  tk::Session::Current().Unload(Plswait());
  return count;
}
