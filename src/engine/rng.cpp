/*
 * Draws random numbers from one of two sources, chosen by the generator's seeded flag: a xoshiro
 * state stepped in place, or libsodium, which leaves that state untouched. Shuffling takes its
 * numbers through Uniform, so the same seed and the same sequence of calls give the same decks.
 */
#include "engine/rng.h"

#include <sodium.h>

namespace engine {
namespace {

// Moves x on by reference, so repeated calls on one seed fill the state with successive outputs.
std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// k must stay within 1 to 63, as a shift by 64 is undefined.
std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

std::uint64_t Xoshiro(std::array<std::uint64_t, 4>& s) {
  std::uint64_t result = Rotl(s[1] * 5, 7) * 9;
  std::uint64_t t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = Rotl(s[3], 45);
  return result;
}

}  // namespace

Rng SeededRng(std::uint64_t seed) {
  Rng rng;
  rng.seeded = true;
  for (auto& word : rng.s) word = SplitMix(seed);
  return rng;
}

Rng SystemRng() {
  // sodium_init is idempotent and safe to call from several threads.
  if (sodium_init() < 0) {
    // The library could not pick its random source; randombytes still falls back to its own.
  }
  return Rng{};
}

std::uint64_t Next64(Rng& rng) {
  if (rng.seeded) return Xoshiro(rng.s);
  std::uint64_t value = 0;
  randombytes_buf(&value, sizeof value);
  return value;
}

std::uint32_t Uniform(Rng& rng, std::uint32_t n) {
  if (n <= 1) return 0;
  if (!rng.seeded) return randombytes_uniform(n);
  // Lemire's multiply-and-reject: unbiased for every n.
  std::uint64_t m = (Xoshiro(rng.s) >> 32) * n;
  auto low = static_cast<std::uint32_t>(m);
  if (low < n) {
    // Equals 2^32 mod n, 4 for n = 6: low halves under 4 are redrawn to leave each result equally
    // likely.
    std::uint32_t threshold = (0u - n) % n;
    while (low < threshold) {
      m = (Xoshiro(rng.s) >> 32) * n;
      low = static_cast<std::uint32_t>(m);
    }
  }
  return static_cast<std::uint32_t>(m >> 32);
}

void Shuffle(Rng& rng, Deck& deck) {
  for (std::uint32_t i = kDeckSize - 1; i > 0; --i) {
    // The range includes i, so a card may stay where it is.
    std::uint32_t j = Uniform(rng, i + 1);
    std::swap(deck[i], deck[j]);
  }
}

Deck ShuffledDeck(Rng& rng) {
  Deck deck = OrderedDeck();
  Shuffle(rng, deck);
  return deck;
}

}  // namespace engine
