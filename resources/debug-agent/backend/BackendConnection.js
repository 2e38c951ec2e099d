// The page's end of the channel to the Chrome-protocol server: qobj is the
// server object the debug agent put into the page as _chromeConnection.
function BackendConnection(qobj)
{
    this.qobj = qobj;
    this.receiver = null;
}

BackendConnection.prototype = {
    // receiver(text) gets every request; announcing ourselves lets the server
    // pass on an attach it holds.
    start: function(receiver)
    {
        this.receiver = receiver;
        var self = this;
        this.qobj.backendRequestReceived.connect(function(text) { self.receive(text); });
        this.qobj.backendConnected();
    },

    receive: function(text)
    {
        if (this.receiver)
            this.receiver(text);
    },

    send: function(text)
    {
        this.qobj.backendSendResponse(text);
    }
};
