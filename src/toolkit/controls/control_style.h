#pragma once
// Glyphs, colours and key tests shared by the standard controls.
#include <cstdint>

#include "toolkit/controls/control.h"
#include "toolkit/terminal/terminal.h"

namespace tk {

inline constexpr uint8_t kDisabledFore = 8;
inline constexpr uint8_t kArrowDown = 0x19;
inline constexpr uint8_t kArrowUp = 0x18;
inline constexpr uint8_t kScrollTrack = 0xB0;
inline constexpr uint8_t kScrollThumb = 0xDB;
inline constexpr uint8_t kBullet = 0x07;
inline constexpr int kMaxDropDownRows = 15;

// The access-key letter's colour on a button's face: blue (red where the
// caption is blue) on the light faces, white (yellow where the caption is
// white) on the dark ones, so that it stands apart from the face in 16 and
// in 8 colours. A button that is not enabled shows it in its dim caption
// colour.
inline uint8_t AccessKeyFore(const Control& c, uint8_t caption_fore) {
  if (!c.Enabled()) return caption_fore;
  const uint8_t face = c.BackColor() & 15;
  constexpr uint16_t kLightFaces = (1 << 2) | (1 << 3) | (1 << 6) | (1 << 7) | (1 << 10) | (1 << 11) | (1 << 14) | (1 << 15);
  if ((kLightFaces >> face) & 1) return caption_fore == 1 ? 4 : 1;
  return caption_fore == 15 ? 14 : 15;
}

// A key without Alt: Alt+key belongs to the form's access keys.
inline bool IsMoveKey(const InputEvent& e) { return e.type == InputEvent::Type::Key && !e.alt; }

inline uint8_t ForeFor(const Control& c) { return c.Enabled() ? c.ForeColor() : kDisabledFore; }

// Flags the cells of a control that is not enabled, which its dark grey
// text shows only where there are colours.
inline void FlagIfDisabled(Screen& screen, const Control& c, const Rect& area) {
  if (!c.Enabled()) screen.add_attr(area, kAttrDisabled);
}

}  // namespace tk
