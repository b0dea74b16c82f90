#pragma once

#include "platform/registry/Registry.h"

// The registry of a system that has none: values kept in a text file in the
// format registry exports use (a "REGEDIT4" header line, "[HKEY_...\key]"
// sections, "Name"="text", "Name"=dword:0000abcd, @= for the default value,
// UTF-8 text). The file is read at every query, so an edit shows at once; a
// missing or unreadable file is an empty registry.
class FileRegistry : public Registry
{
public:
    explicit FileRegistry(const QString &path);

    QString path() const { return m_path; }

    // The file named by the setting "registry/file" (organisation Kontavo,
    // application Fonaro), or registry.reg in the application's configuration
    // folder.
    static QString configuredPath();

    std::optional<RegistryValue> query(RegistryRoot root, const QString &keyPath,
                                       const QString &valueName) const override;

private:
    QString m_path;
};

// Adds the values of a registry export to `values`. Returns false, adding
// nothing, when the text lacks the header line; lines it cannot read are
// skipped.
bool parseRegistryText(const QString &text, InMemoryRegistry &values);
