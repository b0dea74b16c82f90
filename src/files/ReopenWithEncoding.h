#pragma once

#include "platform/core/TextCodec.h"

#include <QObject>
#include <QString>

#include <functional>

class EncodingChoice;
class QAction;
class QMenu;

// 文件 → 以其他编码重新打开: the list's file read again in an encoding the
// user names (GB18030, UTF-8, Big5, UTF-16), for a file whose encoding its
// bytes do not tell right. The read is the Open command's, the save question
// first; the menu is disabled while the list has no file of its own.
class ReopenWithEncoding : public QObject
{
    Q_OBJECT

public:
    struct Hooks
    {
        // The list's own file; empty when it has none.
        std::function<QString()> listFile;
        // Opens `path` as 打开 does, the save question first.
        std::function<void(const QString &path)> open;
    };

    // The submenu goes into `fileMenu` before `before`.
    ReopenWithEncoding(QMenu &fileMenu, QAction *before, EncodingChoice &choice, Hooks hooks,
                       QObject *parent = nullptr);

    QMenu *menu() const { return m_menu; }
    // Reads the list's file again in `encoding`.
    void reopen(ContactEncoding encoding);

private:
    void updateEnabled();

    QMenu *m_menu = nullptr;
    EncodingChoice &m_choice;
    Hooks m_hooks;
};
