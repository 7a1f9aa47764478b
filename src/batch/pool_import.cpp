// SPDX-License-Identifier: MIT
#include "batch/pool_import.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "batch/csv_reader.h"
#include "batch/held_signals.h"
#include "batch/import_values.h"
#include "batch/league_check.h"
#include "batch/pool_columns.h"
#include "batch/record_checksum.h"
#include "data/import_journal.h"
#include "data/player_file.h"
#include "toolkit/runtime_error.h"
#include "toolkit/text/ascii_case.h"
#include "toolkit/text/codepage437.h"
#include "toolkit/text/printable_text.h"
#include "toolkit/text/utf8.h"

namespace {

constexpr int16_t kCsvFile = 3;
// Far more than the CSV of the largest pool (32,767 players of about 120
// bytes); a larger file is no pool's list.
constexpr int64_t kMaxCsvBytes = 64 * 1024 * 1024;
constexpr std::size_t kShownValueBytes = 60;
// The faults listed; the rest are counted. A fault in the CSV's form, which
// ends the reading, is listed even after them.
constexpr std::size_t kListedFaults = 100;

struct Fault {
  int64_t line;
  std::string text;  // after "line N": the column, the value, what is wrong and what is allowed
};

struct Change {
  int16_t record = 0;
  PlayerRec before, after;
  std::vector<FieldChange> fields;
};

struct Plan {
  bool has_checksums = false;  // the CSV has the checksum column
  std::vector<Change> changes;
  int64_t unchanged = 0;
  int64_t unchecked = 0;             // rows that change something whose checksum cell is empty
  int64_t empty_rows = 0;            // rows of empty fields and empty lines, passed over
  std::vector<int16_t> overwritten;  // --force: records changed on disk since the list was made
  std::vector<Fault> faults;         // the first kListedFaults of them
  std::optional<Fault> form_fault;   // where the CSV's form went wrong, which ended the reading
  int64_t fault_count = 0;           // all of them
  // Whether a fault just found is to be listed (its text worth making).
  bool listing() const { return faults.size() < kListedFaults; }
  void add(int64_t line, std::string text) {
    ++fault_count;
    if (listing()) faults.push_back({line, std::move(text)});
  }
};

// A value in quotes, its start only when it is long.
std::string Shown(std::string_view value) {
  const bool cut = value.size() > kShownValueBytes;
  std::string shown = PrintableText(value.substr(0, kShownValueBytes));
  shown.insert(shown.begin(), '"');
  shown += cut ? "\"..." : "\"";
  return shown;
}

std::string CellFault(std::string_view column, std::string_view value, const std::string& what) {
  return ", column \"" + std::string(column) + "\": " + Shown(value) + " " + what;
}

// The whole CSV file, or why it cannot be read.
std::string ReadCsvFile(tk::FileServices& files, const std::string& path, std::string& text) {
  const tk::OpenResult opened = files.open(kCsvFile, path, tk::FileAccess::Binary, 0, true);
  if (!opened.ok()) return opened.message;
  const int64_t length = files.length(kCsvFile);
  if (length > kMaxCsvBytes)
    return opened.path + " holds " + std::to_string(length) + " bytes: that is no pool's list (at most " +
           std::to_string(kMaxCsvBytes) + ")";
  text.resize(static_cast<std::size_t>(length));
  if (length > 0) files.get_bytes(kCsvFile, 1, std::span(reinterpret_cast<uint8_t*>(text.data()), text.size()));
  files.close({kCsvFile});
  return {};
}

std::optional<PoolColumn> ColumnNamed(std::string_view header) {
  header = TrimBlanks(header);
  for (std::size_t c = 0; c < kPoolColumnNames.size(); ++c) {
    if (tk::SameWithoutCase(kPoolColumnNames[c], header)) return static_cast<PoolColumn>(c);
  }
  return std::nullopt;
}

std::string ColumnList() {
  std::string list;
  for (const std::string_view name : kPoolColumnNames) (list += list.empty() ? "" : ", ") += name;
  return list;
}

// The encoding a file of UTF-16 or UTF-32 text is in (by its byte-order
// mark, or by the zero bytes ASCII text has in them), or nothing.
std::optional<std::string> WideEncoding(std::string_view text) {
  const auto starts = [&](std::string_view prefix) { return text.starts_with(prefix); };
  using namespace std::string_view_literals;
  if (starts("\x00\x00\xFE\xFF"sv)) return "UTF-32 (big-endian, with a byte-order mark)";
  if (starts("\xFF\xFE\x00\x00"sv)) return "UTF-32 (little-endian, with a byte-order mark)";
  if (starts("\xFE\xFF"sv)) return "UTF-16 (big-endian, with a byte-order mark)";
  if (starts("\xFF\xFE"sv)) return "UTF-16 (little-endian, with a byte-order mark)";
  const auto zero = [&](std::size_t k) { return k < text.size() && text[k] == 0; };
  const auto some = [&](std::size_t k) { return k < text.size() && text[k] != 0; };
  if (text.size() >= 4 && some(0) && zero(1) && zero(2) && zero(3)) return "UTF-32 (little-endian)";
  if (text.size() >= 4 && zero(0) && zero(1) && zero(2) && some(3)) return "UTF-32 (big-endian)";
  if (text.size() >= 2 && some(0) && zero(1)) return "UTF-16 (little-endian)";
  if (text.size() >= 2 && zero(0) && some(1)) return "UTF-16 (big-endian)";
  return std::nullopt;
}

// Where text first fails to be UTF-8, or nothing when it is UTF-8 throughout.
std::optional<std::size_t> FirstNonUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    // Eight bytes of ASCII at a time: nearly all of a pool's list.
    if (i + 8 <= text.size()) {
      uint64_t word = 0;
      std::memcpy(&word, text.data() + i, 8);
      if ((word & 0x8080808080808080ULL) == 0) {
        i += 8;
        continue;
      }
    }
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const tk::Utf8Character next = tk::ReadUtf8(text.substr(i));
    if (next.kind != tk::Utf8Character::Kind::Valid) return i;
    i += next.length;
  }
  return std::nullopt;
}

