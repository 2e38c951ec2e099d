// The values the debugger holds by handle. Handles are valid until execution
// pauses again; an object keeps its handle while they are.
function HandleTable()
{
    this.reset();
}

HandleTable.Undefined = { handle: 1, type: "undefined", text: "undefined" };

HandleTable.prototype = {
    reset: function ()
    {
        this.values = {};
        this.byObjectId = {};
        this.properties = {};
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

    // The properties of the objects of the handles, fetched once each.
    withProperties: function (channel, handles, done)
    {
        var self = this;
        var missing = handles.filter(function (handle) {
            var value = self.values[handle];
            return value && value.objectId && !self.properties[handle];
        });
        var count = missing.length;
        if (!count) {
            done();
            return;
        }
        missing.forEach(function (handle) {
            channel.call("Runtime.getProperties", { objectId: self.values[handle].objectId, ownProperties: true },
                         function (error, result) {
                self.properties[handle] = (error ? [] : result.result || []).map(function (property) {
                    return { name: property.name, propertyType: 1,
                             ref: self.add(property.value || { type: "undefined" }) };
                });
                if (--count === 0)
                    done();
            });
        });
    },

    serialise: function (handle)
    {
        var value = this.values[handle];
        if (!value)
            return { handle: handle, type: "undefined", text: "undefined" };
        return this.mirror(value, handle);
    },

    mirror: function (value, handle)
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
            record.name = (/^function\s*([^(\s]*)/.exec(text) || [])[1] || "";
            record.inferredName = "";
            record.text = text;
            break;
        default:
            if (value.subtype === "null") {
                record.type = "null";
                record.text = "null";
                return record;
            }
            record.type = "object";
            record.className = value.className || "Object";
            record.text = "#<" + record.className + ">";
        }
        record.properties = this.properties[handle] || [];
        return record;
    },

    propertyRefs: function (handle)
    {
        var self = this;
        return (this.properties[handle] || []).map(function (property) { return self.serialise(property.ref); });
    }
};
