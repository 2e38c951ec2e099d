/*
 * Checks the helpers that turn resolution, phone mode and runtime version into codes, sizes,
 * forms, script paths and web fonts. The tables set regular values beside unknown ones, to pin
 * down where a helper falls back to 240x320 or Touch and Type and where it does nothing. Helpers
 * such as screenWidthText() are not handed a manager, so a test first builds a WebAppManager, sets
 * it up and then calls them. The program folder is shared by the whole process: initTestCase()
 * sets it, and the font test changes it for a moment and puts it back.
 */
#include "core/ProfileHelpers.h"
#include "widgets/DeviceForms.h"
#include "widgets/FontStandIns.h"

#include "widgets/ScriptedDialogs.h"
#include "core/Platform.h"
#include "core/TorvalineConfiguration.h"
#include "core/WebAppManager.h"

#include <QDir>
#include <QFont>
#include <QFontInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QWebSettings>
#include <QWebView>
#include <QtTest>

class tst_ProfileHelpers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void resolutionFromText_data();
    void resolutionFromText();
    void screenSizes_data();
    void screenSizes();
    void phoneModeFromText_data();
    void phoneModeFromText();
    void unknownPhoneModeCode();
    void currentScreenText_data();
    void currentScreenText();
    void loadDeviceForm_data();
    void loadDeviceForm();
    void loadDeviceFormWithoutParent();
    void scriptPaths();
    void geolocationSupport_data();
    void geolocationSupport();
    void webViewFonts_data();
    void webViewFonts();
    void phoneFamiliesFallToTheStandIn();
};

void tst_ProfileHelpers::initTestCase()
{
    // KORDANE_SOURCE_DIR must name the source tree; if it were unset, the path would begin at
    // /tests.
    TorvalineConfiguration::instance()->setFileName(qEnvironmentVariable("KORDANE_SOURCE_DIR")
                                                    + QStringLiteral("/tests/core/data/configuration.xml"));
    QVERIFY(TorvalineConfiguration::instance()->load());
    Platform::setProgramFolder(QStringLiteral("/opt/kordane"));
}

void tst_ProfileHelpers::resolutionFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code");
    // Tells whether the code's own text equals the input. It is false for the rows that fall back:
    // an empty text becomes Res240x320, which reads 240x320.
    QTest::addColumn<bool>("canonical");
    QTest::newRow("240x320") << "240x320" << int(Res240x320) << true;
    QTest::newRow("320x240") << "320x240" << int(Res320x240) << true;
    QTest::newRow("240x400") << "240x400" << int(Res240x400) << true;
    QTest::newRow("capital X") << "240X320" << int(Res240x320) << false;
    // Shows that a capital X is not accepted at all: the result is 240x320 and not 240x400. The
    // row above cannot tell a match from the fallback.
    QTest::newRow("capital X of another size") << "240X400" << int(Res240x320) << false;
    QTest::newRow("empty") << "" << int(Res240x320) << false;
    // The suffix is not removed by this function. In the form test the same text, given to the
    // manager, does lead to a form.
    QTest::newRow("touch suffix") << "240x400(Touch)" << int(Res240x320) << false;
}

void tst_ProfileHelpers::resolutionFromText()
{
    QFETCH(QString, text);
    QFETCH(int, code);
    QFETCH(bool, canonical);
    QCOMPARE(int(resolutionFromString(text)), code);
    QCOMPARE(resolutionText(ScreenResolution(code)) == text, canonical);
}

void tst_ProfileHelpers::screenSizes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("text");
    // The codes are plain numbers here, so these rows also fix the values behind the enumerators;
    // a new order of them would show up.
    QTest::newRow("240x320") << 0 << 240 << 320 << "240x320";
    QTest::newRow("320x240") << 1 << 320 << 240 << "320x240";
    QTest::newRow("240x400") << 2 << 240 << 400 << "240x400";
    // Codes past either end of the range, 3 and -1, are treated like 0.
    QTest::newRow("unknown code 3") << 3 << 240 << 320 << "240x320";
    QTest::newRow("negative code") << -1 << 240 << 320 << "240x320";
}

