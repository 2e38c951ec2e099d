// Diagnostics of the back-end page go to the console of the inspected side.
function log(text)
{
    if (window.console && console.log)
        console.log("backend: " + text);
}
