#pragma once
// Reads back what the sound output played, from SDL's "disk" audio driver: a file of raw
// 16-bit mono samples.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace velm::test {

// One stretch of sound between silences.
struct RecordedTone {
  double start_ms = 0;
  double length_ms = 0;
  double hz = 0;  // from the wave's sign changes
};

inline std::vector<std::int16_t> ReadSamples(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::int16_t> samples;
  std::int16_t sample = 0;
  while (in.read(reinterpret_cast<char*>(&sample), sizeof sample)) samples.push_back(sample);
  return samples;
}

inline std::vector<RecordedTone> TonesIn(const std::vector<std::int16_t>& samples, int rate) {
  std::vector<RecordedTone> tones;
  std::size_t i = 0;
  const double ms_per_sample = 1000.0 / rate;
  while (i < samples.size()) {
    if (samples[i] == 0) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    int changes = 0;
    for (++i; i < samples.size() && samples[i] != 0; ++i)
      if ((samples[i] > 0) != (samples[i - 1] > 0)) ++changes;
    const double seconds = static_cast<double>(i - start) / rate;
    tones.push_back({static_cast<double>(start) * ms_per_sample, seconds * 1000, changes / 2.0 / seconds});
  }
  return tones;
}

}  // namespace velm::test
