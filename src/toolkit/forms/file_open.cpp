// SPDX-License-Identifier: MIT
#include "toolkit/forms/file_open.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "toolkit/files/dos_pattern.h"
#include "toolkit/files/file_services.h"
#include "toolkit/files/name_order.h"
#include "toolkit/files/paths.h"
#include "toolkit/forms/key_help.h"
#include "toolkit/forms/session.h"
#include "toolkit/text/ascii_case.h"
#include "toolkit/text/fit_text.h"

namespace tk {
namespace {

constexpr int kWidth = 62;
constexpr int kHeight = 21;
constexpr uint8_t kButtonFore = 0;
constexpr uint8_t kErrorFore = 4;
// The directory line and the status line span the dialog's inside.
constexpr int kLineWidth = 58;
constexpr std::string_view kDirectoryPrefix = "Directory: ";

// What F1 shows: the dialog's keys.
constexpr std::array<KeyHelpLine, 15> kKeys{{
    {"Tab, Shift+Tab", "next / previous part of the dialog"},
    {"a name, then Enter", "open that file, or enter that folder; a"},
    {"", "pattern such as *.LGE lists only its files"},
    {"Left, Right, Delete", "move the caret, or delete at it, in the name"},
    {"Backspace", "delete before the caret"},
    {"Up, Down, PgUp, PgDn", "move in a list; a file goes to the name box"},
    {"Home, End", "first / last line, or start / end of the name"},
    {"letters, in a list", "go to the next line that starts with them"},
    {"Enter, in a list", "open the file, enter the folder or drive"},
    {"Enter, Space", "the focused button"},
    {"Esc", "cancel: close the dialog, opening nothing"},
    {"Ctrl+Z, Ctrl+C", "stop until fg / leave at once"},
    {"mouse", "click a line to choose it, double-click to open;"},
    {"", "the wheel scrolls a list"},
    {"F1, Esc or Enter", "close this window"},
}};

std::string StartDirectory(const std::string& given) {
  if (!given.empty() && given.front() == '/') return NormalisePath(given);
  char buffer[PATH_MAX];
  const std::string here = ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : HomeDirectory();
  return given.empty() ? NormalisePath(here) : NormalisePath(JoinPath(here, given));
}

class FileOpenDialog {
 public:
  FileOpenDialog(std::string& file_name, std::string& directory, const std::string& pattern,
                 const std::string& title, uint8_t fore, uint8_t back, int16_t& cancel)
      : file_name_(file_name),
        directory_(directory),
        cancel_(cancel),
        pattern_(pattern.empty() ? "*.*" : pattern),
        os_(Session::Current().files().os()) {
    Build(title.empty() ? "Open" : title, fore, back);
    const std::string initial = file_name.empty() ? pattern_ : UpperCase(file_name);
    // An unreadable start folder still leaves its parent and the drives.
    current_ = StartDirectory(directory);
    if (!ChangeDirectory(current_)) {
      SortEntries(DirectoryListing());
      Refill();
    }
    ShowInNameBox(initial);
  }

  void Run() {
    Session::Current().Show(*form_, true);
  }

