#include "platform/controls/Form.h"

#include "platform/runtime/EventGuard.h"
#include "platform/runtime/Runtime.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QResizeEvent>

Form::Form(Runtime &runtime, QWidget *parent)
    : QMainWindow(parent),
      m_runtime(runtime),
      m_scale{runtime.TwipsPerPixelX(), runtime.TwipsPerPixelY()},
      m_client(new QWidget(this))
{
    m_client->setObjectName(QStringLiteral("clientArea"));
    setCentralWidget(m_client);
}

double Form::frameWidth() const
{
    const int framePx = isVisible() ? frameGeometry().width() - width() : 0;
    return m_scale.toTwipsX(framePx);
}

int Form::menuPixels() const
{
    return menuWidget() ? menuWidget()->sizeHint().height() : 0;
}

double Form::frameHeight() const
{
    const int framePx = isVisible() ? frameGeometry().height() - height() : 0;
    return m_scale.toTwipsY(framePx + menuPixels());
}

void Form::dockBottom(Placement *control, double heightTwips)
{
    m_bottomDock = control;
    m_bottomDockHeight = heightTwips;
    control->Move(0, ScaleHeight() - heightTwips, ScaleWidth(), heightTwips);
}

void Form::setWidth(double twips)
{
    m_clientWidth = twips - frameWidth();
    applySize();
    runResize();
}

void Form::setHeight(double twips)
{
    m_clientHeight = twips - frameHeight();
    applySize();
    runResize();
}

void Form::setClientSize(double widthTwips, double heightTwips)
{
    m_clientWidth = widthTwips;
    m_clientHeight = heightTwips;
    applySize();
    runResize();
}

void Form::setLeft(double twips)
{
    m_left = twips;
    m_applying = true;
    move(m_scale.toPixelsX(m_left), m_scale.toPixelsY(m_top));
    m_applying = false;
}

void Form::setTop(double twips)
{
    m_top = twips;
    m_applying = true;
    move(m_scale.toPixelsX(m_left), m_scale.toPixelsY(m_top));
    m_applying = false;
}

int Form::WindowState() const
{
    const Qt::WindowStates state = windowState();
    if (state & Qt::WindowMinimized)
        return 1;
    if (state & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return 2;
    return 0;
}

void Form::setWindowState(int state)
{
    switch (state) {
    case 1: QMainWindow::setWindowState(Qt::WindowMinimized); break;
    case 2: QMainWindow::setWindowState(Qt::WindowMaximized); break;
    default: QMainWindow::setWindowState(Qt::WindowNoState); break;
    }
}

void Form::applySize()
{
    // The window's own geometry excludes the frame but includes the menu bar.
    const int w = std::max(0, m_scale.toPixelsX(ScaleWidth()));
    const int h = std::max(0, m_scale.toPixelsY(ScaleHeight())) + menuPixels();
    m_applying = true;
    resize(w, h);
    m_applying = false;
}

void Form::runResize()
{
    if (m_bottomDock && WindowState() != 1)
        m_bottomDock->Move(0, ScaleHeight() - m_bottomDockHeight, ScaleWidth(), m_bottomDockHeight);
    guardEvent(m_runtime, [this] { Form_Resize(); });
}

void Form::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (m_applying)
        return;
    // A size the user or the window manager chose: it becomes the kept size.
    const int expectedW = std::max(0, m_scale.toPixelsX(ScaleWidth()));
    const int menuPx = menuPixels();
    const int expectedH = std::max(0, m_scale.toPixelsY(ScaleHeight())) + menuPx;
    if (event->size() == QSize(expectedW, expectedH))
        return;
    m_clientWidth = m_scale.toTwipsX(event->size().width());
    m_clientHeight = m_scale.toTwipsY(event->size().height() - menuPx);
    runResize();
}

void Form::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    if (m_applying)
        return;
    const QPoint p = pos();
    if (p.x() != m_scale.toPixelsX(m_left))
        m_left = m_scale.toTwipsX(p.x());
    if (p.y() != m_scale.toPixelsY(m_top))
        m_top = m_scale.toTwipsY(p.y());
}

void Form::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        runResize();
}

void Form::closeEvent(QCloseEvent *event)
{
    bool cancel = false;
    guardEvent(m_runtime, [&] { Form_QueryUnload(cancel, 0); });
    if (cancel)
        event->ignore();
    else
        event->accept();
}
