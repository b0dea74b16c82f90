#include "files/FileDrop.h"

#include "platform/runtime/EventGuard.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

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
// move.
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

FileDrop::FileDrop(QWidget &window, Runtime &runtime, std::function<void(const QString &path)> open)
    : QObject(&window), m_window(window), m_runtime(runtime), m_open(std::move(open))
{
    window.setAcceptDrops(true);
    window.installEventFilter(this);
}

bool FileDrop::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != &m_window)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        if (!takeAsCopy(static_cast<QDropEvent *>(event)))
            event->ignore(); // the forbidden cursor
        return true;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QString path = droppedFile(drop->mimeData());
        if (!takeAsCopy(drop)) {
            event->ignore();
            return true;
        }
        QTimer::singleShot(0, this, [this, path] { guardEvent(m_runtime, [&] { m_open(path); }); });
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
