/*
 * Hands one JSON reply per data row to LegacyReplyChecker::check and compares the fault text that
 * comes back. Most replies are pasted together from shared pieces: Object, Refs and ScriptRefs
 * hold the mirrors, frame() builds a backtrace body and response() wraps a body in its envelope. A
 * faulty row is usually a good reply with one field cut out or changed by replace(), so the
 * spelling in the pieces and in the rows has to stay the same. Changing a shared piece therefore
 * means checking the rows that edit it.
 */
#include "tests/common/LegacyReplyChecker.h"

#include <QJsonDocument>
#include <QtTest>

// The test client's reading of the legacy protocol is as strict as the real
// client's: each row is a reply that client accepts, or one it drops, with
// the field it names.
class tst_LegacyReplyChecker : public QObject
{
    Q_OBJECT

private slots:
    void repliesAreCheckedAsTheRealClientReadsThem_data();
    void repliesAreCheckedAsTheRealClientReadsThem();
};

namespace {
// %1 is filled by QByteArray::replace with the row's handle, 20 or -20. The handles 30, 31 and 1
// are found in Refs. The property's 40 is not, and the reply is still accepted, so a property
// value may name a handle the refs do not hold.
const char *const Object = "{\"handle\":%1,\"type\":\"object\",\"className\":\"Object\",\"text\":\"#<Object>\","
                           "\"protoObject\":{\"ref\":30},\"constructorFunction\":{\"ref\":31},"
                           "\"prototypeObject\":{\"ref\":1},\"properties\":[{\"name\":\"x\",\"propertyType\":1,\"ref\":40}]}";
// Resolves the three handles that Object names. The function in turn names 50, 51 and 52, which
// are not listed, so the refs need not be complete for their own entries. The function has to stay
// last and end in "resolved", because one row cuts it out from its handle to the end of the array.
const char *const Refs = "[{\"handle\":1,\"type\":\"undefined\",\"text\":\"undefined\"},"
                         "{\"handle\":30,\"type\":\"null\",\"text\":\"null\"},"
                         "{\"handle\":31,\"type\":\"function\",\"className\":\"Function\",\"text\":\"function Object() {}\","
                         "\"protoObject\":{\"ref\":50},\"constructorFunction\":{\"ref\":51},\"prototypeObject\":{\"ref\":52},"
                         "\"properties\":[],\"name\":\"Object\",\"inferredName\":\"\",\"resolved\":true}]";

// Wraps a body in a successful response. Both body and refs are pasted in as raw JSON. With refs
// left at "[]", a bare handle that must be resolved is a fault, which several rows rely on.
QByteArray response(const QByteArray &command, const QByteArray &body, const QByteArray &refs = "[]")
{
    return "{\"command\":\"debugger_command\",\"result\":0,\"data\":{\"seq\":3,\"type\":\"response\",\"request_seq\":7,"
           "\"command\":\"" + command + "\",\"success\":true,\"running\":false,\"body\":" + body + ",\"refs\":" + refs
        + "}}";
}

// The script handle 8 that every frame names, with its context.
const char *const ScriptRefs = "{\"handle\":8,\"type\":\"script\",\"id\":1,\"lineOffset\":0,\"columnOffset\":0,"
                               "\"lineCount\":3,\"sourceLength\":9,\"scriptType\":2,\"compilationType\":1,"
                               "\"text\":\"http://1/1\",\"context\":{\"ref\":9}},"
                               "{\"handle\":9,\"type\":\"context\",\"data\":\"page,1\"}";

// The caller chooses the receiver: a bare {"ref":20} or an inline reference with its type. The
// script is a bare reference to 8, so an accepted backtrace also needs ScriptRefs, while func
// carries its type and name inline and its handle 21 is in no refs.
QByteArray frame(const QByteArray &receiver)
{
    return "{\"fromFrame\":0,\"toFrame\":1,\"totalFrames\":1,\"frames\":[{\"type\":\"frame\",\"index\":0,"
           "\"script\":{\"ref\":8},"
           "\"receiver\":" + receiver + ",\"func\":{\"ref\":21,\"type\":\"function\",\"name\":\"tick\"},"
           "\"constructCall\":false,\"debuggerFrame\":false,\"arguments\":[],\"locals\":[],\"position\":4,\"line\":7,"
           "\"column\":4,\"sourceLineText\":\"x\",\"scopes\":[{\"type\":1,\"index\":0}],\"text\":\"#00 tick()\"}]}";
}
} // namespace

