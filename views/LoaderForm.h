#pragma once

#include "ui_LoaderForm.h"

#include <QWidget>

// The loading overlay of the in-app browser views: the load's progress and
// URL, with a close button on touch phones or a "Stop" soft key otherwise.
class LoaderForm : public QWidget, public Ui::LoaderForm
{
    Q_OBJECT

public:
    explicit LoaderForm(QWidget *parent = nullptr);

    // Lays the overlay out over a view of this size.
    void setFormGeometry(int width, int height);

signals:
    void cancelPageLoad(const QString &type);

protected slots:
    void onCloseClicked();
};