// The characters of Windows-1252 at 0x80 to 0x9F; 0 where it has none.
constexpr std::array<char16_t, 32> kWindows1252High{
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Text that is not UTF-8 but reads as Windows-1252 or Latin-1, as many
// spreadsheets save "CSV": the name of the encoding and the first line and
// field it shows in, as UTF-8. Nothing for text that is UTF-8, or that has
// a byte Windows-1252 lacks (some other encoding).
struct EightBitText {
  std::string encoding;
  int64_t line = 1;
  std::string field;
};
std::optional<EightBitText> EightBitEncoding(std::string_view text) {
  const std::optional<std::size_t> bad = FirstNonUtf8(text);
  if (!bad) return std::nullopt;
  bool c1 = false;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80 || b > 0x9F) continue;
    if (kWindows1252High[b - 0x80] == 0) return std::nullopt;
    c1 = true;
  }
  EightBitText found;
  found.encoding = c1 ? "Windows-1252" : "Windows-1252 or Latin-1 (ISO 8859-1)";
  for (std::size_t i = 0; i < *bad; ++i)
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) ++found.line;
  const auto stops = [](char c) { return c == ',' || c == ';' || c == '\r' || c == '\n'; };
  std::size_t from = *bad, to = *bad;
  while (from > 0 && !stops(text[from - 1])) --from;
  while (to < text.size() && !stops(text[to])) ++to;
  for (std::size_t i = from; i < to && i < from + kShownValueBytes; ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    tk::AppendUtf8(found.field, b >= 0x80 && b <= 0x9F ? kWindows1252High[b - 0x80] : b);
  }
  return found;
}

class RowChecker {
 public:
  // The value of each known column in a row (the fields of unknown and
  // repeated columns are passed over).
  using Values = std::array<std::string_view, kPoolColumnCount>;

  // fields: the known columns, in the order of the header's fields.
  RowChecker(tk::FileServices& files, const LeagueSurvey& survey, std::vector<PoolColumn> fields,
             std::size_t field_count, char separator, const ImportOptions& options, Plan& plan)
      : files_(files), records_(survey.whole_records), fields_(std::move(fields)), field_count_(field_count),
        separator_(separator), options_(options), plan_(plan),
        in_pool_(static_cast<std::size_t>(survey.whole_records) + 1, 0),
        line_of_(static_cast<std::size_t>(survey.whole_records) + 1, 0) {
    for (const int16_t r : survey.rookies) in_pool_[static_cast<std::size_t>(r)] = 1;
    for (const int16_t r : survey.free_agents) in_pool_[static_cast<std::size_t>(r)] = 1;
    // A record is imported once: no more changes than records in the pools.
    plan_.changes.reserve(survey.rookies.size() + survey.free_agents.size());
  }

