pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Window
import Solvane.Shell
import Solvane.Controls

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
    }

    Connections {
        target: App.router
        function onPageReplacedAll(page: url, properties: var) {
            stack.clear(StackView.Immediate);
            stack.push(page, properties, StackView.Immediate);
        }
        function onPagePushed(page: url, properties: var) {
            stack.push(page, properties);
        }
        function onPagePopped() {
            stack.pop();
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

    Shortcut {
        sequences: [StandardKey.Back, "Escape"]
        enabled: App.router.depth > 1
        onActivated: App.router.back()
    }
}
