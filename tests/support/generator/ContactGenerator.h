#pragma once

#include "platform/core/PackedRow.h"

#include <QString>
#include <QStringList>

#include <random>
#include <vector>

// Realistic contact rows for the benchmarks: Chinese and Latin names, phone
// numbers with leading zeros, addresses, e-mail, notes. Deterministic for a
// seed, so runs compare.
class ContactGenerator
{
public:
    static constexpr int kFields = 21;

    explicit ContactGenerator(unsigned seed = 20240601);

    // The 21 contact fields of one row.
    QStringList nextFields();
    // The same fields packed as a grid body.
    PackedRow nextBody();
    std::vector<PackedRow> bodies(int count);

private:
    QString pick(const std::vector<QString> &list);
    QString digits(int count);
    int number(int low, int high);

    std::mt19937 m_random;
    PackedRowBuilder m_builder;
};
