#include "ContactGenerator.h"

using namespace Qt::StringLiterals;

namespace {

const std::vector<QString> kSurnames{u"王"_s, u"李"_s, u"张"_s, u"刘"_s, u"陈"_s, u"杨"_s,
                                     u"黄"_s, u"赵"_s, u"吴"_s, u"周"_s, u"徐"_s, u"孙"_s,
                                     u"马"_s, u"朱"_s, u"胡"_s, u"郭"_s, u"何"_s, u"欧阳"_s};
const std::vector<QString> kGiven{u"伟"_s,   u"芳"_s,   u"娜"_s,   u"秀英"_s, u"敏"_s,
                                  u"静"_s,   u"丽"_s,   u"强"_s,   u"磊"_s,   u"军"_s,
                                  u"洋"_s,   u"勇"_s,   u"艳"_s,   u"杰"_s,   u"娟"_s,
                                  u"涛"_s,   u"明"_s,   u"超"_s,   u"秀兰"_s, u"霞"_s,
                                  u"建国"_s, u"志强"_s, u"海燕"_s, u"晓东"_s};
const std::vector<QString> kLatinFirst{u"John"_s, u"Mary"_s,   u"Peter"_s, u"Anna"_s,
                                       u"David"_s, u"Linda"_s, u"Michael"_s, u"Susan"_s,
                                       u"Kevin"_s, u"Grace"_s};
const std::vector<QString> kLatinLast{u"Smith"_s, u"Brown"_s,  u"Miller"_s, u"Wilson"_s,
                                      u"Taylor"_s, u"Anderson"_s, u"Clark"_s, u"Lewis"_s};
const std::vector<QString> kTitles{u"经理"_s, u"工程师"_s, u"会计"_s, u"销售代表"_s,
                                   u"总监"_s, u"教师"_s,   u"医生"_s, u"Engineer"_s};
const std::vector<QString> kCompanies{u"北京华信科技有限公司"_s, u"上海东方贸易公司"_s,
                                      u"广州白云电器厂"_s,       u"深圳新世纪软件有限公司"_s,
                                      u"杭州西湖印刷厂"_s,       u"Acme Trading Ltd."_s};
const std::vector<QString> kStreets{u"中山路"_s, u"人民路"_s, u"解放路"_s, u"建设路"_s,
                                    u"长安街"_s, u"南京路"_s, u"和平里"_s};
const std::vector<QString> kCities{u"北京"_s, u"上海"_s, u"广州"_s, u"深圳"_s,
                                   u"杭州"_s, u"成都"_s, u"武汉"_s, u"西安"_s};
const std::vector<QString> kProvinces{u"北京"_s, u"上海"_s, u"广东"_s, u"浙江"_s,
                                      u"四川"_s, u"湖北"_s, u"陕西"_s};
const std::vector<QString> kNotes{u""_s, u""_s, u"老同学"_s, u"客户，每月联系一次"_s,
                                  u"生日记得发短信"_s, u"Met at the 2003 trade fair"_s,
                                  u"电话常打不通，请发邮件"_s};
const std::vector<QString> kCategories{u"朋友"_s, u"同事"_s, u"客户"_s, u"家人"_s,
                                       u"同学"_s, u""_s};
const std::vector<QString> kMailHosts{u"163.com"_s, u"sina.com"_s, u"qq.com"_s,
                                      u"hotmail.com"_s};

} // namespace

ContactGenerator::ContactGenerator(unsigned seed) : m_random(seed)
{
}

QString ContactGenerator::pick(const std::vector<QString> &list)
{
    return list[size_t(number(0, int(list.size()) - 1))];
}

int ContactGenerator::number(int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(m_random);
}

QString ContactGenerator::digits(int count)
{
    QString s(count, Qt::Uninitialized);
    for (int i = 0; i < count; ++i)
        s[i] = QChar(u'0' + number(0, 9));
    return s;
}

QStringList ContactGenerator::nextFields()
{
    QStringList f;
    f.reserve(kFields);
    const bool chinese = number(0, 9) < 8;
    if (chinese) {
        f << pick(kSurnames) + pick(kGiven) << (number(0, 3) == 0 ? pick(kLatinFirst) : QString());
    } else {
        f << pick(kLatinLast) << pick(kLatinFirst);
    }
    f << pick(kTitles) << pick(kCompanies);
    // Area codes keep their leading zero; that is why cells stay text.
    f << u"0"_s + QString::number(number(10, 999)) + u"-"_s + digits(8);
    f << (number(0, 1) ? u"0"_s + QString::number(number(10, 999)) + u"-"_s + digits(7) : QString());
    f << u"13"_s + digits(9);
    f << (number(0, 2) ? digits(number(6, 10)) : QString());
    f << (number(0, 1) ? u"user"_s + digits(5) + u"@"_s + pick(kMailHosts) : QString());
    f << pick(kCities) + u"市"_s + pick(kStreets) + QString::number(number(1, 999)) + u"号"_s
                 + QString::number(number(1, 30)) + u"栋"_s + QString::number(number(101, 2505))
                 + u"室"_s;
    f << pick(kCities) << pick(kProvinces) << u"0"_s + digits(5) << u"中国"_s;
    f << QString::number(number(1950, 2005)) + u"-"_s + QString::number(number(1, 12)) + u"-"_s
                 + QString::number(number(1, 28));
    f << (number(0, 3) == 0 ? u"http://www.example"_s + digits(3) + u".com.cn"_s : QString());
    f << (number(0, 1) ? digits(number(6, 10)) : QString());
    f << (number(0, 2) ? u"110105"_s + digits(12) : QString());
    f << pick(kNotes) << (number(0, 9) == 0 ? u"*"_s : QString()) << pick(kCategories);
    return f;
}

PackedRow ContactGenerator::nextBody()
{
    for (const QString &field : nextFields())
        m_builder.append(field);
    return m_builder.take();
}

std::vector<PackedRow> ContactGenerator::bodies(int count)
{
    std::vector<PackedRow> rows;
    rows.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        rows.push_back(nextBody());
    return rows;
}
