pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Solvane.Shell
import Solvane.Controls

// A card of a home row, 130 wide: the picture (a 130 × 195 poster, or a 130 × 80 logo for
// channels), an optional play mark and progress bar for continue watching, and the title on
// at most two lines below.
Item {
    id: card

    required property string title
    required property string poster
    property string icon: "emblem-videos-symbolic"
    property real imageHeight: 195
    property real radius: 12
    // Continue watching: the play mark, and the bar when the progress is above 0.
    property bool resumable: false
    property real progress: 0

    signal tapped()

    // Enter or Space on the focused card (a list's current one, or one reached by Tab).
    function activate() {
        card.tapped();
    }
    SvFocusRing {
        target: card
        cornerRadius: card.radius
    }

    implicitWidth: 130
    implicitHeight: card.imageHeight + 8 + titleText.implicitHeight

    PosterImage {
        id: image

        anchors.left: parent.left
        anchors.top: parent.top
        posterWidth: 130
        posterHeight: card.imageHeight
        radius: card.radius
        url: card.poster
        // Without a picture a resumable card shows only its play mark: the placeholder glyph
        // underneath would draw a second, offset play sign.
        fallbackIcon: card.resumable ? "" : card.icon

        Rectangle {
            visible: card.resumable
            anchors.centerIn: parent
            width: 44
            height: 44
            radius: 22
            color: Qt.rgba(0, 0, 0, 0.55)
            SvIcon {
                anchors.centerIn: parent
                anchors.horizontalCenterOffset: 2
                name: "media-playback-start-symbolic"
                size: 20
                color: "white"
            }
        }
        Item {
            objectName: "continueProgress"
            visible: card.resumable && card.progress > 0
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 5
            clip: true
            Rectangle {
                anchors.fill: parent
                color: Qt.rgba(0, 0, 0, 0.55)
            }
            Rectangle {
                objectName: "continueProgressFill"
                // The bar grows from the start of the reading direction.
                x: card.LayoutMirroring.enabled ? parent.width - width : 0
                height: parent.height
                width: parent.width * Math.max(0, Math.min(1, card.progress))
                color: App.theme.primary
            }
        }
    }

    Text {
        id: titleText

        objectName: "homeCardTitle"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: image.bottom
        anchors.topMargin: 8
        horizontalAlignment: Text.AlignLeft
        text: card.title
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        color: App.theme.textColor
        font.pixelSize: Math.round(12 * App.textScale)
        font.weight: Font.DemiBold
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: card.tapped()
    }
}
