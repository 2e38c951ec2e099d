/*
 * Reads an XML configuration into lists of widget types, platforms and runtime versions, and
 * answers lookups on them. load() fetches the file's bytes and runs parse(), which hands each
 * known element to its own reader. The readers share m_reader, which only moves forward: each
 * starts on its element's start tag and loops with readWithin() up to the matching end tag. An XML
 * error ends these loops quietly and is reported by parse(). After loading, the const lookups work
 * on the filled lists and maps.
 */
#include "core/TorvalineConfiguration.h"

#include "core/FileHelpers.h"

#include <QBuffer>
#include <QFileInfo>
#include <QObject>

namespace {

const QString gWidgetElement = QStringLiteral("widget");
const QString gPlatformElement = QStringLiteral("platform");
// Used in two places with different meanings: a runtime version inside a platform, and an API
// support entry inside a plimapi element. The enclosing reader decides which one applies.
const QString gApiElement = QStringLiteral("api");
const QString gScriptElement = QStringLiteral("script");
const QString gResolutionElement = QStringLiteral("resolution");
const QString gOptionElement = QStringLiteral("option");
const QString gPlimElement = QStringLiteral("plim");
const QString gPlimApiElement = QStringLiteral("plimapi");
const QString gWeblinksElement = QStringLiteral("weblinks");
const QString gUpdateElement = QStringLiteral("update");

} // namespace

TorvalineConfiguration *TorvalineConfiguration::instance()
{
    // A static pointer rather than a static object, so program exit does not run the destructor
    // while other code may still use the configuration.
    static TorvalineConfiguration *configuration = new TorvalineConfiguration;
    return configuration;
}

void TorvalineConfiguration::setFileName(const QString &path)
{
    m_fileName = path;
}

// Returns false with m_errorText set on failure. The readers append to the lists without clearing
// them, so the file is to be loaded once.
bool TorvalineConfiguration::load()
{
    // Read whole before it is parsed, without waiting: a FIFO or a device in
    // the file's place must not hold start-up.
    QByteArray bytes;
    const RegularFileError error = readRegularFileChecked(m_fileName, MaxFileBytes, &bytes);
    // CannotOpen does not say whether the file is absent or merely cannot be opened; exists()
    // tells the two apart for the message.
    if (error == RegularFileError::CannotOpen && !QFileInfo::exists(m_fileName)) {
        m_errorText = QObject::tr("Missing configuration file");
        return false;
    }
    if (error == RegularFileError::CannotOpen) {
        m_errorText = QObject::tr("Open error");
        return false;
    }
    if (error != RegularFileError::None) {
        m_errorText = QObject::tr("Open error") + QLatin1String(": ") + regularFileErrorText(error, m_fileName, MaxFileBytes);
        return false;
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly | QIODevice::Text);
    m_reader.setDevice(&buffer);
    const bool parsed = parse();
    // The buffer is local, so the reader must let go of it before the function returns. This also
    // resets the reader's error, whose text parse() has copied by then.
    m_reader.setDevice(nullptr);
    return parsed;
}

QString TorvalineConfiguration::errorText() const
{
    return m_errorText;
}

bool TorvalineConfiguration::parse()
{
    // Other elements, the root among them, are simply stepped over, so widget and weblinks
    // elements are found at whatever depth they lie.
    while (!m_reader.atEnd() && !m_reader.hasError()) {
        m_reader.readNext();
        if (isStartOf(gWidgetElement)) {
            if (!readWidget())
                return false;
        } else if (isStartOf(gWeblinksElement)) {
            readWeblinks();
        }
    }
    // Nested readers stop at an XML error without reporting it, so it is checked here. What was
    // read before the error is already in the lists.
    if (m_reader.hasError()) {
        m_errorText = QObject::tr("%1").arg(m_reader.errorString());
        return false;
    }
    return true;
}