 private:
  void Build(const std::string& title, uint8_t fore, uint8_t back) {
    const FormLayout layout{"FileOpen", (Screen::kCols - kWidth) / 2, 2, kWidth, kHeight, fore, back, title.c_str(),
                        FrameStyle::Single, false, false, false, {}, {}, nullptr};
    auto form = std::make_unique<Form>(layout);
    form_ = form.get();
    auto add = [&](ControlKind kind, const char* name, int left, int top, int width, int height, uint8_t f,
                   const char* caption, int16_t tab) -> Control& {
      const ControlRow row{kind, name, -1, left, top, width, height, f, back, caption, tab, 0};
      switch (kind) {
        case ControlKind::Label: return form_->add(std::make_unique<Label>(*form_, row));
        case ControlKind::TextBox: return form_->add(std::make_unique<TextBox>(*form_, row));
        case ControlKind::ListBox: return form_->add(std::make_unique<ListBox>(*form_, row));
        default: return form_->add(std::make_unique<CommandButton>(*form_, row));
      }
    };
    add(ControlKind::Label, "NameLabel", 1, 0, 12, 1, fore, "File Name:", 0);
    name_box_ = dynamic_cast<TextBox*>(&add(ControlKind::TextBox, "Name", 1, 1, 44, 3, fore, "", 1));
    directory_label_ = &add(ControlKind::Label, "DirLabel", 1, 4, kLineWidth, 1, fore, "", 0);
    add(ControlKind::Label, "FilesLabel", 1, 5, 12, 1, fore, "Files:", 0);
    add(ControlKind::Label, "DirsLabel", 28, 5, 14, 1, fore, "Directories:", 0);
    add(ControlKind::Label, "DrivesLabel", 28, 13, 14, 1, fore, "Drives:", 0);
    file_list_ = dynamic_cast<ListBox*>(&add(ControlKind::ListBox, "Files", 1, 6, 26, 12, fore, "", 2));
    dir_list_ = dynamic_cast<ListBox*>(&add(ControlKind::ListBox, "Dirs", 28, 6, 19, 7, fore, "", 3));
    drive_list_ = dynamic_cast<ListBox*>(&add(ControlKind::ListBox, "Drives", 28, 14, 19, 4, fore, "", 4));
    Control& ok = add(ControlKind::CommandButton, "OK", 48, 6, 11, 3, kButtonFore, "OK", 5);
    Control& cancel = add(ControlKind::CommandButton, "Cancel", 48, 10, 11, 3, kButtonFore, "Cancel", 6);
    status_ = &add(ControlKind::Label, "Status", 1, 18, kLineWidth, 1, kErrorFore, "", 0);

    drives_ = {"/", HomeDirectory()};
    drive_list_->AddItem("/  (root)");
    drive_list_->AddItem("~  (home)");

    // Whenever the name box gets the focus its text is marked, so a name
    // typed at once replaces the pattern shown there.
    name_box_->on_got_focus = [this] { name_box_->SelectAll(); };
    name_box_->key_hook = [this](const InputEvent& e) { return IsEnter(e) && (Accept(name_box_->Text()), true); };
    file_list_->on_click = [this] { name_box_->SetText(file_list_->Text()); };
    // A file list that gets the focus with no line selected selects its
    // first, so that Enter opens a file at once.
    file_list_->on_got_focus = [this] {
      if (file_list_->ListIndex() < 0 && file_list_->ListCount() > 0) file_list_->SetListIndex(0);
    };
    file_list_->on_dbl_click = [this] { ConfirmSelectedFile(); };
    file_list_->key_hook = [this](const InputEvent& e) { return IsEnter(e) && (ConfirmSelectedFile(), true); };
    dir_list_->on_dbl_click = [this] { EnterSelectedDirectory(); };
    dir_list_->key_hook = [this](const InputEvent& e) { return IsEnter(e) && (EnterSelectedDirectory(), true); };
    drive_list_->on_dbl_click = [this] { EnterSelectedDrive(); };
    drive_list_->key_hook = [this](const InputEvent& e) { return IsEnter(e) && (EnterSelectedDrive(), true); };
    ok.on_click = [this] { Accept(name_box_->Text()); };
    cancel.on_click = [this] { Cancel(); };
    form_->on_escape = [this] { Cancel(); };
    form_->on_key = [](const InputEvent& e) {
      if (!IsHelpKey(e)) return false;
      ShowKeyHelp("Keys of the file dialog", kKeys);
      return true;
    };
    Session::Current().Adopt(std::move(form));
  }

  static bool IsEnter(const InputEvent& e) { return e.type == InputEvent::Type::Key && e.key == Key::Enter; }

  // Lists a folder; false (with the reason shown) when it cannot be read.
  bool ChangeDirectory(const std::string& path) {
    const std::string target = ResolvePathCaseInsensitive(os_, NormalisePath(path));
    DirectoryListing entries;
    if (const int error = os_.list_directory_entries(target, entries); error != 0) {
      Say("Cannot read " + target + ": " + std::strerror(-error));
      return false;
    }
    current_ = target;
    SortEntries(std::move(entries));
    Say("");
    Refill();
    ShowInNameBox(pattern_);
    return true;
  }