  void Check(int64_t line, std::size_t fields, const Values& values) {
    if (fields != field_count_) {
      if (plan_.listing()) {
        const std::size_t at = std::min(fields, field_count_) + 1;
        // A name holding the separator, left out of quotes, makes a field too
        // many (as Gnumeric's automatic quoting does with semicolons).
        const std::string hint =
            separator_ == ';' && fields > field_count_
                ? "; a name that holds a semicolon must be in quotes: save the CSV with quoting \"Always\""
                : "";
        Add(line, ", column " + std::to_string(at) + ": the row has " + std::to_string(fields) +
                      (fields == 1 ? " field" : " fields") + ", where the header line has " +
                      std::to_string(field_count_) + hint);
      } else {
        ++plan_.fault_count;
      }
      return;
    }
    const int64_t faults_before = plan_.fault_count;
    Change change;
    if (!FindRecord(line, values[kRecordColumn], change)) return;
    change.after = change.before;
    for (const PoolColumn column : fields_) {
      if (column == kRecordColumn || column == kChecksumColumn) continue;
      const std::string_view value = values[column];
      if (std::string fault = StoreValue(column, value, change.after, change.fields, options_.force); !fault.empty())
        Add(line, CellFault(kPoolColumnNames[column], value, fault));
    }
    if (plan_.fault_count != faults_before) return;
    // A row that leaves its record as it is changes nothing, whatever its
    // checksum says: an import already made, a record changed on disk to
    // what the row holds, or a checksum a spreadsheet mangled, is no
    // conflict. So the checksum is read, and the record's CRC taken, only
    // for a row that changes something.
    if (change.after.bytes == change.before.bytes) {
      ++plan_.unchanged;
      return;
    }
    if (plan_.has_checksums && ChangedOnDisk(line, values[kChecksumColumn], change)) {
      if (!options_.force) {
        Add(line, ", column \"checksum\": record " + std::to_string(change.record) +
                      " was changed on disk since the list was made; list the pool again and make the edits there, "
                      "or give --force to write over that change");
        return;
      }
      plan_.overwritten.push_back(change.record);
    }
    if (plan_.fault_count != faults_before) return;
    plan_.changes.push_back(std::move(change));
  }

 private:
  void Add(int64_t line, std::string text) { plan_.add(line, std::move(text)); }

  // The row's record, read into change.before; false after a fault.
  bool FindRecord(int64_t line, std::string_view value, Change& change) {
    const std::optional<int64_t> n = WholeNumber(value);
    if (!n || *n < 1 || *n > records_) {
      Add(line, CellFault("record", value,
                          "is not a record of the player file, which holds records 1 to " + std::to_string(records_)));
      return false;
    }
    const auto index = static_cast<std::size_t>(*n);
    if (in_pool_[index] == 0) {
      Add(line, CellFault("record", value,
                          "is not allowed: record " + std::to_string(*n) +
                              " is on a team's roster, and only rookies and free agents can be imported"));
      return false;
    }
    if (line_of_[index] != 0) {
      Add(line, CellFault("record", value,
                          "is not allowed: record " + std::to_string(*n) + " is on line " +
                              std::to_string(line_of_[index]) + " already, and a record can be imported once"));
      return false;
    }
    line_of_[index] = line;
    change.record = static_cast<int16_t>(*n);
    files_.get_record(kPlayerFile, *n, change.before.bytes);
    return true;
  }

  // Whether the record is no longer the one the checksum was taken of; a
  // cell that holds no checksum is a fault.
  bool ChangedOnDisk(int64_t line, std::string_view value, const Change& change) {
    value = TrimBlanks(value);
    if (value.empty()) {
      ++plan_.unchecked;
      return false;
    }
    const ChecksumCell cell = ReadChecksumCell(value);
    if (cell.kind == ChecksumCell::Kind::Number) {
      Add(line, CellFault("checksum", value,
                          "is a number: a spreadsheet read the checksum as one and changed it; list the pool again "
                          "(its checksums begin with x, which keeps them text) and make the edits in that list"));
      return false;
    }
    if (cell.kind != ChecksumCell::Kind::Checksum) {
      Add(line,
          CellFault("checksum", value, "is not allowed: a checksum is the 8 hex digits the list wrote, after an x"));
      return false;
    }
    return cell.value != RecordChecksum(change.before.bytes);
  }

