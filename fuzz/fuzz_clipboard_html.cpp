#include "FuzzSupport.h"

#include "editing/model/ClipboardHtml.h"

// Any HTML a program puts on the clipboard: no crash and no hang in reading
// its table, and cells that encode and read again without a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString html = fuzzText(data, size);
    const std::vector<QStringList> rows = ClipboardHtml::decode(html);
    FUZZ_CHECK(rows.size() <= size_t(html.size()) + 1);
    if (rows.empty())
        return 0;
    const qsizetype cols = rows.front().size();
    const QString again = ClipboardHtml::encode(int(rows.size()), int(cols), [&](int r, int c) {
        return c < rows[size_t(r)].size() ? QStringView(rows[size_t(r)].at(c)) : QStringView();
    });
    FUZZ_CHECK(ClipboardHtml::decode(again).size() == rows.size());
    return 0;
}
