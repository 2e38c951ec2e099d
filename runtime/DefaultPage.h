#pragma once

#include <QObject>
#include <QVariant>

// The "DefaultPage" object of the simulator's start page: tells the page the
// simulator's version.
class DefaultPage : public QObject
{
    Q_OBJECT

public:
    static DefaultPage *instance();

    // The first line of the embedded version file, line end included; empty
    // when the file is missing.
    Q_INVOKABLE QVariant getVersion();

private:
    DefaultPage();
};
