// The scripts the engine parsed, with the debugger's own ids for them.

function Script(event, id)
{
    this.scriptId = event.scriptId;
    this.url = event.url || event.sourceURL || "";
    this.startLine = event.startLine || 0;
    this.startColumn = event.startColumn || 0;
    this.endLine = event.endLine || this.startLine;
    this.id = id;
    this.source = null;
    this.lineStarts = null;
    this.known = true;        // false for a script the engine never told of
    this.byDebugger = this.url === Script.EvaluationUrl; // code of the debugger's own evaluations
    if (this.byDebugger)
        this.url = "";
    this.reported = false;    // the debugger has been told of it
}

// How the helpers the engine's inspector compiles begin: a bound call, and
// the global object's reader.
Script.EngineHelpers = ["(function(__function, __thisObject) {", "{function anonymous() {\nreturn this\n}}"];

// The first line that marks a script of the runtime's own making.
Script.InternalMark = "//TorvalineInternalScript";

// Code the back end runs in the page for itself: named by a source URL of
// its own, so that the engine reports it as no script of the user's, and
// the back end need not read it to tell.
Script.InternalUrl = "__TorvalineDebugBackend__";

Script.internal = function (code)
{
    return code + "\n//# sourceURL=" + Script.InternalUrl + "\n";
};

// The debugger's own evaluations: named by a source URL of their own, so
// they are told of only when the page stops in them (V8 compiles them
// without events), and then as code without a URL.
Script.EvaluationUrl = "__TorvalineDebuggerEvaluation__";
Script.EvaluationMark = "\n//# sourceURL=" + Script.EvaluationUrl + "\n";

Script.evaluation = function (code)
{
    return code + Script.EvaluationMark;
};

// Texts the back end has the engine compile that can carry no mark: the
// engine compiles the arguments of a call on an object as a script of its
// own, from the very text the back end sent. Known by that text, which
// names the call's objects and so is no script of the page's; the oldest
// are forgotten.
Script.ownTexts = [];
Script.OwnTextsKept = 500;

Script.expectOwnText = function (text)
{
    Script.ownTexts.push(text);
    if (Script.ownTexts.length > Script.OwnTextsKept)
        Script.ownTexts.shift();
};

Script.prototype = {
    // Scripts of the runtime's own making, marked by their first line, the
    // helpers the engine's inspector compiles for its evaluations, and what
    // the engine compiled for the back end from texts it sent.
    isInternal: function ()
    {
        return this.source !== null && (this.source.indexOf(Script.InternalMark) === 0
                                        || this.source.indexOf("//RavorInternalScript") === 0
                                        || Script.EngineHelpers.some(function (helper) {
                                            return this.source.indexOf(helper) === 0;
                                        }, this)
                                        || Script.ownTexts.indexOf(this.source) >= 0);
    },

    // Code without a URL: eval'd code, a new Function, an evaluation.
    isEval: function () { return !this.url; },

    // What V8 calls an eval'd script has no name; its text is made up of its id.
    text: function () { return this.url || "http://" + this.id + "/" + this.id; },

    setSource: function (source)
    {
        this.source = source || "";
        if (this.byDebugger && this.source.slice(-Script.EvaluationMark.length) === Script.EvaluationMark)
            this.source = this.source.slice(0, -Script.EvaluationMark.length);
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
                       compilationType: this.isEval() ? 1 : 0, text: this.text(), scriptType: 2,
                       sourceLength: this.source === null ? 0 : this.source.length, lineCount: this.lineCount(),
                       lineOffset: this.startLine, columnOffset: this.startColumn };
        if (this.url)
            record.name = this.url;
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
    // Where a script stands (URL, start and end) -> the ids scripts there
    // had, in order: a reloaded page's scripts take their ids again.
    this.ids = {};
    this.nextId = 1;
}

// A regular expression that matches the URLs a breakpoint target names,
// whether the script has been parsed yet or not: a script's URL, a URL in
// the app's source folder (tabUrl, the folder the debugger knows the app
// by, while its scripts run from the installed copy), or a file name or
// trailing part of a path.
ScriptRegistry.targetPattern = function (target, tabUrl)
{
    function escape(text) { return text.replace(/[\\^$.*+?()[\]{}|]/g, "\\$&"); }
    function endsWith(path) { return "/" + escape(path) + "([?#].*)?$"; }
    var folder = /^[a-z][a-z0-9+.-]*:/i.test(tabUrl || "") ? tabUrl.substring(0, tabUrl.lastIndexOf("/") + 1) : "";
    if (folder && target.length > folder.length && target.indexOf(folder) === 0)
        return endsWith(target.substring(folder.length));
    if (/^[a-z][a-z0-9+.-]*:/i.test(target))
        return "^" + escape(target) + "$";
    return endsWith(target.replace(/^(\.?\/)+/, ""));
};

ScriptRegistry.prototype = {
    // Every script the engine parsed, code without a URL too; the
    // inspector's and the back end's own scripts are none of the user's
    // business.
    add: function (event)
    {
        var url = event.url || event.sourceURL || "";
        var known = this.byScriptId[event.scriptId];
        if (url.indexOf("__WebInspector") === 0 || url === Script.InternalUrl || (known && known.known))
            return null;
        if (url === Script.EvaluationUrl)
            url = "";
        // Every compiled script has an id of its own while it lives, also
        // where several share a URL and first line (inline scripts a page
        // adds at run time all come from the page's URL at line 0).
        var id = 0;
        if (url) {
            var key = [url, event.startLine || 0, event.startColumn || 0, event.endLine, event.endColumn].join(":");
            var taken = this.liveIds();
            var ids = this.ids[key] || (this.ids[key] = []);
            id = ids.filter(function (candidate) { return !taken[candidate]; })[0] || 0;
            if (!id) {
                id = this.nextId++;
                ids.push(id);
            }
        } else {
            id = this.nextId++;
        }
        var script = new Script(event, id);
        this.byScriptId[event.scriptId] = script;
        return script;
    },

    // The script of an engine source id, made up when the engine never told
    // of it (a native function's frame), so that every frame names a script;
    // such a script is not listed.
    forScriptId: function (scriptId)
    {
        var script = this.byScriptId[scriptId];
        if (!script) {
            script = this.add({ scriptId: scriptId, url: "" });
            script.known = false;
        }
        return script;
    },

    liveIds: function ()
    {
        var taken = {};
        for (var key in this.byScriptId)
            taken[this.byScriptId[key].id] = true;
        return taken;
    },

    // The scripts of the page that is gone; the next page's scripts start a
    // new list.
    clear: function ()
    {
        var gone = this.list();
        this.byScriptId = {};
        return gone;
    },

    // The user's scripts: the debugger's own evaluations only once it has
    // been told of them, when the page stopped in one.
    list: function ()
    {
        var self = this;
        return Object.keys(this.byScriptId).map(function (key) { return self.byScriptId[key]; })
            .filter(function (script) {
                return script.known && !script.isInternal() && (!script.byDebugger || script.reported);
            })
            .sort(function (a, b) { return a.id - b.id; });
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
