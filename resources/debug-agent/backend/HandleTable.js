// The values the debugger holds by handle, and their mirrors as V8 writes
// them. Handles are valid until execution pauses again; an object keeps its
// handle while they are.
//
// A mirror of an object is complete: its properties ({name, ref}), and its
// prototype, constructor and "prototype" property as references. Clients
// take an object mirror they are given as all there is to it, so an object
// is only ever sent complete; the values of its properties are sent as
// references, and the debugger looks up the objects among them.
function HandleTable(scripts)
{
    this.scripts = scripts;
    this.reset();
}

HandleTable.Undefined = { handle: 1, type: "undefined", text: "undefined" };

// How an object's references are read in the inspected page (marked as
// ours, so that the code is no script of the user's).
HandleTable.internals = {
    protoObject: Script.internal("function () { return Object.getPrototypeOf(this); }"),
    constructorFunction: Script.internal("function () { return this.constructor; }"),
    prototypeObject: Script.internal("function () { return this.prototype; }")
};

HandleTable.isObject = function (value)
{
    return !!value && !!value.objectId && value.subtype !== "null";
};

HandleTable.prototype = {
    reset: function ()
    {
        this.values = {};
        this.byObjectId = {};
        this.properties = {};
        this.references = {};  // handle -> { protoObject: handle, constructorFunction: ..., prototypeObject: ... }
        this.deferred = {};    // handle -> { of: handle, kind }: read when first asked for
        this.functions = {};   // handle -> the engine's function details, or {}
        this.next = 20;
    },

    allocate: function (count)
    {
        var handle = this.next;
        this.next += count || 1;
        return handle;
    },

    add: function (remote)
    {
        if (remote.objectId && this.byObjectId[remote.objectId])
            return this.byObjectId[remote.objectId];
        var handle = this.allocate();
        this.values[handle] = remote;
        if (remote.objectId)
            this.byObjectId[remote.objectId] = handle;
        return handle;
    },

    // Makes the objects of the handles complete, and the objects they
    // reference too, so that those can go into the refs; the references of
    // the latter stay deferred until they are looked up.
    complete: function (channel, handles, done)
    {
        var self = this;
        this.fetch(channel, handles, function () {
            var referenced = [];
            handles.forEach(function (handle) { referenced = referenced.concat(self.referencedHandles(handle)); });
            self.fetch(channel, referenced, done);
        });
    },

    // Reads the deferred values among the handles, then what makes their
    // objects complete.
    fetch: function (channel, handles, done)
    {
        var self = this;
        this.resolve(channel, handles, function () {
            var objects = handles.filter(function (handle) { return HandleTable.isObject(self.values[handle]); });
            var count = 1;
            function finished() {
                if (--count === 0)
                    done();
            }
            objects.forEach(function (handle) {
                if (!self.references[handle]) {
                    self.references[handle] = {};
                    Object.keys(HandleTable.internals).forEach(function (kind) {
                        var reference = self.allocate();
                        self.deferred[reference] = { of: handle, kind: kind };
                        self.references[handle][kind] = reference;
                    });
                }
                if (!self.properties[handle]) {
                    ++count;
                    self.fetchProperties(channel, handle, finished);
                }
                if (self.values[handle].type === "function" && !self.functions[handle]) {
                    ++count;
                    channel.call("Debugger.getFunctionDetails", { functionId: self.values[handle].objectId },
                                 function (error, result) {
                        self.functions[handle] = (!error && result.details) || {};
                        finished();
                    });
                }
            });
            finished();
        });
    },

    resolve: function (channel, handles, done)
    {
        var self = this;
        var pending = handles.filter(function (handle) { return self.deferred[handle]; });
        var count = pending.length;
        if (!count) {
            done();
            return;
        }
        pending.forEach(function (handle) {
            var origin = self.deferred[handle];
            delete self.deferred[handle];
            channel.call("Runtime.callFunctionOn",
                         { objectId: self.values[origin.of].objectId,
                           functionDeclaration: HandleTable.internals[origin.kind] },
                         function (error, result) {
                // What the page cannot tell is no object: V8 writes null.
                self.values[handle] = error || result.wasThrown ? { type: "object", subtype: "null", value: null }
                                                                : result.result;
                if (--count === 0)
                    done();
            });
        });
    },

    fetchProperties: function (channel, handle, done)
    {
        var self = this;
        channel.call("Runtime.getProperties", { objectId: this.values[handle].objectId, ownProperties: true },
                     function (error, result) {
            self.properties[handle] = (error ? [] : result.result || []).map(function (property) {
                return { name: property.name, propertyType: 1,
                         ref: self.add(property.value || { type: "undefined" }) };
            });
            done();
        });
    },

    referencedHandles: function (handle)
    {
        var references = this.references[handle] || {};
        return Object.keys(references).map(function (kind) { return references[kind]; });
    },

    serialise: function (handle)
    {
        var value = this.values[handle];
        if (handle === HandleTable.Undefined.handle || !value)
            return { handle: handle, type: "undefined", text: "undefined" };
        return this.mirror(value, handle);
    },

    // A reference with the data a client shows before it looks the value up.
    reference: function (handle)
    {
        var mirror = this.mirror(this.values[handle] || { type: "undefined" }, handle, true);
        var reference = { ref: handle, type: mirror.type };
        if (mirror.className !== undefined)
            reference.className = mirror.className;
        if (mirror.value !== undefined)
            reference.value = mirror.value;
        return reference;
    },

    mirror: function (value, handle, shallow)
    {
        var record = { handle: handle };
        var text = value.description !== undefined ? String(value.description) : String(value.value);
        switch (value.type) {
        case "undefined":
            record.type = "undefined";
            record.text = "undefined";
            return record;
        case "number":
            record.type = "number";
            record.value = typeof value.value === "number" && isFinite(value.value) ? value.value : text;
            record.text = text;
            return record;
        case "boolean":
            record.type = "boolean";
            record.value = !!value.value;
            record.text = String(!!value.value);
            return record;
        case "string":
            record.type = "string";
            record.value = value.value;
            record.length = value.value.length;
            record.text = value.value;
            return record;
        case "function":
            record.type = "function";
            record.className = "Function";
            record.text = text;
            break;
        default:
            if (value.subtype === "null" || !value.objectId) {
                record.type = "null";
                record.text = "null";
                return record;
            }
            record.type = "object";
            record.className = value.className || "Object";
            record.text = "#<" + record.className + ">";
        }
        if (shallow)
            return record;
        var references = this.references[handle] || {};
        Object.keys(HandleTable.internals).forEach(function (kind) { record[kind] = { ref: references[kind] }; });
        record.properties = this.properties[handle] || [];
        if (record.type === "function")
            this.describeFunction(record, text, this.functions[handle] || {});
        return record;
    },

    // Name and place of a function: the engine's details, its source text
    // for the name when the engine has none.
    describeFunction: function (record, text, details)
    {
        record.name = details.name || (/^function\s*([^(\s]*)/.exec(text) || [])[1] || "";
        record.inferredName = details.displayName || "";
        record.resolved = true;
        record.scopes = [];
        var location = details.location;
        var script = location && this.scripts.byScriptId[location.scriptId];
        if (!script)
            return;
        record.scriptId = script.id;
        record.line = location.lineNumber;
        record.column = location.columnNumber || 0;
        if (script.source !== null)
            record.position = script.position(record.line, record.column);
    },

    // The mirrors that go with complete objects: what they reference, and
    // the values of their properties that are not objects.
    refsFor: function (handles)
    {
        var self = this;
        var refs = [HandleTable.Undefined];
        var sent = {};
        sent[HandleTable.Undefined.handle] = true;
        function add(handle) {
            if (sent[handle])
                return;
            sent[handle] = true;
            refs.push(self.serialise(handle));
        }
        handles.forEach(function (handle) {
            self.referencedHandles(handle).forEach(add);
            (self.properties[handle] || []).forEach(function (property) {
                if (!HandleTable.isObject(self.values[property.ref]))
                    add(property.ref);
            });
        });
        return refs;
    }
};
