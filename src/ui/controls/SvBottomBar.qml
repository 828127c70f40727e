pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Solvane.Style

// The bottom navigation bar of the narrow layout: SvBottomBarItem children share its width
// equally.
Item {
    id: root

    default property alias items: row.data

    implicitHeight: 64 + Style.theme.densityVertical * 4

    RectangularGlow {
        anchors.fill: bar
        visible: Style.theme.bottomBarElevation > 0
        glowRadius: Style.theme.bottomBarElevation
        spread: 0
        color: Qt.rgba(0, 0, 0, 0.35)
        cornerRadius: Style.theme.bottomBarElevation
    }
    Rectangle {
        id: bar

        anchors.fill: parent
        color: Style.theme.bottomBarBackground
    }
    RowLayout {
        id: row

        anchors.fill: parent
        spacing: 0
    }
}
