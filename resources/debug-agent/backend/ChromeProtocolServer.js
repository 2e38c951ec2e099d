// The protocol end of the debug back end: a translator between the remote
// debugger's legacy V8 debugger protocol (messages of the tools
// "DevToolsService" and "V8Debugger") and the web engine's inspector
// protocol, which it reaches as one client of the InspectorChannel.
//
// connection: start(receiver), send(text), attached(result), detached(),
// paused(isPaused), log(level, text) (see BackendConnection.js).

// ---- Messages on the wire ---------------------------------------------------

var ChromeWire = {
    // Header lines, an empty line, the JSON text and CR LF. Characters outside
    // ASCII are written as JSON escapes, so the length, which counts the
    // closing CR LF too, is the body's size in bytes.
    format: function (tool, destination, object)
    {
        var body = JSON.stringify(object).replace(/[\u007f-\uffff]/g, function (c) {
            return "\\u" + ("0000" + c.charCodeAt(0).toString(16)).slice(-4);
        }) + "\r\n";
        return "Tool:" + tool + "\r\nDestination:" + destination + "\r\nContent-Length:" + body.length
            + "\r\n\r\n" + body;
    },

    parse: function (text)
    {
        var message = { tool: "<notool>", destination: "<nodestination>", request: null };
        var end = text.indexOf("\r\n\r\n");
        if (end < 0)
            return message;
        var fields = {};
        text.substring(0, end).split("\r\n").forEach(function (line) {
            var match = /^([^:]*):\s*(.*)$/.exec(line);
            if (match)
                fields[match[1]] = match[2];
        });
        message.tool = fields.Tool;
        message.destination = fields.Destination;
        message.request = JSON.parse(text.substring(end + 4));
        return message;
    }
};

// ---- Scripts the engine parsed ---------------------------------------------

function Script(event, id)
{
    this.scriptId = event.scriptId;
    this.url = event.url || "";
    this.startLine = event.startLine || 0;
    this.startColumn = event.startColumn || 0;
    this.endLine = event.endLine || this.startLine;
    this.id = id;
    this.source = null;
    this.lineStarts = null;
}

Script.prototype = {
    // Scripts of our own making: the runtime's, marked by their first line.
    isInternal: function ()
    {
        return this.source !== null && (this.source.indexOf("//TorvalineInternalScript") === 0
                                        || this.source.indexOf("//RavorInternalScript") === 0);
    },

    setSource: function (source)
    {
        this.source = source || "";
        this.lineStarts = [0];
        for (var i = this.source.indexOf("\n"); i >= 0; i = this.source.indexOf("\n", i + 1))
            this.lineStarts.push(i + 1);
    },

    lineCount: function () { return this.lineStarts ? this.lineStarts.length : this.endLine - this.startLine + 1; },

    // Offset in the source of a line and column of the document.
    position: function (line, column)
    {
        var index = line - this.startLine;
        if (!this.lineStarts || index < 0)
            return 0;
        if (index >= this.lineStarts.length)
            return this.source.length;
        return this.lineStarts[index] + (index === 0 ? column - this.startColumn : column);
    },

    lineText: function (line)
    {
        var index = line - this.startLine;
        if (!this.lineStarts || index < 0 || index >= this.lineStarts.length)
            return "";
        var end = index + 1 < this.lineStarts.length ? this.lineStarts[index + 1] - 1 : this.source.length;
        return this.source.substring(this.lineStarts[index], end).replace(/\r$/, "");
    },

    serialise: function (handle, withSource)
    {
        var record = { handle: handle, type: "script", context: { ref: handle + 1 }, id: this.id,
                       compilationType: 0, name: this.url, text: this.url, scriptType: 2,
                       sourceLength: this.source === null ? 0 : this.source.length, lineCount: this.lineCount(),
                       lineOffset: this.startLine, columnOffset: this.startColumn };
        if (withSource)
            record.source = this.source;
        return record;
    },

    context: function (handle)
    {
        return { handle: handle + 1, type: "context", data: "page,1", text: "#<ContextMirror>" };
    }
};

