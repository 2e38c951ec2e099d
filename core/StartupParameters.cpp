/*
 * Carries the start-up record from one instance to another as text, and fills it from the command
 * line. The writer and the reader share no table of fields: they agree only by position in the
 * array, so a change to one needs the same change in the other. Both ways of filling the record
 * check their input before they touch the caller's copy.
 */
#include "core/StartupParameters.h"

#include "core/CommandLineHandler.h"
#include "core/Log.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <QVector>

#include <cmath>
#include <limits>

namespace {

// Must equal the number of values serializeStartupParameters() writes, or the reader refuses the
// writer's own text.
const int kFieldCount = 14;
// Positions of the two texts; every other value is a number.
const int kPathField = 1;
const int kUrlField = 11;

// A JSON number that is a whole int; false for anything else.
bool readInt(const QJsonValue &value, int *number)
{
    if (!value.isDouble())
        return false;
    // JSON numbers are doubles, so 3.0 passes and 3.5 does not. The range is checked before the
    // cast because converting a double outside int's range is undefined.
    const double read = value.toDouble();
    if (read != std::floor(read) || read < std::numeric_limits<int>::min() || read > std::numeric_limits<int>::max())
        return false;
    *number = int(read);
    return true;
}

} // namespace

QString serializeStartupParameters(const StartupParameters &p)
{
    // The order is the format, and the reserved values do not stand in the order of their numbers.
    // Booleans are cast to int because a JSON true is not a number and readInt() would refuse it.
    const QJsonArray fields{int(p.fromCommandLine), p.webAppPath, p.reserved7, int(p.reserved6),
                            p.reserved4,            p.reserved5,  p.reserved1, p.reserved2,
                            p.reserved3,            int(p.refresh), int(p.cloudPreview), p.url,
                            int(p.debug),           p.idePort};
    return QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Compact));
}

bool parseStartupParameters(const QString &text, StartupParameters &parameters)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return false;
    const QJsonArray fields = document.array();
    if (fields.size() != kFieldCount || !fields.at(kPathField).isString() || !fields.at(kUrlField).isString())
        return false;
    // The positions of the two texts stay 0 here and are not read below; the vector keeps the
    // array's own indexes, so numbers[4] is the fifth value, reserved4.
    QVector<int> numbers(kFieldCount, 0);
    for (int i = 0; i < kFieldCount; ++i) {
        if (i != kPathField && i != kUrlField && !readInt(fields.at(i), &numbers[i]))
            return false;
    }
    // Booleans are true when their number is not 0.
    StartupParameters read = parameters;
    read.fromCommandLine = numbers[0] != 0;
    read.webAppPath = fields.at(kPathField).toString();
    read.reserved7 = numbers[2];
    read.reserved6 = numbers[3] != 0;
    read.reserved4 = numbers[4];
    read.reserved5 = numbers[5];
    read.reserved1 = numbers[6];
    read.reserved2 = numbers[7];
    read.reserved3 = numbers[8];
    read.refresh = numbers[9] != 0;
    read.cloudPreview = numbers[10] != 0;
    read.url = fields.at(kUrlField).toString();
    read.debug = numbers[12] != 0;
    read.idePort = numbers[13];
    // Assigned only once every value has been accepted, so a bad last value cannot leave a
    // half-filled record.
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
    // The path is the user's, read in the folder the user started from: a
    // running instance that takes it over works in a folder of its own.
    const QString path = handler.path();
    // Started in /home/user, "app/config.xml" becomes "/home/user/app/config.xml". A text with
    // "://" is kept as it is, since it would otherwise be taken for a relative file name and get
    // the folder put in front.
    parameters.webAppPath = path.isEmpty() || path.contains(QLatin1String("://"))
                                ? path
                                : QFileInfo(path).absoluteFilePath();
    parameters.url = handler.url();
    parameters.debug = handler.debug();
    parameters.idePort = handler.port();
    return true;
}
