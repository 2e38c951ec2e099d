// The protocol end of the debug back end: turns the remote debugger's
// "V8Debugger" messages into calls of the web engine's debugger, and the
// engine's notifications into protocol events.

// ---- Scripts the engine parsed ------------------------------------------

function Script(sourceID, sourceURL, source, startingLine, errorLine, errorMessage)
{
    this.sourceID = sourceID;
    this.sourceURL = sourceURL || "";
    this.source = source || "";
    this.startingLine = startingLine;
    this.errorLine = errorLine;
    this.errorMessage = errorMessage;
    this.positions = [0];
    for (var i = 0; i < this.source.length; ++i) {
        if (this.source.charAt(i) === "\n")
            this.positions.push(i);
    }
    this.lineCount = this.positions.length - 1;
    this.id = 0;
    this.internal = this.source.indexOf("//TorvalineInternalScript") === 0
        || this.source.indexOf("//RavorInternalScript") === 0;
}

Script.reset = function()
{
    Script.byId = {};
    Script.bySourceId = {};
    Script.byUrl = {};
    Script.replaced = {};
    Script.nextId = 1;
};
Script.reset();

// A script parsed again (a reload) keeps the own id of its earlier self, and
// the breakpoints of the earlier engine source id follow it.
Script.register = function(script)
{
    var old = null;
    if (!script.sourceURL) {
        for (var id in Script.byId) {
            var candidate = Script.byId[id];
            if (!candidate.sourceURL && candidate.source === script.source) {
                old = candidate;
                break;
            }
        }
    } else {
        var list = Script.byUrl[script.sourceURL] || [];
        for (var i = 0; i < list.length; ++i) {
            if (list[i].source === script.source && list[i].startingLine === script.startingLine) {
                old = list[i];
                list.splice(i, 1);
                break;
            }
        }
    }
    if (old) {
        script.id = old.id;
        if (old.sourceID !== undefined) {
            Script.replaced[old.sourceID] = script.sourceID;
            delete Script.bySourceId[old.sourceID];
        }
    } else {
        script.id = Script.nextId++;
    }
    Script.byId[script.id] = script;
    if (script.sourceID !== undefined)
        Script.bySourceId[script.sourceID] = script;
    if (script.sourceURL)
        (Script.byUrl[script.sourceURL] = Script.byUrl[script.sourceURL] || []).push(script);
    Breakpoint.moveReplaced(Script.replaced);
    Script.replaced = {};
};

Script.prototype = {
    positionOfLine: function(line)
    {
        var index = line - this.startingLine;
        if (index < 0)
            return 0;
        return index < this.positions.length ? this.positions[index] : this.source.length;
    },

    // The protocol's record of the script, and its context record for refs.
    serialise: function(handle, withSource)
    {
        var record = { handle: handle, context: { ref: handle + 1 }, id: this.id, compilationType: 0 };
        if (this.sourceURL)
            record.name = this.sourceURL;
        record.text = this.sourceURL || ("http://" + this.id + "/" + this.id);
        record.type = "script";
        record.scriptType = 2;
        record.sourceLength = this.source.length;
        record.lineCount = this.lineCount;
        record.lineOffset = this.startingLine;
        record.columnOffset = 0;
        if (withSource)
            record.source = this.source;
        return record;
    },

    context: function(handle)
    {
        return { handle: handle + 1, type: "context", data: "page,1", text: "#<ContextMirror>" };
    }
};

// ---- Breakpoints ----------------------------------------------------------

function Breakpoint(type, sourceID, line)
{
    this.type = type;
    this.sourceID = sourceID;
    this.line = line;
    this.id = Breakpoint.nextId++;
}

Breakpoint.reset = function()
{
    Breakpoint.byId = {};
    Breakpoint.byKey = {};
    Breakpoint.nextId = 1;
};
Breakpoint.reset();

Breakpoint.key = function(sourceID, line) { return sourceID + ":" + line; };