function ScriptRegistry()
{
    this.byScriptId = {};
    this.ids = {};     // url and starting line -> our own id, kept across reloads
    this.nextId = 1;
}

ScriptRegistry.prototype = {
    // Evaluations without a URL and the inspector's own scripts are none of
    // the user's business.
    add: function (event)
    {
        if (!event.url || event.url.indexOf("__WebInspector") === 0 || this.byScriptId[event.scriptId])
            return null;
        var key = event.url + "#" + (event.startLine || 0) + ":" + (event.startColumn || 0);
        if (!this.ids[key])
            this.ids[key] = this.nextId++;
        var script = new Script(event, this.ids[key]);
        this.byScriptId[event.scriptId] = script;
        return script;
    },

    clear: function () { this.byScriptId = {}; },

    list: function ()
    {
        var self = this;
        return Object.keys(this.byScriptId).map(function (key) { return self.byScriptId[key]; })
            .filter(function (script) { return !script.isInternal(); })
            .sort(function (a, b) { return a.id - b.id; });
    },

    byId: function (id)
    {
        var scripts = this.list();
        for (var i = 0; i < scripts.length; ++i) {
            if (scripts[i].id === id)
                return scripts[i];
        }
        return null;
    },

    // The URL a breakpoint target names: a URL of a script, or the file name
    // (or a trailing part of the path) of one.
    resolveUrl: function (target)
    {
        var scripts = this.list();
        var i;
        for (i = 0; i < scripts.length; ++i) {
            if (scripts[i].url === target)
                return target;
        }
        for (i = 0; i < scripts.length; ++i) {
            var url = scripts[i].url.split(/[?#]/)[0];
            if (url.length > target.length && url.substr(url.length - target.length) === target
                && url.charAt(url.length - target.length - 1) === "/")
                return scripts[i].url;
        }
        return /^[a-z][a-z0-9+.-]*:/i.test(target) ? target : null;
    },

    // The source of every script in the list, fetched once, then done().
    withSources: function (channel, scripts, done)
    {
        var missing = scripts.filter(function (script) { return script.source === null; });
        var count = missing.length;
        if (!count) {
            done();
            return;
        }
        missing.forEach(function (script) {
            channel.call("Debugger.getScriptSource", { scriptId: script.scriptId }, function (error, result) {
                script.setSource(error ? "" : result.scriptSource);
                if (--count === 0)
                    done();
            });
        });
    }
};

// ---- Values the debugger holds by handle -------------------------------------

// Handles are valid until execution pauses again; an object keeps its handle
// while they are.
function HandleTable()
{
    this.reset();
}

HandleTable.Undefined = { handle: 1, type: "undefined", text: "undefined" };

HandleTable.prototype = {
    reset: function ()
    {
        this.values = {};
        this.byObjectId = {};
        this.properties = {};
        this.next = 20;
    },

    allocate: function (count)
    {
        var handle = this.next;
        this.next += count || 1;
        return handle;
    },

    add: function (remote)
    {
        if (remote.objectId && this.byObjectId[remote.objectId])
            return this.byObjectId[remote.objectId];
        var handle = this.allocate();
        this.values[handle] = remote;
        if (remote.objectId)
            this.byObjectId[remote.objectId] = handle;
        return handle;
    },

    // The properties of the objects of the handles, fetched once each.
    withProperties: function (channel, handles, done)
    {
        var self = this;
        var missing = handles.filter(function (handle) {
            var value = self.values[handle];
            return value && value.objectId && !self.properties[handle];
        });
        var count = missing.length;
        if (!count) {
            done();
            return;
        }
        missing.forEach(function (handle) {
            channel.call("Runtime.getProperties", { objectId: self.values[handle].objectId, ownProperties: true },
                         function (error, result) {
                self.properties[handle] = (error ? [] : result.result || []).map(function (property) {
                    return { name: property.name, propertyType: 1,
                             ref: self.add(property.value || { type: "undefined" }) };
                });
                if (--count === 0)
                    done();
            });
        });
    },

    serialise: function (handle)
    {
        var value = this.values[handle];
        if (!value)
            return { handle: handle, type: "undefined", text: "undefined" };
        return this.mirror(value, handle);
    },

    mirror: function (value, handle)
    {
        var record = { handle: handle };
        var text = value.description !== undefined ? String(value.description) : String(value.value);
        switch (value.type) {
        case "undefined":
            record.type = "undefined";
            record.text = "undefined";
            return record;
        case "number":
            record.type = "number";
            record.value = typeof value.value === "number" && isFinite(value.value) ? value.value : text;
            record.text = text;
            return record;
        case "boolean":
            record.type = "boolean";
            record.value = !!value.value;
            record.text = String(!!value.value);
            return record;
        case "string":
            record.type = "string";
            record.value = value.value;
            record.length = value.value.length;
            record.text = value.value;
            return record;
        case "function":
            record.type = "function";
            record.className = "Function";
            record.name = (/^function\s*([^(\s]*)/.exec(text) || [])[1] || "";
            record.inferredName = "";
            record.text = text;
            break;
        default:
            if (value.subtype === "null") {
                record.type = "null";
                record.text = "null";
                return record;
            }
            record.type = "object";
            record.className = value.className || "Object";
            record.text = "#<" + record.className + ">";
        }
        record.properties = this.properties[handle] || [];
        return record;
    },

    propertyRefs: function (handle)
    {
        var self = this;
        return (this.properties[handle] || []).map(function (property) { return self.serialise(property.ref); });
    }
};

// ---- The server ---------------------------------------------------------------

function ChromeProtocolServer(connection)
{
    this.connection = connection;
    this.name = "ChromeProtocolServer";
    this.channel = null;      // our InspectorChannel client while attached
    this.running = true;
    this.scriptsRequested = false;
    this.seq = 1;             // events
    this.responseSeq = 1;
    this.tool = "V8Debugger";
    this.destination = "";
    this.scripts = new ScriptRegistry();
    this.handles = new HandleTable();
    this.breakpoints = {};    // our id -> { id, url, line, column, condition, enabled, breakpointId }
    this.nextBreakpointId = 1;
    this.callFrames = [];
    this.selectedFrame = 0;
    this.outstanding = [];    // debugger requests waiting for the engine
    this.pauseOnExceptions = "none";
    this.groupLevel = 0;
}

// The one tab the back end reports when it is asked directly.
ChromeProtocolServer.TabUrl = "file:///index.html";

// V8's scope types: 0 global, 1 local, 2 with, 3 closure, 4 catch.
ChromeProtocolServer.scopeType = function (scope, index)
{
    switch (scope.type) {
    case "global":
    case "globalLexicalEnvironment":
        return 0;
    case "with":
        return 2;
    case "catch":
        return 4;
    case "closure":
        return index === 0 ? 1 : 3;
    }
    return index === 0 ? 1 : 3;
};

ChromeProtocolServer.consoleCodes = {
    source: { xml: 2, javascript: 3, "console-api": 3, css: 4, rendering: 0, network: 0 },
    level: { tip: 0, log: 1, info: 1, warning: 2, error: 3, debug: 4 },
    type: { log: 0, dir: 1, dirxml: 1, table: 1, trace: 2, startGroup: 3, startGroupCollapsed: 3, endGroup: 4,
            assert: 5 }
};

ChromeProtocolServer.prototype = {
    start: function ()
    {
        var self = this;
        this.connection.start(function (text) { self.receive(text); });
    },

    log: function (level, text)
    {
        this.connection.log(level, text);
    },

    receive: function (text)
    {
        var message;
        try {
            message = ChromeWire.parse(text);
        } catch (e) {
            this.log(1, "unparsable message: " + e + ": " + text);
            return;
        }
        if (!message.request)
            return;
        var command = message.request.command;
        try {
            if (command === "debugger_command")
                this.debuggerCommand(message);
            else if (this.commands[command])
                this.commands[command].call(this, message);
            else
                this.log(1, "could not find command: " + command);
        } catch (e) {
            this.log(1, "command " + command + " failed: " + e);
        }
    },

    reply: function (message, data)
    {
        var answer = { command: message.request.command, result: 0 };
        if (data !== undefined)
            answer.data = data;
        this.connection.send(ChromeWire.format(message.tool, message.destination, answer));
    },

    sendEvent: function (name, body, refs)
    {
        var event = { seq: this.seq++, type: "event", event: name, success: true, running: this.running,
                      body: body };
        if (refs)
            event.refs = refs;
        this.connection.send(ChromeWire.format(this.tool, this.destination,
                                               { command: "debugger_command", result: 0, data: event }));
    },

    // Every debugger request gets a response: this one when it failed.
    failed: function (message, text)
    {
        var request = message.request.data || {};
        this.log(1, "debugger command " + request.command + " failed: " + text);
        this.reply(message, { type: "response", seq: this.responseSeq++, request_seq: request.seq,
                              command: request.command, success: false, running: this.running, message: text });
    },

    commands: {
        version: function (message) { this.reply(message, "0.1"); },
        list_tabs: function (message) { this.reply(message, [[1, ChromeProtocolServer.TabUrl]]); },

        attach: function (message)
        {
            this.tool = message.tool;
            this.destination = message.destination;
            if (this.channel) {
                this.connection.attached(0);
                return;
            }
            var self = this;
            this.channel = InspectorChannel.connect(function (event) { self.engineEvent(event); },
                                                    function (error) {
                                                        self.failOutstanding("translation failed: " + error);
                                                    });
            this.channel.call("Runtime.enable");
            this.channel.call("Console.enable");
            this.channel.call("Debugger.enable", {}, function (error) {
                if (error) {
                    self.log(1, "the engine's debugger could not be enabled: " + error.message);
                    self.channel.close();
                    self.channel = null;
                    self.connection.attached(1);
                    return;
                }
                self.channel.call("Debugger.setBreakpointsActive", { active: true });
                self.channel.call("Debugger.setPauseOnExceptions", { state: self.pauseOnExceptions }, function () {
                    self.log(4, "attached");
                    self.connection.attached(0);
                });
            });
        },

        detach: function (message)
        {
            if (!this.channel) {
                this.connection.detached();
                return;
            }
            var channel = this.channel;
            var self = this;
            for (var id in this.breakpoints) {
                if (this.breakpoints[id].breakpointId)
                    channel.call("Debugger.removeBreakpoint", { breakpointId: this.breakpoints[id].breakpointId });
            }
            this.breakpoints = {};
            channel.call("Debugger.setPauseOnExceptions", { state: "none" });
            channel.call("Debugger.resume", {}, function () {
                self.failOutstanding("detached");
                channel.close();
                self.channel = null;
                self.resumed();
                self.scriptsRequested = false;
                self.log(4, "detached");
                self.connection.detached();
            });
        },

        evaluate_javascript: function (message)
        {
            var code = message.request.data;
            if (code !== "javascript:void(0);" && this.channel) {
                if (code === "window.location.reload();") {
                    this.pauseOnExceptions = "uncaught";
                    this.channel.call("Debugger.setPauseOnExceptions", { state: this.pauseOnExceptions });
                }
                this.channel.call("Runtime.evaluate", { expression: code, objectGroup: "debugger" });
            }
            this.reply(message);
        }
    },

    // The requests still waiting for the engine are answered as failed, so the
    // debugger does not wait for ever: after an engine answer that broke the
    // translation, and when the engine connection goes.
    failOutstanding: function (text)
    {
        var self = this;
        this.outstanding.splice(0).forEach(function (message) { self.failed(message, text); });
    },

    debuggerCommand: function (message)
    {
        var request = message.request.data || {};
        var self = this;
        var response = { type: "response", seq: this.responseSeq++, request_seq: request.seq,
                         command: request.command, success: true, running: this.running };
        var handler = this.debuggerCommands[request.command];
        if (!handler) {
            this.failed(message, "unknown debugger command: " + request.command);
            return;
        }
        if (!this.channel && request.command !== "version") {
            this.failed(message, "not attached");
            return;
        }
        function answer(error) {
            var index = self.outstanding.indexOf(message);
            if (index < 0)
                return;
            self.outstanding.splice(index, 1);
            if (error)
                self.failed(message, error);
            else
                self.reply(message, response);
        }
        this.outstanding.push(message);
        try {
            handler.call(this, request.arguments || {}, response, answer, request);
        } catch (e) {
            answer(String(e));
        }
    },

    // ---- Building the debugger's records ----

    frameRecord: function (index, refs)
    {
        var frame = this.callFrames[index];
        var script = this.scripts.byScriptId[frame.location.scriptId];
        var line = frame.location.lineNumber;
        var column = frame.location.columnNumber || 0;
        var position = script ? script.position(line, column) : 0;
        var receiver = this.handles.add(frame.this || { type: "undefined" });
        refs.push(this.handles.serialise(receiver));
        var func = { ref: this.handles.allocate(), type: "function", name: frame.functionName || "",
                     inferredName: frame.functionName || "", scriptId: script ? script.id : 0 };
        var record = {
            type: "frame", index: index,
            receiver: { ref: receiver },
            func: func,
            constructCall: false, atReturn: false, debuggerFrame: false,
            arguments: [], locals: [],
            position: position, line: line, column: column,
            sourceLineText: script ? script.lineText(line) : "",
            scopes: (frame.scopeChain || []).map(function (scope, n) {
                return { type: ChromeProtocolServer.scopeType(scope, n), index: n };
            }),
            text: "#" + (index < 10 ? "0" : "") + index + " " + (frame.functionName || "(anonymous function)")
                + "() " + (script ? script.url : "") + " line " + (line + 1) + " column " + (column + 1)
                + " (position " + position + ")"
        };
        if (script) {
            var handle = this.handles.allocate(2);
            record.script = { ref: handle };
            refs.push(script.serialise(handle, false), script.context(handle));
        }
        return record;
    },

    // The frame's scripts with their sources, then done().
    withFrameSources: function (done)
    {
        var self = this;
        var scripts = [];
        this.callFrames.forEach(function (frame) {
            var script = self.scripts.byScriptId[frame.location.scriptId];
            if (script)
                scripts.push(script);
        });
        this.scripts.withSources(this.channel, scripts, done);
    },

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

    evaluationResult: function (error, result, response, answer)
    {
        if (error) {
            answer(error.message);
            return;
        }
        var value = result.result || { type: "undefined" };
        if (result.wasThrown) {
            answer(value.description !== undefined ? String(value.description) : "exception");
            return;
        }
        var handle = this.handles.add(value);
        var self = this;
        this.handles.withProperties(this.channel, [handle], function () {
            response.body = self.handles.serialise(handle);
            response.refs = self.handles.propertyRefs(handle);
            answer(null);
        });
    },

    // Each takes the request's arguments and the response to fill, and calls
    // answer() with null once it is filled, or with the reason it failed.
    debuggerCommands: {
        version: function (args, response, answer)
        {
            response.body = { V8Version: "1.3.19" };
            answer(null);
        },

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
                               enabled: args.enabled === undefined ? true : !!args.enabled, breakpointId: null };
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
                    return { number: breakpoint.id, type: breakpoint.type, script_name: breakpoint.url,
                             line: breakpoint.line, column: breakpoint.column, active: breakpoint.enabled,
                             condition: breakpoint.condition || null, ignoreCount: 0, actual_locations: [] };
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

        "continue": function (args, response, answer)
        {
            var methods = { "in": "Debugger.stepInto", out: "Debugger.stepOut", next: "Debugger.stepOver" };
            var method = methods[args.stepaction] || "Debugger.resume";
            if (this.running) {
                response.running = true;
                answer(null);
                return;
            }
            var self = this;
            this.channel.call(method, {}, function (error) {
                if (error) {
                    answer(error.message);
                    return;
                }
                self.resumed();
                response.running = true;
                answer(null);
            });
        },

        suspend: function (args, response, answer)
        {
            this.channel.call("Debugger.pause", {}, function (error) {
                response.running = true;
                answer(error ? error.message : null);
            });
        },

        backtrace: function (args, response, answer)
        {
            var from = args.fromFrame || 0;
            var to = Math.min(args.toFrame === undefined ? 10 : args.toFrame, this.callFrames.length);
            var refs = [];
            var frames = [];
            for (var i = from; i < to; ++i)
                frames.push(this.frameRecord(i, refs));
            response.body = { fromFrame: from, toFrame: to, totalFrames: this.callFrames.length, frames: frames };
            response.refs = refs;
            answer(null);
        },

        frame: function (args, response, answer, request)
        {
            var number = args.number !== undefined ? args.number
                                                   : (request.number !== undefined ? request.number : this.selectedFrame);
            if (number >= this.callFrames.length) {
                answer("no frame " + number);
                return;
            }
            this.selectedFrame = number;
            response.refs = [];
            response.body = this.frameRecord(number, response.refs);
            answer(null);
        },

        scopes: function (args, response, answer)
        {
            var frameNumber = args.frameNumber === undefined ? this.selectedFrame : args.frameNumber;
            var frame = this.callFrames[frameNumber];
            if (!frame) {
                answer("no frame " + frameNumber);
                return;
            }
            var chain = frame.scopeChain || [];
            response.body = { fromScope: 0, toScope: chain.length - 1, totalScopes: chain.length,
                              scopes: chain.map(function (scope, n) {
                                  return { type: ChromeProtocolServer.scopeType(scope, n), index: n,
                                           frameIndex: frameNumber };
                              }) };
            answer(null);
        },

        scope: function (args, response, answer)
        {
            var frameNumber = args.frameNumber === undefined ? this.selectedFrame : args.frameNumber;
            var frame = this.callFrames[frameNumber];
            var chain = (frame && frame.scopeChain) || [];
            var number = args.number || 0;
            if (number >= chain.length) {
                answer("no scope " + number + " in frame " + frameNumber);
                return;
            }
            var handle = this.handles.add(chain[number].object);
            var self = this;
            this.handles.withProperties(this.channel, [handle], function () {
                var object = self.handles.serialise(handle);
                object.handle = -handle;
                response.body = { type: ChromeProtocolServer.scopeType(chain[number], number), index: number,
                                  frameIndex: frameNumber, object: object };
                response.refs = self.handles.propertyRefs(handle);
                answer(null);
            });
        },

        lookup: function (args, response, answer)
        {
            var handles = (args.handles || []).map(Math.abs);
            var self = this;
            this.handles.withProperties(this.channel, handles, function () {
                var body = {};
                var refs = [HandleTable.Undefined];
                handles.forEach(function (handle) {
                    body[handle] = handle === 1 ? HandleTable.Undefined : self.handles.serialise(handle);
                    refs = refs.concat(self.handles.propertyRefs(handle));
                });
                response.body = body;
                response.refs = refs;
                answer(null);
            });
        },

        evaluate: function (args, response, answer)
        {
            if (!args.expression) {
                answer("no expression");
                return;
            }
            var self = this;
            var frame = args.global ? null : this.callFrames[args.frame === undefined ? this.selectedFrame : args.frame];
            function done(error, result) { self.evaluationResult(error, result, response, answer); }
            if (frame)
                this.channel.call("Debugger.evaluateOnCallFrame",
                                  { callFrameId: frame.callFrameId, expression: String(args.expression),
                                    objectGroup: "debugger" }, done);
            else
                this.channel.call("Runtime.evaluate", { expression: String(args.expression), objectGroup: "debugger" },
                                  done);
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
    },

    // ---- What the engine tells ----

    engineEvent: function (message)
    {
        var handler = this.engineEvents[message.method];
        if (handler)
            handler.call(this, message.params || {});
    },

    resumed: function ()
    {
        if (this.running)
            return;
        this.running = true;
        this.callFrames = [];
        this.connection.paused(false);
    },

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
            if (!top)
                return;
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
                    return;
                }
                var breakpoints = script ? self.breakpointsAt(script.url, line) : [];
                if (breakpoints.length)
                    body.breakpoints = breakpoints;
                self.sendEvent("break", body);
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
};
