#include "files/format/PersonName.h"

#include <QStringList>

#include <algorithm>
#include <iterator>

namespace {

// Two-character family names in common use.
const char16_t *const kCompoundFamilyNames[] = {
    u"欧阳", u"司马", u"上官", u"诸葛", u"东方", u"皇甫", u"尉迟", u"公孙", u"慕容", u"长孙",
    u"宇文", u"司徒", u"夏侯", u"轩辕", u"令狐", u"端木", u"独孤", u"南宫", u"西门", u"百里",
    u"呼延", u"赫连", u"澹台", u"公冶", u"宗政", u"濮阳", u"太叔", u"申屠", u"钟离", u"闻人",
    u"万俟", u"淳于", u"单于", u"司空", u"仲孙", u"东郭", u"拓跋", u"第五", u"左丘", u"谷梁",
    u"羊舌", u"微生", u"梁丘", u"公羊", u"颛孙", u"公良", u"漆雕", u"乐正", u"巫马", u"鲜于",
    u"闾丘", u"亓官", u"司寇", u"东门", u"段干", u"公西", u"夹谷", u"呼延", u"歐陽", u"司馬",
    u"諸葛", u"東方", u"長孫", u"夏侯", u"軒轅", u"令狐", u"鍾離", u"南宮",
};

// One-character family names in common use, simplified and traditional.
constexpr char16_t kFamilyNames[] =
    u"王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕丁任沈"
    u"姚卢姜崔钟谭陆汪范金石廖贾夏韦付傅方白邹孟熊秦邱江尹薛闫段雷侯龙史陶黎贺顾毛郝龚邵万钱严覃武戴莫孔向"
    u"汤常温康施文牛樊葛邢安齐易乔伍庞颜倪庄聂章鲁岳翟殷詹申欧耿关兰焦俞左柳甘祝包宁尚符舒阮柯纪梅童凌毕单"
    u"季裴霍涂成苗谷盛曲翁冉骆蓝路游辛靳管柴蒙鲍华喻祁蒲房滕屈饶解牟艾尤阳时穆农司卓古吉缪简车项连芦麦褚娄"
    u"窦戚岑景党宫费卜冷晏席卫米柏宗瞿桂全佟应臧闵苟邬边卞姬师和仇栾隋商刁沙荣巫寇桑郎甄丛仲虞敖巩明佘池查"
    u"麻苑迟邝官封谈匡鞠惠荆乐冀郁胥南班储原栗燕楚鄢劳谌奚皮粟冼蔺楼盘满闻位厉伊仝区郜海阚花权强帅屠豆朴盖"
    u"练廉禹井祖漆巴丰支卿国狄平计索宣晋相初门云容敬来扈晁芮都普阙浦戈伏鹿薄邸雍辜羊乌母裘亓修邰赫杭况那宿"
    u"鲜印逯隆茹诸战慕危玉银亢嵇公哈湛宾戎勾茅利於呼居揭干但尉斯元束檀衣信展阴昝智幸奉植衡富尧闭由洪"
    u"陳張劉黃趙吳孫馬鄭羅謝許韓馮鄧蕭葉蔣蘇魏呂盧鍾譚陸賈韋鄒龍賀顧龔萬錢嚴湯聶魯嶽殷詹歐關蘭喬龐顏"
    u"莊紀畢塗駱藍遊靳鮑華饒艾時農車項連蘆麥婁竇費衛柏臧閔鄔邊師欒隋商沙榮寇甄叢鞏樂冀鄢勞譚藺樓滿聞厲";

bool hasHan(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (QChar::script(c) == QChar::Script_Han)
            return true;
    }
    return false;
}

// Length in UTF-16 units of the first character (a surrogate pair is one).
qsizetype firstCharLength(QStringView text)
{
    return text.size() >= 2 && text[0].isHighSurrogate() && text[1].isLowSurrogate() ? 2 : 1;
}

} // namespace

NameParts splitPersonName(QStringView name)
{
    const QStringView trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return {};
    // "Smith, John" and "张, 伟": an address book's sorting form.
    const qsizetype comma = trimmed.indexOf(u',');
    if (comma > 0 && trimmed.indexOf(u',', comma + 1) < 0 && !trimmed.sliced(comma + 1).trimmed().isEmpty())
        return {trimmed.first(comma).trimmed().toString(), trimmed.sliced(comma + 1).trimmed().toString()};
    const QStringList words = trimmed.toString().simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() > 1 && hasHan(words.first())) {
        // "王 小明", "欧阳 娜娜": Chinese order with a blank after the family name.
        const QStringList rest(std::next(words.begin()), words.end());
        const bool han = std::all_of(rest.begin(), rest.end(), [](const QString &word) { return hasHan(word); });
        return {words.first(), rest.join(han ? QString() : QStringLiteral(" "))};
    }
    if (words.size() > 1)
        return {words.last(), QStringList(words.begin(), std::prev(words.end())).join(QLatin1Char(' '))};
    if (!hasHan(trimmed))
        return {QString(), trimmed.toString()};
    if (trimmed.size() > 2) {
        const QStringView head = trimmed.first(2);
        const bool compound = std::any_of(std::begin(kCompoundFamilyNames), std::end(kCompoundFamilyNames),
                                          [&](const char16_t *family) { return head == QStringView(family); });
        if (compound)
            return {head.toString(), trimmed.mid(2).toString()};
    }
    const qsizetype first = firstCharLength(trimmed);
    return {trimmed.first(first).toString(), trimmed.mid(first).toString()};
}

bool isChinesePersonName(QStringView name)
{
    const QStringView trimmed = name.trimmed();
    for (QChar c : trimmed) {
        if (c.isSurrogate() ? false : QChar::script(c.unicode()) != QChar::Script_Han)
            return false;
    }
    const QStringView head = trimmed.first(std::min<qsizetype>(2, trimmed.size()));
    const bool compound = trimmed.size() >= 3 && std::any_of(std::begin(kCompoundFamilyNames), std::end(kCompoundFamilyNames),
                                                               [&](const char16_t *family) { return head == QStringView(family); });
    if (compound)
        return trimmed.size() <= 4;
    if (trimmed.size() < 2 || trimmed.size() > 3)
        return false;
    return QStringView(kFamilyNames).contains(trimmed.front());
}

NameParts splitDisplayName(QStringView name)
{
    const QStringView trimmed = name.trimmed();
    const bool han = !trimmed.isEmpty() && hasHan(trimmed.first(firstCharLength(trimmed)));
    if (han && !trimmed.contains(u' ') && !trimmed.contains(u'\u3000') && !trimmed.contains(u',')
        && !isChinesePersonName(trimmed))
        return {trimmed.toString(), QString()};
    return splitPersonName(trimmed);
}

QString joinPersonName(QStringView family, QStringView given)
{
    if (family.isEmpty())
        return given.toString();
    if (given.isEmpty())
        return family.toString();
    if (hasHan(family) || hasHan(given))
        return family.toString() + given.toString();
    return given.toString() + QLatin1Char(' ') + family.toString();
}
