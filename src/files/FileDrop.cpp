#include "app/frmMain.h"

#include "platform/grid/FlexGrid.h"
#include "platform/runtime/EventGuard.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

namespace {

// The one local file a drag carries, or empty text when it carries several,
// none, or something that is not a file: those drops are refused. The name's
// kind is not judged here; Open gives its own message for a name of no kind.
QString droppedFile(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return {};
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return {};
    return urls.first().toLocalFile();
}

// The file is only read: the drop is taken as a copy (or a link), never as a
// move, after which the program it came from could delete it.
bool takeAsCopy(QDropEvent *event)
{
    if (droppedFile(event->mimeData()).isEmpty())
        return false;
    if (event->possibleActions() & Qt::CopyAction)
        event->setDropAction(Qt::CopyAction);
    else if (event->possibleActions() & Qt::LinkAction)
        event->setDropAction(Qt::LinkAction);
    else
        return false;
    event->accept();
    return true;
}

} // namespace

void frmMain::dragEnterEvent(QDragEnterEvent *event)
{
    if (!takeAsCopy(event))
        event->ignore(); // the forbidden cursor
}

void frmMain::dragMoveEvent(QDragMoveEvent *event)
{
    if (!takeAsCopy(event))
        event->ignore();
}

// The drop is answered at once; the file opens after it, so its question
// and messages do not hold up the program the file came from.
void frmMain::dropEvent(QDropEvent *event)
{
    const QString path = droppedFile(event->mimeData());
    if (!takeAsCopy(event)) {
        event->ignore();
        return;
    }
    QTimer::singleShot(0, this, [this, path] { guardEvent(m_runtime, [&] { openDroppedFile(path); }); });
}

void frmMain::openDroppedFile(const QString &path)
{
    OpenFileName = path;
    mnOpen_Click();
    if (isVisible())
        MSFlexGrid1->SetFocus();
}
