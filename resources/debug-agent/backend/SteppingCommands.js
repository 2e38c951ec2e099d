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
