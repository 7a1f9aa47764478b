#include "editor/players.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "data/position_table.h"
#include "editor/ed_draft.h"
#include "editor/number_text.h"
#include "toolkit/session.h"

int16_t FormReady = 0;

namespace {

// The loaded player's record as it was read into the window. Save compares
// the disk with it, to see whether another program changed him meanwhile.
std::array<uint8_t, kPlayerRecordLength> LoadedRecord{};

// A save of this program that was cut off and left a record partly written:
// the record, what the disk held before it (the loaded bytes, or another
// program's that the user chose to overwrite) and what it was writing. A
// later difference on disk made of those bytes alone is this program's own,
// and asks nothing.
struct PartWrite {
  int16_t record = 0;
  std::array<uint8_t, kPlayerRecordLength> before{};
  std::array<uint8_t, kPlayerRecordLength> writing{};
};
std::optional<PartWrite> LastPartWrite;

bool IsOwnPartWrite(int16_t record, const std::array<uint8_t, kPlayerRecordLength>& on_disk) {
  if (!LastPartWrite || LastPartWrite->record != record) return false;
  for (size_t i = 0; i < on_disk.size(); ++i)
    if (on_disk[i] != LastPartWrite->before[i] && on_disk[i] != LastPartWrite->writing[i]) return false;
  return true;
}

using tk::ControlKind;
using tk::ControlRow;

constexpr uint8_t kFocusColour = 4;
constexpr uint8_t kFieldColour = 1;
constexpr size_t kPositionColumn = 20;  // 1-based
static_assert(2 * kNameWidth + 1 <= kPoolLineLength, "a whole name fits the list line");
static_assert(std::all_of(kPositionTable.begin(), kPositionTable.end(),
                          [](const PositionEntry& e) { return kPositionColumn + 1 + e.name.size() <= kPoolLineLength; }),
              "every position fits the list line");

// ---- Controls by name ----

tk::Form& Form() { return Players(); }
tk::ListBox& List1() { return Form().get<tk::ListBox>("List1"); }
tk::ComboBox& Combo1() { return Form().get<tk::ComboBox>("Combo1"); }
tk::Control& Text1(int16_t i) { return Form().control("Text1", i); }
tk::Control& Text3(int16_t i) { return Form().control("Text3", i); }
tk::Control& Label5(int16_t i) { return Form().control("Label5", i); }
tk::OptionButton& Option1(int16_t i) { return Form().get<tk::OptionButton>("Option1", i); }
tk::Control& Command1() { return Form().control("Command1"); }
tk::Control& Custom1() { return Form().control("Custom1"); }
tk::FileServices& Files() { return tk::Session::Current().files(); }

// The current pool: the free agents while "Free Agents" is selected.
const std::vector<int16_t>& CurrentPool() { return Option1(1).Value() ? FreeAgentRecs : RookieRecs; }
int16_t CurrentPoolCount() { return Option1(1).Value() ? FreeAgentCount : RookieCount; }

// The record of the selected list entry, or 0 when none is selected.
int16_t SelectedRecord() {
  const int16_t index = List1().ListIndex();
  if (index < 0 || index >= CurrentPoolCount()) return 0;
  return CurrentPool()[static_cast<size_t>(index)];
}

// Selects the first entry, which loads that player. An empty pool leaves
// nothing loaded, so nothing may be saved either.
void SelectFirstEntry() {
  if (List1().ListCount() > 0) List1().SetListIndex(0);
  else Command1().SetVisible(false);
}

int32_t BoxValue(int16_t index) { return RoundHalfEven(Val(Text3(index).Text())); }

// ---- Field rules ----

void Text3_KeyPress(int16_t Index, int16_t& KeyAscii) {
  if (KeyAscii == 8 || KeyAscii == 127) return;
  if (KeyAscii < '0' || KeyAscii > '9') {
    tk::Session::Current().Beep();
    KeyAscii = 0;
    return;
  }
  if (Text3(Index).Text().size() > 3) {
    KeyAscii = 0;
    tk::Session::Current().Beep();
  }
}

void Text3_GotFocus(int16_t Index) {
  Text3(Index).SetBackColor(kFocusColour);
  UpdateRatingTotal(Index);
}

void Text3_LostFocus(int16_t Index) {
  if (BoxValue(Index) > 100) Text3(Index).SetText("100");
  UpdateRatingTotal(Index);
  Text3(Index).SetBackColor(kFieldColour);
}

void ApplyFocusRules(int16_t Index) {
  Text3_GotFocus(Index);
  Text3_LostFocus(Index);
}

void Text1_GotFocus(int16_t Index) { Text1(Index).SetBackColor(kFocusColour); }
void Text1_LostFocus(int16_t Index) { Text1(Index).SetBackColor(kFieldColour); }
void Combo1_GotFocus() { Combo1().SetBackColor(kFocusColour); }
void Combo1_LostFocus() { Combo1().SetBackColor(kFieldColour); }
void Combo1_KeyPress(int16_t& KeyAscii) { KeyAscii = 0; }

// ---- Pool list ----

void Players_Load() {
  LoadPositionTable();
  FormReady = -1;
  ApplyFocusRules(1);
  ApplyFocusRules(9);
  if (FreeAgentCount == 0) Option1(1).SetEnabled(false);
  FillPoolList();
  SelectFirstEntry();
}

void List1_Click() { LoadSelectedPlayer(); }
void List1_DblClick() { LoadSelectedPlayer(); }

void Option1_Click(int16_t) {
  if (!FormReady) return;
  FillPoolList();
  SelectFirstEntry();
}

// ---- Commands ----

void SaveMessage(const std::string& text) { tk::Session::Current().MsgBox(text, tk::kMsgBoxOk, " System Message "); }

// Reads the record afresh into on_disk and tells whether Save may write over
// it: it is as it was loaded, or the user agrees to overwrite what another
// program put there. A record the file no longer holds is never written.
bool MayWriteOver(int16_t record, std::array<uint8_t, kPlayerRecordLength>& on_disk) {
  const tk::RecordRead read = ReadPlayerAfresh(Files(), record, on_disk);
  if (!read.ok) {
    SaveMessage(read.message);
    return false;
  }
  if (!read.whole) {
    SaveMessage("Record " + std::to_string(record) + " is no longer in " + Files().path(kPlayerFile) +
                ": another program has shortened the file since the player was loaded. Nothing was written.");
    return false;
  }
  if (on_disk == LoadedRecord || IsOwnPartWrite(record, on_disk)) return true;
  return tk::Session::Current().MsgBox(
             "This player was changed on disk by another program since he was loaded. Overwrite that change "
             "with the one made here?",
             tk::kMsgBoxYesNo, " System Message ") == tk::kAnswerYes;
}

void Command1_Click() {
  const int16_t record = SelectedRecord();
  if (record < 1) return;
  EncodeName(Text1(0).Text(), Player.LastName());
  EncodeName(Text1(1).Text(), Player.FirstName());
  Player.SetYears(TextToByte(Text3(0).Text()));
  for (int k = 1; k <= kRatingsPerGroup; ++k) {
    Player.SetActualRating(k, TextToByte(Text3(static_cast<int16_t>(k)).Text()));
    Player.SetPotentialRating(k, TextToByte(Text3(static_cast<int16_t>(k + 8)).Text()));
  }
  // A position box that names no position keeps the code the record had.
  int16_t code = Player.PositionCode();
  PosNameToCode(Combo1().Text(), code);
  Player.SetPositionCode(code);
  // Another Quillmoor process saving or importing this record waits its
  // turn: it cannot write between the check and the write.
  const tk::RecordLock lock(Files(), kPlayerFile, record, record);
  if (!lock.held()) {
    SaveMessage(lock.refusal());
    return;
  }
  std::array<uint8_t, kPlayerRecordLength> on_disk{};
  if (!MayWriteOver(record, on_disk)) return;
  const tk::WriteResult written = WritePlayer(Files(), record, on_disk);
  if (!written.ok) {
    if (written.partly_written) LastPartWrite = PartWrite{record, on_disk, Player.bytes};
    SaveMessage(written.message);
    return;
  }
  LastPartWrite.reset();
  const int16_t index = List1().ListIndex();
  FillPoolList();
  List1().SetListIndex(index);
}

void Custom1_Click() {
  const int16_t answer = tk::Session::Current().MsgBox(" Are You Sure You Want To Heal Player? ", tk::kMsgBoxYesNo,
                                                       " System Message ");
  if (answer != tk::kAnswerYes) return;
  Player.ClearInjury();
  Custom1().SetVisible(false);
}

void Command3_Click() {
  Files().close_all();
  tk::Session::Current().End(tk::kExitNormal);
}

// ---- Layout ----

constexpr uint16_t kNone = 0;

// Rating boxes and their two-letter labels: actual group then potential,
// each down its left column and then its right one.
struct RatingCell {
  const char* caption;
  int16_t label_index;
  int label_left;
  int box_left;
  int top;  // the box's top row; its label stands one row lower
};
constexpr std::array<RatingCell, 16> kRatingGrid{{
    {"AC", 0, 27, 30, 8},   {"AG", 7, 27, 30, 11},  {"DI", 6, 27, 30, 14},  {"EN", 5, 27, 30, 17},
    {"HA", 4, 38, 42, 8},   {"IN", 3, 38, 42, 11},  {"SP", 2, 38, 42, 14},  {"ST", 1, 38, 42, 17},
    {"AC", 8, 49, 52, 8},   {"AG", 9, 49, 52, 11},  {"DI", 10, 49, 52, 14}, {"EN", 11, 49, 52, 17},
    {"HA", 12, 59, 63, 8},  {"IN", 13, 59, 63, 11}, {"SP", 14, 59, 63, 14}, {"ST", 15, 59, 63, 17},
}};

constexpr std::array<ControlRow, 21> kFixedControls{{
    {ControlKind::TextBox, "Text1", 0, 36, 0, 21, 3, 15, 1, "", 1, kNone},
    {ControlKind::TextBox, "Text3", 0, 66, 0, 6, 3, 15, 1, "", 4, kNone},
    {ControlKind::Label, "Label1", -1, 8, 1, 8, 1, 15, 2, "Players", 0, kNone},
    {ControlKind::Label, "Label2", 0, 27, 1, 9, 1, 15, 2, "LastName", 0, kNone},
    {ControlKind::Label, "Label9", -1, 59, 1, 6, 1, 15, 1, "Yrs:", 0, kNone},
    {ControlKind::TextBox, "Text1", 1, 36, 2, 21, 3, 15, 1, "", 2, kNone},
    {ControlKind::Label, "Label2", 1, 27, 3, 9, 1, 15, 2, "FirstName", 0, kNone},
    {ControlKind::OptionButton, "Option1", 0, 4, 3, 12, 1, 0, 2, "Rookies", 51, tk::kSelected},
    {ControlKind::OptionButton, "Option1", 1, 4, 4, 15, 1, 0, 2, "Free Agents", 52, tk::kNoTabStop},
    {ControlKind::ListBox, "List1", -1, 0, 5, 27, 18, 15, 1, "", 0, kNone},
    {ControlKind::MhCommand, "Custom1", -1, 48, 5, 21, 2, 15, 12, "Clear Injury", 50, tk::kHidden | tk::kFrameSingle},
    {ControlKind::Label, "Label6", -1, 27, 6, 8, 1, 15, 2, "Position", 0, kNone},
    {ControlKind::ComboBox, "Combo1", -1, 36, 6, 6, 1, 15, 1, "Combo1", 3, kNone},
    {ControlKind::Label, "Label7", -1, 30, 7, 18, 1, 15, 9, "Actual Ratings", 0, kNone},
    {ControlKind::Label, "Label8", -1, 52, 7, 17, 1, 15, 9, "Potential Ratings", 0, kNone},
    {ControlKind::Label, "Label4", 1, 70, 10, 7, 2, 15, 9, "Total Actual", 0, kNone},
    {ControlKind::Label, "Label5", 0, 71, 12, 4, 1, 15, 1, "Label5", 0, kNone},
    {ControlKind::Label, "Label4", 0, 70, 14, 7, 2, 15, 9, "Total Potent", 0, kNone},
    {ControlKind::Label, "Label5", 1, 71, 16, 4, 1, 15, 1, "Label5", 0, kNone},
    {ControlKind::CommandButton, "Command1", -1, 51, 20, 13, 3, 0, 2, "&Save Player", 21, kNone},
    {ControlKind::CommandButton, "Command3", -1, 65, 20, 13, 3, 0, 2, "e&Xit", 22, kNone},
}};

constexpr auto BuildLayout() {
  std::array<ControlRow, kFixedControls.size() + 2 * kRatingGrid.size()> rows{};
  size_t n = 0;
  for (const ControlRow& row : kFixedControls) rows[n++] = row;
  for (size_t k = 0; k < kRatingGrid.size(); ++k) {
    const RatingCell& cell = kRatingGrid[k];
    rows[n++] = ControlRow{ControlKind::Label, "Label10", cell.label_index, cell.label_left, cell.top + 1, 3, 1, 15, 2,
                            cell.caption, 0, kNone};
    rows[n++] = ControlRow{ControlKind::TextBox, "Text3", static_cast<int16_t>(k + 1), cell.box_left, cell.top, 6, 3,
                            15, 1, "", static_cast<int16_t>(k + 5), kNone};
  }
  return rows;
}

constexpr auto kControls = BuildLayout();

const std::array kWiring{
    tk::Wiring{"List1", tk::Event::Click, &List1_Click},
    tk::Wiring{"List1", tk::Event::DblClick, &List1_DblClick},
    tk::Wiring{"Option1", tk::Event::Click, &Option1_Click},
    tk::Wiring{"Text1", tk::Event::GotFocus, &Text1_GotFocus},
    tk::Wiring{"Text1", tk::Event::LostFocus, &Text1_LostFocus},
    tk::Wiring{"Text3", tk::Event::GotFocus, &Text3_GotFocus},
    tk::Wiring{"Text3", tk::Event::LostFocus, &Text3_LostFocus},
    tk::Wiring{"Text3", tk::Event::KeyPress, &Text3_KeyPress},
    tk::Wiring{"Combo1", tk::Event::GotFocus, &Combo1_GotFocus},
    tk::Wiring{"Combo1", tk::Event::LostFocus, &Combo1_LostFocus},
    tk::Wiring{"Combo1", tk::Event::KeyPress, &Combo1_KeyPress},
    tk::Wiring{"Command1", tk::Event::Click, &Command1_Click},
    tk::Wiring{"Custom1", tk::Event::Click, &Custom1_Click},
    tk::Wiring{"Command3", tk::Event::Click, &Command3_Click},
};

}  // namespace

