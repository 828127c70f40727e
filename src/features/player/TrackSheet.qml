pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Solvane.Shell
import Solvane.Screen
import Solvane.Controls
import Solvane.Features.Player

// A track picker: the rows of its TracksModel (the request's `tracks`); a row chosen is
// handed back by its id and the sheet closes.
BottomSheet {
    id: sheet

    readonly property TracksModel tracks: sheet.request.details.tracks as TracksModel

    objectName: "trackPicker"
    maxFraction: 0.7

    ColumnLayout {
        width: parent.width
        spacing: 4

        Text {
            Layout.fillWidth: true
            Layout.bottomMargin: 8
            textFormat: Text.PlainText
            text: sheet.request.title
            color: App.theme.onSurface
            font.pixelSize: 24 * App.textScale
            font.weight: Font.ExtraBold
            horizontalAlignment: Text.AlignLeft
        }
        ListView {
            id: list

            Layout.fillWidth: true
            implicitHeight: list.contentHeight
            interactive: list.contentHeight > list.height
            clip: true
            model: sheet.tracks

            delegate: SvListRow {
                required property string trackId
                required property string label

                objectName: "track_" + trackId
                width: ListView.view.width
                // Track titles come from the stream: SvListRow shows them as plain text.
                text: label
                onClicked: sheet.request.trigger(trackId)
            }
        }
    }
}
