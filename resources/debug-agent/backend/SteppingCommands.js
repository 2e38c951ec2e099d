// Stepping: resume, step in, over or out, and suspend a running page.
//
// A suspend is answered once the page stands, after the break event: the
// clients take the answer to mean that the page is paused and ask for its
// frames at once, and a break they did not see coming after that answer
// would stand for a second stop.

ChromeProtocolServer.include({
    answerSuspends: function ()
    {
        this.suspends.splice(0).forEach(function (answered) { answered(); });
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
            var methods = { "in": "Debugger.stepInto", out: "Debugger.stepOut", next: "Debugger.stepOver" };
            var method = methods[args.stepaction] || "Debugger.resume";
            if (this.running) {
                response.running = true;
                answer(null);
                return;
            }
            var self = this;
            this.stepAction = args.stepaction || null;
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
            function paused() {
                response.running = false;
                answer(null);
            }
            if (!this.running) {
                paused();
                return;
            }
            var self = this;
            this.suspends.push(paused);
            this.channel.call("Debugger.pause", {}, function (error) {
                if (!error)
                    return;
                self.suspends.splice(self.suspends.indexOf(paused), 1);
                answer(error.message);
            });
        }
    }
});
