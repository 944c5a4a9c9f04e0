// The command line service (ArgumentCount, ArgumentText in services.h): the
// run's arguments.
#pragma once

#include <string>
#include <vector>

namespace services {

// The run's arguments (the program's name excluded), each cut to 255
// characters as the program reads them. The program does not see --speak
// (ArgumentCount, ArgumentText); Arguments() keeps it for the journal.
void SetArguments(int argc, const char* const* argv);
void SetArguments(std::vector<std::string> arguments);  // as a journal has them
const std::vector<std::string>& Arguments();

}  // namespace services
