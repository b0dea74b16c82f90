#pragma once

#ifdef _WIN32

#include "platform/core/Registry.h"

// The system registry, opened for reading with the rights the About box asks
// for (0x2003F), so a user who may not hold those on a key is refused as the
// program expects. Values larger than 1024 bytes count as unreadable.
class WindowsRegistry : public Registry
{
public:
    std::optional<RegistryValue> query(RegistryRoot root, const QString &keyPath,
                                       const QString &valueName) const override;
};

#endif