  tk::FileServices& files_;
  int64_t records_;
  std::vector<PoolColumn> fields_;
  std::size_t field_count_;
  char separator_;
  const ImportOptions& options_;
  Plan& plan_;
  std::vector<uint8_t> in_pool_;   // by record: a rookie or a free agent
  std::vector<int64_t> line_of_;   // by record: the line that named it, 0 for none
};

// Takes the CSV's rows as they are read: the header line's fields are
// matched to the columns one by one, and each row is checked once it ends,
// so that nothing is kept per field or per row but the known columns'
// values of the row being read.
class ImportSink final : public CsvSink {
 public:
  ImportSink(tk::FileServices& files, const LeagueSurvey& survey, const ImportOptions& options, Plan& plan)
      : files_(files), survey_(survey), options_(options), plan_(plan) {}

  // Where the reading puts the separator it found, before the first row.
  char* separator() { return &separator_; }

  void begin_row(int64_t line) override {
    line_ = line;
    fields_ = 0;
    empty_fields_ = 0;
    values_.fill({});
  }

  // A row of empty fields is passed over, wherever it stands (a spreadsheet
  // saves the empty rows inserted into a sheet, and those within its used
  // area, as such): so the empty fields a row starts with are known to
  // belong to a row only once a field that is not empty follows.
  void field(std::string_view text) override {
    const std::size_t f = fields_++;
    if (text.empty() && empty_fields_ == f) {
      ++empty_fields_;
      return;
    }
    if (!checker_) {
      if (!header_done_) {
        for (std::size_t e = columns_.size(); e < f; ++e) HeaderField(e, {});
        HeaderField(f, text);
      }
      return;
    }
    if (f < columns_.size() && columns_[f] != kPoolColumnCount) values_[columns_[f]] = text;
  }

  void end_row() override {
    if (empty_fields_ == fields_) {
      ++plan_.empty_rows;
      return;
    }
    if (checker_) {
      checker_->Check(line_, fields_, values_);
      return;
    }
    if (!header_done_) EndHeader();
  }

  // After the last row: what the reading found wrong, if anything.
  void Finish(const std::optional<CsvError>& error) {
    if (!header_done_) plan_.add(1, ": no header line; the list's first line names its columns");
    if (!error) return;
    // Listed even past the limit: it says why the rows after it were not checked.
    ++plan_.fault_count;
    plan_.form_fault = Fault{error->line, ", column " + std::to_string(error->column) + ": " + error->message};
  }

 private:
  // A fault of the header line, kept until the line is whole (a header the
  // CSV's form cuts off is no header line).
  void HeaderFault(std::string text) {
    ++header_fault_count_;
    if (header_faults_.size() < kListedFaults) header_faults_.push_back({line_, std::move(text)});
  }

  void HeaderField(std::size_t f, std::string_view header) {
    const bool listing = header_faults_.size() < kListedFaults;
    const std::string where = listing ? ", column " + std::to_string(f + 1) + " " + Shown(header) + ": " : "";
    const std::optional<PoolColumn> column = ColumnNamed(header);
    if (!column) {
      // The columns there are named once, with the first unknown one.
      HeaderFault(listing ? where + "no such column" + (unknown_named_ ? "" : "; the columns are " + ColumnList()) : "");
      unknown_named_ = true;
      columns_.push_back(static_cast<uint8_t>(kPoolColumnCount));
      return;
    }
    if (seen_at_[*column] != 0) {
      HeaderFault(listing ? where + "the column " + std::string(kPoolColumnNames[*column]) + " is there twice (column " +
                                std::to_string(seen_at_[*column]) + " too)"
                          : "");
      columns_.push_back(static_cast<uint8_t>(kPoolColumnCount));
      return;
    }
    seen_at_[*column] = f + 1;
    columns_.push_back(static_cast<uint8_t>(*column));
  }

  void EndHeader() {
    header_done_ = true;
    for (Fault& fault : header_faults_) plan_.add(fault.line, std::move(fault.text));
    plan_.fault_count += header_fault_count_ - static_cast<int64_t>(header_faults_.size());
    header_faults_ = {};
    if (seen_at_[kRecordColumn] == 0)
      plan_.add(line_, ": there is no record column, which says whose record each row is");
    plan_.has_checksums = seen_at_[kChecksumColumn] != 0;
    // The rows are checked, so that every fault is listed, once it is known
    // whose row each one is.
    if (seen_at_[kRecordColumn] == 0) return;
    std::vector<PoolColumn> known;
    for (const uint8_t column : columns_)
      if (column != kPoolColumnCount) known.push_back(static_cast<PoolColumn>(column));
    checker_.emplace(files_, survey_, std::move(known), static_cast<std::size_t>(fields_), separator_, options_, plan_);
  }

