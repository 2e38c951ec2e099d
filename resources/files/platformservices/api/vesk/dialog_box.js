/*
 * The platform's in-page dialog box: generateDialogBox(text) shows the text
 * over the page with one OK button; the look comes from dialog_box.css,
 * which the simulator sets as the page's user style sheet.
 */
function generateDialogBox(text) {
    var previous = document.getElementById('vesk-dialog-overlay');
    if (previous && previous.parentNode)
        previous.parentNode.removeChild(previous);

    var overlay = document.createElement('div');
    overlay.id = 'vesk-dialog-overlay';
    overlay.className = 'vesk-dialog-overlay';

    var box = document.createElement('div');
    box.className = 'vesk-dialog-box';

    var message = document.createElement('div');
    message.className = 'vesk-dialog-text';
    message.appendChild(document.createTextNode(text === undefined || text === null ? '' : String(text)));

    var button = document.createElement('a');
    button.className = 'vesk-dialog-button';
    button.href = '#';
    button.appendChild(document.createTextNode('OK'));
    button.onclick = function (event) {
        if (event && event.preventDefault)
            event.preventDefault();
        if (overlay.parentNode)
            overlay.parentNode.removeChild(overlay);
        return false;
    };

    box.appendChild(message);
    box.appendChild(button);
    overlay.appendChild(box);
    (document.body || document.documentElement).appendChild(overlay);
    button.focus();
    return overlay;
}
