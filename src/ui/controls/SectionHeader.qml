pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Solvane.Style

// The title of a section, with "See all" at the end when there is a function to show all.
Item {
    id: root

    property string title
    // Called by "See all"; no button without one.
    property var seeAllAction: null

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight + 12 + 6

    RowLayout {
        id: row

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 12
        spacing: 8

        Text {
            objectName: "sectionTitle"
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: root.title
            color: Style.theme.onSurface
            font.pixelSize: 19 * Style.textScale
            font.weight: 800
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
        SvButton {
            objectName: "seeAllButton"
            visible: typeof root.seeAllAction === "function"
            kind: "text"
            text: qsTr("See all")
            topPadding: 6
            bottomPadding: 6
            onClicked: root.seeAllAction()
        }
    }
}
