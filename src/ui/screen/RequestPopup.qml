pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Solvane.Style
import Solvane.Controls
import Solvane.Screen

// The common ground of every dialog shown for a DialogRequest: modal over the whole window,
// closed by a tap outside or the back action only when the request allows it (that answers
// no), closed when the request is answered from code, and destroyed once closed.
Popup {
    id: popup

    required property DialogRequest request
    // What takes the focus when it has opened; else the first control Tab reaches in it.
    property Item initialFocus: null
    // What had the focus before it opened, given back when it closes unanswered or answered no.
    // A yes usually changes what lies under it (a row deleted, a page opened), so the focus is
    // left to that.
    property Item returnFocus: null
    property bool answeredYes: false

    parent: T.Overlay.overlay
    modal: true
    focus: true
    closePolicy: popup.request && popup.request.dismissible ? Popup.CloseOnEscape | Popup.CloseOnPressOutside
                                                            : Popup.NoAutoClose
    anchors.centerIn: parent
    width: Math.min(440, parent ? parent.width - 48 : 440)
    padding: 24

    T.Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.55)
    }

    background: Rectangle {
        radius: Math.max(12, Style.theme.cardRadius)
        color: Style.theme.surface
        border.width: Style.theme.cardBorderWidth
        border.color: Style.theme.cardBorderColor
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 120 }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 100 }
    }

    Connections {
        target: popup.request
        function onFinished(accepted: bool) {
            popup.answeredYes = accepted;
            popup.close();
        }
    }

    onAboutToShow: popup.returnFocus = KeyboardNavigation.focusedIn(popup.parent)
    onOpened: {
        const first = popup.initialFocus ? popup.initialFocus : KeyboardNavigation.firstIn(popup.contentItem);
        if (first)
            first.forceActiveFocus();
    }

    // The popup goes first, then the request it reads from.
    onClosed: {
        if (!popup.answeredYes)
            KeyboardNavigation.restoreFocus(popup.returnFocus);
        const request = popup.request;
        popup.destroy();
        if (request)
            request.release();
    }
}
