#include "LocaleContacts.h"

#include <QHash>

#include <stdexcept>

using namespace Qt::StringLiterals;

struct LocaleContacts::Words
{
    QStringList given, family, streets, cities, notes, titles, companies;
    QString country;
    bool familyFirst = false; // the family name goes into the first column alone
};

namespace {

QStringList split(const QString &words)
{
    return words.split(u'|');
}

LocaleContacts::Words words(const QString &given, const QString &family, const QString &streets,
                            const QString &cities, const QString &notes, const QString &titles,
                            const QString &companies, const QString &country, bool familyFirst = false)
{
    return {split(given),  split(family),    split(streets), split(cities), split(notes),
            split(titles), split(companies), country,        familyFirst};
}

} // namespace

// Names, streets and notes as people of each place write them, accents and
// all; common words rather than rare ones, because that is what lists hold.
static const QHash<QString, LocaleContacts::Words> &allWords()
{
    static const QHash<QString, LocaleContacts::Words> table = {
        {u"zh_CN"_s,
         words(u"伟|芳|娜|秀英|敏|静|丽|强|磊|军|洋|勇|艳|杰|娟|涛|明|超|欣|婷|浩然|子涵|雨萱|梓轩"_s,
               u"王|李|张|刘|陈|杨|黄|赵|吴|周|徐|孙|马|朱|胡|郭|何|喻|罗|郑|谢|欧阳"_s,
               u"中山路|人民路|解放路|建设路|长安街|南京东路|和平里|学院路|朝阳门外大街"_s,
               u"北京|上海|广州|深圳|杭州|成都|武汉|西安|南京|重庆"_s,
               u"老同学|客户，每月联系一次|生日记得发短信|周末打电话|大学室友|同事介绍|孩子的老师"_s,
               u"经理|工程师|会计|销售代表|总监|教师|医生"_s,
               u"华信科技有限公司|东方贸易公司|白云电器厂|新世纪软件有限公司|西湖印刷厂"_s, u"中国"_s, true)},
        {u"zh_TW"_s,
         words(u"志明|春嬌|家豪|怡君|冠宇|雅婷|承恩|詩涵|宗翰|美玲|建宏|淑芬"_s,
               u"陳|林|黃|張|李|王|吳|劉|蔡|楊|許|鄭|謝|郭"_s,
               u"忠孝東路|中山北路|民生東路|復興南路|信義路|和平西路|光復路"_s,
               u"臺北|新北|臺中|高雄|臺南|桃園|新竹"_s,
               u"視訊會議|高中同學|客戶，每週聯絡|記得寄賀卡|鄰居|公司同事"_s,
               u"經理|工程師|會計|業務代表|總監|老師|醫師"_s,
               u"台灣電子股份有限公司|大同貿易|宏達科技|新光保險"_s, u"臺灣"_s, true)},
        {u"ja"_s,
         words(u"太郎|花子|健太|さくら|翔太|美咲|大輔|陽菜|拓也|愛|ひろし|ゆき"_s,
               u"佐藤|鈴木|高橋|田中|伊藤|渡辺|山本|中村|小林|加藤|吉田|山田"_s,
               u"本町|中央通り|駅前通り|桜ケ丘|緑町|大手町"_s,
               u"東京|大阪|横浜|名古屋|札幌|福岡|京都|神戸"_s,
               u"大学の友達|取引先|年賀状を送る|同僚|テニス仲間|よろしくお願いします"_s,
               u"部長|課長|エンジニア|営業|教師|医師"_s,
               u"株式会社山田商事|東京電機|さくら銀行|日本システム"_s, u"日本"_s, true)},
        {u"ko"_s,
         words(u"민준|서연|지훈|하은|도윤|지우|현우|수빈|영희|철수|은지|성민"_s,
               u"김|이|박|최|정|강|조|윤|장|임|한|오"_s,
               u"세종대로|테헤란로|강남대로|중앙로|해운대로|명동길"_s,
               u"서울|부산|인천|대구|대전|광주|수원"_s,
               u"대학 동기|거래처|생일 축하 문자|회사 동료|교회 친구|다음 주에 연락"_s,
               u"부장|과장|대리|엔지니어|교사|의사"_s, u"삼성전자|현대상사|한빛소프트|우리은행"_s, u"대한민국"_s,
               true)},
        {u"de"_s,
         words(u"Jürgen|Günter|Jörg|Björn|Käthe|Sören|Hans|Anna|Lena|Tobias|Uwe|Mareike"_s,
               u"Müller|Schmidt|Schröder|Weiß|Bäcker|Köhler|Meyer|Wagner|Fischer|Hoffmann|Groß|Krämer"_s,
               u"Hauptstraße|Bahnhofstraße|Gartenweg|Schloßallee|Lindenstraße|Mühlenweg|Königsallee"_s,
               u"München|Köln|Düsseldorf|Berlin|Hamburg|Nürnberg|Lübeck|Würzburg"_s,
               u"Geschäftspartner|Geburtstag nicht vergessen|Kollege aus Köln|Schulfreund|Rückruf erbeten"_s,
               u"Geschäftsführer|Ingenieur|Verkäufer|Ärztin|Lehrer"_s,
               u"Müller GmbH|Bäckerei Schäfer|Süddeutsche Werke AG|Lübecker Hafen"_s, u"Deutschland"_s)},
        {u"fr"_s,
         words(u"José|Étienne|Hélène|François|Chloé|Jérôme|Zoë|Noël|Amélie|Céline|Léa|Pierre|Marie"_s,
               u"Lefèvre|Dupré|Girard|Bélanger|Côté|Gagné|Ménard|Martin|Bernard|Rousseau|Thériault"_s,
               u"rue de la Gare|avenue des Champs-Élysées|boulevard Saint-Michel|rue Général-Leclerc|place de l'Église|chemin des Prés"_s,
               u"Paris|Orléans|Nîmes|Besançon|Angoulême|Montréal|Québec|Genève|Lyon"_s,
               u"Ancien collègue|Rappeler après les fêtes|Anniversaire en décembre|Client fidèle|Ami d'enfance"_s,
               u"Directeur général|Ingénieur|Comptable|Médecin|Professeur"_s,
               u"Société Générale|Crédit Agricole|Boulangerie Lefèvre|Électricité Dupré"_s, u"France"_s)},
        {u"es"_s,
         words(u"José|María|Jesús|Ángel|Inés|Raúl|Andrés|Lucía|Martín|Sofía|Óscar|Begoña|Carmen"_s,
               u"García|Martínez|Rodríguez|Fernández|López|Gómez|Pérez|Sánchez|Muñoz|Jiménez|Ibáñez|Peña"_s,
               u"Calle Mayor|Avenida de la Constitución|Calle de Alcalá|Paseo de Gracia|Plaza de España|Calle Núñez de Balboa"_s,
               u"Madrid|Málaga|Córdoba|León|Cádiz|Bogotá|México|Logroño|Sevilla"_s,
               u"Compañero de trabajo|Llamar después de las vacaciones|Cumpleaños en junio|Cliente desde 2015|Vecino del 3º"_s,
               u"Director|Ingeniero|Contable|Médico|Profesora"_s,
               u"Telefónica|Construcciones Peña|Panadería García|Ibérica de Transportes"_s, u"España"_s)},
        {u"pt"_s,
         words(u"João|José|Antônio|Conceição|Inês|Sebastião|Luís|Márcia|Cátia|Ana|Paulo|Rosângela"_s,
               u"Gonçalves|Magalhães|Araújo|Simões|Brandão|Fernandes|Conceição|Guimarães|Lopes|Silva"_s,
               u"Rua da Conceição|Avenida Paulista|Travessa do Carmo|Praça da República|Rua São João"_s,
               u"São Paulo|Brasília|Belém|Goiânia|Maceió|Lisboa|Porto|Coimbra"_s,
               u"Colega da faculdade|Ligar amanhã|Aniversário em março|Cliente antigo|Vizinho"_s,
               u"Diretor|Engenheiro|Contabilista|Médica|Professor"_s,
               u"Padaria São João|Construções Simões|Banco do Brasil|Transportes Magalhães"_s, u"Brasil"_s)},
        {u"it"_s,
         words(u"Niccolò|Nicolò|Luca|Giulia|Mattia|Chiara|Francesco|Giovanni|Sofia|Andrea|Elena|Ilaria"_s,
               u"Rossi|Russo|Ferrari|Esposito|Bianchi|Romano|Colombo|Ricci|Marino|Greco|Lucà|Caruso"_s,
               u"Via Roma|Corso Vittorio Emanuele|Via Garibaldi|Piazza del Popolo|Via Cavour|Viale della Libertà"_s,
               u"Roma|Milano|Napoli|Torino|Forlì|Cantù|Bologna|Firenze"_s,
               u"Collega di università|Richiamare lunedì|Compleanno a maggio|Cliente affidabile|Così così"_s,
               u"Direttore|Ingegnere|Commercialista|Medico|Professoressa"_s,
               u"Città Servizi|Caffè Rossi|Società Italiana Gas|Pasticceria Lucà"_s, u"Italia"_s)},
        {u"pl"_s,
         words(u"Łukasz|Małgorzata|Wojciech|Paweł|Agnieszka|Michał|Żaneta|Józef|Katarzyna|Grzegorz|Zofia|Krzysztof"_s,
               u"Nowak|Kowalski|Wiśniewski|Wójcik|Kowalczyk|Kamiński|Lewandowski|Zieliński|Szymański|Woźniak|Dąbrowski|Kozłowski"_s,
               u"ulica Mickiewicza|aleja Solidarności|ulica Piłsudskiego|plac Wolności|ulica Słowackiego|ulica Żeromskiego"_s,
               u"Warszawa|Kraków|Łódź|Wrocław|Poznań|Gdańsk|Szczecin|Białystok"_s,
               u"Kolega z pracy|Zadzwonić w przyszłym tygodniu|Urodziny w maju|Stały klient|Sąsiad z góry"_s,
               u"Dyrektor|Inżynier|Księgowa|Lekarz|Nauczyciel"_s,
               u"Przedsiębiorstwo Budowlane|Piekarnia Wiśniewski|Bank Śląski|Żegluga Gdańska"_s, u"Polska"_s)},
        {u"cs"_s,
         words(u"Jiří|Petr|Jana|Tomáš|Lucie|Martin|Kateřina|Václav|Zuzana|Michal|Božena|Ondřej"_s,
               u"Novák|Svoboda|Novotný|Dvořák|Černý|Procházka|Kučera|Veselý|Horák|Němec|Pokorná|Růžička"_s,
               u"Václavské náměstí|Národní třída|Husova|Palackého|Masarykova|Žižkova"_s,
               u"Praha|Brno|Ostrava|Plzeň|Liberec|Olomouc|České Budějovice|Hradec Králové"_s,
               u"Kolega z práce|Zavolat v pondělí|Narozeniny v září|Stálý zákazník|Soused"_s,
               u"Ředitel|Inženýr|Účetní|Lékař|Učitelka"_s,
               u"Škoda Auto|Pekařství Dvořák|Česká spořitelna|Stavební firma Růžička"_s, u"Česko"_s)},
        {u"tr"_s,
         words(u"Ayşe|Fatma|Mehmet|Mustafa|Çağla|Gülşen|İbrahim|Hüseyin|Özge|Şükrü|Emine|Can"_s,
               u"Yılmaz|Kaya|Demir|Şahin|Çelik|Yıldız|Öztürk|Aydın|Arslan|Doğan|Kılıç|Aslan"_s,
               u"Atatürk Caddesi|İstiklal Caddesi|Cumhuriyet Mahallesi|Gül Sokak|Bağdat Caddesi|Çiçek Sokak"_s,
               u"İstanbul|Ankara|İzmir|Eskişehir|Muğla|Diyarbakır|Şanlıurfa|Bursa"_s,
               u"İş arkadaşı|Pazartesi aranacak|Doğum günü mayısta|Eski müşteri|Komşu"_s,
               u"Müdür|Mühendis|Muhasebeci|Doktor|Öğretmen"_s,
               u"Koç Holding|Öztürk İnşaat|Türk Telekom|Şahin Fırını"_s, u"Türkiye"_s)},
        {u"vi"_s,
         words(u"Anh|Dũng|Hương|Tuấn|Thảo|Hùng|Linh|Phương|Quốc|Ngọc|Đức|Trang"_s,
               u"Nguyễn|Trần|Lê|Phạm|Hoàng|Huỳnh|Phan|Vũ|Võ|Đặng|Bùi|Đỗ"_s,
               u"Đường Lê Lợi|Phố Hàng Bài|Đường Nguyễn Huệ|Đường Trần Hưng Đạo|Phố Huế"_s,
               u"Hà Nội|Hồ Chí Minh|Đà Nẵng|Hải Phòng|Cần Thơ|Huế|Nha Trang"_s,
               u"Bạn học cũ|Gọi lại sau Tết|Sinh nhật tháng năm|Khách hàng thân thiết|Đồng nghiệp"_s,
               u"Giám đốc|Kỹ sư|Kế toán|Bác sĩ|Giáo viên"_s,
               u"Công ty Cổ phần Sữa|Ngân hàng Á Châu|Xây dựng Hòa Bình|Điện máy Xanh"_s, u"Việt Nam"_s)},
        {u"ru"_s,
         words(u"Иван|Алексей|Мария|Наталья|Сергей|Ольга|Дмитрий|Екатерина|Андрей|Татьяна|Юрий|Елена"_s,
               u"Иванов|Смирнов|Кузнецов|Попов|Васильев|Петров|Соколов|Михайлов|Новиков|Фёдоров|Морозов|Волков"_s,
               u"ул. Ленина|Невский проспект|ул. Тверская|пр. Мира|ул. Гагарина|Садовая ул."_s,
               u"Москва|Санкт-Петербург|Новосибирск|Екатеринбург|Казань|Самара|Омск"_s,
               u"Коллега по работе|Позвонить в понедельник|День рождения в мае|Постоянный клиент|Сосед"_s,
               u"Директор|Инженер|Бухгалтер|Врач|Учитель"_s,
               u"ООО Ромашка|Газпром|Сбербанк|Торговый дом Волков"_s, u"Россия"_s)},
        {u"uk"_s,
         words(u"Олександр|Олена|Іван|Оксана|Андрій|Ірина|Юлія|Євген|Наталія|Тарас|Ганна|Богдан"_s,
               u"Шевченко|Коваленко|Бондаренко|Ткаченко|Кравченко|Олійник|Шевчук|Поліщук|Лисенко|Мельник|Ґалаґан|Їжак"_s,
               u"вул. Хрещатик|просп. Перемоги|вул. Шевченка|вул. Франка|площа Ринок|вул. Січових Стрільців"_s,
               u"Київ|Харків|Одеса|Львів|Дніпро|Запоріжжя|Вінниця"_s,
               u"Колега з роботи|Зателефонувати у вівторок|День народження в березні|Постійний клієнт|Сусід"_s,
               u"Директор|Інженер|Бухгалтер|Лікар|Вчителька"_s,
               u"ТОВ Світанок|Укрпошта|Приватбанк|Будівельна компанія Їжак"_s, u"Україна"_s)},
        {u"el"_s,
         words(u"Γιώργος|Μαρία|Νίκος|Ελένη|Δημήτρης|Κατερίνα|Γιάννης|Σοφία|Κώστας|Αναστασία|Παναγιώτης|Δέσποινα"_s,
               u"Παπαδόπουλος|Παπαδοπούλου|Νικολάου|Γεωργίου|Οικονόμου|Δημητρίου|Αντωνίου|Ιωάννου|Βασιλείου"_s,
               u"Οδός Ερμού|Λεωφόρος Συγγρού|Οδός Πανεπιστημίου|Πλατεία Συντάγματος|Οδός Τσιμισκή"_s,
               u"Αθήνα|Θεσσαλονίκη|Πάτρα|Ηράκλειο|Λάρισα|Βόλος|Ιωάννινα"_s,
               u"Συνάδελφος|Τηλεφώνημα τη Δευτέρα|Γενέθλια τον Μάιο|Παλιός πελάτης|Γείτονας"_s,
               u"Διευθυντής|Μηχανικός|Λογιστής|Γιατρός|Δασκάλα"_s,
               u"Ελληνικά Πετρέλαια|Φούρνος Νικολάου|Τράπεζα Πειραιώς|Κατασκευαστική Οικονόμου"_s, u"Ελλάδα"_s)},
        {u"sv"_s,
         words(u"Åsa|Björn|Märta|Göran|Örjan|Lars|Karin|Sven|Ingrid|Håkan|Elin|Ömer"_s,
               u"Andersson|Johansson|Karlsson|Nilsson|Eriksson|Öberg|Åberg|Lindström|Bäckström|Sjöberg|Håkansson|Ström"_s,
               u"Storgatan|Drottninggatan|Kungsgatan|Skolvägen|Östra Långgatan|Åsgatan"_s,
               u"Stockholm|Göteborg|Malmö|Uppsala|Västerås|Örebro|Linköping|Jönköping"_s,
               u"Arbetskamrat|Ring på måndag|Födelsedag i maj|Gammal kund|Granne på våning två"_s,
               u"Chef|Ingenjör|Ekonom|Läkare|Lärare"_s,
               u"Sjöfartsverket|Bäckströms Bageri|Östgöta Bank|Åkeri Öberg"_s, u"Sverige"_s)},
        {u"he"_s,
         words(u"דוד|שרה|משה|רחל|יוסף|מיכל|אברהם|נועה|דניאל|תמר|יעקב|רות"_s,
               u"כהן|לוי|מזרחי|פרץ|ביטון|אברהם|פרידמן|אזולאי|דהן|שפירא"_s,
               u"רחוב הרצל|שדרות רוטשילד|רחוב יפו|רחוב בן יהודה|רחוב ויצמן"_s,
               u"תל אביב|ירושלים|חיפה|באר שבע|נתניה|אשדוד"_s,
               u"חבר מהעבודה|להתקשר ביום שני|יום הולדת במאי|לקוח ותיק|שכן"_s, u"מנהל|מהנדס|רואה חשבון|רופא|מורה"_s,
               u"בנק לאומי|מאפיית כהן|חברת חשמל|תעשיות לוי"_s, u"ישראל"_s)},
    };
    return table;
}

