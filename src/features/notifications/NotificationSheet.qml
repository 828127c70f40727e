import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Solvane.Shell
import Solvane.Features.Notifications
import Solvane.Screen
import Solvane.Controls

// One notification whole: its type, title, time and the full body, scrolling when long.
BottomSheet {
    id: sheet

    readonly property color tint: sheet.colourOf(sheet.request.details.typeColor)
    readonly property string when: sheet.request.details.absoluteTime

    function colourOf(name) {
        switch (name) {
        case "purple": return "#A855F7";
        case "orange": return "#F97316";
        case "green": return "#22C55E";
        case "error": return App.theme.error;
        default: return App.theme.primary;
        }
    }

    objectName: "notificationSheet"
    maxFraction: 1

    ColumnLayout {
        width: parent.width
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Rectangle {
                implicitWidth: 36
                implicitHeight: 36
                radius: 18
                color: Qt.rgba(sheet.tint.r, sheet.tint.g, sheet.tint.b, 0.15)
                SvIcon {
                    anchors.centerIn: parent
                    name: sheet.request.details.typeIcon
                    size: 20
                    color: sheet.tint
                }
            }
            Text {
                objectName: "sheetTitle"
                Layout.fillWidth: true
                text: sheet.request.title
                textFormat: Text.PlainText
                color: App.theme.textColor
                font.pixelSize: 18 * App.textScale
                font.weight: Font.ExtraBold
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
        }
        Text {
            Layout.fillWidth: true
            visible: sheet.when.length > 0
            text: sheet.when
            textFormat: Text.PlainText
            color: App.theme.textColor
            opacity: 0.5
            font.pixelSize: 12 * App.textScale
            horizontalAlignment: Text.AlignLeft
        }
        ScrollView {
            Layout.fillWidth: true
            visible: sheet.request.text.length > 0
            implicitHeight: Math.min(bodyText.implicitHeight, sheet.available * 0.7)
            contentWidth: availableWidth
            clip: true

            Text {
                id: bodyText

                objectName: "sheetBody"
                width: parent.width
                text: sheet.request.text
                textFormat: Text.PlainText
                color: App.theme.textColor
                font.pixelSize: 15 * App.textScale
                lineHeight: 1.4
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
        }
    }
}
