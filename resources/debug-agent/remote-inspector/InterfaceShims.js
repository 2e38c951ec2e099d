// Runs before the engine's inspector interface in a current browser. The
// interface was written for the engine it ships in and calls a few of that
// engine's interfaces which current browsers no longer have; without them a
// click into a tree or a table stops the interface with an internal error,
// and the arrow keys do nothing in its lists.
(function () {
    "use strict";

    // Only the pixel value of a length is asked for.
    if (!window.CSSPrimitiveValue)
        window.CSSPrimitiveValue = { CSS_PX: 5 };
    if (!CSSStyleDeclaration.prototype.getPropertyCSSValue) {
        CSSStyleDeclaration.prototype.getPropertyCSSValue = function (name) {
            var text = this.getPropertyValue(name);
            return {
                cssText: text,
                getFloatValue: function () { return parseFloat(text) || 0; }
            };
        };
    }

    // The older key names, from the ones current browsers give.
    var keyIdentifiers = {
        ArrowUp: "Up", ArrowDown: "Down", ArrowLeft: "Left", ArrowRight: "Right",
        Tab: "U+0009", Escape: "U+001B", Backspace: "U+0008", Delete: "U+007F", " ": "U+0020"
    };
    if (!("keyIdentifier" in KeyboardEvent.prototype)) {
        Object.defineProperty(KeyboardEvent.prototype, "keyIdentifier", {
            get: function () {
                var key = this.key || "";
                if (keyIdentifiers.hasOwnProperty(key))
                    return keyIdentifiers[key];
                if (key.length !== 1)
                    return key;
                var code = key.toUpperCase().charCodeAt(0).toString(16).toUpperCase();
                return "U+" + "0000".slice(code.length) + code;
            }
        });
    }

    // Points between the page and an element, for the sliders and pickers.
    if (!window.WebKitPoint) {
        window.WebKitPoint = function (x, y) {
            this.x = x;
            this.y = y;
        };
    }
    function pageOffset(node) {
        var box = node.getBoundingClientRect();
        return { x: box.left + window.pageXOffset, y: box.top + window.pageYOffset };
    }
    if (!window.webkitConvertPointFromPageToNode) {
        window.webkitConvertPointFromPageToNode = function (node, point) {
            var offset = pageOffset(node);
            return new WebKitPoint(point.x - offset.x, point.y - offset.y);
        };
    }
    if (!window.webkitConvertPointFromNodeToPage) {
        window.webkitConvertPointFromNodeToPage = function (node, point) {
            var offset = pageOffset(node);
            return new WebKitPoint(point.x + offset.x, point.y + offset.y);
        };
    }
})();