QStringList LocaleContacts::locales()
{
    return {u"zh_CN"_s, u"zh_TW"_s, u"ja"_s, u"ko"_s, u"de"_s, u"fr"_s, u"es"_s, u"pt"_s, u"it"_s,
            u"pl"_s,    u"cs"_s,    u"tr"_s, u"vi"_s, u"ru"_s, u"uk"_s, u"el"_s, u"sv"_s, u"he"_s};
}

static const LocaleContacts::Words &wordsOf(const QString &locale)
{
    const auto found = allWords().constFind(locale);
    if (found == allWords().constEnd())
        throw std::invalid_argument("unknown locale");
    return *found;
}

LocaleContacts::LocaleContacts(const QString &locale, unsigned seed) : m_words(wordsOf(locale)), m_random(seed)
{
}

QString LocaleContacts::pick(const QStringList &list)
{
    return list[std::uniform_int_distribution<qsizetype>(0, list.size() - 1)(m_random)];
}

bool LocaleContacts::chance(int percent)
{
    return std::uniform_int_distribution<int>(0, 99)(m_random) < percent;
}

QString LocaleContacts::digits(int count)
{
    QString s;
    for (int i = 0; i < count; ++i)
        s += QChar(u'0' + std::uniform_int_distribution<int>(0, 9)(m_random));
    return s;
}

