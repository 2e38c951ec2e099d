// A console message of the inspected page, as the protocol's "console" event
// body. The codes are the engine's: source 0 HTML, 1 WML, 2 XML, 3 JS, 4 CSS,
// 5 other; type 0 log, 1 object, 2 trace, 3 start group, 4 end group,
// 5 assert; level 0 tip, 1 log, 2 warning, 3 error, 4 debug.
var ConsoleMessage = {
    TraceType: 2,

    body: function(payload, groupLevel)
    {
        return {
            source: payload.source,
            type: payload.type,
            level: payload.level,
            line: payload.line,
            url: payload.url,
            groupLevel: groupLevel,
            repeatCount: payload.repeatCount,
            message: ConsoleMessage.text(payload)
        };
    },

    text: function(payload)
    {
        if (payload.type === ConsoleMessage.TraceType && payload.stackTrace) {
            var names = [];
            for (var i = 0; i < payload.stackTrace.length; ++i)
                names.push(payload.stackTrace[i].functionName || "(anonymous function)");
            return names.join("\n");
        }
        var parts = [];
        var parameters = payload.parameters || [];
        for (var j = 0; j < parameters.length; ++j) {
            var parameter = parameters[j];
            parts.push(parameter && typeof parameter === "object" && "description" in parameter
                       ? String(parameter.description) : String(parameter));
        }
        if (!parts.length && payload.message !== undefined)
            parts.push(String(payload.message));
        return parts.join(" ");
    }
};
