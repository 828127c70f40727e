pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Solvane.Shell
import Solvane.Screen
import Solvane.Controls

// The details of one movie, rising from the bottom of the window (kind "movie", built by
// movie_sheet::request): the poster, title, year and rating; the resume point when there is
// one; "Resume"/"Play", which answers the request with yes; and the favourite button, which
// triggers "favorite" and stays open while the mark follows request.details.state.
BottomSheet {
    id: sheet

    readonly property var details: sheet.request.details
    readonly property bool favorite: sheet.details.state ? sheet.details.state.favorite : false
    readonly property bool hasYear: sheet.details.year !== undefined && sheet.details.year !== null
    readonly property bool hasRating: sheet.details.rating !== undefined && sheet.details.rating !== null

    objectName: "movieSheet"

    component MetaPill: Rectangle {
        id: pill
        property string icon
        property color iconColor: Qt.rgba(App.theme.textColor.r, App.theme.textColor.g, App.theme.textColor.b, 0.7)
        property string label
        radius: 20
        color: Qt.rgba(App.theme.cardColor.r, App.theme.cardColor.g, App.theme.cardColor.b, 0.5)
        border.width: 1
        border.color: App.theme.divider
        implicitWidth: pillRow.implicitWidth + 20
        implicitHeight: pillRow.implicitHeight + 10
        Row {
            id: pillRow
            anchors.centerIn: parent
            spacing: 6
            SvIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: pill.icon
                color: pill.iconColor
                size: 14
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: pill.label
                textFormat: Text.PlainText
                color: App.theme.textColor
                font.pixelSize: Math.round(13 * App.textScale)
                font.weight: Font.DemiBold
            }
        }
    }

    ColumnLayout {
        width: parent.width
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            spacing: 16

            PosterImage {
                objectName: "sheetPoster"
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: 120
                Layout.preferredHeight: 180
                posterWidth: 120
                posterHeight: 180
                radius: 14
                url: sheet.details.poster
                fallbackIcon: "emblem-videos-symbolic"
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 10

                Text {
                    objectName: "sheetTitle"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: sheet.request.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 4
                    elide: Text.ElideRight
                    color: App.theme.textColor
                    font.pixelSize: Math.round(20 * App.textScale)
                    font.weight: Font.ExtraBold
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 8
                    MetaPill {
                        visible: sheet.hasYear
                        icon: "view-calendar-day"
                        label: sheet.hasYear ? App.strings.number(sheet.details.year) : ""
                    }
                    MetaPill {
                        objectName: "ratingPill"
                        visible: sheet.hasRating
                        icon: "rating"
                        iconColor: "#FFC107"
                        label: sheet.hasRating ? App.strings.decimal(sheet.details.rating, 1) : ""
                    }
                }
            }
        }

        Text {
            objectName: "resumeLine"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            visible: sheet.details.resumeSeconds > 0
            //: "Continue Watching" from the string table and the position to resume from ("05:07").
            text: qsTr("%1 \u00B7 %2").arg(App.strings.t("continue_watching")).arg(sheet.details.resumeText)
            textFormat: Text.PlainText
            color: App.theme.primary
            font.pixelSize: Math.round(14 * App.textScale)
            font.weight: Font.DemiBold
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            GradientButton {
                objectName: "sheetPlayButton"
                Layout.fillWidth: true
                expand: true
                iconName: "media-playback-start-symbolic"
                label: sheet.details.playLabel
                pressAction: () => sheet.request.accept()
            }
            SvButton {
                objectName: "sheetFavoriteButton"
                kind: "outlined"
                iconName: sheet.favorite ? "starred-symbolic" : "non-starred-symbolic"
                text: App.strings.t("favorites")
                onClicked: sheet.request.trigger("favorite")
            }
        }
    }
}
