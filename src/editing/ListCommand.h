#pragma once

#include "editing/ListHistory.h"
#include "platform/runtime/EventGuard.h"

#include <QApplication>

#include <utility>

// Runs a command that changes the list. It is refused with a beep while
// another such command runs (that one's question, dialog or DoEvents is
// processing events); otherwise it runs inside the history's command scope
// and under guardEvent, so an error no trap of its own caught becomes a
// message box instead of escaping into the event loop.
template<typename Command>
void runListCommand(ListHistory &history, Runtime &runtime, Command &&command)
{
    if (history.isCommandRunning()) {
        QApplication::beep();
        return;
    }
    const ListHistory::CommandScope running(history);
    guardEvent(runtime, std::forward<Command>(command));
}
