// The CRC-32 of zlib and PNG (polynomial 0xEDB88320, reflected), the one
// check of every kind of bytes the program writes for later: journals and
// match links.
#pragma once

#include <cstdint>
#include <span>

std::uint32_t Crc32(std::span<const std::uint8_t> bytes);
