// Keeps the web engine's inspector interface in the frame attached to the
// web app on the phone: it opens the interface once an app is open, opens it
// again when the inspected page is replaced (a new engine connection knows
// nothing of the old one's objects), and waits for an app when it is closed.
// One interface has the app at a time, the one opened last: an older one
// says so and stays without it. A page the browser hides (left for another,
// or kept for the back button) lets the app go at once.
(function () {
    "use strict";

    // Beside this page, in the same version of the files.
    var interfaceUrl = "../../webkit/inspector/UserInterface/Main.html?page=1";
    var pageReplacedCode = 4000;
    var replacedCode = 4002;
    var pollMilliseconds = 1000;
    var attachMilliseconds = 10000;
    var frame, status, watchTimer;
    var hidden = false;
    // The interface starts its Debugger tab with the filter that lists only
    // scripts with issues, which leaves the list empty for a running app. It
    // starts with every script listed here; the user's later choice is kept.
    var issuesOnlySetting = "com.apple.WebInspector.debugger-show-resources-with-issues-only";
    var settingsSeededKey = "kordane.remote-inspector.settings-seeded";

    function seedSettings() {
        try {
            if (window.localStorage.getItem(settingsSeededKey))
                return;
            window.localStorage.setItem(issuesOnlySetting, "false");
            window.localStorage.setItem(settingsSeededKey, "1");
        } catch (error) {
            // Without storage the interface keeps its own defaults.
        }
    }

    function showStatus(text) {
        status.textContent = text;
        status.style.display = text ? "block" : "none";
    }

    function whenAppIsOpen(callback) {
        var request = new XMLHttpRequest();
        request.open("GET", "/");
        request.onload = function () {
            callback(request.status === 200 && request.responseText.indexOf("data-open=\"true\"") >= 0);
        };
        request.onerror = function () { callback(false); };
        request.send();
    }

    function waitForApp(text) {
        showStatus(text);
        whenAppIsOpen(function (open) {
            if (open)
                openInterface();
            else
                setTimeout(function () { waitForApp(text); }, pollMilliseconds);
        });
    }

    function openInterface() {
        showStatus("");
        frame.src = "about:blank";
        frame.src = interfaceUrl;
        watchSocket();
    }

    // The interface opens its socket itself; it is watched once it is open.
    function watchSocket() {
        var started = Date.now();
        clearInterval(watchTimer);
        watchTimer = setInterval(function () {
            var host = frame.contentWindow && frame.contentWindow.InspectorFrontendHost;
            var socket = host && host._socket;
            if (!socket) {
                if (Date.now() - started > attachMilliseconds)
                    showStatus("Not attached: the web app's page does not answer. Reload to try again.");
                return;
            }
            clearInterval(watchTimer);
            showStatus("");
            socket.addEventListener("close", function (event) {
                if (hidden)
                    return;
                if (event.code === pageReplacedCode) {
                    showStatus("The web app's page was replaced; attaching again.");
                    setTimeout(openInterface, 100);
                    return;
                }
                if (event.code === replacedCode) {
                    showStatus("Detached: another Web Inspector has the web app now. Reload this page to inspect it here.");
                    return;
                }
                waitForApp("Detached: " + (event.reason || "the connection was lost") + ". Waiting for a web app.");
            });
        }, 100);
    }

    window.addEventListener("DOMContentLoaded", function () {
        frame = document.getElementById("frontend");
        status = document.getElementById("status");
        seedSettings();
        waitForApp("No web app is open. Waiting for one.");
    });
    window.addEventListener("pagehide", function () {
        hidden = true;
        clearInterval(watchTimer);
        frame.src = "about:blank";
    });
    window.addEventListener("pageshow", function (event) {
        hidden = false;
        if (event.persisted)
            waitForApp("No web app is open. Waiting for one.");
    });
})();
