// SPDX-License-Identifier: MIT
#include "batch/pool_import.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "batch/csv_reader.h"
#include "batch/import_values.h"
#include "batch/league_check.h"
#include "batch/pool_columns.h"
#include "batch/record_checksum.h"
#include "data/player_file.h"
#include "toolkit/runtime_error.h"
#include "toolkit/text/ascii_case.h"
#include "toolkit/text/codepage437.h"
#include "toolkit/text/printable_text.h"

namespace {

constexpr int16_t kCsvFile = 3;
// Far more than the CSV of the largest pool (32,767 players of about 120
// bytes); a larger file is no pool's list.
constexpr int64_t kMaxCsvBytes = 64 * 1024 * 1024;
constexpr std::size_t kShownValueBytes = 60;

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
  int64_t unchecked = 0;             // rows whose checksum cell is empty
  std::vector<int16_t> overwritten;  // --force: records changed on disk since the list was made
  std::vector<Fault> faults;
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

// The column of each field of the header line (kPoolColumnCount for one
// unknown or repeated, whose values are passed over); the faults go to plan.
std::vector<PoolColumn> ReadHeader(const CsvTable& table, Plan& plan) {
  std::vector<PoolColumn> columns;
  std::vector<std::size_t> seen_at(kPoolColumnCount, 0);  // 1-based field of the header, 0: not seen
  const int64_t line = table.line(0);
  for (std::size_t f = 0; f < table.fields(0); ++f) {
    const std::string_view header = table.field(0, f);
    const std::string where = ", column " + std::to_string(f + 1) + " " + Shown(header) + ": ";
    const std::optional<PoolColumn> column = ColumnNamed(header);
    if (!column) {
      plan.faults.push_back({line, where + "no such column; the columns are " + ColumnList()});
      columns.push_back(kPoolColumnCount);
      continue;
    }
    if (seen_at[*column] != 0) {
      plan.faults.push_back({line, where + "the column " + std::string(kPoolColumnNames[*column]) +
                                       " is there twice (column " + std::to_string(seen_at[*column]) + " too)"});
      columns.push_back(kPoolColumnCount);
      continue;
    }
    seen_at[*column] = f + 1;
    columns.push_back(*column);
  }
  if (seen_at[kRecordColumn] == 0)
    plan.faults.push_back({line, ": there is no record column, which says whose record each row is"});
  plan.has_checksums = seen_at[kChecksumColumn] != 0;
  return columns;
}

class RowChecker {
 public:
  RowChecker(tk::FileServices& files, const LeagueSurvey& survey, const std::vector<PoolColumn>& columns,
             const ImportOptions& options, Plan& plan)
      : files_(files), records_(survey.whole_records), columns_(columns), options_(options), plan_(plan),
        in_pool_(static_cast<std::size_t>(survey.whole_records) + 1, 0),
        line_of_(static_cast<std::size_t>(survey.whole_records) + 1, 0) {
    for (const int16_t r : survey.rookies) in_pool_[static_cast<std::size_t>(r)] = 1;
    for (const int16_t r : survey.free_agents) in_pool_[static_cast<std::size_t>(r)] = 1;
    for (std::size_t f = 0; f < columns.size(); ++f)
      if (columns[f] == kRecordColumn) record_field_ = f;
  }

  void Check(const CsvTable& table, std::size_t row) {
    const int64_t line = table.line(row);
    if (table.fields(row) != columns_.size()) {
      Add(line, ": " + std::to_string(table.fields(row)) + " fields, where the header line has " +
                    std::to_string(columns_.size()));
      return;
    }
    const std::size_t faults_before = plan_.faults.size();
    Change change;
    if (!FindRecord(line, table.field(row, record_field_), change)) return;
    change.after = change.before;
    for (std::size_t f = 0; f < columns_.size(); ++f) {
      const PoolColumn column = columns_[f];
      const std::string_view value = table.field(row, f);
      if (column == kRecordColumn || column == kPoolColumnCount) continue;
      if (column == kChecksumColumn) {
        CheckSum(line, value, change);
        continue;
      }
      if (std::string fault = StoreValue(column, value, change.after, change.fields); !fault.empty())
        Add(line, CellFault(kPoolColumnNames[column], value, fault));
    }
    if (plan_.faults.size() != faults_before) return;
    if (change.after.bytes == change.before.bytes) ++plan_.unchanged;
    else plan_.changes.push_back(std::move(change));
  }

 private:
  void Add(int64_t line, std::string text) { plan_.faults.push_back({line, std::move(text)}); }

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

