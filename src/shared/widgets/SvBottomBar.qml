pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Solvane.App

// The bottom navigation bar of the narrow layout: SvBottomBarItem children share its width
// equally.
Item {
    id: root

    default property alias items: row.data

    implicitHeight: 64 + App.theme.densityVertical * 4

    RectangularGlow {
        anchors.fill: bar
        visible: App.theme.bottomBarElevation > 0
        glowRadius: App.theme.bottomBarElevation
        spread: 0
        color: Qt.rgba(0, 0, 0, 0.35)
        cornerRadius: App.theme.bottomBarElevation
    }
    Rectangle {
        id: bar

        anchors.fill: parent
        color: App.theme.bottomBarBackground
    }
    RowLayout {
        id: row

        anchors.fill: parent
        spacing: 0
    }
}
