// The arguments answered before anything starts: --help (-h) and --version
// print their text and end the program without opening the display or the
// sound. Only the first argument is looked at, as for the level argument;
// everything else goes on to the game unchanged.
#pragma once

#include <cstdio>
#include <optional>

// The usage text of --help.
const char* UsageText();
// "kelmory <version>" and a line break.
const char* VersionText();

// Prints the answer to an informational first argument on `out` and returns
// the exit code (1 when it could not be written); nullopt when the program
// should start as usual. Plain stdio: iostreams would add more to the browser
// edition than the whole game.
std::optional<int> AnswerInformationalArgument(int argc, const char* const* argv, std::FILE* out);
