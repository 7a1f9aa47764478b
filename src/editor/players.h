// SPDX-License-Identifier: MIT
#pragma once
// The player editor window: its layout and wiring tables, its event
// procedures and the operations they share (the pool list, loading a player,
// the field rules and totals, save, clear injury, exit).
#include <cstdint>
#include <span>
#include <string>

#include "data/player_file.h"
#include "toolkit/forms/form.h"

extern const tk::FormLayout kPlayersForm;
std::span<const tk::ControlRow> PlayersLayout();

tk::Form& Players();
// Makes the module's state what it is at program start.
void ResetPlayersModule();

extern int16_t FormReady;

// The list line of a player: 30 characters, his name from column 1 and his
// position in parentheses from column 20.
inline constexpr size_t kPoolLineLength = 30;
void WritePoolListLine(const PlayerRec& player, std::span<char, kPoolLineLength> line);
std::string PoolListLine(const PlayerRec& player);

void LoadPositionTable();
void FillPoolList();
void ClearPoolList();
void LoadSelectedPlayer();
void UpdateRatingTotal(int16_t Index);
