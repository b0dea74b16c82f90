#pragma once

// Runs the events waiting in the queue, then for two more turns those their
// handlers posted: a keystroke queued by SendKeys from a RowColChange handler
// arrives only after the turn that ran the handler.
void processPendingEvents();
