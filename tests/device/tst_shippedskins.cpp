/*
 * Loads phone skins from the source tree with DeviceSkinParameters and checks that picture, screen
 * rectangle, key areas and page view fit together. Three tests run once per row of skins_data(),
 * landscape() turns one skin, and the last test takes its skins from settings.xml. Where a skin
 * window is needed, the parameters are loaded first, the DeviceSkin is built from them, and a view
 * is then set on it. The folders come from the KORDANE_SOURCE_DIR environment variable, so it has
 * to be set.
 */
#include "device/DeviceSkin.h"
#include "device/DeviceSkinParameters.h"
#include "device/PhoneKeys.h"
#include "device/QDeviceSkinEvent.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// Compared with single pixels of the grabbed window, so it has to differ from what the skin
// pictures show next to the screen.
const QColor ViewColour(255, 0, 255);

// Takes the place of the page view and keeps the key codes DeviceSkin sends it, in order of
// arrival.
class RecordingView : public QWidget
{
public:
    QList<int> pressed;

protected:
    bool event(QEvent *event) override
    {
        // The cast relies on this event number being used for QDeviceSkinEvent objects; returning
        // true ends the handling here.
        if (event->type() == QEvent::Type(EventSkinKeyPress)) {
            pressed.append(static_cast<QDeviceSkinEvent *>(event)->keyCode());
            return true;
        }
        return QWidget::event(event);
    }
};

QString skinFolder(const QString &name)
{
    return qEnvironmentVariable("KORDANE_SOURCE_DIR") + QStringLiteral("/resources/files/skins/") + name;
}

} // namespace

class tst_ShippedSkins : public QObject
{
    Q_OBJECT

    void skins_data();

private slots:
    void loadsWithoutMessage_data() { skins_data(); }
    void loadsWithoutMessage();
    void viewSitsOnTheScreen_data() { skins_data(); }
    void viewSitsOnTheScreen();
    void everyPhoneKeyIsReachable_data() { skins_data(); }
    void everyPhoneKeyIsReachable();
    void landscape();
    void everySkinOfTheSettingsLoads();
};

void tst_ShippedSkins::skins_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("resolution");
    QTest::addColumn<bool>("nonTouch");
    QTest::newRow("240x320 non-touch") << QStringLiteral("vesk_240x320_nt") << QSize(240, 320) << true;
    QTest::newRow("240x320 touch and type") << QStringLiteral("vesk_240x320_tt") << QSize(240, 320) << false;
    QTest::newRow("240x400 full touch") << QStringLiteral("vesk_240x400_ft") << QSize(240, 400) << false;
    // Also a portrait skin, although its screen is wider than high: loadsWithoutMessage() expects
    // portrait for each row.
    QTest::newRow("320x240 non-touch") << QStringLiteral("vesk_320x240_nt") << QSize(320, 240) << true;
}

void tst_ShippedSkins::loadsWithoutMessage()
{
    QFETCH(QString, name);
    QFETCH(QSize, resolution);

    DeviceSkinParameters p;
    QString message;
    QVERIFY2(p.load(skinFolder(name), &message), qPrintable(message));
    QVERIFY2(message.isEmpty(), qPrintable(message));
    QCOMPARE(p.screen.size(), resolution);
    QVERIFY2(p.loadDownImage(&message), qPrintable(message));
    QCOMPARE(p.downImage.size(), p.upImage.size());
    QVERIFY(p.upImage.hasAlphaChannel());
    // QRect::contains() counts the edges as inside, so the picture must leave at least 2 pixels
    // around the screen.
    QVERIFY(QRect(QPoint(0, 0), p.upImage.size()).contains(p.screen.adjusted(-2, -2, 2, 2)));
    QVERIFY(p.portrait);
    // Transparent outside the rounded body, opaque on the screen.
    QCOMPARE(qAlpha(p.upImage.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(p.upImage.pixel(p.screen.center())), 255);
}

void tst_ShippedSkins::viewSitsOnTheScreen()
{
    QFETCH(QString, name);
    QFETCH(QSize, resolution);

    DeviceSkinParameters p;
    QString message;
    QVERIFY2(p.load(skinFolder(name), &message), qPrintable(message));
    QWidget owner;
    auto *skin = new DeviceSkin(p, &owner);
    skin->applyPortraitLayout();
    auto *view = new QWidget;
    view->setParent(skin, Qt::SubWindow);
    // A child widget leaves its background unpainted without this, and the grab would show the
    // skin there instead of ViewColour.
    view->setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, ViewColour);
    view->setPalette(palette);
    skin->setView(view);

    QCOMPARE(view->geometry(), p.screen);
    QCOMPARE(view->size(), resolution);
    // grab() renders the owner and its children without showing them. The owner is not resized
    // here, so the size check also proves that the skin gave its window the picture's size.
    const QImage shot = owner.grab().toImage();
    QCOMPARE(shot.size(), p.upImage.size());
    QCOMPARE(shot.pixelColor(p.screen.topLeft()), ViewColour);
    QCOMPARE(shot.pixelColor(p.screen.bottomRight()), ViewColour);
    // QRect's bottomRight() is the last pixel inside, so one pixel further out on the diagonal
    // must already be skin.
    QVERIFY(shot.pixelColor(p.screen.topLeft() - QPoint(1, 1)) != ViewColour);
    QVERIFY(shot.pixelColor(p.screen.bottomRight() + QPoint(1, 1)) != ViewColour);
}

