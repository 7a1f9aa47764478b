// SPDX-License-Identifier: MIT
#include "pictures.h"

#include <fstream>
#include <functional>
#include <stdexcept>
#include <string_view>

#include "demo_league.h"
#include "program.h"
#include "screen_svg.h"
#include "toolkit/forms/session.h"
#include "toolkit/terminal/scripted_terminal.h"

namespace pictures {
namespace {

namespace fs = std::filesystem;
using tk::Key;

// The real files, with the folder the pictures show standing for the one
// the demo was written to: whatever the program opens, stats or lists
// under the one is the other.
class ShownFolder final : public tk::OsFiles {
 public:
  explicit ShownFolder(const fs::path& real) : real_(real.string()) {}
  int open(const std::string& path, int flags) override { return os_.open(Real(path), flags); }
  ssize_t pread(int fd, std::span<uint8_t> buffer, int64_t offset) override { return os_.pread(fd, buffer, offset); }
  ssize_t pwrite(int fd, std::span<const uint8_t> bytes, int64_t offset) override {
    return os_.pwrite(fd, bytes, offset);
  }
  int fdatasync(int fd) override { return os_.fdatasync(fd); }
  int fstat(int fd, tk::FileStat& out) override { return os_.fstat(fd, out); }
  int stat(const std::string& path, tk::FileStat& out) override { return os_.stat(Real(path), out); }
  int lstat(const std::string& path, tk::FileStat& out) override { return os_.lstat(Real(path), out); }
  int create_new(const std::string& path, uint32_t mode) override { return os_.create_new(Real(path), mode); }
  // A path that resolves into the real folder is shown in the shown one.
  int real_path(const std::string& path, std::string& out) override {
    if (const int error = os_.real_path(Real(path), out); error != 0) return error;
    std::string folder;
    if (os_.real_path(real_, folder) == 0 && (out == folder || out.starts_with(folder + "/")))
      out = std::string(kShownFolder) + out.substr(folder.size());
    return 0;
  }
  uint32_t user() override { return os_.user(); }
  int close(int fd) override { return os_.close(fd); }
  int clear_nonblocking(int fd) override { return os_.clear_nonblocking(fd); }
  int write_lock(int fd, int64_t offset, int64_t length) override { return os_.write_lock(fd, offset, length); }
  int unlock(int fd, int64_t offset, int64_t length) override { return os_.unlock(fd, offset, length); }
  int unlink(const std::string& path) override { return os_.unlink(Real(path)); }
  int sync_directory(const std::string& path) override { return os_.sync_directory(Real(path)); }
  int list_directory(const std::string& path, std::vector<std::string>& names) override {
    return os_.list_directory(Real(path), names);
  }
  int list_directory_entries(const std::string& path, tk::DirectoryListing& entries) override {
    return os_.list_directory_entries(Real(path), entries);
  }

 private:
  std::string Real(const std::string& path) const {
    const std::string_view shown = kShownFolder;
    if (path == shown) return real_;
    if (path.starts_with(shown) && path[shown.size()] == '/') return real_ + path.substr(shown.size());
    return path;
  }
  tk::OsFiles& os_ = tk::SystemFiles();
  std::string real_;
};

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

using Step = std::function<void(tk::ScriptedTerminal&)>;

// Runs the program on the demo, the steps called in turn whenever the
// script runs out; the frame after the last is the picture.
tk::Screen Frame(ShownFolder& os, const std::string& named_league, const std::vector<Step>& steps) {
  tk::ScriptedTerminal term;
  size_t next = 0;
  bool drawn = false;
  term.on_script_end([&](tk::ScriptedTerminal& t) {
    if (next < steps.size()) {
      steps[next++](t);
      return;
    }
    drawn = true;
    tk::Session::Current().End(tk::kExitNormal);
  });
  try {
    RunQuillmoor(term, os, named_league);
  } catch (const tk::ScriptExhausted&) {
  }
  if (!drawn) throw std::runtime_error("the program ended before its picture was drawn");
  return term.screen();
}

}  // namespace

std::vector<Picture> DrawPictures(const fs::path& work) {
  const DemoLeague demo = MakeDemoLeague();
  WriteFile(work / "DEMO.LGE", demo.league);
  WriteFile(work / "DEMO.PYR", demo.players);
  ShownFolder os(work);
  const std::string league = std::string(kShownFolder) + "/DEMO.LGE";

  // The editor on the demo, the third rookie (an injured one) loaded.
  const tk::Screen editor = Frame(os, league, {[](tk::ScriptedTerminal& t) { t.key(Key::Down).key(Key::Down); }});
  // Its keys, as F1 shows them there.
  const tk::Screen editor_keys = Frame(os, league, {[](tk::ScriptedTerminal& t) { t.key(Key::F1); }});
  // The file dialog after the opening window, in the demo's folder, the
  // league chosen in its list.
  const tk::Screen dialog = Frame(os, {},
                                  {[](tk::ScriptedTerminal& t) { t.key(Key::Enter); },
                                   [](tk::ScriptedTerminal& t) {
                                     t.key(Key::End);
                                     for (int i = 0; i < 120; ++i) t.key(Key::Backspace);
                                     t.type(std::string(kShownFolder) + "/").key(Key::Enter).key(Key::Tab);
                                   }});
  return {
      {"editor.svg", ScreenSvg(editor, "Quillmoor's player editor on the demo league: the rookies listed, "
                                       "the third one loaded")},
      {"editor-keys.svg", ScreenSvg(editor_keys, "Quillmoor's player editor with F1's list of its keys in front")},
      {"file-dialog.svg", ScreenSvg(dialog, "Quillmoor's file dialog in the demo league's folder, DEMO.LGE chosen")},
  };
}

}  // namespace pictures