const tk::FormLayout kPlayersForm{"Players", 0, 0, 80, 25, 0, 2, "  Quillmoor v1.0", tk::FrameStyle::Single, false, false,
                                false, kControls, kWiring, &Players_Load};

std::span<const tk::ControlRow> PlayersLayout() { return kControls; }

tk::Form& Players() { return tk::Session::Current().Load(kPlayersForm); }

void ResetPlayersModule() {
  FormReady = 0;
  LoadedRecord = {};
  LastPartWrite.reset();
}

void WritePoolListLine(const PlayerRec& player, std::span<char, kPoolLineLength> line) {
  std::fill(line.begin(), line.end(), ' ');
  // First name, one blank, last name; both fields together are shorter than
  // the line, so the name is never cut.
  size_t column = 0;
  const auto copy_name = [&](std::span<const uint8_t, kNameWidth> field) {
    for (const uint8_t byte : field) {
      if (byte == 0) break;
      line[column++] = static_cast<char>(byte);
    }
  };
  copy_name(player.FirstName());
  ++column;
  copy_name(player.LastName());
  // "(" + position + ")" over the line from the position column.
  const std::string_view position = PositionNameOf(player.PositionCode());
  column = kPositionColumn - 1;
  line[column++] = '(';
  for (const char c : position) line[column++] = c;
  line[column] = ')';
}

