#pragma once

#include <QByteArray>
#include <QString>

// The floors of open and save as the program does them: on every thread of
// the program's one thread engine (forEachInParallel), the file's bytes read
// with pread(2) in pieces where they lie, or written with pwrite(2) in
// pieces to the page cache. A program that reads on every core can beat a
// single-threaded readAll; set against these, what is left of its work
// shows.

// Piece size for a file of `size` bytes, cut as the program's read cuts it:
// some 32 pieces per thread, each between 192 KB and 1 MB.
qint64 floorPieceBytes(qint64 size);

// Reads the whole file at `path` into one buffer, its pieces on every thread
// at once. Empty with `error` set when the file cannot be read whole.
QByteArray readInParallel(const QString &path, QString *error);

// Writes `bytes` to a new file at `path`, its pieces on every thread at once,
// into the page cache; with `sync`, fdatasync(2) before the close, as a save
// does. False with `error` set when any step fails.
bool writeInParallel(const QString &path, const QByteArray &bytes, bool sync, QString *error);
