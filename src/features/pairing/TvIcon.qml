pragma ComponentBehavior: Bound
import QtQuick

// A television: a screen on a small stand.
Item {
    id: icon

    property real size: 48
    property color color: "gray"

    implicitWidth: icon.size
    implicitHeight: icon.size
    Accessible.ignored: true

    Rectangle {
        x: icon.size * 0.06
        y: icon.size * 0.14
        width: icon.size * 0.88
        height: icon.size * 0.58
        radius: icon.size * 0.07
        color: "transparent"
        border.width: Math.max(2, icon.size * 0.06)
        border.color: icon.color
    }
    Rectangle {
        x: icon.size / 2 - width / 2
        y: icon.size * 0.72
        width: Math.max(2, icon.size * 0.06)
        height: icon.size * 0.1
        color: icon.color
    }
    Rectangle {
        x: icon.size * 0.28
        y: icon.size * 0.8
        width: icon.size * 0.44
        height: Math.max(2, icon.size * 0.06)
        radius: height / 2
        color: icon.color
    }
}