  tk::FileServices& files_;
  const LeagueSurvey& survey_;
  const ImportOptions& options_;
  Plan& plan_;
  char separator_ = ',';
  int64_t line_ = 0;
  std::size_t fields_ = 0;
  std::size_t empty_fields_ = 0;  // the empty fields the row starts with
  RowChecker::Values values_{};
  bool header_done_ = false;
  bool unknown_named_ = false;
  std::vector<uint8_t> columns_;  // per field of the header, a PoolColumn; kPoolColumnCount: passed over
  std::array<std::size_t, kPoolColumnCount> seen_at_{};  // 1-based field of the header, 0: not seen
  std::vector<Fault> header_faults_;
  int64_t header_fault_count_ = 0;
  std::optional<RowChecker> checker_;
};

Plan CheckRows(tk::FileServices& files, const LeagueSurvey& survey, std::string& text, const ImportOptions& options) {
  Plan plan;
  ImportSink sink(files, survey, options, plan);
  const std::optional<CsvError> error = ReadCsvRows(text, sink, sink.separator());
  sink.Finish(error);
  return plan;
}

// How the write went: the status to end with and what to say on err
// (empty when all went well).
struct Written {
  int status = 0;
  std::string message;
  bool whole = true;  // every change is on disk
};

// Writes every change under the lock, after seeing that no record changed
// since it was checked and that the file is still the one read, with the
// length read: first the rollback journal, then the records, flushed once,
// then the journal goes. Signals meanwhile are held: one that comes stops
// the writes and has the written records put back.
Written WriteChanges(tk::FileServices& files, const std::vector<Change>& changes, int64_t length_read,
                     const HeldSignals& held) {
  if (changes.empty()) return {};
  const std::string& path = files.path(kPlayerFile);
  const auto refused = [](std::string message) { return Written{1, std::move(message), false}; };
  if (files.read_only(kPlayerFile)) return refused(path + " is read-only: nothing was written");
  const auto [low, high] = std::minmax_element(changes.begin(), changes.end(),
                                               [](const Change& a, const Change& b) { return a.record < b.record; });
  const int64_t first = low->record, last = high->record;
  const tk::RecordLock lock(files, kPlayerFile, first, last);
  if (!lock.held()) return refused(lock.refusal());
  const std::string changed_by_another =
      "another program changed or replaced the player file during the import: ";
  if (std::string changed = files.changed_since(kPlayerFile, length_read); !changed.empty())
    return refused(changed_by_another + changed + "; nothing was written");
  std::vector<uint8_t> now(static_cast<std::size_t>(last - first + 1) * kPlayerRecordLength);
  const tk::RecordRead read = files.read_record_afresh(kPlayerFile, first, now);
  if (!read.ok) return refused(read.message);
  if (!read.whole)
    return refused(path + " was shortened by another program while the import was checked: nothing was written");
  std::vector<tk::RecordChange> writes;
  writes.reserve(changes.size());
  for (const Change& change : changes) {
    const auto at = static_cast<std::ptrdiff_t>(change.record - first) * kPlayerRecordLength;
    if (!std::equal(change.before.bytes.begin(), change.before.bytes.end(), now.begin() + at))
      return refused("record " + std::to_string(change.record) + " of " + path +
                     " was changed by another program while the import was checked: nothing was written");
    writes.push_back({change.record, change.after.bytes, change.before.bytes});
  }
  // In ascending order: one pass over the file, and a file another program
  // shortened meanwhile ends shorter than it was read.
  std::sort(writes.begin(), writes.end(),
            [](const tk::RecordChange& a, const tk::RecordChange& b) { return a.record < b.record; });

  const auto ended_by_signal = [&](const std::string& what, bool whole) {
    return Written{SignalStatus(held.signal()),
                   std::string(SignalName(held.signal())) + " came while the import was written; " + what, whole};
  };
  if (held.signal() != 0) return ended_by_signal("nothing was written", false);
  ImportJournal journal(files.os());
  if (std::string refusal = journal.write(path, length_read, writes); !refusal.empty())
    return held.signal() != 0 ? ended_by_signal(refusal, false) : refused(std::move(refusal));
  // The journal took a while: the file is looked at again before the writes.
  if (std::string changed = files.changed_since(kPlayerFile, length_read); !changed.empty()) {
    journal.remove();
    return refused(changed_by_another + changed + "; nothing was written");
  }
  const tk::BatchWriteResult written = files.put_records(kPlayerFile, writes, {HeldSignals::flag(), length_read});
  const std::string journal_kept = " The rollback journal " + journal.path() +
                                   " keeps their old bytes: the next run of Quillmoor on this league puts them back.";
  if (!written.ok && !written.partly_written.empty()) return {kImportPartlyWritten, written.message + journal_kept, false};
  if (!written.ok) {
    // Every record has its old bytes back: the journal goes (one left only
    // puts back what the records hold).
    journal.remove();
    const std::string message = (written.changed ? changed_by_another : std::string()) + written.message;
    if (written.stopped) return ended_by_signal(message, false);
    return {1, message, false};
  }

  // Written and flushed: the file is still the one read, and holds what was
  // written (another program that shortened it just before a write would
  // have had it lengthened again, its records gone), or the records get
  // their old bytes back.
  std::string changed = files.changed_since(kPlayerFile, length_read);
  const bool replaced = !changed.empty() && changed.find(" was replaced") != std::string::npos;
  if (replaced) {
    journal.remove();
    return {kImportPartlyWritten,
            changed_by_another + changed + " while " + std::to_string(writes.size()) + " records were written to " +
                path + ": they went to the file that was read, which is no longer the one at that name",
            false};
  }
  if (changed.empty()) {
    // A read that fails tells nothing of a change.
    const tk::RecordRead again = files.read_record_afresh(kPlayerFile, first, now);
    std::vector<int64_t> lost;
    for (const tk::RecordChange& change : writes) {
      const auto at = static_cast<std::ptrdiff_t>(change.record - first) * kPlayerRecordLength;
      if (again.ok && !std::equal(change.bytes.begin(), change.bytes.end(), now.begin() + at))
        lost.push_back(change.record);
    }
    if (!lost.empty())
      changed = path + " lost " + std::to_string(lost.size()) + (lost.size() == 1 ? " record" : " records") +
                " of the import, among them record " + std::to_string(lost.front()) + ", to another program";
  }
  const std::string removal = changed.empty() ? journal.remove() : std::string();
  if (!changed.empty() || !removal.empty()) {
    // Undone now, so that the file is as the report says (a journal that
    // stays would undo the import at the next run).
    const std::string why = changed.empty() ? "every record was written, but " + removal
                                            : changed_by_another + changed;
    std::vector<tk::RecordChange> undo;
    undo.reserve(writes.size());
    for (const tk::RecordChange& change : writes) undo.push_back({change.record, change.previous, change.bytes});
    const tk::BatchWriteResult undone = files.put_records(kPlayerFile, undo);
    if (!undone.ok)
      return {kImportPartlyWritten, why + "; and putting the old records back failed: " + undone.message + journal_kept,
              false};
    journal.remove();
    return {1, why + ": so every record written got its old bytes back, and nothing was written", false};
  }
  return {};
}

