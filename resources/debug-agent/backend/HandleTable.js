// The values the debugger holds by handle, and their mirrors as V8 writes
// them. Handles are valid until execution goes on; an object keeps its
// handle while they are.
//
// A mirror of an object is complete: its properties, and its prototype,
// constructor and "prototype" property as references. Clients take an object
// mirror they are given as all there is to it, so an object is only ever
// sent complete. A client that asks for inline references gets with every
// reference what it shows of the value (type, class, value), so it need not
// look up a value to list it; otherwise the values of properties are bare
// handles, and the debugger looks up the objects among them.
function HandleTable(scripts)
{
    this.scripts = scripts;
    this.readSinceCollection = 0;
    this.reset();
}

HandleTable.Undefined = { handle: 1, type: "undefined", text: "undefined" };

HandleTable.objectGroups = ["backtrace", "debugger"];

// Values read (about a page's global scope) after which the engine's heap
// is collected when execution goes on.
HandleTable.CollectAfter = 500;

// How an object's references are read in the inspected page (marked as
// ours, so that the code is no script of the user's).
HandleTable.internals = {
    protoObject: Script.internal("function () { return Object.getPrototypeOf(this); }"),
    constructorFunction: Script.internal("function () { return this.constructor; }"),
    prototypeObject: Script.internal("function () { return this.prototype; }")
};

// A plain object with the own properties of an array, in their order; an
// accessor is not called (its value is undefined, as the engine shows it).
HandleTable.ownCopy = Script.internal(
    "function () { var copy = Object.create(null); var names = Object.getOwnPropertyNames(this); "
    + "for (var i = 0; i < names.length; ++i) { var d = Object.getOwnPropertyDescriptor(this, names[i]); "
    + "copy[names[i]] = d && \"value\" in d ? d.value : undefined; } return copy; }");

// The readable properties of a DOM node, as V8 lists a node's own: its own
// properties, then the values of its interface's attributes (accessors of
// its prototypes); an attribute that throws is left out.
HandleTable.nodeCopy = Script.internal(
    "function () { var copy = Object.create(null); var names = Object.getOwnPropertyNames(this); var i; "
    + "for (i = 0; i < names.length; ++i) { try { copy[names[i]] = this[names[i]]; } catch (e) {} } "
    + "for (var proto = Object.getPrototypeOf(this); proto && proto !== Object.prototype; "
    + "proto = Object.getPrototypeOf(proto)) { names = Object.getOwnPropertyNames(proto); "
    + "for (i = 0; i < names.length; ++i) { var d = Object.getOwnPropertyDescriptor(proto, names[i]); "
    + "if (!d || !d.get || names[i] in copy) continue; try { copy[names[i]] = this[names[i]]; } catch (e) {} } } "
    + "return copy; }");

// Tells which objects of a pause are one: called on a WeakMap with pairs of
// an object and the handle it was read under, it answers for each the
// handle that object was first read under.
HandleTable.identify = Script.internal(
    "function () { var first = []; for (var i = 0; i + 1 < arguments.length; i += 2) { "
    + "var known = this.get(arguments[i]); if (known === undefined) { known = arguments[i + 1]; "
    + "this.set(arguments[i], known); } first.push(known); } return first; }");

// V8's property type of an accessor (a property with a getter or setter).
HandleTable.AccessorProperty = 3;

HandleTable.isObject = function (value)
{
    return !!value && !!value.objectId && value.subtype !== "null";
};

HandleTable.isNative = function (value)
{
    return /\{\s*\[native code\]\s*\}$/.test(String(value.description));
};

