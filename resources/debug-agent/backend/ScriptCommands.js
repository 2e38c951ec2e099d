// Scripts and breakpoints: the debugger's script list, its breakpoints by
// script URL or id, breaking on exceptions, and a frame's source.

ChromeProtocolServer.include({
    breakpointsAt: function (url, line)
    {
        var ids = [];
        for (var id in this.breakpoints) {
            var breakpoint = this.breakpoints[id];
            if (breakpoint.url === url && breakpoint.line === line)
                ids.push(breakpoint.id);
        }
        return ids;
    },

    setEngineBreakpoint: function (breakpoint, done)
    {
        var params = { url: breakpoint.url, lineNumber: breakpoint.line, columnNumber: breakpoint.column };
        if (breakpoint.condition)
            params.options = { condition: breakpoint.condition };
        this.channel.call("Debugger.setBreakpointByUrl", params, function (error, result) {
            if (!error)
                breakpoint.breakpointId = result.breakpointId;
            done(error ? error.message : null, result);
        });
    },

    removeEngineBreakpoint: function (breakpoint, done)
    {
        var id = breakpoint.breakpointId;
        breakpoint.breakpointId = null;
        if (!id) {
            done(null);
            return;
        }
        this.channel.call("Debugger.removeBreakpoint", { breakpointId: id }, function (error) {
            done(error ? error.message : null);
        });
    },

    breakpointBody: function (breakpoint, result)
    {
        var self = this;
        return {
            type: breakpoint.type, breakpoint: breakpoint.id, script_name: breakpoint.url,
            line: breakpoint.line, column: breakpoint.column,
            actual_locations: ((result && result.locations) || []).map(function (location) {
                var script = self.scripts.byScriptId[location.scriptId];
                return { line: location.lineNumber, column: location.columnNumber || 0,
                         script_id: script ? script.id : 0 };
            })
        };
    },

    debuggerCommands: {
        scripts: function (args, response, answer)
        {
            var scripts = this.scripts.list();
            if (args.ids) {
                scripts = scripts.filter(function (script) { return args.ids.indexOf(script.id) >= 0; });
            }
            var includeSource = args.includeSource === undefined ? true : !!args.includeSource;
            var self = this;
            this.scriptsRequested = true;
            this.scripts.withSources(this.channel, scripts, function () {
                // Fetching the sources shows which scripts are our own.
                scripts = scripts.filter(function (script) { return !script.isInternal(); });
                response.body = scripts.map(function (script, i) { return script.serialise(2 * i, includeSource); });
                response.refs = scripts.map(function (script, i) { return script.context(2 * i); });
                answer(null);
            });
        },

        setbreakpoint: function (args, response, answer)
        {
            var url = null;
            if (args.type === "scriptId") {
                var script = this.scripts.byId(Number(args.target));
                url = script && script.url;
            } else {
                url = this.scripts.resolveUrl(String(args.target));
            }
            if (!url) {
                answer("script: " + args.target + " not found. \nKnown scripts: "
                       + this.scripts.list().map(function (s) { return s.url; }).join(", "));
                return;
            }
            var line = args.line || 0;
            var column = args.column || 0;
            for (var id in this.breakpoints) {
                var existing = this.breakpoints[id];
                if (existing.url === url && existing.line === line && existing.column === column) {
                    response.body = this.breakpointBody(existing);
                    answer(null);
                    return;
                }
            }
            var breakpoint = { id: this.nextBreakpointId++, type: args.type || "script", url: url, line: line,
                               column: column, condition: args.condition || "",
                               enabled: args.enabled === undefined ? true : !!args.enabled, breakpointId: null,
                               hitCount: 0 };
            var self = this;
            function done(error, result) {
                if (error) {
                    answer(error);
                    return;
                }
                self.breakpoints[breakpoint.id] = breakpoint;
                response.body = self.breakpointBody(breakpoint, result);
                answer(null);
            }
            if (breakpoint.enabled)
                this.setEngineBreakpoint(breakpoint, done);
            else
                done(null);
        },

        changebreakpoint: function (args, response, answer)
        {
            var breakpoint = this.breakpoints[args.breakpoint];
            if (!breakpoint) {
                answer("no breakpoint " + args.breakpoint);
                return;
            }
            if (args.enabled !== undefined)
                breakpoint.enabled = !!args.enabled;
            if (args.condition !== undefined)
                breakpoint.condition = args.condition || "";
            var self = this;
            this.removeEngineBreakpoint(breakpoint, function () {
                function done(error, result) {
                    response.body = self.breakpointBody(breakpoint, result);
                    answer(error);
                }
                if (breakpoint.enabled)
                    self.setEngineBreakpoint(breakpoint, done);
                else
                    done(null);
            });
        },

        clearbreakpoint: function (args, response, answer)
        {
            var breakpoint = this.breakpoints[args.breakpoint];
            if (!breakpoint) {
                answer("no breakpoint " + args.breakpoint);
                return;
            }
            delete this.breakpoints[breakpoint.id];
            this.removeEngineBreakpoint(breakpoint, function (error) {
                response.body = { type: breakpoint.type, breakpoint: breakpoint.id };
                answer(error);
            });
        },

        listbreakpoints: function (args, response, answer)
        {
            var self = this;
            response.body = {
                breakpoints: Object.keys(this.breakpoints).map(function (id) {
                    var breakpoint = self.breakpoints[id];
                    var info = { number: breakpoint.id, type: "scriptName", script_name: breakpoint.url,
                                 line: breakpoint.line, column: breakpoint.column, groupId: 0,
                                 hit_count: breakpoint.hitCount, active: breakpoint.enabled,
                                 condition: breakpoint.condition || null, ignoreCount: 0, actual_locations: [] };
                    var script = self.scripts.byUrl(breakpoint.url);
                    if (breakpoint.type === "scriptId" && script) {
                        info.type = "scriptId";
                        info.script_id = script.id;
                    }
                    return info;
                }),
                breakOnExceptions: this.pauseOnExceptions === "all",
                breakOnUncaughtExceptions: this.pauseOnExceptions !== "none"
            };
            answer(null);
        },

        setexceptionbreak: function (args, response, answer)
        {
            var enabled = !!args.enabled;
            if (args.type === "all")
                this.pauseOnExceptions = enabled ? "all" : (this.pauseOnExceptions === "all" ? "none" : this.pauseOnExceptions);
            else
                this.pauseOnExceptions = enabled ? (this.pauseOnExceptions === "all" ? "all" : "uncaught") : "none";
            this.channel.call("Debugger.setPauseOnExceptions", { state: this.pauseOnExceptions }, function (error) {
                response.body = { type: args.type, enabled: enabled };
                answer(error ? error.message : null);
            });
        },

        source: function (args, response, answer)
        {
            var frame = this.callFrames[args.frame === undefined ? this.selectedFrame : args.frame];
            var script = frame && this.scripts.byScriptId[frame.location.scriptId];
            if (!script) {
                answer("no source");
                return;
            }
            this.scripts.withSources(this.channel, [script], function () {
                var lines = script.lineCount();
                response.body = { source: script.source, fromLine: script.startLine,
                                  toLine: script.startLine + lines, fromPosition: 0,
                                  toPosition: script.source.length, totalLines: lines };
                answer(null);
            });
        }
    }
});
