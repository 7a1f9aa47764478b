// SPDX-License-Identifier: MIT
#include "editor/players.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "data/position_table.h"
#include "editor/ed_draft.h"
#include "editor/number_text.h"
#include "toolkit/forms/key_help.h"
#include "toolkit/forms/session.h"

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

// A pool's list lines: per line the bytes of the record it is made from,
// the position code and the two names, which end the record, as they were
// when the list was last filled. A line is formatted from them when it is
// first looked at (drawn, searched), so filling the list costs a copy of
// those bytes and not the formatting of every line; the pool keeps its lines
// while the list shows the other pool.
constexpr size_t kLineSourceLength = kPositionCodeWidth + 2 * kNameWidth;
static_assert(kPositionCodeOffset + kLineSourceLength == kPlayerRecordLength,
              "the position code and the names lie one after the other at the record's end");
class PoolLines final : public tk::LineSource {
 public:
  std::vector<int16_t> records;    // the pool's records, in list order
  std::vector<uint8_t> made_from;  // kLineSourceLength bytes per line

  // Room for count lines, none of them made.
  void start(size_t count) {
    // The buffer is left as the system gives it: only the pages of lines
    // made are ever touched.
    text_.reset(new char[count * kPoolLineLength]);
    made_.assign(count, 0);
  }
  // Line position is made afresh when next looked at.
  void forget(size_t position) { made_[position] = 0; }
  size_t size() const override { return made_.size(); }
  std::string_view line(size_t position) const override {
    char* const at = text_.get() + position * kPoolLineLength;
    if (!made_[position]) {
      PlayerRec player;
      const auto from = source(position);
      std::copy(from.begin(), from.end(), player.bytes.begin() + kPositionCodeOffset);
      WritePoolListLine(player, std::span<char, kPoolLineLength>(at, kPoolLineLength));
      made_[position] = 1;
    }
    return std::string_view(at, kPoolLineLength);
  }
  std::span<uint8_t, kLineSourceLength> source(size_t position) {
    return std::span<uint8_t, kLineSourceLength>(made_from.data() + position * kLineSourceLength, kLineSourceLength);
  }
  std::span<const uint8_t, kLineSourceLength> source(size_t position) const {
    return std::span<const uint8_t, kLineSourceLength>(made_from.data() + position * kLineSourceLength,
                                                       kLineSourceLength);
  }

 private:
  std::unique_ptr<char[]> text_;  // kPoolLineLength bytes per line
  mutable std::vector<uint8_t> made_;  // per line: whether its text is made
};
std::array<PoolLines, 2> MadeLines;  // the rookies', the free agents'

// What the open read of the rookies, for the window's first fill of the
// list and its first player; used once, then let go.
static_assert(kRecordTailLength == kLineSourceLength, "the open keeps what a list line is made from");
RookiesAsRead AsRead;

std::span<const uint8_t, kLineSourceLength> LineSourceOf(std::span<const uint8_t, kPlayerRecordLength> record) {
  return record.subspan<kPositionCodeOffset, kLineSourceLength>();
}
bool LineSourceIs(std::span<const uint8_t, kPlayerRecordLength> record, std::span<const uint8_t> source) {
  const auto now = LineSourceOf(record);
  return std::equal(now.begin(), now.end(), source.begin(), source.end());
}
void CopyLineSource(std::span<const uint8_t, kPlayerRecordLength> record, std::span<uint8_t> source) {
  const auto now = LineSourceOf(record);
  std::copy(now.begin(), now.end(), source.begin());
}

// Records read in pieces of up to this many at once.
constexpr size_t kRecordsPerRead = 1024;

// Calls use(i, bytes) with the bytes of records[i], in order, reading the
// player file in large pieces: a piece runs from one record to the last of
// those that follow it within kRecordsPerRead records, and never past the
// end of the file (a record beyond it reads alone, as zeros).
template <typename Use>
void ReadPoolRecords(tk::FileServices& files, std::span<const int16_t> records, Use use) {
  std::vector<uint8_t> piece;
  const int64_t in_file = files.length(kPlayerFile) / kPlayerRecordLength;
  for (size_t i = 0; i < records.size();) {
    const int64_t first = records[i];
    size_t end = i + 1;
    int64_t last = first;
    while (end < records.size() && records[end] >= first &&
           records[end] - first < static_cast<int64_t>(kRecordsPerRead) && records[end] <= in_file) {
      last = std::max<int64_t>(last, records[end]);
      ++end;
    }
    piece.resize(static_cast<size_t>(last - first + 1) * kPlayerRecordLength);
    files.get_bytes(kPlayerFile, (first - 1) * kPlayerRecordLength + 1, piece);
    for (; i < end; ++i) {
      const auto at = static_cast<size_t>(records[i] - first) * kPlayerRecordLength;
      use(i, std::span<const uint8_t, kPlayerRecordLength>(piece.data() + at, kPlayerRecordLength));
    }
  }
}

