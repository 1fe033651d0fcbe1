#pragma once
// Writing a whole text to a file descriptor.
#include <string_view>

namespace velm {

// Writes all of `bytes`, going on after a signal interrupts a write; false, with errno set,
// when a write fails. Plain write calls only, so a signal handler may use it.
bool WriteAll(int fd, std::string_view bytes);

}  // namespace velm
