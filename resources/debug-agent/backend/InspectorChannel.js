// The page's one connection to the web engine's inspector back end, shared by
// every client in the page (the V8 translator, a browser front end, ...).
//
//   var client = InspectorChannel.connect(function (message) { ... }, function (error) { ... });
//   client.send({ id: 7, method: "Runtime.evaluate", params: {...} }); // an object or its JSON text
//   client.call("Debugger.pause", {}, function (error, result) { ... });
//   client.close();
//
// A client numbers its requests as it likes: on the way to the engine each
// request gets an id no other request has, and the reply comes back with the
// client's own id, to that client only. Events (messages without an id) go to
// every client. call() numbers its own requests and hands the reply's error
// (or null) and result to the callback; a callback that throws is reported
// to the client's error function (optional). "<Domain>.disable" reaches the engine
// only when no other client still has that domain enabled, so one client's
// leaving does not switch the domain off under another; a client that enables
// the debugger while another already has it gets the scripts parsed so far
// replayed to it alone, as the engine only reports them on the first enable.
// InspectorChannel.currentPause() is the engine's Debugger.paused event while
// the page stands at a break, whichever client stopped it, or null: a client
// that comes later learns that the page is paused. client.shares(domain)
// tells whether another client has that domain enabled.
// InspectorChannel.onError(text) is told of messages that could not be routed.
var InspectorChannel = (function () {
    var clients = [];
    var pending = {};       // engine id -> { client, id }
    var nextEngineId = 1;
    var parsedScripts = []; // Debugger.scriptParsed events while the debugger is on
    var pause = null;       // the Debugger.paused event while the page stands

    function enabledElsewhere(client, domain)
    {
        for (var i = 0; i < clients.length; ++i) {
            if (clients[i] !== client && clients[i].enabled[domain])
                return true;
        }
        return false;
    }

    function deliver(client, message)
    {
        if (clients.indexOf(client) < 0)
            return;
        try {
            client.receiver(message);
        } catch (e) {
            InspectorChannel.onError("client failed on " + (message.method || "reply " + message.id) + ": " + e);
        }
    }

    function answerLocally(client, id, result)
    {
        setTimeout(function () { client.take({ id: id, result: result }); }, 0);
    }

    function Client(receiver, onError)
    {
        this.receiver = receiver;
        this.onError = onError;
        this.enabled = {};
        this.nextCallId = 1;
        this.callbacks = {};
    }

    Client.prototype = {
        send: function (message)
        {
            if (typeof message === "string")
                message = JSON.parse(message);
            var dot = message.method.indexOf(".");
            var domain = message.method.substring(0, dot);
            var verb = message.method.substring(dot + 1);
            if (verb === "disable") {
                var wasEnabled = this.enabled[domain];
                delete this.enabled[domain];
                if (!wasEnabled || enabledElsewhere(this, domain)) {
                    answerLocally(this, message.id, {});
                    return;
                }
                if (domain === "Debugger") {
                    parsedScripts = [];
                    pause = null;
                }
            } else if (verb === "enable") {
                var replay = domain === "Debugger" && enabledElsewhere(this, domain);
                this.enabled[domain] = true;
                if (replay) {
                    var self = this;
                    var scripts = parsedScripts.slice();
                    answerLocally(this, message.id, {});
                    setTimeout(function () { scripts.forEach(function (event) { deliver(self, event); }); }, 0);
                    return;
                }
            }
            var engineId = nextEngineId++;
            pending[engineId] = { client: this, id: message.id };
            var outgoing = { id: engineId, method: message.method };
            if (message.params)
                outgoing.params = message.params;
            InspectorFrontendHost.sendMessageToBackend(JSON.stringify(outgoing));
        },

        call: function (method, params, callback)
        {
            var id = this.nextCallId++;
            if (callback)
                this.callbacks[id] = callback;
            this.send({ id: id, method: method, params: params || {} });
        },

        shares: function (domain)
        {
            return enabledElsewhere(this, domain);
        },

        close: function ()
        {
            for (var domain in this.enabled)
                this.send({ id: 0, method: domain + ".disable" });
            var index = clients.indexOf(this);
            if (index >= 0)
                clients.splice(index, 1);
        },

        // Replies to call() go to their callbacks, everything else to the receiver.
        take: function (message)
        {
            if (message.id !== undefined && this.callbacks[message.id]) {
                var callback = this.callbacks[message.id];
                delete this.callbacks[message.id];
                try {
                    callback(message.error || null, message.result || {});
                } catch (e) {
                    InspectorChannel.onError("callback failed: " + e);
                    if (this.onError)
                        this.onError(String(e));
                }
                return;
            }
            deliver(this, message);
        }
    };

    function receive(message)
    {
        if (typeof message === "string")
            message = JSON.parse(message);
        if (message.id !== undefined) {
            var request = pending[message.id];
            if (!request) {
                InspectorChannel.onError("reply to no request: " + message.id);
                return;
            }
            delete pending[message.id];
            message.id = request.id;
            if (clients.indexOf(request.client) >= 0)
                request.client.take(message);
            return;
        }
        if (message.method === "Debugger.scriptParsed")
            parsedScripts.push(message);
        else if (message.method === "Debugger.globalObjectCleared")
            parsedScripts = [];
        if (message.method === "Debugger.paused")
            pause = message;
        else if (message.method === "Debugger.resumed" || message.method === "Debugger.globalObjectCleared")
            pause = null;
        clients.slice().forEach(function (client) { client.take(message); });
    }

    window.InspectorFrontendAPI = {
        dispatchMessageAsync: receive,
        dispatchMessage: receive,
        dispatch: function () {},
        loadCompleted: function () {}
    };

    return {
        connect: function (receiver, onError)
        {
            var client = new Client(receiver || function () {}, onError);
            clients.push(client);
            return client;
        },

        currentPause: function () { return pause; },

        onError: function () {}
    };
})();