constexpr const char* kTitle = "  Quillmoor v1.0";
constexpr const char* kChangedTitle = "  Quillmoor v1.0 *";
constexpr uint8_t kFocusColour = 4;
constexpr uint8_t kFieldColour = 1;
constexpr size_t kPositionColumn = 20;  // 1-based
static_assert(2 * kNameWidth + 1 <= kPoolLineLength, "a whole name fits the list line");
static_assert(std::all_of(kPositionTable.begin(), kPositionTable.end(),
                          [](const PositionEntry& e) { return kPositionColumn + 1 + e.name.size() <= kPoolLineLength; }),
              "every position fits the list line");

// ---- Controls ----

// The window's controls, looked up by name once when the window is built:
// the event procedures reach them without a search per event.
constexpr int16_t kNumberBoxes = 1 + 2 * kRatingsPerGroup;  // years, then the ratings
struct HeldControls {
  tk::Form* form = nullptr;
  tk::ListBox* list1 = nullptr;
  tk::ComboBox* combo1 = nullptr;
  std::array<tk::Control*, 2> text1{};
  std::array<tk::Control*, kNumberBoxes> text3{};
  std::array<tk::Control*, 2> label5{};
  std::array<tk::OptionButton*, 2> option1{};
  tk::Control* command1 = nullptr;
  tk::Control* command3 = nullptr;
  tk::Control* custom1 = nullptr;
};
HeldControls Held;

void HoldControls(tk::Form& form) {
  Held.form = &form;
  Held.list1 = &form.get<tk::ListBox>("List1");
  Held.combo1 = &form.get<tk::ComboBox>("Combo1");
  for (int16_t i = 0; i < 2; ++i) {
    Held.text1[static_cast<size_t>(i)] = &form.control("Text1", i);
    Held.label5[static_cast<size_t>(i)] = &form.control("Label5", i);
    Held.option1[static_cast<size_t>(i)] = &form.get<tk::OptionButton>("Option1", i);
  }
  for (int16_t i = 0; i < kNumberBoxes; ++i) Held.text3[static_cast<size_t>(i)] = &form.control("Text3", i);
  Held.command1 = &form.control("Command1");
  Held.command3 = &form.control("Command3");
  Held.custom1 = &form.control("Custom1");
}

tk::Form& Form() { return *Held.form; }
tk::ListBox& List1() { return *Held.list1; }
tk::ComboBox& Combo1() { return *Held.combo1; }
tk::Control& Text1(int16_t i) { return *Held.text1.at(static_cast<size_t>(i)); }
tk::Control& Text3(int16_t i) { return *Held.text3.at(static_cast<size_t>(i)); }
tk::Control& Label5(int16_t i) { return *Held.label5.at(static_cast<size_t>(i)); }
tk::OptionButton& Option1(int16_t i) { return *Held.option1.at(static_cast<size_t>(i)); }
tk::Control& Command1() { return *Held.command1; }
tk::Control& Command3() { return *Held.command3; }
tk::Control& Custom1() { return *Held.custom1; }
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

// ---- Unsaved changes ----

// The boxes that hold the player, in this order: last name, first name,
// position, years and the ratings.
constexpr size_t kLastNameBox = 0;
constexpr size_t kPositionBox = 2;
constexpr size_t kFirstNumberBox = 3;
constexpr size_t kPlayerBoxes = kFirstNumberBox + kNumberBoxes;

// The loaded player as loading put him into the window: his record, his
// list line and the text of every box, to tell whether the user has changed
// him since. Record 0 while none is loaded or he has been left.
struct LoadedView {
  int16_t record = 0;
  int16_t list_index = -1;
  std::vector<std::string> texts;
  bool injury_cleared = false;
};
LoadedView Loaded;

// Set while the list or the pool is put back as it was: the Click that
// raises loads nothing and asks nothing.
bool Restoring = false;

tk::Control& PlayerBox(size_t box) {
  if (box < kPositionBox) return Text1(static_cast<int16_t>(box));
  if (box == kPositionBox) return Combo1();
  return Text3(static_cast<int16_t>(box - kFirstNumberBox));
}

std::vector<std::string> BoxTexts() {
  std::vector<std::string> texts;
  texts.reserve(kPlayerBoxes);
  for (size_t box = 0; box < kPlayerBoxes; ++box) texts.push_back(PlayerBox(box).Text());
  return texts;
}

