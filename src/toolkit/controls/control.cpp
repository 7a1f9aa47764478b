// SPDX-License-Identifier: MIT
#include "toolkit/controls/control.h"

#include <cctype>

#include "toolkit/controls/control_owner.h"

namespace tk {

// Sets a control up from its layout row, where a null caption becomes an empty one, and supplies
// what the kinds share: focus requests passed on to the owner, the raising of events, and captions
// with '&' markers. Finding the access key and drawing the caption follow the same marker rule, so
// the character drawn as the key is the one that access_key returns in upper case.
Control::Control(ControlOwner& owner, const ControlRow& layout)
    : owner_(owner),
      kind_(layout.kind),
      name_(layout.name),
      index_(layout.index),
      tab_index_(layout.tab_index),
      tab_stop_((layout.flags & kNoTabStop) == 0),
      bounds_{layout.left, layout.top, layout.width, layout.height},
      fore_(layout.fore),
      back_(layout.back),
      caption_(layout.caption ? layout.caption : ""),
      enabled_((layout.flags & kDisabled) == 0),
      visible_((layout.flags & kHidden) == 0) {}

void Control::SetFocus() { owner_.focus(this); }

bool Control::HasFocus() const { return owner_.focused() == this; }

char Control::access_key() const {
  for (size_t i = 0; i + 1 < caption_.size(); ++i) {
    if (caption_[i] != '&') continue;
    // A pair is skipped whole, so "A && &B" gives 'B'.
    if (caption_[i + 1] == '&') {
      ++i;
      continue;
    }
    return static_cast<char>(std::toupper(static_cast<unsigned char>(caption_[i + 1])));
  }
  return 0;
}

void Control::raise_click() const {
  // An unbound event is an empty std::function, and calling one would throw.
  if (on_click) on_click();
}

void Control::raise_dbl_click() const {
  if (on_dbl_click) on_dbl_click();
}

void Control::raise_change() const {
  if (on_change) on_change();
}

std::string StripAccessMarker(std::string_view caption) {
  std::string shown;
  for (size_t i = 0; i < caption.size(); ++i) {
    // An '&' at the very end marks nothing and stays in the text.
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    shown += caption[i];
  }
  return shown;
}

void Control::paint_caption(Screen& screen, int col, int row, int width, uint8_t fore, uint8_t back,
                            uint8_t key_fore, bool centred) const {
  const std::string shown = StripAccessMarker(caption_);
  int x = col;
  // Centres by the stripped length: "&Load" in width 10 shows 4 characters and starts (10 - 4) / 2
  // = 3 cells in.
  if (centred && static_cast<int>(shown.size()) < width) x += (width - static_cast<int>(shown.size())) / 2;
  bool marked = false;
  for (size_t i = 0; i < caption_.size() && x < col + width; ++i) {
    bool is_key = false;
    if (caption_[i] == '&' && i + 1 < caption_.size()) {
      is_key = caption_[i + 1] != '&' && !marked;
      marked = marked || is_key;
      ++i;
    }
    screen.put(x++, row, static_cast<uint8_t>(caption_[i]), is_key ? key_fore : fore, back,
               is_key ? kAttrAccessKey : 0);
  }
}

}  // namespace tk
