#ifndef KORDANE_CORE_WEBAPPMETADATA_H
#define KORDANE_CORE_WEBAPPMETADATA_H

#include <QString>

// What the current web app's "config.xml" says, for the page objects; each
// is "" when the app has no such value.
QString currentWidgetName();
QString currentWidgetId();
QString currentWidgetVersion();
QString currentWidgetAuthor();
QString currentWidgetAuthorEmail();
QString currentWidgetAuthorHref();
QString currentWidgetDescription();
QString currentWidgetShortName();
QString currentWidgetHeight();
QString currentWidgetWidth();

// The app's preferences as the members of a script object literal, in key
// order: "'key' : 'value', " for each; keys and values are escaped as
// JavaScript strings.
QString widgetPreferencesText();

#endif
