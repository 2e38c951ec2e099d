#ifndef STARTFILECHOICE_H
#define STARTFILECHOICE_H

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QStringList>

// The start file of a web app installed in a folder, chosen as W3C widget
// packaging chooses it: the "src" of config.xml's last content element when
// that names a file inside the folder which the phone's browser can show;
// otherwise the first default start file at the folder's root. Without
// either, problem() says why, beginning with what was wrong with the file
// that config.xml names.
class StartFileChoice
{
    Q_DECLARE_TR_FUNCTIONS(StartFileChoice)

public:
    explicit StartFileChoice(const QString &folder);

    // The start files looked for at an app's root, in this order.
    static const QStringList &defaultStartFiles();

    // Relative to the folder; empty when the app has no start file.
    QString file() const { return m_file; }
    QString problem() const { return m_problem; }
    // Why the file that config.xml names was passed over for a default
    // start file; empty when it was not.
    QString passedOver() const { return m_passedOver; }
    // Every file whose coming or going may change the choice while
    // config.xml stays as it is: the one it names and the default start files.
    QStringList candidates() const;

private:
    // Why `file`, relative to `root`, cannot start the app; empty when it can.
    static QString unusable(const QDir &root, const QString &file);

    QString m_named;
    QString m_file;
    QString m_problem;
    QString m_passedOver;
};

#endif // STARTFILECHOICE_H