std::string PlayerName(const PlayerRec& player) {
  return tk::GlyphText(DecodeName(player.FirstName())) + " " + tk::GlyphText(DecodeName(player.LastName()));
}

void PrintReport(const Plan& plan, const ImportOptions& options, bool read_only, std::ostream& out) {
  std::string line;
  for (const Change& change : plan.changes) {
    line = "record " + std::to_string(change.record) + " " + PlayerName(change.after) + ":";
    for (std::size_t k = 0; k < change.fields.size(); ++k) {
      const FieldChange& field = change.fields[k];
      ((line += k == 0 ? " " : "; ") += field.field) += " " + field.before + " -> " + field.after;
    }
    out << line << '\n';
  }
  for (const int16_t record : plan.overwritten)
    out << "record " << record << ": changed on disk since the list was made; "
        << (options.dry_run ? "would be written over" : "written over") << " (--force)\n";
  if (!plan.has_checksums)
    out << "no checksum column: the records were not compared with the list the CSV was made from\n";
  else if (plan.unchecked > 0)
    out << "rows without a checksum: " << plan.unchecked << " (not compared with the list)\n";
  if (plan.empty_rows > 0) out << "empty rows: " << plan.empty_rows << " (passed over)\n";
  if (options.dry_run && read_only && !plan.changes.empty())
    out << "the player file is read-only: the import itself would be refused\n";
  out << (options.dry_run ? "would change: " : "changed: ") << plan.changes.size()
      << (plan.changes.size() == 1 ? " record" : " records") << ", unchanged: " << plan.unchanged << '\n';
  if (plan.changes.empty()) out << "nothing to change\n";
}

}  // namespace

