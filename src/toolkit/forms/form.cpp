// SPDX-License-Identifier: MIT
#include "toolkit/forms/form.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <stdexcept>

#include "toolkit/forms/session.h"
#include "toolkit/text/ascii_case.h"

namespace tk {
namespace {

// Runs one window: creates its controls from a layout table, ties procedures to their events,
// paints them and routes input to them. The form owns the controls in controls_, whose order is
// the painting order and, reversed, the order in which a mouse position is matched; focused_ and
// pressed_ only point into it. Input enters through handle, which picks a handler by event type
// and then calls after_input. Keys pass the hooks before Tab, access keys and the focused control
// get their turn. The focus moves through focus, which runs the lost and got procedures in that
// order.
std::unique_ptr<Control> Build(Form& form, const ControlRow& layout) {
  switch (layout.kind) {
    case ControlKind::Label: return std::make_unique<Label>(form, layout);
    case ControlKind::TextBox: return std::make_unique<TextBox>(form, layout);
    case ControlKind::ComboBox: return std::make_unique<ComboBox>(form, layout);
    case ControlKind::ListBox: return std::make_unique<ListBox>(form, layout);
    case ControlKind::OptionButton: return std::make_unique<OptionButton>(form, layout);
    case ControlKind::CommandButton: return std::make_unique<CommandButton>(form, layout);
    case ControlKind::MhCommand: return std::make_unique<MhCommand>(form, layout);
    case ControlKind::MhGauge: return std::make_unique<MhGauge>(form, layout);
  }
  throw std::logic_error("unknown control kind");
}

// Binds one wiring row's procedure to one control (an array element passes
// its index).
void Bind(Control& control, Event event, const Handler& handler) {
  const int16_t index = control.index();
  // A handler that takes the key by reference fills keyed, the others fill plain. The index is
  // captured now, so the element with index 2 calls its procedure with 2.
  std::function<void()> plain;
  std::function<void(int16_t&)> keyed;
  if (auto* f = std::get_if<void (*)()>(&handler)) plain = [f = *f] { f(); };
  else if (auto* g = std::get_if<void (*)(int16_t)>(&handler)) plain = [g = *g, index] { g(index); };
  else if (auto* h = std::get_if<void (*)(int16_t&)>(&handler)) keyed = [h = *h](int16_t& k) { h(k); };
  else if (auto* i = std::get_if<void (*)(int16_t, int16_t&)>(&handler))
    keyed = [i = *i, index](int16_t& k) { i(index, k); };
  // KeyPress needs a procedure that takes the key, and the other events one that does not. A
  // mismatch stops the form from being built, rather than leaving an event that silently does
  // nothing.
  if ((event == Event::KeyPress) != static_cast<bool>(keyed))
    throw std::logic_error("event procedure of the wrong kind for " + control.name());
  switch (event) {
    case Event::Click: control.on_click = plain; break;
    case Event::DblClick: control.on_dbl_click = plain; break;
    case Event::GotFocus: control.on_got_focus = plain; break;
    case Event::LostFocus: control.on_lost_focus = plain; break;
    case Event::Change: control.on_change = plain; break;
    case Event::KeyPress: control.on_key_press = keyed; break;
  }
}

// The kinds that an access key can set off; access_key_control passes over the others.
bool IsActionKind(ControlKind kind) {
  return kind == ControlKind::CommandButton || kind == ControlKind::OptionButton || kind == ControlKind::MhCommand;
}

// A press at column 15 on a control drawn from column 10 becomes column 5. A release away from the
// pressed control can give negative values or values beyond its size.
MouseAt Relative(const InputEvent& e, int col, int row) { return MouseAt{e.action, e.col - col, e.row - row, e.time_ms}; }

// The key code a control's KeyPress receives for a key without Alt: the
// character's byte (Ctrl+letter its control code), Backspace 8, Enter 13,
// Esc 27.
std::optional<int16_t> KeyAsciiOf(const InputEvent& e) {
  if (e.alt) return std::nullopt;
  switch (e.key) {
    case Key::Char: return int16_t{e.ch};
    case Key::Backspace: return int16_t{8};
    case Key::Enter: return int16_t{13};
    case Key::Escape: return int16_t{27};
    // Arrows, Delete and other keys without a code skip KeyPress and go to the control's own key
    // method.
    default: return std::nullopt;
  }
}

}  // namespace

Form::Form(const FormLayout& layout)
    : name_(layout.name),
      caption_(layout.caption ? layout.caption : ""),
      bounds_{layout.left, layout.top, layout.width, layout.height},
      fore_(layout.fore),
      back_(layout.back),
      border_(layout.border),
      control_box_(layout.control_box),
      min_button_(layout.min_button),
      max_button_(layout.max_button) {
  // The controls must exist before the wiring is read, since each row finds its control by name.
  for (const auto& row : layout.controls) controls_.push_back(Build(*this, row));
  for (const auto& wire : layout.wiring) {
    bool bound = false;
    for (auto& c : controls_)
      if (SameWithoutCase(c->name(), wire.control)) {
        // The search goes on after a match, so one row binds all elements of a control array that
        // share the name.
        Bind(*c, wire.event, wire.handler);
        bound = true;
      }
    if (!bound) throw std::logic_error(std::string("wiring names no control: ") + wire.control);
  }
  if (layout.on_load) on_load = layout.on_load;
}

std::string Form::module_name() const {
  return UpperCase(name_);
}

// Both name and index must match, and the first match in layout order wins. Null when there is
// none; control throws instead, for callers that count on the control being there.
Control* Form::find(std::string_view name, int16_t index) const {
  for (const auto& c : controls_)
    if (c->index() == index && SameWithoutCase(c->name(), name)) return c.get();
  return nullptr;
}

Control& Form::control(std::string_view name, int16_t index) const {
  if (Control* c = find(name, index)) return *c;
  throw std::logic_error("form " + name_ + " has no control " + std::string(name) + "(" + std::to_string(index) + ")");
}

Control& Form::add(std::unique_ptr<Control> control) {
  // The vector holds pointers, so references to controls handed out earlier stay valid when it
  // grows.
  controls_.push_back(std::move(control));
  return *controls_.back();
}

void Form::beep() { Session::Current().Beep(); }

void Form::show_message(const std::string& text, const std::string& title) {
  Session::Current().MsgBox(text, kMsgBoxOk, title);
}

void Form::refresh_when_due() { Session::Current().RefreshWhenDue(); }

int64_t Form::double_click_ms() const { return Session::Current().double_click_ms; }

void Form::focus(Control* control) {
  // Focusing the control that already has the focus fires no events.
  if (control == focused_) return;
  Control* old = focused_;
  if (old) {
    // The old control is still focused_ while its lost-focus procedure runs.
    old->focus_left();
    if (old->on_lost_focus) old->on_lost_focus();
  }
  focused_ = control;
  // Runs last, with focused_ already set, so the procedure can itself move the focus on.
  if (control && control->on_got_focus) control->on_got_focus();
}

std::vector<Control*> Form::tab_order() const {
  std::vector<Control*> order;
  for (const auto& c : controls_)
    if (c->focusable() && c->tab_stop()) order.push_back(c.get());
  // Stable, so controls with equal tab indexes keep their layout order.
  std::stable_sort(order.begin(), order.end(), [](Control* a, Control* b) { return a->tab_index() < b->tab_index(); });
  return order;
}

void Form::settle_focus() {
  // Needed after the focused control was hidden or disabled, for instance. The focus then goes to
  // the next higher tab index, or to the first control when there is none: from index 3, the order
  // 1, 2, 5 gives 5, and the order 1, 2 gives 1.
  if (focused_ && focused_->focusable()) return;
  const auto order = tab_order();
  if (order.empty()) {
    focus(nullptr);
    return;
  }
  Control* next = order.front();
  if (focused_)
    for (Control* c : order)
      if (c->tab_index() > focused_->tab_index()) {
        next = c;
        break;
      }
  focus(next);
}

void Form::tab(bool forward) {
  const auto order = tab_order();
  if (order.empty()) return;
  Control* target = forward ? order.front() : order.back();
  if (focused_) {
    const auto here = std::find(order.begin(), order.end(), focused_);
    if (here != order.end()) {
      const auto n = static_cast<long>(order.size());
      const long i = here - order.begin();
      // Adding n - 1 steps back without going negative: with four controls, from place 0, (0 + 3)
      // % 4 is 3, the last.
      target = order[static_cast<size_t>((i + (forward ? 1 : n - 1)) % n)];
    } else {
      // The focus is on a control outside the tab order (clicked): go on
      // from its tab index.
      const int16_t at = focused_->tab_index();
      if (forward) {
        // From tab index 3 in the order 1, 2, 5, Tab goes to 5 and Shift+Tab to 2; past either end
        // the search wraps round.
        auto next = std::find_if(order.begin(), order.end(), [at](Control* c) { return c->tab_index() > at; });
        target = next != order.end() ? *next : order.front();
      } else {
        auto prev = std::find_if(order.rbegin(), order.rend(), [at](Control* c) { return c->tab_index() < at; });
        target = prev != order.rend() ? *prev : order.back();
      }
    }
  }
  // Tabbing into a group of options lands on the selected one.
  if (dynamic_cast<OptionButton*>(target))
    for (const auto& c : controls_)
      if (auto* option = dynamic_cast<OptionButton*>(c.get()); option && option->Value() && option->focusable())
        target = option;
  // The target is settled before this call, so an option passed over gets no GotFocus. The check
  // of focused_ below is needed because a procedure run from here may have moved the focus again.
  focus(target);
  // A text box entered by Tab has its text marked, so that typing replaces
  // it and one Backspace clears it.
  if (auto* box = dynamic_cast<TextBox*>(target); box && focused_ == box) box->SelectAll();
}

Control* Form::access_key_control(char key) const {
  if (key == 0) return nullptr;
  // toupper is undefined for negative values other than EOF, which a char above 127 can be, hence
  // the unsigned char.
  const char wanted = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
  for (const auto& c : controls_)
    if (IsActionKind(c->kind()) && c->Visible() && c->Enabled() && c->access_key() == wanted) return c.get();
  return nullptr;
}

void Form::paint(Screen& screen, bool active) const {
  // The order matters: the fill would wipe out the frame, and the title and buttons are written
  // over the frame's top row.
  screen.fill(bounds_, ' ', fore_, back_);
  if (has_frame()) {
    screen.frame(bounds_, FrameStyle::Single, fore_, back_);
    screen.title(bounds_, caption_, fore_, back_);
    const int right = bounds_.left + bounds_.width - 1;
    if (control_box_) {
      screen.put(bounds_.left + 1, bounds_.top, '[', fore_, back_);
      screen.put(bounds_.left + 2, bounds_.top, 0xFE, fore_, back_);
      screen.put(bounds_.left + 3, bounds_.top, ']', fore_, back_);
    }
    // The minimise mark gives up the place next to the corner when there is a maximise mark: with
    // right at 29, that one stands at 28 and this one at 27, or at 28 when alone.
    if (min_button_) screen.put(right - (max_button_ ? 2 : 1), bounds_.top, 0x19, fore_, back_);
    if (max_button_) screen.put(right - 1, bounds_.top, 0x18, fore_, back_);
  }
  const int col = client_col();
  const int row = client_row();
  for (const auto& c : controls_)
    if (c->Visible())
      c->paint(screen, col + c->bounds().left, row + c->bounds().top, active && c.get() == focused_);
  // Overlays come in a second pass, so that an open drop-down list covers controls painted after
  // its own.
  for (const auto& c : controls_)
    if (c->Visible()) c->paint_overlay(screen, col + c->bounds().left, row + c->bounds().top);
}

Control* Form::control_at(int col, int row) const {
  // Searched from the back, because a later control is painted over an earlier one. A disabled
  // control is found too, so a click on it does not fall through to what lies beneath.
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    const Control& c = **it;
    const Rect on_screen{client_col() + c.bounds().left, client_row() + c.bounds().top, c.bounds().width,
                         c.bounds().height};
    if (c.Visible() && on_screen.contains(col, row)) return it->get();
  }
  return nullptr;
}

