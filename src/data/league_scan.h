#pragma once
// Finding a league's team records and checking their rosters against the
// player file. The loading passes stop at the first problem, the batch check
// lists them all; both word them through here.
#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/file_services.h"

// The 1-based byte positions of every team record of the open league file,
// in file order. The file is read a piece at a time, so that a large league
// needs no buffer of its size. More than 32,767 records is the runtime error
// "Overflow".
std::vector<int32_t> FindTeamRecords(tk::FileServices& files);

// The team record at position cannot be read: its tag lies in the first
// 5 bytes ("Bad record number").
bool TeamRecordBeforeStart(int32_t position);
std::string TeamRecordBeforeStartProblem(int16_t team, int32_t position);

// Whether a roster slot's record number names one of the player file's
// records; a slot that does not is "Subscript out of range".
bool SlotNamesRecord(int16_t record, int64_t records);
std::string SlotProblem(int16_t team, int32_t position, int slot, int16_t id, int64_t records);
