pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Window
import Solvane.Shell
import Solvane.Controls
import Solvane.Screen

// The window: every page is drawn over the style background, laid out right to left for
// Arabic, and driven by the router's stack.
ApplicationWindow {
    id: window

    title: App.title
    width: 1280
    height: 800
    minimumWidth: 960
    minimumHeight: 600
    visible: false
    color: App.theme.background

    LayoutMirroring.enabled: App.rightToLeft
    LayoutMirroring.childrenInherit: true
    font.pixelSize: Math.round(14 * App.textScale)

    palette.window: App.theme.background
    palette.windowText: App.theme.textColor
    palette.base: App.theme.surface
    palette.text: App.theme.textColor
    palette.button: App.theme.card
    palette.buttonText: App.theme.textColor
    palette.highlight: App.theme.accent
    palette.highlightedText: App.theme.onPrimary
    palette.placeholderText: App.theme.mutedColor

    SvStyleBackground {
        anchors.fill: parent
    }

    StackView {
        id: stack
        objectName: "pageStack"
        anchors.fill: parent
        focus: true
        onBusyChanged: {
            if (!stack.busy)
                window.settleFocus();
        }
    }

    // Where the focus was on each page under the shown one, to go back to it.
    property var focusBelow: []
    // The focus a page gets once it stops moving: where it was when the page was left, else
    // what the page names (`focusFirst()`), else the first control Tab reaches in its content.
    property Item returningFocus: null

    function settleFocus() {
        const page = stack.currentItem;
        if (!page || stack.busy)
            return;
        const back = window.returningFocus;
        window.returningFocus = null;
        if (back && back.visible && back.enabled) {
            back.forceActiveFocus();
            return;
        }
        // A page that took the focus itself while it opened (a search field) keeps it.
        if (page.activeFocus && window.activeFocusItem !== page)
            return;
        if (typeof page.focusFirst === "function" && page.focusFirst())
            return;
        // A page's content before its header's back button.
        const body = page.contentItem !== undefined && page.header !== undefined ? KeyboardNavigation.firstIn(page.contentItem) : null;
        const first = body ? body : KeyboardNavigation.firstIn(page);
        if (first)
            first.forceActiveFocus();
        else
            page.forceActiveFocus();
    }

    Connections {
        target: App.router
        function onPageReplacedAll(page: url, properties: var) {
            window.focusBelow = [];
            window.returningFocus = null;
            stack.clear(StackView.Immediate);
            stack.push(page, properties, StackView.Immediate);
            Qt.callLater(window.settleFocus);
        }
        function onPagePushed(page: url, properties: var) {
            window.focusBelow.push(window.activeFocusItem);
            window.returningFocus = null;
            stack.push(page, properties);
            Qt.callLater(window.settleFocus);
        }
        function onPagePopped() {
            window.returningFocus = window.focusBelow.length > 0 ? window.focusBelow.pop() : null;
            stack.pop();
            Qt.callLater(window.settleFocus);
        }
    }

    // A media file dropped anywhere on the window plays.
    DropArea {
        objectName: "fileDropArea"
        anchors.fill: parent
        keys: ["text/uri-list"]
        onDropped: drop => {
            if (App.openDroppedUrls(drop.urls))
                drop.accept(Qt.CopyAction);
        }
    }

    SvMessageBar {
        id: messageBar
        objectName: "messageBar"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
    }

    Connections {
        target: App
        function onMessageRequested(text: string, durationMs: int) {
            messageBar.show(text, durationMs);
        }
    }

    // Sheets and dialogs take Escape first (a modal popup blocks these): then it goes back.
    Shortcut {
        sequences: [StandardKey.Back, "Escape"]
        enabled: App.router.depth > 1
        onActivated: App.router.back()
    }
    Shortcut {
        sequences: [StandardKey.Find, "/"]
        onActivated: {
            const field = KeyGuide.searchIn(stack.currentItem);
            if (field)
                KeyboardNavigation.focus(field);
        }
    }
    Shortcut {
        sequences: ["F1", "?"]
        onActivated: window.showKeys()
    }
    Shortcut {
        sequences: [StandardKey.Quit]
        context: Qt.ApplicationShortcut
        onActivated: Qt.quit()
    }

    // The keys of the shown page (its `keyHelp`: {keys, action} rows) and those of every page.
    function showKeys() {
        const page = stack.currentItem;
        if (!page)
            return;
        const rows = page.keyHelp !== undefined ? page.keyHelp : [];
        const sheet = keysSheet.createObject(window.contentItem, {
            request: KeyGuide.sheet(rows, KeyGuide.searchIn(page) !== null)
        });
        if (sheet)
            sheet.open();
    }
    Component {
        id: keysSheet
        KeysSheet {}
    }
}