void Form::handle(const InputEvent& event) {
  if (event.type == InputEvent::Type::Mouse) handle_mouse(event);
  else if (event.type == InputEvent::Type::Key) handle_key(event);
  else if (event.type == InputEvent::Type::Paste) handle_paste(event);
  if (after_input) after_input();
}

void Form::handle_mouse(const InputEvent& event) {
  auto origin_col = [this](const Control& c) { return client_col() + c.bounds().left; };
  auto origin_row = [this](const Control& c) { return client_row() + c.bounds().top; };
  if (focused_) {
    const int rel_col = event.col - origin_col(*focused_);
    const int rel_row = event.row - origin_row(*focused_);
    // An overlay can reach over other controls, so it is asked before control_at is.
    if (focused_->overlay_contains(rel_col, rel_row)) {
      focused_->mouse(MouseAt{event.action, rel_col, rel_row, event.time_ms});
      return;
    }
  }
  if (event.action == MouseAction::Release) {
    // A release goes to the control that took the press, wherever the pointer is now. pressed_ is
    // cleared first, so nothing run from that call finds a press still pending.
    Control* pressed = pressed_;
    pressed_ = nullptr;
    if (pressed) pressed->mouse(Relative(event, origin_col(*pressed), origin_row(*pressed)));
    return;
  }
  // The three columns tested are those where paint draws the control box.
  if (event.action == MouseAction::Press && control_box_ && has_frame() && event.row == bounds_.top &&
      event.col >= bounds_.left + 1 && event.col <= bounds_.left + 3) {
    Session::Current().Unload(*this);
    return;
  }
  Control* target = control_at(event.col, event.row);
  // A press on empty space or on a disabled control leaves the focus where it is, yet the focused
  // control is told. When the focus does move, focus calls focus_left again, so that method must
  // bear being called twice.
  if (event.action == MouseAction::Press && focused_ && focused_ != target) focused_->focus_left();
  if (!target || !target->Enabled()) return;
  if (event.action == MouseAction::Press) {
    if (target->can_focus()) focus(target);
    // Remembered even when the control cannot take the focus, so that it still gets the release.
    pressed_ = target;
  }
  target->mouse(Relative(event, origin_col(*target), origin_row(*target)));
}

