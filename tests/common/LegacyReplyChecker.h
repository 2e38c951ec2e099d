/*
 * Judges one decoded reply at a time and returns text for the first thing in it that the legacy
 * clients would not accept. check() starts a private checker, which walks down from the outer
 * message through the V8 data into bodies, frames, scripts and value mirrors. Mirrors listed in a
 * reply's "refs" are stored before its body is walked, because the body names them only by handle.
 * The first fault is kept and also ends the walk, since require() answers false once one is
 * recorded. LegacyDebugClient::next() calls check() for messages with a non-empty body and drops
 * those with a fault.
 */
#ifndef KORDANE_TESTS_LEGACYREPLYCHECKER_H
#define KORDANE_TESTS_LEGACYREPLYCHECKER_H

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

// What the real legacy-protocol clients require of every reply: the fields
// their JSON readers take as not optional, per kind of message, body and
// mirror. A reply that lacks one is dropped by those clients (a backtrace
// whose receiver lacks "protoObject" never becomes a reported break), so the
// test client drops it too and names the field.
class LegacyReplyChecker
{
public:
    // V8's property type of a property with a getter or setter.
    static constexpr int AccessorProperty = 3;

    // Rows are keyed by the kind strings passed to require(). A kind with no row yields an empty
    // list there and so passes unchecked, which means a new or renamed kind has to be spelled the
    // same in both places.
    static const QMap<QString, QStringList> &requiredFields()
    {
        // Built once, on the first call; C++ makes that initialisation safe when debugger clients
        // run on threads of their own.
        static const QMap<QString, QStringList> table{
            {"tools reply", {"command", "result"}},
            {"response", {"seq", "type", "request_seq", "command", "success", "running"}},
            {"failed response", {"seq", "type", "request_seq", "success", "message"}},
            {"event", {"seq", "type", "event", "body"}},
            {"handle", {"handle", "type"}},
            {"value", {"handle", "type", "text"}},
            {"object", {"handle", "type", "text", "className", "protoObject", "constructorFunction", "prototypeObject",
                        "properties"}},
            {"function", {"handle", "type", "text", "className", "protoObject", "constructorFunction",
                          "prototypeObject", "properties", "name", "inferredName", "resolved"}},
            {"property", {"name"}},
            {"reference", {"ref"}},
            {"script", {"handle", "type", "id", "lineOffset", "columnOffset", "lineCount", "sourceLength", "scriptType",
                        "compilationType", "text", "context"}},
            {"context", {"handle", "type", "data"}},
            // Their frame reader takes "script" as optional, but the frame
            // is built from it: a frame without one fails the whole break.
            {"frame", {"type", "index", "func", "text", "line", "sourceLineText", "arguments", "locals", "receiver",
                       "scopes", "constructCall", "position", "column", "debuggerFrame", "script"}},
            {"scope reference", {"index", "type"}},
            {"version body", {"V8Version"}},
            {"backtrace body", {"fromFrame", "toFrame", "totalFrames", "frames"}},
            {"scope body", {"type", "index", "frameIndex", "object"}},
            {"scopes body", {"fromScope", "toScope", "totalScopes", "scopes"}},
            {"breakpoint body", {"type", "breakpoint"}},
            {"listbreakpoints body", {"breakpoints"}},
            {"breakpoint info", {"type", "number", "line", "column", "groupId", "hit_count", "active", "condition",
                                 "ignoreCount"}},
            {"afterCompile body", {"script"}},
            {"scriptCollected body", {"script"}},
            {"script id", {"id"}},
            {"break body", {"invocationText", "sourceLine"}},
            {"exception body", {"exception", "uncaught"}},
        };
        return table;
    }

