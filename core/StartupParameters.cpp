#include "core/StartupParameters.h"

#include "core/CommandLineHandler.h"
#include "core/Log.h"

#include <QStringList>
#include <QVector>

namespace {

const int kFieldCount = 14;

QString flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

QString serializeStartupParameters(const StartupParameters &p)
{
    const QStringList fields = {
        flag(p.fromCommandLine), p.webAppPath,           QString::number(p.reserved7), flag(p.reserved6),
        QString::number(p.reserved4), QString::number(p.reserved5), QString::number(p.reserved1),
        QString::number(p.reserved2), QString::number(p.reserved3), flag(p.refresh), flag(p.cloudPreview),
        p.url,                        flag(p.debug),                 QString::number(p.idePort)};
    return fields.join(QLatin1Char(','));
}

bool parseStartupParameters(const QString &text, StartupParameters &parameters)
{
    const QStringList fields = text.split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (fields.size() != kFieldCount)
        return false;
    // Every piece but the path (1) and the URL (11) is a number; booleans are
    // true when their number is not 0.
    QVector<int> numbers(kFieldCount, 0);
    for (int i = 0; i < kFieldCount; ++i) {
        if (i == 1 || i == 11)
            continue;
        bool ok = false;
        numbers[i] = fields.at(i).toInt(&ok, 10);
        if (!ok)
            return false;
    }
    StartupParameters read = parameters;
    read.fromCommandLine = numbers[0] != 0;
    read.webAppPath = fields.at(1);
    read.reserved7 = numbers[2];
    read.reserved6 = numbers[3] != 0;
    read.reserved4 = numbers[4];
    read.reserved5 = numbers[5];
    read.reserved1 = numbers[6];
    read.reserved2 = numbers[7];
    read.reserved3 = numbers[8];
    read.refresh = numbers[9] != 0;
    read.cloudPreview = numbers[10] != 0;
    read.url = fields.at(11);
    read.debug = numbers[12] != 0;
    read.idePort = numbers[13];
    parameters = read;
    return true;
}

bool applyCommandLine(const QStringList &arguments, StartupParameters &parameters, QString &error)
{
    for (int i = 0; i < arguments.size(); ++i)
        WriteLog(3, "main", "commandline arguments %i, value= %s\n", i, arguments.at(i));
    CommandLineHandler handler;
    if (!handler.parse(arguments, error))
        return false;
    parameters.fromCommandLine = true;
    parameters.refresh = false;
    parameters.cloudPreview = handler.mode() == CommandLineHandler::CloudPreview;
    parameters.webAppPath = handler.path();
    parameters.url = handler.url();
    parameters.debug = handler.debug();
    parameters.idePort = handler.port();
    return true;
}