// Advances by one token and returns false at the end tag of endName, at the end of the document or
// on an error. Tokens of deeper elements pass through too, and callers skip those they do not
// know. The first end tag of that name ends the loop, so an element must not contain another of
// the same name.
bool TorvalineConfiguration::readWithin(const QString &endName)
{
    m_reader.readNext();
    if (m_reader.atEnd() || m_reader.hasError())
        return false;
    return !(m_reader.isEndElement() && m_reader.name() == endName);
}

bool TorvalineConfiguration::isStartOf(const QString &name) const
{
    return m_reader.isStartElement() && m_reader.name() == name;
}

// Works only while the reader stands on a start tag, because the attributes belong to the current
// token. A missing attribute gives an empty text.
QString TorvalineConfiguration::attribute(const QString &name) const
{
    return m_reader.attributes().value(name).toString();
}

bool TorvalineConfiguration::flag(const QString &name) const
{
    // Only the exact text "true" counts: "True", "1" and a missing attribute all give false.
    return m_reader.attributes().value(name) == QLatin1String("true");
}

bool TorvalineConfiguration::readWidget()
{
    WidgetTypeConfig widget;
    widget.type = attribute(QStringLiteral("type"));
    while (readWithin(gWidgetElement)) {
        if (isStartOf(gPlatformElement)) {
            if (!readPlatform(widget))
                return false;
        } else if (isStartOf(gPlimElement)) {
            // Plim data goes into a list of the whole configuration, not into this widget.
            readPlim();
        }
    }
    m_widgetTypes.append(widget);
    return true;
}

// Appends the platform to the widget only when it has been read to its end. A false return stops
// the whole parse, and the widget being read is then not stored either.
bool TorvalineConfiguration::readPlatform(WidgetTypeConfig &widget)
{
    PlatformConfig platform;
    platform.name = attribute(QStringLiteral("name"));
    if (platform.name.isEmpty()) {
        // Without a text the start-up box would end in a bare "Error: ".
        m_errorText = tr("A platform has no name");
        return false;
    }
    // The name from the file serves as the source text of the translation; without a translation
    // tr() returns it unchanged. The lists keep the original name, which the lookups compare with.
    m_displayNames.insert(platform.name, tr(platform.name.toUtf8().constData()));
    platform.userAgent = attribute(QStringLiteral("useragent"));
    while (readWithin(gPlatformElement)) {
        if (isStartOf(gApiElement))
            platform.versions.append(readVersion());
    }
    widget.platforms.append(platform);
    return true;
}

// Reads one api element of a platform. All its attributes are taken before the loop, because
// readWithin() moves the reader off the start tag.
RuntimeVersionConfig TorvalineConfiguration::readVersion()
{
    RuntimeVersionConfig version;
    version.label = attribute(QStringLiteral("label"));
    m_displayNames.insert(version.label, tr(version.label.toUtf8().constData()));
    version.apiFolderName = attribute(QStringLiteral("apifoldername"));
    version.dataFolderName = attribute(QStringLiteral("datafoldername"));
    version.events = flag(QStringLiteral("events"));
    version.disabledControlTabs = attribute(QStringLiteral("disablecontroltabs"));
    version.launchUrl = attribute(QStringLiteral("launchUrl"));
    version.bypassBrin = flag(QStringLiteral("bypasscbrin"));
    version.fileSystemService = flag(QStringLiteral("filesystemservice"));
    while (readWithin(gApiElement)) {
        if (isStartOf(gScriptElement))
            readScripts(version);
        else if (isStartOf(gResolutionElement))
            readResolutions(version);
    }
    return version;
}

void TorvalineConfiguration::readScripts(RuntimeVersionConfig &version)
{
    while (readWithin(gScriptElement)) {
        if (!isStartOf(gOptionElement))
            continue;
        ScriptOption option;
        option.type = attribute(QStringLiteral("type"));
        // Moves the reader to the option's end tag, so the attributes must be read before it.
        // SkipChildElements leaves out nested elements, where the default behaviour would raise an
        // XML error.
        option.path = m_reader.readElementText(QXmlStreamReader::SkipChildElements);
        version.scripts.append(option);
    }
}

