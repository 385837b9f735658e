// A click track for the onset tests: `count` noise bursts (30 ms decay) every `gap` seconds from
// `first`, over a quiet noise floor (a song never holds digital silence, and aubio takes an
// attack that ends in silence for none), 48 kHz mono 16-bit WAV, one second of floor after the
// last click. The same file every time.
#pragma once

#include <filesystem>

bool WriteClickTrack(const std::filesystem::path& path, double first, double gap, int count);
