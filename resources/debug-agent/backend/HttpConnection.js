// A back end's channel to the debug HTTP server by long polls: each message
// goes out as a POST to the "to" channel, and a POST to the "from" channel
// waits for the next message. A poll that gets no answer within ten seconds
// is replaced by a new one.
function HttpConnection(baseUrl, fromChannel, toChannel)
{
    this.baseUrl = baseUrl;
    this.fromChannel = fromChannel;
    this.toChannel = toChannel;
    this.receiver = null;
    this.request = null;
}

HttpConnection.PollTimeout = 10000;

HttpConnection.prototype = {
    start: function(receiver)
    {
        this.receiver = receiver;
        this.poll();
    },

    poll: function()
    {
        var self = this;
        var request = new XMLHttpRequest();
        this.request = request;
        request.open("POST", this.baseUrl + "/" + this.fromChannel + "/", true);
        request.timeout = HttpConnection.PollTimeout;
        request.onload = function() {
            if (request !== self.request)
                return;
            if (request.status === 200 && request.responseText && self.receiver)
                self.receiver(request.responseText);
            self.poll();
        };
        request.ontimeout = function() {
            if (request === self.request)
                self.poll();
        };
        request.send("");
    },

    send: function(text)
    {
        var request = new XMLHttpRequest();
        request.open("POST", this.baseUrl + "/" + this.toChannel + "/", true);
        request.send(text);
    }
};