void TorvalineConfiguration::readResolutions(RuntimeVersionConfig &version)
{
    while (readWithin(gResolutionElement)) {
        if (!isStartOf(gOptionElement))
            continue;
        ResolutionOption option;
        // Attribute names are matched by case, so spellings such as "istouchDevice" and
        // "touchDeviceurl" have to agree with the file letter by letter.
        option.isTouchDevice = flag(QStringLiteral("istouchDevice"));
        option.landscape = flag(QStringLiteral("landscape"));
        option.portrait = flag(QStringLiteral("portrait"));
        option.homeScreen = flag(QStringLiteral("homescreen"));
        option.skin = attribute(QStringLiteral("skin"));
        option.devices = attribute(QStringLiteral("devices"));
        option.deviceUrl = attribute(QStringLiteral("deviceurl"));
        option.touchDeviceUrl = attribute(QStringLiteral("touchDeviceurl"));
        // Read last for the same reason as in readScripts().
        option.resolution = m_reader.readElementText(QXmlStreamReader::SkipChildElements);
        version.resolutions.append(option);
    }
}

void TorvalineConfiguration::readPlim()
{
    while (readWithin(gPlimElement)) {
        if (!isStartOf(gPlimApiElement))
            continue;
        PlimApiVersion plimApi;
        plimApi.version = attribute(QStringLiteral("version"));
        // The inner loop consumes the end tag of plimapi, so the outer loop goes on with the next
        // sibling.
        while (readWithin(gPlimApiElement)) {
            if (!isStartOf(gApiElement))
                continue;
            PlimApiSupport support;
            support.name = attribute(QStringLiteral("name"));
            support.supported = flag(QStringLiteral("supported"));
            if (!support.name.isEmpty())
                plimApi.apis.append(support);
        }
        m_plimApiVersions.append(plimApi);
    }
}

void TorvalineConfiguration::readWeblinks()
{
    while (readWithin(gWeblinksElement)) {
        if (!isStartOf(gUpdateElement))
            continue;
        const QString os = attribute(QStringLiteral("os"));
        // A missing url is stored as an empty text, so updateLink() gives the same answer for it
        // as for an unknown os.
        m_updateLinks.insert(os, attribute(QStringLiteral("url")));
        m_downloadPages.insert(os, attribute(QStringLiteral("downloadpage")));
    }
}

// Returns a copy of the first widget of this type, or nullopt when there is none.
std::optional<WidgetTypeConfig> TorvalineConfiguration::widgetType(const QString &type) const
{
    for (const WidgetTypeConfig &widget : m_widgetTypes) {
        if (widget.type == type)
            return widget;
    }
    return std::nullopt;
}

QStringList TorvalineConfiguration::platforms(const QString &type) const
{
    QStringList names;
    // Several widget elements may have the same type; their platforms are listed together in file
    // order.
    for (const WidgetTypeConfig &widget : m_widgetTypes) {
        if (widget.type != type)
            continue;
        for (const PlatformConfig &platform : widget.platforms)
            names.append(platform.name);
    }
    return names;
}

// Returns the first match in file order, or null. The pointer leads into m_widgetTypes and must
// not be kept across a change to that list.
const PlatformConfig *TorvalineConfiguration::findPlatform(const QString &type, const QString &platform) const
{
    for (const WidgetTypeConfig &widget : m_widgetTypes) {
        if (widget.type != type)
            continue;
        for (const PlatformConfig &candidate : widget.platforms) {
            if (candidate.name == platform)
                return &candidate;
        }
    }
    return nullptr;
}

const RuntimeVersionConfig *TorvalineConfiguration::findVersion(const QString &type, const QString &platform,
                                                                const QString &version) const
{
    // Only the first platform of that name is searched for the version. The result points into the
    // lists, with the same limit on its lifetime as findPlatform().
    const PlatformConfig *found = findPlatform(type, platform);
    if (!found)
        return nullptr;
    for (const RuntimeVersionConfig &candidate : found->versions) {
        if (candidate.label == version)
            return &candidate;
    }
    return nullptr;
}

