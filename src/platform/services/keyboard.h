// The keyboard service (KeyWaiting, ReadKeyCode in services.h): the key code
// it has taken from the backend to answer KeyWaiting without blocking.
#pragma once

namespace services {

void ResetKeyboard();  // no key taken: a fresh run

}  // namespace services