void tst_ProfileHelpers::screenSizes()
{
    QFETCH(int, code);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, text);
    QCOMPARE(screenWidthForResolution(code), width);
    QCOMPARE(screenHeightForResolution(code), height);
    QCOMPARE(resolutionText(ScreenResolution(code)), text);
}

void tst_ProfileHelpers::phoneModeFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("font");
    QTest::newRow("touch and type") << "Touch and Type" << int(TouchAndType) << "TT" << "Orvel Sans";
    QTest::newRow("non touch") << "Non touch" << int(NonTouch) << "NT" << "Orvel Sans";
    QTest::newRow("full touch") << "Full Touch" << int(FullTouch) << "FT" << "Orvel Standard Multi";
    // Neither this text nor the two below is an exact mode name, so they end in the fallback
    // TouchAndType. For the last one the small n alone makes the difference.
    QTest::newRow("touch alone") << "Touch" << int(TouchAndType) << "TT" << "Orvel Sans";
    QTest::newRow("ampersand form") << "Touch & Type" << int(TouchAndType) << "TT" << "Orvel Sans";
    QTest::newRow("non touch in lower case") << "non touch" << int(TouchAndType) << "TT" << "Orvel Sans";
}

void tst_ProfileHelpers::unknownPhoneModeCode()
{
    // The cast takes values that have no enumerator; text, folder and font must all fall back to
    // the same mode.
    for (const int code : {3, -1}) {
        QCOMPARE(phoneModeText(PhoneMode(code)), QStringLiteral("Touch and Type"));
        QCOMPARE(phoneModeFolder(PhoneMode(code)), QStringLiteral("TT"));
        QCOMPARE(phoneModeFont(PhoneMode(code)), QStringLiteral("Orvel Sans"));
    }
}

void tst_ProfileHelpers::phoneModeFromText()
{
    QFETCH(QString, text);
    QFETCH(int, mode);
    QFETCH(QString, folder);
    QFETCH(QString, font);
    const PhoneMode parsed = phoneModeFromString(text);
    QCOMPARE(int(parsed), mode);
    QCOMPARE(phoneModeFolder(parsed), folder);
    QCOMPARE(phoneModeFont(parsed), font);
    // Holds for the fallback too: Touch gives TouchAndType, whose text Touch and Type is read back
    // as the same mode. The input text itself need not return.
    QCOMPARE(phoneModeFromString(phoneModeText(parsed)), parsed);
}

void tst_ProfileHelpers::currentScreenText_data()
{
    QTest::addColumn<QString>("resolution");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::newRow("portrait") << "240x320" << "240" << "320";
    QTest::newRow("landscape") << "320x240" << "320" << "240";
    QTest::newRow("tall") << "240x400" << "240" << "400";
    QTest::newRow("unknown") << "1x1" << "240" << "320";
}

void tst_ProfileHelpers::currentScreenText()
{
    QFETCH(QString, resolution);
    QFETCH(QString, width);
    QFETCH(QString, height);
    WebAppManager manager;
    manager.setResolution(resolution);
    QCOMPARE(screenWidthText(), width);
    QCOMPARE(screenHeightText(), height);
}

void tst_ProfileHelpers::loadDeviceForm_data()
{
    QTest::addColumn<QString>("resolution");
    QTest::addColumn<QString>("touchType");
    QTest::addColumn<QString>("form");
    // Empty when the form must load; otherwise the path that the warning must name, made of
    // resolution, mode folder and form name.
    QTest::addColumn<QString>("missingPath");
    QTest::newRow("touch and type") << "240x320" << "Touch and Type" << "optionWindow.ui" << "";
    QTest::newRow("touch alone is touch and type") << "240x320" << "Touch" << "optionWindow.ui" << "";
    QTest::newRow("non touch landscape") << "320x240" << "Non touch" << "optionWindow.ui" << "";
    QTest::newRow("touch suffix removed") << "240x400(Touch)" << "Full Touch" << "optionWindow.ui" << "";
    // Only the spelling (Touch) is removed. In small letters the suffix stays in the path, and the
    // form is not found.
    QTest::newRow("touch suffix in other case") << "240x400(touch)" << "Full Touch" << "optionWindow.ui"
                                                << ":/forms/240x400(touch)/FT/optionWindow.ui";
    QTest::newRow("no full touch forms at 240x320") << "240x320" << "Full Touch" << "optionWindow.ui"
                                                    << ":/forms/240x320/FT/optionWindow.ui";
    QTest::newRow("unknown form") << "240x320" << "Non touch" << "downloads.ui" << ":/forms/240x320/NT/downloads.ui";
    QTest::newRow("form the loader cannot build") << "240x320" << "Touch and Type" << "messageWindow.ui"
                                                  << ":/forms/240x320/TT/messageWindow.ui";
}