  // Keeps a folder's entries as its files are shown and matched, in
  // capitals, asking the system only about the entries whose kind the
  // listing does not give, and puts the subfolders (by their own names) in
  // the order they are shown. Hidden folders (a leading dot) come after the
  // others. The listing itself is kept, not a copy of its files.
  void SortEntries(DirectoryListing&& entries) {
    struct Folder {
      bool hidden;
      std::string key;  // the name in capitals
      std::string name;
    };
    std::vector<Folder> folders;
    for (size_t i = 0; i < entries.size(); ++i) {
      const std::string_view name = entries.name(i);
      if (entries.kind(i) == EntryKind::Unknown) entries.set_kind(i, KindAt(JoinPath(current_, std::string(name))));
      if (entries.kind(i) == EntryKind::Directory)
        folders.push_back({name.front() == '.', UpperCase(name), std::string(name)});
    }
    std::sort(folders.begin(), folders.end(), [](const Folder& a, const Folder& b) {
      if (a.hidden != b.hidden) return b.hidden;
      return a.key != b.key ? a.key < b.key : a.name < b.name;
    });
    subdirs_.clear();
    subdirs_.reserve(folders.size() + 1);
    if (current_ != "/") subdirs_.emplace_back("..");
    for (auto& folder : folders) subdirs_.push_back(std::move(folder.name));
    entries.upper_case_names();
    entries_ = std::move(entries);
  }

  // Fills the two lists from the folder's entries: the files that match the
  // pattern, in capitals, sorted and each once, and the subfolders.
  void Refill() {
    // The matching files by their place among the folder's entries (counted
    // first, so that the places take one allocation of their size, not a
    // growing vector's half again); of them the first that a list holds (at
    // most 32,767 lines), sorted by name, each name once.
    const NamePattern pattern(pattern_);
    const auto matches = [&](size_t i) {
      return entries_.kind(i) == EntryKind::File && pattern.matches(entries_.name(i));
    };
    size_t count = 0;
    for (size_t i = 0; i < entries_.size(); ++i) count += matches(i) ? 1 : 0;
    std::vector<NamePlace> files;
    files.reserve(count);
    for (size_t i = 0; i < entries_.size(); ++i)
      if (matches(i)) files.push_back(PlaceOf(entries_, static_cast<uint32_t>(i)));
    const size_t room = ItemList::kMaxItems;
    const bool cut = KeepFirstInNameOrder(entries_, files, room) || subdirs_.size() > room;
    file_list_->Clear();
    dir_list_->Clear();
    for (const NamePlace& file : files) file_list_->AddItem(entries_.name(file.index));
    std::string line;
    for (size_t i = 0; i < subdirs_.size() && i < room; ++i) {
      line.assign(subdirs_[i]);
      if (line != "..") line.push_back('/');
      dir_list_->AddItem(line);
    }
    std::string shown = current_;
    // A long folder shows its end, where the folders nearest lie.
    const size_t label_room = kLineWidth - kDirectoryPrefix.size();
    if (shown.size() > label_room) shown = std::string(kLeftOut) + shown.substr(shown.size() - label_room + kLeftOut.size());
    directory_label_->SetCaption(std::string(kDirectoryPrefix) + shown);
    if (cut) Say("This folder has too many entries to list all: type a name");
  }

  // The status line is one row: a message too long for it gives way in its
  // path, so that the reason shows.
  void Say(const std::string& message) { status_->SetCaption(FitOneLine(message, kLineWidth)); }

  void ShowInNameBox(const std::string& text) {
    name_box_->SetText(text);
    name_box_->SelectAll();
  }

  // The name box's text: a file of the list confirms, a pattern filters, a
  // folder is entered; anything else is answered here and the dialog stays.
  void Accept(const std::string& raw) {
    std::string text = raw;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    while (!text.empty() && text.front() == ' ') text.erase(0, 1);
    if (text.empty()) {
      Session::Current().Beep();
      return;
    }
    std::string folder;
    std::string leaf = text;
    if (const auto slash = text.find_last_of('/'); slash != std::string::npos) {
      folder = text.substr(0, slash + 1);
      leaf = text.substr(slash + 1);
    }
    if (leaf == "~" || leaf == "." || leaf == "..") {
      folder += leaf;
      leaf.clear();
    }
    if (!folder.empty() && !ChangeDirectory(Absolute(folder))) {
      // A folder that may be searched but not listed still opens a file
      // named in it.
      if (leaf.empty() || IsPattern(leaf)) return;
      OpenTypedFile(ResolvePathCaseInsensitive(os_, NormalisePath(Absolute(folder))), leaf);
      return;
    }
    if (leaf.empty()) return;
    if (IsPattern(leaf)) {
      pattern_ = UpperCase(leaf);
      Say("");
      Refill();
      ShowInNameBox(pattern_);
      return;
    }
    if (KindAt(JoinPath(current_, leaf)) == EntryKind::Directory ||
        KindAt(ResolvePathCaseInsensitive(os_, JoinPath(current_, leaf))) == EntryKind::Directory) {
      ChangeDirectory(JoinPath(current_, leaf));
      return;
    }
    OpenTypedFile(current_, leaf);
  }

