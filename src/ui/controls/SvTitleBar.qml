pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Solvane.Style

// A page's title bar: the title at the start in the style's title weight and letter spacing,
// optional children (actions) at the end.
Rectangle {
    id: root

    property string title
    default property alias actions: actionRow.data

    implicitHeight: 64 + Style.theme.densityVertical * 4
    color: Style.theme.titleBarBackground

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
            color: Style.theme.titleBarForeground
            font.pixelSize: Style.theme.titleBarFontSize * Style.textScale
            font.weight: Style.theme.titleBarFontWeight
            font.letterSpacing: Style.theme.titleBarLetterSpacing
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
        Row {
            id: actionRow

            spacing: 4
        }
    }
}
