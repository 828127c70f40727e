pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.impl
import Solvane.Style

// An icon of the freedesktop icon theme, by its name (`go-home-symbolic`), in a square of
// `size`: from the desktop's own theme, else from Breeze. It is drawn in one colour so that
// it follows the style like the text beside it. Icons that point along the line (forward,
// back) turn round in right-to-left layouts.
Item {
    id: root

    property string name
    property real size: 24
    property color color: Style.theme.onSurface
    readonly property bool mirrored: root.LayoutMirroring.enabled
                                     && (root.name.startsWith("go-next") || root.name.startsWith("go-previous"))

    implicitWidth: root.size
    implicitHeight: root.size
    Accessible.ignored: true

    IconImage {
        anchors.fill: parent
        visible: root.name.length > 0
        name: root.name
        color: root.color
        sourceSize: Qt.size(root.size, root.size)
        fillMode: Image.PreserveAspectFit
        mirror: root.mirrored
    }
}