// Which boxes differ from what loading put there, kept up to date box by
// box as each box's text changes, so that a key costs one comparison.
std::array<bool, kPlayerBoxes> BoxDiffers{};
size_t DifferingBoxes = 0;

bool PlayerChanged() { return Loaded.record > 0 && (Loaded.injury_cleared || DifferingBoxes > 0); }

void UpdateChangedMark() {
  const char* const title = PlayerChanged() ? kChangedTitle : kTitle;
  if (Form().Caption() != title) Form().SetCaption(title);
}

void CompareBox(size_t box) {
  const bool differs = Loaded.record > 0 && PlayerBox(box).Text() != Loaded.texts[box];
  if (differs == BoxDiffers[box]) return;
  BoxDiffers[box] = differs;
  if (differs)
    ++DifferingBoxes;
  else
    --DifferingBoxes;
  UpdateChangedMark();
}

// A player just loaded or saved: every box is as loading put it.
void BoxesAsLoaded() {
  BoxDiffers = {};
  DifferingBoxes = 0;
  UpdateChangedMark();
}

void Text1_Change(int16_t Index) { CompareBox(kLastNameBox + static_cast<size_t>(Index)); }
void Text3_Change(int16_t Index) { CompareBox(kFirstNumberBox + static_cast<size_t>(Index)); }
// The position box changes by its list, by Delete and by the program; it
// raises no Change of its own, so it is compared after each input.
void ComparePositionBox() { CompareBox(kPositionBox); }

// The loaded player's first and last name as loading showed them.
std::string LoadedName() {
  const auto trimmed = [](std::string name) {
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
  };
  return trimmed(Loaded.texts[1]) + " " + trimmed(Loaded.texts[0]);
}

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
             tk::kMsgBoxYesNo + tk::kMsgBoxDefaultButton2, " System Message ") == tk::kAnswerYes;
}

// Writes the boxes into the loaded player's record on disk. False, after
// saying why, when it wrote nothing or not all of it: his changes stay in
// the window.
bool SaveLoadedPlayer() {
  const int16_t record = Loaded.record;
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
    return false;
  }
  std::array<uint8_t, kPlayerRecordLength> on_disk{};
  if (!MayWriteOver(record, on_disk)) return false;
  const tk::WriteResult written = WritePlayer(Files(), record, on_disk);
  if (!written.ok) {
    if (written.partly_written) LastPartWrite = PartWrite{record, on_disk, Player.bytes};
    SaveMessage(written.message);
    return false;
  }
  LastPartWrite.reset();
  Loaded.texts = BoxTexts();
  Loaded.injury_cleared = false;
  BoxesAsLoaded();
  return true;
}

// Asks, when the loaded player has unsaved changes, whether to save them
// before he is left. True when he may be left (nothing changed, the changes
// saved or dropped), with saved telling whether the file was written; false
// when the user stays with his changes (Cancel, Esc, or a save that wrote
// nothing).
bool MayLeavePlayer(bool& saved) {
  saved = false;
  if (PlayerChanged()) {
    const int16_t answer = tk::Session::Current().MsgBox("Save changes to " + LoadedName() + "?",
                                                         tk::kMsgBoxYesNoCancel, " System Message ");
    if (answer == tk::kAnswerCancel) return false;
    if (answer == tk::kAnswerYes && !SaveLoadedPlayer()) return false;
    saved = answer == tk::kAnswerYes;
  }
  Loaded = {};
  BoxesAsLoaded();
  return true;
}

bool MayLeavePlayer() {
  bool saved = false;
  return MayLeavePlayer(saved);
}

// Fills the list afresh, so that a saved player's line shows his new name,
// and selects index again without loading anyone.
void RefillPoolList(int16_t index) {
  Restoring = true;
  FillPoolList();
  if (index >= 0 && index < List1().ListCount()) List1().SetListIndex(index);
  Restoring = false;
}

void Command1_Click() {
  if (Loaded.record < 1) return;
  if (!SaveLoadedPlayer()) return;
  const int16_t index = List1().ListIndex();
  FillPoolList();
  List1().SetListIndex(index);
}

void Custom1_Click() {
  const int16_t answer = tk::Session::Current().MsgBox(" Are You Sure You Want To Heal Player? ", tk::kMsgBoxYesNo,
                                                       " System Message ");
  if (answer != tk::kAnswerYes) return;
  Player.ClearInjury();
  Loaded.injury_cleared = true;
  Custom1().SetVisible(false);
  UpdateChangedMark();
}

void Command3_Click() {
  if (!MayLeavePlayer()) return;
  Files().close_all();
  tk::Session::Current().End(tk::kExitNormal);
}

