#pragma once
// Glyphs, colours and key tests shared by the standard controls.
#include <cstdint>

#include "toolkit/controls/control.h"
#include "toolkit/terminal/terminal.h"

namespace tk {

inline constexpr uint8_t kDisabledFore = 8;
inline constexpr uint8_t kAccessKeyFore = 15;
inline constexpr uint8_t kArrowDown = 0x19;
inline constexpr uint8_t kArrowUp = 0x18;
inline constexpr uint8_t kScrollTrack = 0xB0;
inline constexpr uint8_t kScrollThumb = 0xDB;
inline constexpr uint8_t kBullet = 0x07;
inline constexpr int kMaxDropDownRows = 15;

// A key without Alt: Alt+key belongs to the form's access keys.
inline bool IsMoveKey(const InputEvent& e) { return e.type == InputEvent::Type::Key && !e.alt; }

inline uint8_t ForeFor(const Control& c) { return c.Enabled() ? c.ForeColor() : kDisabledFore; }

// Flags the cells of a control that is not enabled, which its dark grey
// text shows only where there are colours.
inline void FlagIfDisabled(Screen& screen, const Control& c, const Rect& area) {
  if (!c.Enabled()) screen.add_attr(area, kAttrDisabled);
}

}  // namespace tk
