#ifndef LINKCHECKOVERLAY_H
#define LINKCHECKOVERLAY_H

#include <QObject>
#include <QPointer>

class LoaderForm;
class QUrl;
class QWidget;

// The loading overlay over the view whose web link is being asked about:
// nothing else shows until the server answers, which can take seconds.
class LinkCheckOverlay : public QObject
{
    Q_OBJECT

public:
    explicit LinkCheckOverlay(QObject *parent = nullptr);

    // Covers view with the overlay, naming url, its bar busy.
    void showOver(QWidget *view, const QUrl &url);
    void hide();
    bool isShown() const;

private:
    // A child of the view it covers, so it goes with that view.
    QPointer<LoaderForm> m_form;
};

#endif // LINKCHECKOVERLAY_H