Breakpoint.findOrCreate = function(type, sourceID, line)
{
    var key = Breakpoint.key(sourceID, line);
    var breakpoint = Breakpoint.byKey[key];
    if (!breakpoint) {
        breakpoint = new Breakpoint(type, sourceID, line);
        Breakpoint.byKey[key] = breakpoint;
        Breakpoint.byId[breakpoint.id] = breakpoint;
    }
    return breakpoint;
};

Breakpoint.moveReplaced = function(replaced)
{
    for (var id in Breakpoint.byId) {
        var breakpoint = Breakpoint.byId[id];
        if (!(breakpoint.sourceID in replaced))
            continue;
        breakpoint.unset();
        delete Breakpoint.byKey[Breakpoint.key(breakpoint.sourceID, breakpoint.line)];
        breakpoint.sourceID = replaced[breakpoint.sourceID];
        Breakpoint.byKey[Breakpoint.key(breakpoint.sourceID, breakpoint.line)] = breakpoint;
        breakpoint.set();
    }
};

Breakpoint.prototype = {
    set: function() { InspectorBackend.setBreakpoint(this.sourceID, this.line + 1, true, true); },
    unset: function() { InspectorBackend.removeBreakpoint(this.sourceID, this.line + 1); },

    remove: function()
    {
        this.unset();
        delete Breakpoint.byId[this.id];
        delete Breakpoint.byKey[Breakpoint.key(this.sourceID, this.line)];
    }
};

// ---- The debugger's requests ----------------------------------------------

function DebuggerProtocol(server)
{
    this.server = server;
    this.seq = 1;
    this.selectedFrame = 0;
    this.stepping = false;
    this.reset([]);
}

DebuggerProtocol.undefinedRecord = function() { return { handle: 1, type: "undefined", text: "undefined" }; };

