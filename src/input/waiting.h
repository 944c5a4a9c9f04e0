// Waiting for the player: the small steps that the prompts, the quit question
// and the instructions page share.
#pragma once

#include <cstdint>

// Throws away every key typed before the question was asked.
void DiscardTypedAhead();

// The mouse buttons held now (1 left, 2 right, 4 middle).
std::int16_t MouseButtons();

// With a mouse, returns once no button is held: a button still down from
// before must not answer or end the wait.
void WaitForButtonsReleased();

// Polls until a key is pressed or, with a mouse, a button: returns the key's
// code, or a blank for a click.
std::uint8_t WaitForKeyOrClick();
