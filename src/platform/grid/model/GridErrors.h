#pragma once

#include "platform/core/ProgramError.h"

// Throws the grid's error for `code` with the classic grid's message.
[[noreturn]] void throwGridError(ProgramError::Code code);
