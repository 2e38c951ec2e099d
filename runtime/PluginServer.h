#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTcpServer>
#include <QVariant>

// The plug-in event port: outside tools send "key:value,key:value" text to
// 127.0.0.1 and each block that arrives together becomes one event map.
// Nothing is sent back.
class PluginServer : public QTcpServer
{
    Q_OBJECT

public:
    // Blocks of this size or more are refused and their connection dropped:
    // events are a few short pairs.
    static constexpr int MaxBlockSize = 64 * 1024;

    explicit PluginServer(QObject *parent = nullptr);
    ~PluginServer() override;

    // Splits the text at "," into pieces and each piece at its first ":" into
    // key and value (a further ":" ends the value); pieces without ":" carry
    // no pair. Nothing is trimmed; a repeated key keeps its last value.
    static QMap<QString, QVariant> parseEvent(const QString &text);

signals:
    void brinEventTriggered(const QMap<QString, QVariant> &data);

private slots:
    void newConnectionAvailable();
    void dataAvailable();

private:
    // The port listened on, kept for the destructor: 0 when none.
    quint16 m_port = 0;
};
