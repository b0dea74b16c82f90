#pragma once

#include "platform/core/ProgramError.h"

#include <QString>

#include <new>

// What a command says when memory ran out during its work.
inline QString outOfMemoryText()
{
    return QStringLiteral("内存不足");
}

// The error trap of a command that reads or writes a file: runs `work`; a
// file error it raises, or memory running out on the way, ends the work and
// `failed` gets the reason (the error's own text, which may be empty, or
// outOfMemoryText()). True when the work ran to its end. What the work
// changed before it failed is its own to put back.
template<typename Work, typename Failed>
bool trapFailures(Work &&work, Failed &&failed)
{
    try {
        work();
        return true;
    } catch (const ProgramError &error) {
        failed(error.message());
    } catch (const std::bad_alloc &) {
        failed(outOfMemoryText());
    }
    return false;
}