  void CheckSum(int64_t line, std::string_view value, const Change& change) {
    value = TrimBlanks(value);
    if (value.empty()) {
      ++plan_.unchecked;
      return;
    }
    const std::optional<uint32_t> listed = ParseChecksum(value);
    if (!listed) {
      Add(line, CellFault("checksum", value, "is not allowed: a checksum is the 8 hex digits the list wrote"));
      return;
    }
    if (*listed == RecordChecksum(change.before.bytes)) return;
    if (options_.force) {
      plan_.overwritten.push_back(change.record);
      return;
    }
    Add(line, ", column \"checksum\": record " + std::to_string(change.record) +
                  " was changed on disk since the list was made; list the pool again and make the edits there, or "
                  "give --force to write over that change");
  }

  tk::FileServices& files_;
  int64_t records_;
  const std::vector<PoolColumn>& columns_;
  const ImportOptions& options_;
  Plan& plan_;
  std::vector<uint8_t> in_pool_;   // by record: a rookie or a free agent
  std::vector<int64_t> line_of_;   // by record: the line that named it, 0 for none
  std::size_t record_field_ = 0;
};

Plan CheckRows(tk::FileServices& files, const LeagueSurvey& survey, const CsvTable& table,
               const ImportOptions& options) {
  Plan plan;
  if (table.rows() == 0) {
    plan.faults.push_back({1, ": no header line; the list's first line names its columns"});
  } else {
    const std::vector<PoolColumn> columns = ReadHeader(table, plan);
    // The rows are checked, so that every fault is listed, once it is known
    // whose row each one is.
    if (std::find(columns.begin(), columns.end(), kRecordColumn) != columns.end()) {
      RowChecker checker(files, survey, columns, options, plan);
      for (std::size_t row = 1; row < table.rows(); ++row) checker.Check(table, row);
    }
  }
  if (table.error()) plan.faults.push_back({table.error()->line, ": " + table.error()->message});
  return plan;
}

// Writes every change under the lock, after seeing that no record changed
// since it was checked. Returns the refusal, empty once written.
std::string WriteChanges(tk::FileServices& files, const std::vector<Change>& changes) {
  if (changes.empty()) return {};
  const std::string& path = files.path(kPlayerFile);
  if (files.read_only(kPlayerFile)) return path + " is read-only: nothing was written";
  const auto [low, high] = std::minmax_element(changes.begin(), changes.end(),
                                               [](const Change& a, const Change& b) { return a.record < b.record; });
  const int64_t first = low->record, last = high->record;
  const tk::RecordLock lock(files, kPlayerFile, first, last);
  if (!lock.held()) return lock.refusal();
  std::vector<uint8_t> now(static_cast<std::size_t>(last - first + 1) * kPlayerRecordLength);
  const tk::RecordRead read = files.read_record_afresh(kPlayerFile, first, now);
  if (!read.ok) return read.message;
  if (!read.whole) return path + " was shortened by another program while the import was checked: nothing was written";
  std::vector<tk::RecordChange> writes;
  writes.reserve(changes.size());
  for (const Change& change : changes) {
    const auto at = static_cast<std::ptrdiff_t>(change.record - first) * kPlayerRecordLength;
    if (!std::equal(change.before.bytes.begin(), change.before.bytes.end(), now.begin() + at))
      return "record " + std::to_string(change.record) + " of " + path +
             " was changed by another program while the import was checked: nothing was written";
    writes.push_back({change.record, change.after.bytes, change.before.bytes});
  }
  const tk::BatchWriteResult written = files.put_records(kPlayerFile, writes);
  return written.ok ? std::string() : written.message;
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
  if (options.dry_run && read_only && !plan.changes.empty())
    out << "the player file is read-only: the import itself would be refused\n";
  out << (options.dry_run ? "would change: " : "changed: ") << plan.changes.size()
      << (plan.changes.size() == 1 ? " record" : " records") << ", unchanged: " << plan.unchanged << '\n';
}

}  // namespace

int ImportPool(tk::FileServices& files, const std::string& csv_path, const std::string& league,
               const ImportOptions& options, std::ostream& out, std::ostream& err) {
  const LeagueSurvey survey = SurveyLeague(files, league, PlayerFileAccess::ReadWrite);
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
    const Plan plan = CheckRows(files, survey, ReadCsv(text), options);
    if (!plan.faults.empty()) {
      err << "quillmoor: " << PrintableText(csv_path) << ": " << plan.faults.size()
          << (plan.faults.size() == 1 ? " fault" : " faults") << "; nothing was written\n";
      for (const Fault& fault : plan.faults) err << "line " << fault.line << fault.text << '\n';
      return 1;
    }
    if (!options.dry_run) {
      if (const std::string refusal = WriteChanges(files, plan.changes); !refusal.empty()) {
        err << "quillmoor: " << PrintableText(refusal) << '\n';
        return 1;
      }
    }
    PrintReport(plan, options, files.read_only(kPlayerFile), out);
  } catch (const tk::RuntimeError& error) {
    err << "quillmoor: " << error.what() << (error.where().empty() ? "" : ": ") << PrintableText(error.where())
        << "; nothing was written\n";
    return 1;
  }
  return 0;
}
