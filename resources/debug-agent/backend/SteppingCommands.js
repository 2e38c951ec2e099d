// Stepping: resume, step in, over or out, and suspend a running page.
//
// A suspend is answered at once: the page stops at its next statement, which
// an idle page may run much later. The stop then arrives as a break event,
// or, to a client that asked for the frames meanwhile (the real clients do
// so as soon as the suspend is answered), as the answer to that backtrace,
// which those clients take as the break itself.

ChromeProtocolServer.include({
    // The page stands: the backtraces asked for while it ran are answered.
    // True when there were any, so the stop has been told.
    answerHeldBacktraces: function ()
    {
        var held = this.heldBacktraces.splice(0);
        held.forEach(function (run) { run(); });
        return held.length > 0;
    },

    // Whether a stop after a step in or a suspend is the engine's stop on
    // entering a function, before its first statement: on the function's
    // parameter list, where V8 does not stop.
    atFunctionEntry: function (frame, script)
    {
        if (script.source === null)
            return false;
        var position = script.position(frame.location.lineNumber, frame.location.columnNumber || 0);
        return /^\([^)]*\)\s*(=>\s*)?\{/.test(script.source.substring(position));
    },

    // A stop of a step over or out that stands deeper than the frame the
    // step ends in goes on out of its function; true when it does.
    stepsOutAgain: function (params)
    {
        var frames = params.callFrames || [];
        if (this.stepDepth < 0 || params.reason !== "other" || !this.channel || frames.length <= this.stepDepth)
            return false;
        var self = this;
        this.channel.call("Debugger.stepOut", {}, function (error) {
            if (error)
                self.log(1, "stepping out on the way of a step failed: " + error.message);
        });
        return true;
    },

    // One step on from a function's entry to its first statement; the stop
    // there is the one the debugger hears of.
    stepFromEntry: function ()
    {
        var self = this;
        this.stepAction = "entry";
        this.channel.call("Debugger.stepInto", {}, function (error) {
            if (error)
                self.log(1, "stepping from a function's entry failed: " + error.message);
        });
    },

    debuggerCommands: {
        "continue": function (args, response, answer)
        {
            // The engine's step over and out stop only in code it watches,
            // which a function no longer is once the breakpoint that stopped
            // it is gone: they run on to the end. A step into watches every
            // statement, so over and out are a step into, then steps out of
            // whatever stands deeper than the frame they end in.
            var depths = { next: this.callFrames.length, out: this.callFrames.length - 1 };
            var method = ["in", "out", "next"].indexOf(args.stepaction) >= 0 ? "Debugger.stepInto" : "Debugger.resume";
            if (this.running) {
                response.running = true;
                answer(null);
                return;
            }
            var self = this;
            this.stepAction = args.stepaction || null;
            this.stepDepth = args.stepaction in depths ? depths[args.stepaction] : -1;
            this.handles.release(this.channel);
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
            if (!this.running) {
                answer(null);
                return;
            }
            var self = this;
            this.suspendRequested = true;
            this.channel.call("Debugger.pause", {}, function (error) {
                if (error) {
                    self.suspendRequested = false;
                    answer(error.message);
                    return;
                }
                answer(null);
            });
        }
    }
});
