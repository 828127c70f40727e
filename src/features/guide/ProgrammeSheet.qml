pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Solvane.Shell
import Solvane.Screen
import Solvane.Controls

// One programme of the guide, rising from the bottom of the window (kind "programme"): its
// title, channel and time range, and its description. For the programme on now, "Watch"
// answers the request with yes.
BottomSheet {
    id: sheet

    readonly property var details: sheet.request.details

    objectName: "programmeSheet"

    ColumnLayout {
        width: parent.width
        spacing: 12

        Text {
            objectName: "programmeTitle"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            text: sheet.request.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            color: App.theme.textColor
            font.pixelSize: Math.round(20 * App.textScale)
            font.weight: Font.ExtraBold
        }

        Text {
            objectName: "programmeTime"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            text: qsTr("%1 \u00B7 %2").arg(sheet.details.channel).arg(sheet.details.timeRange)
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: sheet.details.canWatch ? App.theme.primary : App.theme.mutedColor
            font.pixelSize: Math.round(14 * App.textScale)
            font.weight: Font.DemiBold
        }

        Text {
            objectName: "programmeDescription"
            Layout.fillWidth: true
            visible: sheet.request.text.length > 0
            horizontalAlignment: Text.AlignLeft
            text: sheet.request.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 12
            elide: Text.ElideRight
            color: App.theme.textColor
            opacity: 0.85
            font.pixelSize: Math.round(14 * App.textScale)
            lineHeight: 1.2
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 4
            spacing: 12

            GradientButton {
                objectName: "watchButton"
                Layout.fillWidth: true
                visible: sheet.details.canWatch
                expand: true
                iconName: "media-playback-start-symbolic"
                label: sheet.request.acceptText
                pressAction: () => sheet.request.accept()
            }
            SvButton {
                objectName: "closeButton"
                Layout.fillWidth: !sheet.details.canWatch
                kind: "outlined"
                text: sheet.request.rejectText
                onClicked: sheet.request.reject()
            }
        }
    }
}
