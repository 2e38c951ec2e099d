// The protocol end of the debug back end: a translator between the remote
// debugger's legacy V8 debugger protocol (messages of the tools
// "DevToolsService" and "V8Debugger") and the web engine's inspector
// protocol, which it reaches as one client of the InspectorChannel.
//
// connection: start(receiver), send(text), attached(result), detached(),
// paused(isPaused), tabUrl(), log(level, text) (see BackendConnection.js).
//
// This file holds the wire, the tools' commands and the dispatch; the
// debugger commands and engine events come in groups of their own (scripts
// and breakpoints, frames and scopes, evaluation, stepping, events), each a
// file that the page loads after this one.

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
    this.handles = new HandleTable(this.scripts);
    this.breakpoints = {};    // our id -> { id, target, pattern, scriptId, line, column, condition, enabled, ... }
    this.nextBreakpointId = 1;
    this.engineBreakpoints = {}; // place -> { breakpointId, condition, locations }, shared by our breakpoints there
    this.breakpointWork = [];
    this.callFrames = [];
    this.selectedFrame = 0;
    this.outstanding = [];    // debugger requests waiting for the engine
    this.suspendRequested = false; // the next stop is a suspend's
    this.heldBacktraces = []; // backtraces asked for after a suspend, answered once the page stands
    this.stepAction = null;   // the step that runs: "in", "out", "next", or "entry" (our own)
    this.stepDepth = -1;      // over and out: the depth of the frame the step ends in, or -1
    this.compiled = [];       // scripts compiled since the debugger was last told
    this.globalLexicalEmpty = false;
    this.pauseOnExceptions = "none";
    this.groupLevel = 0;
    this.lastStop = null;     // where the debugger last heard of a stop
}

// The one tab the back end reports when it is asked directly.
ChromeProtocolServer.TabUrl = "file:///index.html";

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
                // The page's navigations tell when its scripts are gone.
                self.channel.call("Page.enable");
                self.channel.call("Debugger.setBreakpointsActive", { active: true });
                self.channel.call("Debugger.setPauseOnExceptions", { state: self.pauseOnExceptions }, function () {
                    // A page another debugger holds at a break is paused for
                    // this one too: V8 tells an attaching client so by its
                    // "running", not by a break event.
                    var pause = InspectorChannel.currentPause();
                    if (pause)
                        self.adoptPause(pause.params || {});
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
            for (var key in this.engineBreakpoints)
                channel.call("Debugger.removeBreakpoint", { breakpointId: this.engineBreakpoints[key].breakpointId });
            this.breakpoints = {};
            this.engineBreakpoints = {};
            channel.call("Debugger.setPauseOnExceptions", { state: "none" });
            this.handles.release(channel);
            function gone() {
                self.suspendRequested = false;
                self.heldBacktraces = [];
                self.failOutstanding("detached");
                channel.close();
                self.channel = null;
                self.scriptsRequested = false;
                self.log(4, "detached");
                self.connection.detached();
            }
            // Another debugger (the browser inspector) has the page too: a
            // break stays its own, and is told as over once it is.
            if (!this.running && channel.shares("Debugger")) {
                gone();
                this.callFrames = [];
                this.watchResume();
                return;
            }
            channel.call("Debugger.resume", {}, function () {
                gone();
                self.resumed();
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
                this.channel.call("Runtime.evaluate", { expression: Script.evaluation(code), objectGroup: "debugger" });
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

    engineEvent: function (message)
    {
        var handler = this.engineEvents[message.method];
        if (handler)
            handler.call(this, message.params || {});
    },

    // The page stands at a break another client made when this one comes.
    adoptPause: function (params)
    {
        this.handles.reset();
        this.callFrames = params.callFrames || [];
        this.selectedFrame = 0;
        this.running = false;
        this.connection.paused(true);
        if (this.callFrames.length)
            this.preparePause(function () {});
    },

    // Hears of the end of a break this one no longer takes part in.
    watchResume: function ()
    {
        var self = this;
        var watcher = InspectorChannel.connect(function (event) {
            if (event.method !== "Debugger.resumed" && event.method !== "Debugger.globalObjectCleared")
                return;
            watcher.close();
            if (!self.channel)
                self.resumed();
        });
    },

    resumed: function ()
    {
        if (this.running)
            return;
        this.running = true;
        this.callFrames = [];
        this.connection.paused(false);
    },

    // Each takes the request's arguments and the response to fill, and calls
    // answer() with null once it is filled, or with the reason it failed. The
    // command groups add the others.
    debuggerCommands: {
        version: function (args, response, answer)
        {
            response.body = { V8Version: "1.3.19" };
            answer(null);
        }
    },

    // The engine's events by method; the events group adds them.
    engineEvents: {}
};

// A command group adds its debugger commands, engine event handlers and
// helpers to the server.
ChromeProtocolServer.include = function (group)
{
    var prototype = ChromeProtocolServer.prototype;
    for (var name in group) {
        if (name === "debuggerCommands" || name === "engineEvents") {
            for (var key in group[name])
                prototype[name][key] = group[name][key];
        } else {
            prototype[name] = group[name];
        }
    }
};
