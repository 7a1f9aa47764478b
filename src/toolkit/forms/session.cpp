// SPDX-License-Identifier: MIT
#include "toolkit/forms/session.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <utility>

namespace tk {
namespace {

Session* g_current = nullptr;

}  // namespace

Session::Session(Terminal& terminal, FileServices& files)
    : terminal_(terminal), files_(files), previous_(g_current) {
  g_current = this;
}

Session::~Session() { g_current = previous_; }

Session& Session::Current() {
  if (!g_current) throw std::logic_error("no toolkit session is running");
  return *g_current;
}

int Session::Run(const std::function<void()>& main_routine, std::string main_module) {
  main_module_ = std::move(main_module);
  try {
    main_routine();
    return kExitNormal;
  } catch (const ProgramEnd& end) {
    return end.status;
  } catch (RuntimeError& error) {
    error.set_module_if_unset(main_module_);
    Report(error);
    return kExitRuntimeError;
  } catch (const std::bad_alloc&) {
    RuntimeError error(kOutOfMemory);
    error.set_module_if_unset(main_module_);
    Report(error);
    return kExitRuntimeError;
  }
}

void Session::Report(const RuntimeError& error) {
  shown_.clear();
  std::vector<std::string> lines{std::string(error.what()) + " in module " + error.module()};
  if (!error.where().empty()) lines.push_back(error.where());
  lines.emplace_back("Press any key to return to system");
  terminal_.report(lines, terminal_.interactive());
}

Form& Session::Load(const FormLayout& layout) {
  if (Form* loaded = Find(layout.name)) return *loaded;
  Form& form = Adopt(std::make_unique<Form>(layout));
  if (form.on_load) {
    try {
      form.on_load();
    } catch (RuntimeError& error) {
      error.set_module_if_unset(form.module_name());
      throw;
    }
  }
  return form;
}

Form& Session::Adopt(std::unique_ptr<Form> form) {
  loaded_.push_back(std::move(form));
  return *loaded_.back();
}

Form* Session::Find(std::string_view name) const {
  for (const auto& form : loaded_)
    if (form->name() == name) return form.get();
  return nullptr;
}

void Session::Show(Form& form, bool modal) {
  if (std::find(shown_.begin(), shown_.end(), &form) == shown_.end()) shown_.push_back(&form);
  form.settle_focus();
  RefreshUnlessTypedAhead();
  if (modal) RunModal(form);
}

void Session::Hide(Form& form) { std::erase(shown_, &form); }

void Session::Unload(Form& form) {
  Hide(form);
  const auto it = std::find_if(loaded_.begin(), loaded_.end(), [&form](const auto& f) { return f.get() == &form; });
  if (it == loaded_.end()) return;
  // A form's own event procedure may be what unloads it: keep the object
  // until no procedure runs any more.
  unloaded_.push_back(std::move(*it));
  loaded_.erase(it);
  if (dispatch_depth_ == 0) unloaded_.clear();
}

Form* Session::TopForm() const { return shown_.empty() ? nullptr : shown_.back(); }

void Session::RunModal(Form& form) {
  const Form* const modal = &form;
  auto still_shown = [this, modal] {
    return std::find(shown_.begin(), shown_.end(), modal) != shown_.end();
  };
  while (still_shown()) Dispatch(NextEvent());
}

namespace {

bool IsLoneEscape(const InputEvent& e) { return e.type == InputEvent::Type::Key && e.key == Key::Escape && !e.alt; }

bool IsPlainLetter(const InputEvent& e) {
  const bool letter = (e.ch >= 'a' && e.ch <= 'z') || (e.ch >= 'A' && e.ch <= 'Z');
  return e.type == InputEvent::Type::Key && e.key == Key::Char && !e.alt && !e.ctrl && letter;
}

}  // namespace

// Terminals send Alt+letter as Esc and the letter at once; a person who has
// no Alt key types them one after the other. Where Esc would only be
// refused or ignored (no cancel key, no open drop-down list), a letter that
// follows within a second and is an access key of the window acts as
// Alt+letter; any other key after the Esc is the key it was typed as, and
// the Esc goes before it. Where Esc has something to do, it acts at once.
InputEvent Session::NextEvent() {
  if (refresh_skipped_ && !terminal_.input_waiting()) Refresh();
  InputEvent event = held_ ? *std::exchange(held_, std::nullopt) : terminal_.next_event(-1);
  const Form* top = TopForm();
  if (!IsLoneEscape(event) || !top || top->escape_acts()) return event;
  InputEvent next = terminal_.next_event(kEscapeLetterMs);
  if (IsPlainLetter(next) && next.time_ms - event.time_ms <= kEscapeLetterMs &&
      top->access_key_control(static_cast<char>(next.ch))) {
    next.alt = true;
    return next;
  }
  if (next.type != InputEvent::Type::Timeout) held_ = next;
  return event;
}

void Session::Dispatch(const InputEvent& event) {
  // Every user action sees the files as they are on disk now.
  files_.drop_read_ahead();
  Form* top = TopForm();
  ++dispatch_depth_;
  try {
    switch (event.type) {
      case InputEvent::Type::Key:
      case InputEvent::Type::Mouse:
      case InputEvent::Type::Paste:
        if (top) top->handle(event);
        break;
      case InputEvent::Type::Refused: Beep(); break;
      case InputEvent::Type::Interrupt: End(kExitInterrupted);
      case InputEvent::Type::Leave: End(kExitNormal);
      case InputEvent::Type::Resize: presented_once_ = false; break;
      case InputEvent::Type::Timeout:
      case InputEvent::Type::CursorReport: break;
    }
    if (Form* now = TopForm()) now->settle_focus();
  } catch (RuntimeError& error) {
    --dispatch_depth_;
    if (top) error.set_module_if_unset(top->module_name());
    throw;
  } catch (...) {
    --dispatch_depth_;
    throw;
  }
  if (--dispatch_depth_ == 0) unloaded_.clear();
  RefreshUnlessTypedAhead();
}

// Typeahead first: while input is already waiting, the frame would show a
// state that the next event changes (or a window it replaces), so it is
// made only once the waiting input is handled.
void Session::RefreshUnlessTypedAhead() {
  if (terminal_.input_waiting())
    refresh_skipped_ = true;
  else
    Refresh();
}

void Session::RefreshWhenDue() {
  if (terminal_.frame_due())
    Refresh();
  else
    refresh_skipped_ = true;
}

void Session::Refresh() {
  refresh_skipped_ = false;
  Screen screen;
  screen.clear(7, 0);
  const Form* top = TopForm();
  for (const Form* form : shown_) form->paint(screen, form == top);
  if (presented_once_ && screen == last_presented_) return;
  terminal_.present(screen);
  last_presented_ = screen;
  presented_once_ = true;
}

void Session::Beep() { terminal_.beep(); }

void Session::End(int status) { throw ProgramEnd{status}; }

}  // namespace tk
