#pragma once

#include "platform/registry/Registry.h"

// The system registry, opened with the right to query values only, so a user
// who may read a key but not write it still gets its values. Values larger
// than 1024 bytes count as unreadable.
class WindowsRegistry : public Registry
{
public:
    std::optional<RegistryValue> query(RegistryRoot root, const QString &keyPath,
                                       const QString &valueName) const override;
};

