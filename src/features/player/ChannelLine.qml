pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Solvane.Shell
import Solvane.Features.Player

// The overlay's line of what plays: a channel's number and name (a film's title), and under a
// channel what it shows now, its times and how far it has got, and what comes next. Beside
// Back in either direction: a Latin name in Arabic would otherwise align by its own
// direction, away from the button.
ColumnLayout {
    id: line

    required property PlayerController controller
    // The height of the name, to centre it on the buttons beside it.
    readonly property real headingHeight: heading.implicitHeight

    spacing: 2

    Label {
        id: heading
        objectName: "playerHeading"
        Layout.fillWidth: true
        textFormat: Text.PlainText
        text: line.controller.heading
        horizontalAlignment: Text.AlignLeft
        color: "white"
        font.bold: true
        font.pixelSize: 18 * App.textScale
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    // The title takes what room the times leave it, and no more.
    Row {
        id: nowRow
        Layout.fillWidth: true
        visible: line.controller.nowTitle.length > 0
        spacing: 10

        Label {
            id: nowTitle
            objectName: "playerNowTitle"
            width: Math.min(implicitWidth, nowRow.width - nowTime.implicitWidth - nowRow.spacing)
            textFormat: Text.PlainText
            text: line.controller.nowTitle
            horizontalAlignment: Text.AlignLeft
            color: "white"
            font.pixelSize: 15 * App.textScale
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Label {
            id: nowTime
            objectName: "playerNowTime"
            anchors.baseline: nowTitle.baseline
            textFormat: Text.PlainText
            text: line.controller.nowTimeText
            color: Qt.rgba(1, 1, 1, 0.75)
            font.pixelSize: 13 * App.textScale
        }
    }
    // How far the programme has got, as long as the title and its times, within reason.
    Rectangle {
        objectName: "playerNowProgress"
        Layout.preferredWidth: Math.min(Math.max(nowTitle.width + nowRow.spacing + nowTime.implicitWidth, 160),
                                        line.width)
        Layout.preferredHeight: 3
        Layout.topMargin: 3
        Layout.bottomMargin: 2
        visible: nowRow.visible && line.controller.nowProgress >= 0
        radius: 1.5
        color: Qt.rgba(1, 1, 1, 0.3)

        Rectangle {
            // From the start of the line: the right in Arabic.
            anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
            width: parent.width * Math.max(0, Math.min(1, line.controller.nowProgress))
            radius: parent.radius
            color: App.theme.accent
        }
    }
    Label {
        objectName: "playerNextTitle"
        Layout.fillWidth: true
        visible: line.controller.nextTitle.length > 0
        textFormat: Text.PlainText
        text: qsTr("Next: %1").arg(line.controller.nextTitle)
        horizontalAlignment: Text.AlignLeft
        color: Qt.rgba(1, 1, 1, 0.75)
        font.pixelSize: 13 * App.textScale
        elide: Text.ElideRight
        maximumLineCount: 1
    }
}
