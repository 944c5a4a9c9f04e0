#pragma once

#include <string_view>

// The page's content: 24 lines, each ending in CR LF, then the end mark 26.
extern const std::string_view InstructionsText;

void ShowInstructions();
