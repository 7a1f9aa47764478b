// SPDX-License-Identifier: MIT
#pragma once
// toolkit/forms: the forms runtime (form, session, message box, file
// dialog, error report). May include every toolkit floor below it: controls,
// terminal, files, text, the screen and the error type; never curses, and
// knows no league and no file format.
// The running program's windows: the stack of shown forms, modal and
// modeless display, unloading, the event loop, repaint, and the end of the
// program by unwinding to the entry.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/files/file_services.h"
#include "toolkit/forms/form.h"
#include "toolkit/runtime_error.h"
#include "toolkit/screen.h"
#include "toolkit/terminal/terminal.h"

namespace tk {

// Message box buttons and answers.
inline constexpr int16_t kMsgBoxOk = 0;
inline constexpr int16_t kMsgBoxYesNoCancel = 3;
inline constexpr int16_t kMsgBoxYesNo = 4;
// Added to the buttons: the second button has the focus when the box opens.
inline constexpr int16_t kMsgBoxDefaultButton2 = 256;
inline constexpr int16_t kAnswerOk = 1;
inline constexpr int16_t kAnswerCancel = 2;
inline constexpr int16_t kAnswerYes = 6;
inline constexpr int16_t kAnswerNo = 7;

// Exit statuses.
inline constexpr int kExitNormal = 0;
inline constexpr int kExitRuntimeError = 255;
inline constexpr int kExitInterrupted = 130;

class Session {
 public:
  Session(Terminal& terminal, FileServices& files);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The session of the running program.
  static Session& Current();

  Terminal& terminal() { return terminal_; }
  FileServices& files() { return files_; }

  // Runs the main routine and returns the exit status: 0 when it returns or
  // the program is ended normally, 255 after the error report, 130 after an
  // interrupt.
  int Run(const std::function<void()>& main_routine, std::string main_module);

  // Loads a form from its table (raising its Load event) unless it is loaded.
  Form& Load(const FormLayout& layout);
  // Adds a form the toolkit built itself.
  Form& Adopt(std::unique_ptr<Form> form);
  Form* Find(std::string_view name) const;
  void Show(Form& form, bool modal);
  void Hide(Form& form);
  void Unload(Form& form);

  int16_t MsgBox(const std::string& text, int16_t buttons = kMsgBoxOk, const std::string& title = {});
  void Beep();
  [[noreturn]] void End(int status);

  // Paints every shown form and presents the desktop when it changed.
  void Refresh();
  // Refresh for a change made while the program is busy (a gauge moving):
  // skipped while the terminal would not show the frame yet; the latest
  // state is painted before the next wait for input.
  void RefreshWhenDue();
  // Refresh, or later when input is already waiting: the frame then shows
  // the state after it.
  void RefreshUnlessTypedAhead();

  // A second click on the same list line within this time is a double click.
  int64_t double_click_ms = 500;
  // Esc and then an access key's letter within this time act as
  // Alt+letter, where Esc alone would do nothing.
  static constexpr int kEscapeLetterMs = 1000;

 private:
  void RunModal(Form& form);
  // The next event, with Esc and an access key's letter at a person's pace
  // made into Alt+letter where Esc alone would do nothing.
  InputEvent NextEvent();
  void Dispatch(const InputEvent& event);
  Form* TopForm() const;
  void Report(const RuntimeError& error);

  Terminal& terminal_;
  FileServices& files_;
  Session* previous_;
  std::vector<std::unique_ptr<Form>> loaded_;
  std::vector<Form*> shown_;  // bottom to top
  std::vector<std::unique_ptr<Form>> unloaded_;  // freed once no procedure of theirs runs
  std::string main_module_;
  Screen last_presented_;
  bool presented_once_ = false;
  bool refresh_skipped_ = false;
  int dispatch_depth_ = 0;
  std::optional<InputEvent> held_;  // read while waiting after an Esc
};

}  // namespace tk