// ---- Pool list ----

// A list line's last name and first name, which typing in the list
// searches in that order: the first name runs to the first blank, the last
// name from there to the position.
tk::ItemList::SearchFields PoolLineNames(std::string_view line) {
  const std::string_view names = line.substr(0, std::min(line.size(), kPositionColumn - 1));
  const size_t blank = names.find(' ');
  if (blank == std::string_view::npos) return {std::string_view(), names};
  std::string_view last = names.substr(blank + 1);
  while (!last.empty() && last.back() == ' ') last.remove_suffix(1);
  return {last, names.substr(0, blank)};
}

// What F1 shows: the editor's keys.
constexpr std::array<tk::KeyHelpLine, 15> kEditorKeys{{
    {"Tab, Shift+Tab", "next / previous field"},
    {"Up, Down, PgUp, PgDn", "move in the list, loading the player there"},
    {"Home, End", "first / last line, or start / end of a box"},
    {"Left, Right, Delete, Backspace", "edit a box; Backspace also in the search"},
    {"letters, in the list", "find a player by last, then first name"},
    {"Shift+Tab, Up, Down", "from the list: Rookies or Free Agents"},
    {"Alt+Down, Alt+Up, F4", "open / close the position list"},
    {"Enter, Esc, in it", "keep the new entry / put back the old one"},
    {"Enter, Space", "the focused button"},
    {"Alt+S or F2", "save the player"},
    {"Alt+X or F10", "leave; a changed player is asked about"},
    {"Esc, then S or X", "as Alt+S, Alt+X, where Alt types letters"},
    {"Ctrl+Z, Ctrl+C", "stop until fg / leave, writing nothing"},
    {"mouse", "click, wheel; double-click reads afresh"},
    {"F1, Esc or Enter", "close this window"},
}};

// F2 and F10 stand for Save Player and eXit, for keyboards whose Alt
// arrives as something else; F1 shows the keys.
bool Players_Key(const tk::InputEvent& event) {
  if (event.type != tk::InputEvent::Type::Key || event.alt || event.ctrl) return false;
  if (tk::IsHelpKey(event)) {
    tk::ShowKeyHelp("Keys of the editor", kEditorKeys);
    return true;
  }
  tk::Control* button = nullptr;
  if (event.key == tk::Key::F2) button = &Command1();
  if (event.key == tk::Key::F10) button = &Command3();
  if (!button) return false;
  if (button->Visible() && button->Enabled()) button->activate();
  return true;
}

void Players_Load() {
  HoldControls(Players());
  AsRead = TakeRookiesAsRead();
  LoadPositionTable();
  FormReady = -1;
  Form().on_key = &Players_Key;
  Form().after_input = &ComparePositionBox;
  List1().SetSearchFields(&PoolLineNames);
  ApplyFocusRules(1);
  ApplyFocusRules(9);
  if (FreeAgentCount == 0) Option1(1).SetEnabled(false);
  FillPoolList();
  SelectFirstEntry();
}

// Another line chosen: the player there is loaded once the one loaded may
// be left; otherwise the list shows the loaded player again.
void List1_Click() {
  if (Restoring) return;
  const int16_t target = List1().ListIndex();
  bool saved = false;
  const int16_t back_to = Loaded.list_index;
  if (!MayLeavePlayer(saved)) {
    Restoring = true;
    List1().SetListIndex(back_to);
    Restoring = false;
    return;
  }
  if (saved) RefillPoolList(target);
  LoadSelectedPlayer();
}

// Reading the loaded player afresh drops his changes: asked first.
void List1_DblClick() {
  if (PlayerChanged() &&
      tk::Session::Current().MsgBox("Drop the changes to " + LoadedName() + " and read him again from the file?",
                                    tk::kMsgBoxYesNo, " System Message ") != tk::kAnswerYes)
    return;
  LoadSelectedPlayer();
}

void Option1_Click(int16_t Index) {
  if (!FormReady || Restoring) return;
  if (!MayLeavePlayer()) {
    tk::OptionButton& before = Option1(static_cast<int16_t>(1 - Index));
    Restoring = true;
    before.SetValue(true);
    before.SetFocus();
    Restoring = false;
    return;
  }
  FillPoolList();
  SelectFirstEntry();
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
    tk::Wiring{"Text1", tk::Event::Change, &Text1_Change},
    tk::Wiring{"Text3", tk::Event::GotFocus, &Text3_GotFocus},
    tk::Wiring{"Text3", tk::Event::LostFocus, &Text3_LostFocus},
    tk::Wiring{"Text3", tk::Event::KeyPress, &Text3_KeyPress},
    tk::Wiring{"Text3", tk::Event::Change, &Text3_Change},
    tk::Wiring{"Combo1", tk::Event::GotFocus, &Combo1_GotFocus},
    tk::Wiring{"Combo1", tk::Event::LostFocus, &Combo1_LostFocus},
    tk::Wiring{"Combo1", tk::Event::KeyPress, &Combo1_KeyPress},
    tk::Wiring{"Command1", tk::Event::Click, &Command1_Click},
    tk::Wiring{"Custom1", tk::Event::Click, &Custom1_Click},
    tk::Wiring{"Command3", tk::Event::Click, &Command3_Click},
};

}  // namespace

