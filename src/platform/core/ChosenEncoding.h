#pragma once

#include "platform/core/TextCodec.h"

// A contact file read in an encoding chosen for it (by the user, or because
// the program wrote it so) rather than detected: the byte-order mark of that
// encoding is skipped when the file has one. UTF-16 is either byte order:
// the mark tells, else the side the zero bytes of ASCII characters fall on
// in `start`.
DetectedEncoding chosenContactEncoding(QByteArrayView start, ContactEncoding chosen);
