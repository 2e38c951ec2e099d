/*
 * Members of the widget.preferences object. The simulator pastes this text
 * inside the object literal, after the app's declared and saved preferences,
 * so it holds object members only. Values are kept by the simulator through
 * objWebAppPref under the app's name; every stored preference is also a
 * plain property of widget.preferences.
 */
setItem: function (key, value) {
    if (key === undefined || key === null || String(key) === '')
        return;
    key = String(key);
    value = (value === undefined || value === null) ? '' : String(value);
    if (!objWebAppPref.setWgtPreference(widget.name, key, value)) {
        /* A value that was not kept is told as Web Storage tells it. */
        var error = new Error('The preference "' + key + '" could not be stored.');
        error.name = 'QuotaExceededError';
        error.code = 22;
        throw error;
    }
    /* A key named like one of these members is stored, but must not
       replace the member. */
    if (typeof this[key] !== 'function')
        this[key] = value;
},
getItem: function (key) {
    if (key === undefined || key === null || String(key) === '')
        return null;
    key = String(key);
    for (var i = 0; ; ++i) {
        var storedKey = objWebAppPref.getWgtPreferenceKey(widget.name, i);
        if (storedKey === null || storedKey === undefined || storedKey === '')
            break;
        if (storedKey === key)
            return objWebAppPref.getWgtPreference(widget.name, key);
    }
    if (Object.prototype.hasOwnProperty.call(this, key) && typeof this[key] !== 'function')
        return this[key];
    return null;
},
removeItem: function (key) {
    if (key === undefined || key === null || String(key) === '')
        return;
    key = String(key);
    objWebAppPref.removeWgtPreference(widget.name, key);
    if (Object.prototype.hasOwnProperty.call(this, key) && typeof this[key] !== 'function')
        delete this[key];
},
clear: function () {
    objWebAppPref.clearWgtPreference(widget.name);
    for (var key in this) {
        if (Object.prototype.hasOwnProperty.call(this, key) && typeof this[key] !== 'function')
            delete this[key];
    }
},
key: function (index) {
    var storedKey = objWebAppPref.getWgtPreferenceKey(widget.name, Number(index) || 0);
    return (storedKey === null || storedKey === undefined || storedKey === '') ? null : storedKey;
},
saveKeyValueOnunload: function () {
    /* Preferences set as plain properties (widget.preferences.x = 1) are kept too. */
    for (var key in this) {
        if (!Object.prototype.hasOwnProperty.call(this, key) || typeof this[key] === 'function')
            continue;
        var value = (this[key] === undefined || this[key] === null) ? '' : String(this[key]);
        if (objWebAppPref.getWgtPreference(widget.name, key) !== value)
            objWebAppPref.setWgtPreference(widget.name, key, value);
    }
}
