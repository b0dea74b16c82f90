#pragma once

#include <QString>
#include <QStringView>

// Names compared as a person reads them: Traditional characters as their
// Simplified forms (張偉 = 张伟, by OpenCC's t2s conversion), full-width forms
// as half-width ones (ＺＨＡＮＧ = ZHANG), letters without case and no spaces
// at all ("Zhang  Wei" = "zhangwei").
//
// The Traditional to Simplified step is a table of single characters built
// once from OpenCC, so a folded text keeps one character per character (find
// relies on that) and folding is a look-up, safe from any thread. Without
// OpenCC's data files the table is empty and only width, case and spaces fold.
class NameFold
{
public:
    // The one table, built on first use.
    static const NameFold &instance();

    // The folded name: what DuplicateFinder compares.
    QString fold(QStringView name) const;

    // Only the Traditional to Simplified step, character for character:
    // the result has the length of `text`.
    QString toSimplified(QStringView text) const;
    // The Simplified form of one character (itself when it has none).
    char16_t simplified(char16_t c) const { return m_simplified[c] ? m_simplified[c] : c; }

    // Whether OpenCC's conversion could be loaded.
    bool hasConversion() const { return m_hasConversion; }

    // Where OpenCC's t2s.json lies; empty when it is not installed.
    static QString conversionConfigPath();

private:
    NameFold();

    // Indexed by a BMP character: its Simplified form, 0 for "the same".
    char16_t m_simplified[0x10000] = {};
    bool m_hasConversion = false;
};
