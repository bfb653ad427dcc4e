// Databases with a long history, as a server that has run for months leaves
// them, built in a second or two: a few hands stored as the table stores
// them, then copied under new numbers.
#pragma once

#include <cstdint>
#include <string>

#include "engine/table.h"

namespace server_test {

// A finished five-handed hand that goes to the river, with a showdown and a
// side pot.
engine::HandRecord SampleHand(int64_t number);

// Two accounts, and hands 1 to count in the history; the database at path is
// made when missing.
void FillHistory(const std::string& path, int64_t count);

// The number of the page in the middle of the history (neither the oldest
// nor the newest hands are on it).
int64_t MiddleHistoryPage(const std::string& path);

// The oldest hand in the history, read through a connection of its own; 0
// when there is none.
int64_t OldestHand(const std::string& path);

// Overwrites a page of the closed database with garbage, as a failing disk
// would leave it.
void DamagePage(const std::string& path, int64_t page);

}  // namespace server_test