DebuggerProtocol.prototype = {
    reset: function(callFrames)
    {
        this.callFrames = callFrames;
        this.objectHash = {};
        this.scopeHash = {};
        this.refHash = {};
        this.nextIndex = 20;
    },

    // answer(response) is called once, now or when an engine callback comes.
    handle: function(request, answer)
    {
        var response = {
            type: "response", seq: this.seq++, request_seq: request.seq, command: request.command,
            success: true, running: this.server.running
        };
        var handler = this.commands[request.command];
        if (!handler) {
            log("no implementation for debugger command: " + request.command);
            answer(response);
            return;
        }
        handler.call(this, request, request.arguments || {}, response, answer);
    },

    handleFor: function(key, value)
    {
        if (!(key in this.scopeHash)) {
            var handle = this.nextIndex++;
            this.scopeHash[key] = handle;
            this.objectHash[handle] = value;
        }
        return this.scopeHash[key];
    },

    isObject: function(value)
    {
        return value && (value.type === "object" || value.type === "array" || value.type === "node");
    },

    // Fetches the properties of the handles' objects the first time, then done().
    withProperties: function(handles, done)
    {
        var pending = 1;
        var self = this;
        function finished() {
            if (--pending === 0)
                done();
        }
        handles.forEach(function(handle) {
            var value = self.objectHash[handle];
            if (handle in self.refHash || !self.isObject(value))
                return;
            self.refHash[handle] = [];
            ++pending;
            InjectedScriptAccess.get(value.injectedScriptId).getProperties(value, false, true, function(properties) {
                (properties || []).forEach(function(property) {
                    var ref = self.nextIndex++;
                    self.objectHash[ref] = property.value;
                    self.refHash[handle].push({ name: property.name, propertyType: 1, ref: ref });
                });
                finished();
            });
        });
        finished();
    },

    serialiseValue: function(handle)
    {
        var value = this.objectHash[handle];
        if (handle === 1 || !value)
            return DebuggerProtocol.undefinedRecord();
        var text = String(value.description);
        switch (value.type) {
        case "null":
            return { handle: handle, type: "null", text: "null" };
        case "number":
            return { handle: handle, type: "number", value: parseFloat(text), text: text };
        case "boolean":
            return { handle: handle, type: "boolean", value: text === "true", text: text };
        case "string":
            return { handle: handle, type: "string", value: text, length: text.length, text: text };
        case "function":
            return { handle: handle, type: "function", className: "Function", name: text,
                     constructorFunction: { ref: -1 }, protoObject: { ref: -1 }, prototypeObject: { ref: -1 },
                     text: "#<an Object>" };
        case "array":
        case "node":
        case "object":
            return { handle: handle, type: "object", className: text, properties: this.refHash[handle] || [],
                     text: "#<an Object>" };
        }
        return { handle: handle, type: "undefined", text: "undefined" };
    },

    propertyRefs: function(handle)
    {
        var self = this;
        return (this.refHash[handle] || []).map(function(property) { return self.serialiseValue(property.ref); });
    },

    scopeType: function(scope, index, count)
    {
        if (scope.isLocal)
            return 1;
        if (scope.isClosure)
            return 3;
        if (scope.isWithBlock)
            return 2;
        return index === count - 1 ? 0 : 4;
    },

    serialiseFrame: function(index, refs)
    {
        var frame = this.callFrames[index];
        var line = frame.line - 1;
        var script = Script.bySourceId[frame.sourceID];
        var position = script ? script.positionOfLine(line) : 0;
        var chain = frame.scopeChain || [];
        var local = null;
        for (var i = 0; i < chain.length; ++i) {
            if (chain[i].isLocal)
                local = chain[i];
        }
        var thisObject = (local && local.thisObject) || { type: "undefined" };
        var receiver = this.handleFor(frame.id + "-thisObject", thisObject);
        var scriptHandle = this.handleFor("script-" + frame.sourceID, script);
        if (script)
            refs.push(script.serialise(scriptHandle, false));
        var self = this;
        var scopes = chain.map(function(scope, n) {
            return { type: self.scopeType(scope, n, chain.length), index: n };
        });
        var url = script ? script.sourceURL : "";
        return {
            type: "frame", index: frame.id,
            receiver: { ref: receiver, type: thisObject.type, className: thisObject.description },
            func: { ref: 1, type: "function", name: frame.functionName, inferredName: "",
                    scriptId: script ? script.id : 0 },
            script: { ref: scriptHandle },
            constructCall: false, debuggerFrame: false, arguments: [], locals: [],
            position: position, line: line, column: 0, sourceLineText: "", scopes: scopes,
            text: "#00 " + frame.functionName + "() " + url + " line " + line + " column 0 (position " + position + ")"
        };
    },

    commands: {
        version: function(request, args, response, answer)
        {
            response.body = { V8Version: "1.3.19" };
            answer(response);
        },

        scripts: function(request, args, response, answer)
        {
            var includeSource = args.includeSource === undefined ? true : !!args.includeSource;
            var scripts = [];
            if (args.ids) {
                args.ids.forEach(function(id) {
                    if (Script.byId[id])
                        scripts.push(Script.byId[id]);
                });
            } else {
                for (var id in Script.byId) {
                    if (Script.byId[id].sourceURL)
                        scripts.push(Script.byId[id]);
                }
            }
            response.body = scripts.map(function(script, i) { return script.serialise(2 * i, includeSource); });
            response.refs = scripts.map(function(script, i) { return script.context(2 * i); });
            this.server.scriptsRequested = true;
            answer(response);
        },

        setbreakpoint: function(request, args, response, answer)
        {
            var scripts = Script.byUrl[args.target] || [];
            if (!scripts.length) {
                response.success = false;
                response.message = "script: " + args.target + " not found. \n" + "Known scripts: "
                    + Object.keys(Script.byUrl).join(", ");
                answer(response);
                return;
            }
            var line = args.line || 0;
            var chosen = null;
            scripts.forEach(function(script) {
                if (script.startingLine <= line && (!chosen || script.startingLine > chosen.startingLine))
                    chosen = script;
            });
            chosen = chosen || scripts[0];
            var breakpoint = Breakpoint.findOrCreate(args.type, chosen.sourceID, line);
            breakpoint.set();
            response.body = { type: args.type, breakpoint: breakpoint.id };
            answer(response);
        },

        clearbreakpoint: function(request, args, response, answer)
        {
            var breakpoint = Breakpoint.byId[args.breakpoint];
            if (breakpoint) {
                breakpoint.remove();
                response.body = { type: breakpoint.type, breakpoint: breakpoint.id };
            } else {
                response.success = false;
            }
            answer(response);
        },

        "continue": function(request, args, response, answer)
        {
            this.callFrames = [];
            var action = args.stepaction;
            this.stepping = action === "in" || action === "out" || action === "next";
            if (action === "in")
                InspectorBackend.stepIntoStatementInDebugger();
            else if (action === "out")
                InspectorBackend.stepOutOfFunctionInDebugger();
            else if (action === "next")
                InspectorBackend.stepOverStatementInDebugger();
            else
                InspectorBackend.resumeDebugger();
            this.server.running = true;
            response.running = true;
            answer(response);
        },

        suspend: function(request, args, response, answer)
        {
            InspectorBackend.pauseInDebugger();
            response.running = true;
            answer(response);
        },

        backtrace: function(request, args, response, answer)
        {
            var from = args.fromFrame || 0;
            var to = Math.min(args.toFrame === undefined ? 10 : args.toFrame, this.callFrames.length);
            var refs = [];
            var frames = [];
            for (var i = from; i < to; ++i)
                frames.push(this.serialiseFrame(i, refs));
            response.body = { fromFrame: from, toFrame: to, totalFrames: this.callFrames.length, frames: frames };
            response.refs = refs;
            answer(response);
        },

        frame: function(request, args, response, answer)
        {
            var number = request.number || 0;
            if (number < this.callFrames.length) {
                response.refs = [];
                response.body = this.serialiseFrame(number, response.refs);
                this.selectedFrame = number;
            } else {
                response.success = false;
            }
            answer(response);
        },

        scopes: function(request, args, response, answer)
        {
            var frame = this.callFrames[args.frameNumber || 0];
            var chain = (frame && frame.scopeChain) || [];
            var self = this;
            response.body = {
                fromScope: 0, toScope: chain.length - 1, totalScopes: chain.length,
                scopes: chain.map(function(scope, n) { return { type: self.scopeType(scope, n, chain.length), index: n }; })
            };
            answer(response);
        },

        scope: function(request, args, response, answer)
        {
            var frameNumber = args.frameNumber === undefined ? this.selectedFrame : args.frameNumber;
            var frame = this.callFrames[frameNumber];
            var chain = (frame && frame.scopeChain) || [];
            var number = args.number || 0;
            if (number >= chain.length) {
                response.success = false;
                answer(response);
                return;
            }
            var handle = this.handleFor(frame.id + "-" + number, chain[number]);
            var self = this;
            this.withProperties([handle], function() {
                var object = self.serialiseValue(handle);
                object.handle = -handle;
                response.body = { type: self.scopeType(chain[number], number, chain.length), index: number,
                                  frameIndex: frameNumber, object: object };
                response.refs = self.propertyRefs(handle);
                answer(response);
            });
        },

        lookup: function(request, args, response, answer)
        {
            if (!args.handles) {
                answer(response);
                return;
            }
            var self = this;
            var handles = args.handles.filter(function(handle) { return handle === 1 || handle in self.objectHash; });
            this.withProperties(handles, function() {
                var body = {};
                var refs = [DebuggerProtocol.undefinedRecord()];
                handles.forEach(function(handle) {
                    body[handle] = self.serialiseValue(handle);
                    refs = refs.concat(self.propertyRefs(handle));
                });
                response.body = body;
                response.refs = refs;
                answer(response);
            });
        },

        evaluate: function(request, args, response, answer)
        {
            if (!args.expression) {
                response.success = false;
                answer(response);
                return;
            }
            function done(result) {
                var value = result;
                if (result && result.type === "number")
                    value = parseFloat(result.description);
                else if (result && result.type === "boolean")
                    value = result.description === "true";
                else if (result && result.type === "string")
                    value = result.description;
                else if (result && result.type === "object" && "value" in result)
                    value = result.value;
                response.body = { handle: 1, type: result ? result.type : "undefined", value: value,
                                  text: result ? String(result.description) : "undefined" };
                answer(response);
            }
            var frame = this.callFrames[args.frame || 0];
            if (frame)
                InjectedScriptAccess.get(frame.injectedScriptId).evaluateInCallFrame(frame.id, args.expression, "debugger", done);
            else
                InjectedScriptAccess.getDefault().evaluate(args.expression, "debugger", done);
        },

        source: function(request, args, response, answer)
        {
            var frame = this.callFrames[this.selectedFrame];
            var script = frame && Script.bySourceId[frame.sourceID];
            if (!script) {
                response.success = false;
            } else {
                response.body = { source: script.source, fromLine: script.startingLine,
                                  toLine: script.startingLine + script.lineCount, fromPosition: 0,
                                  toPosition: script.source.length, totalLines: script.lineCount };
            }
            answer(response);
        }
    }
};

