#include "platform/services/command_line.h"

#include <cstddef>
#include <cstdint>
#include <utility>

#include "platform/services.h"

namespace {

constexpr std::size_t MaxArgumentLength = 255;

std::vector<std::string>& State() {
  static std::vector<std::string> arguments;
  return arguments;
}

}  // namespace

int ArgumentCount() { return static_cast<int>(State().size()); }

std::string ArgumentText(int i) {
  const std::vector<std::string>& arguments = State();
  if (i < 1 || i > static_cast<int>(arguments.size())) return {};
  return arguments[static_cast<std::size_t>(i - 1)];
}

std::uint8_t UpperCaseChar(std::uint8_t ch) {
  return (ch >= 'a' && ch <= 'z') ? static_cast<std::uint8_t>(ch - 'a' + 'A') : ch;
}

namespace services {

void SetArguments(int argc, const char* const* argv) {
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) {
    if (argv == nullptr || argv[i] == nullptr) break;
    std::string text(argv[i]);
    if (text.size() > MaxArgumentLength) text.resize(MaxArgumentLength);
    arguments.push_back(std::move(text));
  }
  State() = std::move(arguments);
}

void SetArguments(std::vector<std::string> arguments) { State() = std::move(arguments); }

const std::vector<std::string>& Arguments() { return State(); }

}  // namespace services
