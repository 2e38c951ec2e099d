// Frames and scopes of a paused page: the backtrace, one frame, a frame's
// scopes with their variables, and values by handle.

// V8's scope types: 0 global, 1 local, 2 with, 3 closure, 4 catch. The
// engine reports a function's own scope as a closure: the first closure of
// the chain is the frame's local scope, also behind a catch or with block.
ChromeProtocolServer.scopeType = function (scope, index, chain)
{
    switch (scope.type) {
    case "global":
    case "globalLexicalEnvironment":
        return 0;
    case "with":
        return 2;
    case "catch":
        return 4;
    }
    var first = (chain || []).map(function (s) { return s.type; }).indexOf("closure");
    if (first < 0)
        return index === 0 ? 1 : 3;
    return index === first ? 1 : 3;
};

ChromeProtocolServer.include({
    // A frame's scopes as V8 has them: one global scope. The engine puts a
    // scope of the page's global let and const before the global object's;
    // it is left out while it holds nothing.
    frameScopes: function (frame)
    {
        var hideLexical = this.globalLexicalEmpty;
        return (frame.scopeChain || []).filter(function (scope) {
            return !(hideLexical && scope.type === "globalLexicalEnvironment");
        });
    },

    // What a stop needs before the debugger hears of it: the sources of the
    // frames' scripts, the scripts it does not know yet told of (it looks
    // for a frame's script among those it knows), and whether the global let
    // and const scope is empty.
    preparePause: function (done)
    {
        var self = this;
        var count = 2;
        function finished() {
            if (--count === 0)
                done();
        }
        var scripts = this.frameScripts();
        this.scripts.withSources(this.channel, scripts, function () {
            self.reportCompiled(scripts.filter(function (script) { return script.known; }), finished);
        });
        var lexical = (this.callFrames[0].scopeChain || []).filter(function (scope) {
            return scope.type === "globalLexicalEnvironment";
        })[0];
        this.globalLexicalEmpty = !!lexical;
        if (!lexical || !lexical.object || !lexical.object.objectId) {
            finished();
            return;
        }
        this.channel.call("Runtime.getProperties", { objectId: lexical.object.objectId, ownProperties: true },
                          function (error, result) {
            self.globalLexicalEmpty = !error && !(result.result || []).length;
            finished();
        });
    },

    frameRecord: function (index, refs)
    {
        var frame = this.callFrames[index];
        var script = this.scripts.forScriptId(frame.location.scriptId);
        var line = frame.location.lineNumber;
        var column = frame.location.columnNumber || 0;
        var position = script.position(line, column);
        var receiver = this.handles.canonical(this.handles.add(frame.this || { type: "undefined" }));
        var func = { ref: this.handles.allocate(), type: "function", name: frame.functionName || "",
                     inferredName: frame.functionName || "", scriptId: script.id };
        var record = {
            type: "frame", index: index,
            receiver: this.handles.reference(receiver),
            func: func,
            constructCall: false, atReturn: false, debuggerFrame: false,
            arguments: [], locals: [],
            position: position, line: line, column: column,
            sourceLineText: script.lineText(line),
            scopes: this.frameScopes(frame).map(function (scope, n, chain) {
                return { type: ChromeProtocolServer.scopeType(scope, n, chain), index: n };
            }),
            text: "#" + (index < 10 ? "0" : "") + index + " " + (frame.functionName || "(anonymous function)")
                + "() " + script.text() + " line " + (line + 1) + " column " + (column + 1)
                + " (position " + position + ")"
        };
        var handle = this.handles.allocate(2);
        record.script = { ref: handle };
        refs.push(script.serialise(handle, false), script.context(handle));
        return record;
    },

    // The receivers of the frames from one to before another get their
    // handles, one per object, then done().
    identifyReceivers: function (from, to, done)
    {
        var handles = [];
        for (var i = from; i < to; ++i)
            handles.push(this.handles.add(this.callFrames[i].this || { type: "undefined" }));
        this.handles.identify(this.channel, handles, done);
    },

    // The scripts of the stopped page's frames, each once.
    frameScripts: function ()
    {
        var self = this;
        var scripts = [];
        this.callFrames.forEach(function (frame) {
            var script = self.scripts.forScriptId(frame.location.scriptId);
            if (scripts.indexOf(script) < 0)
                scripts.push(script);
        });
        return scripts;
    },

    debuggerCommands: {
        backtrace: function (args, response, answer)
        {
            if (this.running && this.suspendRequested) {
                var self = this;
                this.heldBacktraces.push(function () {
                    response.running = self.running;
                    self.debuggerCommands.backtrace.call(self, args, response, answer);
                });
                return;
            }
            var from = args.fromFrame || 0;
            var to = Math.min(args.toFrame === undefined ? 10 : args.toFrame, this.callFrames.length);
            var self = this;
            this.identifyReceivers(from, to, function () {
                var refs = [];
                var frames = [];
                for (var i = from; i < to; ++i)
                    frames.push(self.frameRecord(i, refs));
                response.body = { fromFrame: from, toFrame: to, totalFrames: self.callFrames.length, frames: frames };
                response.refs = refs;
                answer(null);
            });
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
            var self = this;
            this.identifyReceivers(number, number + 1, function () {
                response.refs = [];
                response.body = self.frameRecord(number, response.refs);
                answer(null);
            });
        },

        scopes: function (args, response, answer)
        {
            var frameNumber = args.frameNumber === undefined ? this.selectedFrame : args.frameNumber;
            var frame = this.callFrames[frameNumber];
            if (!frame) {
                answer("no frame " + frameNumber);
                return;
            }
            var chain = this.frameScopes(frame);
            response.body = { fromScope: 0, toScope: chain.length - 1, totalScopes: chain.length,
                              scopes: chain.map(function (scope, n) {
                                  return { type: ChromeProtocolServer.scopeType(scope, n, chain), index: n,
                                           frameIndex: frameNumber };
                              }) };
            answer(null);
        },

        scope: function (args, response, answer)
        {
            var frameNumber = args.frameNumber === undefined ? this.selectedFrame : args.frameNumber;
            var frame = this.callFrames[frameNumber];
            var chain = frame ? this.frameScopes(frame) : [];
            var number = args.number || 0;
            if (number >= chain.length) {
                answer("no scope " + number + " in frame " + frameNumber);
                return;
            }
            var handle = this.handles.add(chain[number].object);
            var inline = !!args.inlineRefs;
            var self = this;
            this.handles.identify(this.channel, [handle], function () {
                handle = self.handles.canonical(handle);
                self.handles.complete(self.channel, [handle], inline, scopeRead);
            });
            function scopeRead() {
                var object = self.handles.serialise(handle, inline);
                object.handle = -handle;
                response.body = { type: ChromeProtocolServer.scopeType(chain[number], number, chain), index: number,
                                  frameIndex: frameNumber, object: object };
                response.refs = self.handles.refsFor([handle], inline);
                answer(null);
            }
        },

        lookup: function (args, response, answer)
        {
            var handles = (args.handles || []).map(Math.abs);
            var asked = handles;
            handles = handles.map(this.handles.canonical, this.handles);
            var inline = !!args.inlineRefs;
            var self = this;
            this.handles.complete(this.channel, handles, inline, function () {
                var body = {};
                asked.forEach(function (handle, i) { body[handle] = self.handles.serialise(handles[i], inline); });
                response.body = body;
                response.refs = self.handles.refsFor(handles, inline);
                answer(null);
            });
        }
    }
});
