// Events: what the engine tells becomes the debugger's afterCompile, break,
// exception and console events.

ChromeProtocolServer.consoleCodes = {
    source: { xml: 2, javascript: 3, "console-api": 3, css: 4, rendering: 0, network: 0 },
    level: { tip: 0, log: 1, info: 1, warning: 2, error: 3, debug: 4 },
    type: { log: 0, dir: 1, dirxml: 1, table: 1, trace: 2, startGroup: 3, startGroupCollapsed: 3, endGroup: 4,
            assert: 5 }
};

ChromeProtocolServer.include({
    engineEvents: {
        "Debugger.scriptParsed": function (params)
        {
            var script = this.scripts.add(params);
            if (!script || !this.scriptsRequested)
                return;
            var self = this;
            this.scripts.withSources(this.channel, [script], function () {
                if (script.isInternal())
                    return;
                var handle = self.handles.allocate(2);
                self.sendEvent("afterCompile", { script: script.serialise(handle, false) }, [script.context(handle)]);
            });
        },

        "Debugger.globalObjectCleared": function ()
        {
            this.scripts.clear();
            this.resumed();
        },

        "Debugger.paused": function (params)
        {
            this.handles.reset();
            this.callFrames = params.callFrames || [];
            this.selectedFrame = 0;
            this.running = false;
            this.connection.paused(true);
            var top = this.callFrames[0];
            if (!top) {
                this.answerSuspends();
                return;
            }
            var self = this;
            var frames = this.callFrames;
            this.withFrameSources(function () {
                if (frames !== self.callFrames)
                    return;
                var script = self.scripts.byScriptId[top.location.scriptId];
                var line = top.location.lineNumber;
                var body = { invocationText: (top.functionName || "(anonymous function)") + "()",
                             sourceLine: line, sourceColumn: top.location.columnNumber || 0,
                             sourceLineText: script ? script.lineText(line) : "" };
                if (script)
                    body.script = { id: script.id, name: script.url, lineOffset: script.startLine,
                                    columnOffset: script.startColumn, lineCount: script.lineCount() };
                if (params.reason === "exception" || params.reason === "assert") {
                    var data = params.data || {};
                    var text = data.description !== undefined ? String(data.description)
                        : (data.value !== undefined ? String(data.value) : "an exception");
                    body.uncaught = params.reason === "exception" && self.pauseOnExceptions !== "all";
                    body.exception = { handle: self.handles.add(data.type ? data : { type: "string", value: text }),
                                       type: "string", value: text, length: text.length, text: text };
                    self.sendEvent("exception", body);
                    self.answerSuspends();
                    return;
                }
                var breakpoints = script ? self.breakpointsAt(script.url, line) : [];
                breakpoints.forEach(function (id) { ++self.breakpoints[id].hitCount; });
                if (breakpoints.length)
                    body.breakpoints = breakpoints;
                self.sendEvent("break", body);
                self.answerSuspends();
            });
        },

        "Debugger.resumed": function ()
        {
            this.resumed();
        },

        "Console.messageAdded": function (params)
        {
            var message = params.message || {};
            var codes = ChromeProtocolServer.consoleCodes;
            var type = message.type in codes.type ? codes.type[message.type] : 0;
            if (type === 4)
                this.groupLevel = Math.max(0, this.groupLevel - 1);
            this.sendEvent("console", ConsoleMessage.body(message, codes, this.groupLevel));
            if (type === 3)
                ++this.groupLevel;
        }
    }
});