QStringList TorvalineConfiguration::versions(const QString &type, const QString &platform) const
{
    QStringList labels;
    if (const PlatformConfig *found = findPlatform(type, platform)) {
        for (const RuntimeVersionConfig &version : found->versions)
            labels.append(version.label);
    }
    return labels;
}

QStringList TorvalineConfiguration::resolutions(const QString &type, const QString &platform,
                                                const QString &version) const
{
    // Stays empty when the type, platform or version is unknown.
    QStringList texts;
    if (const RuntimeVersionConfig *found = findVersion(type, platform, version)) {
        for (const ResolutionOption &option : found->resolutions)
            texts.append(option.resolution);
    }
    return texts;
}

QString TorvalineConfiguration::skinFile(const QString &type, const QString &platform, const QString &version,
                                         const QString &resolution) const
{
    if (const RuntimeVersionConfig *found = findVersion(type, platform, version)) {
        for (const ResolutionOption &option : found->resolutions) {
            // The first option with this resolution wins, whether or not it is for touch devices;
            // deviceSkinFile() tells the two kinds apart.
            if (option.resolution == resolution)
                return option.skin;
        }
    }
    return QString();
}

QString TorvalineConfiguration::deviceSkinFile(const QString &type, const QString &platform, const QString &version,
                                               const QString &resolution, bool touchDevice) const
{
    const RuntimeVersionConfig *found = findVersion(type, platform, version);
    if (!found) {
        // An unknown version falls back to the platform's first one. An unknown platform, or one
        // without versions, gives an empty text.
        const PlatformConfig *entry = findPlatform(type, platform);
        if (!entry || entry->versions.isEmpty())
            return QString();
        found = &entry->versions.first();
    }
    QString skin;
    for (const ResolutionOption &option : found->resolutions) {
        if (option.resolution != resolution)
            continue;
        // An option that fits both resolution and touch kind ends the search at once.
        if (option.isTouchDevice == touchDevice)
            return option.skin;
        // Remembers the first skin of the other touch kind in case no exact match follows. Given a
        // touch option with skin A and then a non-touch option with skin B for one resolution,
        // touchDevice = false returns B; with the first option alone it returns A.
        if (skin.isEmpty())
            skin = option.skin;
    }
    return skin;
}

bool TorvalineConfiguration::isControlTabDisabled(const QString &type, const QString &platform,
                                                  const QString &version, const QString &tabName) const
{
    // Walks the lists itself instead of using findVersion(), so entries that repeat a type,
    // platform or label are all examined, and one that names the tab is enough.
    for (const WidgetTypeConfig &widget : m_widgetTypes) {
        if (widget.type != type)
            continue;
        for (const PlatformConfig &candidate : widget.platforms) {
            if (candidate.name != platform)
                continue;
            for (const RuntimeVersionConfig &runtime : candidate.versions) {
                if (runtime.label == version && runtime.disabledControlTabs.contains(tabName))
                    return true;
            }
        }
    }
    return false;
}

QString TorvalineConfiguration::userAgent(const QString &type, const QString &platform) const
{
    // The stored platform is the name as the file spells it, so it is matched
    // as such and not through its translation.
    if (const PlatformConfig *found = findPlatform(type, platform))
        return found->userAgent;
    return QString();
}

// The version must match exactly, the API name in any case. The first entry with that name
// decides; an unknown version or API counts as not supported.
bool TorvalineConfiguration::isApiSupported(const QString &version, const QString &apiName) const
{
    for (const PlimApiVersion &plimApi : m_plimApiVersions) {
        if (plimApi.version != version)
            continue;
        for (const PlimApiSupport &support : plimApi.apis) {
            if (support.name.compare(apiName, Qt::CaseInsensitive) == 0)
                return support.supported;
        }
    }
    return false;
}

QString TorvalineConfiguration::updateLink(const QString &os) const
{
    return m_updateLinks.value(os);
}

QString TorvalineConfiguration::downloadPage(const QString &os) const
{
    return m_downloadPages.value(os);
}

QString TorvalineConfiguration::displayName(const QString &name) const
{
    // A name that was not registered while loading comes back unchanged, so the result can be
    // shown in either case.
    return m_displayNames.value(name, name);
}
