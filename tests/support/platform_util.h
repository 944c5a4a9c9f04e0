// Small helpers shared by the platform tests: a private folder, an
// environment variable for one scope, the key codes a backend holds, and
// the tones in a stream of speaker samples.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace platform_test {

// A folder of its own for the test, removed with everything in it afterwards.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kelmory-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return (std::filesystem::path(path_) / name).string(); }
  void Create(const std::string& name) const { std::ofstream(File(name)) << "x"; }

 private:
  std::string path_;
};

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      had_ = true;
      old_ = old;
    }
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (had_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

// Every key code the backend holds, in order.
inline std::string Drain(Backend& backend) {
  std::string codes;
  std::uint8_t code = 0;
  while (backend.PopKeyCode(code)) codes.push_back(static_cast<char>(code));
  return codes;
}

// A file of mono signed 16-bit samples (empty when it cannot be read).
inline std::vector<std::int16_t> ReadSamples(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> samples(bytes.size() / sizeof(std::int16_t));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const auto lo = static_cast<std::uint8_t>(bytes[2 * i]);
    const auto hi = static_cast<std::uint8_t>(bytes[2 * i + 1]);
    samples[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
  }
  return samples;
}

// A stretch where the wave stands above a threshold: a tone as heard.
struct Stretch {
  std::size_t begin = 0, end = 0;  // [begin, end)
  std::size_t Length() const { return end - begin; }
};

inline std::vector<Stretch> Sounding(const std::vector<std::int16_t>& samples, int threshold) {
  std::vector<Stretch> stretches;
  bool in = false;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const bool loud = std::abs(samples[i]) > threshold;
    if (loud && !in) stretches.push_back({i, i});
    if (!loud && in) stretches.back().end = i;
    in = loud;
  }
  if (in) stretches.back().end = samples.size();
  return stretches;
}

}  // namespace platform_test