  // What stands at path, as the system tells (a link as what it leads to).
  EntryKind KindAt(const std::string& path) const {
    FileStat st;
    if (os_.stat(path, st) != 0) return EntryKind::Other;
    return st.directory ? EntryKind::Directory : st.regular ? EntryKind::File : EntryKind::Other;
  }

  std::string Absolute(const std::string& path) const {
    if (path == "~" || path.rfind("~/", 0) == 0) return JoinPath(HomeDirectory(), path.substr(1));
    return path.front() == '/' ? path : JoinPath(current_, path);
  }

  // Confirms the file a typed name stands for in folder dir, when it exists
  // there as a regular file matching the pattern; else beeps and says why
  // not. It is looked up on the disk, not in the list, which may hold only
  // part of a large folder.
  void OpenTypedFile(const std::string& dir, const std::string& leaf) {
    const std::string path = ResolveCaseInsensitive(os_, JoinPath(dir, leaf));
    const std::string found = BaseName(path);
    FileStat stat;
    const int error = os_.stat(path, stat);
    std::string refusal;
    if (error != 0 && error != -ENOENT && error != -ENOTDIR)
      refusal = "Cannot read " + path + ": " + std::strerror(-error);
    else if (error != 0 || !stat.regular || !MatchesPattern(pattern_, UpperCase(found)))
      refusal = "No file " + leaf + " matching " + pattern_ + " here";
    if (refusal.empty()) {
      Confirm(UpperCase(found), dir);
      return;
    }
    Session::Current().Beep();
    Say(refusal);
  }

  void ConfirmSelectedFile() {
    if (file_list_->ListIndex() >= 0) Confirm(file_list_->Text(), current_);
  }

  void EnterSelectedDirectory() {
    const int16_t i = dir_list_->ListIndex();
    if (i >= 0) ChangeDirectory(JoinPath(current_, subdirs_[static_cast<size_t>(i)]));
  }

  void EnterSelectedDrive() {
    const int16_t i = drive_list_->ListIndex();
    if (i >= 0) ChangeDirectory(drives_[static_cast<size_t>(i)]);
  }

  void Confirm(const std::string& name, const std::string& dir) {
    char real[PATH_MAX];
    file_name_ = name;
    directory_ = ::realpath(dir.c_str(), real) ? std::string(real) : dir;
    cancel_ = 0;
    Session::Current().Unload(*form_);
  }

  void Cancel() {
    cancel_ = -1;
    Session::Current().Unload(*form_);
  }

  std::string& file_name_;
  std::string& directory_;
  int16_t& cancel_;
  std::string pattern_;
  OsFiles& os_;
  Form* form_ = nullptr;
  TextBox* name_box_ = nullptr;
  Control* directory_label_ = nullptr;
  Control* status_ = nullptr;
  ListBox* file_list_ = nullptr;
  ListBox* dir_list_ = nullptr;
  ListBox* drive_list_ = nullptr;
  std::string current_;
  // The listed folder's entries, each of a known kind and in capitals, and
  // its subfolders in the order shown, ".." first.
  DirectoryListing entries_;
  std::vector<std::string> subdirs_;
  std::vector<std::string> drives_;
};

}  // namespace

void FileOpen(std::string& file_name, std::string& directory, const std::string& pattern, const std::string& title,
              int16_t fore, int16_t back, int16_t, int16_t& cancel) {
  cancel = -1;
  try {
    FileOpenDialog dialog(file_name, directory, pattern, title, static_cast<uint8_t>(fore & 15),
                          static_cast<uint8_t>(back & 15), cancel);
    dialog.Run();
  } catch (const std::bad_alloc&) {
    Session::Current().MsgBox("Out of memory.  Can't load dialog.", kMsgBoxOk, "FileOpen");
    cancel = -1;
  }
}

}  // namespace tk
