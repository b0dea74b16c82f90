#pragma once

#include <QString>
#include <QStringView>

#include <memory>
#include <optional>
#include <vector>

// The forms a phone cell can be rewritten in.
enum class PhoneForm {
    National,      // 138 0013 8000, 010 6552 9988 (other regions' numbers stay international)
    International, // +86 138 0013 8000
    E164,          // +8613800138000
};

// Phone cells as numbers, read by libphonenumber in a default region (CN
// unless the setting says otherwise). "+86 138 0013 8000", "0086-13800138000"
// and "138-0013-8000" are one number; so are "(010) 6552 9988" and
// "+86 10 6552 9988". Nothing here changes a cell: callers compare keys and
// decide themselves whether to write a formatted text.
//
// libphonenumber takes several microseconds a number, so the usual mainland
// forms (mobile numbers, fixed numbers with their area code) are read by a
// short path of our own that gives the same key, and the other texts are
// remembered once read. Every member is safe to call from several threads.
class PhoneNumbers
{
public:
    // `region` is a two-letter region code (CN, HK, ...); an unknown one
    // falls back to CN.
    explicit PhoneNumbers(const QString &region = defaultRegion());
    ~PhoneNumbers();
    PhoneNumbers(const PhoneNumbers &) = delete;
    PhoneNumbers &operator=(const PhoneNumbers &) = delete;

    QString region() const { return m_region; }

    // The region the settings name ("contacts/phoneRegion"), CN when unset.
    static QString defaultRegion();
    static QString regionSettingKey();

    // What two cells are compared by: "+<E.164>" (";ext=<digits>" added for
    // an extension) for a text libphonenumber reads as a possible number,
    // "#<digits>" for other text with at least five digits, empty for text
    // without a number (empty, "无", "-").
    QString key(QStringView text) const;

    // The keys of every number in a cell: a cell may hold several, split at
    // , ; ， ； 、 and line breaks. Appends to `out`; empty keys are left out.
    void appendKeys(QStringView cell, std::vector<QString> &out) const;

    // `text` written in `form`, or nothing when it is no valid number (an
    // empty text neither). A cell of several numbers is formatted piece by
    // piece, its separators kept; one invalid piece makes the whole cell
    // invalid.
    std::optional<QString> formatted(QStringView text, PhoneForm form) const;

    // The national number of a key ("+8613800138000" gives "13800138000",
    // "+85223456789" gives "23456789"); empty for other keys.
    QString nationalNumberOf(const QString &key) const;

    // The one reader the window's commands share, in the region the settings
    // name when it is first used.
    static const PhoneNumbers &forSettings();

    // The key libphonenumber alone gives, without the short path or the
    // cache: for tests that hold the two to the same answer.
    QString keyByLibrary(QStringView text) const;

private:
    struct Cache;

    // The short path: the key of a plain mainland number, or nothing when
    // the text is not one of the forms it knows.
    std::optional<QString> quickKey(QStringView text) const;

    QString m_region;
    bool m_quickPath = false; // only for region CN
    std::unique_ptr<Cache> m_cache;
};
