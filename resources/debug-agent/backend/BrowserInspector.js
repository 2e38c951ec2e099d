// The browser inspector's end in the back-end page: the messages of a
// browser's inspector interface, relayed by the debug HTTP server (the page's
// _inspectorConnection), reach the engine as one more client of the page's
// inspector channel, and its answers and events go back the same way.
window.addEventListener("load", function () {
    var server = window._inspectorConnection;
    if (!server)
        return;
    var client = null;
    server.backendRequestReceived.connect(function (text) {
        try {
            if (!client) {
                client = InspectorChannel.connect(function (message) {
                    server.backendSendResponse(JSON.stringify(message));
                });
            }
            client.send(text);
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
