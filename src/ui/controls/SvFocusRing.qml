pragma ComponentBehavior: Bound
import QtQuick
import Solvane.Style
import Solvane.Controls

// The one mark of keyboard focus, drawn around `target` (its parent unless told): a ring in
// the text colour just outside the control, with a gap, so it reads on every background of the
// style and on an accent-filled button alike (an accent ring vanishes against one).
// It shows only while the keyboard moves the focus (Tab, the arrows, a shortcut), never after
// a click, so it never looks like the hover tint.
Rectangle {
    id: ring

    property Item target: ring.parent
    property real gap: 3
    property real cornerRadius: 8

    objectName: "focusRing"
    anchors.fill: parent
    anchors.margins: -ring.gap
    radius: ring.cornerRadius + ring.gap
    color: "transparent"
    border.width: 2
    border.color: Style.theme.textColor
    visible: ring.target !== null && ring.target.activeFocus && KeyboardNavigation.navigating
    z: 100
}
