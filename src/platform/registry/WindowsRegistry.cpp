#include "platform/registry/WindowsRegistry.h"

#include <windows.h>

#include <cstring>

namespace {

// The predefined handles are sign-extended on 64-bit Windows, so they are
// named rather than rebuilt from their 32-bit values.
HKEY rootKeyOf(RegistryRoot root)
{
    switch (root) {
    case RegistryRoot::ClassesRoot: return HKEY_CLASSES_ROOT;
    case RegistryRoot::CurrentUser: return HKEY_CURRENT_USER;
    case RegistryRoot::LocalMachine: return HKEY_LOCAL_MACHINE;
    case RegistryRoot::Users: return HKEY_USERS;
    case RegistryRoot::CurrentConfig: return HKEY_CURRENT_CONFIG;
    }
    return HKEY_LOCAL_MACHINE;
}

} // namespace

std::optional<RegistryValue> WindowsRegistry::query(RegistryRoot root, const QString &keyPath,
                                                    const QString &valueName) const
{
    constexpr REGSAM kAccess = KEY_QUERY_VALUE; // reading is all the About box needs
    constexpr DWORD kBufferSize = 1024;

    HKEY key = nullptr;
    if (RegOpenKeyExW(rootKeyOf(root), reinterpret_cast<LPCWSTR>(keyPath.utf16()), 0, kAccess, &key) != ERROR_SUCCESS)
        return std::nullopt;

    BYTE buffer[kBufferSize] = {};
    DWORD size = kBufferSize;
    DWORD type = REG_NONE;
    const LONG status = RegQueryValueExW(key, reinterpret_cast<LPCWSTR>(valueName.utf16()), nullptr, &type,
                                         buffer, &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        return std::nullopt;

    const QByteArray bytes(reinterpret_cast<const char *>(buffer), int(size));
    switch (type) {
    case REG_SZ:
        // The stored length counts the terminating zero when there is one;
        // the caller drops it.
        return RegistryValue::fromString(
            QString::fromUtf16(reinterpret_cast<const char16_t *>(buffer), qsizetype(size / sizeof(char16_t))));
    case REG_DWORD: {
        DWORD number = 0;
        std::memcpy(&number, buffer, qMin<DWORD>(size, sizeof number));
        return RegistryValue::fromDWord(number);
    }
    default:
        return RegistryValue::fromBytes(RegistryValue::Type(type), bytes);
    }
}

