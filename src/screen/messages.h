// Timed messages, yes/no questions and press-a-key prompts.
#pragma once

#include <cstdint>
#include <string_view>

// Each text is also told on the text channel as it shows (services.h).
void ShowMessage(std::string_view text);
// A message that refuses the key or click just given (a square not allowed).
void ShowRefusal(std::string_view text);
bool AskYesNo(std::string_view prompt, std::uint8_t textColour, std::uint8_t backColour);
void WaitForKey(std::string_view prompt);
// "Do you really want to quit (Y/N)?" in light red on brown: true for yes.
bool AskQuit();
