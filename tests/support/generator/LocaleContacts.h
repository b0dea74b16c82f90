#pragma once

#include <QString>
#include <QStringList>

#include <random>

// Contacts as lists made by other programs hold them, in the scripts and
// languages of several places: names, phone numbers, e-mail, street
// addresses, cities and short notes, some fields empty. Deterministic for a
// seed. The fields are the 21 contact columns, in their order.
class LocaleContacts
{
public:
    static constexpr int kFields = 21;

    // The places known: "zh_CN", "zh_TW", "ja", "ko", "de", "fr", "es", "pt",
    // "it", "pl", "cs", "tr", "vi", "ru", "uk", "el", "sv", "he".
    static QStringList locales();

    LocaleContacts(const QString &locale, unsigned seed);

    QStringList nextFields();

    // The words of one place.
    struct Words;

private:
    const Words &m_words;
    std::mt19937 m_random;

    QString pick(const QStringList &list);
    bool chance(int percent);
    QString digits(int count);
};
