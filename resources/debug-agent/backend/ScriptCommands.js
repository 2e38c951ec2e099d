// Scripts and breakpoints: the debugger's script list, its breakpoints by
// script URL, name or id, breaking on exceptions, and a frame's source.

// Each breakpoint the debugger sets is its own, with its own number,
// condition and state; breakpoints at one place share the one breakpoint
// the engine allows there. Work on the engine's breakpoints runs one piece
// at a time, as each piece decides from what the one before left.

ChromeProtocolServer.include({
    // Where a breakpoint lies for the engine: its target's URL pattern, or
    // the engine's own script for code without a URL, and its line and column.
    engineKey: function (breakpoint)
    {
        return (breakpoint.scriptId ? "script " + breakpoint.scriptId : breakpoint.pattern) + ":" + breakpoint.line
            + ":" + breakpoint.column;
    },

    breakpointsOn: function (key)
    {
        var self = this;
        return Object.keys(this.breakpoints).map(function (id) { return self.breakpoints[id]; })
            .filter(function (breakpoint) { return self.engineKey(breakpoint) === key; });
    },

    // The engine stops where any enabled breakpoint there would: without a
    // condition when one of them has none. The engine compiles the condition
    // at every stop: it is marked as the back end's own code.
    engineCondition: function (breakpoints)
    {
        var conditions = [];
        for (var i = 0; i < breakpoints.length; ++i) {
            if (!breakpoints[i].condition)
                return "";
            conditions.push("(" + breakpoints[i].condition + ")");
        }
        return breakpoints.length ? Script.internal(conditions.join(" || ")) : "";
    },

    queueBreakpointWork: function (work)
    {
        var self = this;
        var run = function () {
            work(function () {
                self.breakpointWork.shift();
                if (self.breakpointWork.length)
                    self.breakpointWork[0]();
            });
        };
        this.breakpointWork.push(run);
        if (this.breakpointWork.length === 1)
            run();
    },

    // Brings the engine's breakpoint at a place in line with the debugger's
    // breakpoints there, then done(error, the engine's locations).
    syncEngineBreakpoint: function (key, done)
    {
        var self = this;
        this.queueBreakpointWork(function (next) {
            var wanted = self.breakpointsOn(key).filter(function (breakpoint) { return breakpoint.enabled; });
            var condition = self.engineCondition(wanted);
            var current = self.engineBreakpoints[key];
            function finish(error, locations) {
                next();
                done(error, locations || []);
            }
            if (current && wanted.length && current.condition === condition) {
                finish(null, current.locations);
                return;
            }
            function set() {
                if (!wanted.length || !self.channel) {
                    finish(null, []);
                    return;
                }
                var breakpoint = wanted[0];
                var options = condition ? { condition: condition } : undefined;
                function stored(error, id, locations) {
                    if (error) {
                        finish(error.message);
                        return;
                    }
                    self.engineBreakpoints[key] = { breakpointId: id, condition: condition, locations: locations };
                    finish(null, locations);
                }
                if (breakpoint.scriptId) {
                    self.channel.call("Debugger.setBreakpoint",
                                      { location: { scriptId: breakpoint.scriptId, lineNumber: breakpoint.line,
                                                    columnNumber: breakpoint.column }, options: options },
                                      function (error, result) {
                        stored(error, result.breakpointId, result.actualLocation ? [result.actualLocation] : []);
                    });
                } else {
                    self.channel.call("Debugger.setBreakpointByUrl",
                                      { urlRegex: breakpoint.pattern, lineNumber: breakpoint.line,
                                        columnNumber: breakpoint.column, options: options },
                                      function (error, result) {
                        stored(error, result.breakpointId, result.locations || []);
                    });
                }
            }
            if (!current) {
                set();
                return;
            }
            delete self.engineBreakpoints[key];
            self.channel.call("Debugger.removeBreakpoint", { breakpointId: current.breakpointId }, set);
        });
    },

    // The breakpoints hit by a stop on a script's line, then done(ids). A
    // condition of its own is asked of the stopped frame where the engine's
    // stop stands for several breakpoints' conditions together.
    breakpointsHit: function (script, frame, done)
    {
        var self = this;
        var here = Object.keys(this.breakpoints).map(function (id) { return self.breakpoints[id]; })
            .filter(function (breakpoint) {
                return breakpoint.enabled && breakpoint.line === frame.location.lineNumber
                    && (breakpoint.scriptId ? breakpoint.scriptId === script.scriptId
                                            : !!script.url && new RegExp(breakpoint.pattern).test(script.url));
            });
        var unconditional = here.filter(function (breakpoint) { return !breakpoint.condition; });
        if (here.length < 2 || unconditional.length === here.length) {
            done(here.map(function (breakpoint) { return breakpoint.id; }));
            return;
        }
        var hit = {};
        var count = here.length;
        here.forEach(function (breakpoint) {
            function decided(isHit) {
                hit[breakpoint.id] = isHit;
                if (--count === 0)
                    done(here.filter(function (b) { return hit[b.id]; }).map(function (b) { return b.id; }));
            }
            if (!breakpoint.condition) {
                decided(true);
                return;
            }
            self.channel.call("Debugger.evaluateOnCallFrame",
                              { callFrameId: frame.callFrameId, expression: Script.internal(breakpoint.condition),
                                returnByValue: true },
                              function (error, result) {
                decided(!error && !result.wasThrown && !!(result.result && result.result.value));
            });
        });
    },

    // A reloaded page's script that took an id again takes the breakpoints
    // set by that id with it.
    followScript: function (script)
    {
        var self = this;
        Object.keys(this.breakpoints).map(function (id) { return self.breakpoints[id]; })
            .filter(function (breakpoint) {
                return breakpoint.type === "scriptId" && breakpoint.targetId === script.id
                    && breakpoint.scriptId !== script.scriptId;
            })
            .forEach(function (breakpoint) {
                var oldKey = self.engineKey(breakpoint);
                breakpoint.scriptId = script.scriptId;
                self.syncEngineBreakpoint(oldKey, function () {});
                self.syncEngineBreakpoint(self.engineKey(breakpoint), function () {});
            });
    },

    breakpointBody: function (breakpoint, locations)
    {
        var self = this;
        return {
            type: breakpoint.type, breakpoint: breakpoint.id, script_name: breakpoint.target,
            line: breakpoint.line, column: breakpoint.column,
            actual_locations: (locations || []).map(function (location) {
                var script = self.scripts.byScriptId[location.scriptId];
                return { line: location.lineNumber, column: location.columnNumber || 0,
                         script_id: script ? script.id : 0 };
            })
        };
    },

    // Breakpoints that are passed over a number of times before they stop
    // are not supported: the engine has no count.
    refuseIgnoreCount: function (args, answer)
    {
        if (!args.ignoreCount)
            return false;
        answer("ignoreCount is not supported: breakpoints stop every time");
        return true;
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
                scripts.forEach(function (script) { script.reported = true; });
                response.body = scripts.map(function (script, i) { return script.serialise(2 * i, includeSource); });
                response.refs = scripts.map(function (script, i) { return script.context(2 * i); });
                answer(null);
            });
        },

        // A target that names no script parsed yet is kept: the engine
        // applies it to the script once it is parsed.
        setbreakpoint: function (args, response, answer)
        {
            if (this.refuseIgnoreCount(args, answer))
                return;
            var target = String(args.target);
            var breakpoint = { id: 0, type: args.type || "script", target: target, targetId: null, pattern: "",
                               scriptId: null,
                               line: args.line || 0, column: args.column || 0, condition: args.condition || "",
                               enabled: args.enabled === undefined ? true : !!args.enabled, hitCount: 0 };
            if (breakpoint.type === "scriptId") {
                var script = this.scripts.byId(Number(args.target));
                if (!script) {
                    answer("script: " + args.target + " not found. \nKnown scripts: "
                           + this.scripts.list().map(function (s) { return s.id + " " + s.text(); }).join(", "));
                    return;
                }
                // It binds to that script only, not to others of its URL.
                breakpoint.target = script.text();
                breakpoint.targetId = script.id;
                breakpoint.scriptId = script.scriptId;
            } else {
                breakpoint.pattern = ScriptRegistry.targetPattern(target, this.connection.tabUrl());
            }
            breakpoint.id = this.nextBreakpointId++;
            this.breakpoints[breakpoint.id] = breakpoint;
            var self = this;
            this.syncEngineBreakpoint(this.engineKey(breakpoint), function (error, locations) {
                if (error)
                    delete self.breakpoints[breakpoint.id];
                response.body = self.breakpointBody(breakpoint, locations);
                answer(error);
            });
        },

        changebreakpoint: function (args, response, answer)
        {
            var breakpoint = this.breakpoints[args.breakpoint];
            if (!breakpoint) {
                answer("no breakpoint " + args.breakpoint);
                return;
            }
            if (this.refuseIgnoreCount(args, answer))
                return;
            if (args.enabled !== undefined)
                breakpoint.enabled = !!args.enabled;
            if (args.condition !== undefined)
                breakpoint.condition = args.condition || "";
            var self = this;
            this.syncEngineBreakpoint(this.engineKey(breakpoint), function (error, locations) {
                response.body = self.breakpointBody(breakpoint, locations);
                answer(error);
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
            this.syncEngineBreakpoint(this.engineKey(breakpoint), function (error) {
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
                    var info = { number: breakpoint.id, type: "scriptName", script_name: breakpoint.target,
                                 line: breakpoint.line, column: breakpoint.column, groupId: 0,
                                 hit_count: breakpoint.hitCount, active: breakpoint.enabled,
                                 condition: breakpoint.condition || null, ignoreCount: 0, actual_locations: [] };
                    if (breakpoint.type === "scriptId") {
                        info.type = "scriptId";
                        info.script_id = Number(breakpoint.targetId);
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

        // The debugger's flags (breaking on exceptions among them) are not
        // supported; setexceptionbreak is.
        flags: function (args, response, answer)
        {
            answer("flags are not supported: use setexceptionbreak");
        },

        source: function (args, response, answer)
        {
            var frame = this.callFrames[args.frame === undefined ? this.selectedFrame : args.frame];
            var script = frame && this.scripts.forScriptId(frame.location.scriptId);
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