void tst_ProfileHelpers::loadDeviceForm()
{
    QFETCH(QString, resolution);
    QFETCH(QString, touchType);
    QFETCH(QString, form);
    QFETCH(QString, missingPath);
    // Has to exist before the form is asked for: it records the warning and answers it, where a
    // real message box would wait for a click.
    ScriptedDialogs dialogs;
    WebAppManager manager;
    manager.setResolution(resolution);
    manager.setTouchType(touchType);
    QWidget parent;
    // The :: is needed because the test slot has the same name and would hide the free function.
    QWidget *loaded = ::loadDeviceForm(form, &parent);
    if (missingPath.isEmpty()) {
        QVERIFY(loaded);
        QCOMPARE(loaded->parentWidget(), &parent);
        // Finding a named child shows that the content of the form was built, and not just an
        // empty widget.
        QVERIFY(loaded->findChild<QLabel *>(QStringLiteral("probeLabel")));
        QVERIFY(dialogs.requests().isEmpty());
        return;
    }
    QCOMPARE(loaded, nullptr);
    QCOMPARE(dialogs.requests().size(), 1);
    QCOMPARE(dialogs.requests().at(0).icon, QMessageBox::Warning);
    QCOMPARE(dialogs.requests().at(0).title, QStringLiteral("Kordane might not work due to error"));
    QCOMPARE(dialogs.requests().at(0).text, QStringLiteral("Cannot find UI file: ") + missingPath);
}

void tst_ProfileHelpers::loadDeviceFormWithoutParent()
{
    ScriptedDialogs dialogs;
    WebAppManager manager;
    // Without a parent even a form name that loads in the table above gives null, and no warning
    // appears, so such a caller learns of it only from the result.
    QCOMPARE(::loadDeviceForm(QStringLiteral("optionWindow.ui"), nullptr), nullptr);
    QCOMPARE(::loadDeviceForm(QStringLiteral("absent.ui"), nullptr), nullptr);
    QVERIFY(dialogs.requests().isEmpty());
}

void tst_ProfileHelpers::scriptPaths()
{
    QCOMPARE(geolocationScriptPath(), QStringLiteral("/opt/kordane/platformservices/api/vesk/geolocation.js"));
    QCOMPARE(dialogBoxScriptPath(), QStringLiteral("/opt/kordane/platformservices/api/vesk/dialog_box.js"));
    QCOMPARE(dialogBoxStylePath(), QStringLiteral("/opt/kordane/platformservices/api/vesk/dialog_box.css"));
    QCOMPARE(platformImagesPath(), QStringLiteral("/opt/kordane/platformservices/api/vesk/images/"));
    QCOMPARE(widgetObjectScriptPath(), QStringLiteral("/opt/kordane/platformservices/api/vesk/widgetobject.js"));
}

void tst_ProfileHelpers::geolocationSupport_data()
{
    QTest::addColumn<QString>("runtimeVersion");
    QTest::addColumn<bool>("supported");
    QTest::newRow("listed version") << "1.0" << true;
    QTest::newRow("unlisted version") << "2.0" << false;
    QTest::newRow("no version") << "" << false;
}

