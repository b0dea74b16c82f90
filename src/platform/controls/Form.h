#pragma once

#include "platform/controls/Placement.h"

#include <QMainWindow>

class Runtime;

// A top-level window with the forms' geometry in twips: outer Width, Height,
// Left, Top; client ScaleWidth, ScaleHeight; WindowState (0 normal,
// 1 minimised, 2 maximised). Sizes are kept as set. Every size change calls
// Form_Resize() at once, also while the window is hidden (Qt would deliver a
// resize event only once it is shown). The client area is clientArea(): the
// menu bar and the window frame lie outside it.
class Form : public QMainWindow
{
    Q_OBJECT

public:
    Form(Runtime &runtime, QWidget *parent = nullptr);

    QString Caption() const { return windowTitle(); }
    void setCaption(const QString &caption) { setWindowTitle(caption); }

    double Width() const { return m_clientWidth + frameWidth(); }
    double Height() const { return m_clientHeight + frameHeight(); }
    double Left() const { return m_left; }
    double Top() const { return m_top; }
    void setWidth(double twips);
    void setHeight(double twips);
    void setLeft(double twips);
    void setTop(double twips);

    double ScaleWidth() const { return m_clientWidth; }
    double ScaleHeight() const { return m_clientHeight; }
    // Sets the client size directly, as the window's design does.
    void setClientSize(double widthTwips, double heightTwips);

    int WindowState() const;
    void setWindowState(int state);

    QWidget *clientArea() const { return m_client; }
    TwipScale twipScale() const { return m_scale; }
    // Keeps a control along the bottom edge of the client area at full width.
    void dockBottom(Placement *control, double heightTwips);

    // Frame and menu bar around the client area, twips.
    double frameWidth() const;
    double frameHeight() const;

protected:
    virtual void Form_Resize() {}
    // Asked before every close; setting cancel keeps the window open.
    virtual void Form_QueryUnload(bool &cancel, int unloadMode) { Q_UNUSED(cancel) Q_UNUSED(unloadMode) }

    Runtime &m_runtime;

    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void applySize();
    void runResize();
    int menuPixels() const;

    Placement *m_bottomDock = nullptr;
    double m_bottomDockHeight = 0;
    TwipScale m_scale;
    QWidget *m_client;
    // The client size is what is kept: the frame is known only once the window
    // is shown, and the outer size grows by it then.
    double m_clientWidth = 0;
    double m_clientHeight = 0;
    double m_left = 0;
    double m_top = 0;
    bool m_applying = false;
};
