#include "ed_draft.h"

#include <algorithm>

#include "beg.h"
#include "data/league_file.h"
#include "data/player_file.h"
#include "players.h"
#include "plswait.h"
#include "toolkit/file_open.h"
#include "toolkit/paths.h"
#include "toolkit/session.h"

std::vector<int16_t> RookieRecs;
std::vector<int16_t> FreeAgentRecs;
int16_t RookieCount = 0;
int16_t FreeAgentCount = 0;
int16_t TeamCount = 0;
std::vector<int32_t> TeamOffset;

namespace {

// Record numbers are 16-bit: a larger player file cannot be addressed.
constexpr int64_t kMaxPlayerRecords = 32767;
// Team positions are 32-bit byte positions.
constexpr int64_t kMaxLeagueBytes = INT32_MAX;
constexpr int64_t kScanPiece = int64_t{1} << 20;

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

std::string Where(int16_t team, int32_t position) {
  return "team " + std::to_string(team) + ", record at byte " + std::to_string(position);
}

// The ids a roster slot may hold, for the message about one that names no
// record.
std::string ValidIds(int64_t records) {
  if (records == 0) return "(the player file holds no records, so no id is valid)";
  return "(valid ids 100 to " + std::to_string(99 + records) + ")";
}

}  // namespace

int16_t Main() {
  RookieCount = 0;
  FreeAgentCount = 0;
  SelectionDirectory.clear();
  ResetPlayersModule();

  tk::Session& session = tk::Session::Current();
  session.Show(Beg(), true);
  std::string name;
  int16_t cancel = 0;
  do {
    SelectLeagueFile(name, cancel);
    if (cancel != 0) return cancel;
  } while (!OpenLeagueFiles(name));
  LoadTeams();
  RookieCount = FindRookies();
  FreeAgentCount = FindFreeAgents();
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

std::string PlayerFileName(const std::string& league_name) {
  return league_name.substr(0, league_name.size() - 4) + ".PYR";
}

bool OpenLeagueFiles(const std::string& name) {
  tk::Session& session = tk::Session::Current();
  tk::FileServices& files = Files();
  const tk::OpenResult league = files.open(kLeagueFile, name, tk::FileAccess::Binary, 0, true);
  if (!league.ok()) {
    session.MsgBox(league.message);
    return false;
  }
  if (files.length(kLeagueFile) > kMaxLeagueBytes) {
    files.close({kLeagueFile});
    session.MsgBox("The league file " + league.path + " is larger than 2 GiB; it is not a league Quillmoor can read.");
    return false;
  }
  const std::string player_name = PlayerFileName(name);
  const tk::OpenResult players = files.open(kPlayerFile, player_name, tk::FileAccess::Random, kPlayerRecordLength, false);
  if (!players.ok()) {
    files.close({kLeagueFile});
    if (players.failure == tk::OpenFailure::NotFound)
      session.MsgBox("The league " + tk::BaseName(name) + " has no player file " + tk::BaseName(player_name) +
                     " beside it.");
    else
      session.MsgBox(players.message);
    return false;
  }
  // A player file that is the league file under another name would have
  // the league written over when a player is saved.
  if (files.same_file(kLeagueFile, kPlayerFile)) {
    files.close({kLeagueFile, kPlayerFile});
    session.MsgBox("The player file " + players.path + " is the league file " + league.path +
                   " under another name; Quillmoor will not write to it.");
    return false;
  }
  if (WholePlayerRecords() > kMaxPlayerRecords) {
    files.close({kLeagueFile, kPlayerFile});
    session.MsgBox("The player file " + players.path + " holds more than 32,767 players; Quillmoor cannot address it.");
    return false;
  }
  return true;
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
  for (int64_t i = unit; i <= length; i += unit) Gauge().SetValue(static_cast<int16_t>(i / unit));
  // The league is scanned a piece at a time, so that a large file needs no
  // buffer of its size. Pieces overlap by three bytes: a tag that spans two
  // pieces is found once, in the second.
  std::vector<uint8_t> piece;
  for (int64_t start = 0; start < length; start += kScanPiece - 3) {
    piece.assign(static_cast<size_t>(std::min(kScanPiece, length - start)), ' ');
    Files().get_bytes(kLeagueFile, start + 1, piece);
    for (const int32_t local : FindTeamRecordStarts(piece)) TeamOffset.push_back(static_cast<int32_t>(start + local));
    if (start + static_cast<int64_t>(piece.size()) >= length) break;
  }
  if (TeamOffset.size() > static_cast<size_t>(INT16_MAX))
    throw tk::RuntimeError("Overflow", "the league holds more than 32,767 team records");
  TeamCount = static_cast<int16_t>(TeamOffset.size());
}

int16_t FindRookies() {
  RookieRecs.clear();
  const int64_t n = WholePlayerRecords();
  StartPass("Looking For Rookies", n);
  const int64_t step = ProgressStep(n);
  for (int64_t b = 1; b <= n; ++b) {
    if (b % step == 0) Gauge().SetValue(static_cast<int16_t>(b));
    ReadPlayer(Files(), static_cast<int16_t>(b));
    if (Player.Years() == 0) RookieRecs.push_back(static_cast<int16_t>(b));
  }
  return static_cast<int16_t>(RookieRecs.size());
}

int16_t FindFreeAgents() {
  FreeAgentRecs.clear();
  const int64_t m = WholePlayerRecords();
  std::vector<uint8_t> on_roster(static_cast<size_t>(m) + 1, 0);
  StartPass("Processing Rosters", TeamCount);
  for (int16_t t = 1; t <= TeamCount; ++t) {
    Gauge().SetValue(t);
    const int32_t position = TeamOffset[static_cast<size_t>(t - 1)];
    if (position < 1)
      throw tk::RuntimeError(tk::kBadRecordNumber, Where(t, position) + ": its tag lies in the first 5 bytes of the file");
    ReadTeam(Files(), position);
    for (int slot = 1; slot <= kRosterSlots; ++slot) {
      const int16_t id = Team.PlayerId(slot);
      const int16_t record = SlotRecordNumber(id);
      if (record < 1 || record > m)
        throw tk::RuntimeError(tk::kSubscriptOutOfRange, Where(t, position) + ", slot " + std::to_string(slot) +
                                                             ": player id " + std::to_string(id) + " names no record " +
                                                             ValidIds(m));
      on_roster[static_cast<size_t>(record)] = 1;
    }
  }
  StartPass("Looking For Free Agents", m);
  const int64_t step = ProgressStep(m);
  for (int64_t i = 1; i <= m; ++i) {
    if (i % step == 0) Gauge().SetValue(static_cast<int16_t>(i));
    if (on_roster[static_cast<size_t>(i)]) continue;
    ReadPlayer(Files(), static_cast<int16_t>(i));
    if (Player.Years() != 0) FreeAgentRecs.push_back(static_cast<int16_t>(i));
  }
  const auto count = static_cast<int16_t>(FreeAgentRecs.size());
  tk::Session::Current().Unload(Plswait());
  return count;
}