void tst_ProfileHelpers::geolocationSupport()
{
    QFETCH(QString, runtimeVersion);
    QFETCH(bool, supported);
    WebAppManager manager;
    manager.setRuntimeVersion(runtimeVersion);
    QCOMPARE(isGeolocationSupported(), supported);
}

void tst_ProfileHelpers::webViewFonts_data()
{
    QTest::addColumn<bool>("phoneFonts");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("family");
    // The %1 stands for the program folder, a temporary one made anew for each row, and is filled
    // in by webViewFonts().
    const QString folder = QStringLiteral("%1/eff-content-fonts-1.0/AppFonts/");
    QTest::newRow("240x320") << true << 0 << folder + "Orvel Sans";
    QTest::newRow("320x240") << true << 1 << folder + "Orvel Sans";
    QTest::newRow("240x400") << true << 2 << folder + "Orvel Standard Multi";
    // An empty family means that the call must leave the view's settings alone: unlike the screen
    // sizes, an unknown code does not fall back to 240x320.
    QTest::newRow("unknown code") << true << 7 << "";
    // The set-up installs a free family that stands in.
    QTest::newRow("240x320 without the phone's fonts") << false << 0 << "DejaVu Sans";
    QTest::newRow("240x400 without the phone's fonts") << false << 2 << "DejaVu Sans";
    QTest::newRow("unknown code without the phone's fonts") << false << 7 << "";
}

void tst_ProfileHelpers::webViewFonts()
{
    QFETCH(bool, phoneFonts);
    QFETCH(int, code);
    QFETCH(QString, family);
    QTemporaryDir program;
    QVERIFY(program.isValid());
    // The folder stays empty: that it exists is enough for the helper to choose the phone's
    // families.
    if (phoneFonts)
        QVERIFY(QDir().mkpath(program.filePath(QStringLiteral("eff-content-fonts-1.0/AppFonts"))));
    Platform::setProgramFolder(program.path());
    QWebView view;
    QWebSettings *settings = view.page()->settings();
    const QString before = settings->fontFamily(QWebSettings::StandardFont);
    const int sizeBefore = settings->fontSize(QWebSettings::DefaultFontSize);
    applyWebViewFonts(code, &view);
    // Put back before the checks, since a failing QCOMPARE returns at once and would leave the
    // program folder pointing at a deleted one.
    Platform::setProgramFolder(QStringLiteral("/opt/kordane"));
    if (family.isEmpty()) {
        QCOMPARE(settings->fontFamily(QWebSettings::StandardFont), before);
        QCOMPARE(settings->fontSize(QWebSettings::DefaultFontSize), sizeBefore);
        return;
    }
    // Noto Sans, when installed, comes first.
    const QString expected = !phoneFonts && FontStandIns::standInFamily() == QLatin1String("Noto Sans")
        ? QStringLiteral("Noto Sans")
        : phoneFonts ? family.arg(program.path()) : family;
    // With the phone's fonts, code 2 and a program folder /tmp/p this is
    // /tmp/p/eff-content-fonts-1.0/AppFonts/Orvel Standard Multi: the family name is itself a
    // path.
    QCOMPARE(settings->fontFamily(QWebSettings::StandardFont), expected);
    QCOMPARE(settings->fontSize(QWebSettings::DefaultFontSize), 14);
}

void tst_ProfileHelpers::phoneFamiliesFallToTheStandIn()
{
    // The program folder of this test has no phone fonts.
    const QString standIn = FontStandIns::standInFamily();
    QVERIFY2(!standIn.isEmpty(), "the set-up installs fonts-dejavu-core");
    FontStandIns::install();
    FontStandIns::install();
    for (const QString &family : FontStandIns::phoneFamilies()) {
        // QFontInfo tells the family really used, while QFont would only repeat the name asked
        // for.
        QCOMPARE(QFontInfo(QFont(family)).family(), standIn);
        // Installing twice adds no second substitute (Qt keeps them in lower case).
        QCOMPARE(QFont::substitutes(family), QStringList{standIn.toLower()});
    }
}

// Widgets and web views need the QApplication that this macro makes.
QTEST_MAIN(tst_ProfileHelpers)
#include "tst_profilehelpers.moc"
