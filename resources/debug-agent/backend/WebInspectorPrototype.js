// The object the web engine calls as its inspector front end. It passes every
// notification on to the registered protocol servers.
function WebInspectorPrototype()
{
    this.frontends = [];
    this.closed = false;
}

WebInspectorPrototype.prototype = {
    registerFrontend: function(frontend)
    {
        this.frontends.push(frontend);
    },

    // One failing front end must not keep the others from hearing.
    dispatch: function(name)
    {
        var message = Array.prototype.slice.call(arguments);
        for (var i = 0; i < this.frontends.length; ++i) {
            try {
                this.frontends[i].dispatch(message);
            } catch (e) {
                log("WebInspector.dispatch " + name + ": " + e);
            }
        }
    },

    close: function()
    {
        if (this.closed)
            return;
        this.closed = true;
        for (var i = 0; i < this.frontends.length; ++i)
            this.frontends[i].closeRequested();
        InspectorFrontendHost.closeWindow();
    },

    inspectedPageDestroyed: function() { this.close(); },
    inspectedURLChanged: function(url) { InspectorFrontendHost.inspectedURLChanged(url); },
    bringToFront: function() { InspectorFrontendHost.bringToFront(); },

    // The rest of the engine's front-end interface: accepted, not needed here.
    reset: function() {},
    setAttachedWindow: function() {},
    showPanel: function() {},
    populateInterface: function() {},
    addResource: function() {},
    updateResource: function() {},
    removeResource: function() {},
    didCommitLoad: function() {},
    updateFocusedNode: function() {},
    setDocument: function() {},
    setRecordingProfile: function() {},
    addProfileHeader: function() {},
    resourceTrackingWasEnabled: function() {},
    resourceTrackingWasDisabled: function() {},
    debuggerWasEnabled: function() {},
    debuggerWasDisabled: function() {},
    profilerWasEnabled: function() {},
    profilerWasDisabled: function() {},
    attachDebuggerWhenShown: function() {},
    didCreateWorker: function() {},
    didDestroyWorker: function() {}
};

var WebInspector = new WebInspectorPrototype();
