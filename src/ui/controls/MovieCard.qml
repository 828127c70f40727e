pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Solvane.Style

// One movie as a poster tile: the 2:3 poster with its rating (bottom-left) and favourite
// heart (top-right), the title and the year below. Reused wherever movies are listed:
//   MovieCard { width: 160; title: ...; poster: ...; year: ...; rating: ...; favorite: ...
//               onTapped: controller.openMovie(index) }
// `year` and `rating` are undefined (or null) when the movie has none. The height follows
// the width: 1.5 × width for the poster and 52 for the text.
Item {
    id: card

    required property string title
    required property string poster
    property var year
    property var rating
    property bool favorite: false

    signal tapped()

    // Enter or Space on the focused card (a list's current one, or one reached by Tab).
    function activate() {
        card.tapped();
    }
    SvFocusRing {
        target: card
        cornerRadius: 12
    }

    readonly property bool hasYear: card.year !== undefined && card.year !== null && card.year !== ""
    readonly property bool hasRating: card.rating !== undefined && card.rating !== null && card.rating !== ""

    objectName: "movieCard"
    implicitWidth: 160
    implicitHeight: card.width * 1.5 + 52

    PosterImage {
        id: posterImage
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: card.width * 1.5
        posterWidth: card.width
        posterHeight: card.width * 1.5
        radius: 12
        url: card.poster
        fallbackIcon: "emblem-videos-symbolic"

        Rectangle {
            objectName: "ratingBadge"
            visible: card.hasRating
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            anchors.margins: 6
            radius: 8
            color: Qt.rgba(0, 0, 0, 0.55)
            width: ratingRow.implicitWidth + 12
            height: ratingRow.implicitHeight + 6
            Row {
                id: ratingRow
                anchors.centerIn: parent
                spacing: 3
                SvIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "rating"
                    size: 12
                    color: "#FFC107"
                }
                Text {
                    objectName: "ratingText"
                    text: card.hasRating ? Style.strings.decimal(card.rating, 1) : ""
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                }
            }
        }

        Rectangle {
            objectName: "favoriteBadge"
            visible: card.favorite
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 6
            radius: 8
            color: Qt.rgba(0, 0, 0, 0.55)
            width: 26
            height: 24
            SvIcon {
                anchors.centerIn: parent
                name: "starred-symbolic"
                size: 14
                color: Style.theme.primary
            }
        }
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: posterImage.bottom
        anchors.topMargin: 6
        spacing: 2

        Text {
            objectName: "movieCardTitle"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            text: card.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Style.theme.textColor
            font.pixelSize: Math.round(13 * Style.textScale)
            font.weight: Font.DemiBold
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            visible: card.hasYear
            text: card.hasYear ? Style.strings.number(card.year) : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Style.theme.textColor
            opacity: 0.6
            font.pixelSize: Math.round(12 * Style.textScale)
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: card.tapped()
    }
}
