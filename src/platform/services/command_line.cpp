/*
 * Keeps a run's arguments as two lists, the full one for the journal and a filtered one that the
 * program reads by number, both filled together by Keep from either form of SetArguments.
 */
#include "platform/services/command_line.h"

#include <cstddef>
#include <cstdint>
#include <utility>

#include "platform/services.h"
#include "platform/speech_option.h"

namespace {

constexpr std::size_t MaxArgumentLength = 255;

struct Arguments {
  std::vector<std::string> run;      // as a journal keeps them
  std::vector<std::string> program;  // what the program reads: without --speak
};

Arguments& State() {
  static Arguments arguments;
  return arguments;
}

void Keep(std::vector<std::string> arguments) {
  Arguments& state = State();
  state.program.clear();
  for (const std::string& argument : arguments)
    if (argument != SpeakOption) state.program.push_back(argument);
  // Moved only after the loop, which still reads the arguments.
  state.run = std::move(arguments);
}

}  // namespace

int ArgumentCount() { return static_cast<int>(State().program.size()); }

std::string ArgumentText(int i) {
  const std::vector<std::string>& arguments = State().program;
  // Numbers start at 1, so 1 reads index 0; one out of range gives an empty text.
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
    // A null entry ends the list early, and those before it are kept.
    if (argv == nullptr || argv[i] == nullptr) break;
    std::string text(argv[i]);
    // Only this form cuts; the vector form stores its texts as they come.
    if (text.size() > MaxArgumentLength) text.resize(MaxArgumentLength);
    arguments.push_back(std::move(text));
  }
  Keep(std::move(arguments));
}

void SetArguments(std::vector<std::string> arguments) { Keep(std::move(arguments)); }

const std::vector<std::string>& Arguments() { return State().run; }

}  // namespace services
