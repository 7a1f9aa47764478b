// SPDX-License-Identifier: MIT
#pragma once
// The control base: name and index, geometry inside the form's client area,
// colours, the common properties and the bound events.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "toolkit/screen.h"
#include "toolkit/terminal/terminal.h"

namespace tk {

class ControlOwner;

enum class ControlKind : uint8_t { Label, TextBox, ComboBox, ListBox, OptionButton, CommandButton, MhCommand, MhGauge };

// Flags of a layout row.
inline constexpr uint16_t kHidden = 1 << 0;
inline constexpr uint16_t kDisabled = 1 << 1;
inline constexpr uint16_t kNoTabStop = 1 << 2;
inline constexpr uint16_t kFrameSingle = 1 << 3;  // a label's or gauge's BorderStyle 1
inline constexpr uint16_t kFrameDouble = 1 << 4;  // a label's BorderStyle 2
inline constexpr uint16_t kSelected = 1 << 5;     // an option button's initial Value

// One row of a form's layout table. Positions are cells of the client area.
struct ControlRow {
  ControlKind kind;
  const char* name;
  int16_t index;  // -1: not part of a control array
  int left;
  int top;
  int width;
  int height;
  uint8_t fore;
  uint8_t back;
  const char* caption;  // caption, or the initial text of a text or combo box
  int16_t tab_index;
  uint16_t flags;
};

// Where a mouse event fell, relative to the control's top-left cell.
struct MouseAt {
  MouseAction action;
  int col;
  int row;
  int64_t time_ms;
};

class Control {
 public:
  Control(ControlOwner& owner, const ControlRow& layout);
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  ControlKind kind() const { return kind_; }
  const std::string& name() const { return name_; }
  int16_t index() const { return index_; }
  int16_t tab_index() const { return tab_index_; }
  bool tab_stop() const { return tab_stop_; }
  ControlOwner& owner() const { return owner_; }
  const Rect& bounds() const { return bounds_; }  // in client cells

  // Common properties.
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption) { caption_ = std::move(caption); }
  virtual std::string Text() const { return caption_; }
  virtual void SetText(std::string text) { caption_ = std::move(text); }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool Visible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }
  uint8_t BackColor() const { return back_; }
  void SetBackColor(uint8_t colour) { back_ = colour & 15; }
  uint8_t ForeColor() const { return fore_; }

  // Moves the focus here (raising LostFocus on the control that had it and
  // then GotFocus here).
  void SetFocus();
  bool HasFocus() const;

  // The access key: the letter after '&' in the caption, upper case, or 0.
  char access_key() const;

  // Events bound by the form's wiring table.
  std::function<void()> on_click;
  std::function<void()> on_dbl_click;
  std::function<void()> on_got_focus;
  std::function<void()> on_lost_focus;
  std::function<void(int16_t& key_ascii)> on_key_press;
  std::function<void()> on_change;
  // The toolkit's own dialogs look at keys before the control does; true
  // means the key was taken.
  std::function<bool(const InputEvent&)> key_hook;

  // Behaviour of each kind.
  virtual bool can_focus() const { return false; }
  bool focusable() const { return can_focus() && visible_ && enabled_; }
  // Typed characters go to KeyPress and then into the control's text.
  virtual bool takes_text() const { return false; }
  virtual void paint(Screen& screen, int origin_col, int origin_row, bool focused) const = 0;
  // Anything drawn over other controls (an open drop-down list).
  virtual void paint_overlay(Screen&, int, int) const {}
  virtual bool overlay_contains(int, int) const { return false; }
  // A key for the focused control; true when it used the key.
  virtual bool key(const InputEvent& event) { (void)event; return false; }
  // A typed byte that passed KeyPress (8 is backspace).
  virtual void type(uint8_t byte) { (void)byte; }
  virtual void mouse(const MouseAt& at) { (void)at; }
  // Raised by its access key: focus and act.
  virtual void activate() {}
  // The focus left (for closing drop-downs and the like).
  virtual void focus_left() {}

  void raise_click() const;
  void raise_dbl_click() const;
  void raise_change() const;

 protected:
  // Draws the caption with its '&' removed and its access key marked.
  void paint_caption(Screen& screen, int col, int row, int width, uint8_t fore, uint8_t back,
                     uint8_t key_fore, bool centred) const;

 private:
  ControlOwner& owner_;
  ControlKind kind_;
  std::string name_;
  int16_t index_;
  int16_t tab_index_;
  bool tab_stop_;
  Rect bounds_;
  uint8_t fore_;
  uint8_t back_;
  std::string caption_;
  bool enabled_;
  bool visible_;
};

// The caption without its '&' markers ("&&" stands for one '&').
std::string StripAccessMarker(std::string_view caption);

}  // namespace tk