// ---- The server -------------------------------------------------------------

function ChromeProtocolServer(connection)
{
    this.connection = connection;
    this.name = "ChromeProtocolServer";
    this.running = true;
    this.scriptsRequested = false;
    this.seq = 1;
    this.debuggerEnabled = false;
    this.resourceTrackingEnabled = false;
    this.pauseOnExceptionsState = 0;
    this.callFrames = [];
    this.selectedFrame = 0;
    this.tool = "";
    this.destination = "";
    this.groupLevel = 0;
    this.protocol = new DebuggerProtocol(this);
}

// The one tab the back end reports when it is asked directly.
ChromeProtocolServer.TabUrl = "file:///index.html";

// Header lines, an empty line, the JSON text and CR LF. Characters outside
// ASCII are written as JSON escapes, so the length counts bytes as well.
ChromeProtocolServer.format = function(tool, destination, object)
{
    var json = JSON.stringify(object).replace(/[\u007f-\uffff]/g, function(c) {
        return "\\u" + ("0000" + c.charCodeAt(0).toString(16)).slice(-4);
    });
    return "Tool:" + tool + "\r\nDestination:" + destination + "\r\nContent-Length:" + json.length + "\r\n\r\n"
        + json + "\r\n";
};

ChromeProtocolServer.parse = function(text)
{
    var message = { tool: "<notool>", destination: "<nodestination>", request: null };
    var end = text.indexOf("\r\n\r\n");
    if (end < 0)
        return message;
    var fields = {};
    text.substring(0, end).split("\r\n").forEach(function(line) {
        var match = /^([^:]*):\s*(.*)$/.exec(line);
        if (match)
            fields[match[1]] = match[2];
    });
    try {
        var request = JSON.parse(text.substring(end + 4));
        message.tool = fields.Tool;
        message.destination = fields.Destination;
        message.request = request;
    } catch (e) {
        log("unparsable message: " + e);
    }
    return message;
};

