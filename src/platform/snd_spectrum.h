// The spectrum of a stretch of samples: the chosen window, a real FFT (kissfft) of 2N points,
// band k = 2 |X_k| / sum(w) for k < N, clamped to 0 .. 1.
#pragma once

namespace snd {

// samples holds 2 * bands values; returns false for a bad count or window.
bool SpectrumCompute(const float* samples, int bands, int window, float* values);

}  // namespace snd
