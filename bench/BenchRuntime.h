#pragma once

#include "platform/registry/Registry.h"
#include "platform/runtime/QtRuntime.h"

// The runtime the benchmark's main window runs on: Qt's own keystrokes,
// events and cursor, and nothing that would wait for a person. Message boxes
// answer Yes (the delete command asks before it deletes) and are counted;
// choices take their escape button;
// file dialogs are cancelled; the screen is a fixed 1024 x 768 pixels at 15
// twips each, all of it free, so the window has the same size on every
// machine; no program is found or started; the registry is empty.
class BenchRuntime : public QtRuntime
{
public:
    int MsgBox(const QString &prompt, int style = MsgBoxStyle::OkOnly, const QString &title = {},
               const QString &detail = {}) override;
    // A choice (what to do with a list a dead window left) takes its escape
    // button, as a person who closes the question does.
    int Choose(const QString &prompt, const QStringList &buttons, int defaultButton, int escapeButton,
               const QString &title = {}) override;
    FileDialogAnswer ShowFileDialog(const FileDialogRequest &request) override;

    double ScreenWidth() const override { return 1024 * 15; }
    double ScreenHeight() const override { return 768 * 15; }
    double TwipsPerPixelX() const override { return 15; }
    double TwipsPerPixelY() const override { return 15; }
    ScreenArea AvailableArea() const override { return {0, 0, ScreenWidth(), ScreenHeight()}; }

    QString Command() const override { return {}; }
    bool StartProgram(const QString &, const QStringList & = {}) override { return false; }
    QString FindProgram(const QString &) const override { return {}; }
    QString CurrentDesktop() const override { return {}; }
    const Registry &registry() const override { return m_registry; }

    int boxesShown() const { return m_boxes; }

private:
    InMemoryRegistry m_registry;
    int m_boxes = 0;
};
