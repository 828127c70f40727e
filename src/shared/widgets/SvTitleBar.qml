pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Solvane.App

// A page's title bar: the title at the start in the style's title weight and letter spacing,
// optional children (actions) at the end.
Rectangle {
    id: root

    property string title
    default property alias actions: actionRow.data

    implicitHeight: 64 + App.theme.densityVertical * 4
    color: App.theme.titleBarBackground

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 12
        spacing: 8

        Text {
            objectName: "titleBarTitle"
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: root.title
            color: App.theme.titleBarForeground
            font.pixelSize: App.theme.titleBarFontSize * App.textScale
            font.weight: App.theme.titleBarFontWeight
            font.letterSpacing: App.theme.titleBarLetterSpacing
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
        Row {
            id: actionRow

            spacing: 4
        }
    }
}