const tk::FormLayout kPlayersForm{"Players", 0, 0, 80, 25, 0, 2, kTitle, tk::FrameStyle::Single, false, false,
                                false, kControls, kWiring, &Players_Load};

std::span<const tk::ControlRow> PlayersLayout() { return kControls; }

tk::Form& Players() { return tk::Session::Current().Load(kPlayersForm); }

void ResetPlayersModule() {
  FormReady = 0;
  Held = {};
  AsRead = {};
  MadeLines = {};
  Loaded = {};
  BoxDiffers = {};
  DifferingBoxes = 0;
  Restoring = false;
  LoadedRecord = {};
  LastPartWrite.reset();
}

void WritePoolListLine(const PlayerRec& player, std::span<char, kPoolLineLength> line) {
  // Fixed-size copies the compiler writes out in place: the blank line, then
  // the names over it.
  static constexpr std::array<char, kPoolLineLength> kBlank = [] {
    std::array<char, kPoolLineLength> blank{};
    blank.fill(' ');
    return blank;
  }();
  std::memcpy(line.data(), kBlank.data(), kPoolLineLength);
  // First name, one blank, last name; both fields together are shorter than
  // the line, so the name is never cut.
  size_t column = 0;
  for (const uint8_t byte : player.FirstName()) {
    if (byte == 0) break;
    line[column++] = static_cast<char>(byte);
  }
  ++column;
  for (const uint8_t byte : player.LastName()) {
    if (byte == 0) break;
    line[column++] = static_cast<char>(byte);
  }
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

// The list is rebuilt from the player file as it is now, but a line is
// formatted again only when the bytes it is made from changed since it was
// last made: each pool keeps its lines and those bytes, and its lines stay
// with it while the list shows the other pool.
void FillPoolList() {
  const std::vector<int16_t>& pool = CurrentPool();
  const auto count = static_cast<size_t>(std::max<int16_t>(CurrentPoolCount(), 0));
  const size_t which = Option1(1).Value() ? 1 : 0;
  tk::ListBox& list = List1();
  list.SetVisible(false);
  ClearPoolList();

  PoolLines& made = MadeLines[which];
  const std::span<const int16_t> records(pool.data(), count);
  const bool anew = !std::equal(records.begin(), records.end(), made.records.begin(), made.records.end()) ||
                    made.size() != count;
  // The first fill of the rookies takes what the open read: the file is
  // read once per open.
  std::vector<uint8_t> as_read = std::exchange(AsRead.tails, {});
  const bool read_at_open = which == 0 && anew && as_read.size() == count * kLineSourceLength;
  if (anew) {
    made.records.assign(records.begin(), records.end());
    if (read_at_open) made.made_from = std::move(as_read);
    made.made_from.resize(count * kLineSourceLength);
    made.start(count);
  }
  if (!read_at_open)
    ReadPoolRecords(Files(), records, [&](size_t i, std::span<const uint8_t, kPlayerRecordLength> record) {
      const std::span<uint8_t, kLineSourceLength> source = made.source(i);
      if (!anew && LineSourceIs(record, source)) return;
      CopyLineSource(record, source);
      made.forget(i);
    });
  list.ShowLines(made);
  list.SetVisible(true);
}

void LoadSelectedPlayer() {
  const int16_t record = SelectedRecord();
  if (record < 1) return;
  Command1().SetVisible(true);
  // The first player the window loads was read by the open a moment ago.
  if (record == std::exchange(AsRead.first_record, 0))
    Player.bytes = AsRead.first;
  else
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
  Loaded = LoadedView{record, List1().ListIndex(), BoxTexts(), false};
  BoxesAsLoaded();
}

void UpdateRatingTotal(int16_t Index) {
  const int16_t first = Index <= 8 ? 1 : 9;
  int32_t sum = 0;
  for (int16_t i = first; i < first + 8; ++i) sum += BoxValue(i);
  Label5(Index <= 8 ? 0 : 1).SetCaption(std::to_string(sum));
}
