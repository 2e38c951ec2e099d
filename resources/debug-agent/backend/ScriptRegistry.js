// The scripts the engine parsed, with the debugger's own ids for them.

function Script(event, id)
{
    this.scriptId = event.scriptId;
    this.url = event.url || "";
    this.startLine = event.startLine || 0;
    this.startColumn = event.startColumn || 0;
    this.endLine = event.endLine || this.startLine;
    this.id = id;
    this.source = null;
    this.lineStarts = null;
}

Script.prototype = {
    // Scripts of our own making: the runtime's, marked by their first line.
    isInternal: function ()
    {
        return this.source !== null && (this.source.indexOf("//TorvalineInternalScript") === 0
                                        || this.source.indexOf("//RavorInternalScript") === 0);
    },

    setSource: function (source)
    {
        this.source = source || "";
        this.lineStarts = [0];
        for (var i = this.source.indexOf("\n"); i >= 0; i = this.source.indexOf("\n", i + 1))
            this.lineStarts.push(i + 1);
    },

    lineCount: function () { return this.lineStarts ? this.lineStarts.length : this.endLine - this.startLine + 1; },

    // Offset in the source of a line and column of the document.
    position: function (line, column)
    {
        var index = line - this.startLine;
        if (!this.lineStarts || index < 0)
            return 0;
        if (index >= this.lineStarts.length)
            return this.source.length;
        return this.lineStarts[index] + (index === 0 ? column - this.startColumn : column);
    },

    lineText: function (line)
    {
        var index = line - this.startLine;
        if (!this.lineStarts || index < 0 || index >= this.lineStarts.length)
            return "";
        var end = index + 1 < this.lineStarts.length ? this.lineStarts[index + 1] - 1 : this.source.length;
        return this.source.substring(this.lineStarts[index], end).replace(/\r$/, "");
    },

    serialise: function (handle, withSource)
    {
        var record = { handle: handle, type: "script", context: { ref: handle + 1 }, id: this.id,
                       compilationType: 0, name: this.url, text: this.url, scriptType: 2,
                       sourceLength: this.source === null ? 0 : this.source.length, lineCount: this.lineCount(),
                       lineOffset: this.startLine, columnOffset: this.startColumn };
        if (withSource)
            record.source = this.source;
        return record;
    },

    context: function (handle)
    {
        return { handle: handle + 1, type: "context", data: "page,1", text: "#<ContextMirror>" };
    }
};

function ScriptRegistry()
{
    this.byScriptId = {};
    this.ids = {};     // url and starting line -> our own id, kept across reloads
    this.nextId = 1;
}

ScriptRegistry.prototype = {
    // Evaluations without a URL and the inspector's own scripts are none of
    // the user's business.
    add: function (event)
    {
        if (!event.url || event.url.indexOf("__WebInspector") === 0 || this.byScriptId[event.scriptId])
            return null;
        var key = event.url + "#" + (event.startLine || 0) + ":" + (event.startColumn || 0);
        if (!this.ids[key])
            this.ids[key] = this.nextId++;
        var script = new Script(event, this.ids[key]);
        this.byScriptId[event.scriptId] = script;
        return script;
    },

    clear: function () { this.byScriptId = {}; },

    list: function ()
    {
        var self = this;
        return Object.keys(this.byScriptId).map(function (key) { return self.byScriptId[key]; })
            .filter(function (script) { return !script.isInternal(); })
            .sort(function (a, b) { return a.id - b.id; });
    },

    byUrl: function (url)
    {
        var scripts = this.list();
        for (var i = 0; i < scripts.length; ++i) {
            if (scripts[i].url === url)
                return scripts[i];
        }
        return null;
    },

    byId: function (id)
    {
        var scripts = this.list();
        for (var i = 0; i < scripts.length; ++i) {
            if (scripts[i].id === id)
                return scripts[i];
        }
        return null;
    },

    // The URL a breakpoint target names: a URL of a script, or the file name
    // (or a trailing part of the path) of one.
    resolveUrl: function (target)
    {
        var scripts = this.list();
        var i;
        for (i = 0; i < scripts.length; ++i) {
            if (scripts[i].url === target)
                return target;
        }
        for (i = 0; i < scripts.length; ++i) {
            var url = scripts[i].url.split(/[?#]/)[0];
            if (url.length > target.length && url.substr(url.length - target.length) === target
                && url.charAt(url.length - target.length - 1) === "/")
                return scripts[i].url;
        }
        return /^[a-z][a-z0-9+.-]*:/i.test(target) ? target : null;
    },

    // The source of every script in the list, fetched once, then done().
    withSources: function (channel, scripts, done)
    {
        var missing = scripts.filter(function (script) { return script.source === null; });
        var count = missing.length;
        if (!count) {
            done();
            return;
        }
        missing.forEach(function (script) {
            channel.call("Debugger.getScriptSource", { scriptId: script.scriptId }, function (error, result) {
                script.setSource(error ? "" : result.scriptSource);
                if (--count === 0)
                    done();
            });
        });
    }
};
