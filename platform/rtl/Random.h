#pragma once

// Pseudo-random numbers from a generator seeded by the clock (not for secrets).
void Randomize();
// 0 <= result < range; 0 when range <= 0.
int Random(int range);
// 0 <= result < 1.
double Random();
// from <= result < to.
int RandomRange(int from, int to);
