// The program's random numbers: a splitmix64 generator drawn from a 64-bit
// state, and the shuffle that every random order is made with, so that a
// seed gives the same draws everywhere.
#pragma once

#include <cstdint>

// Next number of the generator; the state advances.
inline uint64_t nextRandom(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Shuffles the first n items of a in place, from the last item down (each
// swapped with one drawn from the items up to it).
template <typename T>
void shuffle(T* a, int n, uint64_t& rng) {
    for (int i = n - 1; i > 0; --i) {
        const int j = static_cast<int>(nextRandom(rng) % static_cast<uint64_t>(i + 1));
        const T t = a[i];
        a[i] = a[j];
        a[j] = t;
    }
}
