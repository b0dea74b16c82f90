#include "files/format/ContactFields.h"

namespace {

const char16_t *const kTitles[ContactField::Count] = {
    u"姓(名)", u"名(英文名)", u"职位", u"单位", u"单位电话", u"家庭电话", u"手机",
    u"FQQ号", u"E-mail", u"地址", u"城市", u"省(州)", u"邮编", u"国家",
    u"生日", u"网址", u"QQ号", u"身份证", u"备注", u"私", u"分类项",
};

} // namespace

QString contactFieldTitle(int field)
{
    if (field < 0 || field >= ContactField::Count)
        return {};
    return QString::fromUtf16(kTitles[field]);
}
