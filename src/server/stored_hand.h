// A finished hand in the compact form the history keeps: the hand's record
// as small numbers, a few bytes each, read back into the same record when the
// history is printed. About a quarter of the hand's printed text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"
#include "engine/table.h"

namespace server {

// The record without its number, which is the history's key.
std::string EncodeHand(const engine::HandRecord& hand);

// The record EncodeHand stored, with its number; an error for bytes that are
// no such record (a damaged database, or a later format).
base::Result<engine::HandRecord> DecodeHand(std::string_view bytes, int64_t number);

}  // namespace server
