#pragma once
// The error codes DOS returns in AX with the carry flag set.
#include <cstdint>

namespace platform::dos_kernel::error {

inline constexpr std::uint16_t kInvalidFunction = 0x01;
inline constexpr std::uint16_t kFileNotFound = 0x02;
inline constexpr std::uint16_t kPathNotFound = 0x03;
inline constexpr std::uint16_t kTooManyOpenFiles = 0x04;
inline constexpr std::uint16_t kAccessDenied = 0x05;
inline constexpr std::uint16_t kInvalidHandle = 0x06;
inline constexpr std::uint16_t kBlocksDestroyed = 0x07;
inline constexpr std::uint16_t kInsufficientMemory = 0x08;
inline constexpr std::uint16_t kInvalidBlock = 0x09;
inline constexpr std::uint16_t kBadEnvironment = 0x0A;
inline constexpr std::uint16_t kBadFormat = 0x0B;
inline constexpr std::uint16_t kInvalidAccess = 0x0C;
inline constexpr std::uint16_t kInvalidDrive = 0x0F;
inline constexpr std::uint16_t kCurrentDirectory = 0x10;
inline constexpr std::uint16_t kNotSameDevice = 0x11;
inline constexpr std::uint16_t kNoMoreFiles = 0x12;
inline constexpr std::uint16_t kFileExists = 0x50;

// A host error number as the DOS error closest to it.
std::uint16_t fromHost(int hostError, std::uint16_t missing = kFileNotFound);

}  // namespace platform::dos_kernel::error
