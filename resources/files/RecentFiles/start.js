// The simulator gives its start page a "DefaultPage" object that knows its version.
(function () {
    var target = document.getElementById("version");
    if (window.DefaultPage && typeof window.DefaultPage.getVersion === "function") {
        var version = String(window.DefaultPage.getVersion() || "").replace(/\s+$/, "");
        if (version)
            target.textContent = "Version " + version;
    }
}());
