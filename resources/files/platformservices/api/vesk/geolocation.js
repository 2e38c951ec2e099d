/*
 * navigator.geolocation for web apps in the simulator. Positions come from
 * the simulator's Location window: it reads the current position through
 * torvaline.helper._getLocation() and hands a position picked on its map to
 * _setCurrentMapPosition(longitude, latitude). Whether a page may have the
 * position follows the device setting that gdialogobj reports
 * (0 always ask, 1 always allow, 2 never allow).
 */
(function () {
    var PERMISSION_DENIED = 1;
    var POSITION_UNAVAILABLE = 2;
    var TIMEOUT = 3;

    var state = {
        longitude: 77.596820024773,
        latitude: 12.981119994074106,
        altitude: 0,
        timestamp: new Date().getTime(),
        permission: null,
        watches: {},
        nextWatchId: 1
    };

    function dialogObject() {
        return (typeof gdialogobj !== 'undefined' && gdialogobj) ? gdialogobj : null;
    }

    /* The position the user picked for this app on the Location window's
       map holds until another is picked, reloads included. gdialogobj is
       added after this script runs, so it is asked on first use. */
    var chosenRead = false;
    function startFromChosen() {
        if (chosenRead)
            return;
        chosenRead = true;
        var dialog = dialogObject();
        var chosen = (dialog && typeof dialog.getChosenLocation === 'function') ? dialog.getChosenLocation() : '';
        var parts = String(chosen || '').split(',');
        var lon = parseFloat(parts[0]);
        var lat = parseFloat(parts[1]);
        if (parts.length === 2 && !isNaN(lon) && !isNaN(lat)) {
            state.longitude = lon;
            state.latitude = lat;
        }
    }

    function appName() {
        var dialog = dialogObject();
        var name = '';
        if (dialog && dialog.previewType() === 'local' && typeof widget !== 'undefined' && widget.name)
            name = widget.name;
        else if (window.location && window.location.host)
            name = window.location.host;
        else
            name = document.title || 'This web app';
        if (dialog)
            dialog.setWebAppName(name);
        return name;
    }

    function permitted() {
        if (state.permission !== null)
            return state.permission;
        var dialog = dialogObject();
        var accessPoint = dialog ? dialog.getSelectedAccessPoint() : 1;
        if (accessPoint === 1) {
            state.permission = true;
        } else if (accessPoint === 2) {
            state.permission = false;
        } else {
            state.permission = window.confirm(appName() + ' wants to know your location. Allow?') === true;
        }
        return state.permission;
    }

    function makePosition() {
        startFromChosen();
        return {
            coords: {
                latitude: state.latitude,
                longitude: state.longitude,
                altitude: state.altitude,
                accuracy: 10,
                altitudeAccuracy: null,
                heading: null,
                speed: null
            },
            timestamp: state.timestamp
        };
    }

    function makeError(code, message) {
        return {
            code: code,
            message: message,
            PERMISSION_DENIED: PERMISSION_DENIED,
            POSITION_UNAVAILABLE: POSITION_UNAVAILABLE,
            TIMEOUT: TIMEOUT
        };
    }

    function deliver(success, failure) {
        if (!permitted()) {
            if (typeof failure === 'function')
                failure(makeError(PERMISSION_DENIED, 'User denied Geolocation'));
            return;
        }
        if (typeof success === 'function')
            success(makePosition());
    }

    var geolocation = {
        getCurrentPosition: function (success, failure, options) {
            window.setTimeout(function () { deliver(success, failure); }, 0);
        },
        watchPosition: function (success, failure, options) {
            var id = state.nextWatchId++;
            state.watches[id] = { success: success, failure: failure };
            window.setTimeout(function () {
                if (state.watches[id])
                    deliver(success, failure);
            }, 0);
            return id;
        },
        clearWatch: function (id) {
            delete state.watches[id];
        }
    };

    /* navigator.geolocation is a read-only property of the prototype here:
       define our own on the navigator instance. */
    try {
        Object.defineProperty(window.navigator, 'geolocation', {
            value: geolocation, configurable: true, enumerable: true, writable: false
        });
    } catch (e) {
        console.warn('geolocation: ' + e);
    }

    window.torvaline = window.torvaline || {};
    window.torvaline.helper = window.torvaline.helper || {};
    window.torvaline.helper._getLocation = function () {
        startFromChosen();
        return String(state.longitude) + ',' + String(state.latitude);
    };

    window._setCurrentMapPosition = function (longitude, latitude) {
        var lon = parseFloat(longitude);
        var lat = parseFloat(latitude);
        if (isNaN(lon) || isNaN(lat))
            return;
        chosenRead = true;
        state.longitude = lon;
        state.latitude = lat;
        state.timestamp = new Date().getTime();
        for (var id in state.watches) {
            if (state.watches.hasOwnProperty(id))
                deliver(state.watches[id].success, state.watches[id].failure);
        }
    };
})();