// V8 names the elements of an object with numbers.
HandleTable.propertyName = function (name)
{
    return /^(0|[1-9][0-9]{0,9})$/.test(name) && Number(name) < 4294967295 ? Number(name) : name;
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
        // The engine gives an object a new id each time it is read; one
        // object has one handle while they are valid (a cycle shows as one).
        this.aliases = {};     // handle -> the handle the same object was read under first
        this.identified = {};
        this.identityMap = null; // the page's WeakMap of objects to handles, once asked for
        this.next = 20;
    },

    // The engine keeps every value it handed out, by group, until the group
    // is released: the call frames and what was read from them ("backtrace"),
    // and our evaluations ("debugger"). Once execution goes on no handle is
    // valid, so they go before it does (after, a new pause's frames would be
    // among them). Reading many values leaves garbage that the engine would
    // rather grow its heap for than collect, so after many it is collected.
    release: function (channel)
    {
        HandleTable.objectGroups.forEach(function (group) {
            channel.call("Runtime.releaseObjectGroup", { objectGroup: group });
        });
        if (this.readSinceCollection >= HandleTable.CollectAfter) {
            this.readSinceCollection = 0;
            channel.call("Heap.gc");
        }
        this.reset();
    },

    allocate: function (count)
    {
        var handle = this.next;
        this.next += count || 1;
        this.readSinceCollection += count || 1;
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

    canonical: function (handle)
    {
        return this.aliases[handle] || handle;
    },

    // Finds which of the handles name an object read before under another
    // handle, then done(); such a handle stands for the first one from then on.
    identify: function (channel, handles, done)
    {
        var self = this;
        var fresh = handles.filter(function (handle) {
            return HandleTable.isObject(self.values[handle]) && !self.identified[handle] && !self.aliases[handle];
        });
        if (!fresh.length) {
            done();
            return;
        }
        fresh.forEach(function (handle) { self.identified[handle] = true; });
        this.withIdentityMap(channel, function (mapId) {
            if (!mapId) {
                done();
                return;
            }
            var args = [];
            fresh.forEach(function (handle) {
                args.push({ objectId: self.values[handle].objectId }, { value: handle });
            });
            Script.expectOwnText(JSON.stringify(args));
            channel.call("Runtime.callFunctionOn", { objectId: mapId, functionDeclaration: HandleTable.identify,
                                                     arguments: args, returnByValue: true },
                         function (error, result) {
                var first = !error && !result.wasThrown && result.result ? result.result.value : null;
                (Array.isArray(first) ? first : []).forEach(function (handle, i) {
                    if (handle !== fresh[i] && self.values[handle])
                        self.aliases[fresh[i]] = handle;
                });
                done();
            });
        });
    },

    withIdentityMap: function (channel, done)
    {
        if (this.identityMap) {
            if (this.identityMap.id !== undefined)
                done(this.identityMap.id);
            else
                this.identityMap.waiting.push(done);
            return;
        }
        var map = this.identityMap = { waiting: [done] };
        channel.call("Runtime.evaluate", { expression: Script.internal("new WeakMap()"), objectGroup: "backtrace" },
                     function (error, result) {
            map.id = !error && !result.wasThrown && result.result ? result.result.objectId || null : null;
            map.waiting.splice(0).forEach(function (f) { f(map.id); });
        });
    },

    // Makes the objects of the handles complete. The objects they reference
    // are read too: for inline references only what a reference shows of
    // them; else they are made complete, so that they can go into the refs,
    // and their own references stay deferred until they are looked up.
    complete: function (channel, handles, inline, done)
    {
        var self = this;
        this.fetch(channel, handles, function () {
            var referenced = [];
            handles.forEach(function (handle) { referenced = referenced.concat(self.referencedHandles(handle)); });
            if (inline)
                self.resolve(channel, referenced, done);
            else
                self.fetch(channel, referenced, done);
        });
    },

    // Reads the deferred values among the handles, then what makes their
    // objects complete.
    fetch: function (channel, handles, done)
    {
        var self = this;
        this.resolve(channel, handles, function () {
            var objects = handles.map(self.canonical, self).filter(function (handle) {
                return HandleTable.isObject(self.values[handle]);
            });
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
                // The engine has no place for a native function, and its
                // name is in its text.
                if (self.values[handle].type === "function" && !self.functions[handle]
                    && HandleTable.isNative(self.values[handle]))
                    self.functions[handle] = {};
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
        var origins = pending.map(function (handle) { return self.deferred[handle]; });
        function identified() {
            self.identify(channel, pending, function () {
                origins.forEach(function (origin, i) {
                    self.references[origin.of][origin.kind] = self.canonical(pending[i]);
                });
                done();
            });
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
                    identified();
            });
        });
    },

    // The own properties of the object. The engine lists at most the first
    // hundred elements of an array and leaves out its length, so an array's
    // own properties are read from a plain copy of them. The engine adds the
    // prototype as a property "__proto__": it is the object's protoObject.
    fetchProperties: function (channel, handle, done)
    {
        var self = this;
        function read(objectId) {
            channel.call("Runtime.getProperties", { objectId: objectId, ownProperties: true },
                         function (error, result) {
                var properties = [];
                var read = [];
                function handleOf(remote) {
                    var added = self.add(remote);
                    read.push(added);
                    return added;
                }
                (error ? [] : result.result || []).forEach(function (property) {
                    if (property.name === "__proto__") {
                        self.settle(handle, "protoObject", property.value || { type: "undefined" });
                        return;
                    }
                    var name = HandleTable.propertyName(property.name);
                    // An accessor is not called: V8 names its getter and setter.
                    if (property.get || property.set) {
                        var getter = property.get ? handleOf(property.get) : HandleTable.Undefined.handle;
                        var setter = property.set ? handleOf(property.set) : HandleTable.Undefined.handle;
                        properties.push({ name: name, propertyType: HandleTable.AccessorProperty,
                                          ref: property.get ? getter : setter, getter: getter, setter: setter });
                        return;
                    }
                    properties.push({ name: name, propertyType: 1,
                                      ref: handleOf(property.value || { type: "undefined" }) });
                });
                self.identify(channel, read, function () {
                    properties.forEach(function (property) {
                        property.ref = self.canonical(property.ref);
                        if (property.getter) {
                            property.getter = self.canonical(property.getter);
                            property.setter = self.canonical(property.setter);
                        }
                    });
                    self.properties[handle] = properties;
                    done();
                });
            });
        }
        var value = this.values[handle];
        var copy = value.subtype === "array" ? HandleTable.ownCopy : (value.subtype === "node" ? HandleTable.nodeCopy : null);
        if (!copy) {
            read(value.objectId);
            return;
        }
        channel.call("Runtime.callFunctionOn", { objectId: value.objectId, functionDeclaration: copy },
                     function (error, result) {
            if (error || result.wasThrown || !result.result || !result.result.objectId)
                read(value.objectId);
            else
                read(result.result.objectId);
        });
    },

    // A reference still to be read whose value turned up on the way.
    settle: function (handle, kind, value)
    {
        var reference = (this.references[handle] || {})[kind];
        if (reference && this.deferred[reference]) {
            delete this.deferred[reference];
            this.values[reference] = value;
        }
    },

    referencedHandles: function (handle)
    {
        var references = this.references[handle] || {};
        return Object.keys(references).map(function (kind) { return references[kind]; });
    },

    serialise: function (handle, inline)
    {
        var value = this.values[handle];
        if (handle === HandleTable.Undefined.handle || !value)
            return { handle: handle, type: "undefined", text: "undefined" };
        return this.mirror(value, handle, false, inline);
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
        else if (mirror.type === "regexp" || mirror.type === "error")
            reference.value = mirror.text;
        return reference;
    },

    mirror: function (value, handle, shallow, inline)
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
            if (value.subtype === "regexp" || value.subtype === "error") {
                // Their text is what they show: "/ab+c/gi", "Error: odd 5".
                record.type = value.subtype;
                record.className = value.className || (value.subtype === "regexp" ? "RegExp" : "Error");
                record.text = text;
                break;
            }
            record.type = "object";
            record.className = value.className || "Object";
            record.text = "#<" + record.className + ">";
        }
        if (shallow)
            return record;
        var references = this.references[handle] || {};
        var self = this;
        Object.keys(HandleTable.internals).forEach(function (kind) {
            record[kind] = inline ? self.reference(references[kind]) : { ref: references[kind] };
        });
        var properties = this.properties[handle] || [];
        record.properties = properties.map(function (property) {
            var entry = { name: property.name };
            if (inline)
                entry.value = self.reference(property.ref);
            else
                entry.ref = property.ref;
            if (property.getter) {
                entry.propertyType = property.propertyType;
                entry.getter = inline ? self.reference(property.getter) : { ref: property.getter };
                entry.setter = inline ? self.reference(property.setter) : { ref: property.setter };
            } else if (!inline) {
                entry.propertyType = property.propertyType;
            }
            return entry;
        });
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
    // the values of their properties that are not objects; with inline
    // references these carry what a client needs themselves.
    refsFor: function (handles, inline)
    {
        var self = this;
        var refs = [HandleTable.Undefined];
        if (inline)
            return refs;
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
                [property.ref, property.getter, property.setter].forEach(function (ref) {
                    if (ref && !HandleTable.isObject(self.values[ref]))
                        add(ref);
                });
            });
        });
        return refs;
    }
};