ChromeProtocolServer.prototype = {
    start: function()
    {
        var self = this;
        this.connection.start(function(text) { self.receive(text); });
    },

    receive: function(text)
    {
        var message = ChromeProtocolServer.parse(text);
        if (!message.request)
            return;
        var handler = this.commands[message.request.command];
        if (!handler) {
            log("could not find command: " + message.request.command);
            return;
        }
        try {
            handler.call(this, message);
        } catch (e) {
            log("command " + message.request.command + " failed: " + e);
        }
    },

    reply: function(message, data)
    {
        var answer = { command: message.request.command, result: 0 };
        if (data !== undefined)
            answer.data = data;
        this.connection.send(ChromeProtocolServer.format(message.tool, message.destination, answer));
    },

    sendEvent: function(name, body, refs)
    {
        var event = { seq: this.seq++, type: "event", event: name, success: true, body: body, running: this.running };
        if (refs)
            event.refs = refs;
        this.connection.send(ChromeProtocolServer.format(this.tool, this.destination,
                                                         { command: "debugger_command", result: 0, data: event }));
    },

    commands: {
        version: function(message) { this.reply(message, "0.1"); },
        list_tabs: function(message) { this.reply(message, [[23, ChromeProtocolServer.TabUrl]]); },

        attach: function(message)
        {
            this.tool = message.tool;
            this.destination = message.destination;
            this.debuggerEnabled = true;
            InspectorBackend.enableDebugger(true);
            InspectorBackend.setPauseOnExceptionsState(0);
            this.reply(message);
        },

        detach: function(message)
        {
            this.debuggerEnabled = false;
            InspectorBackend.disableDebugger(true);
            this.reply(message);
        },

        evaluate_javascript: function(message)
        {
            var code = message.request.data;
            if (code === "window.location.reload();") {
                this.pauseOnExceptionsState = 2;
                InspectorBackend.setPauseOnExceptionsState(2);
            }
            if (code !== "javascript:void(0);")
                InjectedScriptAccess.getDefault().evaluate(code, "debugger", function() {});
            this.reply(message);
        },

        debugger_command: function(message)
        {
            var self = this;
            this.protocol.handle(message.request.data || {}, function(response) { self.reply(message, response); });
        }
    },

    // ---- Notifications of the engine, through WebInspector.dispatch ----

    dispatch: function(message)
    {
        var handler = this[message[0]];
        if (typeof handler === "function" && message[0] !== "dispatch")
            handler.apply(this, message.slice(1));
    },

    closeRequested: function()
    {
        this.debuggerEnabled = false;
        InspectorBackend.disableDebugger(true);
        this.connection.send(ChromeProtocolServer.format(this.tool, this.destination, { command: "closed", result: 0 }));
    },

    parsedScriptSource: function(sourceID, sourceURL, source, startingLine)
    {
        this.addScript(new Script(sourceID, String(sourceURL || "").replace("sandbox://", "widget://"), source,
                                  startingLine - 1));
    },

    failedToParseScriptSource: function(sourceURL, source, startingLine, errorLine, errorMessage)
    {
        this.addScript(new Script(undefined, String(sourceURL || "").replace("sandbox://", "widget://"), source,
                                  startingLine - 1, errorLine, errorMessage));
    },

    addScript: function(script)
    {
        Script.register(script);
        if (!this.scriptsRequested || script.internal)
            return;
        var handle = this.protocol.nextIndex;
        this.protocol.nextIndex += 2;
        this.sendEvent("afterCompile", { script: script.serialise(handle, false) }, [script.context(handle)]);
    },

    pausedScript: function(callFrames)
    {
        this.protocol.reset(callFrames || []);
        this.callFrames = this.protocol.callFrames;
        this.running = false;
        var top = this.callFrames[0];
        if (!top)
            return;
        var line = top.line - 1;
        var script = Script.bySourceId[top.sourceID];
        var body = { invocationText: 0, sourceLine: line };
        if (script)
            body.script = { name: script.sourceURL, id: script.id, lineCount: script.lineCount, lineOffset: script.startingLine };
        var breakpoint = Breakpoint.byKey[Breakpoint.key(top.sourceID, line)];
        if (breakpoint)
            body.breakpoints = [breakpoint.id];
        if (breakpoint || this.protocol.stepping) {
            this.sendEvent("break", body);
            return;
        }
        var text = (top.exception && top.exception.message) || "an exception";
        body.uncaught = true;
        body.exception = { handle: 0, type: "string", value: text, length: text.length, text: text };
        this.sendEvent("exception", body);
    },

    resumedScript: function()
    {
        this.running = true;
    },

    addConsoleMessage: function(payload)
    {
        if (payload.type === 4)
            this.groupLevel = Math.max(0, this.groupLevel - 1);
        this.sendEvent("console", ConsoleMessage.body(payload, this.groupLevel));
        if (payload.type === 3)
            ++this.groupLevel;
    }
};
