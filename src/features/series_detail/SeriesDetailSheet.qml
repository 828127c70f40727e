pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Solvane.Shell
import Solvane.Features.SeriesDetail
import Solvane.Screen
import Solvane.Controls

// A series found by search, as a sheet: its header and every episode in one list. Opens at
// 60% of the window and is dragged between 40% and 92%. Tapping an episode closes the sheet
// and plays it. Details: {profileUuid, seriesId, title, poster}.
BottomSheet {
    id: sheet

    objectName: "seriesDetailSheet"
    openFraction: 0.6
    minFraction: 0.4
    maxFraction: 0.92

    SeriesDetailSheetController {
        id: controller
        details: sheet.request.details
        onCloseRequested: sheet.request.accept()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 14

            PosterImage {
                Layout.preferredWidth: 60
                Layout.preferredHeight: 88
                posterWidth: 60
                posterHeight: 88
                radius: 12
                url: controller.poster
                fallbackIcon: "view-list-details"
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                Text {
                    objectName: "sheetTitle"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: controller.title
                    textFormat: Text.PlainText
                    color: App.theme.textColor
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.pixelSize: Math.round(18 * App.textScale)
                    font.weight: Font.ExtraBold
                }
                Text {
                    visible: controller.year.length > 0
                    text: App.strings.number(controller.year)
                    textFormat: Text.PlainText
                    color: App.theme.textColor
                    opacity: 0.6
                    font.pixelSize: Math.round(14 * App.textScale)
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: App.theme.divider
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            EmptyState {
                objectName: "detailsUnavailable"
                anchors.fill: parent
                visible: controller.unavailable
                icon: "help-about-symbolic"
                title: qsTr("Details unavailable")
                message: qsTr("This series has no additional details to show.")
            }
            LoadingView {
                anchors.fill: parent
                visible: !controller.unavailable && controller.loading
            }
            ErrorView {
                objectName: "sheetError"
                anchors.fill: parent
                visible: !controller.unavailable && !controller.loading && controller.hasError
                message: controller.errorText
            }
            EmptyState {
                objectName: "noEpisodesFound"
                anchors.fill: parent
                visible: !controller.unavailable && !controller.loading && !controller.hasError
                         && controller.episodes.count === 0
                icon: "open-menu-symbolic"
                title: qsTr("No episodes found")
                message: qsTr("This series has no playable episodes yet.")
            }
            ListView {
                objectName: "sheetEpisodeList"
                anchors.fill: parent
                visible: !controller.unavailable && !controller.loading && !controller.hasError
                         && controller.episodes.count > 0
                clip: true
                model: controller.episodes
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                // One stop for Tab; up and down go through the episodes, Enter plays.
                activeFocusOnTab: true
                keyNavigationEnabled: true
                delegate: ItemDelegate {
                    id: row

                    required property int index
                    required property string title
                    required property string subtitle
                    required property string image
                    required property real progress

                    objectName: "sheetEpisodeRow"
                    width: ListView.view.width
                    height: 60
                    padding: 0
                    onClicked: controller.play(row.index)
                    focusPolicy: Qt.NoFocus
                    background: Rectangle {
                        color: row.hovered ? App.theme.highlight : "transparent"
                        SvFocusRing {
                            target: row
                            gap: -2
                            cornerRadius: 6
                        }
                        Rectangle {
                            visible: row.index > 0
                            anchors.top: parent.top
                            width: parent.width
                            height: 1
                            color: App.theme.divider
                        }
                    }
                    contentItem: RowLayout {
                        spacing: 12
                        Item {
                            Layout.preferredWidth: 64
                            Layout.preferredHeight: 40
                            PosterImage {
                                anchors.fill: parent
                                posterWidth: 64
                                posterHeight: 40
                                radius: 8
                                url: row.image
                                fallbackIcon: "media-playback-start-symbolic"
                            }
                            Rectangle {
                                visible: row.progress >= 0
                                anchors.left: parent.left
                                anchors.right: parent.right
                                anchors.bottom: parent.bottom
                                anchors.margins: 4
                                height: 3
                                radius: 1.5
                                color: Qt.rgba(0, 0, 0, 0.45)
                                Rectangle {
                                    // Anchored, so that it grows from the right in right-to-left.
                                    anchors.left: parent.left
                                    width: parent.width * Math.max(0, Math.min(1, row.progress))
                                    height: parent.height
                                    radius: 1.5
                                    color: App.theme.primary
                                }
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Text {
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignLeft
                                text: row.title
                                textFormat: Text.PlainText
                                color: App.theme.textColor
                                maximumLineCount: 1
                                elide: Text.ElideRight
                                font.pixelSize: Math.round(14 * App.textScale)
                                font.weight: Font.DemiBold
                            }
                            Text {
                                visible: row.subtitle.length > 0
                                text: row.subtitle
                                textFormat: Text.PlainText
                                color: App.theme.mutedColor
                                font.pixelSize: Math.round(12 * App.textScale)
                            }
                        }
                        SvIcon {
                            Layout.rightMargin: 8
                            name: "media-playback-start-symbolic"
                            size: 20
                            color: App.theme.primary
                        }
                    }
                }
            }
        }
    }
}
