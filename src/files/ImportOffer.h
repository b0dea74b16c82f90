#pragma once

#include <QString>

class Runtime;

// After Open has read a CSV file: when its first line does not hold the 21
// fields of a list (and the read failed), or holds the title row of the
// header-row export, the file is most likely another program's contacts,
// and the user is offered to open it with 导入 instead.
class ImportOffer
{
public:
    explicit ImportOffer(Runtime &runtime) : m_runtime(runtime) {}

    // Asks about `path` when it is such a file; true when the user answers
    // 是. `readFailed` tells whether Open could not read it as a list.
    bool ask(const QString &path, bool readFailed);

private:
    Runtime &m_runtime;
};
