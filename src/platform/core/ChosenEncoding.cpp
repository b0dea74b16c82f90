#include "platform/core/ChosenEncoding.h"

DetectedEncoding chosenContactEncoding(QByteArrayView start, ContactEncoding chosen)
{
    switch (chosen) {
    case ContactEncoding::Utf8:
        return {chosen, start.startsWith("\xEF\xBB\xBF") ? 3 : 0};
    case ContactEncoding::Utf16Le:
    case ContactEncoding::Utf16Be: {
        if (start.startsWith("\xFF\xFE"))
            return {ContactEncoding::Utf16Le, 2};
        if (start.startsWith("\xFE\xFF"))
            return {ContactEncoding::Utf16Be, 2};
        qsizetype evenZeros = 0;
        qsizetype oddZeros = 0;
        for (qsizetype i = 0; i + 1 < start.size() && i < 65536; i += 2) {
            evenZeros += start[i] == '\0';
            oddZeros += start[i + 1] == '\0';
        }
        if (evenZeros != oddZeros)
            return {evenZeros > oddZeros ? ContactEncoding::Utf16Be : ContactEncoding::Utf16Le, 0};
        return {chosen, 0};
    }
    case ContactEncoding::Gb18030:
    case ContactEncoding::Big5:
        break;
    }
    return {chosen, 0};
}
