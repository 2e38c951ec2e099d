/*
 * Maps the download list to flat settings keys and back. No row count is stored: rows are numbered
 * from 0, and the first number without a URL key ends the list. Saving rows must therefore leave
 * no gap and no leftover row for load() to run into.
 */
#include "views/DownloadList.h"

#include <QSettings>

namespace {

const QString Group = QStringLiteral("downloadmanager");
const QString PolicyKey = QStringLiteral("removeDownloadsPolicy");
const QString SizeKey = QStringLiteral("size");

// Row 2 and the field "url" give "download_2_url", inside the group the caller has opened.
QString rowKey(int row, const char *field)
{
    return QStringLiteral("download_%1_").arg(row) + QLatin1String(field);
}

} // namespace

DownloadList DownloadList::load(QSettings &settings)
{
    DownloadList list;
    settings.beginGroup(Group);
    list.size = settings.value(SizeKey).toSize();
    list.policy = settings.value(PolicyKey, QStringLiteral("Never")).toString();
    for (int row = 0; settings.contains(rowKey(row, "url")); ++row) {
        DownloadRecord record;
        record.url = settings.value(rowKey(row, "url")).toUrl();
        record.location = settings.value(rowKey(row, "location")).toString();
        record.error = settings.value(rowKey(row, "error")).toInt();
        record.done = settings.value(rowKey(row, "done"), true).toBool();
        // A skipped record does not end the loop, so later rows still load.
        if (!record.url.isEmpty() && !record.location.isEmpty())
            list.records.append(record);
    }
    settings.endGroup();
    return list;
}

void DownloadList::save(QSettings &settings, const QString &policy, const QSize &size,
                        const QList<DownloadRecord> &records, bool writeRows)
{
    settings.beginGroup(Group);
    settings.setValue(PolicyKey, policy);
    settings.setValue(SizeKey, size);
    if (writeRows) {
        for (int row = 0; row < records.size(); ++row) {
            const DownloadRecord &record = records.at(row);
            settings.setValue(rowKey(row, "url"), record.url);
            settings.setValue(rowKey(row, "location"), record.location);
            settings.setValue(rowKey(row, "done"), record.done);
            settings.setValue(rowKey(row, "error"), record.error);
        }
        // Starts just past the last record written: with 3 records and 5 stored rows it removes
        // rows 3 and 4 and stops at 5. Otherwise load() would bring the dropped rows back.
        for (int row = records.size(); settings.contains(rowKey(row, "url")); ++row) {
            for (const char *field : {"url", "location", "done", "error"})
                settings.remove(rowKey(row, field));
        }
    }
    settings.endGroup();
}
