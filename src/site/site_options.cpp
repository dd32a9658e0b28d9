/*
 * Turns the command line into a checked SiteOptions, or throws a core::Error whose text is meant
 * for the person starting the site. The options are first declared with their defaults, then Qt
 * parses the arguments, and then each value is read, checked and stored. Paths left out are
 * derived from the data folder, so that folder is settled first.
 */
#include "site/site_options.h"

#include <QCommandLineParser>
#include <QDir>
#include <QHostAddress>
#include <QStandardPaths>

namespace site {

namespace {

// Reads one whole number and checks it against both limits, which are themselves allowed. For the
// port, 0 and 65535 pass, while 65536, "80a" and an empty value all throw the same message with
// the range in it.
int number(const QCommandLineParser& parser, const QString& name, int low, int high) {
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (!ok || value < low || value > high)
        throw core::Error(
            QStringLiteral("--%1: нужно число от %2 до %3").arg(name).arg(low).arg(high));
    return value;
}

} // namespace

SiteOptions SiteOptions::parse(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Сайт программы «Zorbello раскраска»: принимает работы детей, показывает их после "
        "проверки взрослым, раздает раскраски и сообщает о новой версии."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QString defaultData =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
        QStringLiteral("/raskraska-site");
    // Each entry gives the name, the help text, the name of the value and the default. An entry
    // without a value name is a plain switch, read with isSet(). "db", "packs" and "trusted-proxy"
    // have no default here, because the first two depend on the data folder and the third may be
    // absent.
    parser.addOptions({
        {QStringLiteral("data"), QStringLiteral("Папка сайта (по умолчанию %1).").arg(defaultData),
         QStringLiteral("папка"), defaultData},
        {QStringLiteral("db"),
         QStringLiteral("Файл SQLite (по умолчанию site.sqlite в папке сайта) или адрес "
                        "postgresql://пользователь@сервер:порт/база."),
         QStringLiteral("база")},
        {QStringLiteral("packs"),
         QStringLiteral("Папка с раскрасками *.pak (по умолчанию pak в папке сайта)."),
         QStringLiteral("папка")},
        {QStringLiteral("listen"), QStringLiteral("Адрес, на котором ждать запросы."),
         QStringLiteral("адрес"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("port"), QStringLiteral("Порт (0 - любой свободный)."),
         QStringLiteral("порт"), QStringLiteral("8080")},
        {QStringLiteral("threads"), QStringLiteral("Сколько запросов обслуживать одновременно."),
         QStringLiteral("число"), QStringLiteral("16")},
        {QStringLiteral("trusted-proxy"),
         QStringLiteral("Адрес прокси-сервера, которому можно верить (X-Forwarded-For)."),
         QStringLiteral("адрес")},
        {QStringLiteral("uploads-per-hour"),
         QStringLiteral("Сколько рисунков в час принимать с одного адреса."),
         QStringLiteral("число"), QStringLiteral("30")},
        {QStringLiteral("picture-cache"),
         QStringLiteral("Сколько мегабайт картинок одобренных работ держать в памяти (0 - не "
                        "держать)."),
         QStringLiteral("МБ"), QStringLiteral("64")},
        {QStringLiteral("slow-client-seconds"),
         QStringLiteral("Сколько секунд ждать медленного клиента сверх 8 КБ/с."),
         QStringLiteral("секунды"), QStringLiteral("10")},
        {QStringLiteral("connections-per-address"),
         QStringLiteral("Сколько соединений держать открытыми с одного адреса (IPv6: с одной "
                        "сети /64)."),
         QStringLiteral("число"), QStringLiteral("256")},
        {QStringLiteral("connections"),
         QStringLiteral("Сколько соединений держать открытыми всего."), QStringLiteral("число"),
         QStringLiteral("16384")},
        {QStringLiteral("reuse-port"),
         QStringLiteral("Делить порт с другими копиями сайта, которые просят о том же "
                        "(SO_REUSEPORT).")},
        {QStringLiteral("set-password"),
         QStringLiteral("Задать пароль администратора (читается из стандартного ввода) и выйти.")},
    });
    // process() deals with --help, --version and unknown options itself and ends the process for
    // them, so the code below sees only arguments that could be parsed.
    parser.process(arguments);
    if (!parser.positionalArguments().isEmpty())
        throw core::Error(
            QStringLiteral("Лишние аргументы: %1").arg(parser.positionalArguments().join(' ')));

    // The numbers below come from the parser's defaults, not from the initial values in the
    // struct. A default changed in one place has to be changed in the other, and in this table it
    // is a string.
    SiteOptions options;
    // Made absolute at once, so the folder stays the same if the working directory changes later.
    // With "data" given as "site" and a start in /srv, the folder is /srv/site, the database
    // /srv/site/site.sqlite and the packs /srv/site/pak.
    options.dataFolder = QDir::cleanPath(QDir(parser.value(QStringLiteral("data"))).absolutePath());
    options.database = DatabaseAddress::parse(
        parser.isSet(QStringLiteral("db")) ? parser.value(QStringLiteral("db"))
                                           : options.dataFolder + QStringLiteral("/site.sqlite"));
    options.packFolder = parser.isSet(QStringLiteral("packs"))
                             ? QDir(parser.value(QStringLiteral("packs"))).absolutePath()
                             : options.dataFolder + QStringLiteral("/pak");
    options.listen = parser.value(QStringLiteral("listen"));
    // QHostAddress parses addresses and looks up no names, so "localhost" is refused here rather
    // than failing later at bind time.
    if (QHostAddress(options.listen).isNull())
        throw core::Error(QStringLiteral("--listen: нужен IP-адрес, например 127.0.0.1"));
    options.port = number(parser, QStringLiteral("port"), 0, 65535);
    options.threads = number(parser, QStringLiteral("threads"), 1, 1024);
    // The option may be given several times, and each value is checked. The address is kept as
    // QHostAddress writes it, since the context later compares it as text with a peer written the
    // same way.
    for (const QString& proxy : parser.values(QStringLiteral("trusted-proxy"))) {
        const QHostAddress address(proxy);
        if (address.isNull())
            throw core::Error(QStringLiteral("--trusted-proxy: не IP-адрес: %1").arg(proxy));
        options.trustedProxies << address.toString();
    }
    options.uploadsPerHour = number(parser, QStringLiteral("uploads-per-hour"), 1, 10000000);
    options.slowClientSeconds = number(parser, QStringLiteral("slow-client-seconds"), 1, 3600);
    // The one limit besides the port that may be 0, which here means that no pictures are kept.
    // The upper bound is in megabytes; the context turns it into bytes in 64 bits.
    options.pictureCacheMegabytes = number(parser, QStringLiteral("picture-cache"), 0, 65536);
    options.connectionsPerAddress =
        number(parser, QStringLiteral("connections-per-address"), 1, 1000000);
    options.connections = number(parser, QStringLiteral("connections"), 1, 1000000);
    options.reusePort = parser.isSet(QStringLiteral("reuse-port"));
    options.setPassword = parser.isSet(QStringLiteral("set-password"));
    return options;
}

} // namespace site
