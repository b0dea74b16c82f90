#include "PendingEvents.h"

#include <QCoreApplication>

void processPendingEvents()
{
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
}
