pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Dialogs
import QtQuick.Layouts
import Solvane.Shell
import Solvane.Screen
import Solvane.Controls
import Solvane.Features.Player

// A track picker: the rows of its TracksModel (the request's `tracks`), the one playing
// marked; a row chosen is handed back by its id and the sheet closes. The subtitle sheet (its
// `player` detail set) also loads a subtitle file and sets the subtitles' delay and size.
BottomSheet {
    id: sheet

    readonly property TracksModel tracks: sheet.request.details.tracks as TracksModel
    readonly property PlayerController player: (sheet.request.details.player ?? null) as PlayerController

    objectName: "trackPicker"
    maxFraction: 0.8

    // Qt's dialog, or the desktop's own where the platform gives one.
    FileDialog {
        id: subtitleDialog

        title: qsTr("Load a subtitle file")
        fileMode: FileDialog.OpenFile
        nameFilters: sheet.player
                     ? [qsTr("Subtitle files (%1)").arg(sheet.player.subtitleFilePatterns.join(" ")), qsTr("All files (*)")]
                     : []
        onAccepted: sheet.player.loadSubtitleFile(subtitleDialog.selectedFile)
    }

    ColumnLayout {
        width: parent.width
        spacing: 4

        Text {
            id: title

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
            // What room the title and the subtitle controls leave; the rows scroll in it.
            Layout.preferredHeight: Math.min(list.contentHeight,
                                             Math.max(96, sheet.available * sheet.maxFraction - title.height - 8
                                                      - (extras.visible ? extras.implicitHeight + 8 : 0) - 48))
            interactive: list.contentHeight > list.height
            clip: true
            model: sheet.tracks
            ScrollBar.vertical: ScrollBar {}

            delegate: ItemDelegate {
                id: row

                required property string trackId
                required property string label
                required property bool selected

                objectName: "track_" + row.trackId
                width: ListView.view.width
                text: row.label
                leftPadding: 16
                rightPadding: 16
                checkable: false
                highlighted: row.selected
                Accessible.role: Accessible.RadioButton
                Accessible.checkable: true
                Accessible.checked: row.selected
                Accessible.name: row.label
                onClicked: sheet.request.trigger(row.trackId)

                contentItem: RowLayout {
                    spacing: 12

                    // The mark keeps its place on every row, so that the names line up.
                    IconLabel {
                        objectName: "trackSelected"
                        Layout.preferredWidth: 20
                        Layout.preferredHeight: 20
                        display: AbstractButton.IconOnly
                        icon.name: "dialog-ok-apply"
                        icon.color: App.theme.primary
                        icon.width: 20
                        icon.height: 20
                        opacity: row.selected ? 1 : 0
                    }
                    Text {
                        objectName: "trackLabel"
                        Layout.fillWidth: true
                        // Track titles come from the stream: plain text.
                        textFormat: Text.PlainText
                        text: row.label
                        color: App.theme.onSurface
                        font.pixelSize: 15 * App.textScale
                        font.weight: row.selected ? Font.DemiBold : Font.Normal
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignLeft
                    }
                }
                background: Rectangle {
                    implicitHeight: 48
                    radius: 12
                    color: row.down ? App.theme.splash
                         : (row.hovered || row.visualFocus) ? App.theme.highlight
                         : "transparent"
                }
            }
        }

        // The subtitle sheet's own controls.
        ColumnLayout {
            id: extras

            Layout.fillWidth: true
            Layout.topMargin: 8
            visible: sheet.player !== null
            spacing: 8

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: App.theme.divider
            }
            SvButton {
                objectName: "loadSubtitleFile"
                kind: "outlined"
                text: sheet.player && sheet.player.loadingSubtitle ? qsTr("Loading…") : qsTr("Load subtitle file…")
                enabled: sheet.player !== null && !sheet.player.loadingSubtitle
                onClicked: subtitleDialog.open()
            }
            // Delay: earlier, the value, later, and back to none.
            RowLayout {
                Layout.fillWidth: true
                spacing: 4

                Text {
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: qsTr("Delay")
                    color: App.theme.onSurface
                    font.pixelSize: 15 * App.textScale
                    horizontalAlignment: Text.AlignLeft
                }
                SheetToolButton {
                    objectName: "subtitleEarlier"
                    icon.name: "list-remove"
                    label: qsTr("Subtitles earlier")
                    onClicked: sheet.player.changeSubtitleDelay(-0.1)
                }
                Text {
                    objectName: "subtitleDelayText"
                    Layout.minimumWidth: 72 * App.textScale
                    textFormat: Text.PlainText
                    text: sheet.player ? sheet.player.subtitleDelayText : ""
                    color: App.theme.onSurface
                    font.pixelSize: 15 * App.textScale
                    horizontalAlignment: Text.AlignHCenter
                }
                SheetToolButton {
                    objectName: "subtitleLater"
                    icon.name: "list-add"
                    label: qsTr("Subtitles later")
                    onClicked: sheet.player.changeSubtitleDelay(0.1)
                }
                SheetToolButton {
                    objectName: "subtitleDelayReset"
                    icon.name: "edit-undo"
                    label: qsTr("No delay")
                    enabled: sheet.player !== null && sheet.player.subtitleDelay !== 0
                    onClicked: sheet.player.resetSubtitleDelay()
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 4

                Text {
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: qsTr("Size")
                    color: App.theme.onSurface
                    font.pixelSize: 15 * App.textScale
                    horizontalAlignment: Text.AlignLeft
                }
                SheetToolButton {
                    objectName: "subtitleSmaller"
                    icon.name: "format-font-size-less"
                    label: qsTr("Smaller subtitles")
                    enabled: sheet.player !== null && sheet.player.subtitleScale > 0.5
                    onClicked: sheet.player.changeSubtitleSize(-10)
                }
                Text {
                    objectName: "subtitleSizeText"
                    Layout.minimumWidth: 72 * App.textScale
                    textFormat: Text.PlainText
                    text: sheet.player ? sheet.player.subtitleSizeText : ""
                    color: App.theme.onSurface
                    font.pixelSize: 15 * App.textScale
                    horizontalAlignment: Text.AlignHCenter
                }
                SheetToolButton {
                    objectName: "subtitleLarger"
                    icon.name: "format-font-size-more"
                    label: qsTr("Larger subtitles")
                    enabled: sheet.player !== null && sheet.player.subtitleScale < 2
                    onClicked: sheet.player.changeSubtitleSize(10)
                }
                // Keeps the size's buttons under the delay's.
                Item {
                    implicitWidth: 40
                    implicitHeight: 40
                }
            }
        }
    }

    component SheetToolButton: ToolButton {
        id: tool

        property string label

        implicitWidth: 40
        implicitHeight: 40
        display: AbstractButton.IconOnly
        icon.color: App.theme.onSurface
        icon.width: 20
        icon.height: 20
        Accessible.name: tool.label
        ToolTip.text: tool.label
        ToolTip.visible: tool.hovered
        ToolTip.delay: 600
        opacity: tool.enabled ? 1 : 0.4

        background: Rectangle {
            radius: width / 2
            color: tool.down ? App.theme.splash : tool.hovered || tool.visualFocus ? App.theme.highlight : "transparent"
        }
    }
}
