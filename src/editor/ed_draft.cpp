// SPDX-License-Identifier: MIT
#include "editor/ed_draft.h"

#include <algorithm>
#include <span>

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

// A pass over every record reads the player file in pieces of this many
// (about 50 KiB): a copy per piece, not a call per record. The file
// services read the same blocks in the same order as record by record, so
// a read that fails fails at the same byte with the same message.
constexpr int64_t kRecordsPerPiece = 1024;

// Calls use(b, record) for records 1 to n of the player file, in order;
// afterwards the player buffer holds record n, as reading them one by one
// would leave it.
template <typename Use>
void ForEachPlayerRecord(int64_t n, Use use) {
  std::vector<uint8_t> piece;
  for (int64_t first = 1; first <= n; first += kRecordsPerPiece) {
    const int64_t count = std::min(kRecordsPerPiece, n - first + 1);
    piece.resize(static_cast<size_t>(count * kPlayerRecordLength));
    Files().get_bytes(kPlayerFile, (first - 1) * kPlayerRecordLength + 1, piece);
    for (int64_t k = 0; k < count; ++k)
      use(first + k, std::span<const uint8_t, kPlayerRecordLength>(
                         piece.data() + static_cast<size_t>(k * kPlayerRecordLength), kPlayerRecordLength));
    if (first + count > n)
      std::copy(piece.end() - kPlayerRecordLength, piece.end(), Player.bytes.begin());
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

int16_t Main(const std::string& named_league) {
  RookieCount = 0;
  FreeAgentCount = 0;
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
  tk::Session::Current().Show(Plswait(), false);
  const int64_t length = Files().length(kLeagueFile);
  // The gauge counts hundreds of bytes; a league too long for a 16-bit
  // gauge counts in larger units.
  const int64_t unit = std::max<int64_t>(100, (length + INT16_MAX - 1) / INT16_MAX);
  StartPass("Loading Teams", length / unit);
  tk::MhGauge& gauge = Gauge();
  for (int64_t i = unit; i <= length; i += unit) gauge.SetValue(static_cast<int16_t>(i / unit));
  // On a slow disk the scan takes a while after the gauge has run: the
  // pass's title still goes out as soon as the terminal has taken the frame
  // before it.
  TeamOffset = FindTeamRecords(Files(), [] { tk::Session::Current().RefreshWhenDue(); });
  TeamCount = static_cast<int16_t>(TeamOffset.size());
}

int16_t FindRookies() {
  RookieRecs.clear();
  const int64_t n = WholePlayerRecords();
  StartPass("Looking For Rookies", n);
  const int64_t step = ProgressStep(n);
  tk::MhGauge& gauge = Gauge();
  ForEachPlayerRecord(n, [&](int64_t b, std::span<const uint8_t, kPlayerRecordLength> record) {
    if (b % step == 0) gauge.SetValue(static_cast<int16_t>(b));
    if (record[kYearsOffset] == 0) RookieRecs.push_back(static_cast<int16_t>(b));
  });
  return static_cast<int16_t>(RookieRecs.size());
}

int16_t FindFreeAgents() {
  FreeAgentRecs.clear();
  const int64_t m = WholePlayerRecords();
  std::vector<uint8_t> on_roster(static_cast<size_t>(m) + 1, 0);
  StartPass("Processing Rosters", TeamCount);
  tk::MhGauge& gauge = Gauge();
  for (int16_t t = 1; t <= TeamCount; ++t) {
    gauge.SetValue(t);
    const int32_t position = TeamOffset[static_cast<size_t>(t - 1)];
    if (TeamRecordBeforeStart(position)) throw tk::RuntimeError(tk::kBadRecordNumber, TeamRecordBeforeStartProblem(t, position));
    ReadTeam(Files(), position);
    MarkRoster(Team, m, on_roster, [&](int slot, int16_t id) {
      throw tk::RuntimeError(tk::kSubscriptOutOfRange, SlotProblem(t, position, slot, id, m));
    });
  }
  StartPass("Looking For Free Agents", m);
  const int64_t step = ProgressStep(m);
  for (int64_t i = 1; i <= m; ++i) {
    if (i % step == 0) gauge.SetValue(static_cast<int16_t>(i));
    if (on_roster[static_cast<size_t>(i)]) continue;
    ReadPlayer(Files(), static_cast<int16_t>(i));
    if (Player.Years() != 0) FreeAgentRecs.push_back(static_cast<int16_t>(i));
  }
  const auto count = static_cast<int16_t>(FreeAgentRecs.size());
  tk::Session::Current().Unload(Plswait());
  return count;
}