// Lists made elsewhere hold a name nearly always, a phone number mostly, the
// rest now and then.
QStringList LocaleContacts::nextFields()
{
    QStringList f(kFields);
    const Words &w = m_words;
    if (w.familyFirst) {
        f[0] = pick(w.family) + pick(w.given);
    } else {
        f[0] = pick(w.family);
        f[1] = pick(w.given);
    }
    if (chance(30))
        f[2] = pick(w.titles);
    if (chance(30))
        f[3] = pick(w.companies);
    if (chance(30))
        f[4] = u"0"_s + digits(2) + u" "_s + digits(7);
    f[6] = u"+"_s + digits(2) + u" "_s + digits(3) + u" "_s + digits(7);
    if (chance(40))
        f[8] = u"user"_s + digits(4) + u"@example.com"_s;
    if (chance(40)) {
        const QString number = QString::number(std::uniform_int_distribution<int>(1, 250)(m_random));
        f[9] = w.familyFirst ? pick(w.streets) + number : pick(w.streets) + u" "_s + number;
        f[10] = pick(w.cities);
        f[12] = digits(5);
        f[13] = w.country;
    } else if (chance(40)) {
        f[10] = pick(w.cities);
    }
    if (chance(20))
        f[14] = u"19"_s + digits(2) + u"-0"_s + digits(1) + u"-1"_s + digits(1);
    if (chance(30))
        f[18] = pick(w.notes);
    return f;
}
