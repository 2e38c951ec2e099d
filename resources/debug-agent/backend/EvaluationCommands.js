// Evaluation: an expression in a call frame or in the page's global scope;
// the result is a value by handle, with what its properties show inline or
// in the refs.

ChromeProtocolServer.include({
    evaluationResult: function (error, result, inline, response, answer)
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
        this.handles.identify(this.channel, [handle], function () {
            handle = self.handles.canonical(handle);
            self.handles.complete(self.channel, [handle], inline, function () {
                response.body = self.handles.serialise(handle, inline);
                response.refs = self.handles.refsFor([handle], inline);
                answer(null);
            });
        });
    },

    debuggerCommands: {
        evaluate: function (args, response, answer)
        {
            if (!args.expression) {
                answer("no expression");
                return;
            }
            var self = this;
            var frame = args.global ? null : this.callFrames[args.frame === undefined ? this.selectedFrame : args.frame];
            function done(error, result) { self.evaluationResult(error, result, !!args.inlineRefs, response, answer); }
            if (frame)
                this.channel.call("Debugger.evaluateOnCallFrame",
                                  { callFrameId: frame.callFrameId,
                                    expression: Script.evaluation(String(args.expression)),
                                    objectGroup: "debugger" }, done);
            else
                this.channel.call("Runtime.evaluate", { expression: Script.evaluation(String(args.expression)),
                                                        objectGroup: "debugger" },
                                  done);
        }
    }
});