    // The first fault of a message, as "kind at path: what", or empty.
    static QString check(const QJsonObject &message)
    {
        // A fresh checker for each message keeps handles and faults of one reply from affecting
        // the next: a reference has to be met by the refs of its own reply.
        LegacyReplyChecker checker;
        checker.message(message);
        return checker.m_fault;
    }

private:
    // True means "go on": the object has its fields and nothing failed before. Only the presence
    // of a key is tested, so a null value passes. A missing or mistyped nested object arrives here
    // as an empty one and is reported as lacking the first field of its row.
    bool require(const QString &kind, const QJsonObject &object, const QString &path)
    {
        if (!m_fault.isEmpty())
            return false;
        // Fields are tried in table order, so the first absent one is named. For kind "event" at
        // path "data", the object {"seq":1,"type":"event"} gives: event at data lacks "event":
        // {"seq":1,"type":"event"}.
        for (const QString &field : requiredFields().value(kind)) {
            if (!object.contains(field)) {
                // All four texts go into a single arg() call, which fills the places in one pass.
                // With chained calls, a "%1" inside the quoted JSON could be taken for a place to
                // fill.
                m_fault = QStringLiteral("%1 at %2 lacks \"%3\": %4")
                              .arg(kind, path, field, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
                return false;
            }
        }
        return true;
    }

    // Unlike require(), this doesn't tell the caller to stop. Callers may carry on after it,
    // because later faults are ignored and the next require() answers false.
    void fault(const QString &path, const QString &what)
    {
        if (m_fault.isEmpty())
            m_fault = path + QStringLiteral(": ") + what;
    }

    void message(const QJsonObject &message)
    {
        if (!require(QStringLiteral("tools reply"), message, QStringLiteral("message")))
            return;
        // The table only proves that "result" is there; its type needs this separate test.
        if (!message.value("result").isDouble())
            fault(QStringLiteral("result"), QStringLiteral("not a number"));
        const QString command = message.value("command").toString();
        if (command == QLatin1String("version") && !message.value("data").isString())
            fault(QStringLiteral("data"), QStringLiteral("the version is not a string"));
        if (command == QLatin1String("list_tabs")) {
            // Reading past the end of a QJsonArray gives an undefined value, so a tab with too few
            // entries is reported as a fault like one with wrong types. An empty list passes.
            for (const QJsonValue &tab : message.value("data").toArray()) {
                if (!tab.toArray().at(0).isDouble() || !tab.toArray().at(1).isString())
                    fault(QStringLiteral("data"), QStringLiteral("a tab is not [id, \"url\"]"));
            }
        }
        // Other commands, such as attach and detach, are held to "command" and "result" alone.
        if (command == QLatin1String("debugger_command"))
            v8(message.value("data").toObject());
    }

    // Events are recognised by their type; everything else is treated as a response, failed or
    // successful.
    void v8(const QJsonObject &data)
    {
        const QString path = QStringLiteral("data");
        const QString type = data.value("type").toString();
        if (type == QLatin1String("event")) {
            if (!require(QStringLiteral("event"), data, path))
                return;
            // Has to come before event(), whose script check resolves the context handle through
            // m_refs.
            collectRefs(data);
            event(data.value("event").toString(), data.value("body").toObject());
            return;
        }
        // An absent "success" also reads as false. Such a reply takes this branch and is then
        // faulted for the missing field, as the "failed response" row lists it.
        if (!data.value("success").toBool()) {
            require(QStringLiteral("failed response"), data, path);
            return;
        }
        if (!require(QStringLiteral("response"), data, path))
            return;
        if (!data.value("running").isBool())
            fault(path, QStringLiteral("\"running\" is not a boolean"));
        // Refs first here too: the frames, scopes and scripts in the body are resolved against
        // them.
        collectRefs(data);
        responseBody(data.value("command").toString(), data.value("body"));
    }

    void collectRefs(const QJsonObject &data)
    {
        const QJsonArray refs = data.value("refs").toArray();
        // Two passes, because refs may name each other in any order. If refs[0] is a script whose
        // context is handle 9 and refs[1] is that context, checking while storing would report
        // handle 9 as not in the refs. For a repeated handle the later mirror replaces the earlier
        // one.
        for (int i = 0; i < refs.size(); ++i)
            m_refs.insert(refs.at(i).toObject().value("handle").toInt(), refs.at(i).toObject());
        for (int i = 0; i < refs.size(); ++i)
            handle(refs.at(i).toObject(), QStringLiteral("data.refs[%1]").arg(i), false);
    }

    // Events with other names need no more than the fields of the "event" row.
    void event(const QString &name, const QJsonObject &body)
    {
        const QString path = QStringLiteral("data.body");
        if (name == QLatin1String("afterCompile") && require(QStringLiteral("afterCompile body"), body, path))
            script(body.value("script").toObject(), path + QStringLiteral(".script"));
        // A collected script needs only its id, not the full script row that afterCompile asks
        // for.
        if (name == QLatin1String("scriptCollected") && require(QStringLiteral("scriptCollected body"), body, path))
            require(QStringLiteral("script id"), body.value("script").toObject(), path + QStringLiteral(".script"));
        if (name == QLatin1String("break"))
            require(QStringLiteral("break body"), body, path);
        // The references inside the exception's mirror need only be well formed; they don't have
        // to be in the refs.
        if (name == QLatin1String("exception") && require(QStringLiteral("exception body"), body, path))
            value(body.value("exception").toObject(), path + QStringLiteral(".exception"), false);
    }

    // The body comes as a QJsonValue because "scripts" answers with an array, for which the object
    // form is empty. Commands without a branch have no body check.
    void responseBody(const QString &command, const QJsonValue &bodyValue)
    {
        const QString path = QStringLiteral("data.body");
        const QJsonObject body = bodyValue.toObject();
        if (command == QLatin1String("version")) {
            require(QStringLiteral("version body"), body, path);
        } else if (command == QLatin1String("scripts")) {
            const QJsonArray scripts = bodyValue.toArray();
            for (int i = 0; i < scripts.size(); ++i)
                script(scripts.at(i).toObject(), path + QStringLiteral("[%1]").arg(i));
        } else if (command == QLatin1String("backtrace")) {
            if (!require(QStringLiteral("backtrace body"), body, path))
                return;
            const QJsonArray frames = body.value("frames").toArray();
            for (int i = 0; i < frames.size(); ++i)
                frame(frames.at(i).toObject(), path + QStringLiteral(".frames[%1]").arg(i));
        } else if (command == QLatin1String("frame")) {
            frame(body, path);
        } else if (command == QLatin1String("scope")) {
            if (require(QStringLiteral("scope body"), body, path))
                object(body.value("object").toObject(), path + QStringLiteral(".object"), true);
        } else if (command == QLatin1String("scopes")) {
            if (require(QStringLiteral("scopes body"), body, path))
                scopeReferences(body.value("scopes").toArray(), path + QStringLiteral(".scopes"));
        } else if (command == QLatin1String("lookup")) {
            // The key has to be the mirror's own handle in decimal: key "12" goes with
            // "handle":12. LegacyDebugClient::properties() finds its mirrors by that key.
            for (auto it = body.begin(); it != body.end(); ++it) {
                const QJsonObject mirror = it.value().toObject();
                if (QString::number(mirror.value("handle").toInt()) != it.key())
                    fault(path + QLatin1Char('.') + it.key(), QStringLiteral("the handle is not the key"));
                value(mirror, path + QLatin1Char('.') + it.key(), true);
            }
        } else if (command == QLatin1String("evaluate")) {
            // The body of an evaluate reply is itself the mirror, with no wrapper around it.
            value(body, path, true);
        } else if (command == QLatin1String("setbreakpoint") || command == QLatin1String("changebreakpoint")
                   || command == QLatin1String("clearbreakpoint")) {
            require(QStringLiteral("breakpoint body"), body, path);
        } else if (command == QLatin1String("listbreakpoints")) {
            if (!require(QStringLiteral("listbreakpoints body"), body, path))
                return;
            const QJsonArray breakpoints = body.value("breakpoints").toArray();
            for (int i = 0; i < breakpoints.size(); ++i)
                require(QStringLiteral("breakpoint info"), breakpoints.at(i).toObject(),
                        path + QStringLiteral(".breakpoints[%1]").arg(i));
        }
    }

    // A member of the refs: a script, a context or a value.
    void handle(const QJsonObject &mirror, const QString &path, bool referencesInRefs)
    {
        if (!require(QStringLiteral("handle"), mirror, path))
            return;
        const QString type = mirror.value("type").toString();
        if (type == QLatin1String("script"))
            script(mirror, path);
        else if (type == QLatin1String("context"))
            require(QStringLiteral("context"), mirror, path);
        else
            value(mirror, path, referencesInRefs);
    }

    // Used for scripts in the refs as well as those in a body, so a script's context is resolved
    // in both cases.
    void script(const QJsonObject &mirror, const QString &path)
    {
        if (!require(QStringLiteral("script"), mirror, path))
            return;
        const QJsonObject context = resolve(mirror.value("context"), path + QStringLiteral(".context"));
        // An empty context means that resolve() has already recorded the fault. A context whose
        // "data" key is absent reads as undefined rather than null; for one in the refs, handle()
        // reports that through the "context" row.
        if (!context.isEmpty() && (context.value("type").toString() != QLatin1String("context")
                                   || context.value("data").isNull()))
            fault(path + QStringLiteral(".context"), QStringLiteral("not a context with data"));
    }

    // A value's mirror; the references of an object that a body carries
    // name mirrors in the refs, those of an object in the refs may be looked
    // up later.
    void value(const QJsonObject &mirror, const QString &path, bool referencesInRefs)
    {
        const QString type = mirror.value("type").toString();
        // A mirror with "properties" counts as an object whatever its type says. The rest, such as
        // {"handle":5,"type":"number","text":"1"}, need only handle, type and text.
        if (type == QLatin1String("object") || type == QLatin1String("function") || type == QLatin1String("regexp")
            || type == QLatin1String("error") || mirror.contains("properties"))
            object(mirror, path, referencesInRefs);
        else
            require(QStringLiteral("value"), mirror, path);
    }

    // referencesInRefs governs just the three fixed references below. Property values are checked
    // for form alone in both cases, as a client can look up their handles later.
    void object(const QJsonObject &mirror, const QString &path, bool referencesInRefs)
    {
        const bool isFunction = mirror.value("type").toString() == QLatin1String("function");
        // Regular expressions and errors are held to the "object" row; functions have a longer
        // one.
        if (!require(isFunction ? QStringLiteral("function") : QStringLiteral("object"), mirror, path))
            return;
        for (const char *field : {"protoObject", "constructorFunction", "prototypeObject"}) {
            const QString fieldPath = path + QLatin1Char('.') + QLatin1String(field);
            if (referencesInRefs)
                resolve(mirror.value(QLatin1String(field)), fieldPath);
            else
                reference(mirror.value(QLatin1String(field)), fieldPath);
        }
        const QJsonArray properties = mirror.value("properties").toArray();
        for (int i = 0; i < properties.size(); ++i) {
            const QJsonObject property = properties.at(i).toObject();
            const QString propertyPath = path + QStringLiteral(".properties[%1]").arg(i);
            if (!require(QStringLiteral("property"), property, propertyPath))
                return;
            if (!property.value("name").isString() && !property.value("name").isDouble())
                fault(propertyPath, QStringLiteral("the name is neither a string nor a number"));
            // A property either holds its reference under "value" or is the reference itself, as
            // in {"name":"x","ref":7}. LegacyDebugClient::properties() makes the same distinction.
            reference(property.contains("value") ? property.value("value") : QJsonValue(property), propertyPath);
            // The clients show an accessor by its getter and setter.
            if (property.value("propertyType").toInt() == AccessorProperty) {
                // Both are demanded of an accessor: if one is absent, it reads as an empty object
                // and fails for lacking "ref".
                reference(property.value("getter"), propertyPath + QStringLiteral(".getter"));
                reference(property.value("setter"), propertyPath + QStringLiteral(".setter"));
            }
        }
    }

    // Checks form only and doesn't consult m_refs; resolve() adds that step.
    bool reference(const QJsonValue &value, const QString &path)
    {
        if (!require(QStringLiteral("reference"), value.toObject(), path))
            return false;
        if (!value.toObject().value("ref").isDouble()) {
            fault(path, QStringLiteral("\"ref\" is not a number"));
            return false;
        }
        // An inline reference shows its value: without one a client shows
        // the type's name for a regular expression or an error.
        const QString type = value.toObject().value("type").toString();
        if ((type == QLatin1String("regexp") || type == QLatin1String("error")) && !value.toObject().contains("value")) {
            fault(path, QStringLiteral("an inline %1 without its text as \"value\"").arg(type));
            return false;
        }
        return true;
    }

    // The mirror in the refs that a reference names. A reference that
    // carries a type (an inline reference) is all the clients want of the
    // value until they look it up, so it needs none.
    QJsonObject resolve(const QJsonValue &value, const QString &path)
    {
        // An empty object is returned only after a fault has been recorded, so callers can skip
        // their own checks on it without losing an error.
        if (!reference(value, path))
            return QJsonObject();
        if (value.toObject().contains("type"))
            return value.toObject();
        const int ref = value.toObject().value("ref").toInt();
        if (!m_refs.contains(ref)) {
            fault(path, QStringLiteral("names handle %1, which is not in the refs").arg(ref));
            return QJsonObject();
        }
        return m_refs.value(ref);
    }

    // The script has to be resolvable, while the receiver needs only a well-formed reference.
    // "func", "arguments" and "locals" are tested for presence and not looked into.
    void frame(const QJsonObject &frame, const QString &path)
    {
        if (!require(QStringLiteral("frame"), frame, path))
            return;
        reference(frame.value("receiver"), path + QStringLiteral(".receiver"));
        scopeReferences(frame.value("scopes").toArray(), path + QStringLiteral(".scopes"));
        const QJsonObject script = resolve(frame.value("script"), path + QStringLiteral(".script"));
        // This also covers an inline reference, which resolve() hands back as it is: its own type
        // has to be "script".
        if (!script.isEmpty() && script.value("type").toString() != QLatin1String("script"))
            fault(path + QStringLiteral(".script"), QStringLiteral("not a script"));
    }

    void scopeReferences(const QJsonArray &scopes, const QString &path)
    {
        for (int i = 0; i < scopes.size(); ++i)
            require(QStringLiteral("scope reference"), scopes.at(i).toObject(), path + QStringLiteral("[%1]").arg(i));
    }

    // Mirrors of the message being checked, by handle; filled by collectRefs() and read by
    // resolve().
    QMap<int, QJsonObject> m_refs;
    // Empty as long as the message is acceptable. Once set it isn't overwritten, and it makes
    // require() refuse everything after it.
    QString m_fault;
};

#endif