int ImportPool(tk::FileServices& files, const std::string& csv_path, const std::string& league,
               const ImportOptions& options, std::ostream& out, std::ostream& err) {
  const LeagueSurvey survey = SurveyLeague(files, league, PlayerFileAccess::ReadWrite);
  if (!survey.journal_note.empty()) err << "quillmoor: " << PrintableText(survey.journal_note) << '\n';
  if (!survey.sound()) {
    err << "quillmoor: " << PrintableText(survey.league_path) << " does not load; nothing was written:\n";
    for (const LeagueProblem& problem : survey.problems) PrintProblem(problem, err);
    return 1;
  }
  try {
    std::string text;
    if (const std::string refusal = ReadCsvFile(files, csv_path, text); !refusal.empty()) {
      err << "quillmoor: " << PrintableText(refusal) << "; nothing was written\n";
      return 1;
    }
    if (const std::optional<std::string> encoding = WideEncoding(text)) {
      err << "quillmoor: " << PrintableText(csv_path) << " is " << *encoding
          << " text, and a pool's CSV is read as UTF-8: save it as CSV in UTF-8 and import it again; nothing was "
             "written\n";
      return 1;
    }
    if (const std::optional<EightBitText> eight_bit = EightBitEncoding(text)) {
      err << "quillmoor: " << PrintableText(csv_path) << " is not UTF-8: it reads as " << eight_bit->encoding
          << " (line " << eight_bit->line << ": " << Shown(eight_bit->field)
          << "), and a pool's CSV is read as UTF-8. Save it as CSV in UTF-8 and import it again: in LibreOffice "
             "Calc, File > Save As, file type \"Text CSV\", \"Edit filter settings\", character set \"Unicode "
             "(UTF-8)\"; in Gnumeric, File > Save As, file type \"Text (configurable)\", encoding \"Unicode "
             "(UTF-8)\"; in other spreadsheets, the type \"CSV UTF-8\" or the encoding UTF-8; nothing was written\n";
      return 1;
    }
    const Plan plan = CheckRows(files, survey, text, options);
    if (plan.fault_count > 0) {
      err << "quillmoor: " << PrintableText(csv_path) << ": " << plan.fault_count
          << (plan.fault_count == 1 ? " fault" : " faults") << "; nothing was written\n";
      for (const Fault& fault : plan.faults) err << "line " << fault.line << fault.text << '\n';
      const int64_t unlisted =
          plan.fault_count - static_cast<int64_t>(plan.faults.size()) - (plan.form_fault ? 1 : 0);
      if (unlisted > 0) err << "and " << unlisted << (unlisted == 1 ? " more fault" : " more faults") << '\n';
      if (plan.form_fault) err << "line " << plan.form_fault->line << plan.form_fault->text << '\n';
      return 1;
    }
    if (!options.dry_run) {
      // Held from before the journal until the report is out: a signal
      // meanwhile stops the writes at a whole state, and the run then says
      // which and ends with the signal's status.
      const HeldSignals held;
      const Written written = WriteChanges(files, plan.changes, survey.player_bytes, held);
      if (written.whole) PrintReport(plan, options, files.read_only(kPlayerFile), out);
      if (!written.message.empty()) err << "quillmoor: " << PrintableText(written.message) << '\n';
      if (held.signal() != 0 && written.status < 128)
        err << "quillmoor: " << SignalName(held.signal()) << " came while the import was written; "
            << (written.whole                                ? "the import was written whole"
                : written.status == kImportPartlyWritten ? "the records are as said above"
                                                         : "nothing was written")
            << '\n';
      out.flush();
      err.flush();
      return held.signal() != 0 ? SignalStatus(held.signal()) : written.status;
    }
    PrintReport(plan, options, files.read_only(kPlayerFile), out);
  } catch (const tk::RuntimeError& error) {
    err << "quillmoor: " << error.what() << (error.where().empty() ? "" : ": ") << PrintableText(error.where())
        << "; nothing was written\n";
    return 1;
  }
  return 0;
}
