#pragma once

#include "platform/runtime/Runtime.h"
#include "platform/core/ProgramError.h"

#include <new>
#include <utility>

// Runs an event handler and reports, in a message box, an error that no trap
// of its own caught, so that nothing is thrown into the Qt event loop.
template<typename Handler>
void guardEvent(Runtime &runtime, Handler &&handler)
{
    try {
        std::forward<Handler>(handler)();
    } catch (const ProgramError &error) {
        runtime.MsgBox(error.message().isEmpty() ? QStringLiteral("运行时错误 %1").arg(int(error.code()))
                                                 : error.message(),
                       MsgBoxStyle::Critical);
    } catch (const std::bad_alloc &) {
        // A command that ran out of memory has left its list as it was.
        runtime.MsgBox(QStringLiteral("内存不足"), MsgBoxStyle::Critical);
    } catch (const std::exception &error) {
        runtime.MsgBox(QString::fromUtf8(error.what()), MsgBoxStyle::Critical);
    }
}
