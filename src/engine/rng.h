// Randomness for dealing and for the bots: either reproducible from a seed (xoshiro256**,
// seeded through splitmix64) or unpredictable (libsodium's randombytes_uniform).
#pragma once

#include <array>
#include <cstdint>

#include "engine/card.h"

namespace engine {

struct Rng {
  bool seeded = false;               // false: every draw comes from the system source
  std::array<std::uint64_t, 4> s{};  // generator state when seeded
};

// A generator whose draws follow from the seed alone.
Rng SeededRng(std::uint64_t seed);

// A generator that draws from libsodium (initialises the library if needed).
Rng SystemRng();

// A uniformly distributed number in [0, n), without modulo bias; 0 when n is 0.
std::uint32_t Uniform(Rng& rng, std::uint32_t n);

// 64 random bits (for deriving seeds).
std::uint64_t Next64(Rng& rng);

// Fisher–Yates shuffle of a whole deck in place.
void Shuffle(Rng& rng, Deck& deck);

// A freshly shuffled deck.
Deck ShuffledDeck(Rng& rng);

}  // namespace engine
