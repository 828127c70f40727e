pragma ComponentBehavior: Bound
import QtQuick

// A stopwatch crossed out: time has run out.
Item {
    id: icon

    property real size: 48
    property color color: "gray"

    implicitWidth: icon.size
    implicitHeight: icon.size
    Accessible.ignored: true

    Rectangle {
        // The crown on top.
        x: (icon.size - width) / 2
        y: icon.size * 0.04
        width: icon.size * 0.22
        height: icon.size * 0.08
        radius: height / 2
        color: icon.color
    }
    Rectangle {
        x: icon.size * 0.12
        y: icon.size * 0.16
        width: icon.size * 0.76
        height: width
        radius: width / 2
        color: "transparent"
        border.width: Math.max(2, icon.size * 0.07)
        border.color: icon.color
    }
    Rectangle {
        // The hand.
        x: icon.size / 2 - width / 2
        y: icon.size * 0.32
        width: Math.max(2, icon.size * 0.07)
        height: icon.size * 0.24
        radius: width / 2
        color: icon.color
    }
    Rectangle {
        // The stroke through it.
        anchors.centerIn: parent
        width: icon.size * 1.1
        height: Math.max(2, icon.size * 0.07)
        radius: height / 2
        rotation: 45
        color: icon.color
    }
}
