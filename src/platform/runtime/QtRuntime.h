#pragma once

#include "platform/runtime/Runtime.h"

#include <QStringList>

#include <memory>

class KeyQueue;
class QApplication;

// The forms runtime on Qt: QMessageBox and QFileDialog over the active window,
// keystrokes posted to the focus widget, processEvents, the primary screen,
// the override cursor, QProcess for starting programs, and the registry file
// (the system registry on Windows).
class QtRuntime : public Runtime
{
public:
    // `arguments` is the program's argument list, its name first.
    explicit QtRuntime(const QStringList &arguments = {});
    ~QtRuntime() override;

    // Makes Qt's own buttons and dialogs speak Chinese (qtbase_zh_CN).
    // Returns false when the translation is not installed.
    static bool installTranslations(QApplication &app);

    int MsgBox(const QString &prompt, int style = MsgBoxStyle::OkOnly, const QString &title = {},
               const QString &detail = {}) override;
    int Choose(const QString &prompt, const QStringList &buttons, int defaultButton, int escapeButton,
               const QString &title = {}) override;

    void SendKeys(const QString &keys) override;
    void DoEvents() override;

    double ScreenWidth() const override;
    double ScreenHeight() const override;
    double TwipsPerPixelX() const override;
    double TwipsPerPixelY() const override;
    ScreenArea AvailableArea() const override;

    int MousePointer() const override { return m_mousePointer; }
    void setMousePointer(int shape) override;

    QString Command() const override;
    bool FileExists(const QString &path) const override;
    bool StartProgram(const QString &path, const QStringList &arguments = {}) override;
    QString FindProgram(const QString &name) const override;
    QString CurrentDesktop() const override;
    FileDialogAnswer ShowFileDialog(const FileDialogRequest &request) override;
    const Registry &registry() const override;

private:
    QStringList m_arguments;
    std::unique_ptr<KeyQueue> m_keys;
    mutable std::unique_ptr<Registry> m_registry;
    int m_mousePointer = MousePointerShape::Default;
    bool m_waitCursorSet = false;
};
