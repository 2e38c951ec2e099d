// The browser inspector's end in the back-end page: the messages of a
// browser's inspector interface, relayed by the debug HTTP server (the page's
// _inspectorConnection), reach the engine as one more client of the page's
// inspector channel, and its answers and events go back the same way.
window.addEventListener("load", function () {
    var server = window._inspectorConnection;
    if (!server)
        return;
    var client = null;
    var debuggerEnable = null; // the id of the browser's Debugger.enable on its way
    function send(message) { server.backendSendResponse(JSON.stringify(message)); }
    server.backendRequestReceived.connect(function (text) {
        try {
            if (!client) {
                client = InspectorChannel.connect(function (message) {
                    send(message);
                    // The engine tells of a break only as it begins: a browser
                    // that comes while another debugger holds one learns of it
                    // after the scripts it stands in.
                    if (message.id === undefined || message.id !== debuggerEnable)
                        return;
                    debuggerEnable = null;
                    setTimeout(function () {
                        var pause = InspectorChannel.currentPause();
                        if (pause)
                            send(pause);
                    }, 0);
                });
            }
            var request = JSON.parse(text);
            if (request.method === "Debugger.enable")
                debuggerEnable = request.id;
            client.send(request);
        } catch (e) {
            InspectorChannel.onError("browser inspector: " + e);
        }
    });
    // What the browser enabled is switched off unless another client has it.
    server.inspectorFrontendDetached.connect(function () {
        if (client)
            client.close();
        client = null;
    });
    server.backendConnected();
}, false);
