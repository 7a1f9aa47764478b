// SPDX-License-Identifier: MIT
#pragma once
// Glyphs, colours and key tests shared by the standard controls.
#include <array>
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

// The access-key letter's colour on each button face, for a caption of
// another colour than white and for a white one: chosen so that the letter
// stands apart from the face in 16 colours and in 8 (where a bright face
// falls back to a dark one, light blue to cyan). Blue or black on the light
// faces, white or yellow on the dark ones, white or black on light red and
// light magenta. Light blue under a dark caption has no colour that reads
// in both modes; white reads in 16.
inline constexpr std::array<std::array<uint8_t, 2>, 16> kAccessKeyOnFace{{
    {15, 14}, {15, 14}, {1, 0}, {1, 0}, {15, 14}, {15, 14}, {1, 0}, {1, 0},
    {15, 14}, {15, 0},  {1, 0}, {1, 0}, {15, 0},  {15, 0},  {1, 0}, {1, 0},
}};

// A button's access-key letter colour; a button that is not enabled shows
// it in its dim caption colour.
inline uint8_t AccessKeyFore(const Control& c, uint8_t caption_fore) {
  if (!c.Enabled()) return caption_fore;
  const auto& choice = kAccessKeyOnFace[c.BackColor() & 15];
  return choice[caption_fore == 15 ? 1 : 0];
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
