#pragma once

#include <QString>
#include <QStringView>

// Replacing what find finds, without pinyin: the query matches a run of the
// text's own characters, compared as find compares them (foldForFind: no
// case, no full-width/half-width difference), so `abc` replaces `ＡＢＣ` and
// `ABC` alike, while `lu` never replaces 路.
namespace TextReplace {

// True when `text` holds `query` (an empty query holds nowhere).
bool contains(QStringView text, QStringView query);
// `text` with every match of `query` replaced by `replacement`, left to
// right, matches never overlapping; `count` gets how many there were.
QString replaceAll(QStringView text, QStringView query, QStringView replacement, int *count = nullptr);

} // namespace TextReplace
