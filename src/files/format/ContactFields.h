#pragma once

#include <QString>

// The 21 contact fields as the formats see them: field k is cell k of a
// PackedRow (grid column k + 1). The titles are the grid's header texts; the
// import and export formats name the fields by them.
namespace ContactField {
enum : int {
    FamilyName,
    GivenName,
    JobTitle,
    Employer,
    WorkPhone,
    HomePhone,
    Mobile,
    Fqq,
    Email,
    Street,
    City,
    Province,
    PostalCode,
    Country,
    Birthday,
    WebAddress,
    Qq,
    IdCard,
    Notes,
    Private,
    Category,
    Count
};
} // namespace ContactField

// The header text of field `field` (0 .. ContactField::Count - 1).
QString contactFieldTitle(int field);