bool Form::escape_acts() const {
  if (on_escape) return true;
  // With nothing focused the cast gives null, so no separate test is needed.
  const auto* combo = dynamic_cast<const ComboBox*>(focused_);
  return combo && combo->dropped_down();
}

void Form::handle_key(const InputEvent& event) {
  Control* c = focused_;
  // The focused control's hook comes before everything else, the form's on_key and Tab included;
  // true means the key is used up.
  if (c && c->key_hook && c->key_hook(event)) return;
  if (on_key && on_key(event)) return;
  if (event.key == Key::Tab || event.key == Key::BackTab) {
    // The control hears of the Tab first, but its answer is ignored: the focus moves on either
    // way.
    if (c) c->key(event);
    tab(event.key == Key::Tab);
    return;
  }
  // Alt+letter is an access key or nothing: it is never typed, and never
  // the Esc that a terminal may have sent it as.
  if (event.alt && event.key == Key::Char) {
    if (Control* target = access_key_control(static_cast<char>(event.ch))) target->activate();
    else beep();
    return;
  }
  if (c && c->takes_text()) {
    // An open drop-down list and the window's cancel key take Enter and Esc
    // before the control's KeyPress sees them.
    if (event.key == Key::Enter || event.key == Key::Escape) {
      if (c->key(event)) return;
      if (event.key == Key::Escape && on_escape) {
        on_escape();
        return;
      }
    }
    // A key with a code ends here, so a letter typed into a text box never reaches the access keys
    // below.
    if (const auto key_ascii = KeyAsciiOf(event)) {
      press_key(*c, *key_ascii);
      return;
    }
  }
  // Other controls get a plain letter first; only one they leave unused acts as an access key.
  if (c && c->key(event)) return;
  if (event.key == Key::Char && !event.alt && !event.ctrl) {
    if (Control* target = access_key_control(static_cast<char>(event.ch))) target->activate();
    return;
  }
  if (event.key == Key::Escape && on_escape) on_escape();
}

void Form::press_key(Control& c, int16_t key_ascii) {
  // The procedure gets the key by reference and decides what is typed: changing 97 to 65 types a
  // capital A, and setting 0 types nothing. Enter (13) and Esc (27) reach the procedure but are
  // not typed.
  if (c.on_key_press) c.on_key_press(key_ascii);
  if (key_ascii == 8 || (key_ascii >= 32 && key_ascii <= 255)) c.type(static_cast<uint8_t>(key_ascii));
}

// Pasted text goes through KeyPress a character at a time, as typed, but
// is one event: the window is painted once for the whole of it. Only a
// control that takes text takes a paste; elsewhere a pasted letter would
// fire access keys.
void Form::handle_paste(const InputEvent& event) {
  Control* c = focused_;
  if (!c || !c->takes_text()) return;
  for (const char byte : event.text) {
    // The cast keeps bytes above 127 positive: 0xE9 arrives as 233, where a signed char would give
    // -23 and press_key would not type it.
    press_key(*c, static_cast<uint8_t>(byte));
    if (focused_ != c) return;  // a KeyPress procedure moved the focus
  }
}

}  // namespace tk
