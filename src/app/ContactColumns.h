#pragma once

#include <QString>

#include <array>

// The 21 contact columns: header text in row 0 and the width Form_Load gives
// them, twips. Column 0 (the row numbers) is sized in pixels instead.
struct ContactColumn
{
    const char16_t *header;
    int widthTwips;
};

inline constexpr std::array<ContactColumn, 21> kContactColumns{{
    {u"姓(名)", 1000},
    {u"名(英文名)", 1000},
    {u"职位", 850},
    {u"单位", 1200},
    {u"单位电话", 1280},
    {u"家庭电话", 1280},
    {u"手机", 1280},
    {u"FQQ号", 850},
    {u"E-mail", 1750},
    {u"地址", 2950},
    {u"城市", 650},
    {u"省(州)", 650},
    {u"邮编", 650},
    {u"国家", 950},
    {u"生日", 1050},
    {u"网址", 1750},
    {u"QQ号", 950},
    {u"身份证", 1850},
    {u"备注", 2000},
    {u"私", 250},
    {u"分类项", 1450},
}};
