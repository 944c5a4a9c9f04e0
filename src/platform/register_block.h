// The registers of a software-interrupt call (CallInterrupt, services.h),
// on their own so that the mouse driver behind interrupt 0x33 needs nothing
// of the services that dispatch to it.
#pragma once

#include <cstdint>

struct RegisterBlock {
  std::uint16_t AX, BX, CX, DX, BP, SI, DI, DS, ES, Flags;
};
