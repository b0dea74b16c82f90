#pragma once

#include "platform/core/ProgramError.h"

// Throws the grid's error for `code` with its fixed English text ("Invalid Row
// value", "Subscript out of range", ...), which the message box of an
// untrapped error then shows.
[[noreturn]] void throwGridError(ProgramError::Code code);
