// SPDX-License-Identifier: MIT
#pragma once
// A window: its frame and title, its controls built from a layout table,
// lookup by name and index, the focus, tab order and access keys.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "toolkit/controls/control.h"
#include "toolkit/controls/control_kit.h"
#include "toolkit/controls/control_owner.h"
#include "toolkit/controls/controls.h"

namespace tk {

enum class Event : uint8_t { Click, DblClick, GotFocus, LostFocus, KeyPress, Change };

// An event procedure with one of the classic signatures: plain, with the
// control array index, with KeyAscii, or with both.
using Handler = std::variant<void (*)(), void (*)(int16_t index), void (*)(int16_t& key_ascii),
                             void (*)(int16_t index, int16_t& key_ascii)>;

struct Wiring {
  const char* control;
  Event event;
  Handler handler;
};

struct FormLayout {
  const char* name;
  int left;
  int top;
  int width;
  int height;
  uint8_t fore;
  uint8_t back;
  const char* caption;
  FrameStyle border;  // the single-line frame of BorderStyle 1 and 2, or none
  bool control_box;
  bool min_button;
  bool max_button;
  std::span<const ControlRow> controls;
  std::span<const Wiring> wiring;
  void (*on_load)();  // may be null
};

class Form final : public ControlOwner {
 public:
  explicit Form(const FormLayout& layout);
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  const std::string& name() const { return name_; }
  std::string module_name() const;
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption) { caption_ = std::move(caption); }
  const Rect& bounds() const { return bounds_; }  // screen cells, frame included
  int client_col() const { return bounds_.left + (has_frame() ? 1 : 0); }
  int client_row() const override { return bounds_.top + (has_frame() ? 1 : 0); }
  bool has_frame() const { return border_ != FrameStyle::None; }
  uint8_t fore() const { return fore_; }
  uint8_t back() const { return back_; }

  // Lookup without regard to case; index -1 for a single control. A name
  // that is not on the form is a program fault (std::logic_error).
  Control& control(std::string_view name, int16_t index = -1) const;
  Control* find(std::string_view name, int16_t index = -1) const;
  template <typename T>
  T& get(std::string_view name, int16_t index = -1) const {
    return dynamic_cast<T&>(control(name, index));
  }
  const std::vector<std::unique_ptr<Control>>& controls() const override { return controls_; }
  // Adds a control built by the toolkit's own dialogs.
  Control& add(std::unique_ptr<Control> control);

  Control* focused() const override { return focused_; }
  // Moves the focus, raising LostFocus on the old control before GotFocus
  // on the new one. Does nothing when control already has it.
  void focus(Control* control) override;
  // Gives the focus to the first control in tab order when none has it, and
  // moves it on when the focused control was hidden or disabled.
  void settle_focus();
  void tab(bool forward);
  // The control whose caption marks this access key, if any can act.
  Control* access_key_control(char key) const;

  // The running session's services, for the controls.
  void beep() override;
  void show_message(const std::string& text, const std::string& title) override;
  void refresh_when_due() override;
  int64_t double_click_ms() const override;

  // True when Esc does something here now: the window's cancel key, or
  // closing an open drop-down list.
  bool escape_acts() const;

  void paint(Screen& screen, bool active) const;
  // Input for this form; mouse positions in screen cells.
  void handle(const InputEvent& event);

  std::function<void()> on_escape;  // the toolkit's dialogs: Esc
  std::function<void()> on_load;
  // The window's own keys (function keys standing for buttons), looked at
  // before the focused control sees them; true means the key was taken.
  std::function<bool(const InputEvent&)> on_key;
  // Run after each input the window handled, for state that any input may
  // change (a title that shows unsaved changes).
  std::function<void()> after_input;

 private:
  std::vector<Control*> tab_order() const;
  Control* control_at(int col, int row) const;
  void handle_mouse(const InputEvent& event);
  void handle_key(const InputEvent& event);
  void handle_paste(const InputEvent& event);
  // Raises the control's KeyPress and types the key unless it was dropped.
  void press_key(Control& c, int16_t key_ascii);
  std::string name_;
  std::string caption_;
  Rect bounds_;
  uint8_t fore_;
  uint8_t back_;
  FrameStyle border_;
  bool control_box_;
  bool min_button_;
  bool max_button_;
  std::vector<std::unique_ptr<Control>> controls_;
  Control* focused_ = nullptr;
  Control* pressed_ = nullptr;  // the control a mouse button went down on
};

}  // namespace tk
