#ifndef KORDANE_CORE_SINGLEAPPLICATION_H
#define KORDANE_CORE_SINGLEAPPLICATION_H

#include "core/LocalPeer.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

// A widgets application that runs once per user. A later start hands its
// text to the running instance with sendMessage() and ends; the running one
// emits messageReceived() and raises its activation window.
class SingleApplication : public QApplication
{
    Q_OBJECT

public:
    SingleApplication(const QString &identifier, int &argc, char **argv);

    QString id() const { return m_id; }
    // True when another instance of the same identifier runs for this user.
    bool isRunning();
    bool sendMessage(const QString &message, int timeout = 5000);
    // As sendMessage(), telling apart nobody running, a refusal (its reason
    // in *reason) and a running instance that did not answer in time; see
    // LocalPeer::handOver.
    LocalPeer::HandOver handOver(const QString &message, int timeout, QString *reason, int resultTimeout = 0,
                                 const LocalPeer::Waiting &waiting = {});
    // See LocalPeer::setMessageCheck and LocalPeer::setMessageHandler.
    void setMessageCheck(LocalPeer::MessageCheck check);
    void setMessageHandler(LocalPeer::MessageHandler handler);

    void setActivationWindow(QWidget *window, bool activateOnMessage = true);
    QWidget *activationWindow() const { return m_window; }

public slots:
    // Shows the activation window, restores it when minimised, raises and
    // activates it.
    void activateWindow();

signals:
    void messageReceived(const QString &message);
    void messageRefused(const QString &reason);

private:
    QString m_id;
    LocalPeer *m_peer;
    QPointer<QWidget> m_window;
    QMetaObject::Connection m_activation;
};

#endif