void tst_LegacyReplyChecker::repliesAreCheckedAsTheRealClientReadsThem_data()
{
    QTest::addColumn<QByteArray>("reply");
    // A fragment that the reported fault must contain. A null string marks a reply that has to be
    // accepted.
    QTest::addColumn<QString>("fault");
    QTest::newRow("attach") << QByteArray("{\"command\":\"attach\",\"result\":0}") << QString();
    QTest::newRow("attach without result") << QByteArray("{\"command\":\"attach\"}") << "lacks \"result\"";
    QTest::newRow("version as a number") << QByteArray("{\"command\":\"version\",\"result\":0,\"data\":0.1}")
                                         << "the version is not a string";
    // Written out in full, because response() puts "running" into every reply.
    QTest::newRow("response without running")
        << QByteArray("{\"command\":\"debugger_command\",\"result\":0,\"data\":{\"seq\":3,\"type\":\"response\","
                      "\"request_seq\":7,\"command\":\"version\",\"success\":true,\"body\":{\"V8Version\":\"1\"}}}")
        << "lacks \"running\"";
    // Command and body are absent here as well, yet the message is what must be reported.
    QTest::newRow("failure without message")
        << QByteArray("{\"command\":\"debugger_command\",\"result\":0,\"data\":{\"seq\":3,\"type\":\"response\","
                      "\"request_seq\":7,\"success\":false,\"running\":true}}")
        << "lacks \"message\"";
    // ScriptRefs is two objects joined by a comma without brackets, so that a row can put another
    // mirror in front of them. The receiver carries its type, and its handle 20 needs no entry in
    // the refs.
    QTest::newRow("backtrace with a reference receiver")
        << response("backtrace", frame("{\"ref\":20,\"type\":\"object\"}"), "[" + QByteArray(ScriptRefs) + "]")
        << QString();
    // What the real client refused: the receiver's mirror in the refs lacked
    // its prototype.
    QTest::newRow("receiver mirror without protoObject")
        << response("backtrace", frame("{\"ref\":20}"),
                    "[{\"handle\":20,\"className\":\"Window\",\"text\":\"#<Window>\",\"type\":\"object\",\"properties\":[]},"
                        + QByteArray(ScriptRefs) + "]")
        << "object at data.refs[0] lacks \"protoObject\"";
    QTest::newRow("frame without sourceLineText")
        << response("backtrace", frame("{\"ref\":20}").replace("\"sourceLineText\":\"x\",", ""), "[" + QByteArray(ScriptRefs) + "]")
        << "lacks \"sourceLineText\"";
    // Code without a URL once came without a script: the client failed on the frame and never reported the break.
    QTest::newRow("frame without script")
        << response("backtrace", frame("{\"ref\":20}").replace("\"script\":{\"ref\":8},", ""), "[" + QByteArray(ScriptRefs) + "]")
        << "frame at data.body.frames[0] lacks \"script\"";
    // The refs are empty, so the receiver's handle 20 is missing too, but the fault has to name
    // the script's 8.
    QTest::newRow("frame script not in the refs") << response("backtrace", frame("{\"ref\":20}"))
                                                  << "names handle 8, which is not in the refs";
    QTest::newRow("evaluated object") << response("evaluate", QByteArray(Object).replace("%1", "20"), Refs) << QString();
    // All of 30, 31 and 1 are missing here. The fault must name 30, the protoObject, which comes
    // first in the object.
    QTest::newRow("evaluated object whose prototype is not in the refs")
        << response("evaluate", QByteArray(Object).replace("%1", "20"), "[]") << "names handle 30, which is not in the refs";
    // mid() keeps the text from the function's handle to the end of Refs. replace() then turns the
    // tail ,"resolved":true}] into }, which drops the field and the array's closing bracket
    // together and leaves a single valid object as the body.
    QTest::newRow("function without resolved")
        << response("evaluate", QByteArray(Refs).mid(QByteArray(Refs).indexOf("{\"handle\":31")).replace(",\"resolved\":true}]", "}"),
                    Refs)
        << "function at data.body lacks \"resolved\"";
    // A lookup body is an object keyed by handle, so the key 20 becomes a step in the reported
    // path.
    QTest::newRow("property without name")
        << response("lookup", "{\"20\":" + QByteArray(Object).replace("%1", "20").replace("\"name\":\"x\",", "") + "}", Refs)
        << "property at data.body.20.properties[0] lacks \"name\"";
    // The scope's own object has a negative handle, which must be accepted like a positive one.
    QTest::newRow("scope object") << response("scope", "{\"type\":1,\"index\":0,\"frameIndex\":0,\"object\":"
                                                           + QByteArray(Object).replace("%1", "-20") + "}",
                                              Refs)
                                  << QString();
    // Inline references carry what the client shows: nothing to find in the refs.
    QTest::newRow("scope object with inline references")
        << response("scope", "{\"type\":0,\"index\":1,\"frameIndex\":0,\"object\":"
                             + QByteArray(Object)
                                   .replace("%1", "-20")
                                   .replace("{\"ref\":30}", "{\"ref\":30,\"type\":\"null\"}")
                                   .replace("{\"ref\":31}", "{\"ref\":31,\"type\":\"function\"}")
                                   .replace("{\"ref\":1}", "{\"ref\":1,\"type\":\"undefined\"}")
                                   .replace("\"propertyType\":1,\"ref\":40",
                                            "\"value\":{\"ref\":40,\"type\":\"object\",\"className\":\"Array\"}")
                             + "}")
        << QString();
    // The value has a type but no handle. The reported path ends at the property itself and does
    // not mention "value".
    QTest::newRow("inline property value without ref")
        << response("scope", "{\"type\":0,\"index\":1,\"frameIndex\":0,\"object\":"
                             + QByteArray(Object).replace("%1", "-20").replace("\"propertyType\":1,\"ref\":40",
                                                                             "\"value\":{\"type\":\"number\"}")
                             + "}",
                    Refs)
        << "reference at data.body.object.properties[0] lacks \"ref\"";
    // The setter points at handle 1, the undefined entry of Refs: an accessor without a setter
    // function still has to name one. Handle 41 is not in the refs, and that is accepted.
    QTest::newRow("accessor with its getter and setter")
        << response("lookup", "{\"20\":" + QByteArray(Object).replace("%1", "20").replace(
                                  "\"propertyType\":1,\"ref\":40",
                                  "\"propertyType\":3,\"ref\":41,\"getter\":{\"ref\":41},\"setter\":{\"ref\":1}") + "}",
                    Refs)
        << QString();
    // The missing setter is reported as a reference without "ref" at the setter's path, not as a
    // property that lacks "setter".
    QTest::newRow("accessor without its setter")
        << response("lookup", "{\"20\":" + QByteArray(Object).replace("%1", "20").replace(
                                  "\"propertyType\":1,\"ref\":40", "\"propertyType\":3,\"ref\":41,\"getter\":{\"ref\":41}") + "}",
                    Refs)
        << "reference at data.body.20.properties[0].setter lacks \"ref\"";
    // Refs resolves the object's other handles, so the inline value is the only thing left to
    // object to.
    QTest::newRow("inline regular expression without its text")
        << response("scope", "{\"type\":0,\"index\":1,\"frameIndex\":0,\"object\":"
                             + QByteArray(Object).replace("%1", "-20").replace(
                                   "\"propertyType\":1,\"ref\":40", "\"value\":{\"ref\":40,\"type\":\"regexp\"}")
                             + "}",
                    Refs)
        << "an inline regexp without its text";
    // Only the property's name matches "x" with its quotes, so it becomes the number 0. If the
    // name in Object changed, replace() would find nothing and the row would pass without trying a
    // number.
    QTest::newRow("array element named by a number")
        << response("lookup", "{\"20\":" + QByteArray(Object).replace("%1", "20").replace("\"x\"", "0") + "}", Refs)
        << QString();
    QTest::newRow("property named by neither string nor number")
        << response("lookup", "{\"20\":" + QByteArray(Object).replace("%1", "20").replace("\"x\"", "null") + "}", Refs)
        << "the name is neither a string nor a number";
    // The body is a plain array of scripts. Compared with the script in ScriptRefs, this one has
    // no context reference.
    QTest::newRow("script without context")
        << response("scripts", "[{\"handle\":2,\"type\":\"script\",\"id\":1,\"lineOffset\":0,\"columnOffset\":0,"
                               "\"lineCount\":3,\"sourceLength\":9,\"scriptType\":2,\"compilationType\":0,\"text\":\"a.js\"}]")
        << "lacks \"context\"";
    QTest::newRow("breakpoint list without hit count")
        << response("listbreakpoints", "{\"breakpoints\":[{\"type\":\"scriptName\",\"number\":1,\"line\":2,\"column\":0,"
                                       "\"groupId\":0,\"active\":true,\"condition\":null,\"ignoreCount\":0}]}")
        << "lacks \"hit_count\"";
    // Events have no request_seq and no refs here. The script is present but empty, so the path
    // leads to it and the fault names its id.
    QTest::newRow("collected script without id")
        << QByteArray("{\"command\":\"debugger_command\",\"result\":0,\"data\":{\"seq\":1,\"type\":\"event\","
                      "\"event\":\"scriptCollected\",\"success\":true,\"running\":true,\"body\":{\"script\":{}}}}")
        << "script id at data.body.script lacks \"id\"";
    QTest::newRow("event without body")
        << QByteArray("{\"command\":\"debugger_command\",\"result\":0,\"data\":{\"seq\":1,\"type\":\"event\","
                      "\"event\":\"break\",\"success\":true,\"running\":false}}")
        << "lacks \"body\"";
}

void tst_LegacyReplyChecker::repliesAreCheckedAsTheRealClientReadsThem()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, fault);
    QJsonParseError error;
    const QJsonObject message = QJsonDocument::fromJson(reply, &error).object();
    // The replies are pasted together by hand. A slip in the JSON would give an empty object and a
    // misleading fault, so the parse is checked first and the reply itself is printed.
    QVERIFY2(error.error == QJsonParseError::NoError, reply);
    const QString found = LegacyReplyChecker::check(message);
    // Accepted rows need their own branch: every string contains the empty string, so contains()
    // would let any fault through.
    if (fault.isEmpty())
        QVERIFY2(found.isEmpty(), qPrintable(found));
    else
        QVERIFY2(found.contains(fault), qPrintable(found));
}

QTEST_MAIN(tst_LegacyReplyChecker)
#include "tst_legacyreplychecker.moc"