void tst_ShippedSkins::everyPhoneKeyIsReachable()
{
    QFETCH(QString, name);
    QFETCH(bool, nonTouch);

    DeviceSkinParameters p;
    QString message;
    QVERIFY2(p.load(skinFolder(name), &message), qPrintable(message));
    QWidget owner;
    auto *skin = new DeviceSkin(p, &owner);
    skin->applyPortraitLayout();
    auto *view = new RecordingView;
    view->setParent(skin, Qt::SubWindow);
    skin->setView(view);

    QList<int> codes = { PhoneKeyLeftSoft, PhoneKeyRightSoft, PhoneKeyKeyboard };
    if (nonTouch)
        codes << PhoneKeySelect << PhoneKeyRight << PhoneKeyLeft << PhoneKeyDown << PhoneKeyUp;
    for (int code : qAsConst(codes)) {
        const auto area = std::find_if(p.areas.cbegin(), p.areas.cend(),
                                       [code](const SkinKeyArea &a) { return a.keyCode == code; });
        QVERIFY2(area != p.areas.cend(), qPrintable(QString::number(code, 16)));
        // The middle of the area's first band lies inside it, whatever its shape.
        const QRegion region(area->polygon.size() == 2 ? QRegion(QRect(area->polygon.at(0), area->polygon.at(1)))
                                                      : QRegion(area->polygon, Qt::OddEvenFill));
        const QPoint inside = region.begin()->center();
        // Emptied per key, so that one click must give exactly one press.
        view->pressed.clear();
        QTest::mouseClick(skin, Qt::LeftButton, Qt::NoModifier, inside);
        QCOMPARE(view->pressed, QList<int>({ code }));
    }
    // No key lies under the page view, where the view would take its clicks.
    for (const SkinKeyArea &area : qAsConst(p.areas))
        QVERIFY2(!p.screen.intersects(area.polygon.boundingRect()), qPrintable(area.name));
}

void tst_ShippedSkins::landscape()
{
    DeviceSkinParameters p;
    QString message;
    QVERIFY2(p.load(skinFolder(QStringLiteral("vesk_240x400_ft")), &message), qPrintable(message));
    QVERIFY(p.landscape);
    QWidget owner;
    auto *skin = new DeviceSkin(p, &owner);
    auto *view = new QWidget;
    view->setParent(skin, Qt::SubWindow);
    skin->setView(view);
    skin->applyLandscapeLayout();
    QCOMPARE(skin->size(), p.upImage.size().transposed());
    QCOMPARE(view->size(), QSize(400, 240));
    // Turned against the clock, the screen's top becomes its left and its right edge becomes its
    // top. With a picture 300 wide and a screen spanning x 10 to 249, y is 300 - 249 - 1 = 50.
    QCOMPARE(view->pos(), QPoint(p.screen.top(), p.upImage.width() - p.screen.right() - 1));
}

void tst_ShippedSkins::everySkinOfTheSettingsLoads()
{
    const QString files = qEnvironmentVariable("KORDANE_SOURCE_DIR") + QStringLiteral("/resources/files");
    QFile settings(files + QStringLiteral("/settings.xml"));
    QVERIFY(settings.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&settings);
    QStringList skins;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.attributes().hasAttribute(QStringLiteral("skin")))
            skins << xml.attributes().value(QStringLiteral("skin")).toString();
    }
    // atEnd() is also true after a parse error, so a broken file would otherwise just give a
    // shorter list.
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QVERIFY(!skins.isEmpty());
    for (QString skin : qAsConst(skins)) {
        skin.replace(QStringLiteral("$TORVALINEPATH"), files);
        DeviceSkinParameters p;
        QString message;
        QVERIFY2(p.load(skin, &message), qPrintable(message));
    }
}

QTEST_MAIN(tst_ShippedSkins)
#include "tst_shippedskins.moc"
