#include "core/TextFileCache.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class tst_TextFileCache : public QObject
{
    Q_OBJECT

private slots:
    void readsAgainOnlyWhenTheFileChanged();
};

namespace {

bool writeFile(const QString &path, const QByteArray &data, const QDateTime &modified)
{
    QFile file(path);
    // Flushed first: bytes written after the time is set would stamp it anew.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size() || !file.flush())
        return false;
    return file.setFileTime(modified, QFileDevice::FileModificationTime);
}

} // namespace

void tst_TextFileCache::readsAgainOnlyWhenTheFileChanged()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dialog_box.js"));
    const QDateTime first = QDateTime::currentDateTime().addSecs(-60);
    QVERIFY(writeFile(path, "var a = 1;", first));

    TextFileCache cache;
    QString text;
    QVERIFY(cache.read(path, &text));
    QCOMPARE(text, QStringLiteral("var a = 1;"));

    // Same size and time: the kept text, without reading the file.
    QVERIFY(writeFile(path, "var b = 2;", first));
    QVERIFY(cache.read(path, &text));
    QCOMPARE(text, QStringLiteral("var a = 1;"));

    // Saved again by an editor: read again.
    QVERIFY(writeFile(path, "var b = 2;", first.addSecs(1)));
    QVERIFY(cache.read(path, &text));
    QCOMPARE(text, QStringLiteral("var b = 2;"));
    QVERIFY(writeFile(path, "var c = 33;", first.addSecs(1)));
    QVERIFY(cache.read(path, &text));
    QCOMPARE(text, QStringLiteral("var c = 33;"));

    // Gone: nothing, as for a file that never was.
    QVERIFY(QFile::remove(path));
    text.clear();
    QVERIFY(!cache.read(path, &text));
    QVERIFY(!cache.read(dir.filePath(QStringLiteral("missing.css")), &text));
    QVERIFY(text.isEmpty());
}

QTEST_GUILESS_MAIN(tst_TextFileCache)
#include "tst_textfilecache.moc"
