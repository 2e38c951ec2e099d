// A console message of the inspected page as the debugger's "console" event
// body, with the engine's names turned into the protocol's codes: source
// 0 HTML, 1 WML, 2 XML, 3 JS, 4 CSS, 5 other; type 0 log, 1 object, 2 trace,
// 3 start group, 4 end group, 5 assert; level 0 tip, 1 log, 2 warning,
// 3 error, 4 debug.
var ConsoleMessage = {
    body: function (message, codes, groupLevel)
    {
        function code(table, name, otherwise) { return name in table ? table[name] : otherwise; }
        return {
            source: code(codes.source, message.source, 5),
            type: code(codes.type, message.type, 0),
            level: code(codes.level, message.level, 1),
            line: message.line || 0,
            url: message.url || "",
            groupLevel: groupLevel,
            repeatCount: message.repeatCount || 1,
            message: ConsoleMessage.text(message)
        };
    },

    text: function (message)
    {
        if (message.type === "trace" && message.stackTrace) {
            return message.stackTrace.map(function (frame) {
                return frame.functionName || "(anonymous function)";
            }).join("\n");
        }
        var parts = (message.parameters || []).map(function (parameter) {
            if (parameter.type === "string")
                return String(parameter.value);
            return parameter.description !== undefined ? String(parameter.description) : String(parameter.value);
        });
        return parts.length ? parts.join(" ") : String(message.text || "");
    }
};
