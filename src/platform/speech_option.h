// The speech option, --speak: the run's texts are spoken where the backend
// can speak. It stays in the run's arguments, so that a demo keeps it and
// plays again with speech; the program itself never sees it (ArgumentText).
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

constexpr std::string_view SpeakOption = "--speak";

inline bool AsksForSpeech(const std::vector<std::string>& arguments) {
  return std::find(arguments.begin(), arguments.end(), SpeakOption) != arguments.end();
}
