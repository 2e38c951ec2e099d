// Start-up of the debug back-end page: the engine's inspector connection is
// taken at once, so no message of the engine is missed; the Chrome-protocol
// side once the page has loaded.
InspectorFrontendHost.loaded();

window.addEventListener("load", function () {
    var connection = new BackendConnection(_chromeConnection);
    InspectorChannel.onError = function (text) { connection.log(1, "inspector channel: " + text); };
    var server = new ChromeProtocolServer(connection);
    server.start();
    window.addEventListener("unload", function () {
        if (server.channel)
            connection.send(ChromeWire.format(server.tool, server.destination, { command: "closed", result: 0 }));
    }, false);
}, false);
