// Start-up of the debug back-end page, once it has loaded.
window.addEventListener("load", function() {
    if (window.injectedScriptConstructor)
        InspectorBackend.setInjectedScriptSource("(" + injectedScriptConstructor + ")");
    var match = /[?&]tabid=([^&]*)/.exec(window.location.search);
    var server = new ChromeProtocolServer(new BackendConnection(_chromeConnection));
    server.tabId = match ? (parseInt(match[1], 10) || 0) : 0;
    server.start();
    WebInspector.registerFrontend(server);
    InspectorFrontendHost.loaded();
}, false);
