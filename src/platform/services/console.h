// The text console service (Console* in services.h): the colours it writes in.
#pragma once

namespace services {

void ResetConsole();  // light grey on black, as a fresh text screen

}  // namespace services
