// Stepping: resume, step in, over or out, and suspend a running page (the
// stop arrives as a break event).

ChromeProtocolServer.include({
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
        }
    }
});