std::string PoolListLine(const PlayerRec& player) {
  std::array<char, kPoolLineLength> line;
  WritePoolListLine(player, line);
  return std::string(line.data(), line.size());
}

void LoadPositionTable() {
  FillPositionArrays();
  for (int i = 1; i <= kPositionCount; ++i) Combo1().AddItem(PosName[static_cast<size_t>(i)]);
}

// Leaves the list as removing entry 0 until none is left would.
void ClearPoolList() { List1().Clear(); }

void FillPoolList() {
  const std::vector<int16_t>& pool = CurrentPool();
  const int16_t count = CurrentPoolCount();
  tk::ListBox& list = List1();
  tk::FileServices& files = Files();
  list.SetVisible(false);
  ClearPoolList();
  if (count > 0) list.Reserve(count, static_cast<size_t>(count) * kPoolLineLength);
  std::array<char, kPoolLineLength> line;
  for (int16_t i = 0; i < count; ++i) {
    ReadPlayer(files, pool[static_cast<size_t>(i)]);
    WritePoolListLine(Player, line);
    list.AddItem(std::string_view(line.data(), line.size()));
  }
  list.SetVisible(true);
}

void LoadSelectedPlayer() {
  const int16_t record = SelectedRecord();
  if (record < 1) return;
  Command1().SetVisible(true);
  ReadPlayer(Files(), record);
  LoadedRecord = Player.bytes;
  Text1(0).SetText(DecodeName(Player.LastName()));
  Text1(1).SetText(DecodeName(Player.FirstName()));
  Text3(0).SetText(NumberText(Player.Years()));
  for (int k = 1; k <= kRatingsPerGroup; ++k) Text3(static_cast<int16_t>(k)).SetText(NumberText(Player.ActualRating(k)));
  for (int k = 1; k <= kRatingsPerGroup; ++k)
    Text3(static_cast<int16_t>(k + 8)).SetText(NumberText(Player.PotentialRating(k)));
  std::string position;
  CodeToPosName(Player.PositionCode(), position);
  Combo1().SetText(position);
  Custom1().SetVisible(Player.Injured());
  ApplyFocusRules(1);
  ApplyFocusRules(9);
}

void UpdateRatingTotal(int16_t Index) {
  const int16_t first = Index <= 8 ? 1 : 9;
  int32_t sum = 0;
  for (int16_t i = first; i < first + 8; ++i) sum += BoxValue(i);
  Label5(Index <= 8 ? 0 : 1).SetCaption(std::to_string(sum));
}
