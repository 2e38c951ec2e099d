// The page's end of the channel to the Chrome-protocol server: qobj is the
// server object the debug agent put into the page as _chromeConnection.
function BackendConnection(qobj)
{
    this.qobj = qobj;
}

BackendConnection.prototype = {
    // receiver(text) gets every request; announcing ourselves lets the server
    // pass on an attach it holds.
    start: function (receiver)
    {
        this.receiver = receiver;
        this.qobj.backendRequestReceived.connect(receiver);
        this.qobj.backendConnected();
    },

    // The server outlives this page: a connection left behind would call
    // into a page that is gone.
    stop: function ()
    {
        if (this.receiver)
            this.qobj.backendRequestReceived.disconnect(this.receiver);
        this.receiver = null;
    },

    send: function (text) { this.qobj.backendSendResponse(text); },

    // The server answers the debugger's attach and detach itself, once the
    // engine's debugger is on or off.
    attached: function (result) { this.qobj.backendAttached(result); },
    detached: function () { this.qobj.backendDetached(); },
    paused: function (isPaused) { this.qobj.backendPaused(isPaused); },
    // The URL the debugger knows the debugged app by.
    tabUrl: function () { return this.qobj.tabUrl(); },

    // Level 1 for errors, 4 for traces.
    log: function (level, text) { this.qobj.backendLog(level, String(text)); }
};
