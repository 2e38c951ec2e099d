// Events: what the engine tells becomes the debugger's afterCompile, break,
// exception and console events.

ChromeProtocolServer.consoleCodes = {
    source: { xml: 2, javascript: 3, "console-api": 3, css: 4, rendering: 0, network: 0 },
    level: { tip: 0, log: 1, info: 1, warning: 2, error: 3, debug: 4 },
    type: { log: 0, dir: 1, dirxml: 1, table: 1, trace: 2, startGroup: 3, startGroupCollapsed: 3, endGroup: 4,
            assert: 5 }
};

ChromeProtocolServer.include({
    // The page is gone, and its scripts with it: the debugger learns so, as
    // it does of collected scripts, and lists the next page's anew.
    pageGone: function ()
    {
        var gone = this.scripts.clear();
        if (this.scriptsRequested) {
            var self = this;
            gone.forEach(function (script) { self.sendEvent("scriptCollected", { script: { id: script.id } }); });
        }
        this.resumed();
    },

    // A stop is told once: by the answer to a backtrace the client asked for
    // while it waited for its suspend, or else by the event.
    tellStop: function (event, body)
    {
        this.suspendRequested = false;
        if (!this.answerHeldBacktraces())
            this.sendEvent(event, body);
    },

    // Sends afterCompile for the scripts compiled since the last time and
    // for the given ones the debugger has not been told of, then done().
    reportCompiled: function (scripts, done)
    {
        var self = this;
        if (!this.scriptsRequested) {
            done();
            return;
        }
        var waiting = this.compiled.splice(0).concat(scripts).filter(function (script) { return !script.reported; });
        this.scripts.withSources(this.channel, waiting, function () {
            waiting.forEach(function (script) {
                if (script.reported || script.isInternal())
                    return;
                script.reported = true;
                var handle = self.handles.allocate(2);
                self.sendEvent("afterCompile", { script: script.serialise(handle, false) }, [script.context(handle)]);
            });
            done();
        });
    },

    // The engine stops twice at a throw when it steps over or into it: at
    // the statement, and at the same place again as the exception leaves
    // it. V8 stops once per statement, so a step that ends where the last
    // stop was, in the same frame, goes on with the same step.
    stepsAgain: function (params)
    {
        var top = (params.callFrames || [])[0];
        var last = this.lastStop;
        var method = { next: "Debugger.stepInto", "in": "Debugger.stepInto" }[this.stepAction];
        // Once per place: a loop that stands on one statement stops again.
        if (!top || !last || !method || params.reason !== "other" || !this.channel || last.steppedAgain)
            return false;
        var here = top.location;
        if (here.scriptId !== last.scriptId || here.lineNumber !== last.line
            || params.callFrames.length !== last.depth
            || ((here.columnNumber || 0) !== last.column && !last.atThrow))
            return false;
        var self = this;
        last.steppedAgain = true;
        this.channel.call(method, {}, function (error) {
            if (error)
                self.log(1, "stepping on from a throw failed: " + error.message);
        });
        return true;
    },

    engineEvents: {
        // Code without a URL is a script too (V8's eval'd code). What the
        // debugger's own evaluations compile is told of only when the page
        // stops in it, as V8 compiles those without events.
        "Debugger.scriptParsed": function (params)
        {
            var script = this.scripts.add(params);
            if (!script)
                return;
            this.followScript(script);
            if (!script.byDebugger && this.scriptsRequested) {
                this.compiled.push(script);
                this.reportCompiled([], function () {});
            }
        },

        "Debugger.globalObjectCleared": function ()
        {
            this.pageGone();
        },

        "Page.frameNavigated": function (params)
        {
            if (params.frame && !params.frame.parentId)
                this.pageGone();
        },

        "Debugger.paused": function (params)
        {
            if (this.stepsOutAgain(params) || this.stepsAgain(params))
                return;
            this.handles.reset();
            this.callFrames = params.callFrames || [];
            this.selectedFrame = 0;
            this.running = false;
            this.connection.paused(true);
            var top = this.callFrames[0];
            if (!top) {
                this.suspendRequested = false;
                this.answerHeldBacktraces();
                return;
            }
            var self = this;
            var frames = this.callFrames;
            var steppedIn = this.stepAction === "in" || (this.suspendRequested && this.stepAction !== "entry");
            this.stepAction = null;
            this.stepDepth = -1;
            this.preparePause(function () {
                if (frames !== self.callFrames)
                    return;
                var script = self.scripts.forScriptId(top.location.scriptId);
                if (steppedIn && ["Breakpoint", "exception", "assert"].indexOf(params.reason) < 0
                    && self.atFunctionEntry(top, script)) {
                    self.stepFromEntry();
                    return;
                }
                var line = top.location.lineNumber;
                self.lastStop = { scriptId: top.location.scriptId, line: line,
                                  column: top.location.columnNumber || 0, depth: frames.length,
                                  atThrow: /^throw\b/.test(script.source === null ? ""
                                      : script.source.substring(script.position(line, top.location.columnNumber || 0))) };
                var body = { invocationText: (top.functionName || "(anonymous function)") + "()",
                             sourceLine: line, sourceColumn: top.location.columnNumber || 0,
                             sourceLineText: script.lineText(line),
                             script: { id: script.id, name: script.url || undefined, lineOffset: script.startLine,
                                       columnOffset: script.startColumn, lineCount: script.lineCount() } };
                if (params.reason === "exception" || params.reason === "assert") {
                    var data = params.data || {};
                    var text = data.description !== undefined ? String(data.description)
                        : (data.value !== undefined ? String(data.value) : "an exception");
                    body.uncaught = params.reason === "exception" && self.pauseOnExceptions !== "all";
                    body.exception = { handle: self.handles.add(data.type ? data : { type: "string", value: text }),
                                       type: "string", value: text, length: text.length, text: text };
                    self.tellStop("exception", body);
                    return;
                }
                self.breakpointsHit(script, top, function (breakpoints) {
                    if (frames !== self.callFrames)
                        return;
                    breakpoints.forEach(function (id) { ++self.breakpoints[id].hitCount; });
                    if (breakpoints.length)
                        body.breakpoints = breakpoints;
                    self.tellStop("break", body);
                });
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
